// Level generator: carves rooms, places obstacles by pulling them backward from a solved position, keeps the
// boards the solver proves solvable and scores how hard each is. Same seed and sizes, same levels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/level/level.h"

namespace sq {

struct LevelScore {
    int32_t moves = 0;            // optimal player steps
    int32_t pushes = 0;           // optimal pushes
    int32_t obstacleChanges = 0;  // pushes in the move-optimal solution that push another obstacle than the last
    uint64_t searchStates = 0;    // states the move-optimal search expanded
    int32_t deadCells = 0;        // tiles from which no obstacle can ever reach a goal
    // pushes + 0.2 moves + 2 changes + 3 log2(1 + states) + 0.5 dead cells: longer, busier, trickier to search
    // and with more traps means harder.
    double difficulty = 0;
    std::string solution;         // the move-optimal LURD solution
};

struct GeneratedLevel {
    Level level;  // tiles, goals, player and obstacles; title "Generated SEED-INDEX", solution and par filled in
    LevelScore score;
};

// Scores a level by solving it optimally in moves and in pushes within stateLimit stored states each. Returns
// false (score untouched) when either search does not prove a solution.
bool ScoreLevel(const Level& level, LevelScore* score, uint64_t stateLimit = 2'000'000);

// One line such as "moves 34, pushes 9, obstacle changes 3, search states 1520, dead cells 12, difficulty 41.5".
std::string DescribeScore(const LevelScore& score);

// Up to count solvable levels whose tiles fit in width x height cells, each with the given number of obstacles.
// Fewer when the sizes leave no room (obstacles need floor around them) or the attempts run out; large rooms with
// many obstacles often cannot be solved optimally within the limits, so phone-sized boards suit it best.
std::vector<GeneratedLevel> Generate(uint64_t seed, int32_t width, int32_t height, int32_t obstacles, int32_t count);

}  // namespace sq
