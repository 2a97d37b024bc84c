// Move feedback: the obstacle's goal glow and hub report, the player's step and refusal feedback, trail marks.
#include <gtest/gtest.h>

#include "board/spawner_support.h"

namespace sq {
namespace {

using test::BoardScene;
using test::kOffColor;
using test::kOffRim;
using test::kOnColor;
using test::kOnRim;
using test::Scale;

std::string Names(const std::vector<SfxID>& ids) {
    std::string out;
    for (SfxID id : ids) out += std::to_string(int(id)) + " ";  // board does not link the sound table
    return out;
}

// Everything but the move sounds: the goal glow's and the refusals'.
std::vector<SfxID> Without(std::vector<SfxID> ids, std::initializer_list<SfxID> drop) {
    // The list was passed by value, so the scene's recording stays whole, and the remaining sounds
    // keep their order.
    std::erase_if(ids, [&](SfxID id) { return std::find(drop.begin(), drop.end(), id) != drop.end(); });
    return ids;
}

// A push also records the player's own step sound, and the entrance records the intro. Dropping
// these leaves just the sounds that the goal glow tests compare.
const std::initializer_list<SfxID> kMoveAndIntro = {SfxID::MovePerformed, SfxID::MovePerformedReversed,
                                                    SfxID::AnimationIntro};

// Moves the player and waits until no jelly is moving. The assertion returns only from this
// operator, so a timeout marks the test as failed but the caller carries on.
struct Move {
    BoardScene& s;
    void operator()(Direction d) {
        s.Player()->MoveTo(d);
        ASSERT_TRUE(s.WaitIdle());
    }
};

TEST(GoalGlow, StartsFromTheTileItIsBuiltOnWithoutSoundOrFade) {
    BoardScene s;
    // The cells are player, obstacle on a goal, obstacle on a plain tile, and empty goal. The
    // template gives both obstacles the on colours, so the off colours at (2, 0) prove that the
    // start-up state was taken from the tile.
    s.Build("@*$.");
    s.loop.Step();  // before the first frame: the start-up state
    auto* onGoal = s.Jelly({1, 0})->GetBehaviour<JellyShaderEffect>();
    auto* offGoal = s.Jelly({2, 0})->GetBehaviour<JellyShaderEffect>();
    EXPECT_EQ(Scale(s.Jelly({1, 0})->object()), 0.0f) << "still hidden by the intro";
    EXPECT_EQ(onGoal->color, kOnColor);
    EXPECT_EQ(onGoal->fresnelColor, kOnRim);
    EXPECT_EQ(offGoal->color, kOffColor);
    EXPECT_EQ(offGoal->fresnelColor, kOffRim);
    s.SettleIntro();
    EXPECT_EQ(Without(s.sounds, kMoveAndIntro), std::vector<SfxID>{}) << Names(s.sounds);
}

TEST(GoalGlow, PushesBetweenGoalsAndTilesSwitchTheGlowOnceEach) {
    struct Case {
        const char* name;
        const char* board;
        std::vector<SfxID> sounds;
        Rgba endColor;
    };
    // Each board is player, obstacle and landing cell, so one move to the right pushes the
    // obstacle from (1, 0) to (2, 0). A sound is due only when the goal state differs between
    // those two cells.
    const Case cases[] = {
        {"goal to goal: already on, no sound", "@*.", {}, kOnColor},
        {"goal to tile: unlocked", "@*-", {SfxID::TargetUnlocked}, kOffColor},
        {"tile to goal: locked", "@$.", {SfxID::TargetLocked}, kOnColor},
        {"tile to tile: nothing", "@$-", {}, kOffColor},
    };
    for (const Case& c : cases) {
        BoardScene s;
        s.Build(c.board);
        s.SettleIntro();
        // Drops what the entrance recorded.
        s.sounds.clear();
        GridMovement* obstacle = s.Jelly({1, 0});
        auto* effect = obstacle->GetBehaviour<JellyShaderEffect>();
        GridTile* landing = s.grid->GetTile({2, 0});
        const float restY = landing->object().position().y;
        // The tile goes down and comes back up, so its lowest height has to be collected frame by
        // frame; at the end it would show nothing.
        float lowest = restY;
        const double t0 = s.engine.time();
        s.Player()->MoveTo(Direction::Right);
        // Time ends this wait, not the frame limit: 2 s is about 120 frames at 60 per second, well
        // under 400.
        s.loop.RunUntil([&] {
            lowest = std::min(lowest, landing->object().position().y);
            return s.engine.time() - t0 > 2;  // the push, the dip, any fade and the squash are over
        }, 400);
        EXPECT_EQ(Without(s.sounds, kMoveAndIntro), c.sounds) << c.name << ": " << Names(s.sounds);
        EXPECT_EQ(effect->color, c.endColor) << c.name;
        EXPECT_NEAR(lowest, restY - 0.1f, 0.01f) << c.name << ": the landing tile dips";
        // A squash sets the time left to a positive value, which then counts down past zero.
        EXPECT_LT(effect->squashTimeLeft(), 0.0f) << c.name << ": squashed, and the squash has run out";
        // The player moved too, yet there is one report, as only the obstacle's landing is passed
        // to the hub.
        ASSERT_EQ(s.obstacleReports.size(), 1u) << c.name;
        EXPECT_EQ(s.obstacleReports[0], obstacle) << c.name;
    }
}

TEST(GoalGlow, AnObstacleLandingOnATileStillDippingLeavesItAtRest) {
    // A quick undo lands the obstacle back on the tile the player has just stepped onto, while it still dips.
    BoardScene s;
    s.Build("@*-");
    s.SettleIntro();
    GridTile* tile = s.grid->GetTile({2, 0});
    const float restY = tile->object().position().y;
    // The dip is started by hand, as if the player had just arrived, and four frames later the
    // tile is still on its way.
    tile->GetBehaviour<TileDip>()->push(&s.Player()->object());
    s.loop.Step(4);
    ASSERT_LT(tile->object().position().y, restY - 0.03f) << "the player's dip is under way";
    // The obstacle is only told that it landed; it does not really move. This starts a second dip
    // on a lowered tile, and a dip that took that height for its rest position would leave the
    // tile too low for good.
    s.Jelly({1, 0})->GetBehaviour<ObstacleChangedPositionTrigger>()->OnEndedMoving({2, 0});
    s.loop.Step(60);
    EXPECT_FLOAT_EQ(tile->object().position().y, restY) << "both dips over, the tile is back where it was built";
}

TEST(GoalGlow, FadeTakesItsTimeAndTheNewestFadeWins) {
    BoardScene s;
    s.Build("@*-");
    s.SettleIntro();
    auto* glow = s.Jelly({1, 0})->GetBehaviour<ObstacleChangedPositionTrigger>();
    auto* effect = s.Jelly({1, 0})->GetBehaviour<JellyShaderEffect>();
    // The trigger is called directly, so the fades can be spaced by frames instead of by real
    // moves. The calls come at 0, 0.1, 0.15 and 0.2 s, and since a fade lasts 0.25 s, each new one
    // starts while the earlier ones would still be running.
    glow->OnEndedMoving({2, 0});  // off: fading from the on colours
    s.loop.Step(6);               // 0.1 s of the 0.25 s fade
    EXPECT_NE(effect->color, kOnColor);
    EXPECT_NE(effect->color, kOffColor);
    glow->OnEndedMoving({1, 0});  // on
    s.loop.Step(3);
    glow->OnEndedMoving({2, 0});  // off
    s.loop.Step(3);
    glow->OnEndedMoving({1, 0});  // on again: three fades overlap
    // Half a second outlasts every fade, so the colours must be exactly those of the last call,
    // with no older fade writing over them.
    s.loop.Step(30);
    EXPECT_EQ(effect->color, kOnColor);
    EXPECT_EQ(effect->fresnelColor, kOnRim);
    // All four calls report to the hub, and as each one flips the goal state, each also plays a
    // sound.
    EXPECT_EQ(s.obstacleReports.size(), 4u);
    EXPECT_EQ(Without(s.sounds, kMoveAndIntro),
              (std::vector<SfxID>{SfxID::TargetUnlocked, SfxID::TargetLocked, SfxID::TargetUnlocked,
                                  SfxID::TargetLocked}));
}

TEST(GoalGlow, LandingWithoutATileTurnsOffAndSkipsTheDip) {
    BoardScene s;
    s.Build("@*");
    s.SettleIntro();
    auto* glow = s.Jelly({1, 0})->GetBehaviour<ObstacleChangedPositionTrigger>();
    auto* effect = s.Jelly({1, 0})->GetBehaviour<JellyShaderEffect>();
    const float squashBefore = effect->squashTimeLeft();
    // No tile exists at (5, 5), which counts as not being on a goal: the glow goes off with its
    // sound and the hub still hears of the landing, but there is nothing to dip.
    glow->OnEndedMoving({5, 5});
    EXPECT_FALSE(glow->isOn());
    EXPECT_EQ(Without(s.sounds, kMoveAndIntro), std::vector<SfxID>{SfxID::TargetUnlocked});
    EXPECT_LE(effect->squashTimeLeft(), squashBefore) << "no squash";
    EXPECT_EQ(s.obstacleReports.size(), 1u);
}

TEST(PlayerFeedback, MoveSoundsByDirection) {
    struct Case {
        Int2 d;
        std::optional<SfxID> sound;
    };
    // A positive step on either axis gives the normal sound, a negative one the reversed sound,
    // and no step gives none.
    for (Case c : {Case{{1, 0}, SfxID::MovePerformed}, Case{{-1, 0}, SfxID::MovePerformedReversed},
                   Case{{0, 1}, SfxID::MovePerformed}, Case{{0, -1}, SfxID::MovePerformedReversed},
                   Case{{0, 0}, std::nullopt}}) {
        EXPECT_EQ(PlayerCantMoveTrigger::MoveSound(c.d), c.sound) << test::Cell(c.d);
    }
}

TEST(PlayerFeedback, StepPlaysItsSoundDipsTheNewTileAndSquashes) {
    BoardScene s;
    s.Build("---\n-@-\n---");
    s.SettleIntro();
    s.sounds.clear();
    GridMovement* p = s.Player();
    auto* effect = p->GetBehaviour<JellyShaderEffect>();
    // Up leads from (1, 1) to (1, 0), a step of (0, -1), hence the reversed sound below.
    p->MoveTo(Direction::Up);
    // The wait stops on the frame in which the move ends. The checks depend on that: the dip is
    // still running and no time has been taken off the squash yet.
    ASSERT_TRUE(s.loop.RunUntil([&] { return !p->isMoving; }, 300));
    EXPECT_EQ(s.sounds, std::vector<SfxID>{SfxID::MovePerformedReversed});
    EXPECT_TRUE(s.grid->GetTile({1, 0})->GetBehaviour<TileDip>()->dipping()) << "the tile it landed on";
    EXPECT_FALSE(s.grid->GetTile({1, 1})->GetBehaviour<TileDip>()->dipping());
    EXPECT_FLOAT_EQ(effect->squashTimeLeft(), effect->squashDuration);
    EXPECT_TRUE(s.obstacleReports.empty()) << "the player's steps do not arm the win check";
}

TEST(PlayerFeedback, RefusalsPlayTheirErrorAndReachTheHub) {
    struct Case {
        const char* board;
        SfxID sound;
    };
    // The three boards are a missing tile, an obstacle with no tile behind it, and two obstacles
    // in a row. Only the last gets the sound for too many objects.
    for (Case c : {Case{"@", SfxID::Error}, Case{"@$", SfxID::Error}, Case{"@$$", SfxID::ErrorTooManyObjects}}) {
        BoardScene s;
        s.Build(c.board);
        s.SettleIntro();
        s.sounds.clear();
        GridMovement* p = s.Player();
        // No frame is stepped after this call, so the sound and the hub report must both happen
        // before MoveTo returns.
        EXPECT_FALSE(p->MoveTo(Direction::Right)) << c.board;
        EXPECT_EQ(s.sounds, std::vector<SfxID>{c.sound}) << c.board << ": " << Names(s.sounds);
        ASSERT_EQ(s.cantMoveReports.size(), 1u) << c.board;
        EXPECT_EQ(s.cantMoveReports[0], p) << c.board;
    }
}

TEST(Trail, EachStepLeavesAMarkThatFadesThenSwitchesOff) {
    BoardScene s;
    s.Build("@---");
    s.SettleIntro();
    const Rgba playerColor = s.Player()->GetBehaviour<JellyShaderEffect>()->color;
    Move{s}(Direction::Right);
    Move{s}(Direction::Right);
    std::vector<TrailObject*> marks;
    // The loop below pairs mark i with cell (i, 0), so it relies on the marks being found in the
    // order in which they were left.
    s.engine.FindAll(marks, true);
    ASSERT_EQ(marks.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        SceneObject& m = marks[size_t(i)]->object();
        Vec3 cell = s.grid->GridToWorldPoint({i, 0});
        EXPECT_NEAR(m.position().x, cell.x, 1e-5f) << "mark " << i << " on the cell left";
        EXPECT_NEAR(m.position().z, cell.z, 1e-5f) << "mark " << i;
        EXPECT_NEAR(m.position().y, TrailEffect::MARK_HEIGHT, 1e-5f);
        EXPECT_EQ(m.parent(), &s.spawner->object()) << "stays behind with the board";
        EXPECT_EQ(marks[size_t(i)]->color, playerColor);
        // The fallback of 99 is outside the accepted values, so a parameter that was never written
        // fails the check.
        float speed = marks[size_t(i)]->parameterSet().GetFloat("_RotationSpeed", 99);
        EXPECT_TRUE(speed == -1.0f || speed == 0.0f) << speed;
    }
    // The second mark is younger: its threshold trails the first's, and both run out and switch off.
    EXPECT_GT(marks[0]->parameterSet().GetFloat("_Threshold"), marks[1]->parameterSet().GetFloat("_Threshold"));
    // A second and a half is enough for both marks to reach the final threshold of 1.
    s.loop.Step(90);
    for (TrailObject* m : marks) {
        EXPECT_FALSE(m->object().activeSelf());
        EXPECT_EQ(m->parameterSet().GetFloat("_Threshold"), 1.0f);
        EXPECT_TRUE(m->IsAlive()) << "switched off, not destroyed";
    }
}

TEST(Trail, ThousandsOfStepsKeepTheSameNumberOfObjects) {
    BoardScene s;
    s.Build("@$--");
    s.SettleIntro();
    // Back and forth, pushing the obstacle one way and walking back: both jellies leave marks.
    size_t objects = 0, marks = 0;
    for (int step = 0; step < 3000; ++step) {
        GridMovement* p = s.Player();
        // Steps go in pairs: 0 and 1 right, 2 and 3 left, and so on. The first pair pushes the
        // obstacle from cell 1 to cell 3; after that the player walks between cells 0 and 2
        // without touching it.
        const bool out = (step / 2) % 2 == 0;
        ASSERT_TRUE(p->MoveTo(out ? Direction::Right : Direction::Left)) << "step " << step;
        ASSERT_TRUE(s.WaitIdle()) << "step " << step;
        // The counts are taken once marks have had time to fade and be used again. If each step
        // left a new object behind, the remaining 2959 steps would raise them.
        if (step == 40) {
            objects = s.engine.objectCount();
            std::vector<TrailObject*> all;
            s.engine.FindAll(all, true);
            marks = all.size();
        }
    }
    s.loop.Step(5);
    EXPECT_EQ(s.engine.objectCount(), objects);
    std::vector<TrailObject*> all;
    s.engine.FindAll(all, true);
    EXPECT_EQ(all.size(), marks);
    EXPECT_LE(marks, 24u) << "no more marks than fade at once";
}

TEST(Trail, RotationSpeedIsNeverPositive) {
    BoardScene s;
    s.Build("@-");
    int seen[3] = {0, 0, 0};
    for (int i = 0; i < 200; ++i) {
        // The mark is made straight from the template without a move, and one frame lets it set
        // its parameters.
        SceneObject* mark = s.engine.Instantiate(s.trail, &s.spawner->object());
        s.loop.Step();
        float v = mark->GetBehaviour<TrailObject>()->parameterSet().GetFloat("_RotationSpeed", 99);
        ASSERT_TRUE(v == -1.0f || v == 0.0f) << v;
        // Speed -1 counts in slot 0 and speed 0 in slot 1. The assertion above keeps other values
        // from being used as an index.
        ++seen[int(v) + 1];
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

}  // namespace
}  // namespace sq
