// The play controller: level start wiring and camera framing, the swipe mapping, the win check on the frame
// after the last obstacle step and only once, the outro's timing, and the scene changes.
#include <gtest/gtest.h>

#include <cmath>

#include "core/game_support.h"

namespace sq {
namespace {

using test::LevelFromText;
using test::PlayScene;

// Plays tiny text boards through a PlayScene and judges the controller by its phase, its goals and
// the fixture's log. Each scene is built anew, so store, clock and log carry nothing over. The win
// tests follow one path: a finished obstacle step reaches the hub, a check runs a frame later,
// then come the outro, the sound and the completed panel. The scene tests call the controller's
// navigation methods directly and compare the logged loads and events. CellText only words the
// failure messages.
std::string CellText(Int2 c) { return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")"; }

TEST(GameStart, CollectsGoalsFramesTheCameraAndAnnouncesTheLevel) {
    PlayScene s;
    Level level = LevelFromText("@*.", 2.0f);
    // The empty level at index 0 makes the stored index matter: a controller that ignored it would
    // find no goals.
    s.Start({Level{}, level}, 1);
    Game* game = s.game();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->levelIndex(), 1);
    EXPECT_EQ(s.log.started, std::vector<int32_t>{1});

    ASSERT_EQ(game->goals().size(), 2u);
    EXPECT_TRUE(game->goals()[0].pos == Int2(1, 0));
    EXPECT_TRUE(game->goals()[0].entity.Exists()) << "an obstacle built on a goal is found at start";
    EXPECT_TRUE(game->goals()[1].pos == Int2(2, 0));
    EXPECT_FALSE(game->goals()[1].entity.Exists());

    // Tiles at world x 0, -1, -2 (grid x runs along -x), each a unit box reaching down to y = -1; the box
    // starts at the origin, which it keeps inside.
    const LevelBounds& b = game->levelBounds();
    EXPECT_NEAR(b.min().x, -2.5f, 1e-5f);
    EXPECT_NEAR(b.max().x, 0.5f, 1e-5f);
    EXPECT_NEAR(b.min().y, -1.0f, 1e-5f);
    EXPECT_NEAR(b.max().y, 0.0f, 1e-5f);
    EXPECT_NEAR(b.size.z, 1.0f, 1e-5f);

