// Grid movement: the request, the push, and the animated step.
#include "core/grid/grid_movement.h"

#include <cassert>
#include <cmath>
#include <cstdio>

#include <glm/gtx/euler_angles.hpp>

#include "core/grid/level_grid.h"
#include "platform/base/log.h"
#include "platform/engine/engine.h"

namespace sq {

namespace {

// The same conversion the scene object uses for its Euler angles (z, then x, then y).
Quat EulerToQuat(Vec3 degrees) {
    Vec3 r = glm::radians(degrees);
    return Quat(glm::eulerAngleYXZ(r.y, r.x, r.z));
}

// Component-wise lerp, normalised. b is taken on a's side of the sphere: the matrix-to-quaternion conversion may
// hand back -q, and lerping toward it would roll the long way round.
Quat Nlerp(Quat a, Quat b, float t) {
    if (glm::dot(a, b) < 0) b = -b;
    Quat q(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    return glm::normalize(q);
}

// "Entity {0} moved from {1} to {2} by {3}", written without touching the heap: a step allocates nothing.
void LogMoved(const std::string& name, Int2 from, Int2 to, Int2 d) {
    char line[320];
    int n = std::snprintf(line, sizeof line, "Entity %.200s moved from (%d, %d) to (%d, %d) by (%d, %d)",
                          name.c_str(), from.x, from.y, to.x, to.y, d.x, d.y);
    if (n < 0) return;
    Log::Debug(std::string_view(line, size_t(n) < sizeof line ? size_t(n) : sizeof line - 1));
}

}  // namespace

void GridMovement::Refuse(Direction direction, StuckType why) {
    onStuck.Raise(GridStep(direction));
    onStuckExtra.Raise(StuckData{GridStep(direction), why});
}

bool GridMovement::MoveTo(Direction direction) {
    if (isMoving) return false;
    LevelGrid* board = grid.Get();
    if (!board) return false;
    if (board->IsBoardPlayer(this)) return PlayStep(*board, direction);
    // A jelly the board does not steer (moved by hand in a tool or test) asks the scene's index.
    MoveOutcome out = ResolveMove(*board, cell(), direction);
    switch (out.kind) {
        case MoveKind::Refused:
            Refuse(direction, out.stuck);
            return false;
        case MoveKind::Walk:
            stepPushes_ = false;
            stepDecided_ = false;
            StartTask(MoveToCo(direction, moveTime, false));
            return true;
        case MoveKind::Push: {
            auto* other = static_cast<GridMovement*>(board->GetEntity(out.target));
            // The pushed jelly's step goes first, so its grid update lands first in the frame both end.
            // A pushed jelly still busy with a step of its own would leave the two on one cell; refuse instead.
            if (!other->MoveTo(direction)) return false;
            stepPushes_ = true;
            stepDecided_ = false;
            StartTask(MoveToCo(direction, moveTime, false));
            return true;
        }
    }
    return false;
}

bool GridMovement::PlayStep(LevelGrid& grid, Direction direction) {
    PlayBoard& board = grid.board();
    assert(board.state().Player() == cell() && "the board's player stands where its jelly is");
    const MoveOutcome out = board.Resolve(direction);
    if (out.kind == MoveKind::Refused) {
        Refuse(direction, out.stuck);
        return false;
    }
    GridMovement* pushed = nullptr;
    if (out.kind == MoveKind::Push) {
        GridEntity* ahead = grid.GetEntity(out.target);
        pushed = ahead && ahead->CanMove() ? static_cast<GridMovement*>(ahead) : nullptr;
        // A pushed jelly still busy with a step of its own would leave the two on one cell; refuse instead.
        if (!pushed || pushed->isMoving) return false;
    }
    board.Play(direction);
    // The pushed jelly's step goes first, so its grid update lands first in the frame both end.
    if (pushed) {
        pushed->stepPushes_ = false;
        pushed->stepDecided_ = true;
        pushed->StartTask(pushed->MoveToCo(direction, pushed->moveTime, false));
    }
    stepPushes_ = pushed != nullptr;
    stepDecided_ = true;
    StartTask(MoveToCo(direction, moveTime, false));
    return true;
}

bool GridMovement::MoveBack(Direction direction, GridMovement* pulled) {
    LevelGrid* board = grid.Get();
    if (!board || isMoving || (pulled && (pulled->isMoving || pulled->grid.Get() != board))) return false;
    const Int2 target = cell() + GridStep(direction);
    if (!board->GetTile(target) || board->GetEntity(target)) return false;
    if (pulled && pulled->cell() != cell() - GridStep(direction)) return false;
    // The board's player takes its steps back on the board (PlayUndo); the index follows when they land.
    stepPushes_ = pulled != nullptr;
    stepDecided_ = board->IsBoardPlayer(this);
    StartTask(MoveToCo(direction, moveTime, true));
    if (pulled) {
        pulled->stepPushes_ = false;
        pulled->stepDecided_ = stepDecided_;
        pulled->StartTask(pulled->MoveToCo(direction, moveTime, true));
    }
    return true;
}

FrameTask GridMovement::MoveToCo(Direction dir, float moveSeconds, bool back) {
    // The listeners' payloads are grid steps.
    const Int2 direction = GridStep(dir);
    stepIsBack_ = back;
    isMoving = true;
    onStarted.Raise(direction);

    SceneObject& self = object();
    Vec3 e0 = self.eulerAngles();
    Vec3 e1 = e0 + Vec3(90.0f * float(direction.y), 0.0f, 90.0f * float(direction.x));
    Quat q0 = EulerToQuat(e0), q1 = EulerToQuat(e1);

    Int2 from = cell();
    Int2 to = from + direction;
    LevelGrid* board = grid.Get();
    Vec3 p0 = board->GridToWorldPoint(from);
    Vec3 p1 = board->GridToWorldPoint(to);
    p0.y = offsetY;
    p1.y = offsetY;
    stepStartPosition_ = self.position();
    stepStartRotation_ = self.rotation();
    stepDirection_ = dir;

    const float T = moveSeconds;
    // The request came in during this frame's time, so this frame already draws the step under way; the poses run
    // that much ahead while the frames counted to the grid update stay as they are.
    const float lead = engine().deltaTime();
    float f = 0;
    while (f < T) {
        float u = Clamp01((f + lead) / T);
        float s = 3 * u * u - 2 * u * u * u;
        float hop = 0.4f * offsetY * std::fabs(std::sin(3.14159265358979f * s));
        self.SetPosition(p0 + (p1 - p0) * s + Vec3(0, hop, 0));
        self.SetRotation(Nlerp(q0, q1, s));
        co_await WaitFrame();
        f += engine().deltaTime();
    }
    self.SetPosition(p1);
    self.SetRotation(q0);
    co_await WaitFrame();

    if (LevelGrid* g = grid.Get()) {
        if (stepDecided_) g->StepLanded(to, this);
        else g->SetEntityPos(to, this);
    }
    isMoving = false;
    LogMoved(self.name(), from, to, direction);
    onMoved.Raise(direction);
    onEnded.Raise(to);
}

void GridMovement::OnDeactivated() {
    // The step's task ends with the activation; put the jelly back where the step began so it can move again,
    // and the board with it.
    if (!isMoving) return;
    isMoving = false;
    LevelGrid* g = grid.Get();
    if (PlayBoard* board = g ? g->currentBoard() : nullptr; board && stepDecided_ && g->IsBoardPlayer(this)) {
        if (!stepIsBack_) board->TakeBack();
        else board->Play(Opposite(stepDirection_));  // the step that was being taken back stands again
    }
    object().SetPosition(stepStartPosition_);
    object().SetRotation(stepStartRotation_);
}

}  // namespace sq
