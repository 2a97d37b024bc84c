// One UI frame with 300 elements (layout check, hit tests, draw list, GL submission when a context can be
// made): batched through the shared atlas, next to the plain way of one draw call per element, with the
// heap allocations of a settled frame counted through a replaced global operator new.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/engine/engine.h"
#include "platform/gfx/render_target.h"
#include "platform/gfx/window.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_renderer.h"
#include "platform/ui/ui_system.h"

namespace {
std::atomic<long> g_allocations{0};
}

// Not inlined: g++ would otherwise pair a new expression with the free() inside delete and warn of a
// mismatch that cannot happen, since every allocation here comes from malloc.
[[gnu::noinline]] void* operator new(size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace sq {
namespace {

constexpr int kCells = 100;  // each: a rounded tile, a number label and a star icon = 300 elements
constexpr int W = 540, H = 960;

struct Scene {
    Engine engine;
    UISystem ui{engine};
    std::unique_ptr<Window> window;
    std::unique_ptr<RenderTarget> target;
    UIRenderer renderer;

    explicit Scene(bool gl) {
        engine.input().SetScreenSize(W, H);
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions o;
        o.width = 64;
        o.height = 64;
        o.hidden = true;
        o.vsync = false;
        o.samples = 0;
        std::string error;
        if (gl) window = Window::Create(o, &error);
        if (window) target = RenderTarget::Create(W, H, 1, &error);
        ui.SetRenderEachFrame(false);
        UICanvas* canvas = UIBuild::Canvas(engine, "Canvas");
        UIRect* grid = UIBuild::Fill(canvas->object(), "Grid", {40, 40, 40, 40});
        UIGridLayout* g = grid->object().AddBehaviour<UIGridLayout>();
        g->SetCellSize({180, 160});
        g->SetSpacing({12, 12});
        g->SetColumns(5);
        for (int i = 0; i < kCells; ++i) {
            UIImage* tile = UIBuild::Image(grid->object(), "Cell", {0.5f, 0.5f}, {0, 0}, {180, 160},
                                           {0.4f + 0.005f * i, 0.6f, 1, 1}, UIBuild::kRounded, UIBuild::kRoundedBorder);
            tile->pixelsPerUnitMultiplier = 2;
            UIBuild::Label(tile->object(), "Number", {0.5f, 0.5f}, {0, 10}, {150, 80}, std::to_string(i + 1), 56,
                           {1, 1, 1, 1});
            UIBuild::Image(tile->object(), "Star", {0.5f, 0}, {0, 28}, {40, 40}, {1, 0.85f, 0.2f, 1},
                           UIBuild::kCircle);
        }
    }

    // One UI frame: layout (only if something changed), four hit tests, the draw list, and its submission.
    void Frame(bool plain) {
        ui.drawList().SetOneBatchPerElement(plain);
        ui.Refresh();
        for (int k = 0; k < 4; ++k) benchmark::DoNotOptimize(ui.HitTest({60.0f + 100 * k, 100.0f + 200 * k}));
        ui.BuildDrawList();
        if (target) {
            target->Bind();
            renderer.Draw(ui.drawList(), ui.atlas(), {float(W), float(H)});
        }
    }
    void Finish() {
        if (target) benchmark::DoNotOptimize(target->ReadPixels().width);  // waits for the GPU
    }
};

// range(0): 1 submits to GL (when a context can be made), 0 measures layout, hit tests and draw list only.
void BM_UIFrame(benchmark::State& state) {
    Scene s(state.range(0) != 0);
    for (int i = 0; i < 5; ++i) s.Frame(true), s.Frame(false);  // settle: glyphs, buffers, layout
    s.Finish();
    s.Frame(true);
    const int plainDrawCalls = int(s.ui.drawList().batches().size());
    s.Frame(false);
    const int batchedDrawCalls = int(s.ui.drawList().batches().size());

    long allocsBefore = g_allocations.load();
    int64_t frames = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        s.Frame(false);
        ++frames;
    }
    long allocs = g_allocations.load() - allocsBefore;
    s.Finish();
    auto t1 = std::chrono::steady_clock::now();

    // The plain way, the same number of frames in the same run.
    for (int64_t i = 0; i < frames; ++i) s.Frame(true);
    s.Finish();
    auto t2 = std::chrono::steady_clock::now();

    double batchedUs = std::chrono::duration<double, std::micro>(t1 - t0).count() / double(frames);
    double plainUs = std::chrono::duration<double, std::micro>(t2 - t1).count() / double(frames);
    state.counters["elements"] = double(s.ui.elementCount());
    state.counters["quads"] = double(s.ui.drawList().quadCount());
    state.counters["draw_calls"] = batchedDrawCalls;
    state.counters["draw_calls_plain"] = plainDrawCalls;
    state.counters["draw_call_ratio"] = double(plainDrawCalls) / double(batchedDrawCalls ? batchedDrawCalls : 1);
    state.counters["frame_us"] = batchedUs;
    state.counters["frame_us_plain"] = plainUs;
    state.counters["speedup"] = plainUs / (batchedUs > 0 ? batchedUs : 1);
    state.counters["allocs_per_frame"] = double(allocs) / double(frames);
    state.counters["gl"] = s.target ? 1 : 0;
}
BENCHMARK(BM_UIFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sq

BENCHMARK_MAIN();
