// The hint search and its background thread.
#include "core/hint/hint_search.h"

#include <algorithm>
#include <chrono>

#include "core/grid/grid_entity.h"
#include "core/grid/level_grid.h"
#include "core/level/board_text.h"
#include "core/rules/board_state.h"
#include "platform/base/threads.h"

namespace sq {

Level LevelFromGrid(const LevelGrid& grid) {
    Level level;
    level.entities = grid.board().state().Entities();
    return level;
}

Level LevelAfterSteps(const Level& level, std::span<const LurdStep> steps) {
    BoardState board = BoardState::FromLevel(level);
    for (const LurdStep& s : steps)
        if (board.Apply(s.direction).kind == MoveKind::Refused) break;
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
    if (!steps.ok() || steps.steps.empty()) return std::nullopt;
    Hint h;
    h.outcome = Hint::Outcome::Move;
    h.step = steps.steps.front();
    h.optimal = optimal;
    h.movesLeft = int32_t(steps.steps.size());
    return h;
}

}  // namespace

Hint FindHint(const Level& position, double timeLimitSeconds, const std::atomic<bool>* cancel) {
    const auto start = std::chrono::steady_clock::now();
    auto finish = [&](Hint h) {
        h.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return h;
    };
    SolverOptions options;
    options.mode = SolveMode::OptimalMoves;
    options.timeLimitSeconds = timeLimitSeconds;
    options.memoryLimitBytes = size_t(256) << 20;
    options.cancel = cancel;
    SolveResult best = Solve(position, options);
    if (auto h = FromSolution(best, true)) return finish(*h);
    Hint none;
    if (best.status == SolveStatus::Cancelled) {
        none.outcome = Hint::Outcome::Cancelled;
        return finish(none);
    }
    if (best.status == SolveStatus::Unsolvable || best.status == SolveStatus::Invalid) {
        none.outcome = Hint::Outcome::Unsolvable;
        return finish(none);
    }
    // Out of time or memory: any solution still points somewhere useful.
    options.mode = SolveMode::Any;
    options.timeLimitSeconds = timeLimitSeconds > 0 ? timeLimitSeconds * 0.5 : 0;
    SolveResult any = Solve(position, options);
    if (auto h = FromSolution(any, false)) return finish(*h);
    none.outcome = any.status == SolveStatus::Cancelled    ? Hint::Outcome::Cancelled
                   : any.status == SolveStatus::Unsolvable ? Hint::Outcome::Unsolvable
                                                           : Hint::Outcome::NotFound;
    return finish(none);
}

HintSearch::~HintSearch() { Cancel(); }

void HintSearch::Cancel() {
    if (shared_) shared_->cancel = true;
    if (thread_.joinable()) thread_.join();
    shared_.reset();
    pending_.reset();
    taken_ = true;
}

void HintSearch::Start(Level position) {
    Cancel();
    shared_ = std::make_shared<Shared>();
    taken_ = false;
    if constexpr (!kThreadsAvailable) {
        pending_ = std::move(position);
        return;
    }
    const double limit = timeLimitSeconds;
    thread_ = std::thread([shared = shared_, position = std::move(position), limit] {
        Hint h = FindHint(position, limit, &shared->cancel);
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->result = h;
        }
        shared->done = true;
    });
}

std::optional<Hint> HintSearch::Poll() {
    if (pending_ && shared_ && !taken_) {
        // One frame waits for the search, kept short so the game stalls only briefly.
        shared_->result = FindHint(*pending_, std::min(timeLimitSeconds, 1.0), &shared_->cancel);
        shared_->done = true;
        pending_.reset();
    }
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
