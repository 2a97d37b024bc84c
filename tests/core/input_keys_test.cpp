// Key input: axis thresholds and priority, one request per idle frame, the one queued request.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/grid/level_grid.h"
#include "core/input/player_input.h"
#include "platform/engine/engine.h"

namespace sq {
namespace {

struct KeyTest : ::testing::Test {
    Engine engine;
    HeadlessLoop loop{engine, 1.0 / 60.0};
    LevelGrid* grid = engine.CreateObject("grid")->AddBehaviour<LevelGrid>();
    GridMovement* jelly = nullptr;
    PlayerInput* keys = nullptr;
    std::vector<Int2> started;

    void SetUp() override {
        for (int x = -3; x <= 3; ++x)
            for (int y = -3; y <= 3; ++y) {
                auto* t = engine.CreateObject("tile", &grid->object())->AddBehaviour<GridTile>();
                grid->SetTile({x, y}, t);
            }
        SceneObject* o = engine.CreateObject("player");
        jelly = o->AddBehaviour<GridMovement>();
        jelly->type = LevelEntityType::Player;
        jelly->moveTime = 0.1f;
        grid->SetEntity({0, 0}, jelly);
        keys = o->AddBehaviour<PlayerInput>();
        keys->entity = Handle<GridMovement>(jelly);
        jelly->onStarted.Add([this](Int2 d) { started.push_back(d); });
        loop.Step();
    }
    void Axes(float h, float v) {
        engine.input().SetAxis("Horizontal", h);
        engine.input().SetAxis("Vertical", v);
    }
    bool StepEnds() {
        return loop.RunUntil([this] { return !jelly->isMoving; }, 600);
    }
};

TEST_F(KeyTest, AxisValuesMapToScreenDirections) {
    struct Case {
        float h, v;
        std::optional<Int2> expected;
    };
    const Case cases[] = {
        {1, 0, Int2{1, 0}},    {-1, 0, Int2{-1, 0}},  {0, 1, Int2{0, -1}},      {0, -1, Int2{0, 1}},
        {1, 1, Int2{1, 0}},    {-0.5f, -1, Int2{-1, 0}}, {0.2f, 0, std::nullopt}, {-0.2f, -0.2f, std::nullopt},
        {0.21f, 0, Int2{1, 0}}, {0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<Int2> got = PlayerInput::DirectionFromAxes(c.h, c.v);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << "h " << c.h << " v " << c.v;
        if (got) {
            EXPECT_TRUE(*got == *c.expected) << "h " << c.h << " v " << c.v << ": got (" << got->x << ", " << got->y
                                             << ") expected (" << c.expected->x << ", " << c.expected->y << ")";
        }
    }
}

TEST_F(KeyTest, IdleJellyStepsInTheFrameTheKeyIsRead) {
    Axes(1, 0);
    loop.Step();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(started[0] == Int2(1, 0));
    EXPECT_TRUE(jelly->isMoving);
}

TEST_F(KeyTest, KeyDuringStepIsQueuedUntilReleasedAndStepEnded) {
    Axes(0, 1);  // toward the top: (0, -1)
    loop.Step();
    Axes(0, 0);
    loop.Step();  // the step is still running
    Axes(1, 0);
    loop.Step();
    EXPECT_TRUE(keys->moveQueued);
    EXPECT_TRUE(keys->directionQueued == Int2(1, 0));
    Axes(0, 0);
    ASSERT_TRUE(StepEnds());
    loop.Step();
    ASSERT_EQ(started.size(), 2u) << "the queued request follows the first step";
    EXPECT_TRUE(started[1] == Int2(1, 0));
    EXPECT_FALSE(keys->moveQueued);
    ASSERT_TRUE(StepEnds());
    EXPECT_EQ(jelly->X, 1);
    EXPECT_EQ(jelly->Y, -1);
}

TEST_F(KeyTest, QueuedRequestWaitsWhileKeyIsHeld) {
    Axes(1, 0);
    loop.Step();
    Axes(-1, 0);  // queued while the first step runs
    loop.Step();
    EXPECT_TRUE(keys->directionQueued == Int2(-1, 0));
    ASSERT_TRUE(StepEnds());
    loop.Step();
    // Still held, so it is requested directly in the first idle frame.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_TRUE(started[1] == Int2(-1, 0));
}

TEST_F(KeyTest, HoldingWalksCellByCell) {
    Axes(1, 0);
    loop.Step(120);  // two seconds: each step takes 0.1 s plus two frame boundaries
    Axes(0, 0);
    ASSERT_TRUE(StepEnds());
    EXPECT_EQ(jelly->X, 3) << "stops at the board's edge";
    EXPECT_GE(started.size(), 3u);
}

}  // namespace
}  // namespace sq
