// The daily puzzle's making, a fortnight of dates, next to the plainest way of getting a proven board of the same
// size and obstacle count: the level tool's generator asked for one level. Both run in this process on the same
// days; the counters give milliseconds per board, the ratio, the slowest day, and the counted work (solver
// expansions) that bounds the daily on any CPU.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "core/daily/daily_puzzle.h"
#include "core/level/level_file.h"
#include "core/solver/generator.h"

namespace {

using namespace sq;

void BM_DailyAgainstPlainGenerator(benchmark::State& state) {
    LoadResult fallbacks = LoadLevelFile(std::string(SQUISH_SOURCE_DIR) + "/assets/levels/daily.json");
    const LevelSet* set = fallbacks.ok() ? &*fallbacks.set : nullptr;
    CalendarDate first;
    ParseDate("2026-12-21", &first, nullptr);
    constexpr int kDays = 14;
    using Clock = std::chrono::steady_clock;
    double dailySeconds = 0, plainSeconds = 0, slowest = 0;
    uint64_t expansions = 0, mostExpansions = 0;
    int32_t fallbacksUsed = 0, plainMade = 0, rounds = 0;
    for (auto _ : state) {
        for (int d = 0; d < kDays; ++d) {
            const CalendarDate date = DateOfDayNumber(DayNumber(first) + d);
            auto t0 = Clock::now();
            DailyPuzzle p = MakeDailyPuzzle(date, set);
            auto t1 = Clock::now();
            const DailyDifficulty& k = p.difficulty;
            std::vector<GeneratedLevel> plain = Generate(DailySeed(date), k.width, k.height, k.obstacles, 1);
            auto t2 = Clock::now();
            benchmark::DoNotOptimize(p.level.entities.data());
            benchmark::DoNotOptimize(plain.data());
            const double s = std::chrono::duration<double>(t1 - t0).count();
            dailySeconds += s;
            slowest = std::max(slowest, s);
            plainSeconds += std::chrono::duration<double>(t2 - t1).count();
            expansions += p.expansions;
            mostExpansions = std::max(mostExpansions, p.expansions);
            fallbacksUsed += p.fallback ? 1 : 0;
            plainMade += int32_t(plain.size());
        }
        ++rounds;
    }
    const double boards = double(rounds) * kDays;
    state.counters["daily_ms"] = dailySeconds * 1000 / boards;
    state.counters["daily_slowest_ms"] = slowest * 1000;
    state.counters["plain_generator_ms"] = plainSeconds * 1000 / boards;
    state.counters["ratio"] = plainSeconds > 0 ? dailySeconds / plainSeconds : 0;
    state.counters["expansions"] = double(expansions) / boards;
    state.counters["expansions_most"] = double(mostExpansions);
    state.counters["budget"] = double(DailyBudget{}.expansions);
    state.counters["fallbacks"] = fallbacksUsed;
    state.counters["plain_made"] = plainMade;
}
BENCHMARK(BM_DailyAgainstPlainGenerator)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
