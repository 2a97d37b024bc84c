// The hint search and its background thread.
#include "core/hint/hint_search.h"

#include <algorithm>
#include <chrono>

#include "core/grid/grid_entity.h"
#include "core/grid/level_grid.h"
#include "core/level/board_text.h"
#include "core/rules/board_state.h"
#include "platform/base/frame_parts.h"
#include "platform/base/threads.h"

namespace sq {

// Turns a position into a hint by running up to two solver searches and keeping the first step of
// the solution found. HintJob holds that sequence and can be advanced in slices; FindHint drives
// one job to its end. HintSearch either runs FindHint on a worker thread or advances a job from
// Poll, and both ways deliver through the same Shared record. Start must come before Poll, and
// Cancel drops whatever has not been picked up.
Level LevelFromGrid(const LevelGrid& grid) {
    Level level;
    level.entities = grid.board().state().Entities();
    return level;
}

Level LevelAfterSteps(const Level& level, std::span<const LurdStep> steps) {
    BoardState board = BoardState::FromLevel(level);
    for (const LurdStep& s : steps)
        if (board.Apply(s.direction).kind == MoveKind::Refused) break;
    // Copied whole so that everything but the entities carries over. The new entities come from
    // the board's text, and if that does not parse the caller gets the unchanged level.
    Level out = level;
    out.entities.clear();
    std::string error;
    if (!ParseBoardText(board.ToText(), &out.entities, &error)) return level;
    return out;
}

namespace {

std::optional<Hint> FromSolution(const SolveResult& r, bool optimal) {
    if (r.status != SolveStatus::Solved) return std::nullopt;
    LurdParseResult steps = ParseLurd(r.lurd);
    // A solution without steps gives no hint. Decide then treats the first search as inconclusive
    // and goes on to the second.
    if (!steps.ok() || steps.steps.empty()) return std::nullopt;
    Hint h;
    h.outcome = Hint::Outcome::Move;
    h.step = steps.steps.front();
    h.optimal = optimal;
    h.movesLeft = int32_t(steps.steps.size());
    return h;
}

SolverOptions HintOptions(SolveMode mode, double seconds, const std::atomic<bool>* cancel, uint64_t stateLimit) {
    SolverOptions options;
    options.stateLimit = stateLimit;
    options.mode = mode;
    options.timeLimitSeconds = seconds;
    options.memoryLimitBytes = size_t(256) << 20;
    options.cancel = cancel;
    return options;
}

}  // namespace

HintJob::HintJob(const Level& position, double timeLimitSeconds, const std::atomic<bool>* cancel,
                 uint64_t stateLimit)
    : position_(position), timeLimit_(timeLimitSeconds), cancel_(cancel), stateLimit_(stateLimit) {}

// Destroys the search, so a reference to its result is dead afterwards; Decide returns straight
// after calling this.
void HintJob::Finish(Hint h) {
    h.seconds = seconds_;
    hint_ = h;
    finished_ = true;
    job_.reset();
}

bool HintJob::Decide() {
    const SolveResult& r = job_->result();
    if (!anySearch_) {
        if (auto h = FromSolution(r, true)) return Finish(*h), true;
        Hint none;
        if (r.status == SolveStatus::Cancelled) {
            none.outcome = Hint::Outcome::Cancelled;
            return Finish(none), true;
        }
        // An invalid position is reported as unsolvable here, while after the second search it
        // would come out as NotFound.
        if (r.status == SolveStatus::Unsolvable || r.status == SolveStatus::Invalid) {
            none.outcome = Hint::Outcome::Unsolvable;
            return Finish(none), true;
        }
        // Out of time or memory: any solution still points somewhere useful.
        anySearch_ = true;
        // Half the limit again, so 3 seconds allow up to 1.5 more. Replacing the job ends the life
        // of r. The search may already be over once built, hence the recursion, which goes one
        // level deep at most because anySearch_ is now set.
        job_.emplace(position_, HintOptions(SolveMode::Any, timeLimit_ > 0 ? timeLimit_ * 0.5 : 0, cancel_, stateLimit_));
        return job_->finished() && Decide();
    }
    if (auto h = FromSolution(r, false)) return Finish(*h), true;
    Hint none;
    none.outcome = r.status == SolveStatus::Cancelled    ? Hint::Outcome::Cancelled
                   : r.status == SolveStatus::Unsolvable ? Hint::Outcome::Unsolvable
                                                         : Hint::Outcome::NotFound;
    Finish(none);
    return true;
}

bool HintJob::Advance(double seconds) {
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); };
    const auto start = Clock::now();
    // Building a search (its distance and deadlock tables) can take a slice on its own, so the slice that builds
    // one stops there.
    if (!job_ && !finished_) {
        job_.emplace(position_, HintOptions(SolveMode::OptimalMoves, timeLimit_, cancel_, stateLimit_));
        if (job_->finished()) Decide();
        seconds_ += since(start);
        if (finished_) hint_.seconds = seconds_;
        return finished_;
    }
    while (!finished_) {
        const auto before = Clock::now();
        const bool over = job_->Advance(chunk_);
        // Reading the clock costs little next to a slice, but one expansion on a large board can cost a lot.
        const double took = since(before);
        // Aims for runs between a sixteenth and a quarter of the slice: with 4 ms, a run under
        // 0.25 ms doubles the chunk and one over 1 ms halves it. The chunk stays between 1 and
        // 2^20.
        if (took < seconds / 16 && chunk_ < (uint64_t(1) << 20)) {
            chunk_ *= 2;
        } else if (took > seconds / 4 && chunk_ > 1) {
            chunk_ /= 2;
        }
        if (over) {
            const bool wasAny = anySearch_;
            Decide();
            if (anySearch_ != wasAny) break;  // the second search was built
        }
        // Tested after a run, so even a slice of zero seconds makes progress, and a slice can
        // overshoot by about one run.
        if (since(start) >= seconds) break;
    }
    seconds_ += since(start);
    // Finish stored the time before this slice was added, so the total is written again.
    if (finished_) hint_.seconds = seconds_;
    return finished_;
}

