// The cost of one move request plus the win check, on boards from 10x10 to 200x200, for the plain board and the
// real grid movement, each next to a std::map board; and loading plus validating a set of 1,000 levels.
// Heap allocations per completed step are counted with a replaced global operator new.
#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "core/grid/headless_board.h"
#include "core/level/level_file.h"
#include "core/rules/board_state.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace sq {
namespace {

using Clock = std::chrono::steady_clock;

// A move cycle that pushes the obstacle at (2, 2) round a square and brings everything back: 12 moves, 4 pushes.
const char* kCycle = "RurDrdLdlUlu";
constexpr Int2 kCycleStart{1, 2};
constexpr Int2 kCycleBox{2, 2};

// An n x n floor: the corner 6 x 6 kept for the cycle, up to 1,000 obstacles and as many goals elsewhere.
Level MakeBoard(int n) {
    Level level;
    std::vector<uint8_t> used(size_t(n) * size_t(n), 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            level.entities.push_back({{x, y}, LevelEntityType::Tile});
            if (x < 6 && y < 6) used[size_t(y * n + x)] = 1;
        }
    int free = n * n - 36;
    int count = std::min(1000, free / 3);
    uint64_t seed = 12345;
    auto next = [&] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((seed >> 33) % uint64_t(n * n));
    };
    std::vector<Int2> goals;
    for (int placed = 0; placed < 2 * count;) {
        int i = next();
        if (used[size_t(i)]) continue;
        used[size_t(i)] = 1;
        Int2 c{i % n, i / n};
        if (placed < count) level.entities.push_back({c, LevelEntityType::Obstacle});
        else goals.push_back(c);
        ++placed;
    }
    for (LevelEntity& e : level.entities)
        for (Int2 g : goals)
            if (e.type == LevelEntityType::Tile && e.position == g) e.type = LevelEntityType::Goal;
    // The cycle's obstacle and a goal for it at (5, 5), outside the cycle's path.
    level.entities.push_back({kCycleBox, LevelEntityType::Obstacle});
    for (LevelEntity& e : level.entities)
        if (e.position == Int2{5, 5}) e.type = LevelEntityType::Goal;
    level.entities.push_back({kCycleStart, LevelEntityType::Player});
    return level;
}

// The plainest board: a std::map of cells, goals in a list, the win check walks every goal.
struct MapBoard {
    std::map<std::pair<int, int>, char> cells;  // '-' tile, '$' obstacle on a tile
    std::vector<std::pair<int, int>> goals;
    std::pair<int, int> player;
    explicit MapBoard(const Level& level) {
        for (const LevelEntity& e : level.entities) {
            std::pair<int, int> c{e.position.x, e.position.y};
            if (IsFloor(e.type)) cells.emplace(c, '-');
            if (e.type == LevelEntityType::Goal) goals.push_back(c);
        }
        for (const LevelEntity& e : level.entities) {
            std::pair<int, int> c{e.position.x, e.position.y};
            if (e.type == LevelEntityType::Obstacle) cells[c] = '$';
            if (e.type == LevelEntityType::Player) player = c;
        }
    }
    bool Move(Int2 d) {
        std::pair<int, int> t{player.first + d.x, player.second + d.y};
        auto ti = cells.find(t);
        if (ti == cells.end()) return false;
        if (ti->second == '$') {
            std::pair<int, int> b{t.first + d.x, t.second + d.y};
            auto bi = cells.find(b);
            if (bi == cells.end() || bi->second == '$') return false;
            bi->second = '$';
            ti->second = '-';
        }
        player = t;
        return true;
    }
    bool Won() const {
        for (const auto& g : goals)
            if (cells.at(g) != '$') return false;
        return true;
    }
};

std::vector<LurdStep> CycleSteps() { return ParseLurd(kCycle).steps; }

// ---- One request plus the win check on the plain board ----

