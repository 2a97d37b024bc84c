// Corral deadlocks against the whole state space of small boards: every position called dead must be unwinnable.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "core/solver/corral_deadlock.h"
#include "core/solver/solver_board.h"
#include "solver_support.h"

namespace sq {
namespace {

using solver::Board;
using solver::CorralDeadlocks;

// Positions that differ only in where the player stands inside one reachable region are the same
// key: with a region of cells 5, 7 and 9, standing on 7 or on 9 both give area 5. The boxes must
// stay sorted, because the vectors are compared element by element and the win test searches them
// by halves.
struct Position {
    std::vector<int32_t> boxes;  // ascending
    int32_t area;                // smallest cell the player reaches
    bool operator<(const Position& o) const { return std::tie(area, boxes) < std::tie(o.area, o.boxes); }
};

// Cells the player reaches from start; returns the smallest.
int32_t Reach(const Board& b, const std::vector<uint8_t>& occ, int32_t start, std::vector<uint8_t>* reached) {
    reached->assign(b.cells.size(), 0);
    // Nothing is taken off the queue, only head moves on, so at the end it holds exactly the
    // reached cells and its minimum names the region. The start cell is not checked against occ,
    // so callers must pass a free one.
    std::vector<int32_t> queue{start};
    (*reached)[size_t(start)] = 1;
    for (size_t head = 0; head < queue.size(); ++head)
        for (int32_t n : b.next[size_t(queue[head])])
            if (n >= 0 && !occ[size_t(n)] && !(*reached)[size_t(n)]) (*reached)[size_t(n)] = 1, queue.push_back(n);
    return *std::min_element(queue.begin(), queue.end());
}

struct Census {
    size_t positions = 0, dead = 0, wronglyDead = 0;
    std::string firstWrong;
};

// Every push-reachable position, which of them can still be won, and what the corral check says of each.
Census Check(const Level& level, size_t maxPositions) {
    Board b;
    EXPECT_EQ(solver::BuildBoard(level, &b), "");
    // occ is shared scratch: each use marks a position's boxes and clears them again, so it is all
    // zero between positions.
    std::vector<uint8_t> occ(b.cells.size(), 0), reached;
    std::map<Position, size_t> index;
    std::vector<Position> positions;
    std::vector<std::vector<size_t>> parents;
    // The parent is recorded even when the position is already known, because the backward pass
    // needs every push that leads to it. SIZE_MAX marks the start, which has no parent.
    auto add = [&](Position p, size_t parent) {
        auto [it, isNew] = index.try_emplace(p, positions.size());
        if (isNew) positions.push_back(p), parents.emplace_back();
        if (parent != SIZE_MAX) parents[it->second].push_back(parent);
    };
    for (int32_t c : b.boxes) occ[size_t(c)] = 1;
    add({b.boxes, Reach(b, occ, b.player, &reached)}, SIZE_MAX);
    for (int32_t c : b.boxes) occ[size_t(c)] = 0;
    auto won = [&](const Position& p) {
        return std::all_of(b.goals.begin(), b.goals.end(),
                           [&](int32_t g) { return std::binary_search(p.boxes.begin(), p.boxes.end(), g); });
    };
    // Won positions are not expanded, as they already count as winnable. Reaching maxPositions
    // ends the search early, and the check after the loop then fails.
    for (size_t i = 0; i < positions.size() && positions.size() < maxPositions; ++i) {
        // A copy, not a reference: add() can grow the vector and move its elements while p is
        // still in use.
        Position p = positions[i];
        if (won(p)) continue;
        for (int32_t c : p.boxes) occ[size_t(c)] = 1;
        Reach(b, occ, p.area, &reached);
        for (size_t k = 0; k < p.boxes.size(); ++k)
            for (int d = 0; d < 4; ++d) {
                int32_t box = p.boxes[k], to = b.next[size_t(box)][size_t(d)];
                int32_t from = b.next[size_t(box)][size_t(solver::Opposite(d))];
                // A push needs a free floor cell ahead of the box and the player able to reach the
                // cell behind it.
                if (to < 0 || occ[size_t(to)] || from < 0 || !reached[size_t(from)]) continue;
                Position q = p;
                q.boxes[k] = to;
                std::sort(q.boxes.begin(), q.boxes.end());
                occ[size_t(box)] = 0, occ[size_t(to)] = 1;
                std::vector<uint8_t> childReach;
                // After the push the player stands where the box was, so the new region is flooded
                // from there. It gets its own buffer because reached must still describe p for the
                // remaining pushes.
                q.area = Reach(b, occ, box, &childReach);
                occ[size_t(box)] = 1, occ[size_t(to)] = 0;
                add(q, i);
            }
        for (int32_t c : p.boxes) occ[size_t(c)] = 0;
    }
    EXPECT_LT(positions.size(), maxPositions) << level.title << ": the census would be incomplete";
    // Winnability spreads backwards from the won positions along the recorded parents. If 0 leads
    // to 1 and 1 to a won 2, then 2 marks 1 and 1 marks 0; what stays unmarked has no way to win.
    std::vector<uint8_t> winnable(positions.size(), 0);
    std::vector<size_t> queue;
    for (size_t i = 0; i < positions.size(); ++i)
        if (won(positions[i])) winnable[i] = 1, queue.push_back(i);
    for (size_t head = 0; head < queue.size(); ++head)
        for (size_t parent : parents[queue[head]])
            if (!winnable[parent]) winnable[parent] = 1, queue.push_back(parent);

    Census census;
    CorralDeadlocks corrals(b);
    for (size_t i = 0; i < positions.size(); ++i) {
        const Position& p = positions[i];
        for (int32_t c : p.boxes) occ[size_t(c)] = 1;
        Reach(b, occ, p.area, &reached);
        std::vector<int32_t> cells;
        for (int32_t c = 0; c < b.FloorCount(); ++c)
            if (reached[size_t(c)]) cells.push_back(c);
        std::reverse(cells.begin(), cells.end());  // any order will do
        bool dead = corrals.AnyDead(occ.data(), p.boxes, cells);
        for (int32_t c : p.boxes) occ[size_t(c)] = 0;
        ++census.positions;
        census.dead += dead;
        // Only a false alarm counts as wrong. A lost position that the corral check does not call
        // dead is no failure, since the check may miss some.
        if (dead && winnable[i]) {
            if (census.wronglyDead++ == 0) {
                census.firstWrong = "player area " + std::to_string(p.area) + ", obstacles";
                for (int32_t c : p.boxes) census.firstWrong += " (" + std::to_string(b.cells[size_t(c)].x) + "," +
                                                               std::to_string(b.cells[size_t(c)].y) + ")";
            }
        }
    }
    return census;
}

TEST(CorralDeadlocks, NeverCallsAWinnablePositionDead) {
    std::vector<Level> boards;
    auto obstacles = [](const Level& level) {
        return std::count_if(level.entities.begin(), level.entities.end(),
                             [](const LevelEntity& e) { return e.type == LevelEntityType::Obstacle; });
    };
    // Few obstacles keep the number of positions small enough to list them all within the limit
    // passed to Check.
    for (const test::SampleLevel& s : test::LoadSample("microban"))
        if (obstacles(s.level) <= 4) boards.push_back(s.level);
    ASSERT_GE(boards.size(), 8u);
    // A room whose corner pocket closes behind two obstacles.
    boards.push_back(test::LevelFromText("########\n#.   . #\n#  $$  #\n# $  $ #\n#.    .#\n#  @   #\n########\n"));
    // Summed over all boards, so a single board without any dead corral is fine.
    size_t dead = 0;
    for (const Level& level : boards) {
        Census c = Check(level, 400000);
        EXPECT_EQ(c.wronglyDead, 0u) << level.title << ": " << c.wronglyDead << " of " << c.positions
                                     << " positions called dead can be won; first: " << c.firstWrong;
        dead += c.dead;
    }
    EXPECT_GT(dead, 0u) << "no board had a dead corral: the check proves nothing";
}

}  // namespace
}  // namespace sq
