// Toggle pin.
#include "ui/widgets/toggle_pin.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"

namespace sq {

// Keeps a toggle's pin at the x that matches its state. The toggle is looked up once at creation
// and listened to only while the object is active; activation snaps the pin into place, and each
// later change starts a slide from wherever the pin is.
void TogglePin::OnCreated() { _toggle = Handle<UIToggle>(GetBehaviour<UIToggle>()); }

float TogglePin::TargetX() const {
    UIToggle* t = _toggle.Get();
    return t && t->isOn() ? toX : fromX;
}

void TogglePin::OnActivated() {
    if (UIToggle* t = _toggle.Get()) t->onValueChanged.Add(this, &TogglePin::OnValueChanged);
    // Shown at rest: no slide, whatever happened while it was hidden.
    if (UIRect* p = pin.Get()) p->SetAnchoredPosition({TargetX(), p->anchoredPosition().y});
}

void TogglePin::OnDeactivated() {
    if (UIToggle* t = _toggle.Get()) t->onValueChanged.Remove(this, &TogglePin::OnValueChanged);
}

void TogglePin::OnValueChanged(bool) {
    UIRect* p = pin.Get();
    if (!p) return;
    const float x = TargetX();
    // The old slide must end first, or two tasks would move the pin at once.
    _movePinCo.Stop();
    _movePinCo = StartTask(movePinToCo(speed, {x, p->anchoredPosition().y}));
}

FrameTask TogglePin::movePinToCo(float slideSpeed, Vec2 to) {
    UIRect* p = pin.Get();
    if (!p) co_return;
    const Vec2 p0 = p->anchoredPosition();
    // A speed of zero or less would never arrive; such a pin jumps.
    const float t = slideSpeed > 0 ? std::fabs(to.x - p0.x) / slideSpeed : 0.0f;
    float f = 0;
    while (f < t) {
        const float u = std::clamp(f / t, 0.0f, 1.0f);
        const float s = u * u * (3 - 2 * u);
        p->SetAnchoredPosition(p0 + (to - p0) * s);
        co_await WaitFrame();
        // The pin may be gone after a wait, so it is fetched again each frame.
        p = pin.Get();
        if (!p) co_return;
        f += engine().deltaTime();
    }
    // Lands exactly on the target, which the loop stops short of.
    p->SetAnchoredPosition(to);
    _movePinCo = {};
}

}  // namespace sq
