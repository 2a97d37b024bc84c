// Frame tasks: C++20 coroutines that run across frames on a behaviour.
//
//   FrameTask Blink(Behaviour& b) { for (;;) { b.object().SetActive(...); co_await WaitSeconds(0.5f); } }
//   TaskHandle h = StartTask(Blink(*this));
//
// Starting a task runs it at once, inside the starting call, up to its first wait. Waits: scaled seconds,
// real seconds, one frame, a condition, another task. A wait resumes in the first frame in which it is met,
// never in the frame it began. Tasks due in the same frame resume in the order they were started. A task
// ends early, with no further step, when its behaviour's scene object is deactivated or destroyed.
#pragma once
#include <coroutine>
#include <cstring>
#include <type_traits>
#include <cstdint>
#include <functional>
#include <utility>

namespace sq {

class TaskScheduler;
struct TaskRecord;

enum class WaitKind : uint8_t { None, Frames, ScaledSeconds, RealSeconds, Condition, Task };

// Coroutine frames come from a size-class pool, so starting tasks in steady state allocates nothing.
void* AllocateTaskFrame(size_t size);
void FreeTaskFrame(void* p, size_t size);

class FrameTask {
public:
    struct promise_type {
        TaskRecord* record = nullptr;
        FrameTask get_return_object() { return FrameTask(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        static void* operator new(size_t size) { return AllocateTaskFrame(size); }
        static void operator delete(void* p, size_t size) { FreeTaskFrame(p, size); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    FrameTask() = default;
    explicit FrameTask(Handle h) : handle_(h) {}
    FrameTask(FrameTask&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    FrameTask& operator=(FrameTask&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    FrameTask(const FrameTask&) = delete;
    ~FrameTask() {
        if (handle_) handle_.destroy();
    }
    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// Refers to a started task; stays valid (and reports "not running") after the task ends.
class TaskHandle {
public:
    TaskHandle() = default;
    TaskHandle(TaskRecord* r, uint32_t generation) : record_(r), generation_(generation) {}
    bool IsRunning() const;
    void Stop();  // ends the task with no further step; stopping a finished task does nothing
    explicit operator bool() const { return IsRunning(); }

private:
    TaskRecord* record_ = nullptr;
    uint32_t generation_ = 0;
};

// A wait condition held by value in a small buffer. GCC 12 destroys a lambda temporary inside a co_await
// expression twice, so conditions must be trivially copyable and trivially destructible: capture `this`,
// references or plain values (no handles, strings or std::function).
struct WaitCondition {
    alignas(16) unsigned char storage[48] = {};
    bool (*invoke)(const void*) = nullptr;
    bool operator()() const { return invoke ? invoke(storage) : true; }
    explicit operator bool() const { return invoke != nullptr; }
};

// The wait descriptions, used as `co_await WaitFrame();` and so on. Trivially destructible on purpose (above).
struct WaitAwaiter {
    WaitKind kind;
    double amount = 0;        // frames or seconds
    WaitCondition condition;  // for Condition
    TaskHandle other;         // for Task
    bool await_ready() const noexcept { return false; }
    void await_suspend(FrameTask::Handle h);
    void await_resume() const noexcept {}
};

inline WaitAwaiter WaitFrame() { return {WaitKind::Frames, 1, {}, {}}; }
inline WaitAwaiter WaitFrames(int n) { return {WaitKind::Frames, double(n < 1 ? 1 : n), {}, {}}; }
inline WaitAwaiter WaitSeconds(double seconds) { return {WaitKind::ScaledSeconds, seconds, {}, {}}; }
inline WaitAwaiter WaitRealSeconds(double seconds) { return {WaitKind::RealSeconds, seconds, {}, {}}; }
template <class F>
WaitAwaiter WaitUntil(F condition) {
    static_assert(std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F>,
                  "capture only this, references or plain values in a wait condition (see WaitCondition)");
    static_assert(sizeof(F) <= sizeof(WaitCondition::storage) && alignof(F) <= 16, "wait condition too large");
    WaitAwaiter w{WaitKind::Condition, 0, {}, {}};
    std::memcpy(w.condition.storage, &condition, sizeof(F));
    w.condition.invoke = [](const void* p) { return (*static_cast<const F*>(p))(); };
    return w;
}
inline WaitAwaiter WaitForTask(TaskHandle task) { return {WaitKind::Task, 0, {}, task}; }

}  // namespace sq
