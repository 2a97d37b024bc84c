// Frozen obstacles: an obstacle that can never move again along either axis, walled in by walls, by cells it could
// only be pushed onto to be lost, or by other frozen obstacles. One frozen off its goal means the position is lost.
#pragma once
#include <cstdint>
#include <vector>

#include "core/solver/solver_board.h"

namespace sq::solver {

class FreezeCheck {
public:
    explicit FreezeCheck(const Board& board) : b_(board), wall_(board.cells.size(), 0) {}

    // occupied: 1 on each obstacle's cell, with one on c. Whether c's obstacle is frozen together with some obstacle
    // that stands off a goal. Only for boards with as many obstacles as goals (a spare obstacle may stay anywhere).
    bool Dead(const uint8_t* occupied, int32_t c) {
        occ_ = occupied;
        frozen_.clear();
        if (!Frozen(c)) return false;
        for (int32_t f : frozen_)
            if (!b_.isGoal[size_t(f)]) return true;
        return false;
    }

private:
    // Whether the obstacle at c can never move along an axis (0: x, 1: y), treating obstacles already under
    // examination as walls. Frozen obstacles found on the way are appended to frozen_.
    bool Blocked(int32_t c, int axis) {
        int32_t a = b_.next[size_t(c)][size_t(axis == 0 ? 0 : 1)];
        int32_t z = b_.next[size_t(c)][size_t(axis == 0 ? 2 : 3)];
        if (a < 0 || z < 0) return true;
        if (wall_[size_t(a)] || wall_[size_t(z)]) return true;
        if (b_.dead[size_t(a)] && b_.dead[size_t(z)]) return true;
        if (occ_[a] && Frozen(a)) return true;
        if (occ_[z] && Frozen(z)) return true;
        return false;
    }
    bool Frozen(int32_t c) {
        size_t mark = frozen_.size();
        wall_[size_t(c)] = 1;
        bool f = Blocked(c, 0) && Blocked(c, 1);
        wall_[size_t(c)] = 0;
        if (f) {
            frozen_.push_back(c);
        } else {
            frozen_.resize(mark);
        }
        return f;
    }

    const Board& b_;
    const uint8_t* occ_ = nullptr;
    std::vector<uint8_t> wall_;
    std::vector<int32_t> frozen_;
};

}  // namespace sq::solver
