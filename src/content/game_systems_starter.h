// Forces the long-lived managers into existence before the first frame of a scene that holds it.
#pragma once
#include "platform/engine/behaviour.h"

namespace sq {

class GameSystemsStarter : public Behaviour {
public:
    // Coins, skins, analytics, music, sound effects: in that order.
    void BeforeFirstFrame() override;
};

}  // namespace sq
