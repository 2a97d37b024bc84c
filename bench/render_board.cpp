// Render cost of a 50 x 50 board with 400 jellies: draw calls and CPU time to build a frame's draw list,
// instanced by mesh and material against one draw per object, and heap allocations per steady frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "alloc_counter.h"
#include "board/tiles/board_sketch.h"
#include "platform/engine/engine.h"
#include "platform/gfx/gl.h"
#include "platform/gfx/render_target.h"
#include "platform/gfx/scene_rendering.h"
#include "platform/gfx/window.h"

namespace sq {
namespace {

// Builds a large and a small board once in a shared world, then measures them in two benchmarks:
// one covers only collecting and batching the draw list, the other a whole frame including the GL
// work. An active flag on each board decides which one is measured, so a benchmark selects its
// board before it starts. Warm-up frames come before the allocation counter is read, so the
// per-frame figures describe the steady state.
std::vector<std::string> BigBoard() {
    std::vector<std::string> rows(50, std::string(50, '-'));
    int jellies = 0;
    // Takes every sixth cell in row order: i = 156 lands in row 3, column 6. The first is '@' and
    // the rest '$'; the count runs out after i = 2394, before the board ends.
    for (int i = 0; i < 2500 && jellies < 400; i += 6, ++jellies) rows[size_t(i / 50)][size_t(i % 50)] = jellies ? '$' : '@';
    for (int i = 3; i < 2500; i += 25) rows[size_t(i / 50)][size_t(i % 50)] = '.';
    return rows;
}

struct World {
    // Must stay the first member: loop and renderer are constructed from it, and reverse
    // destruction order makes it the last to go. By the same rule target and looks are destroyed
    // before window.
    Engine engine;
    HeadlessLoop loop{engine};
    SceneRenderer renderer{engine};
    std::unique_ptr<Window> window;
    std::unique_ptr<BoardLooks> looks;
    std::unique_ptr<RenderTarget> target;
    std::string error;
    SceneObject* big = nullptr;    // 50 x 50, 400 jellies
    SceneObject* small = nullptr;  // the board of a real level

