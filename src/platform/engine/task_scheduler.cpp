// Frame-task scheduling and the coroutine frame pool.
#include "platform/engine/task_scheduler.h"

#include <cstdlib>
#include <exception>

#include "platform/base/log.h"
#include "platform/engine/scene_object.h"

namespace sq {

// ---- Frame pool: size classes of 64 bytes up to 4 KiB, free lists, never returned to the system ----
namespace {
// Runs coroutines as frame tasks, each tied to a scene object. Start runs the first step at once;
// an await stores its wait in the task's record, Resume stamps when it began and copies it to a
// compact slot, and ResumeDue later resumes the slots whose wait is over. A task ends when its
// coroutine finishes, when it is stopped, or when its owner is destroyed or deactivated. Its
// record stays in order_ until compaction, then is reused under a new generation number so that
// old handles no longer match.
constexpr size_t kClassBytes = 64;
// Class 0 is unused and class 64 is not pooled, so the largest pooled block is 63 * 64 = 4032
// bytes.
constexpr size_t kClasses = 64;
// The link is written into the freed block itself, so the lists need no memory of their own.
struct FreeNode { FreeNode* next; };
FreeNode* g_free[kClasses] = {};
}  // namespace

void* AllocateTaskFrame(size_t size) {
    // Rounds up to whole classes: 100 bytes gives (100 + 63) / 64 = 2, a block of 128 bytes.
    size_t cls = (size + kClassBytes - 1) / kClassBytes;
    if (cls == 0 || cls >= kClasses) return ::operator new(size);
    if (FreeNode* n = g_free[cls]) {
        g_free[cls] = n->next;
        return n;
    }
    return ::operator new(cls * kClassBytes);
}

// The size must be the one passed to AllocateTaskFrame, because it alone decides which list, or
// the system, gets the block.
void FreeTaskFrame(void* p, size_t size) {
    size_t cls = (size + kClassBytes - 1) / kClassBytes;
    if (cls == 0 || cls >= kClasses) {
        ::operator delete(p);
        return;
    }
    auto* n = static_cast<FreeNode*>(p);
    n->next = g_free[cls];
    g_free[cls] = n;
}

void FrameTask::promise_type::unhandled_exception() {
    try {
        // Rethrows the current exception to find its type. Nothing leaves this function, so a
        // failing task does not interrupt the pass that resumed it.
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("frame task failed: ") + e.what());
    } catch (...) {
        Log::Error("frame task failed");
    }
}

// ---- Handles ----

bool TaskHandle::IsRunning() const {
    // A reused record carries a newer generation, so a handle to its earlier task reads as not
    // running.
    if (!record_ || record_->generation != generation_ || record_->finished) return false;
    return TaskScheduler::OwnerStillActive(*record_);
}

void TaskHandle::Stop() {
    if (!record_ || record_->generation != generation_ || record_->finished) return;
    // A coroutine cannot be destroyed while it is executing. Changing the epoch makes
    // OwnerStillActive fail, so Resume finishes the task once the step suspends.
    if (record_->resuming) {
        // A task stopping itself: it ends at its next wait.
        record_->ownerEpoch = ~0u;
        return;
    }
    TaskScheduler::Finish(*record_);
    // The slot still points to the finished record; this flag makes the next pass compact even if
    // it would skip that slot as not yet due.
    if (TaskScheduler* owner = record_->scheduler) owner->NoteFinishedOutsidePass();
}

// Records what to wait for but not since when; Resume adds the start time after the coroutine has
// suspended.
void WaitAwaiter::await_suspend(FrameTask::Handle h) {
    TaskRecord* r = h.promise().record;
    if (!r) return;
    r->kind = kind;
    r->amount = amount;
    r->condition = condition;
    r->other = other;
}

// ---- Scheduler ----

TaskScheduler::TaskScheduler() {
    order_.reserve(256);
    free_.reserve(256);
}

TaskScheduler::~TaskScheduler() { StopAll(); }

bool TaskScheduler::OwnerStillActive(const TaskRecord& r) {
    // The life block is tested before the object pointer is used, as the pointer may dangle once
    // the owner is gone.
    return r.ownerObject && r.ownerObject->alive && r.ownerObjectPtr->activeInHierarchy() &&
           r.ownerObjectPtr->activationEpoch() == r.ownerEpoch;
}

void TaskScheduler::Finish(TaskRecord& r) {
    if (r.finished) return;
    // Set before the coroutine is destroyed, so a destructor in its frame that stops this same
    // task returns early.
    r.finished = true;
    if (r.coroutine) {
        r.coroutine.destroy();
        r.coroutine = {};
    }
    r.condition = WaitCondition{};
    r.other = TaskHandle();
    ReleaseLife(r.ownerObject);
    r.ownerObject = nullptr;
    r.ownerObjectPtr = nullptr;
}

TaskRecord* TaskScheduler::Acquire() {
    if (!free_.empty()) {
        TaskRecord* r = free_.back();
        free_.pop_back();
        return r;
    }
    // Records are held by pointer, so their addresses stay valid for slots and handles when
    // storage_ grows.
    storage_.push_back(std::make_unique<TaskRecord>());
    return storage_.back().get();
}

