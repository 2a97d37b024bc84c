// The button that opens the skins screen: on its own object's button, a click shows "Panel-Skins".
#pragma once
#include "platform/engine/behaviour.h"
#include "platform/ui/ui_button.h"

namespace sq {

class ButtonSkins : public Behaviour {
public:
    Handle<UIButton> button;  // null: the button on the same object

    void OnCreated() override;
    void OnClick();

    // A round candy button with a little jelly on it, placed in parent.
    static ButtonSkins* Build(SceneObject& parent, Vec2 anchor, Vec2 position);
};

}  // namespace sq
