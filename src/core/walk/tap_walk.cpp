// Tap-to-walk on the live board.
#include "core/walk/tap_walk.h"

#include "core/grid/level_grid.h"
#include "core/play/game.h"

namespace sq {

TapWalker::TapResult TapWalker::TapCell(Int2 cell) {
    GridMovement* p = player.Get();
    LevelGrid* grid = p ? p->grid.Get() : nullptr;
    if (!grid) return TapResult::Ignored;
    Cancel();
    const BoardState& board = grid->board().state();
    const Int2 from = board.Player();
    const std::optional<Direction> d = DirectionOfStep(cell - from);
    if (d && board.Cell(cell).occupant == Occupant::Movable) {
        // The player's own request: a refusal gives the usual feedback.
        if (p->isMoving) return TapResult::Ignored;
        return p->MoveTo(*d) ? TapResult::Pushed : TapResult::Ignored;
    }
    std::optional<std::vector<Direction>> walk = ShortestWalk(board, from, cell);
    if (!walk) return TapResult::NoPath;
    if (walk->empty()) return TapResult::Ignored;
    path_ = std::move(*walk);
    next_ = 0;
    EachFrame();
    return TapResult::Walking;
}

void TapWalker::EachFrame() {
    if (!walking()) return;
    GridMovement* p = player.Get();
    LevelGrid* grid = p ? p->grid.Get() : nullptr;
    const Game* game = Game::Find();
    const bool over = game && game->phase() != Game::Phase::Playing;
    if (!grid || !p->isActiveAndEnabled() || over) {
        Cancel();
        return;
    }
    if (p->isMoving) return;
    const Direction d = path_[next_];
    // The board may have changed under the walk (an undo); a step that would push or is refused ends it.
    if (grid->board().Resolve(d).kind != MoveKind::Walk || !p->MoveTo(d)) {
        Cancel();
        return;
    }
    ++next_;
}

}  // namespace sq
