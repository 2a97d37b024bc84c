// Tap-to-walk: a tap on a free tile walks the player there along a shortest path that pushes nothing, one
// ordinary move request per step; a tap on an obstacle next to the player pushes it. The path search is over any
// board the push rule can read (the live grid or a plain board).
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/grid/grid_movement.h"
#include "core/rules/move_rule.h"
#include "platform/engine/behaviour.h"

namespace sq {

// The directions of a shortest walk from `from` to `to` over tiles with no jelly that could be pushed,
// or nothing when there is none. Empty when from == to. Breadth-first, so every path found is shortest; among
// equal ones the first in the order right, left, down, up (on screen) wins. maxCells bounds the search on huge
// boards.
template <MoveBoard Board>
std::optional<std::vector<Direction>> ShortestWalk(const Board& board, Int2 from, Int2 to,
                                                   size_t maxCells = 1u << 20) {
    if (from == to) return std::vector<Direction>{};
    auto free = [&](Int2 c) {
        CellInfo info = board.Cell(c);
        return info.tile && info.occupant != Occupant::Movable;
    };
    if (!free(to)) return std::nullopt;
    static constexpr Direction kOrder[4] = {Direction::Right, Direction::Left, Direction::Down, Direction::Up};
    std::unordered_map<Int2, Direction, Int2Hash> cameFrom;  // cell -> direction that reached it
    std::deque<Int2> open{from};
    cameFrom.emplace(from, Direction::Right);
    while (!open.empty() && cameFrom.size() <= maxCells) {
        Int2 c = open.front();
        open.pop_front();
        for (Direction d : kOrder) {
            Int2 n = c + GridStep(d);
            if (cameFrom.count(n) || !free(n)) continue;
            cameFrom.emplace(n, d);
            if (n == to) {
                std::vector<Direction> path;
                for (Int2 at = to; at != from; at = at - GridStep(cameFrom[at])) path.push_back(cameFrom[at]);
                return std::vector<Direction>(path.rbegin(), path.rend());
            }
            open.push_back(n);
        }
    }
    return std::nullopt;
}

// On the play scene: takes taps as board cells and walks the player.
class TapWalker : public Behaviour {
public:
    Handle<GridMovement> player;

    enum class TapResult : int32_t { Ignored = 0, Walking = 1, Pushed = 2, NoPath = 3 };

    // A tap on a cell: walk there, push the neighbour obstacle, or nothing.
    TapResult TapCell(Int2 cell);
    // Stops after the step under way (any other input takes over).
    void Cancel() { path_.clear(); next_ = 0; }
    bool walking() const { return next_ < path_.size(); }

    void EachFrame() override;

private:
    std::vector<Direction> path_;
    size_t next_ = 0;
};

}  // namespace sq
