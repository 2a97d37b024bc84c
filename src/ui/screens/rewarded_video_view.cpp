// The placeholder video's view: follows the local provider's state every frame.
#include "ui/screens/rewarded_video_view.h"

#include <cmath>

#include "platform/engine/engine.h"

namespace sq {

LocalRewardedVideoProvider* RewardedVideoView::source() const {
    if (provider) return provider;
    // The cast gives null when no provider is installed or it is of another kind; callers then do
    // nothing or read the state as Idle.
    return dynamic_cast<LocalRewardedVideoProvider*>(RewardedVideoProvider::Current());
}

void RewardedVideoView::OnCreated() {
    if (UIButton* b = buttonClose.Get()) b->onClick.Add(this, &RewardedVideoView::Close);
}

void RewardedVideoView::Close() {
    if (LocalRewardedVideoProvider* p = source()) p->PressClose();
}

void RewardedVideoView::Sync() {
    LocalRewardedVideoProvider* p = source();
    const LocalVideoState state = p ? p->state() : LocalVideoState::Idle;
    // SetActive is called only when the state and the screen's active flag disagree, since this
    // runs every frame.
    if (SceneObject* s = screen.Get(); s && s->activeSelf() != (state != LocalVideoState::Idle)) {
        s->SetActive(state != LocalVideoState::Idle);
        if (state != LocalVideoState::Idle) MarkUILayoutDirty();
    }
    // A null provider reads as Idle, so this return also guards the uses of p below. Storing Idle
    // makes the next video rewrite both labels, even if its first second count equals the last one
    // shown.
    if (state == LocalVideoState::Idle) {
        shown_ = state;
        return;
    }
    // Rounded up: 4.2 seconds left shows 5, and 0 appears only once no time remains.
    const int seconds = state == LocalVideoState::Playing ? int(std::ceil(p->secondsLeft())) : 0;
    if (state != shown_ || seconds != lastSeconds_) {
        shown_ = state;
        lastSeconds_ = seconds;
        if (UILabel* t = textCountdown.Get()) t->SetText(state == LocalVideoState::Playing ? std::to_string(seconds) : "");
        if (UILabel* t = textHint.Get()) t->SetText(state == LocalVideoState::Playing ? TEXT_WATCHING : TEXT_EARNED);
    }
    if (UIRect* fill = progressFill.Get()) {
        const float w = progressWidth * float(p->progress());
        // Changes of half a unit or less are skipped: with a progressWidth of 400, progress 0.5
        // gives 200, and a fill at 199.6 stays.
        if (std::abs(fill->sizeDelta().x - w) > 0.5f) fill->SetSizeDelta({w, fill->sizeDelta().y});
    }
}

}  // namespace sq
