// One full frame of the play scene on a 30 x 30 board (frame logic, a jelly stepping, the scene's draw list),
// as a share of a 16.7 ms frame, next to building the same board's draw list straight from text rows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/tiles/board_sketch.h"
#include "content/game_content.h"
#include "core/play/game.h"
#include "platform/base/log.h"
#include "platform/engine/engine.h"
#include "platform/gfx/scene_rendering.h"
#include "platform/store/preference_store.h"
#include "progress/settings.h"

namespace sq {
namespace {

std::vector<std::string> BoardRows() {
    std::vector<std::string> rows(30, std::string(30, '-'));
    rows[1][1] = '@';
    for (int i = 0; i < 12; ++i) {
        rows[size_t(4 + 2 * i)][size_t(6 + i)] = '$';
        rows[size_t(4 + 2 * i)][size_t(20 - i / 2)] = '.';
    }
    return rows;
}

void BM_PlaySceneFrame(benchmark::State& state) {
    Log::SetQuiet(true);
    auto store = PreferenceStore::OpenInMemory();
    CurrentPreferenceStoreScope scope(*store);
    Settings::ForgetShared();
    const auto file = std::filesystem::temp_directory_path() / "squish-bench-30x30.txt";
    {
        std::ofstream out(file);
        out << std::string(32, '#') << "\n";
        for (const std::string& r : BoardRows()) out << "#" << r << "#\n";
        out << std::string(32, '#') << "\n";
    }
    double frameUs = 0, sketchUs = 0;
    int objects = 0;
    {
        Engine engine;
        HeadlessLoop loop(engine);
        SceneRenderer renderer(engine);
        renderer.SetHeadless(true);
        RegisterGameContent(engine, {file.string()});
        engine.LoadSceneNow(Game::kPlayScene);
        loop.Step(200);  // past the entrance wave
        DrawList list;
        KeyCode held = KeyCode::Left;
        int64_t frames = 0;
        for (auto _ : state) {
            // Walk the player back and forth (a held key walks on) so a step is always running.
            if (frames % 30 == 0) {
                engine.input().PushKey({held, false});
                held = held == KeyCode::Left ? KeyCode::Right : KeyCode::Left;
                engine.input().PushKey({held, true});
            }
            engine.Frame(1.0 / 60.0);
            list.Clear();
            renderer.CollectDrawList(list);
            benchmark::DoNotOptimize(list.size());
            ++frames;
        }
        objects = list.size();
        // The same measured again by hand, so both figures come from one clock.
        const int n = 300;
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) {
            engine.Frame(1.0 / 60.0);
            list.Clear();
            renderer.CollectDrawList(list);
        }
        frameUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / n;

        std::string error;
        auto looks = BoardLooks::Create(&error);
        if (looks) {
            const std::vector<std::string> rows = BoardRows();
            t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < n; ++i) {
                DrawList plain;
                BoardSketch::FromText(rows).AddTo(plain, *looks);
                benchmark::DoNotOptimize(plain.size());
            }
            sketchUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / n;
        }
    }
    std::filesystem::remove(file);
    Settings::ForgetShared();
    state.counters["draw_items"] = objects;
    state.counters["frame_us"] = frameUs;
    state.counters["share_of_16_7ms_pct"] = frameUs / 16667.0 * 100.0;
    state.counters["sketch_draw_list_us"] = sketchUs;
    state.counters["frame_vs_sketch_ratio"] = sketchUs > 0 ? frameUs / sketchUs : 0;
}
BENCHMARK(BM_PlaySceneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sq

BENCHMARK_MAIN();
