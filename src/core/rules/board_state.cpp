// Plain board state.
#include "core/rules/board_state.h"

#include <algorithm>
#include <cassert>

#include "core/level/board_text.h"

namespace sq {

// Holds a position as one byte of flags per cell over the bounding box of the input, with the
// player kept apart as a coordinate. Apply takes its verdict from Resolve, then changes flags,
// player and counters together; Undo works the same changes backwards from the step alone.
// MoveObstacle keeps filled_ current as obstacles leave and enter goals, so a win test needs no
// scan of the cells.
BoardState::BoardState(std::span<const LevelEntity> entities, std::span<const Int2> fixed) {
    // With no entities the box stays 0 by 0 and Index answers -1 everywhere, even if fixed cells
    // were passed.
    if (entities.empty()) return;
    Int2 lo = entities[0].position, hi = lo;
    auto grow = [&](Int2 p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    };
    for (const LevelEntity& e : entities) grow(e.position);
    for (Int2 c : fixed) grow(c);
    // Index reads the origin and both sizes, so they must be set before the second pass. Both ends
    // belong to the box: x from -1 to 3 gives a width of 5.
    origin_ = lo;
    width_ = hi.x - lo.x + 1;
    height_ = hi.y - lo.y + 1;
    cells_.assign(size_t(width_) * size_t(height_), 0);
    bool havePlayer = false;
    for (const LevelEntity& e : entities) {
        uint8_t& v = cells_[size_t(Index(e.position))];
        switch (e.type) {
            case LevelEntityType::Tile: v |= kTile; break;
            case LevelEntityType::Goal:
                // Two goals listed on one cell count once, or filled_ could never reach goals_.
                if (!(v & kGoal)) ++goals_;
                v |= kTile | kGoal;
                break;
            case LevelEntityType::Obstacle:
                if (!(v & kObstacle)) ++obstacles_;
                v |= kObstacle;
                break;
            case LevelEntityType::Player:
                if (!havePlayer) player_ = e.position;
                havePlayer = true;
                break;
            default: break;
        }
    }
    for (Int2 c : fixed) cells_[size_t(Index(c))] |= kFixed;
    // Counted after the loop because a cell's goal and obstacle may be listed in either order.
    for (uint8_t v : cells_)
        if ((v & kGoal) && (v & kObstacle)) ++filled_;
}

std::optional<BoardState> BoardState::FromText(std::string_view rows, std::string* error) {
    std::vector<LevelEntity> entities;
    if (!ParseBoardText(rows, &entities, error)) return std::nullopt;
    return BoardState(entities);
}

void BoardState::MoveObstacle(Int2 from, Int2 to) {
    assert(Index(from) >= 0 && Index(to) >= 0 && "an obstacle moves only inside the board");
    uint8_t& a = cells_[size_t(Index(from))];
    uint8_t& b = cells_[size_t(Index(to))];
    assert((a & kObstacle) && !(b & kObstacle) && "an obstacle moves from its cell onto a free one");
    // A push from goal to goal takes one off here and adds it back below, leaving the count
    // unchanged.
    if (a & kGoal) --filled_;
    a &= uint8_t(~kObstacle);
    b |= kObstacle;
    if (b & kGoal) ++filled_;
}

MoveOutcome BoardState::Apply(Direction direction) {
    MoveOutcome out = Resolve(direction);
    if (out.kind == MoveKind::Push) {
        MoveObstacle(out.target, out.beyond);
        ++pushes_;
    }
    if (out.kind == MoveKind::Walk) cells_[size_t(Index(out.target))] &= uint8_t(~kFixed);
    if (out.kind != MoveKind::Refused) player_ = out.target;
    return out;
}

void BoardState::Undo(LurdStep step) {
    Int2 before = player_ - step.step();
    assert(HasTile(before) && !HasObstacle(before) && "Undo takes back the step Apply carried out last");
    if (step.push) {
        // Must run before player_ changes, as both cells are derived from it. After a push right
        // that ended at (3, 2), the obstacle goes from (4, 2) back to (3, 2) and the player to (2,
        // 2).
        MoveObstacle(player_ + step.step(), player_);
        --pushes_;
    }
    player_ = before;
}

std::string BoardState::ToText() const { return BoardText(Entities()); }

std::vector<LevelEntity> BoardState::Entities() const {
    std::vector<LevelEntity> entities;
    entities.reserve(cells_.size() + 1);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            uint8_t v = cells_[size_t(y * width_ + x)];
            Int2 c{origin_.x + x, origin_.y + y};
            if (v & kTile) entities.push_back({c, v & kGoal ? LevelEntityType::Goal : LevelEntityType::Tile});
            if (v & kObstacle) entities.push_back({c, LevelEntityType::Obstacle});
        }
    entities.push_back({player_, LevelEntityType::Player});
    return entities;
}

bool BoardState::SamePosition(const BoardState& other) const {
    // The box is compared too, so equal layouts in different boxes differ; push counts are left
    // out.
    return origin_ == other.origin_ && width_ == other.width_ && height_ == other.height_ &&
           player_ == other.player_ && cells_ == other.cells_;
}

}  // namespace sq

