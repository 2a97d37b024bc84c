// The game's whole frame as the windowed game runs it: the engine's frame (behaviours, frame tasks, the HUD and
// its extras, the UI), the scene and UI drawn into a real GL context while anything moves, the rest check, and
// the host's switch to not drawing once at rest. Three states: the menu at rest, a level at rest, and a level
// with the jelly walking, drawn (GL driver included) and with the draw lists built but not handed to the driver
// (the game's own share). Board sides from 10 to the largest the game loads (64); the cost per tile; heap
// allocations per frame, by the game (operator new and malloc) and by the libraries it calls (the GL driver, SDL)
// apart.
// The plain way beside it: a draw list built straight from the board's text rows, each frame.
//   bench_play_frame                  every side in 10, 20, 30, 45, 64 (the largest board the game loads)
//   bench_play_frame --side N         only an N x N board
//   a minimum time under 0.1 s (the smoke run) keeps to the 10 x 10 board
// With SQUISH_TRACE_ALLOCATIONS set, the game's allocations in the measured frames print their stacks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "heap_counter.h"

#include "board/tiles/board_sketch.h"
#include "content/game_content.h"
#include "content/rest_probe.h"
#include "core/level/level.h"
#include "core/play/game.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_system.h"
#include "platform/base/log.h"
#include "platform/engine/engine.h"
#include "platform/gfx/scene_rendering.h"
#include "platform/gfx/window.h"
#include "platform/store/preference_store.h"
#include "platform/ui/ui_renderer.h"
#include "platform/ui/ui_system.h"
#include "progress/settings.h"

