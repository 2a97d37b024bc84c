// Forces the long-lived managers into existence before the first frame of a scene that holds it.
#pragma once
#include "platform/engine/behaviour.h"

namespace sq {

class GameSystemsStarter : public Behaviour {
public:
    // Analytics as the scene's objects come alive: the play controller starts its level when it is activated,
    // before any first frame, and that start must be heard (the scene a run begins with has no manager yet).
    void OnActivated() override;
    // Coins, skins, analytics, music, sound effects: in that order.
    void BeforeFirstFrame() override;
};

}  // namespace sq
