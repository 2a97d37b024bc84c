// Hints: the next move of a shortest solution from the position on the board, searched on a background thread
// with a time limit and the solver's cancel flag, and picked up by polling from the main thread, so a frame
// never waits for the search. When no shortest solution is proven in time, any solution found in a second,
// shorter search gives the hint instead (marked not optimal).
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "core/level/level.h"
#include "core/rules/lurd.h"
#include "core/solver/solver.h"

namespace sq {

class LevelGrid;

struct Hint {
    enum class Outcome : int32_t { Move = 0, Unsolvable = 1, NotFound = 2, Cancelled = 3 };
    Outcome outcome = Outcome::NotFound;
    LurdStep step;          // the move to make, for Move
    bool optimal = false;   // from a solution proven shortest in moves
    int32_t movesLeft = 0;  // length of the solution the step starts
    double seconds = 0;
};

// The position on a live board as a level of its own (tiles, goals, jellies), as its board holds it.
Level LevelFromGrid(const LevelGrid& grid);
// The level's position after the given steps (the plain board's rules); steps that do not fit stop there.
Level LevelAfterSteps(const Level& level, std::span<const LurdStep> steps);

// The search itself, on the calling thread.
Hint FindHint(const Level& position, double timeLimitSeconds, const std::atomic<bool>* cancel = nullptr);

class HintSearch {
public:
    double timeLimitSeconds = 3.0;

    HintSearch() = default;
    ~HintSearch();  // cancels and joins
    HintSearch(const HintSearch&) = delete;
    HintSearch& operator=(const HintSearch&) = delete;

    // Starts a search of the position, cancelling one under way.
    void Start(Level position);
    // The result once the search has finished (then the search is over); nothing while it runs or when idle.
    std::optional<Hint> Poll();
    bool running() const { return (thread_.joinable() || pending_) && !taken_; }
    void Cancel();

private:
    struct Shared {
        std::mutex mutex;
        std::optional<Hint> result;
        std::atomic<bool> cancel{false};
        std::atomic<bool> done{false};
    };
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
    std::optional<Level> pending_;  // without threads: searched on the calling thread at the next Poll
    bool taken_ = true;
};

}  // namespace sq
