// Small obstacle patterns that are lost wherever the player stands: two or three obstacles close together that,
// alone on the board, can never all reach goals. Found once per board by a bounded search over each pattern's own
// obstacles, every other one removed (which only makes the board easier, so a pattern lost there is lost in every
// position that holds it), then looked up whenever an obstacle arrives on one of a pattern's cells.
#pragma once
#include <cstdint>
#include <vector>

#include "core/solver/solver_board.h"
#include "core/solver/walker.h"

namespace sq::solver {

class PatternDeadlocks {
public:
    struct Limits {
        int32_t maxObstacles = 3;  // patterns of 2 up to this many obstacles
        uint32_t stateLimit = 48;  // a pattern's search stops here and counts as not lost
    };

    // Builds the table. Only for boards with as many obstacles as goals (a spare obstacle may stay anywhere).
    explicit PatternDeadlocks(const Board& board) : PatternDeadlocks(board, Limits{}) {}
    PatternDeadlocks(const Board& board, Limits limits);

    // occupied: 1 on each obstacle's cell, with one on c. Whether the obstacles hold a lost pattern through c.
    bool Dead(const uint8_t* occupied, int32_t c) const {
        for (uint32_t i = byCell_[size_t(c)], end = byCell_[size_t(c) + 1]; i < end; ++i) {
            const Entry& e = entries_[i];
            if (occupied[e.other[0]] && (e.other[1] < 0 || occupied[e.other[1]])) return true;
        }
        return false;
    }

    // Whether these obstacles alone can never all stand on goals, wherever the player starts. False also when the
    // search ran past its limit, so true is always a proof.
    bool Lost(const std::vector<int32_t>& boxes);

    size_t Count() const { return patterns_; }  // lost patterns in the table
    size_t MemoryBytes() const { return entries_.capacity() * sizeof(Entry) + byCell_.capacity() * sizeof(uint32_t); }

private:
    struct Entry {
        int32_t other[2];  // the pattern's other cells; -1 past its size
    };
    // One search from every player area at once: a win from any of them means the pattern is not lost.
    bool Search(std::vector<int32_t> boxes);
    bool Touching(const std::vector<int32_t>& cells) const;

    const Board& b_;
    Limits limits_;
    Walker walker_, childWalker_;  // the state's area, and each child's
    std::vector<uint8_t> occ_;
    std::vector<uint32_t> byCell_;  // entries of cell c: byCell_[c] .. byCell_[c + 1]
    std::vector<Entry> entries_;
    size_t patterns_ = 0;
};

}  // namespace sq::solver
