// The message box "Panel-Message": a text, an OK button and a close button. Shown through the panel
// manager (both buttons hide it there), or over whatever is open with ShowNoManager (both buttons close it
// at once, leaving the manager's panel as it was).
#pragma once
#include <functional>
#include <string>

#include "platform/engine/behaviour.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_label.h"

namespace sq {

class PanelMessage : public Behaviour {
public:
    // Designer-set, in this order.
    Handle<UILabel> textMessage;
    Handle<UIButton> buttonOk;
    Handle<UIButton> buttonClose;

    // Runs callback (may be empty) once, after the box's scene object has been deactivated.
    PanelMessage* SetOnHiddenCallback(std::function<void()> callback);
    // Shows the box with text over the current screen without the panel manager; either button closes it.
    void ShowNoManager(const std::string& text);

    void OnCreated() override;

    // The box as the game's scenes lay it out: a "Panel-Message" object under parent, inactive, with its
    // animator, label and buttons wired.
    static PanelMessage* Build(SceneObject& parent);

private:
    void AddDefaultListeners();
    void ClearRuntimeListeners();
    void CloseNoManager();
};

}  // namespace sq
