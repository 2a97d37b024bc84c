// Sokoban solver over a level's board: any solution fast, or one proven optimal in moves or in pushes.
// Pure search code: no engine, no clocks other than the time limit, safe to run on a background thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "core/level/level.h"

namespace sq {

enum class SolveMode : int32_t {
    Any = 0,            // best-first searches taking turns, forward and backward: a solution quickly, not the shortest
    OptimalMoves = 1,   // fewest player steps (walks and pushes together)
    OptimalPushes = 2,  // fewest pushes; walks between them are shortest for that push order
};

enum class SolveStatus : int32_t {
    Solved = 0,
    Unsolvable = 1,   // the whole reachable search space was exhausted (or the board can never be won)
    TimedOut = 2,     // the time limit or the state limit was reached
    OutOfMemory = 3,  // the memory limit was reached before an answer
    Cancelled = 4,
    Invalid = 5,      // the level breaks a layout rule; reason says which
};

struct SolverOptions {
    SolveMode mode = SolveMode::Any;
    double timeLimitSeconds = 10.0;                 // <= 0: no limit
    size_t memoryLimitBytes = size_t(1) << 30;      // search storage, approximately
    const std::atomic<bool>* cancel = nullptr;      // polled during the search; true stops it
    uint64_t stateLimit = 0;                        // stored states; 0: none. Unlike time, the same on every machine
    uint64_t expansionLimit = 0;                    // expanded states, all searches together; 0: none. Machine-free too
    // The default mode runs a portfolio of searches and the first to finish answers, so each must be complete on
    // its own: 0 runs only the forward search, 1 only the backward one, 2 only the packing one, 3 only the
    // feature-space one, -1 all (checks and experiments use this).
    int32_t onlySearch = -1;
    // false: the default mode's portfolio without its packing search (the benchmark compares the two).
    bool packingSearch = true;
    // true: the default mode's forward searches also look up small obstacle patterns found lost once per board.
    // Off: on the public sample the table's build costs more time than the positions it prunes save (the
    // benchmark shows both side by side).
    bool patternTable = false;
    // true: the packing search puts positions with a room that can no longer send out its surplus obstacles behind
    // all others. Off: with the feature-space search answering first it saves no expansion on the public sample and
    // costs time; alone it takes XSokoban 1-9 from 161 K to 91 K expansions (the benchmark shows both).
    bool roomExits = false;
    // true: the default mode's portfolio also runs the feature-space search (cells of equal coarse features taken
    // in turn, advised pushes first). false: the portfolio without it (the benchmark compares the two).
    bool featureSearch = true;
};

struct SolveResult {
    SolveStatus status = SolveStatus::Invalid;
    std::string reason;     // why Invalid or Unsolvable, or which limit was hit
    std::string lurd;       // lowercase walk, uppercase push; l = x-1, r = x+1, u = y-1, d = y+1
    int32_t moves = 0;
    int32_t pushes = 0;
    uint64_t statesExpanded = 0;
    uint64_t statesStored = 0;
    size_t memoryBytes = 0;  // search storage at the end, approximately
    double seconds = 0;
};

// Solves the level under the game's rules: won the moment every goal holds an obstacle (checked after each push).
// A level with no goal is won by its first push, so its solution is the nearest single push. A level whose goals
// are all covered already is solved by the empty solution. Same input, same output.
SolveResult Solve(const Level& level, const SolverOptions& options = {});

// One solve that runs a budget of expansions at a time and can be resumed, so a caller without threads can spread
// it over frames. However the work is cut, the answer is the one Solve gives (Solve is one uninterrupted job).
// The time limit counts only the time spent inside the constructor and Advance.
class SolveJob {
public:
    explicit SolveJob(const Level& level, const SolverOptions& options = {});
    ~SolveJob();
    SolveJob(SolveJob&&) noexcept;
    SolveJob& operator=(SolveJob&&) noexcept;

    // Expands up to `expansions` more positions; true once the search is over and result() holds the answer.
    bool Advance(uint64_t expansions);
    bool finished() const;
    const SolveResult& result() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

const char* ToString(SolveStatus status);
const char* ToString(SolveMode mode);

}  // namespace sq