// The first step runs inside this call, so the returned handle may already belong to a finished
// task. An empty task gives an empty handle.
TaskHandle TaskScheduler::Start(FrameTask task, SceneObject& owner) {
    FrameTask::Handle h = task.Release();
    if (!h) return {};
    TaskRecord* r = Acquire();
    ++r->generation;
    r->coroutine = h;
    r->finished = false;
    r->resuming = false;
    r->ownerObject = owner.lifeBlock();
    // Balanced by the release in Finish.
    RetainLife(r->ownerObject);
    r->ownerObjectPtr = &owner;
    r->ownerEpoch = owner.activationEpoch();
    r->kind = WaitKind::None;
    r->scheduler = this;
    h.promise().record = r;
    order_.push_back(Slot{r, 0, 0, WaitKind::None, kFrameClock});
    TaskHandle handle(r, r->generation);
    Resume(order_.size() - 1);
    return handle;
}

void TaskScheduler::FillSlot(Slot& s, const TaskRecord& r) {
    s.kind = r.kind;
    s.waitFrame = r.waitFrame;
    switch (r.kind) {
        case WaitKind::None:
        case WaitKind::Frames:
            // A wait of less than one frame counts as one: begun in frame 10, an amount of 0 is
            // due in frame 11 and an amount of 3 in frame 13.
            s.due = double(r.waitFrame) + (r.amount < 1 ? 1 : r.amount);
            s.clock = kFrameClock;
            break;
        case WaitKind::ScaledSeconds:
            s.due = r.waitStart + r.amount;
            s.clock = kScaledClock;
            break;
        case WaitKind::RealSeconds:
            s.due = r.waitStart + r.amount;
            s.clock = kRealClock;
            break;
        default:
            s.due = 0;
            s.clock = kAskClock;
            break;
    }
}

void TaskScheduler::Resume(size_t slot) {
    // The record stays put while the step runs, even if a nested Start moves the slots.
    TaskRecord& r = *order_[slot].record;
    r.resuming = true;
    r.kind = WaitKind::None;
    r.coroutine.resume();
    r.resuming = false;
    // Also catches a task that stopped itself or deactivated its owner during the step.
    if (r.coroutine.done() || !OwnerStillActive(r)) {
        Finish(r);
        return;
    }
    // The wait it suspended on begins now.
    r.waitFrame = frame_;
    r.waitStart = r.kind == WaitKind::RealSeconds ? realTime_ : scaledTime_;
    // By index: tasks the step started may have moved the slots.
    FillSlot(order_[slot], r);
}

bool TaskScheduler::IsDue(const Slot& s) const {
    // No wait ends in the frame it began in, not even one of zero seconds.
    if (frame_ <= s.waitFrame) return false;
    // Absorbs rounding in summed frame times: ten steps of 0.1 add up to slightly less than 1.0,
    // yet a wait due at 1.0 should end then.
    constexpr double kEpsilon = 1e-7;
    switch (s.kind) {
        case WaitKind::None:
        case WaitKind::Frames: return double(frame_) >= s.due;
        case WaitKind::ScaledSeconds: return scaledTime_ + kEpsilon >= s.due;
        case WaitKind::RealSeconds: return realTime_ + kEpsilon >= s.due;
        case WaitKind::Condition: return s.record->condition();
        // Finished, stopped and ownerless tasks all count as over, and so does an empty handle.
        case WaitKind::Task: return !s.record->other.IsRunning();
    }
    return true;
}

void TaskScheduler::ResumeDue(uint64_t frame, double scaledTime, double realTime) {
    SetClocks(frame, scaledTime, realTime);
    bool sweep = sweep_;
    // Cleared before the loop, so an object deactivated by a task in this pass requests a sweep
    // for the next one.
    sweep_ = false;
    bool anyFinished = false;
    const size_t n = order_.size();  // tasks started during this pass wait for the next frame
    // The three clocks as IsDue compares them, so that a timed wait that is not over costs one load and one
    // comparison here.
    constexpr double kEpsilon = 1e-7;
    const double clocks[3] = {double(frame_), scaledTime_ + kEpsilon, realTime_ + kEpsilon};
    for (size_t i = 0; i < n; ++i) {
        // Timed waits that are not over are skipped without touching the task; a task whose owner
        // stopped is ended by the sweep, or at the latest when its wait is over, never resumed.
        const Slot& s = order_[i];
        // The kAskClock test must come first, because that value is outside the clocks array. A
        // sweep lets waiting tasks through so their owners get checked.
        if (!sweep && s.clock != kAskClock && (frame_ <= s.waitFrame || clocks[s.clock] < s.due)) continue;
        TaskRecord* r = order_[i].record;
        if (r->finished) {
            anyFinished = true;
            continue;
        }
        if (!OwnerStillActive(*r)) {
            Finish(*r);
            anyFinished = true;
            continue;
        }
        // Asked again because a sweep also brings timed waits here that are not over.
        if (IsDue(order_[i])) {
            Resume(i);
            if (r->finished) anyFinished = true;
        }
    }
    if (!anyFinished && !finishedOutside_) return;
    finishedOutside_ = false;
    size_t w = 0;
    for (size_t i = 0; i < order_.size(); ++i) {
        // Records are freed for reuse only as their slot is dropped, and the survivors keep their
        // start order. Tasks started in this pass are included.
        if (order_[i].record->finished) {
            free_.push_back(order_[i].record);
        } else {
            order_[w++] = order_[i];
        }
    }
    order_.resize(w);
}

void TaskScheduler::StopAll() {
    for (Slot& s : order_) Finish(*s.record);
    for (Slot& s : order_) free_.push_back(s.record);
    order_.clear();
}

size_t TaskScheduler::RunningCount() const {
    size_t n = 0;
    for (const Slot& s : order_)
        if (!s.record->finished && OwnerStillActive(*s.record)) ++n;
    return n;
}

}  // namespace sq
