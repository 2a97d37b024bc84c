// Hints: the next move of a shortest solution from the position on the board, searched on a background thread
// with a time limit and the solver's cancel flag, and picked up by polling from the main thread, so a frame
// never waits for the search. Without threads the polls run the search a slice of a few milliseconds at a time.
// When no shortest solution is proven in time, any solution found in a second, shorter search gives the hint
// instead (marked not optimal).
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
#include "platform/base/threads.h"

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

// The search as a job that runs a slice at a time on the calling thread; the hint is the one FindHint gives.
// The time limit counts search time only, not the time between slices.
class HintJob {
public:
    // stateLimit: positions each search may store (0: no limit).
    HintJob(const Level& position, double timeLimitSeconds, const std::atomic<bool>* cancel = nullptr,
            uint64_t stateLimit = 0);
    // Searches for about `seconds` (at least one run of expansions); true once hint() is known.
    bool Advance(double seconds);
    bool finished() const { return finished_; }
    const Hint& hint() const { return hint_; }

private:
    void Finish(Hint h);
    bool Decide();  // after a search ended: the hint, or the next search; true when the hint is known

    Level position_;
    double timeLimit_ = 0;
    const std::atomic<bool>* cancel_ = nullptr;
    uint64_t stateLimit_ = 0;
    std::optional<SolveJob> job_;
    bool anySearch_ = false;  // the second, any-solution search runs
    bool finished_ = false;
    uint64_t chunk_ = 8;  // expansions between clock reads, grown or shrunk to fit the slice
    double seconds_ = 0;
    Hint hint_;
};

// The search itself, on the calling thread, in one go.
Hint FindHint(const Level& position, double timeLimitSeconds, const std::atomic<bool>* cancel = nullptr);

class HintSearch {
public:
    double timeLimitSeconds = 3.0;
    bool threaded = kThreadsAvailable;  // else each Poll searches for one slice on the calling thread
    double sliceSeconds = 0.004;
    // Sliced only: the search's tables double as they fill, in one step that a slice cannot cut (about 50 ns per
    // stored position here), so the positions stored are capped to keep that step within a frame.
    uint64_t slicedStateLimit = 50000;

    HintSearch() = default;
    ~HintSearch();  // cancels and joins
    HintSearch(const HintSearch&) = delete;
    HintSearch& operator=(const HintSearch&) = delete;

    // Starts a search of the position, cancelling one under way.
    void Start(Level position);
    // The result once the search has finished (then the search is over); nothing while it runs or when idle.
    std::optional<Hint> Poll();
    bool running() const { return (thread_.joinable() || job_) && !taken_; }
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
    std::optional<HintJob> job_;  // without threads: searched a slice at each Poll
    bool taken_ = true;
};

}  // namespace sq
