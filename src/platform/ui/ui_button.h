// The UI button: a listener list raised on click (touch, mouse, or Enter / gamepad A while focused), with a
// pressed look (tint and a squash about the pivot) on its target graphic.
#pragma once
#include "platform/engine/behaviour.h"
#include "platform/engine/handle.h"
#include "platform/engine/listener_list.h"
#include "platform/ui/ui_events.h"
#include "platform/ui/ui_graphic.h"

namespace sq {

class UIButton : public Behaviour, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler,
                 public SubmitHandler {
public:
    bool interactable = true;
    Rgba normalTint{1, 1, 1, 1};
    Rgba pressedTint{0.86f, 0.86f, 0.9f, 1};
    Rgba disabledTint{0.74f, 0.74f, 0.74f, 1};  // opaque: what passes behind stays hidden
    float pressedScale = 0.93f;  // 1: no squash
    float scaleSpeed = 18;       // how fast the squash follows the press, per second (real time)
    // A close or back button: Escape, the gamepad's B and the phone's back press it while it is on top.
    bool cancel = false;

    Callback onClick;

    // Null: the graphic on the button's own scene object.
    void SetTargetGraphic(UIGraphic* g) { target_ = Handle<UIGraphic>(g); }
    UIGraphic* targetGraphic() const;

    // Interactable here and in every opacity group above.
    bool IsInteractable() const;
    bool pressed() const { return pressed_; }
    // Raises onClick as a click would (when interactable).
    void Press();

    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;
    void OnPointerClick(const PointerEventData&) override;
    void OnSubmit() override { Press(); }

    void OnActivated() override;
    void OnDeactivated() override;
    void EachFrame() override;

private:
    void ApplyLook(bool snap);
    Handle<UIGraphic> target_;
    bool pressed_ = false;
    float scale_ = 1;
};

// The UI toggle: an on/off switch raised on click; onValueChanged hears each change of state.
class UIToggle : public Behaviour, public PointerClickHandler, public SubmitHandler {
public:
    bool interactable = true;
    ListenerList<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // Sets the state; listeners hear it only if the state changes and notify is set.
    void SetIsOn(bool on, bool notify = true);
    // Shown while on (a check mark, a lit background); may be absent.
    void SetGraphic(SceneObject* onGraphic) { graphic_ = Handle<SceneObject>(onGraphic); Sync(); }
    bool IsInteractable() const;

    void OnPointerClick(const PointerEventData&) override;
    void OnSubmit() override;
    void OnActivated() override { Sync(); }

private:
    void Sync();
    bool isOn_ = false;
    Handle<SceneObject> graphic_;
};

}  // namespace sq
