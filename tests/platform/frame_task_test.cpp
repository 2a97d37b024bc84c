// Frame tasks: timing to the frame at a fixed step, order, stopping.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"

namespace sq {
namespace {

// Coroutine tasks are started on a behaviour and record the frame number at which they resume, so
// the tests can check waits to the exact frame. StartTask runs a task up to its first co_await
// inside the call; later resumes happen during loop steps. The fixed step of 0.1 makes
// second-based waits countable in frames. Tasks keep references to logs and counters owned by the
// test, so those must outlive any resume.
class Host : public Behaviour {};

// Members initialise in declaration order, and each one here uses those above it: the loop and the
// object need the engine, and the host needs the object.
struct TaskTest : ::testing::Test {
    Engine engine;
    HeadlessLoop loop{engine, 0.1};
    SceneObject* object = engine.CreateObject("host");
    Host* host = object->AddBehaviour<Host>();
    std::vector<std::string> log;
};

// The tag is taken by value because the coroutine outlives the call that made it. The wait comes
// as a function so that the awaiter is created inside the running task, at the co_await.
FrameTask Record(std::vector<std::string>& log, std::string tag, Engine& e, WaitAwaiter (*wait)()) {
    log.push_back(tag + "@" + std::to_string(e.frameCount()));
    co_await wait();
    log.push_back(tag + "@" + std::to_string(e.frameCount()));
}

FrameTask SecondsTask(std::vector<uint64_t>& frames, Engine& e, double seconds, bool real) {
    co_await (real ? WaitRealSeconds(seconds) : WaitSeconds(seconds));
    frames.push_back(e.frameCount());
}

TEST_F(TaskTest, StartRunsFirstStepInsideTheCall) {
    host->StartTask(Record(log, "a", engine, WaitFrame));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "a@0");
    loop.Step();
    EXPECT_EQ(log.back(), "a@1");
}

TEST_F(TaskTest, SecondsWaitResumesInFirstFrameThatReachesIt) {
    struct Case { double seconds; float scale; bool real; uint64_t frame; };
    // With scale 0.5 a step adds only 0.05 scaled seconds, so 0.3 takes six frames. A wait of 0.25
    // is passed between frames 2 and 3 and resumes at 3.
    const Case cases[] = {
        {0.3, 1, false, 3},  // three steps of 0.1
        {0.25, 1, false, 3},
        {0.0, 1, false, 1},  // never in the frame it began
        {0.3, 0.5f, false, 6},
        {0.3, 0.5f, true, 3},  // real time ignores the scale
    };
    for (const Case& c : cases) {
        // A fresh engine per case starts the frame count at 0, so the recorded frame equals the
        // number of steps waited.
        Engine e;
        HeadlessLoop l(e, 0.1);
        Host* h = e.CreateObject("h")->AddBehaviour<Host>();
        e.SetTimeScale(c.scale);
        std::vector<uint64_t> frames;
        h->StartTask(SecondsTask(frames, e, c.seconds, c.real));
        l.Step(10);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0], c.frame) << "wait " << c.seconds << " scale " << c.scale << " real " << c.real;
    }
}

TEST_F(TaskTest, TasksDueTogetherResumeInStartOrder) {
    host->StartTask(Record(log, "first", engine, WaitFrame));
    host->StartTask(Record(log, "second", engine, WaitFrame));
    log.clear();
    loop.Step();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "first@1");
    EXPECT_EQ(log[1], "second@1");
}

FrameTask Starter(Behaviour& b, std::vector<std::string>& log, Engine& e) {
    co_await WaitFrame();
    // Runs in the middle of a frame's task pass. The inner task logs its first entry at once, but
    // its own one-frame wait must not be met by the same pass.
    b.StartTask(Record(log, "inner", e, WaitFrame));
}

TEST_F(TaskTest, TaskStartedDuringPassResumesNextFrame) {
    host->StartTask(Starter(*host, log, engine));
    loop.Step();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "inner@1");
    loop.Step();
    EXPECT_EQ(log.back(), "inner@2");
}

FrameTask Forever(int& steps);

// Starts enough tasks to move the scheduler's slots, then waits: the wait must be its own, not the one before.
FrameTask StartsManyThenWaits(Behaviour& b, Engine& e, std::vector<uint64_t>& resumed, int& steps, bool firstWait) {
    if (firstWait) co_await WaitFrame();
    // Each Forever task takes its first step and begins its own wait here, while this task is
    // still in the middle of a step.
    for (int i = 0; i < 300; ++i) b.StartTask(Forever(steps));
    co_await WaitFrames(10);
    resumed.push_back(e.frameCount());
}

TEST_F(TaskTest, AStepThatStartsManyTasksStillWaitsAsItAsked) {
    for (bool firstWait : {false, true}) {  // in the first step (inside Start), and on a resume in a frame pass
        Engine e;
        HeadlessLoop l(e, 0.1);
        Host* h = e.CreateObject("h")->AddBehaviour<Host>();
        std::vector<uint64_t> resumed;
        int steps = 0;
        h->StartTask(StartsManyThenWaits(*h, e, resumed, steps, firstWait));
        l.Step(20);
        ASSERT_EQ(resumed.size(), 1u) << "first wait " << firstWait;
        // Ten frames counted from where the wait began: frame 0 gives 10, and frame 1, after the
        // first wait, gives 11. Resuming with the earlier one-frame wait would come out far too
        // soon.
        EXPECT_EQ(resumed[0], firstWait ? 11u : 10u) << "first wait " << firstWait;
    }
}

