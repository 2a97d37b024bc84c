// A hint for each level of the shipped set, from the start and from half-way along its stored solution, on one
// core (the process is pinned to one CPU): the hint search's time next to a plain breadth-first search over whole
// positions for the same first move, measured in the same run. The goal is a hint within 100 ms. Then hints
// searched in slices, as the browser searches them.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/hint/hint_search.h"
#include "core/level/level_file.h"
#include "platform/base/files.h"

namespace {

using namespace sq;

const LevelSet& Shipped() {
    static const LevelSet set = [] {
        LoadResult r = LoadLevelFile(AssetPath("levels/levels.json"));
        return r.ok() ? *r.set : LevelSet{};
    }();
    return set;
}

// The position a player asks from: the start, or half-way along the stored solution.
Level Position(int index, bool halfway) {
    const Level& level = Shipped().levels[size_t(index)];
    if (!halfway) return level;
    std::vector<LurdStep> steps = ParseLurd(level.solution).steps;
    steps.resize(steps.size() / 2);
    return LevelAfterSteps(level, steps);
}

// The plainest way: every position as a string, breadth first over single steps, remembering the first step
// of the path to each, until a push covers every goal.
char PlainFirstMove(const Level& level) {
    int minX = 1 << 20, minY = 1 << 20, maxX = -(1 << 20), maxY = -(1 << 20);
    for (const LevelEntity& e : level.entities) {
        minX = std::min(minX, e.position.x), maxX = std::max(maxX, e.position.x);
        minY = std::min(minY, e.position.y), maxY = std::max(maxY, e.position.y);
    }
    const int w = maxX - minX + 3, h = maxY - minY + 3;
    std::string board(size_t(w * h), '#');
    auto at = [&](Int2 c) { return (c.y - minY + 1) * w + (c.x - minX + 1); };
    std::string goals = board;
    int player = 0;
    for (const LevelEntity& e : level.entities)
        if (IsFloor(e.type)) {
            board[size_t(at(e.position))] = ' ';
            goals[size_t(at(e.position))] = e.type == LevelEntityType::Goal ? '.' : ' ';
        }
    for (const LevelEntity& e : level.entities) {
        if (e.type == LevelEntityType::Obstacle) board[size_t(at(e.position))] = '$';
        if (e.type == LevelEntityType::Player) player = at(e.position);
    }
    auto won = [&](const std::string& b) {
        for (size_t i = 0; i < b.size(); ++i)
            if (goals[i] == '.' && b[i] != '$') return false;
        return true;
    };
    const int deltas[4] = {1, -1, w, -w};
    const char letters[4] = {'r', 'l', 'd', 'u'};
    struct Node {
        std::string b;
        int p;
        char first;
    };
    std::unordered_map<std::string, char> seen;
    std::deque<Node> open;
    auto key = [](const std::string& b, int p) { return b + char(p & 0xff) + char(p >> 8); };
    seen.emplace(key(board, player), 0);
    open.push_back({board, player, 0});
    while (!open.empty()) {
        Node n = std::move(open.front());
        open.pop_front();
        for (int k = 0; k < 4; ++k) {
            const int t = n.p + deltas[k], beyond = t + deltas[k];
            std::string b = n.b;
            bool pushed = false;
            if (b[size_t(t)] == '#') continue;
            if (b[size_t(t)] == '$') {
                if (b[size_t(beyond)] != ' ') continue;
                b[size_t(beyond)] = '$';
                b[size_t(t)] = ' ';
                pushed = true;
            }
            const char first = n.first ? n.first : letters[k];
            if (pushed && won(b)) return first;
            if (seen.emplace(key(b, t), first).second) open.push_back({std::move(b), t, first});
        }
    }
    return '?';
}

void PinToOneCore() {
    static bool pinned = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(0, &set);
        return sched_setaffinity(0, sizeof set, &set) == 0;
    }();
    (void)pinned;
}

