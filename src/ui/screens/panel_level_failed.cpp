// The level-failed screen.
#include "ui/screens/panel_level_failed.h"

#include "core/play/game.h"
#include "platform/engine/engine.h"
#include "ui/panel_manager.h"

namespace sq {

// Shows the coin number for a failed level and sends restart and menu through Load, which prefers
// the loadScene hook to the engine's own loading.
void PanelLevelFailed::BeforeFirstFrame() {
    if (CoinsText* label = textYouGot.Get()) {
        CoinsManager* coins = CoinsManager::Instance();
        label->SetValue(coins ? coins->rewardCoinsForFailed : 0);
    }
    if (UIButton* b = buttonRestart.Get()) b->onClick.Add(this, &PanelLevelFailed::OnRestart);
    if (UIButton* b = buttonMenu.Get()) b->onClick.Add(this, &PanelLevelFailed::OnMenu);
}

void PanelLevelFailed::Load(int32_t buildIndex) {
    if (loadScene) loadScene(buildIndex);
    else engine().LoadScene(buildIndex);
}

void PanelLevelFailed::OnRestart() {
    Load(Game::kPlayScene);
    // Restart also hides the panels, after the load has been requested; the way to the menu leaves
    // them alone.
    if (PanelManager* panels = PanelManager::Instance()) panels->hidePanels();
}

void PanelLevelFailed::OnMenu() { Load(Game::kMenuScene); }

}  // namespace sq
