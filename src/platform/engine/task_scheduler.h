// The frame-task scheduler the engine runs in step 6 of each frame. Behaviours start tasks through
// Behaviour::StartTask; tests and tools rarely need this header.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/frame_task.h"
#include "platform/engine/handle.h"

namespace sq {

class Behaviour;
class SceneObject;

struct TaskRecord {
    FrameTask::Handle coroutine;
    uint32_t generation = 0;
    bool finished = true;
    bool resuming = false;
    LifeBlock* ownerObject = nullptr;  // the scene object the task runs on
    SceneObject* ownerObjectPtr = nullptr;
    uint32_t ownerEpoch = 0;           // its activation epoch when the task started
    // The current wait.
    WaitKind kind = WaitKind::None;
    uint64_t waitFrame = 0;  // frame in which the wait began
    double waitStart = 0;
    double amount = 0;
    WaitCondition condition;
    TaskHandle other;
    TaskScheduler* scheduler = nullptr;
};

class TaskScheduler {
public:
    TaskScheduler();
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    TaskHandle Start(FrameTask task, SceneObject& owner);

    // Step 6: resume every task due this frame, in start order. Tasks started during the pass wait.
    void ResumeDue(uint64_t frame, double scaledTime, double realTime);

    // Destroys every task at once (engine shutdown).
    void StopAll();

    size_t RunningCount() const;

    // The clocks as the running pass sees them (waits record their start from these).
    uint64_t frame() const { return frame_; }
    double scaledTime() const { return scaledTime_; }
    double realTime() const { return realTime_; }
    void SetClocks(uint64_t frame, double scaledTime, double realTime) {
        frame_ = frame;
        scaledTime_ = scaledTime;
        realTime_ = realTime;
    }

    static bool OwnerStillActive(const TaskRecord& r);
    static void Finish(TaskRecord& r);

    // Called when any scene object stops being active: the next pass checks every task's owner.
    void RequestOwnerSweep() { sweep_ = true; }
    void NoteFinishedOutsidePass() { finishedOutside_ = true; }

private:
    // The hot part of a running task, kept contiguous so a pass over waiting tasks touches little memory.
    // A timed wait is over once clock `clock` (kFrameClock, kScaledClock, kRealClock) reaches `due` in a frame
    // after `waitFrame`; the pass tests that inline. Waits on a condition or a task have kAskClock.
    enum : uint8_t { kFrameClock = 0, kScaledClock = 1, kRealClock = 2, kAskClock = 3 };
    struct Slot {
        TaskRecord* record;
        uint64_t waitFrame;
        double due;
        WaitKind kind;
        uint8_t clock;
    };
    bool IsDue(const Slot& s) const;
    void Resume(size_t slot);  // an index into order_: the step may start tasks, which can move the slots
    static void FillSlot(Slot& s, const TaskRecord& r);
    TaskRecord* Acquire();

    std::vector<Slot> order_;           // running tasks in start order
    std::vector<TaskRecord*> free_;     // finished records, reused
    std::vector<std::unique_ptr<TaskRecord>> storage_;
    uint64_t frame_ = 0;
    double scaledTime_ = 0;
    double realTime_ = 0;
    bool sweep_ = false;
    bool finishedOutside_ = false;
};

}  // namespace sq
