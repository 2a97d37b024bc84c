// Steers the player jelly from key presses (arrows, WASD, a gamepad's d-pad and stick) and from swipes, with one
// busy policy for both: a request while the jelly is idle starts a step at once; a request during a step is kept
// as the one queued request (a newer one replaces it) and starts when that step ends. Presses are read as the
// queued key-down edges, so a tap shorter than a frame still moves once and a press moves exactly once, however
// long the frames around it. Holding a key past holdRepeatDelay walks on, one step after another; a refused step
// ends the walk until the next press.
#pragma once
#include <optional>
#include <vector>

#include "core/grid/grid_movement.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/input.h"

namespace sq {

class PlayerInput : public Behaviour {
public:
    Handle<GridMovement> entity;  // the jelly to steer
    // Real seconds a key must stay down before it walks on by itself; a longer ordinary press still moves once.
    float holdRepeatDelay = 0.35f;
    bool moveQueued = false;
    Direction directionQueued = Direction::Right;

    // The request the two axis values ask for, if any; values of exactly +-0.2 count as rest.
    static std::optional<Direction> DirectionFromAxes(float horizontal, float vertical);
    // The step a direction key asks for, if it is one.
    static std::optional<Direction> DirectionOfKey(KeyCode key);

    // A swipe or a key press: a step now when the jelly is idle, else the queued request. False when nothing
    // started now (queued, refused or no jelly).
    bool Request(Direction direction);
    // For the gesture recogniser's lists, named as the jelly's requests are (GridMovement::MoveLeft): RequestLeft
    // goes to the screen's right.
    void RequestLeft() { Request(Direction::Right); }
    void RequestRight() { Request(Direction::Left); }
    void RequestDown() { Request(Direction::Up); }
    void RequestUp() { Request(Direction::Down); }

    void EachFrame() override;
    void OnDeactivated() override;

private:
    struct Held {
        KeyCode key;
        Direction direction;
        double since;  // the press's own time
    };
    std::vector<Held> held_;  // in press order; the last one walks
    bool walkRefused_ = false;
};

}  // namespace sq