    World() {
        // Has to run before Window::Create. The final 0 leaves a driver already chosen in the
        // environment untouched.
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions o;
        o.hidden = true;
        o.vsync = false;
        o.samples = 0;
        window = Window::Create(o, &error);
        looks = BoardLooks::Create(&error);
        if (!looks) return;
        renderer.SetScreenSize({540, 960});
        renderer.SetHeadless(!window);
        if (window) target = RenderTarget::Create(540, 960, 1, &error);
        big = BoardSketch::FromText(BigBoard()).BuildScene(engine, *looks, Vec2(540, 960));
        small = BoardSketch::FromText({"-------", "-@---$-", "--.----", "---$---", "----.--", "-$---.-", "-------"})
                    .BuildScene(engine, *looks, Vec2(540, 960));
        // Done before Show switches a board off, while neither has been deactivated. Without a
        // window target is null here.
        for (Camera* c : Camera::Active(engine)) c->target = target.get();
        Show(false);
    }
    void Show(bool smallBoard) {
        big->SetActive(!smallBoard);
        small->SetActive(smallBoard);
        loop.Step(3);  // first frames: shaders compile, buffers grow
    }
};

World& TheWorld() {
    // Built on the first call and kept until exit, so both benchmarks, and repeated runs of
    // either, inherit the board that was last shown.
    static World w;
    return w;
}

double Micros(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Collect the active renderers and build the list, the CPU half of a frame, both ways in one run.
void BM_BuildDrawList(benchmark::State& state) {
    World& w = TheWorld();
    // Show dereferences both board pointers, which are still null when looks could not be created.
    if (w.looks) w.Show(false);
    if (!w.looks) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    DrawList list;
    list.Reserve(8192);
    // Collecting is part of both ways, so time_ratio compares the whole CPU half and not Build
    // alone.
    auto frame = [&](bool instanced) {
        w.renderer.CollectDrawList(list);
        list.Build(instanced);
        benchmark::DoNotOptimize(list.batches().data());
    };
    frame(true);
    frame(false);  // grow every buffer to its largest
    const long long before = bench_alloc::Count();
    long long frames = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        frame(true);
        ++frames;
    }
    const double instancedUs = Micros(std::chrono::steady_clock::now() - t0) / double(frames);
    // Read before the loop below, so that only the instanced frames are counted.
    const long long allocs = bench_alloc::Count() - before;
    // Must be taken now: frame(false) rebuilds the same list, and the batches read after it belong
    // to the other way.
    const size_t draws = list.batches().size();
    const auto t1 = std::chrono::steady_clock::now();
    // Repeats the same number of frames outside the state loop, which keeps them out of the
    // benchmark's reported time.
    for (long long i = 0; i < frames; ++i) frame(false);
    const double plainUs = Micros(std::chrono::steady_clock::now() - t1) / double(frames);
    state.counters["objects"] = double(list.size());
    state.counters["draws"] = double(draws);
    state.counters["draws_per_object_way"] = double(list.batches().size());
    state.counters["build_us"] = instancedUs;
    state.counters["build_us_per_object_way"] = plainUs;
    // Above 1 when instancing is cheaper: 300 us against 100 us gives 3.
    state.counters["time_ratio"] = plainUs / instancedUs;
    state.counters["allocs_per_frame"] = double(allocs) / double(frames);
}
BENCHMARK(BM_BuildDrawList)->Unit(benchmark::kMicrosecond);

// A whole frame on the GPU (offscreen, llvmpipe here): the engine step, the draw list and the GL calls.
void BM_RenderFrame(benchmark::State& state) {
    World& w = TheWorld();
    w.Show(state.range(1) != 0);
    if (!w.window || !w.looks) {
        state.SkipWithError(("no GL context: " + w.error).c_str());
        return;
    }
    const bool instanced = state.range(0) != 0;
    DrawList plain;
    plain.Reserve(8192);
    auto frame = [&] {
        if (instanced) {
            w.loop.Step();  // behaviours, then the scene renderer
        } else {
            // Headless for this step only, so the engine advances without the scene renderer
            // drawing the frame; the lines below then draw it from the unbatched list.
            w.renderer.SetHeadless(true);
            w.loop.Step();
            w.renderer.SetHeadless(false);
            w.renderer.CollectDrawList(plain);
            plain.Build(false);
            Renderer& r = w.renderer.renderer();
            r.BeginFrame(w.target.get(), {540, 960});
            // Falls back to the first active camera when there is no main one; front() needs at
            // least one to exist.
            const Camera* cam = Camera::Main(w.engine) ? Camera::Main(w.engine) : Camera::Active(w.engine).front();
            r.DrawCamera(cam->View(), SceneLighting::Current(w.engine), plain, false);
        }
        // Waits until the GL commands have completed, so the time covers the rendering and not
        // just queueing the calls.
        glFinish();
    };
    frame();
    frame();
    const long long before = bench_alloc::Count();
    long long frames = 0;
    for (auto _ : state) {
        frame();
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(bench_alloc::Count() - before) / double(frames);
    // The per-object way draws through the inner Renderer directly, so its count comes from there.
    state.counters["draw_calls"] = instanced ? double(w.renderer.stats().drawCalls)
                                             : double(w.renderer.renderer().stats().drawCalls);
    state.SetLabel(std::string(state.range(1) ? "7x7, " : "50x50, ") +
                   (instanced ? "instanced by mesh and material" : "one draw per object"));
}
// The first argument picks instancing, the second the small board: {0, 1} is one draw per object
// on the 7x7 board.
BENCHMARK(BM_RenderFrame)->Args({1, 0})->Args({0, 0})->Args({1, 1})->Args({0, 1})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sq

BENCHMARK_MAIN();
