// Start-up and memory of the real game binary: the time from starting the process to its first presented frame
// of the menu, next to an empty SDL window with a GL context started the same way in the same run (and that
// window with one triangle drawn by the plainest shader program), with each phase
// the game logs (window and context, menu built, first scene render, first UI render); and the peak
// resident memory (VmHWM) of the game over a few levels of headless autoplay, next to that of the empty window.
// Both programs run offscreen with silent audio, so the figures compare the same window system and driver.
// The game runs twice on each data folder: its first start ever, then a later one (its shader programs kept).
// Also the painting of the screens' sprites, which the game does on threads while its window opens.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/screens_looks.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kFirstFrame = "First frame presented after ";

fs::path BuildDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

struct Run {
    bool ok = false;
    std::string error;
    double firstFrameMs = 0;   // from spawning to the first-frame line on the pipe
    double reportedMs = 0;     // the figure the program logged itself
    double peakKb = 0;         // the highest VmHWM read while it ran, or its rusage peak after exit
    int levelsWon = 0;
    // The phases the program logged ("Start-up: NAME at|took N ms"): window and context, menu built, first scene
    // render, first UI render.
    std::vector<std::pair<std::string, double>> phases;
};

constexpr const char* kPhase = "Start-up: ";

void ReadPhase(const std::string& line, Run& run) {
    if (line.rfind(kPhase, 0) != 0) return;
    const std::string rest = line.substr(std::char_traits<char>::length(kPhase));
    for (const char* sep : {" at ", " took "}) {
        const size_t at = rest.find(sep);
        if (at == std::string::npos) continue;
        run.phases.emplace_back(rest.substr(0, at), std::atof(rest.c_str() + at + std::strlen(sep)));
        return;
    }
}

long VmHwmKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// Runs the program with its stdout on a pipe. Stops it (SIGTERM) at the first-frame line when stopAtFirstFrame,
// else lets it run to its own end, reading VmHWM every 20 ms. Gives up after limitSeconds.
Run RunProgram(const std::vector<std::string>& args, bool stopAtFirstFrame, double limitSeconds) {
    Run run;
    int fds[2];
    if (pipe(fds) != 0) {
        run.error = "pipe failed";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const Clock::time_point t0 = Clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        run.error = "could not start " + args[0];
        return run;
    }

    std::string pending;
    bool open = true, stopped = false;
    long peak = 0;
    while (open) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
        if (elapsed > limitSeconds) {
            kill(pid, SIGKILL);
            run.error = args[0] + " gave no first frame within the time limit";
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 20) > 0) {
            char buffer[4096];
            const ssize_t n = read(fds[0], buffer, sizeof(buffer));
            if (n <= 0) open = false;
            else pending.append(buffer, size_t(n));
        }
        peak = std::max(peak, VmHwmKb(pid));
        for (size_t eol; (eol = pending.find('\n')) != std::string::npos; pending.erase(0, eol + 1)) {
            const std::string line = pending.substr(0, eol);
            if (line.rfind(kFirstFrame, 0) == 0 && !run.ok) {
                run.firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                run.reportedMs = std::atof(line.c_str() + std::char_traits<char>::length(kFirstFrame));
                run.ok = true;
                if (stopAtFirstFrame && !stopped) {
                    kill(pid, SIGTERM);
                    stopped = true;
                }
            }
            if (line.rfind("Autoplay: won level", 0) == 0) ++run.levelsWon;
            ReadPhase(line, run);
        }
    }
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.peakKb = double(std::max(peak, long(usage.ru_maxrss)));
    if (!run.ok && run.error.empty()) run.error = args[0] + " exited without presenting a frame";
    return run;
}

