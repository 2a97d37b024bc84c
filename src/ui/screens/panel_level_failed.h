// The level-failed screen "Panel-LevelFailed": a coin number to show, restart and menu. Nothing in the game
// opens it; scene controls may, through the panel manager. It pays nothing.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/engine/behaviour.h"
#include "platform/ui/ui_button.h"
#include "progress/coins_manager.h"

namespace sq {

class PanelLevelFailed : public Behaviour {
public:
    // Designer-set.
    Handle<UIButton> buttonRestart;
    Handle<UIButton> buttonMenu;
    Handle<CoinsText> textYouGot;
    // Null: the engine's scene loading, at once and without the fade.
    std::function<void(int32_t buildIndex)> loadScene;

    void BeforeFirstFrame() override;
    void OnRestart();
    void OnMenu();

private:
    void Load(int32_t buildIndex);
};

}  // namespace sq
