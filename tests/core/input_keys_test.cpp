// Key input: presses read as edges (one step each), one queued request during a step, the walk of a held key.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/grid/level_grid.h"
#include "core/input/player_input.h"
#include "platform/engine/engine.h"

namespace sq {
namespace {

// Each test gets a fresh engine, a 7 by 7 board and one jelly in its centre. Key events pushed
// into engine.input() wait until loop.Step runs a frame and PlayerInput reads them, so the number
// of frames between two pushes decides what a test proves.
struct KeyTest : ::testing::Test {
    Engine engine;
    // Declared after engine, which it is built from; grid below also needs engine first, as
    // members are initialised in order of declaration.
    HeadlessLoop loop{engine, 1.0 / 60.0};
    LevelGrid* grid = engine.CreateObject("grid")->AddBehaviour<LevelGrid>();
    GridMovement* jelly = nullptr;
    PlayerInput* keys = nullptr;
    // The grid offset of every step begun, in order. A refused step adds nothing here, so the size
    // counts real moves.
    std::vector<Int2> started;

    // Tiles run from -3 to 3 on both axes, so the jelly can take three steps from the centre
    // before it meets an edge. With moveTime 0.1 a step lasts about six frames of 1/60 s, and the
    // frame counts in the tests lean on that.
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
    void Key(KeyCode k, bool down) { engine.input().PushKey({k, down, false, false, engine.realTime()}); }
    // Both edges are pushed before a frame runs, so one frame reads the press and the release
    // together.
    void Tap(KeyCode k) {
        Key(k, true);
        Key(k, false);
    }
    // Gives up after 600 frames, ten seconds of loop time. A jelly at rest already meets the
    // condition, so a queued step needs a frame of its own to start before this is called.
    bool StepEnds() {
        return loop.RunUntil([this] { return !jelly->isMoving; }, 600);
    }
};

// The cases pin two rules: a value of 0.2 is still neutral while 0.21 counts, and the horizontal
// axis wins whenever it counts, so (-0.5, -1) is Left although the vertical value is larger.
TEST_F(KeyTest, AxisValuesMapToScreenDirections) {
    struct Case {
        float h, v;
        std::optional<Direction> expected;
    };
    const Case cases[] = {
        {1, 0, Direction::Right},    {-1, 0, Direction::Left},  {0, 1, Direction::Up},      {0, -1, Direction::Down},
        {1, 1, Direction::Right},    {-0.5f, -1, Direction::Left}, {0.2f, 0, std::nullopt}, {-0.2f, -0.2f, std::nullopt},
        {0.21f, 0, Direction::Right}, {0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<Direction> got = PlayerInput::DirectionFromAxes(c.h, c.v);
        EXPECT_EQ(std::string(got ? DirectionName(*got) : "none"), c.expected ? DirectionName(*c.expected) : "none")
            << "h " << c.h << " v " << c.v;
    }
}

TEST_F(KeyTest, EveryPressMovesExactlyOnceHoweverLongItLasts) {
    // Frames between the press and its release: 0 is a tap shorter than a frame (both edges read in one frame),
    // 15 is a quarter of a second, longer than the step itself.
    for (int heldFrames : {0, 1, 2, 8, 15}) {
        started.clear();
        engine.input().PushKey({KeyCode::Right, true, false, false, engine.realTime()});
        if (heldFrames > 0) loop.Step(heldFrames);
        engine.input().PushKey({KeyCode::Right, false, false, false, engine.realTime()});
        ASSERT_TRUE(StepEnds());
        // With 0 held frames no frame has run since the press, so the wait above may end before
        // the step begins. These 60 frames let it happen, and would also show a second step if
        // there were one.
        loop.Step(60);
        EXPECT_EQ(started.size(), 1u) << "held " << heldFrames << " frames";
        // Both the cell and the drawn position go back to the centre. Without this the fourth of
        // the five cases would start at x = 3, against the edge, and count no step.
        grid->SetEntityPos({0, 0}, jelly);
        jelly->object().SetPosition(grid->GridToWorldPoint({0, 0}));
    }
}

TEST_F(KeyTest, IdleJellyStepsInTheFrameThePressIsRead) {
    Key(KeyCode::Up, true);
    loop.Step();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(started[0] == Int2(0, -1)) << "the screen's top";
    EXPECT_TRUE(jelly->isMoving);
}

TEST_F(KeyTest, PressesDuringAStepQueueOneRequestTakenWhenTheStepEnds) {
    Tap(KeyCode::Up);
    loop.Step();
    ASSERT_TRUE(jelly->isMoving);
    // Six quick taps during the step, the last one to the right: one request waits, the newest.
    for (KeyCode k : {KeyCode::Left, KeyCode::Left, KeyCode::Down, KeyCode::Left, KeyCode::Down, KeyCode::Right}) {
        Tap(k);
        loop.Step();
    }
    ASSERT_TRUE(jelly->isMoving) << "the taps fit in one step";
    EXPECT_TRUE(keys->moveQueued);
    EXPECT_TRUE(keys->directionQueued == Direction::Right);
    ASSERT_TRUE(StepEnds());
    // One frame for the waiting request to start; the jelly goes from (0, -1) to (1, -1).
    loop.Step();
    ASSERT_EQ(started.size(), 2u) << "the queued request follows the step at once";
    EXPECT_TRUE(started[1] == Int2(1, 0));
    ASSERT_TRUE(StepEnds());
    // A second of idle frames shows that the five replaced taps are gone, not merely late.
    loop.Step(60);
    EXPECT_EQ(started.size(), 2u);
    EXPECT_TRUE(jelly->cell() == Int2(1, -1));
}

TEST_F(KeyTest, TwoPressesInOneFrameAreAStepAndAQueuedStep) {
    Tap(KeyCode::Right);
    Tap(KeyCode::Down);
    loop.Step();
    ASSERT_TRUE(StepEnds());
    // Starts the queued step; without this frame the next wait would find the jelly at rest and
    // end at once.
    loop.Step();
    ASSERT_TRUE(StepEnds());
    ASSERT_EQ(started.size(), 2u);
    EXPECT_TRUE(jelly->cell() == Int2(1, 1));
}

// Swipe requests run opposite to the key names: RequestLeft adds 1 to x and RequestUp adds 1 to y.
// The end cell (1, 1) therefore proves that RequestUp replaced RequestDown, which would have led
// to (1, -1). The first request starts its step inside the call, with no frame needed.
TEST_F(KeyTest, SwipesShareTheQueue) {
    keys->RequestLeft();  // toward x + 1
    ASSERT_TRUE(jelly->isMoving);
    keys->RequestDown();
    keys->RequestUp();  // replaces the waiting request
    ASSERT_TRUE(StepEnds());
    loop.Step();
    ASSERT_TRUE(StepEnds());
    loop.Step(30);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_TRUE(jelly->cell() == Int2(1, 1));
}

TEST_F(KeyTest, HoldingWalksOnAfterTheDelayAndStopsAtTheEdgeWithOneBump) {
    int bumps = 0;
    jelly->onStuck.Add([&](Int2) { ++bumps; });
    Key(KeyCode::D, true);
    // Stops two frames short of the delay, a margin for rounding and for the frame in which the
    // press is read.
    loop.Step(int(keys->holdRepeatDelay * 60) - 2);
    EXPECT_EQ(started.size(), 1u) << "no second step before the hold delay";
    loop.Step(120);  // two seconds more: each step takes 0.1 s plus two frame boundaries
    EXPECT_EQ(jelly->X, 3) << "walks to the board's edge";
    EXPECT_EQ(started.size(), 3u);
    EXPECT_EQ(bumps, 1) << "held against the edge it bumps once, not every frame";
    Key(KeyCode::D, false);
    loop.Step(60);
    EXPECT_EQ(started.size(), 3u);
}

TEST_F(KeyTest, ShortcutsAndKeysLetGoUnheardDoNotMove) {
    engine.input().PushKey({KeyCode::S, true, false, true});  // Ctrl+S
    engine.input().PushKey({KeyCode::S, false, false, true});
    loop.Step(30);
    EXPECT_TRUE(started.empty());
    // Held while the input is switched off, released unheard, switched on again: no walk.
    Key(KeyCode::Left, true);
    loop.Step();
    keys->SetEnabled(false);
    Key(KeyCode::Left, false);
    loop.Step(5);
    keys->SetEnabled(true);
    // Long enough for a walk to show if the key still counted as held; the one step counted is
    // that of the press itself.
    loop.Step(120);
    EXPECT_EQ(started.size(), 1u);
}

}  // namespace
}  // namespace sq
