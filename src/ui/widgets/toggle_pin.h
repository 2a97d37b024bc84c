// The pin of an on/off toggle: slides between its off and on places when the toggle switches, and sits at
// the right one whenever the toggle is shown.
#pragma once
#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_rect.h"

namespace sq {

class TogglePin : public Behaviour {
public:
    // Designer-set, in this order.
    Handle<UIRect> pin;  // its anchored x moves, its y stays
    float speed = 1;     // UI units per second
    float fromX = 0;     // pin x while off
    float toX = 1;       // pin x while on

    void OnValueChanged(bool value);
    // The slide: smoothstep from the pin's place to `to`, taking |dx| / speed seconds of scaled time.
    FrameTask movePinToCo(float speed, Vec2 to);
    bool sliding() const { return _movePinCo.IsRunning(); }

    void OnCreated() override;
    void OnActivated() override;
    void OnDeactivated() override;

private:
    float TargetX() const;

    Handle<UIToggle> _toggle;  // the toggle on the same scene object
    TaskHandle _movePinCo;
};

}  // namespace sq
