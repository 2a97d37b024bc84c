// Show and hide animation of panels.
#include "platform/ui/panel_animator.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui_rect.h"

namespace sq {

void PanelAnimator::OnCreated() {
    group_ = GetBehaviour<UIGroup>();
    if (!group_) group_ = object().AddBehaviour<UIGroup>();
    Apply();
}

void PanelAnimator::SetBool(std::string_view name, bool value) {
    if (name != kVisible) return;
    visible_ = value;
    Apply();
}

bool PanelAnimator::GetBool(std::string_view name) const { return name == kVisible && visible_; }

void PanelAnimator::OnActivated() { Apply(); }

void PanelAnimator::OnDeactivated() {
    // A panel switched off while meant to be hidden plays its show animation from the start next time.
    if (!visible_) progress_ = 0;
    Apply();
}

void PanelAnimator::EachFrame() {
    if (!animating()) return;
    float dt = useRealTime ? engine().realDeltaTime() : engine().deltaTime();
    float d = visible_ ? showDuration : hideDuration;
    float step = d > 0 ? dt / d : 1.0f;
    progress_ = std::clamp(progress_ + (visible_ ? step : -step), 0.0f, 1.0f);
    Apply();
}

void PanelAnimator::SetBaseScale(float s) {
    if (s == baseScale_) return;
    baseScale_ = s;
    Apply();
}

void PanelAnimator::Apply() {
    float p = progress_;
    float s = visible_ ? hiddenScale + (1 - hiddenScale) * Ease::OutBack(p)
                       : hiddenScale + (1 - hiddenScale) * Ease::OutCubic(p);
    s *= baseScale_;
    object().SetLocalScale({s, s, 1});
    if (group_) {
        group_->alpha = visible_ ? Ease::OutCubic(p) : p * p;
        group_->interactable = visible_;
        // Once fully hidden it lets pointers through: a panel switched away from stays on, and would otherwise
        // take every click (and the focus) meant for what it covered after the next panel closes.
        group_->blocksRaycasts = visible_ || p > 0;
    }
}

}  // namespace sq
