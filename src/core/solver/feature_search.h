// The feature-space search: positions sorted into cells by a few coarse features (goals filled, separate player
// areas, doors blocked by obstacles, obstacles left where the next goals would shut them in), the cells taken in
// turn, and in each the position of least weight expanded. A push an advisor picks (one that improves a feature,
// or a whole run of pushes that brings an obstacle to the next goal of the packing order) adds no weight, every
// other push adds one, so advised lines go deep first while every position found stays queued: the search is
// complete, and running out of positions proves the level lost.
#pragma once
#include <memory>

#include "core/solver/portfolio_search.h"
#include "core/solver/solver.h"
#include "core/solver/solver_board.h"

namespace sq::solver {

// For boards with as many obstacles as goals (the default mode's portfolio). The search keeps references to all
// three arguments. memoryShare: the part of options.memoryLimitBytes it may use.
std::unique_ptr<PortfolioSearch> MakeFeatureSearch(const Board& board, const SolverOptions& options,
                                                   SolveResult* result, double memoryShare = 1.0);

// The features of one position, as the search sorts by them; exposed for tests.
struct PositionFeatures {
    int32_t filled = 0;     // goals holding an obstacle
    int32_t areas = 0;      // separate areas of free cells
    int32_t doors = 0;      // doors between rooms with an obstacle in them
    int32_t outOfPlan = 0;  // loose obstacles beyond the empty goals of their part, once the next goal is filled
};

// occupied: 1 on each obstacle's cell.
PositionFeatures FeaturesOf(const Board& board, const uint8_t* occupied);
// The features after the obstacle on box is pushed in direction d (the next cell free), as the search finds them
// from the position's own.
PositionFeatures FeaturesAfterPush(const Board& board, const uint8_t* occupied, int32_t box, int d);

}  // namespace sq::solver