    const float width = std::sqrt(3.0f * 3.0f + 1.0f * 1.0f);
    // The box is 3 by 1, so its diagonal is sqrt(10) = 3.162. With a 60 degree view, d = 3.162 /
    // (2 * tan 30) = 2.739, and the level's multiplier of 2 puts the camera 5.477 away.
    const float d = width / (2.0f * std::tan(60.0f * 0.5f * 0.017453292f));
    Vec3 expected = b.center - s.rig->fwd * d * 2.0f;
    // The camera keeps the box's centre in x, whatever sideways part the forward vector has.
    expected.x = b.center.x;
    EXPECT_NEAR(s.rig->pos.x, expected.x, 1e-4f);
    EXPECT_NEAR(s.rig->pos.y, expected.y, 1e-4f);
    EXPECT_NEAR(s.rig->pos.z, expected.z, 1e-4f);
    EXPECT_NEAR(s.rig->distance, d * 2.0f, 1e-4f);
    ASSERT_NE(s.player(), nullptr);
    EXPECT_EQ(s.rig->following, &s.player()->object());
    SceneObject* marker = s.engine.FindActive<Game>()->cameraTarget.Get();
    EXPECT_NEAR(glm::length(marker->position() - s.player()->object().position()), 0.0f, 1e-5f);
    // The scene creates the confetti active, so this shows that the controller switched it off at
    // start.
    EXPECT_FALSE(game->confetti->activeSelf());
}

TEST(GameSwipes, EachScreenDirectionMovesThePlayerThatWay) {
    struct Case {
        const char* finger;
        Vec2 drag;  // screen pixels, y up
        Int2 cell;  // where the player ends, from (1, 1)
    };
    // Toward the screen's right is grid x + 1, toward its top grid y - 1.
    const Case cases[] = {
        {"right", {80, 3}, {2, 1}},
        {"left", {-80, 3}, {0, 1}},
        {"top", {3, 80}, {1, 0}},
        {"bottom", {3, -80}, {1, 2}},
    };
    // The drags are 3 pixels off axis on purpose: the larger component has to decide the
    // direction.
    for (const Case& c : cases) {
        PlayScene s;
        // The player has a free cell on all four sides. The jelly and the goal sit in the last
        // row, out of reach of a single step, so no case can win the level.
        s.Start({LevelFromText("---\n-@-\n---\n$.-")});
        s.Swipe(c.drag.x, c.drag.y);
        ASSERT_TRUE(s.WaitIdle()) << c.finger;
        EXPECT_TRUE(s.player()->cell() == c.cell)
            << "finger " << c.finger << ": expected " << CellText(c.cell) << ", got " << CellText(s.player()->cell());
    }
}

TEST(GameWin, DetectedOnTheFrameAfterTheLastObstacleStepAndOnlyOnce) {
    PlayScene s;
    s.Start({LevelFromText("@$.")});
    Game* game = s.game();
    // Zero means the step has not ended yet; the listener below replaces it with the frame in
    // which it did.
    uint64_t endedFrame = 0;
    GridEntity* obstacle = s.grid()->GetEntity({1, 0});
    ASSERT_NE(obstacle, nullptr);
    static_cast<GridMovement*>(obstacle)->onEnded.Add([&](Int2) { endedFrame = s.engine.frameCount(); });

    s.Swipe(80, 0);
    // Stops in the very frame the obstacle's step ends, so the next expectation sees the state
    // before the delayed check.
    ASSERT_TRUE(s.loop.RunUntil([&] { return endedFrame != 0; }, 600));
    EXPECT_EQ(game->phase(), Game::Phase::Playing) << "not in the frame of the step's end";
    s.loop.Step();
    EXPECT_EQ(game->phase(), Game::Phase::Finishing);
    EXPECT_EQ(s.log.hud, std::vector<bool>{false});
    EXPECT_FALSE(s.gestures()->enabled());
    const double wonAt = s.engine.time();

    // Neither a swipe nor a key reaches the player any more, and more checks do not finish the level again.
    Int2 before = s.player()->cell();
    s.Swipe(-80, 0);
    s.engine.input().PushKey({KeyCode::Left, true});
    s.loop.Step(5);
    s.engine.input().PushKey({KeyCode::Left, false});
    EXPECT_TRUE(s.player()->cell() == before);
    EXPECT_FALSE(s.player()->isMoving);
    // Calls the hub's handler by hand after the win. The single entries expected below would
    // double if this started another finish.
    game->OnObstacleChangedPosition(nullptr);

    ASSERT_TRUE(s.loop.RunUntil([&] { return !s.log.panelsShown.empty(); }, 600));
    // Another 120 frames, 2 s, give a second panel, event or sound time to show up before the log
    // is compared.
    s.loop.Step(120);
    EXPECT_EQ(s.log.panelsShown, std::vector<std::string>{"Panel-LevelCompleted"});
    EXPECT_EQ(s.log.completed, std::vector<int32_t>{0});
    EXPECT_EQ(s.log.outroSounds, 1);
    EXPECT_EQ(game->phase(), Game::Phase::Finished);
    EXPECT_TRUE(game->confetti->activeSelf());

    // Cells x 0..2 on row 0: CenterX 1, MaxY 0. Jellies at x 1 and 2: MaxT 1.55, half of it waited; tiles
    // at delays 0.05, 0, 0.05 plus 0.75 each.
    const double step = s.loop.step();
    // Half of 1.55 is 0.775 for the jellies, and the slowest tile takes 0.05 + 0.75 = 0.8. Their
    // sum, 1.575, is also when the panel is due.
    EXPECT_NEAR(game->outroLength(), 0.775 + 0.8, 1e-5);
    // Waits end on frame boundaries, so two frames, about 0.033 s, are allowed either way.
    EXPECT_NEAR(s.log.panelTimes[0] - wonAt, 1.575, 2 * step);
    EXPECT_NEAR(s.log.outroSoundTimes[0] - wonAt, 1.0, 2 * step);
}

TEST(GameWin, CheckRunsOnlyAfterObstacleStepsAndTracksEachGoal) {
    PlayScene s;
    // The obstacle starts on the only goal: no win until it completes a step.
    s.Start({LevelFromText("@*--\n----")});
    Game* game = s.game();
    s.loop.Step(30);
    EXPECT_EQ(game->phase(), Game::Phase::Playing) << "covered at start is not a win";

    GridMovement* p = s.player();
    // ASSERT_TRUE inside a lambda leaves only the lambda, so after a timeout the test goes on with
    // the next move.
    auto move = [&](Direction d) {
        p->MoveTo(d);
        ASSERT_TRUE(s.WaitIdle());
        // The check runs the frame after a step ends, so one more frame is needed before the phase
        // can be judged.
        s.loop.Step();
    };
    move(Direction::Right);  // pushes the obstacle off the goal
    EXPECT_FALSE(game->goals()[0].entity.Exists()) << "the goal lost its obstacle at the check";
    EXPECT_EQ(game->phase(), Game::Phase::Playing);
    // Walks round the obstacle, now at (2, 0): from (1, 0) to (1, 1), (2, 1), (3, 1) and (3, 0),
    // where a step left pushes it back to (1, 0).
    for (Direction d : {Direction::Down, Direction::Right, Direction::Right, Direction::Up}) move(d);
    EXPECT_EQ(game->phase(), Game::Phase::Playing) << "player moves alone never finish";
    move(Direction::Left);  // pushes it back onto the goal
    EXPECT_NE(game->phase(), Game::Phase::Playing);
}

TEST(GameWin, PlayerOnAGoalDoesNotFillIt) {
    PlayScene s;
    s.Start({LevelFromText("+*")});
    // No push is possible on this board, so the check is requested by hand; two frames then let it
    // run.
    s.game()->OnObstacleChangedPosition(nullptr);
    s.loop.Step(2);
    EXPECT_EQ(s.game()->phase(), Game::Phase::Playing);
    EXPECT_FALSE(s.game()->goals()[0].entity.Exists());
    EXPECT_TRUE(s.game()->goals()[1].entity.Exists());
}

TEST(GameWin, DebugOutroRunsSlowAndRestoresTheTimeScale) {
    PlayScene s;
    // The scene builder copies this flag into the controller, so setting it after Start would have
    // no effect on this scene.
    s.debugOutro = true;
    s.Start({LevelFromText("@$.")});
    s.player()->MoveTo(Direction::Right);
    ASSERT_TRUE(s.loop.RunUntil([&] { return s.game()->phase() != Game::Phase::Playing; }, 600));
    EXPECT_FLOAT_EQ(s.engine.timeScale(), 0.1f);
    // At a tenth of the speed the 1.575 s outro needs about 945 frames, more than the usual limit
    // of 600.
    ASSERT_TRUE(s.loop.RunUntil([&] { return !s.log.panelsShown.empty(); }, 60 * 60));
    EXPECT_FLOAT_EQ(s.engine.timeScale(), 1.0f);
}

TEST(GameScenes, RestartRebuildsTheLevel) {
    PlayScene s;
    s.Start({LevelFromText("@-$.")});
    Game* first = s.game();
    // Moves the player off its start cell, so that finding it at (0, 0) later proves the board was
    // rebuilt.
    s.player()->MoveTo(Direction::Right);
    ASSERT_TRUE(s.WaitIdle());
    ASSERT_TRUE(s.player()->cell() == Int2(1, 0));

    first->ReloadThisLevel();
    EXPECT_EQ(s.log.restarted, std::vector<int32_t>{0});
    EXPECT_EQ(s.log.scenesLoaded, std::vector<int32_t>{1});
    s.loop.Step(2);
    Game* second = s.game();
    ASSERT_NE(second, nullptr);
    // The old pointer is only compared, not followed, because its scene is gone by now.
    EXPECT_NE(second, first);
    ASSERT_NE(s.player(), nullptr);
    EXPECT_TRUE(s.player()->cell() == Int2(0, 0)) << "got " << CellText(s.player()->cell());
    EXPECT_TRUE(s.grid()->GetEntity({2, 0}) != nullptr);
    // One entry per load. A third would mean that the listeners were added to the surviving hub
    // twice.
    EXPECT_EQ(s.log.started, (std::vector<int32_t>{0, 0}));
    int jellies = 0;
    s.grid()->EnumerateEntities([&](GridEntity&) { ++jellies; });
    EXPECT_EQ(jellies, 2);
}

TEST(GameScenes, PreviousLevelStepsBackButNeverBelowTheFirst) {
    struct Case {
        int32_t from, stored;
    };
    // Index 3 steps back to 2 and 1 to 0, while 0 stays 0 and the level is still reloaded.
    for (Case c : {Case{3, 2}, Case{1, 0}, Case{0, 0}}) {
        PlayScene s;
        std::vector<Level> set(5, LevelFromText("@$."));
        s.Start(set, c.from);
        s.game()->ReloadPreviousLevel();
        // The fallback of -99 keeps a missing key from passing as level 0.
        EXPECT_EQ(s.store->GetInt(Levels::kLevelIndexKey, -99), c.stored) << "from " << c.from;
        // The restart event carries the index stepped back to, not the one the level was left
        // from.
        EXPECT_EQ(s.log.restarted, std::vector<int32_t>{c.stored}) << "from " << c.from;
        EXPECT_EQ(s.log.scenesLoaded, std::vector<int32_t>{1}) << "from " << c.from;
    }
}

TEST(GameScenes, NextLevelAndMenuLoadTheirScenes) {
    PlayScene s;
    s.Start({LevelFromText("@$.")});
    s.game()->MoveToNextLevel();
    // Called with no frame in between, so both requests come from the same controller. Neither may
    // raise a restart event.
    s.game()->MoveToMainMenu();
    EXPECT_EQ(s.log.scenesLoaded, (std::vector<int32_t>{1, 0}));
    EXPECT_TRUE(s.log.restarted.empty());
}

}  // namespace
}  // namespace sq
