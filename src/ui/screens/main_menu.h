// The main menu's play button: opens the level select "Panel-Levels" and rebuilds its cells.
#pragma once
#include "platform/engine/behaviour.h"
#include "platform/ui/ui_button.h"

namespace sq {

class PanelMainMenu : public Behaviour {
public:
    Handle<UIButton> buttonPlay;  // designer-set

    void BeforeFirstFrame() override;
    void OnClickStoryMode();
};

}  // namespace sq
