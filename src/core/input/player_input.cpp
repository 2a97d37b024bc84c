// Key presses and swipes to move requests: a step now, one queued during a step, and a walk while a key is held.
#include "core/input/player_input.h"

#include <algorithm>

#include "platform/engine/engine.h"

namespace sq {

std::optional<Direction> PlayerInput::DirectionFromAxes(float h, float v) {
    if (h > 0.2f) return Direction::Right;
    if (h < -0.2f) return Direction::Left;
    if (v > 0.2f) return Direction::Up;
    if (v < -0.2f) return Direction::Down;
    return std::nullopt;
}

std::optional<Direction> PlayerInput::DirectionOfKey(KeyCode key) {
    switch (key) {
        case KeyCode::Right: case KeyCode::D: case KeyCode::PadRight: return Direction::Right;
        case KeyCode::Left: case KeyCode::A: case KeyCode::PadLeft: return Direction::Left;
        case KeyCode::Up: case KeyCode::W: case KeyCode::PadUp: return Direction::Up;
        case KeyCode::Down: case KeyCode::S: case KeyCode::PadDown: return Direction::Down;
        default: return std::nullopt;
    }
}

bool PlayerInput::Request(Direction direction) {
    GridMovement* jelly = entity.Get();
    if (!jelly) return false;
    if (jelly->isMoving) {
        moveQueued = true;
        directionQueued = direction;
        return false;
    }
    return jelly->MoveTo(direction);
}

void PlayerInput::EachFrame() {
    GridMovement* jelly = entity.Get();
    if (!jelly) return;
    const Input& input = engine().input();
    for (const KeyEvent& k : input.keyEvents()) {
        std::optional<Direction> d = DirectionOfKey(k.key);
        if (!d || k.used) continue;  // an arrow that moved the UI's focus
        std::erase_if(held_, [&](const Held& h) { return h.key == k.key; });
        if (!k.down || k.ctrl) continue;  // Ctrl+S and the like are not steps
        // Queued after the previous frame, so no earlier than that (a queue fed without times says 0).
        held_.push_back({k.key, *d, std::max(k.time, engine().realTime() - double(engine().realDeltaTime()))});
        const bool wasMoving = jelly->isMoving;
        // A press into a wall bumps once; holding it there must not bump again each frame.
        walkRefused_ = !Request(*d) && !wasMoving;
    }
    // Let go while this behaviour was not listening (disabled by the tutorial, focus lost).
    std::erase_if(held_, [&](const Held& h) { return !input.KeyHeld(h.key); });
    if (jelly->isMoving) return;
    if (moveQueued) {
        moveQueued = false;
        walkRefused_ = !jelly->MoveTo(directionQueued);
        return;
    }
    if (held_.empty() || walkRefused_) return;
    const Held& h = held_.back();
    if (engine().realTime() - h.since < double(holdRepeatDelay)) return;
    if (!jelly->MoveTo(h.direction)) walkRefused_ = true;
}

void PlayerInput::OnDeactivated() {
    moveQueued = false;
    held_.clear();
}

}  // namespace sq
