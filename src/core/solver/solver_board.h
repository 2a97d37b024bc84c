// The solver's view of a level: floor cells numbered densely, neighbour table, goals, and per-cell push distances.
// Shared by the solver and the level generator; not part of the game's rules (those live with the grid).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/level/level.h"
#include "core/rules/direction.h"

namespace sq::solver {

// The solver numbers directions in LURD order (its tie-breaks follow it); opposite numbers differ in bit 1.
inline constexpr std::array<Direction, 4> kDirOrder = {Direction::Left, Direction::Up, Direction::Right,
                                                       Direction::Down};
inline constexpr std::array<Int2, 4> kDirs = {GridStep(kDirOrder[0]), GridStep(kDirOrder[1]),
                                              GridStep(kDirOrder[2]), GridStep(kDirOrder[3])};
inline constexpr char kWalkLetters[4] = {LurdLetter(kDirOrder[0], false), LurdLetter(kDirOrder[1], false),
                                         LurdLetter(kDirOrder[2], false), LurdLetter(kDirOrder[3], false)};
inline constexpr char kPushLetters[4] = {LurdLetter(kDirOrder[0], true), LurdLetter(kDirOrder[1], true),
                                         LurdLetter(kDirOrder[2], true), LurdLetter(kDirOrder[3], true)};
inline constexpr int Opposite(int dir) { return dir ^ 2; }
inline constexpr uint16_t kNoDistance = 0xFFFF;
inline constexpr uint8_t kNoSide = 0xFF;

struct Board {
    Int2 origin;  // smallest x and y of any floor cell
    int32_t width = 0, height = 0;
    std::vector<int32_t> cellAt;                  // (y - origin.y) * width + (x - origin.x) -> floor index or -1
    std::vector<Int2> cells;                      // floor index -> grid cell
    std::vector<std::array<int32_t, 4>> next;     // neighbour floor index per direction, -1 where no tile
    std::vector<uint8_t> isGoal;
    std::vector<int32_t> goals;                   // floor indices, ascending
    std::vector<int32_t> goalIndex;               // floor index -> its entry in goals, -1 where no goal
    std::vector<int32_t> boxes;                   // obstacle start cells, ascending
    int32_t player = -1;
    // goalDistance[g][c]: pushes needed to bring a lone obstacle from c to goals[g], player room permitting,
    // other obstacles ignored; kNoDistance when impossible. A lower bound for the real count. Empty when the
    // board is too large to search (goals times tiles beyond 2^26).
    std::vector<std::vector<uint16_t>> goalDistance;
    std::vector<uint8_t> dead;                    // no goal is reachable from here by pushing
    // With a lone obstacle at c, side[c * FloorCount() + p] names the player's area when standing at p: the
    // smallest direction d whose neighbour of c lies in that area, or kNoSide (area does not touch c, or p == c).
    // Empty on boards too large for the table.
    std::vector<uint8_t> side;
    // sideDistance[g][c * 4 + s]: like goalDistance for a player in the area named s.
    std::vector<std::vector<uint16_t>> sideDistance;

    int32_t FloorCount() const { return int32_t(cells.size()); }
    int32_t IndexOf(Int2 cell) const;             // -1 when not a floor cell
    int32_t DeadCellCount() const;                // dead floor cells that are not goals
    bool HasSides() const { return !side.empty(); }
    uint8_t SideOf(int32_t box, int32_t player) const { return side[size_t(box) * cells.size() + size_t(player)]; }
    // Whether a lone obstacle on c could reach no goal with the player standing at p (which must touch c's side of
    // the board); false on boards without side tables.
    bool Stranded(int32_t c, int32_t p) const {
        if (!HasSides()) return false;
        uint8_t s = SideOf(c, p);
        if (s == kNoSide) return !isGoal[size_t(c)];
        for (const auto& sd : sideDistance)
            if (sd[size_t(c) * 4 + s] != kNoDistance) return false;
        return true;
    }
};

// Builds the board, or returns the layout rule the level breaks (empty string on success).
std::string BuildBoard(const Level& level, Board* board);

}  // namespace sq::solver
