// A screen that does nothing, kept compiled and tested as the model for a new one: a behaviour with its handles
// as plain fields, filled by its layout's builder (content/screens_template.cpp), and a close button.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/handle.h"
#include "platform/ui/ui_button.h"

namespace sq {

class PanelTemplate : public Behaviour {
public:
    // Designer-set.
    Handle<UIButton> buttonClose;

    void BeforeFirstFrame() override;
    // Hides the panel through the panel manager.
    void OnClose();
    int32_t closes() const { return closes_; }

private:
    int32_t closes_ = 0;
};

}  // namespace sq
