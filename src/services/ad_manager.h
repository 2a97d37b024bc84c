// Rewarded videos for the screens: ShowRewardedAd(onRewarded, onNotRewarded) shows a ready video or reports
// at once that none can be shown; the video's outcome is reported to analytics and called back.
//
// Each show pays its reward at most once and its no-reward callback at most once, whatever order or number of
// events the provider reports (a reward reported after the close still pays; none after a failure), and an
// event that arrives when no show is waiting reaches nobody. A request made
// while a video is still on screen, or before the handlers are attached, is answered as "not available".
#pragma once
#include <functional>
#include <string>

#include "core/managers/singleton_component.h"
#include "services/rewarded_video_provider.h"

namespace sq {

class AdManager : public SingletonComponent<AdManager> {
public:
    static constexpr const char* kTypeName = "AdManager";

    using Action = std::function<void()>;

    // The mediation service's app key; when the designer leaves it empty, the stored setting is used.
    std::string MEDIATION_APP_KEY;
    // Null: the installed provider (RewardedVideoProvider::Current()) at creation.
    RewardedVideoProvider* provider = nullptr;

    void ShowRewardedAd(Action onRewarded, Action onNotRewarded);

    // Provider event handlers.
    void OnRVAdRewarded(RewardedVideoPlacement placement);
    void OnRVAdClosedEvent();
    void OnRVAdShowFailed(RewardedVideoError error);
    void OnRVAdEnded();

    // The app went to the background or came back; the host calls this.
    void OnApplicationPause(bool paused);

    // Attached one real second after the first frame; detached for good when deactivated.
    bool handlersAttached() const { return _attached; }
    // A shown video has not yet reported its end (closed or failed).
    bool showing() const { return _showing; }

    void BeforeFirstFrame() override;
    void OnActivated() override;
    void OnDeactivated() override;

protected:
    void OnManagerCreated() override;

private:
    FrameTask LoadAds();
    void Detach();

    Action _onRVRewarded;
    Action _onRVNotRewarded;
    bool _rewardPaid = true;      // of the current show
    bool _notRewardedRun = true;  // of the current show
    bool _showing = false;
    bool _attached = false;
    bool _detachedForGood = false;
};

}  // namespace sq
