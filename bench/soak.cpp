// Soak figures: laps of autoplay through every shipped level in the real play scene (no window), each lap
// against the first: frame time, heap in use and open files. Next to it, the same laps replayed on the plain
// board, the plainest way to do the levels' work, to show what the scene costs per move.
//   bench_soak                       Google Benchmark counters (what ctest's smoke run does, one short lap)
//   bench_soak --laps N [--levels K] [--stats FILE]
//                                    the long soak: N laps, a line per lap, exit 1 when a lap grew
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "../tests/hardening/soak_driver.h"
#include "core/rules/board_state.h"

namespace {

const std::filesystem::path kLevels = std::filesystem::path(SQUISH_SOURCE_DIR) / "assets/levels/levels.json";

std::filesystem::path TempData() {
    char pattern[] = "/tmp/squish-soak-XXXXXX";
    return mkdtemp(pattern);
}

// The same solutions on the plain board: microseconds per lap.
double PlainLapMicros(int levels) {
    sq::LoadResult r = sq::LoadLevelFile(kLevels);
    if (!r.ok()) return 0;
    const auto t0 = std::chrono::steady_clock::now();
    int n = 0;
    for (const sq::Level& l : r.set->levels) {
        if (levels > 0 && n++ >= levels) break;
        sq::BoardState b = sq::BoardState::FromLevel(l);
        for (const sq::LurdStep& s : sq::ParseLurd(l.solution).steps) b.Apply(s.direction);
        benchmark::DoNotOptimize(b.IsWon());
    }
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

void BM_SoakLaps(benchmark::State& state) {
    sq::Log::SetSink([](sq::LogLevel, std::string_view) {});
    const int levels = int(state.range(0));
    const auto data = TempData();
    for (auto _ : state) {
        sq::soak::Autoplay play(kLevels, data, levels);
        if (!play.error().empty()) {
            state.SkipWithError(play.error().c_str());
            break;
        }
        sq::soak::Lap first, last;
        if (!play.PlayLap(&first) || !play.PlayLap(&last) || !play.PlayLap(&last)) {
            state.SkipWithError(play.error().c_str());
            break;
        }
        state.counters["lap1_frame_ms"] = first.frameMsMean;
        state.counters["lap3_frame_ms"] = last.frameMsMean;
        state.counters["frame_time_ratio"] = last.frameMsMean / first.frameMsMean;
        state.counters["heap_ratio"] = double(last.heapBytes) / double(first.heapBytes);
        state.counters["fd_delta"] = double(last.fds) - double(first.fds);
        const double plain = PlainLapMicros(levels);
        state.counters["plain_lap_us"] = plain;
        state.counters["scene_lap_us"] = 1000.0 * last.frameMsMean * double(last.frames);
        state.counters["scene_vs_plain"] = plain > 0 ? 1000.0 * last.frameMsMean * double(last.frames) / plain : 0;
    }
    std::filesystem::remove_all(data);
    sq::Log::SetSink(nullptr);
}
BENCHMARK(BM_SoakLaps)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);

// The long soak, a line per lap; the exit code says whether the last lap stayed within the first's figures.
int RunLaps(int laps, int levels, const char* statsFile) {
    sq::Log::SetSink([](sq::LogLevel level, std::string_view line) {
        if (level == sq::LogLevel::Error) std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
    });
    const auto data = TempData();
    int code = 0;
    {
        sq::soak::Autoplay play(kLevels, data, levels);
        if (!play.error().empty()) {
            std::fprintf(stderr, "soak: %s\n", play.error().c_str());
            return 2;
        }
        std::FILE* stats = statsFile ? std::fopen(statsFile, "w") : nullptr;
        if (stats) std::fprintf(stats, "lap\tlevels\tframes\tframe_ms_mean\tframe_ms_max\theap_bytes\tfds\tobjects\n");
        std::vector<sq::soak::Lap> done;
        for (int i = 1; i <= laps; ++i) {
            sq::soak::Lap lap;
            lap.lap = i;
            if (!play.PlayLap(&lap)) {
                std::fprintf(stderr, "soak: lap %d: %s\n", i, play.error().c_str());
                code = 2;
                break;
            }
            std::printf("lap %d: %d levels, %ld frames, %.3f ms a frame (max %.3f), heap %zu bytes, %zu fds, %zu objects\n",
                        i, lap.levels, lap.frames, lap.frameMsMean, lap.frameMsMax, lap.heapBytes, lap.fds, lap.objects);
            if (stats)
                std::fprintf(stats, "%d\t%d\t%ld\t%.4f\t%.4f\t%zu\t%zu\t%zu\n", i, lap.levels, lap.frames,
                             lap.frameMsMean, lap.frameMsMax, lap.heapBytes, lap.fds, lap.objects);
            done.push_back(lap);
        }
        if (stats) std::fclose(stats);
        if (code == 0 && done.size() >= 2) {
            const sq::soak::Lap& a = done.front();
            const sq::soak::Lap& b = done.back();
            // Heap against the second lap: the first one fills caches and pools.
            const sq::soak::Lap& warm = done[1];
            const double timeRatio = b.frameMsMean / a.frameMsMean;
            const double heapRatio = double(b.heapBytes) / double(warm.heapBytes);
            std::printf("last lap / first: frame time %.3f, heap (vs lap 2) %.4f, fds %+ld, objects %+ld\n", timeRatio,
                        heapRatio, long(b.fds) - long(a.fds), long(b.objects) - long(a.objects));
            // Frame time gets 15% for a busy machine; heap a page or so of noise.
            if (timeRatio > 1.15 || b.heapBytes > warm.heapBytes + 64 * 1024 || b.fds != a.fds || b.objects != a.objects) {
                std::printf("soak: the last lap grew\n");
                code = 1;
            }
        }
    }
    std::filesystem::remove_all(data);
    sq::Log::SetSink(nullptr);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    int laps = 0, levels = 0;
    const char* stats = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--laps")) laps = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--levels")) levels = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--stats")) stats = argv[++i];
    }
    if (laps > 0) return RunLaps(laps, levels, stats);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
