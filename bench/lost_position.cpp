// The "no way to win" check after a push, on every position along the shipped levels' solutions (where a player
// mostly is), next to the plainest way of knowing the same thing: asking the solver whether the position can still
// be won. Both run in the same process on the same positions; the counters give microseconds per position and
// the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/deadlock/lost_position.h"
#include "core/level/level_file.h"
#include "core/rules/board_state.h"
#include "core/rules/lurd.h"
#include "core/solver/solver.h"

namespace {

using namespace sq;

struct Position {
    size_t level;
    Int2 player;
    std::vector<Int2> boxes;
};

struct Sample {
    std::vector<Level> levels;
    std::vector<Position> positions;
};

const Sample& Positions() {
    static const Sample sample = [] {
        Sample s;
        LoadResult r = LoadLevelFile(std::string(SQUISH_SOURCE_DIR) + "/assets/levels/levels.json");
        if (!r.ok()) return s;
        s.levels = r.set->levels;
        for (size_t i = 0; i < s.levels.size(); ++i) {
            const Level& level = s.levels[i];
            BoardState board = BoardState::FromLevel(level);
            for (const LurdStep& step : ParseLurd(level.solution).steps) {
                board.Apply(step.direction);
                if (!step.push) continue;  // the check runs after pushes
                Position p{i, board.Player(), {}};
                for (const LevelEntity& e : level.entities)
                    if (IsFloor(e.type) && board.HasObstacle(e.position) &&
                        std::find(p.boxes.begin(), p.boxes.end(), e.position) == p.boxes.end())
                        p.boxes.push_back(e.position);
                s.positions.push_back(std::move(p));
            }
        }
        return s;
    }();
    return sample;
}

Level AtPosition(const Level& level, const Position& p) {
    Level out = level;
    out.entities.clear();
    for (const LevelEntity& e : level.entities)
        if (IsFloor(e.type)) out.entities.push_back(e);
    out.entities.push_back({p.player, LevelEntityType::Player});
    for (Int2 b : p.boxes) out.entities.push_back({b, LevelEntityType::Obstacle});
    return out;
}

void BM_LostCheckAgainstSolving(benchmark::State& state) {
    const Sample& s = Positions();
    std::vector<std::unique_ptr<LostPositionCheck>> checks;
    for (const Level& level : s.levels) checks.push_back(std::make_unique<LostPositionCheck>(level));
    using Clock = std::chrono::steady_clock;
    double checkSeconds = 0, solveSeconds = 0;
    size_t lost = 0, unsolved = 0, rounds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (const Position& p : s.positions) lost += checks[p.level]->IsLost(p.player, p.boxes) ? 1 : 0;
        auto t1 = Clock::now();
        for (const Position& p : s.positions) {
            SolverOptions options;
            options.timeLimitSeconds = 2;
            SolveResult r = Solve(AtPosition(s.levels[p.level], p), options);
            unsolved += r.status == SolveStatus::Solved ? 0 : 1;
        }
        auto t2 = Clock::now();
        checkSeconds += std::chrono::duration<double>(t1 - t0).count();
        solveSeconds += std::chrono::duration<double>(t2 - t1).count();
        ++rounds;
    }
    const double n = double(s.positions.size() * rounds);
    state.counters["positions"] = double(s.positions.size());
    state.counters["check_us"] = checkSeconds / n * 1e6;
    state.counters["solve_us"] = solveSeconds / n * 1e6;
    state.counters["solve_over_check"] = checkSeconds > 0 ? solveSeconds / checkSeconds : 0;
    state.counters["called_lost"] = double(lost);       // must be 0: every one of these can be won
    state.counters["solver_unsolved"] = double(unsolved);
}
BENCHMARK(BM_LostCheckAgainstSolving)->Unit(benchmark::kMillisecond)->Iterations(1);

// Made once per level start: the board tables the checks use.
void BM_LostCheckSetUp(benchmark::State& state) {
    const Sample& s = Positions();
    for (auto _ : state)
        for (const Level& level : s.levels) benchmark::DoNotOptimize(LostPositionCheck(level).usable());
    state.counters["levels"] = double(s.levels.size());
}
BENCHMARK(BM_LostCheckSetUp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
