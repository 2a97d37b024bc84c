// The engine's per-frame costs next to the plainest way of doing the same work.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "alloc_counter.h"
#include "platform/engine/engine.h"

namespace {

using namespace sq;

// Shared by the engine and plain sides, so both do the same amount of work per iteration. The
// benchmark names spell the number out as 10k, so a new value here needs new names too.
constexpr int kObjects = 10000;

// Does the same single addition as PlainSpinner::Tick. The two bodies must stay alike, or
// engine_over_plain compares different work instead of the cost of reaching it.
class Spinner : public Behaviour {
public:
    float angle = 0;
    void EachFrame() override { angle += 0.01f; }
};

// Plain baseline: a vector of objects with a virtual per-frame call. The compiler sees the only type here and
// turns the calls into an inlined loop, so this is the floor the engine's per-type runners aim at.
struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Tick() = 0;
};
struct PlainSpinner : PlainBase {
    float angle = 0;
    void Tick() override { angle += 0.01f; }
};

void BM_FrameLoop10k(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < kObjects; ++i) engine.CreateObject("o")->AddBehaviour<Spinner>();
    // These frames run before the counter is read, so allocations from creating the objects and
    // from the first frames stay out of allocs_per_frame.
    engine.Frame(1.0 / 60);
    engine.Frame(1.0 / 60);
    long long before = bench_alloc::Count();
    long long frames = 0;
    for (auto _ : state) {
        engine.Frame(1.0 / 60);
        ++frames;
    }
    // The counter runs for the whole process and is never reset, so only the difference belongs to
    // the loop: 5 allocations over 1,000 frames give 0.005.
    state.counters["allocs_per_frame"] = double(bench_alloc::Count() - before) / double(frames);
}
BENCHMARK(BM_FrameLoop10k);

void BM_PlainVirtualLoop10k(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> objects;
    for (int i = 0; i < kObjects; ++i) objects.push_back(std::make_unique<PlainSpinner>());
    for (auto _ : state) {
        for (auto& o : objects) o->Tick();
        // Makes the compiler assume the angles are read here; otherwise it could drop the
        // additions or merge them across iterations.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainVirtualLoop10k);

class Counter : public Behaviour {
public:
    int hits = 0;
    void Hit(int v) { hits += v; }
};

void BM_RaiseListenerList8(benchmark::State& state) {
    Engine engine;
    ListenerList<int> list;
    for (int i = 0; i < 8; ++i) list.Add(engine.CreateObject("l")->AddBehaviour<Counter>(), &Counter::Hit);
    // Read after the eight Add calls, so registering the listeners is not counted as part of
    // raising.
    long long before = bench_alloc::Count();
    long long raises = 0;
    for (auto _ : state) {
        list.Raise(1);
        ++raises;
    }
    state.counters["allocs_per_raise"] = double(bench_alloc::Count() - before) / double(raises);
}
BENCHMARK(BM_RaiseListenerList8);

void BM_PlainFunctionVector8(benchmark::State& state) {
    std::vector<std::function<void(int)>> fns;
    std::vector<int> hits(8);
    // Each function adds to its own slot through a reference to hits, so hits has its full size
    // beforehand and must outlive the calls.
    for (int i = 0; i < 8; ++i) fns.push_back([&hits, i](int v) { hits[size_t(i)] += v; });
    for (auto _ : state) {
        for (auto& f : fns) f(1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainFunctionVector8);

// The two pairs above again, engine and plain way alternating in one loop, so a loaded machine slows both alike;
// engine_over_plain is the figure to compare with a target.
using Clock = std::chrono::steady_clock;

void BM_FrameLoopVsPlain10k(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < kObjects; ++i) engine.CreateObject("o")->AddBehaviour<Spinner>();
    std::vector<std::unique_ptr<PlainBase>> objects;
    for (int i = 0; i < kObjects; ++i) objects.push_back(std::make_unique<PlainSpinner>());
    engine.Frame(1.0 / 60);
    engine.Frame(1.0 / 60);
    double engineNs = 0, plainNs = 0;
    long long frames = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        engine.Frame(1.0 / 60);
        // One clock reading ends the engine's stretch and starts the plain one, so nothing falls
        // between them. The benchmark's own reported time covers both stretches; the separate
        // figures are in the counters.
        auto t1 = Clock::now();
        for (auto& o : objects) o->Tick();
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        engineNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        ++frames;
    }
    state.counters["engine_us"] = engineNs / double(frames) / 1000;
    state.counters["plain_us"] = plainNs / double(frames) / 1000;
    // A ratio of sums, so long frames weigh more than in a mean of ratios: engine 20 and 40 us
    // against plain 10 and 30 us gives 60 / 40 = 1.5, not 1.67.
    state.counters["engine_over_plain"] = engineNs / plainNs;
}
BENCHMARK(BM_FrameLoopVsPlain10k);

void BM_RaiseVsPlain8(benchmark::State& state) {
    constexpr int kBatch = 1000;  // raises per timed stretch, well above the clock's own cost
    Engine engine;
    ListenerList<int> list;
    for (int i = 0; i < 8; ++i) list.Add(engine.CreateObject("l")->AddBehaviour<Counter>(), &Counter::Hit);
    std::vector<std::function<void(int)>> fns;
    std::vector<int> hits(8);
    for (int i = 0; i < 8; ++i) fns.push_back([&hits, i](int v) { hits[size_t(i)] += v; });
    double engineNs = 0, plainNs = 0;
    long long raises = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int k = 0; k < kBatch; ++k) list.Raise(1);
        auto t1 = Clock::now();
        for (int k = 0; k < kBatch; ++k) {
            for (auto& f : fns) f(1);
            // Inside the batch loop, so the thousand rounds cannot be folded into a single
            // addition of 1,000 per slot.
            benchmark::ClobberMemory();
        }
        auto t2 = Clock::now();
        engineNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        // Counts raises, not iterations: two iterations of 16,000 ns each give 32,000 / 2,000 = 16
        // ns per raise.
        raises += kBatch;
    }
    state.counters["engine_ns"] = engineNs / double(raises);
    state.counters["plain_ns"] = plainNs / double(raises);
    state.counters["engine_over_plain"] = engineNs / plainNs;
}
BENCHMARK(BM_RaiseVsPlain8);