void BM_BoardStateMove(benchmark::State& state) {
    const int n = int(state.range(0));
    Level level = MakeBoard(n);
    BoardState board = BoardState::FromLevel(level);
    MapBoard plain(level);
    const std::vector<LurdStep> cycle = CycleSteps();
    double oursNs = 0, plainNs = 0;
    int64_t moves = 0, won = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (const LurdStep& s : cycle) {
            board.Apply(s.direction);
            won += board.IsWon();
        }
        auto t1 = Clock::now();
        for (const LurdStep& s : cycle) {
            plain.Move(s.step());
            won += plain.Won();
        }
        auto t2 = Clock::now();
        oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        moves += int64_t(cycle.size());
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    benchmark::DoNotOptimize(won);
    state.counters["ns_per_move"] = oursNs / double(moves);
    state.counters["map_ns_per_move"] = plainNs / double(moves);
    state.counters["map_over_ours"] = plainNs / oursNs;
    state.counters["obstacles"] = board.ObstacleCount();
}
BENCHMARK(BM_BoardStateMove)->Arg(10)->Arg(50)->Arg(100)->Arg(200)->UseManualTime();

// ---- One request plus the win check on the real grid, timed apart from the step's frames ----
// The benchmark's own time is one cycle of whole steps, frames included: the engine's frame pass visits every
// behaviour (every tile), so that part grows with the board; the request and the check do not.

void BM_GridMovementMove(benchmark::State& state) {
    const int n = int(state.range(0));
    Log::SetQuiet(true);
    Level level = MakeBoard(n);
    Engine engine;
    HeadlessBoard board(engine, level, {0.05f, 0.5f, 1.0 / 60.0, 1000});
    MapBoard plain(level);
    const std::vector<LurdStep> cycle = CycleSteps();
    GridMovement* player = board.player();
    // Warm up: every cell the cycle visits gets its grid keys, every pool its blocks.
    for (int i = 0; i < 3; ++i)
        for (const LurdStep& s : cycle) board.Request(s.direction);
    board.grid().board().ForgetHistory();

    double oursNs = 0, plainNs = 0;
    int64_t moves = 0, won = 0;
    long long allocations = 0;
    for (auto _ : state) {
        for (const LurdStep& s : cycle) {
            long long before = bench_alloc::Count();
            auto t0 = Clock::now();
            player->MoveTo(s.direction);
            won += board.grid().AllGoalsFilled();
            auto t1 = Clock::now();
            board.loop().RunUntil([&] { return !player->isMoving; }, 1000);
            allocations += bench_alloc::Count() - before;
            auto t2 = Clock::now();
            plain.Move(s.step());
            won += plain.Won();
            auto t3 = Clock::now();
            oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
            plainNs += std::chrono::duration<double, std::nano>(t3 - t2).count();
            ++moves;
        }
        if (board.grid().board().history().Moves() > MoveHistory::kReserved - cycle.size()) board.grid().board().ForgetHistory();
    }
    benchmark::DoNotOptimize(won);
    state.counters["ns_per_request"] = oursNs / double(moves);
    state.counters["map_ns_per_move"] = plainNs / double(moves);
    state.counters["map_over_ours"] = plainNs / oursNs;
    state.counters["allocs_per_step"] = double(allocations) / double(moves);
}
BENCHMARK(BM_GridMovementMove)->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Iterations(200);

// ---- The same work on the smallest and the largest board, in one run, and their ratio ----

template <class Step>
double NsPerMove(Step step, int cycles) {
    const std::vector<LurdStep> cycle = CycleSteps();
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        auto t0 = Clock::now();
        for (int c = 0; c < cycles; ++c)
            for (const LurdStep& s : cycle) step(s.direction);
        double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / double(cycles * cycle.size());
        best = std::min(best, ns);
    }
    return best;
}

