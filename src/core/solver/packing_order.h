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

namespace sq::solver {

// Rooms: the floor cut at its one-wide cells. A room holding more obstacles than goals has to send the rest out
// through its doors, and the order it is emptied in matters: taken in the wrong order, the last few block each
// other. Blocks tells the pushes that do so by a cheap test, remembered per room content. The test is a guess in both
// directions (the player may walk anywhere outside the room, and the room's other obstacles stay put while one
// leaves), so callers only put those positions last, never drop them.
class RoomExits {
public:
    explicit RoomExits(const Board& board);
    // Whether some room can hold more obstacles than goals at all; Blocks is false everywhere otherwise.
    bool Active() const { return active_; }
    // boxes lists a position's obstacles. True when pushing the one on `moved` to `at` turns a room that could send
    // out its surplus into one that cannot: fewer of its obstacles than it holds beyond its goals can be pushed out,
    // one at a time with the others in place, by a player who comes in through the doors, to a live cell beyond a
    // door. A room that fails that test already (crowded rooms often do) is left alone, and so is a room of more
    // than a few obstacles.
    bool Blocks(const std::vector<int32_t>& boxes, int32_t moved, int32_t at);
    size_t MemoryBytes() const;

private:
    // How many more obstacles the room must send out than can leave one at a time; 0 for rooms not judged.
    int32_t Shortfall(int32_t room, const std::vector<int32_t>& boxes, int32_t moved, int32_t at);
    bool CanLeave(int32_t room, int32_t box);
    int32_t Area(int32_t room, int32_t stand, int32_t box);  // stamps areaStamp_; returns the area's name
    const Board& b_;
    bool active_ = false;
    std::vector<int32_t> roomOf_;            // -1 on one-wide cells
    std::vector<int32_t> roomGoals_;         // per room
    std::vector<int32_t> doorSteps_;         // per room cell, steps to the nearest cell beside a door
    std::vector<std::vector<int32_t>> edge_;  // per room, its cells beside a one-wide cell
    std::vector<uint64_t> salt_;             // per cell
    std::vector<int32_t> inRoom_, stack_;
    std::vector<uint8_t> blocked_;
    std::vector<uint32_t> areaStamp_, seen_;
    uint32_t areaMark_ = 0, seenMark_ = 0;
    bool outside_ = false;
    struct State {
        int32_t box, stand;
    };
    std::vector<State> states_;
    std::vector<std::pair<uint64_t, uint8_t>> memo_;  // open addressing on the room content's hash; 0: empty
    size_t memoCount_ = 0;
};

}  // namespace sq::solver
