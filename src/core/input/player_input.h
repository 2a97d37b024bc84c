// Steers a jelly from the input axes "Horizontal" and "Vertical" (keys or a game pad), keeping one queued request
// while the jelly is stepping. Right requests (1, 0), the screen's top (0, -1); the horizontal axis wins.
#pragma once
#include <optional>

#include "core/grid/grid_movement.h"
#include "platform/engine/behaviour.h"

namespace sq {

class PlayerInput : public Behaviour {
public:
    Handle<GridMovement> entity;  // the jelly to steer
    bool moveQueued = false;
    Int2 directionQueued{0, 0};

    // The request the two axis values ask for, if any; values of exactly +-0.2 count as rest.
    static std::optional<Int2> DirectionFromAxes(float horizontal, float vertical);

    void EachFrame() override;
};

}  // namespace sq