void BM_MoveCostSmallVsLarge(benchmark::State& state) {
    Log::SetQuiet(true);
    Level small = MakeBoard(10), large = MakeBoard(200);
    for (auto _ : state) {
        BoardState a = BoardState::FromLevel(small), b = BoardState::FromLevel(large);
        int64_t sink = 0;
        double plainSmall, plainLarge, oursSmall, oursLarge, gridSmall, gridLarge;
        oursSmall = NsPerMove([&](Direction d) { a.Apply(d); sink += a.IsWon(); }, 20000);
        oursLarge = NsPerMove([&](Direction d) { b.Apply(d); sink += b.IsWon(); }, 20000);
        MapBoard ma(small), mb(large);
        plainSmall = NsPerMove([&](Direction d) { ma.Move(GridStep(d)); sink += ma.Won(); }, 200);
        plainLarge = NsPerMove([&](Direction d) { mb.Move(GridStep(d)); sink += mb.Won(); }, 200);
        // The grid: time only the request and the check; finish each step untimed.
        auto gridCost = [&](const Level& level) {
            Engine engine;
            HeadlessBoard board(engine, level, {0.0f, 0.5f, 1.0 / 60.0, 1000});
            GridMovement* p = board.player();
            const std::vector<LurdStep> cycle = CycleSteps();
            for (const LurdStep& s : cycle) board.Request(s.direction);
            double best = 1e300;
            for (int round = 0; round < 5; ++round) {
                double total = 0;
                for (const LurdStep& s : cycle) {
                    auto t0 = Clock::now();
                    p->MoveTo(s.direction);
                    sink += board.grid().AllGoalsFilled();
                    total += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
                    board.loop().RunUntil([&] { return !p->isMoving; }, 1000);
                }
                best = std::min(best, total / double(cycle.size()));
            }
            return best;
        };
        gridSmall = gridCost(small);
        gridLarge = gridCost(large);
        benchmark::DoNotOptimize(sink);
        state.counters["board_ns_10"] = oursSmall;
        state.counters["board_ns_200"] = oursLarge;
        state.counters["board_200_over_10"] = oursLarge / oursSmall;
        state.counters["grid_ns_10"] = gridSmall;
        state.counters["grid_ns_200"] = gridLarge;
        state.counters["grid_200_over_10"] = gridLarge / gridSmall;
        state.counters["map_ns_10"] = plainSmall;
        state.counters["map_ns_200"] = plainLarge;
        state.counters["map_200_over_10"] = plainLarge / plainSmall;
    }
}
BENCHMARK(BM_MoveCostSmallVsLarge)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- Loading and validating 1,000 levels, next to parsing the same JSON and nothing else ----

std::string ThousandLevels() {
    std::string text = "{\"levels\": [";
    const char* boards[] = {
        R"(["-----", "-@$-.", "-----"])",
        R"([" ----", "--$.-", "-@$--", "--.--", " ---"])",
        R"(["-------", "-.-$-.-", "-- $ --", "-@-$-.-", "-------"])",
    };
    for (int i = 0; i < 1000; ++i) {
        if (i) text += ",\n";
        text += "{\"board\": ";
        text += boards[i % 3];
        text += ", \"rewardType\": \"Coins\", \"rewardData\": ";
        text += std::to_string(10 + i % 20);
        text += ", \"doubleValue\": true, \"title\": \"Level ";
        text += std::to_string(i + 1);
        text += "\", \"solution\": \"RR\"}";
    }
    return text + "]}";
}

void BM_LoadThousandLevels(benchmark::State& state) {
    const std::string text = ThousandLevels();
    double oursNs = 0, plainNs = 0;
    size_t levels = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        LoadResult r = ParseLevelsJson(text, "bench.json");
        auto t1 = Clock::now();
        std::optional<Json> plain = ParseJson(text);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(plain);
        levels = r.ok() ? r.set->levels.size() : 0;
        oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["levels"] = double(levels);
    state.counters["load_ms"] = oursNs * 1e-6 / double(state.iterations());
    state.counters["json_parse_only_ms"] = plainNs * 1e-6 / double(state.iterations());
    state.counters["ours_over_parse_only"] = oursNs / plainNs;
}
BENCHMARK(BM_LoadThousandLevels)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sq

BENCHMARK_MAIN();
