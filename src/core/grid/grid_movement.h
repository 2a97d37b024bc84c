// A jelly's move requests and its one-cell step: the level's board decides and records the step at once, a frame
// task animates a hop with a quarter roll, and the grid's index is updated one frame after the animation. Listener order for a push with
// direction d: in the request's call, pushed onStarted(d), pusher onStarted(d); in the frame after both
// animations, pushed onMoved(d), pushed onEnded(beyond), pusher onMoved(d), pusher onEnded(target).
#pragma once
#include <cstdint>

#include "core/grid/grid_entity.h"
#include "core/rules/move_rule.h"
#include "platform/engine/frame_task.h"
#include "platform/engine/listener_list.h"

namespace sq {

// Why one request was refused; a fresh record per refusal.
struct StuckData {
    Int2 direction;
    StuckType stuckType = StuckType::None;
};

using Vector2Callback = ListenerList<Int2>;
using StuckCallback = ListenerList<StuckData>;

class GridMovement : public GridEntity {
public:
    GridMovement() { canMove_ = true; }

    float moveTime = 0;     // one step, in seconds of scaled time; an obstacle's is never above the player's
    bool isMoving = false;  // from a step's start to its grid update; requests meanwhile are refused silently
    Vector2Callback onMoved;       // after the grid update, with the direction
    Vector2Callback onStuck;       // a refusal for a board reason, with the requested direction
    StuckCallback onStuckExtra;    // right after onStuck
    Vector2Callback onStarted;     // a step starts, with its direction
    Vector2Callback onEnded;       // last, with the new cell

    // Resolves the request and, if allowed, starts the step (after the pushed jelly's). True when this jelly's
    // step started.
    bool MoveTo(Direction direction);
    // The named requests keep the game's names, which count the other way from the screen: MoveLeft goes to
    // the screen's right (x + 1) and MoveUp to its bottom (y + 1).
    void MoveLeft() { MoveTo(Direction::Right); }
    void MoveRight() { MoveTo(Direction::Left); }
    void MoveDown() { MoveTo(Direction::Up); }
    void MoveUp() { MoveTo(Direction::Down); }

    // Whether the step now running pushed a jelly (meaningful while isMoving).
    bool stepPushes() const { return stepPushes_; }

    // Takes a step back with the same hop: toward `direction`, onto the free tile it came from, pulling
    // `pulled` (the jelly it had pushed, standing behind it) into the cell it leaves. The push rule is not
    // asked and the move history is left to the caller. Both steps last this jelly's moveTime and this one's
    // starts first, so its grid update lands before the pulled jelly's. False when either is busy or the
    // cells do not fit.
    bool MoveBack(Direction direction, GridMovement* pulled = nullptr);
    // Whether the last step started was a step back (stays until the next step starts).
    bool lastStepWasBack() const { return stepIsBack_; }

    void OnDeactivated() override;

private:
    // The board's player: the board decides and records the step, this jelly (and the pushed one) animate it.
    bool PlayStep(LevelGrid& grid, Direction direction);
    FrameTask MoveToCo(Direction direction, float moveSeconds, bool back);
    void Refuse(Direction direction, StuckType why);

    bool stepPushes_ = false;
    bool stepIsBack_ = false;
    // Where an abandoned step is put back to.
    Vec3 stepStartPosition_{0, 0, 0};
    Quat stepStartRotation_{1, 0, 0, 0};
    Direction stepDirection_ = Direction::Right;
    bool stepDecided_ = false;  // the board holds the step already (else the index tells it when it lands)
};

}  // namespace sq
