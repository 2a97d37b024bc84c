// Solver speed on the public sample: each level in the default mode and Microban in optimal-moves mode (8 s limit
// each, so the smoke run stays short), with states expanded per second next to a plain breadth-first search over
// whole positions in a string set, measured in the same run. The default mode's table also shows the same mode
// with its packing search's room test switched the other way, with the lost-pattern table, and with the
// feature-space search switched the other way. --long_seconds=S: the levels the default mode does not
// solve in 8 s run again with S seconds, for the memory they need (search storage per stored position and the
// process's peak).
// With --collection FILE [--expansions N] [--seconds S] [--jobs J] [--only N] it solves every level of a file
// instead, now, with the room test and with the feature-space search each switched the other way (or search N
// of the portfolio alone), with a limit per level counted in expansions (3,000,000 unless told: about 30 s on one
// core) and the wall clock (30 s) only as a guard, and prints how many each solves, the time and the largest search
// storage.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "../tests/core/solver_support.h"
#include "core/level/level_file.h"
#include "core/solver/solver.h"

namespace {

using namespace sq;

// The plainest search: every (player, obstacles) position as a string, breadth first over single steps, until
// solved or out of time.
struct PlainRun {
    double rate = 0;     // positions expanded per second
    double seconds = 0;  // time to the solution, or to giving up
    bool solved = false;
    double bytesPerPosition = 0;  // the set's nodes, buckets and strings, per position held
};

PlainRun PlainSearch(const Level& level, double budgetSeconds) {
    int minX = 1 << 20, minY = 1 << 20, maxX = -(1 << 20), maxY = -(1 << 20);
    for (const LevelEntity& e : level.entities) {
        minX = std::min(minX, e.position.x), maxX = std::max(maxX, e.position.x);
        minY = std::min(minY, e.position.y), maxY = std::max(maxY, e.position.y);
    }
    int w = maxX - minX + 3, h = maxY - minY + 3;
    std::string start(size_t(w * h), '#');
    auto at = [&](Int2 c) { return size_t((c.y - minY + 1) * w + (c.x - minX + 1)); };
    for (const LevelEntity& e : level.entities)
        if (IsFloor(e.type)) start[at(e.position)] = e.type == LevelEntityType::Goal ? '.' : ' ';
    for (const LevelEntity& e : level.entities) {
        char& c = start[at(e.position)];
        if (e.type == LevelEntityType::Obstacle) c = c == '.' ? '*' : '$';
        if (e.type == LevelEntityType::Player) c = c == '.' ? '+' : '@';
    }
    auto won = [](const std::string& s) { return s.find('.') == std::string::npos && s.find('+') == std::string::npos; };
    std::unordered_set<std::string> seen{start};
    std::deque<std::string> queue{start};
    const int steps[4] = {-1, 1, -w, w};
    uint64_t expanded = 0;
    auto t0 = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
    PlainRun run;
    while (!queue.empty() && !run.solved) {
        std::string s = std::move(queue.front());
        queue.pop_front();
        ++expanded;
        if ((expanded & 255) == 0 && elapsed() > budgetSeconds) break;
        int p = int(s.find_first_of("@+"));
        for (int step : steps) {
            std::string t = s;
            char& to = t[size_t(p + step)];
            if (to == '#') continue;
            if (to == '$' || to == '*') {
                char& beyond = t[size_t(p + 2 * step)];
                if (beyond != ' ' && beyond != '.') continue;
                beyond = beyond == '.' ? '*' : '$';
                to = to == '*' ? '.' : ' ';
            }
            to = to == '.' ? '+' : '@';
            t[size_t(p)] = s[size_t(p)] == '+' ? '.' : ' ';
            if (seen.insert(t).second) {
                if (won(t)) {
                    run.solved = true;
                    break;
                }
                queue.push_back(std::move(t));
            }
        }
    }
    run.seconds = elapsed();
    // A node of the set holds the string, its cached hash and the next pointer; longer boards add their heap text.
    size_t heap = start.size() + 1 > sizeof(std::string) ? start.size() + 1 : 0;
    double setBytes = double(seen.bucket_count() * sizeof(void*)) +
                      double(seen.size()) * double(sizeof(std::string) + 2 * sizeof(void*) + heap);
    run.bytesPerPosition = setBytes / double(std::max<size_t>(1, seen.size()));
    run.rate = double(expanded) / std::max(1e-9, run.seconds);
    return run;
}

// The default mode with its packing search's room test switched the other way, for the side-by-side columns.
SolverOptions PreviousMethod(SolverOptions options) {
    options.roomExits = !options.roomExits;
    return options;
}

// One row per level for the closing table: the default mode's time and expansions over the public sample.
struct Row {
    std::string name;
    SolveResult result;
    SolveResult before;  // the packing search's room test switched the other way
    SolveResult withTable;  // with the lost-pattern table
    SolveResult flipped;    // with the feature-space search switched the other way
    double plainSeconds = 0;
    bool plainSolved = false;
    double plainBytes = 0;
};
std::vector<Row>& Rows() {
    static std::vector<Row> rows;
    return rows;
}

void SolveLevel(benchmark::State& state, const test::SampleLevel* level, SolveMode mode, std::string name) {
    SolveResult r;
    for (auto _ : state) {
        r = Solve(level->level, {.mode = mode, .timeLimitSeconds = 8});
        benchmark::DoNotOptimize(r.moves);
    }
    if (mode == SolveMode::Any) {
        Rows().push_back({name, r, {}, {}, {}});
        SolverOptions flipped{.mode = mode, .timeLimitSeconds = 8};
        flipped.featureSearch = !flipped.featureSearch;
        Rows().back().flipped = Solve(level->level, flipped);
        Rows().back().before = Solve(level->level, PreviousMethod({.mode = mode, .timeLimitSeconds = 8}));
        Rows().back().withTable = Solve(level->level, {.mode = mode, .timeLimitSeconds = 8, .patternTable = true});
        Rows().back().plainBytes = PlainSearch(level->level, 0.02).bytesPerPosition;
    }
    if (r.status != SolveStatus::Solved || !test::CheckSolution(level->level, r.lurd).empty()) {
        state.SkipWithError((std::string("not solved: ") + ToString(r.status) + " " + r.reason).c_str());
        return;
    }
    double rate = double(r.statesExpanded) / std::max(1e-9, r.seconds);
    PlainRun plain = PlainSearch(level->level, 0.05);
    if (mode == SolveMode::Any) Rows().back().plainSeconds = plain.seconds, Rows().back().plainSolved = plain.solved;
    state.counters["seconds"] = r.seconds;
    state.counters["moves"] = r.moves;
    state.counters["pushes"] = r.pushes;
    state.counters["expanded"] = double(r.statesExpanded);
    state.counters["memory_mb"] = double(r.memoryBytes) / double(1 << 20);
    state.counters["expanded_per_s"] = rate;
    // Positions per second of the plain search, and how many of its positions one of ours is worth in speed.
    state.counters["plain_per_s"] = plain.rate;
    state.counters["rate_ratio"] = rate / std::max(1e-9, plain.rate);
    // Time to solve against the plain search, where it finishes within its 50 ms; 0 where it does not.
    state.counters["plain_solved"] = plain.solved ? 1 : 0;
    state.counters["time_ratio"] = plain.solved ? plain.seconds / std::max(1e-9, r.seconds) : 0;
}

const std::vector<test::SampleLevel>& Sample(const char* name) {
    static std::vector<test::SampleLevel> microban = test::LoadSample("microban");
    static std::vector<test::SampleLevel> xsokoban = test::LoadSample("xsokoban");
    return std::string(name) == "microban" ? microban : xsokoban;
}

int Register() {
    for (const char* collection : {"microban", "xsokoban"})
        if (Sample(collection).empty()) {
            std::fprintf(stderr, "no sample levels %s in %s\n", collection, test::SampleLevelsDir().c_str());
            std::exit(1);
        }
    for (const char* collection : {"microban", "xsokoban"})
        for (const auto& s : Sample(collection))
            benchmark::RegisterBenchmark((std::string("Any/") + collection + "/" + s.title).c_str(), SolveLevel, &s,
                                         SolveMode::Any, std::string(collection) + " " + s.title)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
    for (const auto& s : Sample("microban"))
        benchmark::RegisterBenchmark((std::string("OptimalMoves/microban/") + s.title).c_str(), SolveLevel, &s,
                                     SolveMode::OptimalMoves, std::string())
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    return 0;
}
const int registered = Register();

// The default mode's figures level by level, with the totals, after the benchmarks' own report.
void PrintTable() {
    if (Rows().empty()) return;
    std::printf("\n%-24s %10s %10s %10s %10s %7s %6s %8s %10s | %10s %10s %10s | %10s %10s %10s\n", "default mode", "result", "expanded",
                "stored", "ms", "MB", "B/pos", "plain B", "plain ms", "before", "expanded", "ms", "table",
                "expanded", "ms");
    double seconds = 0, peak = 0, bytes = 0, plainBytes = 0, beforeSeconds = 0, tableSeconds = 0;
    uint64_t expanded = 0, stored = 0, beforeExpanded = 0, tableExpanded = 0;
    size_t solved = 0, beforeSolved = 0, tableSolved = 0;
    double bothTableOn = 0, bothTableOff = 0;
    uint64_t bothTableOnExpanded = 0, bothTableOffExpanded = 0;
    // Over the levels both solve, so the ratio compares the same work.
    uint64_t bothNew = 0, bothBefore = 0;
    for (const Row& row : Rows()) {
        const SolveResult& r = row.result;
        double mb = double(r.memoryBytes) / double(1 << 20);
        char plain[32] = "-";
        if (row.plainSolved) std::snprintf(plain, sizeof plain, "%.2f", row.plainSeconds * 1000);
        double perPosition = double(r.memoryBytes) / double(std::max<uint64_t>(1, r.statesStored));
        const SolveResult& b = row.before;
        const SolveResult& p = row.withTable;
        std::printf("%-24s %10s %10llu %10llu %10.2f %7.1f %6.1f %8.1f %10s | %10s %10llu %10.2f | %10s %10llu %10.2f\n",
                    row.name.c_str(),
                    r.status == SolveStatus::Solved ? "solved" : ToString(r.status),
                    static_cast<unsigned long long>(r.statesExpanded), static_cast<unsigned long long>(r.statesStored),
                    r.seconds * 1000, mb, perPosition, row.plainBytes, plain,
                    b.status == SolveStatus::Solved ? "solved" : ToString(b.status),
                    static_cast<unsigned long long>(b.statesExpanded), b.seconds * 1000,
                    p.status == SolveStatus::Solved ? "solved" : ToString(p.status),
                    static_cast<unsigned long long>(p.statesExpanded), p.seconds * 1000);
        if (r.status == SolveStatus::Solved && p.status == SolveStatus::Solved)
            bothTableOn += p.seconds, bothTableOff += r.seconds, bothTableOnExpanded += p.statesExpanded,
                bothTableOffExpanded += r.statesExpanded;
        tableSeconds += p.seconds;
        tableExpanded += p.statesExpanded;
        tableSolved += p.status == SolveStatus::Solved;
        beforeSeconds += b.seconds;
        beforeExpanded += b.statesExpanded;
        beforeSolved += b.status == SolveStatus::Solved;
        if (r.status == SolveStatus::Solved && b.status == SolveStatus::Solved)
            bothNew += r.statesExpanded, bothBefore += b.statesExpanded;
        seconds += r.seconds;
        expanded += r.statesExpanded;
        stored += r.statesStored;
        bytes += double(r.memoryBytes);
        plainBytes += row.plainBytes;
        peak = std::max(peak, mb);
        solved += r.status == SolveStatus::Solved;
    }
    std::printf("%-24s %7zu/%-2zu %10llu %10llu %10.2f %7.1f %6.1f %8.1f %10s | %7zu/%-2zu %10llu %10.2f | %7zu/%-2zu %10llu "
                "%10.2f\n", "total",
                solved, Rows().size(), static_cast<unsigned long long>(expanded),
                static_cast<unsigned long long>(stored), seconds * 1000, peak, bytes / double(std::max<uint64_t>(1, stored)),
                plainBytes / double(Rows().size()), "", beforeSolved, Rows().size(),
                static_cast<unsigned long long>(beforeExpanded), beforeSeconds * 1000, tableSolved, Rows().size(),
                static_cast<unsigned long long>(tableExpanded), tableSeconds * 1000);
    std::printf("table: with the lost-pattern table, its build counted in ms; on the levels both solve %.1f ms against "
                "%.1f ms (ratio %.2f), expansions %llu against %llu\n",
                bothTableOn * 1000, bothTableOff * 1000, bothTableOn / std::max(1e-9, bothTableOff),
                static_cast<unsigned long long>(bothTableOnExpanded),
                static_cast<unsigned long long>(bothTableOffExpanded));
    {
        // The feature-space search on against off, over the levels both solve.
        uint64_t onExpanded = 0, offExpanded = 0;
        double onSeconds = 0, offSeconds = 0;
        size_t flippedSolved = 0, both = 0;
        const bool on = SolverOptions{}.featureSearch;
        for (const Row& row : Rows()) {
            flippedSolved += row.flipped.status == SolveStatus::Solved;
            if (row.result.status != SolveStatus::Solved || row.flipped.status != SolveStatus::Solved) continue;
            ++both;
            const SolveResult& withIt = on ? row.result : row.flipped;
            const SolveResult& without = on ? row.flipped : row.result;
            onExpanded += withIt.statesExpanded, offExpanded += without.statesExpanded;
            onSeconds += withIt.seconds, offSeconds += without.seconds;
        }
        std::printf("feature-space search %s by default; switched %s it solves %zu of %zu. Over the %zu both solve, "
                    "with it %llu expansions in %.1f ms, without %llu in %.1f ms (ratios %.2f, %.2f)\n",
                    on ? "on" : "off", on ? "off" : "on", flippedSolved, Rows().size(), both,
                    static_cast<unsigned long long>(onExpanded), onSeconds * 1000,
                    static_cast<unsigned long long>(offExpanded), offSeconds * 1000,
                    double(onExpanded) / double(std::max<uint64_t>(1, offExpanded)), onSeconds / std::max(1e-9, offSeconds));
        for (const Row& row : Rows())
            if ((row.result.status == SolveStatus::Solved) != (row.flipped.status == SolveStatus::Solved))
                std::printf("  %s: %s by default, %s switched (%llu expansions, %.1f ms)\n", row.name.c_str(),
                            ToString(row.result.status), ToString(row.flipped.status),
                            static_cast<unsigned long long>(row.flipped.statesExpanded), row.flipped.seconds * 1000);
    }
    std::printf("MB: the largest search storage. before: the packing search's room test switched %s; on the levels "
                "both solve, expansions %llu against %llu, ratio %.2f\n",
                SolverOptions{}.roomExits ? "off" : "on", static_cast<unsigned long long>(bothNew), static_cast<unsigned long long>(bothBefore),
                double(bothNew) / double(std::max<uint64_t>(1, bothBefore)));
    std::printf("B/pos: search storage per stored position (total: over all positions); plain B: the same for a set of\n"
                "whole boards as strings (total: the mean); ratio %.2f\n",
                plainBytes / double(Rows().size()) / std::max(1e-9, bytes / double(std::max<uint64_t>(1, stored))));
    std::printf("plain ms: a breadth-first search over whole positions, where it solves the level within 50 ms\n");
}

// --collection FILE: every level of a file in the default mode, now, with the packing search's room test and with the
// feature-space search each switched the other way, with a limit in expansions (the same on every machine) and the wall clock only as
// a guard. Each solve runs on one thread, several levels at a time (--jobs). Prints per level and the totals:
// solved, time, and the largest search storage. --only N: that search of the portfolio alone instead, with the room
// test as it is and switched.
int RunCollection(const std::string& file, uint64_t expansions, double seconds, int jobs, int32_t only) {
    LoadResult loaded = LoadLevelFile(file);
    if (!loaded.ok()) {
        std::fprintf(stderr, "%s\n", loaded.errors.empty() ? (file + ": does not load").c_str() : loaded.errors[0].c_str());
        return 1;
    }
    const std::vector<Level>& levels = loaded.set->levels;
    SolverOptions now{.timeLimitSeconds = seconds, .expansionLimit = expansions};
    SolverOptions feature = now;
    feature.featureSearch = !now.featureSearch;
    struct Method {
        const char* name;
        SolverOptions options;
    };
    std::vector<Method> methods = {{"now", now},
                                   {now.roomExits ? "noroom" : "room", PreviousMethod(now)},
                                   {now.featureSearch ? "nofeat" : "feature", feature}};
    if (only >= 0) {
        // That search alone, and alone with the room test switched the other way.
        methods.resize(2);
        methods[0] = {"only", now};
        methods[1] = {now.roomExits ? "noroom" : "room", PreviousMethod(now)};
        for (Method& method : methods) method.options.onlySearch = only;
    }
    const size_t m = methods.size();
    std::vector<SolveResult> results(levels.size() * m);
    std::vector<std::string> wrong(levels.size() * m);
    std::atomic<size_t> nextJob{0};
    std::mutex printing;
    auto work = [&] {
        for (size_t job; (job = nextJob++) < results.size();) {
            const Level& level = levels[job / m];
            const Method& method = methods[job % m];
            SolveResult& r = results[job] = Solve(level, method.options);
            if (r.status == SolveStatus::Solved) wrong[job] = test::CheckSolution(level, r.lurd);
            std::lock_guard lock(printing);
            std::printf("%-4zu %-8s %-28s %-12s %10llu %9.2f %7.1f %s\n", job / m + 1, method.name,
                        level.title.c_str(), ToString(r.status), static_cast<unsigned long long>(r.statesExpanded),
                        r.seconds, double(r.memoryBytes) / double(1 << 20),
                        wrong[job].empty() ? "" : ("WRONG: " + wrong[job]).c_str());
            std::fflush(stdout);
        }
    };
    std::printf("%s: %zu levels, %llu expansions and %.0f s per level, %d at a time\n", file.c_str(), levels.size(),
                static_cast<unsigned long long>(expansions), seconds, jobs);
    std::printf("%-4s %-8s %-28s %-12s %10s %9s %7s\n", "#", "method", "title", "result", "expanded", "s", "MB");
    std::vector<std::thread> workers;
    for (int i = 0; i < jobs; ++i) workers.emplace_back(work);
    for (std::thread& t : workers) t.join();
    int failures = 0;
    for (size_t method = 0; method < m; ++method) {
        size_t solved = 0, both = 0;
        double total = 0, bothSeconds = 0, peak = 0;
        uint64_t expanded = 0, bothExpanded = 0;
        for (size_t i = 0; i < levels.size(); ++i) {
            const SolveResult& r = results[i * m + method];
            bool ok = r.status == SolveStatus::Solved && wrong[i * m + method].empty();
            // Solved by every method: the same work, so the totals compare.
            bool all = true;
            for (size_t o = 0; o < m; ++o) all = all && results[i * m + o].status == SolveStatus::Solved;
            failures += r.status == SolveStatus::Solved && !ok;
            solved += ok;
            total += r.seconds;
            expanded += r.statesExpanded;
            peak = std::max(peak, double(r.memoryBytes) / double(1 << 20));
            if (ok && all) ++both, bothSeconds += r.seconds, bothExpanded += r.statesExpanded;
        }
        std::printf("%-8s solved %zu of %zu, %.2f s and %llu expansions in all; %.2f s and %llu expansions over the %zu "
                    "all solve; largest search storage %.1f MB\n",
                    methods[method].name, solved, levels.size(), total, static_cast<unsigned long long>(expanded),
                    bothSeconds, static_cast<unsigned long long>(bothExpanded), both, peak);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory of the whole run: %.1f MB\n", double(usage.ru_maxrss) / 1024.0);
    return failures ? 1 : 0;
}

// The levels left unsolved, again with a longer limit: search storage, bytes per stored position and the process's
// peak, against the plain search's bytes per position.
void LongRuns(double seconds) {
    if (seconds <= 0) return;
    for (const char* collection : {"microban", "xsokoban"})
        for (const auto& s : Sample(collection)) {
            auto row = std::find_if(Rows().begin(), Rows().end(),
                                    [&](const Row& r) { return r.name == std::string(collection) + " " + s.title; });
            if (row == Rows().end() || row->result.status == SolveStatus::Solved) continue;
            SolveResult r = Solve(s.level, {.timeLimitSeconds = seconds});
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            double mb = double(r.memoryBytes) / double(1 << 20);
            double perPosition = double(r.memoryBytes) / double(std::max<uint64_t>(1, r.statesStored));
            std::printf("%s, %.0f s: %s, %llu expanded, %llu stored, %.1f MB search storage, %.1f B/pos (plain %.1f, "
                        "ratio %.2f), process peak %.1f MB\n",
                        row->name.c_str(), seconds, r.status == SolveStatus::Solved ? "solved" : ToString(r.status),
                        static_cast<unsigned long long>(r.statesExpanded), static_cast<unsigned long long>(r.statesStored),
                        mb, perPosition, row->plainBytes, row->plainBytes / std::max(1e-9, perPosition),
                        double(usage.ru_maxrss) / 1024.0);
        }
}

}  // namespace

int main(int argc, char** argv) {
    double longSeconds = 0;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--long_seconds=", 0) == 0) {
            longSeconds = std::atof(argv[i] + 15);
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc, --i;
        }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--collection") != 0 || i + 1 >= argc) continue;
        uint64_t expansions = 3'000'000;
        double seconds = 30;
        int jobs = 1;
        int32_t only = -1;
        for (int j = 1; j + 1 < argc; ++j) {
            if (std::strcmp(argv[j], "--expansions") == 0) expansions = std::strtoull(argv[j + 1], nullptr, 10);
            if (std::strcmp(argv[j], "--seconds") == 0) seconds = std::atof(argv[j + 1]);
            if (std::strcmp(argv[j], "--jobs") == 0) jobs = std::max(1, std::atoi(argv[j + 1]));
            if (std::strcmp(argv[j], "--only") == 0) only = std::atoi(argv[j + 1]);
        }
        return RunCollection(argv[i + 1], expansions, seconds, jobs, only);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTable();
    LongRuns(longSeconds);
    return 0;
}
