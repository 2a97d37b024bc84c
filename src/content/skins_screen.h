// The skins screen as the menu scene lays it out: "Panel-Skins", its opener button and the screen's prices.
#pragma once
#include <cstdint>

#include "progress/economy.h"

namespace sq {

class ButtonSkins;
class CoinsManager;
class PanelSkins;
class SceneObject;

namespace skins_screen {
inline constexpr int32_t kPriceUnlockRandom = Economy::PRICE_UNLOCK_RANDOM;  // a random skin
inline constexpr int32_t kRewardWatchAdd = Economy::REWARD_WATCH_ADD;        // the coin video
inline constexpr const char* kOpenButton = "Button-Skins";
}  // namespace skins_screen

// The designer's tuning of the coins manager's template for this screen.
void ConfigureSkinsEconomy(CoinsManager& coins);

// The opener button at the menu's bottom left. Build it before the panels so that an open panel covers it.
ButtonSkins* BuildSkinsOpener(SceneObject& canvas);

// Under the menu canvas (which carries its PanelManager, or one is found in the scene): "Panel-Skins" registered
// with the manager, the message box if the canvas has none yet and the dimming overlay if the manager has none.
PanelSkins* BuildSkinsScreen(SceneObject& canvas);

}  // namespace sq
