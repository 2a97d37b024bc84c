// The blocks (biconnected parts) of the free cells' graph.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/solver/solver_board.h"

namespace sq::solver {

// The blocks (biconnected parts) of the free cells' graph around one cell: two neighbours of a cell c stay joined
// with c filled exactly when their edges to c lie in the same block. So one walk answers, for every cell an obstacle
// is pushed over, which sides of it the player can still get to.
class Blocks {
public:
    explicit Blocks(int32_t cells) : order_(size_t(cells), 0), low_(size_t(cells), 0), block_(size_t(cells) * 4, -1) {}

    // The blocks of the free cells (occ 0) joined with start, which must be free.
    void Find(const Board& b, const uint8_t* occ, int32_t start) {
        if (next_ > ~uint32_t(0) - uint32_t(order_.size()) - 1) std::fill(order_.begin(), order_.end(), next_ = 0);
        const uint32_t base = next_;
        auto seen = [&](int32_t c) { return order_[size_t(c)] > base; };
        int32_t blocks = 0;
        frames_.clear();
        edges_.clear();
        order_[size_t(start)] = low_[size_t(start)] = ++next_;
        frames_.push_back({start, -1, 0});
        while (!frames_.empty()) {
            Frame& f = frames_.back();
            const int32_t u = f.cell;
            if (f.dir < 4) {
                const int d = f.dir++;
                const int32_t w = b.next[size_t(u)][size_t(d)];
                if (w < 0 || occ[w] || w == f.parent) continue;
                if (!seen(w)) {
                    edges_.push_back(u * 4 + d);
                    order_[size_t(w)] = low_[size_t(w)] = ++next_;
                    frames_.push_back({w, u, 0});
                } else if (order_[size_t(w)] < order_[size_t(u)]) {
                    edges_.push_back(u * 4 + d);
                    low_[size_t(u)] = std::min(low_[size_t(u)], order_[size_t(w)]);
                }
                continue;
            }
            const int32_t parent = f.parent;
            frames_.pop_back();
            if (parent < 0) break;
            low_[size_t(parent)] = std::min(low_[size_t(parent)], low_[size_t(u)]);
            if (low_[size_t(u)] < order_[size_t(parent)]) continue;
            // parent cuts u's part off: the edges since the one into u form a block.
            const int32_t id = blocks++;
            for (;;) {
                const int32_t e = edges_.back();
                edges_.pop_back();
                const int32_t from = e >> 2, d = e & 3;
                block_[size_t(e)] = id;
                block_[size_t(b.next[size_t(from)][size_t(d)]) * 4 + size_t(Opposite(d))] = id;
                if (from == parent && b.next[size_t(from)][size_t(d)] == u) break;
            }
        }
    }

    // Whether the neighbours of c in directions d and e (both free, c free and joined with start) stay joined
    // with c filled.
    bool Joined(int32_t c, int d, int e) const { return block_[size_t(c) * 4 + size_t(d)] == block_[size_t(c) * 4 + size_t(e)]; }

private:
    struct Frame {
        int32_t cell, parent, dir;
    };
    std::vector<uint32_t> order_, low_;  // order_ above the walk's base: seen in this walk
    std::vector<int32_t> block_;         // per cell and direction
    std::vector<Frame> frames_;
    std::vector<int32_t> edges_;
    uint32_t next_ = 0;
};

}  // namespace sq::solver
