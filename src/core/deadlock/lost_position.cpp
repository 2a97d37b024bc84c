// Proven deadlocks of one position.
#include "core/deadlock/lost_position.h"

#include <algorithm>

namespace sq {

LostPositionCheck::LostPositionCheck(const Level& level) {
    int32_t obstacles = 0;
    for (const LevelEntity& e : level.entities) obstacles += e.type == LevelEntityType::Obstacle ? 1 : 0;
    if (!solver::BuildBoard(level, &board_).empty() || board_.goals.empty()) return;
    if (obstacles < int32_t(board_.goals.size()) || board_.dead.size() != board_.cells.size()) return;
    spare_ = obstacles > int32_t(board_.goals.size());
    const size_t n = board_.cells.size();
    occ_.assign(n, 0);
    wall_.assign(n, 0);
    walker_ = std::make_unique<solver::Walker>(n);
    // The corral search assumes every obstacle is needed on a goal.
    if (!spare_) corrals_ = std::make_unique<solver::CorralDeadlocks>(board_);
    usable_ = true;
}

LostPositionCheck::~LostPositionCheck() = default;

// Whether the obstacle at c can never move again, the cells in wall_ counting as walls. On each axis it is held by
// a missing tile, by an obstacle that is itself held (asked with c as a wall, so a ring of obstacles that hold
// one another is found), or, when every obstacle is needed, by dead cells on both sides: a push there loses too.
// The obstacles found held are appended to group_.
bool LostPositionCheck::Frozen(int32_t c) {
    const size_t mark = group_.size();
    wall_[size_t(c)] = 1;
    bool held = true;
    for (int axis = 0; axis < 2 && held; ++axis) {
        const int32_t a = board_.next[size_t(c)][size_t(axis)], z = board_.next[size_t(c)][size_t(axis + 2)];
        auto blocks = [&](int32_t side) {
            return side < 0 || wall_[size_t(side)] || (occ_[size_t(side)] && Frozen(side));
        };
        auto deadEnd = [&](int32_t side) { return board_.dead[size_t(side)] && !board_.isGoal[size_t(side)]; };
        held = blocks(a) || blocks(z) || (!spare_ && deadEnd(a) && deadEnd(z));
    }
    wall_[size_t(c)] = 0;
    if (held) group_.push_back(c);
    else group_.resize(mark);
    return held;
}

bool LostPositionCheck::FrozenOffGoal(int32_t c) {
    group_.clear();
    if (!Frozen(c)) return false;
    for (int32_t f : group_)
        if (!board_.isGoal[size_t(f)]) return true;
    return false;
}

bool LostPositionCheck::IsLost(Int2 player, std::span<const Int2> obstacles) {
    if (!usable_) return false;
    const int32_t p = board_.IndexOf(player);
    if (p < 0) return false;
    boxes_.clear();
    std::fill(occ_.begin(), occ_.end(), 0);
    for (Int2 cell : obstacles) {
        const int32_t c = board_.IndexOf(cell);
        if (c < 0 || occ_[size_t(c)]) return false;  // not a board this check knows
        occ_[size_t(c)] = 1;
        boxes_.push_back(c);
    }
    if (occ_[size_t(p)]) return false;
    std::sort(boxes_.begin(), boxes_.end());
    const int32_t goals = int32_t(board_.goals.size());
    // Obstacles that may still end on a goal; with none to spare, every one must. One on a dead cell or frozen
    // off its goal never will.
    int32_t useful = 0;
    for (int32_t c : boxes_) {
        const bool stuck = !board_.isGoal[size_t(c)] && (board_.dead[size_t(c)] || FrozenOffGoal(c));
        if (stuck && !spare_) return true;
        if (!stuck) ++useful;
    }
    if (useful < goals) return true;
    if (!corrals_) return false;
    walker_->Walk(board_, occ_.data(), p);
    return corrals_->AnyDead(occ_.data(), boxes_, walker_->Order());
}

}  // namespace sq