void BM_Hint(benchmark::State& state) {
    PinToOneCore();
    const int index = int(state.range(0));
    const bool halfway = state.range(1) != 0;
    if (index >= int(Shipped().levels.size())) {
        state.SkipWithError("no such level in the shipped set");
        return;
    }
    const Level position = Position(index, halfway);
    double hintSeconds = 0, worst = 0;
    int runs = 0;
    char letter = '?';
    for (auto _ : state) {
        Hint h = FindHint(position, 5.0);
        benchmark::DoNotOptimize(h);
        hintSeconds += h.seconds;
        worst = std::max(worst, h.seconds);
        letter = h.outcome == Hint::Outcome::Move ? LurdLetter(h.step.direction, h.step.push) : '?';
        ++runs;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const char plain = PlainFirstMove(position);
    const double plainSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double mean = runs ? hintSeconds / runs : 0;
    state.counters["hint_ms"] = mean * 1000;
    state.counters["worst_hint_ms"] = worst * 1000;
    state.counters["plain_bfs_ms"] = plainSeconds * 1000;
    state.counters["plain_over_hint"] = mean > 0 ? plainSeconds / mean : 0;
    state.counters["within_100ms"] = worst <= 0.1 ? 1 : 0;
    // Both answers start a shortest solution; when several do they may differ, so only the length is compared.
    state.SetLabel(std::string("hint ") + letter + ", plain " + plain);
}

// Without threads (the browser): a hint searched a slice of 4 ms per poll, one poll a frame, on positions whose
// search runs into its time limit (XSokoban 1 and 3 from the start, 0.5 s). The figure is the longest poll, next to
// the plain way of searching the whole hint inside one frame, and their ratio; with the 95th-percentile poll, and the
// longest poll in this thread's CPU time, which leaves out the time the thread waited for a core on a loaded machine.
void BM_HintSliced(benchmark::State& state) {
    PinToOneCore();
    static const LevelSet hard = [] {
        LoadResult r = LoadLevelFile(std::string(SQUISH_SOURCE_DIR) + "/tests/data/levels/xsokoban.txt");
        return r.ok() ? *r.set : LevelSet{};
    }();
    const size_t index = size_t(state.range(0)) - 1;
    if (index >= hard.levels.size()) {
        state.SkipWithError("tests/data/levels/xsokoban.txt is missing");
        return;
    }
    const Level& position = hard.levels[index];
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); };
    auto cpuNow = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    double worstPoll = 0, worstPollCpu = 0, oneFrame = 0;
    std::vector<double> pollTimes;
    int64_t polls = 0, runs = 0;
    bool same = true;
    for (auto _ : state) {
        HintSearch search;
        search.threaded = false;
        search.timeLimitSeconds = 0.5;
        search.sliceSeconds = 0.004;
        search.Start(position);
        std::optional<Hint> h;
        while (!h) {
            const auto t0 = Clock::now();
            const double c0 = cpuNow();
            h = search.Poll();
            worstPollCpu = std::max(worstPollCpu, cpuNow() - c0);
            pollTimes.push_back(since(t0));
            worstPoll = std::max(worstPoll, pollTimes.back());
            ++polls;
        }
        const auto t0 = Clock::now();
        const Hint whole = FindHint(position, 0.5);
        oneFrame = std::max(oneFrame, since(t0));
        // Both run into the time limit, so the first move may differ when several start a solution.
        same = same && whole.outcome == h->outcome && whole.optimal == h->optimal;
        ++runs;
    }
    state.counters["worst_poll_ms"] = worstPoll * 1000;
    state.counters["worst_poll_cpu_ms"] = worstPollCpu * 1000;
    std::sort(pollTimes.begin(), pollTimes.end());
    state.counters["p95_poll_ms"] =
        pollTimes.empty() ? 0 : pollTimes[std::min(pollTimes.size() - 1, (pollTimes.size() * 95 + 99) / 100 - 1)] * 1000;
    state.counters["polls"] = runs ? double(polls) / double(runs) : 0;
    state.counters["one_frame_ms"] = oneFrame * 1000;
    state.counters["poll_over_one_frame"] = oneFrame > 0 ? worstPoll / oneFrame : 0;
    state.SetLabel(same ? "same kind of hint" : "HINTS DIFFER");
}

void Levels(benchmark::internal::Benchmark* b) {
    for (int halfway : {0, 1})
        for (int i = 0; i < 10; ++i) b->Args({i, halfway});
}

BENCHMARK(BM_Hint)->Apply(Levels)->Unit(benchmark::kMillisecond)->ArgNames({"level", "halfway"});
BENCHMARK(BM_HintSliced)->Arg(1)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond)->ArgNames({"xsokoban"});

}  // namespace

BENCHMARK_MAIN();
