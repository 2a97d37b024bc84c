// The desktop build's rewarded videos: a placeholder "video" that counts down in real time. Watched to the end
// it reports ended and rewarded, then closed when the player presses Close (or after a short pause); closed
// early it reports closed only; switched off (the setting or --no-ads) every show fails with a reason.
// The view that draws it (full-screen countdown with a "Close" button) lives with the screens and reads the
// state below; LocalRewardedVideoClock drives it from the frame clock.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/engine/behaviour.h"
#include "services/rewarded_video_provider.h"

namespace sq {

enum class LocalVideoState : int32_t {
    Idle = 0,      // nothing on screen
    Playing = 1,   // the countdown runs; Close ends it without a reward
    Finished = 2,  // reward reported; waiting for Close
};

class LocalRewardedVideoProvider : public RewardedVideoProvider {
public:
    static constexpr int32_t SWITCHED_OFF_CODE = 520;
    static constexpr const char* SWITCHED_OFF_REASON = "Rewarded videos are switched off";

    double videoSeconds = 5.0;      // real seconds of "video"
    double autoCloseSeconds = 1.5;  // after the end, closes by itself; below 0 waits for Close

    void Init(const std::string& appKey) override;
    bool IsAvailable() const override;
    void Show() override;
    void OnPause(bool paused) override { paused_ = paused; }

    // Real time passing (the clock behaviour calls this each frame). Delivers a pending show failure first.
    void Advance(double realSeconds);

    // ---- for the view ----
    LocalVideoState state() const { return state_; }
    double secondsLeft() const;        // of the countdown, while Playing
    double progress() const;           // 0..1 of the countdown
    bool paused() const { return paused_; }
    void PressClose();                 // the "Close" button
    ListenerList<LocalVideoState> onStateChanged;  // the view shows itself on Playing, hides on Idle

private:
    void SetState(LocalVideoState s);
    bool initialised_ = false;
    bool paused_ = false;
    LocalVideoState state_ = LocalVideoState::Idle;
    double elapsed_ = 0;   // in the current state
    std::optional<RewardedVideoError> pendingFailure_;
};

// Feeds real frame time to a local provider, so the countdown runs while the game is paused (time scale 0).
// It survives scene loads, since a video outlives the screen that asked for it.
class LocalRewardedVideoClock : public Behaviour {
public:
    LocalRewardedVideoProvider* provider = nullptr;  // not owned
    bool survivesLoad = true;
    void OnCreated() override;
    void EachFrame() override;
};

}  // namespace sq