namespace sq {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr int kRestAfterFrames = 30;  // as the host

std::vector<std::string> BoardRows(int side) {
    std::vector<std::string> rows(size_t(side), std::string(size_t(side), '-'));
    rows[1][1] = '@';
    const int pairs = std::max(2, side / 3);
    for (int i = 0; i < pairs; ++i) {
        const int y = 3 + (i * 2) % (side - 4);
        rows[size_t(y)][size_t(3 + (i * 7) % (side - 6))] = '$';
        rows[size_t(y + 1)][size_t(2 + (i * 5) % (side - 4))] = '.';
    }
    return rows;
}

class AudioClock : public Behaviour {
public:
    void EachFrame() override { AudioSystem::AdvanceFrame(engine().realDeltaTime()); }
};

struct Stats {
    double min = 0, median = 0, max = 0;
};

Stats Summarise(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

// What the host builds at start-up, and its frame.
struct Host {
    std::unique_ptr<PreferenceStore> store = PreferenceStore::OpenInMemory();
    CurrentPreferenceStoreScope storeScope{*store};
    AudioMixer mixer;
    std::unique_ptr<Window> window;
    Engine engine;
    std::unique_ptr<SceneRenderer> scene;
    std::unique_ptr<UISystem> ui;
    std::unique_ptr<UIRenderer> uiRenderer;
    std::unique_ptr<RestProbe> rest;
    bool resting = false;
    int restFrames = 0;
    // Instead of drawing: the scene's draw list built and packed, and the UI's list, as drawing does before it
    // hands them to the driver. The game's own share of a drawn frame.
    bool listsOnly = false;
    DrawList list;
    std::string error;

    explicit Host(const std::string& levelsFile) {
        AudioSystem::Install(&mixer);
        Settings::ForgetShared();
        Settings::Instance().tutorial1Complete = true;
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions o;
        o.hidden = true;
        o.vsync = false;
        window = Window::Create(o, &error);
        RegisterGameContent(engine, {levelsFile});
        scene = std::make_unique<SceneRenderer>(engine);
        scene->SetHeadless(!window);
        ui = std::make_unique<UISystem>(engine);
        ui->defaultFont();
        uiRenderer = std::make_unique<UIRenderer>();
        ui->SetRenderer(uiRenderer.get());
        rest = std::make_unique<RestProbe>(engine, *scene, *ui);
        SceneObject* services = engine.CreateObject("Services");
        services->AddBehaviour<AudioClock>();
        engine.MarkSurvivesLoad(services);
        engine.input().SetScreenSize(540, 960);
    }
    ~Host() {
        engine.DestroyAll();
        engine.Frame(0);
        rest.reset();
        ui.reset();
        uiRenderer.reset();
        scene.reset();
        AudioSystem::Install(nullptr);
        Settings::ForgetShared();
    }

    void SetResting(bool on) {
        if (on == resting) return;
        resting = on;
        restFrames = 0;
        scene->SetHeadless(on || listsOnly || !window);
        ui->SetRenderEachFrame(!on && !listsOnly);
    }

    void Frame() {
        engine.Frame(1.0 / 60.0);
        if (!rest->AtRest()) SetResting(false);
        else if (!resting && ++restFrames >= kRestAfterFrames) SetResting(true);
        if (resting) return;
        if (listsOnly) {
            scene->CollectDrawList(list);
            list.Build(true);
            benchmark::DoNotOptimize(ui->BuildDrawList().vertices().size());
        } else if (window) {
            window->Present();
        }
    }
    void SetListsOnly(bool on) {
        listsOnly = on;
        scene->SetHeadless(on || resting || !window);
        ui->SetRenderEachFrame(!on && !resting);
    }

    // Until the host has stopped drawing and stayed so for two seconds.
    bool FramesUntilRest(int limit) {
        int still = 0;
        for (int i = 0; i < limit && still < 120; ++i) {
            Frame();
            still = resting ? still + 1 : 0;
        }
        return still >= 120;
    }
};

struct Figures {
    Stats frameUs;
    double news = 0, mallocs = 0, libraries = 0;  // per frame
};

// Runs `frames` frames once to warm up, then kRuns times measured; `steer` may set the input before each frame.
template <class Steer>
Figures Measure(Host& g, int frames, Steer steer) {
    std::vector<double> us;
    us.reserve(kRuns);
    bench_heap::Counts total;
    const bool trace = std::getenv("SQUISH_TRACE_ALLOCATIONS") != nullptr;
    for (int i = 0; i < 3 * frames; ++i) {  // warm: the first step onto a cell, the trail marks, the glyphs
        steer(i);
        g.Frame();
    }
    for (int run = 0; run < kRuns; ++run) {
        if (trace) bench_heap::StartTracing();
        const bench_heap::Counts c0 = bench_heap::Now();
        const Clock::time_point t0 = Clock::now();
        for (int i = 0; i < frames; ++i) {
            steer(i);
            g.Frame();
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / frames);
        bench_heap::StopTracing();
        const bench_heap::Counts d = bench_heap::Now() - c0;
        total = {total.news + d.news, total.mallocs + d.mallocs, total.libraries + d.libraries};
    }
    const double n = double(frames) * kRuns;
    return {Summarise(us), double(total.news) / n, double(total.mallocs) / n, double(total.libraries) / n};
}

void Report(benchmark::State& state, const char* name, const Figures& f, double tiles) {
    const std::string p = name;
    state.counters[p + "_us_min"] = f.frameUs.min;
    state.counters[p + "_us_median"] = f.frameUs.median;
    state.counters[p + "_us_max"] = f.frameUs.max;
    state.counters[p + "_pct_of_16_7ms"] = f.frameUs.median / 16667.0 * 100.0;
    if (tiles > 0) state.counters[p + "_us_per_tile"] = f.frameUs.median / tiles;
    state.counters[p + "_new_per_frame"] = f.news;
    state.counters[p + "_malloc_per_frame"] = f.mallocs;
    state.counters[p + "_driver_allocs_per_frame"] = f.libraries;
}

void BM_PlayFrame(benchmark::State& state) {
    const int side = int(state.range(0));
    Log::SetQuiet(true);
    const auto file = std::filesystem::temp_directory_path() /
                      ("squish-bench-" + std::to_string(side) + "-" + std::to_string(getpid()) + ".txt");
    const std::vector<std::string> rows = BoardRows(side);
    {
        std::ofstream out(file);
        out << std::string(size_t(side) + 2, '#') << "\n";
        for (const std::string& r : rows) out << "#" << r << "#\n";
        out << std::string(size_t(side) + 2, '#') << "\n";
    }
    const double tiles = double(side) * side;
    const int frames = 60;
    for (auto _ : state) {
        Host g(file.string());
        if (!g.window) {
            state.SkipWithError(("no GL context: " + g.error).c_str());
            break;
        }
        g.engine.LoadSceneNow(Game::kMenuScene);
        if (!g.FramesUntilRest(600)) {
            state.SkipWithError("the menu never came to rest");
            break;
        }
        Report(state, "menu_rest", Measure(g, frames, [](int) {}), 0);

        g.engine.LoadSceneNow(Game::kPlayScene);
        if (!g.FramesUntilRest(1200)) {
            state.SkipWithError("the level never came to rest");
            break;
        }
        if (double(MeshRenderer::Active(g.engine).size()) < tiles) {
            state.SkipWithError(("the " + std::to_string(side) + " x " + std::to_string(side) +
                                 " board was not loaded").c_str());
            break;
        }
        Report(state, "level_rest", Measure(g, frames, [](int) {}), tiles);

        // Walk back and forth along the second row (a held key walks on), a step always under way.
        KeyCode held = KeyCode::Left;
        Input& in = g.engine.input();
        in.PushKey({held, true});
        auto walk = [&](int i) {
            if (i % 30 != 0) return;
            in.PushKey({held, false});
            held = held == KeyCode::Left ? KeyCode::Right : KeyCode::Left;
            in.PushKey({held, true});
        };
        Report(state, "level_moving", Measure(g, frames, walk), tiles);
        g.SetListsOnly(true);
        Report(state, "level_moving_lists", Measure(g, frames, walk), tiles);
        g.SetListsOnly(false);
        in.PushKey({held, false});
        state.counters["draw_items"] = double(MeshRenderer::Active(g.engine).size());
    }

    // The plain way: the board's draw list built from its text rows each frame.
    std::string error;
    if (auto looks = BoardLooks::Create(&error)) {
        std::vector<double> us;
        DrawList plain;
        for (int run = 0; run < kRuns; ++run) {
            const Clock::time_point t0 = Clock::now();
            for (int i = 0; i < frames; ++i) {
                plain.Clear();
                BoardSketch::FromText(rows).AddTo(plain, *looks);
                benchmark::DoNotOptimize(plain.size());
            }
            us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / frames);
        }
        const Stats s = Summarise(us);
        state.counters["plain_draw_list_us_median"] = s.median;
        state.counters["plain_us_per_tile"] = s.median / tiles;
        if (s.median > 0) {
            state.counters["level_rest_over_plain"] = state.counters["level_rest_us_median"] / s.median;
            state.counters["level_moving_over_plain"] = state.counters["level_moving_us_median"] / s.median;
            state.counters["level_moving_lists_over_plain"] = state.counters["level_moving_lists_us_median"] / s.median;
        }
    }
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace sq

int main(int argc, char** argv) {
    // Up to the largest board the game loads: a larger one is refused and would measure an empty scene.
    std::vector<int> sides{10, 20, 30, 45, sq::kMaxBoardSide};
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        // The smoke run (a short minimum time) keeps to the smallest board.
        if (std::strncmp(argv[i], "--benchmark_min_time=", 21) == 0 && std::atof(argv[i] + 21) < 0.1) sides = {10};
        if (std::strncmp(argv[i], "--side=", 7) == 0) sides = {std::atoi(argv[i] + 7)};
        else if (std::strcmp(argv[i], "--side") == 0 && i + 1 < argc) sides = {std::atoi(argv[++i])};
        else rest.push_back(argv[i]);
    }
    for (int& s : sides) s = std::clamp(s, 8, sq::kMaxBoardSide);
    auto* b = benchmark::RegisterBenchmark("BM_PlayFrame", sq::BM_PlayFrame);
    for (int s : sides) b->Arg(s);
    b->Iterations(1)->Unit(benchmark::kMillisecond);
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
