// The level builder: objects on their cells with the right shapes, goals as two objects, the entrance wave's
// delays and order, the grow-in's timing, and the two level-end animations and the tile dip.
#include <gtest/gtest.h>

#include <cmath>

#include "board/spawner_support.h"

namespace sq {
namespace {

using test::BoardScene;
using test::Cell;
using test::Scale;



// Everything here is checked before the loop takes a step, so positions, shapes and scales are
// what Build itself leaves, not what the entrance wave later makes of them.
TEST(SpawnerBuild, PutsEveryEntityOnItsCellWithItsShape) {
    BoardScene s;
    // Row 0: a run of three; row 1: a goal under the middle with an obstacle on it; the player on the left end.
    s.Build("@--\n #*");
    struct Expect {
        Int2 cell;
        const char* shape;
    };
    // Left is x - 1 and up is y - 1 by grid index; a goal's tile is a child of the goal object.
    for (Expect e : {Expect{{0, 0}, "tileL"}, Expect{{1, 0}, "tileM"}, Expect{{2, 0}, "tileUR"},
                     Expect{{2, 1}, "tileD"}}) {
        // The shape follows the edge neighbours: (0, 0) has only a right one and gets tileL, (2,
        // 0) has left and down and gets tileUR, (2, 1) has only the one above it and gets tileD.
        GridTile* tile = s.grid->GetTile(e.cell);
        ASSERT_NE(tile, nullptr) << Cell(e.cell);
        EXPECT_EQ(tile->object().name(), e.shape) << Cell(e.cell);
        Vec3 at = tile->object().position();
        Vec3 want = s.grid->GridToWorldPoint(e.cell);
        EXPECT_NEAR(glm::length(at - want), 0.0f, 1e-5f) << Cell(e.cell);
    }
    EXPECT_EQ(s.grid->GetTile({1, 1}), nullptr) << "a wall cell stays empty";

    GridTile* goalTile = s.grid->GetTile({2, 1});
    EXPECT_EQ(goalTile->type, LevelEntityType::Goal);
    SceneObject* goalObject = goalTile->object().parent();
    ASSERT_NE(goalObject, nullptr);
    EXPECT_EQ(goalObject->name(), "goal");
    EXPECT_EQ(goalTile->GetBehaviour<GridTileLooks>()->goalObject.Get(), goalObject);
    // A goal's outro has to move the parent, because animating the tile child alone would leave
    // the goal object where it is. A plain tile is its own target.
    EXPECT_EQ(s.spawner->OutroTarget(*goalTile), goalObject);
    EXPECT_EQ(s.spawner->OutroTarget(*s.grid->GetTile({0, 0})), &s.grid->GetTile({0, 0})->object());

    GridMovement* player = s.Jelly({0, 0});
    GridMovement* obstacle = s.Jelly({2, 1});
    ASSERT_NE(player, nullptr);
    ASSERT_NE(obstacle, nullptr);
    EXPECT_EQ(player->type, LevelEntityType::Player);
    EXPECT_EQ(obstacle->type, LevelEntityType::Obstacle);
    EXPECT_NEAR(player->object().position().y, TileDip::REST_HEIGHT, 1e-5f) << "raised by offsetY";
    EXPECT_EQ(player->object().parent(), &s.spawner->object());
    // The grow-in has not had a step yet, so the jelly is still at scale 0.
    EXPECT_EQ(Scale(player->object()), 0.0f);

    // Faces come from the registered grid, the goal's tile included: (2, 0) has its down neighbour (the goal).
    const TileCoords& coords = s.grid->GetTile({2, 0})->GetBehaviour<GridTileLooks>()->tileCoords;
    // Left and down give the main cell (0, 2). Only slot 0 is compared, since the later slots
    // depend on the diagonals, which this call passes as absent.
    EXPECT_TRUE(coords[0] == GetTileCoordByCousins(true, false, false, true, false, false, false, false)[0]);
}

TEST(SpawnerBuild, SkipsEntitiesWithoutATemplateButCountsThemInTheBounds) {
    BoardScene s;
    // The None entity at x = 6 stretches the range: (6 - 2) / 2 = 2, where the two tiles alone
    // would give (4 - 2) / 2 = 1 and the midpoint would be 4.
    std::vector<LevelEntity> entities = {
        {{2, 0}, LevelEntityType::Tile},
        {{6, 0}, LevelEntityType::None},
        {{4, 0}, LevelEntityType::Tile},
    };
    s.Build(entities);
    EXPECT_EQ(s.spawner->centerX(), 2) << "half the x range, not its midpoint";
    int tiles = 0;
    s.grid->EnumerateTiles([&](GridTile&) { ++tiles; });
    EXPECT_EQ(tiles, 2);
    EXPECT_EQ(s.spawner->object().children().size(), 2u);

    BoardScene noGoal;
    noGoal.Build(std::vector<LevelEntity>{{{0, 0}, LevelEntityType::Goal}});
    EXPECT_NE(noGoal.grid->GetTile({0, 0}), nullptr);
    Level lone;
    lone.entities = {{{1, 0}, LevelEntityType::Goal}};
    // The first build shows that a goal normally yields a tile; here null is passed instead of the
    // templates, so the empty cell (1, 0) is due to that and not to the lone goal.
    noGoal.spawner->BuildLevel(lone, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(noGoal.grid->GetTile({1, 0}), nullptr) << "without a goal template the goal is skipped";
}

// Both cases hold the same nine cells and differ only in list order. Listed from y = 0, the first
// tile already has the largest delay, 0.15, and the running maximum keeps all later ones there.
// Listed from y = 2, the delay climbs by 0.05 with each row.
TEST(SpawnerWave, DelaysFollowTheDistanceRuleAsARunningMaximum) {
    struct Case {
        const char* name;
        std::vector<Int2> order;
        std::vector<float> delays;
    };
    std::vector<Int2> rowsFromTop, rowsFromBottom;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) rowsFromTop.push_back({x, y});
    for (int y = 2; y >= 0; --y)
        for (int x = 0; x < 3; ++x) rowsFromBottom.push_back({x, y});
    const std::vector<Case> cases = {
        {"rows from y = 0", rowsFromTop, std::vector<float>(9, 0.15f)},
        {"rows from y = 2", rowsFromBottom, {0.05f, 0.05f, 0.05f, 0.10f, 0.10f, 0.10f, 0.15f, 0.15f, 0.15f}},
    };
    for (const Case& c : cases) {
        BoardScene s;
        std::vector<LevelEntity> entities;
        for (Int2 cell : c.order) entities.push_back({cell, LevelEntityType::Tile});
        s.Build(entities);
        // The sizes must match before the loop below indexes both lists together.
        ASSERT_EQ(s.spawner->tileDelays().size(), c.delays.size()) << c.name;
        for (size_t i = 0; i < c.delays.size(); ++i)
            EXPECT_NEAR(s.spawner->tileDelays()[i], c.delays[i], 1e-6f) << c.name << ", tile " << i;
        EXPECT_EQ(s.spawner->centerX(), 1);
        EXPECT_EQ(s.spawner->maxY(), 2);
    }
}

// Follows the chain of waits: the last tile starts at 0.1 s, the sound plays then, and only from
// that moment do the jellies count their own 0.1 s, so they show up at about 0.2 s.
TEST(SpawnerWave, JelliesGrowInAfterTheLastTileWithTheIntroSound) {
    BoardScene s;
    // Tiles x 0..2 on rows 0 and 1; CenterX 1, MaxY 1; the last listed tile starts at 0.1 s.
    s.Build("@-$\n---");
    GridMovement* player = s.Player();
    GridMovement* obstacle = s.Jelly({2, 0});
    const double start = s.engine.time();
    EXPECT_NEAR(s.spawner->lastTileDelay(), 0.1f, 1e-6f);

    // -1 means not seen yet; each time is written once, on the first step where the scale is above
    // 0.
    double playerSeen = -1, obstacleSeen = -1;
    s.loop.RunUntil([&] {
        if (playerSeen < 0 && Scale(player->object()) > 0) playerSeen = s.engine.time() - start;
        if (obstacleSeen < 0 && Scale(obstacle->object()) > 0) obstacleSeen = s.engine.time() - start;
        return playerSeen >= 0 && obstacleSeen >= 0;
    }, 300);
    // A fatal check, because soundTimes[0] is read next and needs a sound to have been played.
    ASSERT_EQ(s.sounds, std::vector<SfxID>{SfxID::AnimationIntro});
    const double step = s.loop.step();
    EXPECT_NEAR(s.soundTimes[0] - start, 0.1, step + 1e-9) << "played when the last tile starts";
    // Jelly delays from the same rule: player (0, 0) 0.1, obstacle (2, 0) 0.1, measured from the sound.
    EXPECT_NEAR(playerSeen, 0.1 + 0.1, 2 * step);
    // Two steps of tolerance, one for each of the two waits, as each can end only on a step.
    EXPECT_NEAR(obstacleSeen, 0.1 + 0.1, 2 * step);
    s.SettleIntro();
    EXPECT_EQ(Scale(player->object()), 1.0f);
    EXPECT_EQ(Scale(s.grid->GetTile({1, 1})->object()), 1.0f);
}

TEST(SpawnerWave, EmptyLevelStillPlaysTheIntroSoundOnce) {
    BoardScene s;
    s.Build(std::vector<LevelEntity>{});
    EXPECT_EQ(s.spawner->centerX(), -1000);
    EXPECT_EQ(s.spawner->maxY(), -1000);
    // Ten steps leave room for a second sound to show up, so the single entry proves it is played
    // once and not on each step.
    s.loop.Step(10);
    EXPECT_EQ(s.sounds, std::vector<SfxID>{SfxID::AnimationIntro});
}

// The wait of 0.2 s and the growth of 0.75 s add up to the 0.95 s checked at the end.
TEST(SpawnerAnimations, GrowInWaitsThenFollowsTheCurveAndEndsAtOne) {
    BoardScene s;
    s.spawner->introScaleCurve = Curve::Linear(0.3f, 0.6f);  // end value not 1: the grow-in still ends at 1
    SceneObject* go = s.engine.CreateObject("thing");
    const double start = s.engine.time();
    s.spawner->StartTask(s.spawner->waitAndAnimateIntro(0.2f, 0.75f, go));
    // The task hides the object as soon as it starts, before any step; otherwise it would be
    // visible during the wait.
    EXPECT_EQ(Scale(*go), 0.0f);
    std::vector<std::pair<double, float>> trace;
    // The curve never goes above 0.6, so a scale of exactly 1 can come only from the final
    // assignment, and stopping on it marks the end of the animation.
    s.loop.RunUntil([&] {
        trace.push_back({s.engine.time() - start, Scale(*go)});
        return Scale(*go) == 1.0f;
    }, 200);
    ASSERT_FALSE(trace.empty());
    double firstShown = -1;
    for (auto [t, v] : trace) {
        if (t < 0.2 - 1e-9) { EXPECT_EQ(v, 0.0f) << "at " << t; }
        if (firstShown < 0 && v > 0) {
            firstShown = t;
            EXPECT_NEAR(v, 0.3f, 1e-6f) << "curve(0) on the first step after the wait";
        }
    }
    EXPECT_NEAR(firstShown, 0.2, s.loop.step() + 1e-9);
    EXPECT_NEAR(trace.back().first, 0.95, 2 * s.loop.step());
}

TEST(SpawnerAnimations, ShrinkOutEndsAtExactlyNothing) {
    BoardScene s;
    s.spawner->introScaleCurve = Curve::Linear(0.1f, 0.9f);
    SceneObject* go = s.engine.CreateObject("tile");
    // Starting at half size makes the next check meaningful: full size must be set by the task,
    // not left over.
    go->SetLocalScale({0.5f, 0.5f, 0.5f});
    s.spawner->StartTask(s.spawner->waitAndAnimateOutro2(0.1f, 0.75f, go));
    EXPECT_EQ(Scale(*go), 1.0f) << "full size at once";
    // Three steps are 0.05 s at 60 steps a second, still inside the 0.1 s wait.
    s.loop.Step(3);
    EXPECT_EQ(Scale(*go), 1.0f) << "still waiting";
    // One more second is well past 0.1 + 0.75 s. Neither end of the curve is 0, so the exact zero
    // must be set when the shrinking ends.
    s.loop.Step(60);
    EXPECT_EQ(go->localScale(), Vec3(0, 0, 0));
}

TEST(SpawnerAnimations, LeapStretchesAtMidFlightAndRises) {
    BoardScene s;
    SceneObject* go = s.engine.CreateObject("jelly");
    go->SetLocalPosition({1, 0.5f, 2});
    const double start = s.engine.time();
    s.spawner->StartTask(s.spawner->waitAndAnimateOutro(0.0f, 1.5f, go));
    // Extremes over the whole flight: tallest keeps the largest y scale and widest the smallest x
    // scale, so 4 and 0.5 describe a jelly drawn long and thin.
    float widest = 1, tallest = 1;
    double riseStarted = -1;
    s.loop.RunUntil([&] {
        tallest = std::max(tallest, go->localScale().y);
        widest = std::min(widest, go->localScale().x);
        if (riseStarted < 0 && go->localPosition().y > 0.5f) riseStarted = s.engine.time() - start;
        // Runs a second past the 1.5 s given to the task, so the checks after the loop see the
        // final state.
        return s.engine.time() - start > 2.5;
    }, 400);
    EXPECT_NEAR(tallest, 4.0f, 0.01f);
    EXPECT_NEAR(widest, 0.5f, 0.01f);
    EXPECT_NEAR(riseStarted, 0.4, 2 * s.loop.step());
    EXPECT_EQ(go->localScale(), Vec3(1, 1, 1));
    // The jelly ends just under or at 30 above its starting height of 0.5, with its scale back to
    // 1 and x unchanged.
    EXPECT_GT(go->localPosition().y, 0.5f + 29.9f);
    EXPECT_LE(go->localPosition().y, 0.5f + 30.0f);
    EXPECT_EQ(go->localPosition().x, 1.0f);
}

TEST(TileDipTest, DipsTheTileAndCarriesTheJellyAndRestartsWhenPushedAgain) {
    BoardScene s;
    s.Build("@-");
    // The entrance must be over first, so that nothing but the dip moves the tile and the jelly.
    s.SettleIntro();
    GridTile* tile = s.grid->GetTile({0, 0});
    auto* dip = tile->GetBehaviour<TileDip>();
    SceneObject& jelly = s.Player()->object();
    const Vec3 rest = tile->object().position();

    dip->push(&jelly);
    EXPECT_NEAR(jelly.position().y, TileDip::REST_HEIGHT, 1e-6f);
    float lowestTile = rest.y, lowestJelly = TileDip::REST_HEIGHT;
    // Eight steps are 0.133 s, just past the middle at 0.125 s, so the lowest point of 0.1 has
    // been passed when the minima are compared.
    for (int i = 0; i < 8; ++i) {  // about half the 0.25 s dip
        s.loop.Step();
        lowestTile = std::min(lowestTile, tile->object().position().y);
        lowestJelly = std::min(lowestJelly, jelly.position().y);
    }
    EXPECT_NEAR(lowestTile, rest.y - 0.1f, 0.002f);
    EXPECT_NEAR(lowestJelly, TileDip::REST_HEIGHT - 0.1f, 0.002f);

    // Half done: a second push puts the tile back and starts a full dip again.
    dip->push(&jelly);
    // Checked before another step: push itself restores the rest heights, so repeated pushes
    // cannot sink the tile further and further.
    EXPECT_NEAR(tile->object().position().y, rest.y, 1e-6f);
    EXPECT_NEAR(jelly.position().y, TileDip::REST_HEIGHT, 1e-6f);
    int frames = 0;
    // The comma expression counts a frame on each call. A dip that merely went on would end after
    // about 7 more frames; a restarted one takes 0.25 * 60 = 15.
    s.loop.RunUntil([&] { return ++frames, !dip->dipping(); }, 100);
    EXPECT_NEAR(frames, 0.25 * 60, 2) << "a full dip after the restart";
    // Exact equality, so no rounding error is left behind for the next dip to add to.
    EXPECT_EQ(tile->object().position(), rest);
    EXPECT_NEAR(jelly.position().y, TileDip::REST_HEIGHT, 1e-6f);
}

}  // namespace
}  // namespace sq
