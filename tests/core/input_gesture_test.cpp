// Swipe recognition: the real-time window, the distance threshold, axis ties, one swipe per drag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/input/gesture_recogniser.h"
#include "platform/engine/engine.h"

namespace sq {
namespace {


// One drag event `frames` frames (of 1/60 s) after the previous one, at a position relative to the drag's start.
struct DragStep {
    int frames;
    Vec2 offset;
};

struct GestureCase {
    const char* name;
    float distanceThreshold;
    std::vector<DragStep> steps;
    std::string expected;  // swipe lists raised, in order: L R U D
};

struct GestureTest : ::testing::Test {
    Engine engine;
    HeadlessLoop loop{engine, 1.0 / 60.0};
    GestureRecogniser* gestures = engine.CreateObject("swipe area")->AddBehaviour<GestureRecogniser>();
    std::string raised;

    void SetUp() override {
        gestures->onSwipeLeft.Add([this] { raised += 'L'; });
        gestures->onSwipeRight.Add([this] { raised += 'R'; });
        gestures->onSwipeUp.Add([this] { raised += 'U'; });
        gestures->onSwipeDown.Add([this] { raised += 'D'; });
        gestures->onBeginDrag.Add([this] { raised += 'b'; });
        gestures->onEndDrag.Add([this] { raised += 'e'; });
        loop.Step();
    }

    void Drag(Vec2 start, const std::vector<DragStep>& steps) {
        gestures->OnBeginDrag(start);
        for (const DragStep& s : steps) {
            loop.Step(s.frames);
            gestures->OnDrag(start + s.offset);
        }
        gestures->OnEndDrag(start + (steps.empty() ? Vec2(0, 0) : steps.back().offset));
    }
};

TEST_F(GestureTest, DragsBecomeAtMostOneSwipe) {
    const std::vector<GestureCase> cases = {
        {"finger right", 0.1f, {{1, {30, 2}}}, "L"},
        {"finger left", 0.1f, {{1, {-30, 2}}}, "R"},
        {"finger toward the top", 0.1f, {{1, {2, 30}}}, "D"},
        {"finger toward the bottom", 0.1f, {{1, {2, -30}}}, "U"},
        {"keeps moving inside the window", 0.1f, {{1, {30, 0}}, {1, {60, 0}}, {1, {0, 90}}}, "L"},
        {"exact diagonal counts as vertical", 0.1f, {{1, {20, 20}}}, "D"},
        {"exact diagonal down-left", 0.1f, {{1, {-20, -20}}}, "U"},
        {"no travel", 0.1f, {{1, {0, 0}}}, ""},
        {"short within the window, far after it", 10.0f, {{1, {5, 0}}, {3, {8, 0}}, {10, {400, 0}}}, ""},
        {"reaches the threshold inside the window", 10.0f, {{1, {5, 0}}, {2, {12, 0}}}, "L"},
        {"first motion after the window", 0.1f, {{12, {300, 0}}}, ""},
        {"dominant axis short, other axis long is still judged on the dominant one", 50.0f, {{1, {40, 10}}}, ""},
    };
    for (const GestureCase& c : cases) {
        raised.clear();
        gestures->distanceThreshold = c.distanceThreshold;
        Drag({500, 800}, c.steps);
        std::string swipes;
        for (char ch : raised)
            if (ch != 'b' && ch != 'e') swipes += ch;
        EXPECT_EQ(swipes, c.expected) << c.name;
    }
}

TEST_F(GestureTest, TheWindowIsJudgedOnTheEventsOwnTimesNotTheFrames) {
    // A quick flick whose events a slow frame (half a second) hands over late is still a swipe; a slow drag
    // read promptly is not.
    const double t = engine.realTime();
    loop.Step(30);
    gestures->OnBeginDrag({500, 800}, t);
    gestures->OnDrag({560, 800}, t + 0.05);
    EXPECT_EQ(raised, "L");
    gestures->OnEndDrag({560, 800});
    raised.clear();
    gestures->OnBeginDrag({500, 800}, engine.realTime());
    gestures->OnDrag({560, 800}, engine.realTime() + 0.2);
    EXPECT_EQ(raised, "");
}

TEST_F(GestureTest, TapRaisesBeginAndEndOnly) {
    gestures->OnPointerDown({10, 10});
    loop.Step(2);
    gestures->OnPointerUp({10, 10});
    EXPECT_EQ(raised, "be");
}

TEST_F(GestureTest, EachDragGetsItsOwnSwipe) {
    Drag({100, 100}, {{1, {40, 0}}});
    Drag({100, 100}, {{1, {0, -40}}});
    EXPECT_EQ(raised, "LU");
}

TEST_F(GestureTest, DisabledRecogniserIgnoresEverything) {
    gestures->SetEnabled(false);
    gestures->OnPointerDown({10, 10});
    Drag({100, 100}, {{1, {40, 0}}});
    gestures->OnPointerUp({10, 10});
    EXPECT_EQ(raised, "");
}

TEST_F(GestureTest, WindowUsesRealTimeNotScaledTime) {
    engine.SetTimeScale(0);  // a paused game still takes swipes within 0.1 real seconds, and none after
    Drag({0, 0}, {{3, {40, 0}}});
    Drag({0, 0}, {{9, {40, 0}}});
    EXPECT_EQ(raised, "L");
}

}  // namespace
}  // namespace sq