struct Scratch {
    fs::path dir = fs::temp_directory_path() / ("squish-bench-startup-" + std::to_string(getpid()));
    Scratch() { fs::create_directories(dir); }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void Offscreen() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Each iteration starts the game on a fresh data folder and the empty window, one after the other: offscreen, or
// in real windows on the X display the benchmark was started in (the game's window is multisampled there).
void StartupToFirstFrame(benchmark::State& state, bool underX) {
    if (underX) {
        unsetenv("SDL_VIDEODRIVER");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    } else {
        Offscreen();
    }
    const fs::path build = BuildDir();
    const std::string game = (build / "squish").string(), empty = (build / "bench-empty-window").string();
    const std::string firstDraw = (build / "bench-first-draw").string();
    double gameMs = 0, gameReported = 0, emptyMs = 0, emptyReported = 0;
    int runs = 0;
    std::vector<double> gameRuns, warmRuns, emptyRuns, drawRuns;
    std::vector<std::pair<std::string, double>> gamePhases, emptyPhases;  // summed over the runs
    auto add = [](std::vector<std::pair<std::string, double>>& sums, const Run& r) {
        for (const auto& [name, ms] : r.phases) {
            auto it = std::find_if(sums.begin(), sums.end(), [&](const auto& p) { return p.first == name; });
            if (it == sums.end()) sums.emplace_back(name, ms);
            else it->second += ms;
        }
    };
    for (auto _ : state) {
        Scratch data;
        std::vector<std::string> args = {game, "--mute", "--verbose", "--data-dir", data.dir.string()};
        if (!underX) args.insert(args.begin() + 1, "--headless");
        Run g = RunProgram(args, true, 60);
        Run b = RunProgram({empty}, true, 60);
        Run d = RunProgram({firstDraw}, true, 60);
        Run w = RunProgram(args, true, 60);  // the same data folder again
        if (!g.ok || !b.ok || !d.ok || !w.ok) {
            state.SkipWithError((!g.ok ? g.error : !b.ok ? b.error : !d.ok ? d.error : w.error).c_str());
            return;
        }
        warmRuns.push_back(w.firstFrameMs);
        state.SetIterationTime(g.firstFrameMs / 1000.0);
        drawRuns.push_back(d.firstFrameMs);
        gameRuns.push_back(g.firstFrameMs);
        emptyRuns.push_back(b.firstFrameMs);
        add(gamePhases, g);
        add(emptyPhases, b);
        gameMs += g.firstFrameMs;
        gameReported += g.reportedMs;
        emptyMs += b.firstFrameMs;
        emptyReported += b.reportedMs;
        ++runs;
    }
    if (runs == 0) return;
    state.counters["game_first_frame_ms"] = gameMs / runs;
    state.counters["game_logged_ms"] = gameReported / runs;
    state.counters["empty_window_first_frame_ms"] = emptyMs / runs;
    state.counters["empty_window_logged_ms"] = emptyReported / runs;
    state.counters["game_vs_empty_ratio"] = emptyMs > 0 ? gameMs / emptyMs : 0;
    state.counters["target_ratio"] = 1.5;
    std::sort(gameRuns.begin(), gameRuns.end());
    std::sort(emptyRuns.begin(), emptyRuns.end());
    state.counters["game_first_frame_ms_min"] = gameRuns.front();
    state.counters["game_first_frame_ms_median"] = gameRuns[gameRuns.size() / 2];
    state.counters["game_first_frame_ms_max"] = gameRuns.back();
    state.counters["empty_window_first_frame_ms_min"] = emptyRuns.front();
    state.counters["empty_window_first_frame_ms_median"] = emptyRuns[emptyRuns.size() / 2];
    state.counters["empty_window_first_frame_ms_max"] = emptyRuns.back();
    state.counters["median_ratio"] = gameRuns[gameRuns.size() / 2] / emptyRuns[emptyRuns.size() / 2];
    // A later start: the programs are linked from the binaries the first one kept.
    std::sort(warmRuns.begin(), warmRuns.end());
    state.counters["game_later_start_ms_min"] = warmRuns.front();
    state.counters["game_later_start_ms_median"] = warmRuns[warmRuns.size() / 2];
    state.counters["game_later_start_ms_max"] = warmRuns.back();
    state.counters["later_start_median_ratio"] = warmRuns[warmRuns.size() / 2] / emptyRuns[emptyRuns.size() / 2];
    // The empty window with one triangle drawn by the plainest program: what a first shaded draw costs alone.
    std::sort(drawRuns.begin(), drawRuns.end());
    state.counters["first_draw_ms_min"] = drawRuns.front();
    state.counters["first_draw_ms_median"] = drawRuns[drawRuns.size() / 2];
    state.counters["first_draw_ms_max"] = drawRuns.back();
    state.counters["first_draw_vs_empty_median_ratio"] = drawRuns[drawRuns.size() / 2] / emptyRuns[emptyRuns.size() / 2];
    state.counters["game_vs_first_draw_median_ratio"] = gameRuns[gameRuns.size() / 2] / drawRuns[drawRuns.size() / 2];
    // Each phase as the programs logged it (means): "at" phases from the process start, "took" phases their length.
    auto counterName = [](const std::string& who, std::string phase) {
        for (char& c : phase) c = c == ' ' ? '_' : c;
        return who + "_" + phase + "_ms";
    };
    for (const auto& [name, sum] : gamePhases) state.counters[counterName("game", name)] = sum / runs;
    for (const auto& [name, sum] : emptyPhases) {
        state.counters[counterName("empty", name)] = sum / runs;
        for (const auto& [gname, gsum] : gamePhases)
            if (gname == name && sum > 0) state.counters[counterName("game_over_empty", name)] = gsum / sum;
    }
}
void BM_StartupToFirstFrame(benchmark::State& state) { StartupToFirstFrame(state, false); }
BENCHMARK(BM_StartupToFirstFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
// Registered only with an X display (xvfb-run -a build/bench_startup).
void BM_StartupToFirstFrameUnderX(benchmark::State& state) { StartupToFirstFrame(state, true); }

// The screens' sprites painted by three threads (as the game starts them), next to painting them one after the
// other on the asking thread, alternating in one loop. The game starts its threads before the window opens, so
// the menu normally waits for none of this.
void BM_ScreenSpritesPainted(benchmark::State& state) {
    using Ms = std::chrono::duration<double, std::milli>;
    double threadedMs = 0, aloneMs = 0;
    int runs = 0;
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        {
            sq::screens::SpritePainter painter;
            painter.Start(3);
            for (size_t k = 0; k < sq::screens::SpritePainter::Count(); ++k) benchmark::DoNotOptimize(painter.Picture(k));
        }
        threadedMs += Ms(Clock::now() - t0).count();
        t0 = Clock::now();
        {
            sq::screens::SpritePainter painter;
            for (size_t k = 0; k < sq::screens::SpritePainter::Count(); ++k) benchmark::DoNotOptimize(painter.Picture(k));
        }
        aloneMs += Ms(Clock::now() - t0).count();
        ++runs;
    }
    state.counters["three_threads_ms"] = threadedMs / runs;
    state.counters["one_thread_ms"] = aloneMs / runs;
    state.counters["threads_over_one_ratio"] = aloneMs > 0 ? threadedMs / aloneMs : 0;
}
BENCHMARK(BM_ScreenSpritesPainted)->Iterations(5)->Unit(benchmark::kMillisecond);

// Headless autoplay from the menu through a few levels (or in a real window on the X display: multisampled there);
// the empty window's peak is the floor the driver sets. Then the same again on the same data folder: a later start,
// which links its programs from the kept binaries and never loads the driver's compiler.
void PeakMemory(benchmark::State& state, bool underX) {
    if (underX) {
        unsetenv("SDL_VIDEODRIVER");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    } else {
        Offscreen();
    }
    const fs::path build = BuildDir();
    const char* seconds = std::getenv("SQUISH_BENCH_AUTOPLAY_SECONDS");
    for (auto _ : state) {
        Scratch data;
        std::vector<std::string> args = {(build / "squish").string(), "--mute", "--verbose", "--autoplay", "--seconds",
                                         seconds ? seconds : "12", "--data-dir", data.dir.string()};
        if (!underX) args.insert(args.begin() + 1, "--headless");
        Run g = RunProgram(args, false, 120);
        Run b = RunProgram({(build / "bench-empty-window").string()}, false, 60);
        Run w = RunProgram(args, false, 120);
        if (!g.ok || !b.ok || !w.ok) {
            state.SkipWithError((!g.ok ? g.error : !b.ok ? b.error : w.error).c_str());
            return;
        }
        state.counters["game_later_start_peak_mb"] = w.peakKb / 1024;
        state.counters["game_later_start_over_empty_mb"] = (w.peakKb - b.peakKb) / 1024;
        state.counters["game_peak_mb"] = g.peakKb / 1024;
        state.counters["empty_window_peak_mb"] = b.peakKb / 1024;
        state.counters["game_vs_empty_ratio"] = b.peakKb > 0 ? g.peakKb / b.peakKb : 0;
        state.counters["levels_won"] = g.levelsWon;
        state.counters["game_over_empty_mb"] = (g.peakKb - b.peakKb) / 1024;
        state.counters["target_over_empty_mb"] = underX ? 35 : 25;
    }
}
void BM_PeakMemory(benchmark::State& state) { PeakMemory(state, false); }
BENCHMARK(BM_PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_PeakMemoryUnderX(benchmark::State& state) { PeakMemory(state, true); }

}  // namespace

int main(int argc, char** argv) {
    if (const char* display = std::getenv("DISPLAY"); display && *display)
        benchmark::RegisterBenchmark("BM_StartupToFirstFrameUnderX", BM_StartupToFirstFrameUnderX)
            ->Iterations(5)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    if (const char* display = std::getenv("DISPLAY"); display && *display)
        benchmark::RegisterBenchmark("BM_PeakMemoryUnderX", BM_PeakMemoryUnderX)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
