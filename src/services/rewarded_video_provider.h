// The ad mediation service as the game uses it: rewarded videos only. A provider reports each video's outcome
// through its listener lists on the main thread; AdManager turns them into the callers' callbacks.
#pragma once
#include <cstdint>
#include <string>

#include "platform/engine/listener_list.h"

namespace sq {

// Comes with the reward event; nobody reads it.
struct RewardedVideoPlacement {
    std::string name = "DefaultRewardedVideo";
    std::string rewardName = "Reward";
    int32_t rewardAmount = 1;
};

struct RewardedVideoError {
    std::string description;
    int32_t code = 0;
};

class RewardedVideoProvider {
public:
    virtual ~RewardedVideoProvider() = default;

    // Starts the service with the app key (never logged) for the rewarded-video unit.
    virtual void Init(const std::string& appKey) = 0;
    // A video is ready to show now.
    virtual bool IsAvailable() const = 0;
    // Shows the ready video; the outcome arrives later through the lists below.
    virtual void Show() = 0;
    // The app went to the background (true) or came back (false).
    virtual void OnPause(bool paused) = 0;

    ListenerList<RewardedVideoPlacement> onRewarded;  // watched far enough to earn the reward
    ListenerList<> onClosed;                          // the video screen went away (also after a reward)
    ListenerList<RewardedVideoError> onShowFailed;    // it could not be shown
    ListenerList<> onEnded;                           // playback reached its end

    // The provider the game uses; null until the start-up code installs one (not owned).
    static RewardedVideoProvider* Current();
    static RewardedVideoProvider* SetCurrent(RewardedVideoProvider* provider);  // returns the previous one
};

}  // namespace sq
