// Key and game-pad input: one request per idle frame while an axis is held, one queued request during a step.
#include "core/input/player_input.h"

#include "platform/engine/engine.h"

namespace sq {

std::optional<Int2> PlayerInput::DirectionFromAxes(float h, float v) {
    if (h > 0.2f) return Int2{1, 0};
    if (h < -0.2f) return Int2{-1, 0};
    if (v > 0.2f) return Int2{0, -1};
    if (v < -0.2f) return Int2{0, 1};
    return std::nullopt;
}

void PlayerInput::EachFrame() {
    GridMovement* jelly = entity.Get();
    if (!jelly) return;
    const Input& input = engine().input();
    std::optional<Int2> direction = DirectionFromAxes(input.GetAxis("Horizontal"), input.GetAxis("Vertical"));
    if (direction) {
        if (jelly->isMoving) {
            moveQueued = true;
            directionQueued = *direction;
        } else {
            jelly->MoveTo(*direction);
        }
        return;
    }
    if (moveQueued && !jelly->isMoving) {
        moveQueued = false;
        jelly->MoveTo(directionQueued);
    }
}

}  // namespace sq
