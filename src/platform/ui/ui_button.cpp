// Buttons and toggles.
#include "platform/ui/ui_button.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/ui/ui_rect.h"

namespace sq {
namespace {

// Interactable unless an enabled opacity group on the object or above switches it off (up to a group that
// ignores its parents).
bool GroupsAllow(const SceneObject* o) {
    // Walks from the object upward. A group's own interactable is tested before
    // ignoreParentGroups, so a group that ignores its parents can still block.
    for (; o; o = o->parent()) {
        const UIGroup* g = o->GetBehaviour<UIGroup>();
        if (g && g->enabled()) {
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) return true;
        }
    }
    return true;
}

}  // namespace

// An unset or expired target falls back to a graphic on this object, which may be null.
UIGraphic* UIButton::targetGraphic() const {
    if (UIGraphic* g = target_.Get()) return g;
    return GetBehaviour<UIGraphic>();
}

bool UIButton::IsInteractable() const { return interactable && isActiveAndEnabled() && GroupsAllow(&object()); }

void UIButton::Press() {
    if (IsInteractable()) onClick.Raise();
}

void UIButton::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    ApplyLook(false);
}

// No interactable check here, so a button disabled while held still lets go.
void UIButton::OnPointerUp(const PointerEventData&) {
    pressed_ = false;
    ApplyLook(false);
}

void UIButton::OnPointerClick(const PointerEventData&) { Press(); }

void UIButton::OnActivated() {
    pressed_ = false;
    ApplyLook(true);
}

// Resets the squash directly, so a button switched off while held does not keep its reduced size.
void UIButton::OnDeactivated() {
    pressed_ = false;
    scale_ = 1;
    if (UIRect* r = GetBehaviour<UIRect>()) r->SetPressScale(1);
}

void UIButton::EachFrame() { ApplyLook(false); }

void UIButton::ApplyLook(bool snap) {
    bool on = IsInteractable();
    // Disabled wins over pressed.
    if (UIGraphic* g = targetGraphic()) g->stateTint = !on ? disabledTint : pressed_ ? pressedTint : normalTint;
    float want = pressed_ && on ? pressedScale : 1.0f;
    if (snap || std::fabs(want - scale_) < 1e-3f) {
        scale_ = want;
    } else {
        // Exponential easing covers the same share of the gap per unit of time at any frame rate.
        // At 60 frames a second and speed 18, k is about 0.26, so a press towards 0.93 starts with
        // 1 to 0.982.
        float k = 1.0f - std::exp(-scaleSpeed * engine().realDeltaTime());
        scale_ += (want - scale_) * k;
    }
    if (UIRect* r = GetBehaviour<UIRect>()) r->SetPressScale(scale_);
}

bool UIToggle::IsInteractable() const { return interactable && isActiveAndEnabled() && GroupsAllow(&object()); }

// The state and graphic change before listeners run, so they read the new value, and a listener
// setting that same value again ends at the first check.
void UIToggle::SetIsOn(bool on, bool notify) {
    if (on == isOn_) return;
    isOn_ = on;
    Sync();
    if (notify) onValueChanged.Raise(on);
}

void UIToggle::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn_);
}

void UIToggle::OnSubmit() {
    if (IsInteractable()) SetIsOn(!isOn_);
}

void UIToggle::Sync() {
    if (SceneObject* g = graphic_.Get()) g->SetActive(isOn_);
}

}  // namespace sq
