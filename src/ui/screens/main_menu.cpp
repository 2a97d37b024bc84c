// The main menu's play button.
#include "ui/screens/main_menu.h"

#include "ui/panel_manager.h"
#include "ui/screens/missions_list.h"

namespace sq {

void PanelMainMenu::BeforeFirstFrame() {
    if (UIButton* b = buttonPlay.Get()) b->onClick.Add(this, &PanelMainMenu::OnClickStoryMode);
}

void PanelMainMenu::OnClickStoryMode() {
    PanelManager* panels = PanelManager::Instance();
    if (!panels || !panels->findPanel(PanelManager::kPanelLevels)) return;
    if (MissionsList* list = panels->showPanel<MissionsList>(PanelManager::kPanelLevels)) {
        list->collection.reset();  // the play button's level select is the level set's
        list->Init();
    }
}

}  // namespace sq
