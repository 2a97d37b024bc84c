// The skins screen's place in the menu scene.
#include "content/skins_screen.h"

#include "content/screens_looks.h"
#include "platform/engine/engine.h"
#include "platform/ui/panel_animator.h"
#include "platform/ui/ui_builder.h"
#include "progress/coins_manager.h"
#include "ui/panel_manager.h"
#include "ui/panel_message.h"
#include "ui/screens/button_skins.h"
#include "ui/screens/panel_skins.h"

namespace sq {

void ConfigureSkinsEconomy(CoinsManager& coins) {
    coins.priceUnlockRandom = skins_screen::kPriceUnlockRandom;
    coins.rewardWatchAdd = skins_screen::kRewardWatchAdd;
}

ButtonSkins* BuildSkinsOpener(SceneObject& canvas) { return ButtonSkins::Build(canvas, {0, 0}, {170, 190}); }

// Works without a manager too: the panel and the message box are still built, but nothing is
// registered and there is no dimming overlay.
PanelSkins* BuildSkinsScreen(SceneObject& canvas) {
    Engine& e = canvas.engine();
    e.BeginBatch();
    PanelManager* manager = canvas.GetBehaviour<PanelManager>();
    if (!manager) manager = e.FindActive<PanelManager>();
    // An overlay that another screen already gave the manager is kept, so the scene is not dimmed
    // twice. It is made before the panel so that it lies beneath it.
    if (manager && !manager->overlay) {
        // The zero size does not matter, as Stretch makes the image fill its parent.
        UIImage* dim = UIBuild::Image(canvas, "Overlay", {0.5f, 0.5f}, {0, 0}, {0, 0}, Rgba::FromHex(0x2b1b45, 0.55f));
        dim->object().GetBehaviour<UIRect>()->Stretch();
        manager->overlay = Handle<UIGroup>(dim->object().AddBehaviour<UIGroup>());
        dim->object().SetActive(false);
    }
    PanelSkins* panel = PanelSkins::Build(canvas);
    screens::FitChildCardInLandscape(*panel);
    if (manager) manager->panels.emplace_back(panel->GetBehaviour<PanelAnimator>());
    // The box is looked up by name because screens on one canvas share it; one that exists is
    // neither rebuilt nor registered again.
    if (!canvas.FindChild(PanelManager::kPanelMessage)) {
        PanelMessage* box = PanelMessage::Build(canvas);
        screens::FitMessageBoxInLandscape(*box);
        if (manager) manager->panels.emplace_back(box->GetBehaviour<PanelAnimator>());
    }
    e.EndBatch();
    return panel;
}

}  // namespace sq
