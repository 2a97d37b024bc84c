// PI-corrals: an area the player cannot reach, fenced by obstacles, where every push of a fence obstacle goes into
// the area and every push into it can be made now. Unless the area is finished, some solution makes one of those
// pushes next, so a search need try only them; with none to make the position is lost.
#pragma once
#include <cstdint>
#include <vector>

#include "core/solver/solver_board.h"
#include "core/solver/walker.h"

namespace sq::solver {

class PiCorrals {
public:
    static constexpr int32_t kDead = -2;

    explicit PiCorrals(const Board& board) : b_(board) {}

    // occupied: 1 on each obstacle's cell; boxes lists them; reach: a walk of the player over the position. Returns
    // the corral with the fewest pushes (InCorral names its obstacles), -1 for none, or kDead. Only for boards with
    // as many obstacles as goals.
    int32_t Find(const uint8_t* occupied, const std::vector<int32_t>& boxes, const Walker& reach);
    // Whether the obstacle on c belongs to corral id of the last Find.
    bool InCorral(int32_t c, int32_t id) const { return component_[size_t(c)] == id; }

private:
    const Board& b_;
    std::vector<int32_t> component_, flood_;
};

}  // namespace sq::solver
