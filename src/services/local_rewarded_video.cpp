// The local rewarded-video provider's state machine.
#include "services/local_rewarded_video.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/engine/engine.h"
#include "services/service_settings.h"

namespace sq {

// Imitates a rewarded video with a timer that moves from Idle to Playing to Finished and back to
// Idle. Show only starts playback or queues a failure; Advance, fed by the clock component every
// frame, raises the outcome, and PressClose ends the show.
void LocalRewardedVideoProvider::Init(const std::string&) {
    // The key only identifies the account to a real mediation service; nothing to do with it here.
    initialised_ = true;
    Log::Info("Local rewarded videos ready");
}

bool LocalRewardedVideoProvider::IsAvailable() const {
    // A queued failure also blocks a new show until Advance has reported it.
    return initialised_ && state_ == LocalVideoState::Idle && !pendingFailure_;
}

void LocalRewardedVideoProvider::Show() {
    if (!IsAvailable()) {
        pendingFailure_ = RewardedVideoError{"No rewarded video is ready", 509};
        return;
    }
    if (!ServiceSettings::RewardedVideosEnabled()) {
        // Reported on the next frame, as a real service answers asynchronously.
        pendingFailure_ = RewardedVideoError{SWITCHED_OFF_REASON, SWITCHED_OFF_CODE};
        return;
    }
    SetState(LocalVideoState::Playing);
    Log::Info("Local rewarded video playing");
}

void LocalRewardedVideoProvider::Advance(double realSeconds) {
    if (pendingFailure_) {
        RewardedVideoError error = *pendingFailure_;
        // Cleared before raising, so a handler that calls Show again can queue a new failure
        // without losing it.
        pendingFailure_.reset();
        onShowFailed.Raise(error);
    }
    // Pausing freezes the timer, but a queued failure has already been reported above.
    if (paused_ || state_ == LocalVideoState::Idle) return;
    elapsed_ += std::max(0.0, realSeconds);
    if (state_ == LocalVideoState::Playing && elapsed_ >= videoSeconds) {
        SetState(LocalVideoState::Finished);
        onEnded.Raise();
        onRewarded.Raise(RewardedVideoPlacement{});
    } else if (state_ == LocalVideoState::Finished && autoCloseSeconds >= 0 && elapsed_ >= autoCloseSeconds) {
        // A negative autoCloseSeconds waits for PressClose; 0 closes on the next unpaused Advance.
        PressClose();
    }
}

double LocalRewardedVideoProvider::secondsLeft() const {
    return state_ == LocalVideoState::Playing ? std::max(0.0, videoSeconds - elapsed_) : 0.0;
}

double LocalRewardedVideoProvider::progress() const {
    if (state_ == LocalVideoState::Finished) return 1.0;
    // Also avoids dividing by a zero length.
    if (state_ != LocalVideoState::Playing || videoSeconds <= 0) return 0.0;
    return std::clamp(elapsed_ / videoSeconds, 0.0, 1.0);
}

void LocalRewardedVideoProvider::PressClose() {
    if (state_ == LocalVideoState::Idle) return;
    // Idle is set before onClosed, so a handler can start the next video. Closing during Playing
    // means onRewarded is never raised for that show.
    SetState(LocalVideoState::Idle);
    onClosed.Raise();
}

void LocalRewardedVideoProvider::SetState(LocalVideoState s) {
    state_ = s;
    // Each state is timed from its own start, so the automatic close counts from the video's end.
    elapsed_ = 0;
    onStateChanged.Raise(s);
}

void LocalRewardedVideoClock::OnCreated() {
    if (survivesLoad) engine().MarkSurvivesLoad(&object());
}

void LocalRewardedVideoClock::EachFrame() {
    // Real time keeps the video running when the game's time scale is 0.
    if (provider) provider->Advance(engine().realDeltaTime());
}

}  // namespace sq
