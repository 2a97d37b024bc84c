// Level generator: lays out a board (a carved cave, or rooms joined by corridors with an optional goal room),
// places obstacles by pulling them backward from a solved position, keeps the boards the solver proves and the
// filters pass, and scores how hard each is. Same seed and recipe, same levels, on every compiler and library:
// the random numbers are our own integer arithmetic, never a standard library's distributions or shuffles.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/level/level.h"

namespace sq {

// SplitMix64: fixed integer arithmetic, so every build gives the same sequence for a seed.
class GeneratorRandom {
public:
    explicit GeneratorRandom(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // 0..n-1 (0 when n <= 1); the modulo's bias over 64 bits is negligible and the same everywhere.
    int32_t Below(int32_t n) { return n <= 1 ? 0 : int32_t(Next() % uint64_t(n)); }
    template <typename T>
    void Shuffle(std::vector<T>& v) {
        for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[size_t(Below(int32_t(i)))]);
    }

private:
    uint64_t state_;
};

enum class BoardLayout : int32_t {
    Cave = 0,   // one room carved by a random walk, with pillars
    Rooms = 1,  // rectangular rooms joined by one-tile corridors
};

// What a candidate board looks like.
struct BoardRecipe {
    int32_t width = 7, height = 7;  // every tile lies inside this box, 3..64 each way
    int32_t obstacles = 2;          // 1..64
    BoardLayout layout = BoardLayout::Cave;
    int32_t rooms = 0;              // Rooms: how many; 0 picks from the box's area (2 to 5)
    bool goalRoom = false;          // Rooms: every goal in one room
    // Obstacles leave their goals in long straight pulls instead of a random walk: longer solutions.
    bool hauls = false;
};

// Which proven boards are thrown away.
struct CandidateFilter {
    // Too easy: a greedy search (always the push that brings the obstacles nearest their goals, with this many
    // expansions) wins in at most easyPushes pushes. 0 expansions turns the check off; easyPushes 0 picks a third
    // of the floor tiles, so a bigger board must ask for more.
    int32_t greedyExpansions = 0;   // 0: off
    int32_t easyPushes = 0;
    // Dull: the optimal solution has a stretch of more than this many moves in a row where the player has only
    // one way on (not counting the step back). 0: off.
    int32_t maxForcedRun = 0;
    // Every obstacle should matter: at least this many pushes per obstacle in the push-optimal solution.
    int32_t minPushesPerObstacle = 2;
    int32_t minMoves = 0, maxMoves = 0;  // the optimal move count's band; 0: no bound
};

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

struct GeneratorOptions {
    uint64_t seed = 1;
    BoardRecipe recipe;
    CandidateFilter filter;
    int32_t count = 1;               // levels wanted
    int32_t candidates = 8;          // each level is the hardest of this many that pass
    uint64_t stateLimit = 500'000;   // stored states for each optimal search of a candidate
    int32_t attempts = 0;            // candidate boards tried in all; 0: count * candidates * 6 + 20
};

// One candidate board drawn from rng alone, not yet proven: tiles, goals, obstacles and the player, every cell
// inside the recipe's box. Empty when the layout left no room for the obstacles. Solvable by construction
// (every obstacle was pulled off its goal), but the solver has to say how hard.
Level MakeCandidate(GeneratorRandom& rng, const BoardRecipe& recipe);

// Drops dead-end tiles that the solution never touches, repeatedly, so no corridor leads nowhere. Every solution
// of the smaller board plays on the larger, so an optimal solution stays optimal.
Level TrimStubs(const Level& level, const std::string& solution);

// Pushes of the greedy search's win, or -1 when it does not win within maxExpansions.
int32_t GreedyPushes(const Level& level, int32_t maxExpansions);
// The longest run of moves in the LURD solution at which the player had one way on, not counting the step back.
int32_t LongestForcedRun(const Level& level, const std::string& lurd);
// Why the filter throws the scored board away ("too easy: ...", "dull: ..."), or empty when it keeps it.
std::string RejectReason(const Level& level, const LevelScore& score, const CandidateFilter& filter);

// Scores a level by solving it optimally in moves and in pushes within stateLimit stored states each. Returns
// false (score untouched) when either search does not prove a solution.
bool ScoreLevel(const Level& level, LevelScore* score, uint64_t stateLimit = 2'000'000);

// One line such as "moves 34, pushes 9, obstacle changes 3, search states 1520, dead cells 12, difficulty 41.5".
std::string DescribeScore(const LevelScore& score);

// Up to options.count proven levels that pass the filter. Fewer when the recipe leaves no room or the attempts
// run out; large boards with many obstacles often cannot be solved optimally within the state limit.
std::vector<GeneratedLevel> GenerateLevels(const GeneratorOptions& options);

// The plain form: a cave of width x height with the given obstacles, default filter.
std::vector<GeneratedLevel> Generate(uint64_t seed, int32_t width, int32_t height, int32_t obstacles, int32_t count);

}  // namespace sq