Hint FindHint(const Level& position, double timeLimitSeconds, const std::atomic<bool>* cancel) {
    HintJob job(position, timeLimitSeconds, cancel);
    while (!job.Advance(1.0)) {
    }
    return job.hint();
}

HintSearch::~HintSearch() { Cancel(); }

void HintSearch::Cancel() {
    // The flag has to be set before the join, or the join would wait for the search to run its
    // full course.
    if (shared_) shared_->cancel = true;
    if (thread_.joinable()) thread_.join();
    shared_.reset();
    job_.reset();
    taken_ = true;
}

void HintSearch::Start(Level position) {
    // Besides stopping the old search, this joins its thread; assigning to a std::thread that is
    // still joinable terminates the program.
    Cancel();
    shared_ = std::make_shared<Shared>();
    taken_ = false;
    if (!threaded) {
        job_.emplace(position, timeLimitSeconds, &shared_->cancel, slicedStateLimit);
        return;
    }
    // Copied so that the worker never reads a member the main thread may change. The lambda holds
    // its own reference to Shared and does not capture this.
    const double limit = timeLimitSeconds;
    thread_ = std::thread([shared = shared_, position = std::move(position), limit] {
        Hint h = FindHint(position, limit, &shared->cancel);
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->result = h;
        }
        // Set only after the result is stored. Poll tests done first, so it cannot find the flag
        // up and the result still empty.
        shared->done = true;
    });
}

std::optional<Hint> HintSearch::Poll() {
    if (job_ && shared_ && !taken_) {
        FrameParts::Scope part(FramePart::HintSearch);
        if (job_->Advance(sliceSeconds)) {
            shared_->result = job_->hint();
            shared_->done = true;
            job_.reset();
        }
    }
    // A result is handed out once. Cancel also sets taken_, so a cancelled search never shows up
    // here.
    if (!shared_ || taken_ || !shared_->done) return std::nullopt;
    std::optional<Hint> r;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        r = shared_->result;
    }
    // The thread has written its result and is ending; the join waits for nothing more than its exit.
    if (thread_.joinable()) thread_.join();
    taken_ = true;
    return r;
}

}  // namespace sq
