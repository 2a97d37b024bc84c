// Undo, redo and the undoable restart.
#include "core/undo/play_undo.h"

#include <optional>

#include "core/play/game.h"
#include "platform/base/log.h"
#include "platform/engine/engine.h"

namespace sq {
namespace {

struct RestartMemo {
    int32_t levelKey = 0;
    std::vector<LurdStep> steps;
};
std::optional<RestartMemo>& Memo() {
    static std::optional<RestartMemo> memo;
    return memo;
}

}  // namespace

void PlayUndo::RememberBeforeRestart(int32_t key, std::span<const LurdStep> steps) {
    // Restarting a board that was not played changes nothing, so the earlier memo stays on offer.
    if (steps.empty()) return;
    Memo() = RestartMemo{key, std::vector<LurdStep>(steps.begin(), steps.end())};
}

void PlayUndo::ForgetRestart() { Memo().reset(); }

bool PlayUndo::HasRestartFor(int32_t key) { return Memo() && Memo()->levelKey == key; }

PlayUndo::KeyAction PlayUndo::ActionForKey(const KeyEvent& key) {
    if (!key.down || key.used) return KeyAction::None;  // used: taken by a panel or a video over the board
    switch (key.key) {
        case KeyCode::Backspace:
        case KeyCode::GamepadB: return KeyAction::Undo;
        case KeyCode::Z: return key.shift ? KeyAction::Redo : KeyAction::Undo;
        case KeyCode::Y: return KeyAction::Redo;
        default: return KeyAction::None;
    }
}

// The board records a step when it is decided; the counts show it once it has landed, as the board on screen.
size_t PlayUndo::Moves() const {
    const LevelGrid* g = grid.Get();
    return g ? g->LandedMoves() : 0;
}

size_t PlayUndo::Pushes() const {
    const LevelGrid* g = grid.Get();
    return g ? g->LandedPushes() : 0;
}

bool PlayUndo::busy() const {
    const GridMovement* p = player.Get();
    return p && p->isMoving;
}

bool PlayUndo::Locked() const {
    if (const Game* game = Game::Find(); game && game->phase() != Game::Phase::Playing) return true;
    // Won on the board: the play controller ends the level once the step has landed.
    const LevelGrid* g = grid.Get();
    return g && g->board().IsWon();
}

bool PlayUndo::CanUndo() const {
    if (Locked() || !player || !grid) return false;
    return !grid->board().history().Empty() || HasRestartFor(levelKey);
}

bool PlayUndo::CanRedo() const { return !Locked() && player && grid && !redo_.empty(); }

bool PlayUndo::Undo() {
    if (!isActiveAndEnabled()) return false;  // held back (the tutorial's script is playing)
    // A step under way is recorded when it ends, so it can be taken back then.
    if (busy() && !Locked()) {
        pending_ = Pending::Undo;
        return true;
    }
    return CanUndo() && StartUndo();
}

bool PlayUndo::Redo() {
    if (!isActiveAndEnabled()) return false;
    if (busy() && !Locked() && !redo_.empty()) {
        pending_ = Pending::Redo;
        return true;
    }
    return CanRedo() && StartRedo();
}

bool PlayUndo::StartUndo() {
    LevelGrid* g = grid.Get();
    GridMovement* p = player.Get();
    if (!g || !p || Locked()) return false;
    Track();
    PlayBoard& board = g->board();
    if (board.history().Empty()) return RestoreBeforeRestart();
    const LurdStep step = board.history().Steps().back();
    GridMovement* pulled = nullptr;
    if (step.push) {
        pulled = dynamic_cast<GridMovement*>(g->GetEntity(p->cell() + step.step()));
        if (!pulled) {
            Log::Error("Undo: the pushed jelly is not where the last step left it");
            return false;
        }
    }
    if (!p->MoveBack(Opposite(step.direction), pulled)) return false;
    board.TakeBack();
    seen_ = board.history().Moves();
    redo_.push_back(step);
    return true;
}

bool PlayUndo::StartRedo() {
    GridMovement* p = player.Get();
    if (!p || redo_.empty() || Locked()) return false;
    Track();
    // An ordinary request: the history records it, and Track() takes it off the redo list.
    return p->MoveTo(redo_.back().direction);
}

bool PlayUndo::RestoreBeforeRestart() {
    if (!HasRestartFor(levelKey) || !grid.Get() || !player.Get()) return false;
    const std::vector<LurdStep> steps = Memo()->steps;
    ForgetRestart();
    if (!PlaceAtOnce(steps)) Log::Error("Undo: the board before the restart could not be put back in full");
    onBoardRestored.Raise();
    return true;
}

bool PlayUndo::PlaceAtOnce(std::span<const LurdStep> steps) {
    LevelGrid* g = grid.Get();
    GridMovement* p = player.Get();
    if (!g || !p) return false;
    bool whole = true;
    std::vector<GridMovement*> placed{p};
    PlayBoard& board = g->board();
    for (const LurdStep& step : steps) {
        // Each step must be the move it was on this board; steps that do not fit end the placing there.
        const MoveOutcome out = board.Resolve(step.direction);
        if (out.kind == MoveKind::Refused || (out.kind == MoveKind::Push) != step.push) {
            whole = false;
            break;
        }
        if (out.kind == MoveKind::Push) {
            auto* pushed = dynamic_cast<GridMovement*>(g->GetEntity(out.target));
            if (!pushed) {
                whole = false;
                break;
            }
            g->StepLanded(out.beyond, pushed);
            placed.push_back(pushed);
        }
        g->StepLanded(out.target, p);
        board.Play(step.direction);
    }
    for (GridMovement* m : placed) {
        Vec3 at = g->GridToWorldPoint(m->cell());
        at.y = m->offsetY;
        m->object().SetPosition(at);
    }
    seen_ = board.history().Moves();
    redo_.clear();
    return whole;
}

void PlayUndo::Track() {
    const LevelGrid* g = grid.Get();
    if (!g) return;
    const auto steps = g->board().history().Steps();
    if (seen_ > steps.size()) seen_ = steps.size();
    // A new step that repeats the next redo is that redo; any other step ends the redo list.
    for (; seen_ < steps.size(); ++seen_) {
        if (!redo_.empty() && redo_.back() == steps[seen_]) redo_.pop_back();
        else redo_.clear();
    }
}

void PlayUndo::EachFrame() {
    Track();
    if (readKeys)
        for (const KeyEvent& k : engine().input().keyEvents()) {
            KeyAction a = ActionForKey(k);
            if (a == KeyAction::Undo) Undo();
            else if (a == KeyAction::Redo) Redo();
        }
    if (pending_ != Pending::None && !busy()) {
        Pending p = pending_;
        pending_ = Pending::None;
        if (p == Pending::Undo) StartUndo();
        else StartRedo();
    }
    if (Locked()) pending_ = Pending::None;
    const size_t m = Moves(), pu = Pushes(), r = redo_.size();
    if (m != lastMoves_ || pu != lastPushes_ || r != lastRedo_) {
        lastMoves_ = m;
        lastPushes_ = pu;
        lastRedo_ = r;
        onChanged.Raise();
    }
}

}  // namespace sq
