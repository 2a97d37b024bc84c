// Tells a position that can never be won, for the gentle "no way to win" notice after a push. Only proven
// deadlocks count, so a position called lost is lost: an obstacle on a cell from which no goal can be reached,
// a frozen group of obstacles (none can ever move again) with one off its goal, and a dead corral (the solver's
// own small search). Anything it cannot prove is not lost; it never searches the whole board.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/level/level.h"
#include "core/solver/corral_deadlock.h"
#include "core/solver/solver_board.h"
#include "core/solver/walker.h"

namespace sq {

class LostPositionCheck {
public:
    // The level's tiles and goals; where its jellies stand is given to IsLost. A board the solver cannot take
    // (or one with fewer obstacles than goals, which no move can win either) is never called lost.
    explicit LostPositionCheck(const Level& level);
    ~LostPositionCheck();

    bool usable() const { return usable_; }
    // player: the player jelly's cell; obstacles: every obstacle jelly's cell (grid cells, as in the level).
    bool IsLost(Int2 player, std::span<const Int2> obstacles);

private:
    bool Frozen(int32_t c);
    bool FrozenOffGoal(int32_t c);

    solver::Board board_;
    std::unique_ptr<solver::CorralDeadlocks> corrals_;
    std::unique_ptr<solver::Walker> walker_;
    bool usable_ = false;
    bool spare_ = false;  // more obstacles than goals: some may be left anywhere
    std::vector<uint8_t> occ_, wall_;
    std::vector<int32_t> boxes_, group_, reached_;
};

}  // namespace sq