// Has no per-frame method of its own; it exists to own the tasks passed to StartTask.
class Waiter : public Behaviour {};

// At 1/60 s per frame this wait would need 60 billion frames, so no task finishes during a run and
// each frame measures waiting alone.
FrameTask LongWait() { co_await WaitSeconds(1e9); }

void BM_WaitingTasks10k(benchmark::State& state) {
    Engine engine;
    Waiter* w = engine.CreateObject("w")->AddBehaviour<Waiter>();
    for (int i = 0; i < kObjects; ++i) w->StartTask(LongWait());
    engine.Frame(1.0 / 60);
    long long before = bench_alloc::Count();
    long long frames = 0;
    for (auto _ : state) {
        engine.Frame(1.0 / 60);
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(bench_alloc::Count() - before) / double(frames);
}
BENCHMARK(BM_WaitingTasks10k);

void BM_PlainTimerVector10k(benchmark::State& state) {
    struct Timer { double start, duration; };
    // With the same duration as LongWait, the comparison stays false and fired stays 0; after 600
    // iterations now is only about 10 s.
    std::vector<Timer> timers(kObjects, Timer{0, 1e9});
    double now = 0;
    int fired = 0;
    for (auto _ : state) {
        now += 1.0 / 60;
        for (auto& t : timers)
            if (now - t.start >= t.duration) ++fired;
        // Makes fired count as used, so the loop of comparisons cannot be removed although nothing
        // reads the result.
        benchmark::DoNotOptimize(fired);
    }
}
BENCHMARK(BM_PlainTimerVector10k);

// The same two, alternating in one loop: a frame of 10,000 tasks waiting on time against the plain timer loop.
void BM_WaitingTasksVsPlain10k(benchmark::State& state) {
    Engine engine;
    Waiter* w = engine.CreateObject("w")->AddBehaviour<Waiter>();
    for (int i = 0; i < kObjects; ++i) w->StartTask(LongWait());
    engine.Frame(1.0 / 60);
    struct Timer { double start, duration; };
    std::vector<Timer> timers(kObjects, Timer{0, 1e9});
    double now = 0, engineNs = 0, plainNs = 0;
    int fired = 0;
    long long frames = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        engine.Frame(1.0 / 60);
        auto t1 = Clock::now();
        // Simulated time moves by the same step as the engine's frame, and inside the plain
        // stretch, since a timer loop has to keep its own clock.
        now += 1.0 / 60;
        for (auto& t : timers)
            if (now - t.start >= t.duration) ++fired;
        benchmark::DoNotOptimize(fired);
        auto t2 = Clock::now();
        engineNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        ++frames;
    }
    state.counters["engine_us"] = engineNs / double(frames) / 1000;
    state.counters["plain_us"] = plainNs / double(frames) / 1000;
    state.counters["engine_over_plain"] = engineNs / plainNs;
}
BENCHMARK(BM_WaitingTasksVsPlain10k);

// Starting and finishing a short task: coroutine frames come from the pool.
FrameTask OneFrame() { co_await WaitFrame(); }

void BM_TaskStartFinish(benchmark::State& state) {
    Engine engine;
    Waiter* w = engine.CreateObject("w")->AddBehaviour<Waiter>();
    // A hundred tasks are started together before counting, far more than the one each iteration
    // starts, so memory kept for reuse is in place by then.
    for (int i = 0; i < 100; ++i) w->StartTask(OneFrame());
    engine.Frame(1.0 / 60);
    long long before = bench_alloc::Count();
    long long n = 0;
    for (auto _ : state) {
        w->StartTask(OneFrame());
        // Gives the new task a frame to resume in before the next one starts, so the counter
        // covers the start and that frame together.
        engine.Frame(1.0 / 60);
        ++n;
    }
    state.counters["allocs_per_task"] = double(bench_alloc::Count() - before) / double(n);
}
BENCHMARK(BM_TaskStartFinish);

}  // namespace

// Defines main, which runs the benchmarks registered above, so it has to stand outside the unnamed
// namespace.
BENCHMARK_MAIN();