// Counts one step inside StartTask and one more per frame, so after n loop steps a live task has
// counted n + 1.
FrameTask Forever(int& steps) {
    for (;;) {
        ++steps;
        co_await WaitFrame();
    }
}

TEST_F(TaskTest, DeactivationAndDestructionEndTasksForGood) {
    int steps = 0;
    TaskHandle h = host->StartTask(Forever(steps));
    loop.Step(2);
    // One step at the start plus two frames.
    EXPECT_EQ(steps, 3);
    object->SetActive(false);
    EXPECT_FALSE(h.IsRunning());
    object->SetActive(true);
    loop.Step(3);
    EXPECT_EQ(steps, 3) << "a deactivated task never resumes, even after reactivation";

    int steps2 = 0;
    TaskHandle h2 = host->StartTask(Forever(steps2));
    host->SetEnabled(false);  // disabling only the behaviour does not stop it
    loop.Step();
    // One step at the start plus one frame with the host disabled; only the object's activity or
    // destruction ends the task.
    EXPECT_EQ(steps2, 2);
    object->Destroy();
    EXPECT_FALSE(h2.IsRunning());
    loop.Step();
    EXPECT_EQ(steps2, 2);
}

TEST_F(TaskTest, StopThroughHandleAndWaitForOtherTask) {
    int steps = 0;
    TaskHandle forever = host->StartTask(Forever(steps));
    std::vector<uint64_t> frames;
    // The lambda captures nothing and takes what it needs as parameters, because parameters are
    // kept in the coroutine's own frame while captures would live in the lambda object.
    auto waiter = [](TaskHandle other, std::vector<uint64_t>& out, Engine& e) -> FrameTask {
        co_await WaitForTask(other);
        out.push_back(e.frameCount());
    };
    host->StartTask(waiter(forever, frames, engine));
    loop.Step(2);
    EXPECT_TRUE(frames.empty());
    forever.Stop();
    EXPECT_FALSE(forever.IsRunning());
    loop.Step();
    ASSERT_EQ(frames.size(), 1u);
    // Stop takes effect at once for the handle, but the waiting task notices in the next frame
    // pass: two steps before the stop, then resumed in frame 3.
    EXPECT_EQ(frames[0], 3u);
    forever.Stop();  // harmless on a finished task
}

TEST_F(TaskTest, ConditionWaitChecksEachFrame) {
    bool ready = false;
    std::vector<uint64_t> frames;
    auto task = [](bool& flag, std::vector<uint64_t>& out, Engine& e) -> FrameTask {
        co_await WaitUntil([&flag] { return flag; });
        out.push_back(e.frameCount());
    };
    host->StartTask(task(ready, frames, engine));
    loop.Step(3);
    EXPECT_TRUE(frames.empty());
    ready = true;
    loop.Step();
    ASSERT_EQ(frames.size(), 1u);
    // The condition fails in frames 1 to 3 and is first seen true in frame 4; setting the flag
    // between steps resumes nothing by itself.
    EXPECT_EQ(frames[0], 4u);
}

TEST_F(TaskTest, TaskOnInactiveObjectDoesNotStart) {
    object->SetActive(false);
    int steps = 0;
    TaskHandle h = host->StartTask(Forever(steps));
    EXPECT_FALSE(h.IsRunning());
    // Not even the part before the first co_await runs, unlike a start on an active object.
    EXPECT_EQ(steps, 0);
}

}  // namespace
}  // namespace sq

namespace sq {
namespace {

struct Flagged : Behaviour {
    bool flag = false;
};

// The handle parameter lives in the coroutine frame, so it holds a reference on the target until
// the task has finished.
FrameTask HoldsHandle(Flagged& owner, Handle<SceneObject> target) {
    co_await WaitUntil([&owner] { return owner.flag; });
    co_await WaitFrame();
    (void)target;
}

// A lambda temporary inside a co_await used to be destroyed twice (GCC 12), releasing a handle it never held.
TEST(TaskConditions, WaitUntilKeepsReferenceCountsExact) {
    Engine engine;
    HeadlessLoop loop(engine);
    Flagged* owner = engine.CreateObject("o")->AddBehaviour<Flagged>();
    SceneObject* target = engine.CreateObject("t");
    // Baseline taken before any handle to the target is passed to the task. A lower count at the
    // end means a reference was released twice, a higher one that it was never released.
    uint32_t before = target->lifeBlock()->refs;
    owner->StartTask(HoldsHandle(*owner, Handle<SceneObject>(target)));
    loop.Step(2);
    owner->flag = true;
    // Enough frames to pass the condition, then the one-frame wait, and let the task end and drop
    // its handle.
    loop.Step(3);
    EXPECT_EQ(target->lifeBlock()->refs, before);
}

}  // namespace
}  // namespace sq
