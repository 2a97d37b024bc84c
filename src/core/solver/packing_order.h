// Goal packing order by retrograde analysis: which goals must be filled before which, found by emptying the solved
// position. Used by the default mode's goal macro to fill goal rooms from the inside out.
#pragma once
#include <cstdint>
#include <vector>

#include "core/solver/solver_board.h"

namespace sq::solver {

// Rank per entry of board.goals: 0 for the goals filled first. Starting with every goal covered, each round removes
// every goal obstacle that can be pulled off the goals with the others still in place; the round a goal leaves in
// counts from the end, so goals that only empty late rank early. Goals that never empty share the first rank. On
// boards whose goals do not block each other every goal has rank 0.
std::vector<int32_t> PackingRanks(const Board& board);

}  // namespace sq::solver
