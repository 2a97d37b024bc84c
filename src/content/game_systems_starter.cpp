// The start-up behaviour: the long-lived managers exist before anything in the scene needs them.
#include "content/game_systems_starter.h"

#include "audio/bgm.h"
#include "audio/sfx.h"
#include "progress/coins_manager.h"
#include "progress/skin_manager.h"
#include "services/analytics_manager.h"

namespace sq {

void GameSystemsStarter::OnActivated() { AnalyticsManager::WarmUp(); }

void GameSystemsStarter::BeforeFirstFrame() {
    CoinsManager::WarmUp();
    SkinManager::WarmUp();
    AnalyticsManager::WarmUp();
    Bgm::WarmUp();
    Sfx::WarmUp();
}

}  // namespace sq
