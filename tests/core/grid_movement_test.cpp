// Grid movement on the real grid in the headless loop: the rule table, listener order, timing to the frame,
// the hop and the roll, and the grid's own queries.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/grid/grid_movement.h"
#include "core/grid/headless_board.h"
#include "core/grid/level_grid.h"
#include "core/level/board_text.h"
#include "core/rules/lurd.h"
#include "platform/base/log.h"

namespace sq {
namespace {

// Drives GridMovement on a real LevelGrid with hand-stepped frames, and checks it through board
// text, recorded events and exact frame numbers. A request is judged at once: a refusal changes
// nothing, while an accepted step enters the rule board and its history immediately. The grid's
// entity map follows a frame after the animation ends. Many tests probe that gap between the two
// records. The last fixture drops the headless board and works on a bare LevelGrid to pin its
// lookups, enumeration order and height handling.
Level FromText(const std::string& text) {
    Level level;
    std::string error;
    EXPECT_TRUE(ParseBoardText(text, &level.entities, &error)) << error;
    return level;
}

// Plays LURD through GridMovement: the board text afterwards, or the refusal / case mismatch.
std::string PlayOnGrid(const std::string& board, const std::string& lurd) {
    Engine engine;
    // Steps last 0.1 s at 60 frames a second; only the outcome matters here, not the timing.
    HeadlessBoard b(engine, FromText(board), {0.1f, 0.5f, 1.0 / 60.0, 10000});
    LurdParseResult moves = ParseLurd(lurd);
    for (size_t i = 0; i < moves.steps.size(); ++i) {
        StepReport r = b.Request(moves.steps[i].direction);
        // The first problem ends the play, with steps counted from 1. A refusal is tested before
        // the push flag, because a step that never started cannot be compared with its letter.
        if (!r.started) return std::string("refused ") + StuckTypeName(r.stuck) + " at step " + std::to_string(i + 1);
        // An uppercase letter claims a push and a lowercase one a plain walk. On "@$-" the move
        // "r" does run, but it pushes, so it is reported as a mismatch.
        if (r.pushed != moves.steps[i].push) return "case mismatch at step " + std::to_string(i + 1);
        if (!r.finished) return "never ended at step " + std::to_string(i + 1);
    }
    return b.ToText();
}

TEST(GridMovementRules, TableOfBoards) {
    struct Case { const char* name; const char* board; const char* lurd; const char* expected; };
    // In the boards, - is floor and a space is no tile. So "@ -" refuses the player itself with
    // NoTile, while "@$" has nothing behind the jelly and gives NoTileForNextObject. Two jellies
    // in a row are TooManyObjects, even with a free goal behind them.
    const Case cases[] = {
        {"free step", "@-.", "r", "-@."},
        {"free step down", "@\n-", "d", "-\n@"},
        {"push", "@$-", "R", "-@$"},
        {"push onto goal", "@$.", "R", "-@*"},
        {"push up", "-\n$\n@", "U", "$\n@\n-"},
        {"refused into no tile", "@ -", "r", "refused NoTile at step 1"},
        {"obstacle into no tile", "@$", "R", "refused NoTileForNextObject at step 1"},
        {"obstacle into another jelly", "@$$-", "R", "refused TooManyObjects at step 1"},
        {"push chain of two refused", "@$$.", "R", "refused TooManyObjects at step 1"},
        {"walk, push, push", "@-$--", "rRR", "---@$"},
        {"lowercase that pushes", "@$-", "r", "case mismatch at step 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayOnGrid(c.board, c.lurd), c.expected) << c.name << "\nboard:\n" << c.board << "\nmoves: " << c.lurd;
}

// Turns events into text lines that carry the frame they fired in, so one string comparison checks
// order, arguments and timing together.
struct GridTest : ::testing::Test {
    Engine engine;
    // Quarter-second frames and a one-second step: every sum is exact, so frame numbers are exact.
    HeadlessBoardOptions options{1.0f, 0.5f, 0.25, 1000};
    std::vector<std::string> events;

    void Listen(GridMovement* m, const std::string& who) {
        // Captures this and reads the frame count when the event fires, not when the listener is
        // added.
        auto at = [this] { return "@" + std::to_string(engine.frameCount()); };
        auto cell = [](Int2 c) { return "(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")"; };
        // The lambdas copy who, cell and at, because they run long after Listen has returned.
        m->onStarted.Add([=, this](Int2 d) { events.push_back(who + " started " + cell(d) + at()); }, m);
        m->onMoved.Add([=, this](Int2 d) { events.push_back(who + " moved " + cell(d) + at()); }, m);
        m->onEnded.Add([=, this](Int2 c) { events.push_back(who + " ended " + cell(c) + at()); }, m);
        m->onStuck.Add([=, this](Int2 d) { events.push_back(who + " stuck " + cell(d) + at()); }, m);
        m->onStuckExtra.Add(
            [=, this](StuckData s) { events.push_back(who + " stuckExtra " + StuckTypeName(s.stuckType) + at()); }, m);
    }
    static std::string Join(const std::vector<std::string>& v) {
        std::string out;
        for (const auto& s : v) out += s + "\n";
        return out;
    }
};

TEST_F(GridTest, ListenerOrderForAStepAPushAndARefusal) {
    HeadlessBoard b(engine, FromText("@$-."), options);
    GridMovement* player = b.player();
    GridMovement* box = b.obstacles()[0];
    Listen(player, "player");
    Listen(box, "box");

    ASSERT_TRUE(player->MoveTo(Direction::Right));
    b.loop().RunUntil([&] { return !player->isMoving; });
    // The request starts both jellies in frame 0, the pushed one first. One second at 0.25 s a
    // frame takes 4 frames, and the grid update comes in frame 5. There the box finishes
    // completely before the player, so it has left its cell when the player enters. Started and
    // moved carry the offset, ended carries the cell reached.
    EXPECT_EQ(Join(events),
              "box started (1,0)@0\nplayer started (1,0)@0\n"
              "box moved (1,0)@5\nbox ended (2,0)@5\nplayer moved (1,0)@5\nplayer ended (1,0)@5\n");
    events.clear();

    // Now "-@$.": a walk back, then a refusal at the edge.
    ASSERT_TRUE(player->MoveTo(Direction::Left));
    b.loop().RunUntil([&] { return !player->isMoving; });
    // A refused request raises both stuck events inside the call, in the current frame, and no
    // started event.
    EXPECT_FALSE(player->MoveTo(Direction::Left));
    EXPECT_EQ(Join(events),
              "player started (-1,0)@5\nplayer moved (-1,0)@10\nplayer ended (0,0)@10\n"
              "player stuck (-1,0)@10\nplayer stuckExtra NoTile@10\n");
}

TEST_F(GridTest, GridChangesOneFrameAfterTheAnimation) {
    HeadlessBoard b(engine, FromText("@-"), options);
    GridMovement* player = b.player();
    ASSERT_TRUE(player->MoveTo(Direction::Right));
    // The rule board and the grid's entity map are separate records: the first changes with the
    // request, the second when the step lands.
    EXPECT_EQ(b.grid().board().state().Player(), Int2(1, 0)) << "the board holds the step from the request";
    EXPECT_EQ(b.grid().board().history().ToLurd(), "r");
    Vec3 end = b.grid().GridToWorldPoint({1, 0});
    for (int frame = 1; frame <= 5; ++frame) {
        b.loop().Step();
        EXPECT_EQ(b.grid().board().state().Player(), Int2(1, 0)) << "frame " << frame;
        // Frames 1 to 4 play the animation. In frame 5 the map entry moves from (0, 0) to (1, 0)
        // and isMoving drops, both together.
        bool updated = frame >= 5;
        EXPECT_EQ(b.grid().GetEntity({0, 0}) == player, !updated) << "frame " << frame;
        EXPECT_EQ(b.grid().GetEntity({1, 0}) == player, updated) << "frame " << frame;
        EXPECT_EQ(player->isMoving, !updated) << "frame " << frame;
        // Four frames of 0.25 s make the full second, so the object already stands at its target
        // while the map still holds the old cell.
        if (frame == 4) {
            EXPECT_NEAR(player->object().position().x, end.x, 1e-5) << "the animation has ended by frame 4";
        }
    }
    EXPECT_EQ(player->X, 1);
}

TEST_F(GridTest, ZeroMoveTimeStillUpdatesTheGridAFrameLater) {
    options.moveTime = 0;
    HeadlessBoard b(engine, FromText("@-"), options);
    ASSERT_TRUE(b.player()->MoveTo(Direction::Right));
    EXPECT_NEAR(b.player()->object().position().x, -1.0f, 1e-6) << "jumps to the end at once";
    // Even without an animation the map entry waits for the next frame, so callers cannot rely on
    // it right after MoveTo.
    EXPECT_EQ(b.grid().GetEntity({0, 0}), b.player());
    b.loop().Step();
    EXPECT_EQ(b.grid().GetEntity({1, 0}), b.player());
    EXPECT_FALSE(b.player()->isMoving);
}

TEST_F(GridTest, HopPeaksAtMidStepAndTheRollIsUndone) {
    for (Direction d : kAllDirections) {
        Engine e;
        // A 1 s step in frames of 0.01 s gives about a hundred samples, fine enough to find the
        // peak and the largest roll.
        HeadlessBoard b(e, FromText("---\n-@-\n---"), {1.0f, 0.5f, 0.01, 1000});
        GridMovement* player = b.player();
        // Starts from a turned pose, so a step that ended by resetting the rotation to zero would
        // be caught.
        player->object().SetEulerAngles({0, 30, 0});
        Quat before = player->object().rotation();
        ASSERT_TRUE(player->MoveTo(d));
        EXPECT_NEAR(player->object().position().y, 0.5f, 1e-5) << "starts at offsetY";
        float peak = 0, peakAt = 0, maxAngle = 0;
        float elapsed = 0;
        while (player->isMoving) {
            b.loop().Step();
            elapsed += 0.01f;
            float y = player->object().position().y;
            if (y > peak) peak = y, peakAt = elapsed;
            // A quaternion and its negative are the same rotation, hence the absolute value.
            float dot = std::fabs(glm::dot(player->object().rotation(), before));
            // The angle between two rotations is 2 * acos(dot). Rounding can push the dot product
            // just above 1, where acos has no result, so it is capped.
            maxAngle = std::max(maxAngle, glm::degrees(2 * std::acos(std::min(1.0f, dot))));
        }
        // The hop rises to 1.4 times offsetY: 0.5 * 1.4 = 0.7.
        EXPECT_NEAR(peak, 0.5f * 1.4f, 1e-3) << "direction " << DirectionName(d);
        EXPECT_NEAR(peakAt, 0.5f, 0.02f);
        EXPECT_NEAR(player->object().position().y, 0.5f, 1e-5) << "ends at offsetY";
        EXPECT_GT(maxAngle, 85.0f) << "rolls close to a quarter turn before the end";
        // The roll is about a quarter turn and is undone on landing, so a sample well past 90
        // degrees would mean it overshot.
        EXPECT_LT(maxAngle, 91.0f) << "direction " << DirectionName(d);
        EXPECT_NEAR(std::fabs(glm::dot(player->object().rotation(), before)), 1.0f, 1e-5) << "ends unrolled";
    }
}

TEST_F(GridTest, RequestWhileMovingIsRefusedSilently) {
    HeadlessBoard b(engine, FromText("@--"), options);
    Listen(b.player(), "player");
    ASSERT_TRUE(b.player()->MoveTo(Direction::Right));
    // Two of the five frames have passed, so the step is still under way when the next requests
    // come.
    b.loop().Step(2);
    // Drops the started line of the first step; anything recorded after this must come from the
    // refused requests.
    events.clear();
    EXPECT_FALSE(b.player()->MoveTo(Direction::Right));
    EXPECT_FALSE(b.player()->MoveTo(Direction::Left));
    EXPECT_TRUE(events.empty()) << Join(events);
}

// A request names one of the four directions; a grid offset such as (-5, 0) is no request at all.
static_assert(!std::is_invocable_v<decltype(&GridMovement::MoveTo), GridMovement&, Int2>);
// Keeps the assertion above meaningful: it would also hold if MoveTo could not be called with
// anything.
static_assert(std::is_invocable_v<decltype(&GridMovement::MoveTo), GridMovement&, Direction>);

TEST_F(GridTest, NamedRequestsKeepTheGamesDirections) {
    struct Case { void (GridMovement::*request)(); Int2 cell; };
    // The named requests run opposite to the Direction values: from (1, 1), MoveLeft ends at (2,
    // 1), while Direction::Left lowers x. Swapping them to match the names would break callers.
    const Case cases[] = {{&GridMovement::MoveLeft, {2, 1}}, {&GridMovement::MoveRight, {0, 1}},
                          {&GridMovement::MoveUp, {1, 2}}, {&GridMovement::MoveDown, {1, 0}}};
    for (const Case& c : cases) {
        Engine e;
        HeadlessBoard b(e, FromText("---\n-@-\n---"), options);
        (b.player()->*c.request)();
        b.loop().RunUntil([&] { return !b.player()->isMoving; });
        EXPECT_EQ(b.player()->cell(), c.cell);
    }
}

TEST_F(GridTest, PlainEntitiesAndDestroyedObjects) {
    // A plain entity that cannot move: no obstacle ahead, but it blocks a push onto its cell.
    {
        HeadlessBoard b(engine, FromText("@---"), options);
        SceneObject* o = engine.CreateObject("rock", &b.root());
        auto* rock = o->AddBehaviour<GridEntity>();
        // Overwrites nothing but the free cell ahead; the rock has no GridMovement and so cannot
        // be pushed or walk away.
        b.grid().SetEntity({1, 0}, rock);
        EXPECT_TRUE(b.Request(Direction::Right).started) << "walks onto a plain entity's cell";
        // Landing replaces the rock's entry, so the map now knows only the player at this cell.
        EXPECT_EQ(b.grid().GetEntity({1, 0}), b.player());
    }
    {
        Engine e;
        HeadlessBoard b(e, FromText("@$--"), options);
        auto* rock = e.CreateObject("rock", &b.root())->AddBehaviour<GridEntity>();
        b.grid().SetEntity({2, 0}, rock);
        // The jelly could move, but the cell behind it is taken by the rock. Any entity there
        // blocks a push, whether or not it could move itself.
        StepReport r = b.Request(Direction::Right);
        EXPECT_FALSE(r.started);
        EXPECT_EQ(r.stuck, StuckType::TooManyObjects);
    }
    {
        Engine e;
        HeadlessBoard b(e, FromText("@$--"), options);
        // Destroys the object without telling the grid, whose entry must then count as empty by
        // itself.
        b.grid().GetTile({2, 0})->object().Destroy();
        EXPECT_EQ(b.Request(Direction::Right).stuck, StuckType::NoTileForNextObject) << "a destroyed tile is no tile";
        b.obstacles()[0]->object().Destroy();
        EXPECT_TRUE(b.Request(Direction::Right).started) << "a destroyed jelly is an empty cell";
        // The player now stands at (1, 0), and the cell ahead is the one whose tile was destroyed.
        EXPECT_FALSE(b.Request(Direction::Right).started);
    }
}

TEST_F(GridTest, PlayerStepsGoIntoTheMoveHistoryAndTheLog) {
    LogCapture log;
    HeadlessBoard b(engine, FromText("@-$-."), options);
    // Walks to (1, 0), pushes the jelly from 2 to 3 and then to the goal at 4, and steps back.
    // That makes four moves, two of them pushes.
    for (Direction d : {Direction::Right, Direction::Right, Direction::Right, Direction::Left}) b.Request(d);
    EXPECT_EQ(b.grid().board().history().ToLurd(), "rRRl");
    EXPECT_EQ(b.grid().board().history().Moves(), 4u);
    EXPECT_EQ(b.grid().board().history().Pushes(), 2u);
    EXPECT_TRUE(log.Contains("Entity Player moved from (0, 0) to (1, 0) by (1, 0)"));
    EXPECT_TRUE(log.Contains("Entity Obstacle (2, 0) moved from (2, 0) to (3, 0) by (1, 0)"));
    // Walking away from the jelly does not undo the win, which depends on the goals alone.
    EXPECT_TRUE(b.IsWon());
}

TEST_F(GridTest, DeactivatedMidStepCanMoveAgain) {
    HeadlessBoard b(engine, FromText("@--"), options);
    GridMovement* p = b.player();
    Vec3 start = p->object().position();
    ASSERT_TRUE(p->MoveTo(Direction::Right));
    b.loop().Step(2);
    // Two frames into a five-frame step. Deactivation has to undo the step in the rule board at
    // once, or that would disagree with the entity map from then on.
    p->object().SetActive(false);
    EXPECT_EQ(b.grid().board().state().Player(), Int2(0, 0)) << "the abandoned step is taken back on the board";
    EXPECT_TRUE(b.grid().board().history().Empty());
    // Ten frames are more than the step had left, so a step that was merely paused would have
    // landed by now.
    b.loop().Step(10);
    p->object().SetActive(true);
    EXPECT_FALSE(p->isMoving);
    EXPECT_NEAR(glm::distance(p->object().position(), start), 0.0f, 1e-5);
    EXPECT_EQ(b.grid().GetEntity({0, 0}), p);
    // A leftover isMoving flag would make this request fail silently.
    EXPECT_TRUE(b.Request(Direction::Right).finished);
    EXPECT_EQ(p->cell(), Int2(1, 0));
}

// A bare grid without rule board or player. The members build on each other, so engine, root and
// grid must stay declared in this order.
struct LevelGridTest : ::testing::Test {
    Engine engine;
    SceneObject* root = engine.CreateObject("grid");
    LevelGrid* grid = root->AddBehaviour<LevelGrid>();
    GridTile* Tile(Int2 c, LevelEntityType t = LevelEntityType::Tile) {
        auto* tile = engine.CreateObject("t", root)->AddBehaviour<GridTile>();
        tile->type = t;
        grid->SetTile(c, tile);
        return tile;
    }
    GridMovement* Jelly(Int2 c, LevelEntityType t = LevelEntityType::Obstacle) {
        auto* j = engine.CreateObject("j", root)->AddBehaviour<GridMovement>();
        j->type = t;
        // Must be set before SetEntity, which raises the object by this amount.
        j->offsetY = 0.5f;
        grid->SetEntity(c, j);
        return j;
    }
};

TEST_F(LevelGridTest, QueriesAndEnumerationOrder) {
    Tile({3, 1});
    Tile({1, 5});
    Tile({3, -2}, LevelEntityType::Goal);
    Tile({1, 0});
    EXPECT_EQ(grid->GetTile(7, 1), nullptr) << "x never written";
    EXPECT_EQ(grid->GetTile(3, 7), nullptr) << "x known, y not";
    std::vector<Int2> order;
    grid->EnumerateTiles([&](GridTile& t) { order.push_back({t.X, t.Y}); });
    // Columns come in the order their x was first written, and cells within a column in the order
    // they were added. So (3, -2) precedes (1, 5) although it was set later, and nothing is
    // sorted.
    std::vector<Int2> expected = {{3, 1}, {3, -2}, {1, 5}, {1, 0}};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(grid->GoalCount(), 1);

    root->SetLocalPosition({0, 0, 0});
    Vec3 w = grid->GridToWorldPoint({2, 3});
    EXPECT_EQ(w, Vec3(-2, 0, 3));
    grid->size = 2;
    root->SetLocalPosition({1, 0, 0});
    // Grid x runs along negative world x and grid y along z, scaled by size and then shifted by
    // the root: 1 - 2 * 2 = -3 and 3 * 2 = 6.
    EXPECT_EQ(grid->GridToWorldPoint({2, 3}), Vec3(-3, 0, 6));
}

TEST_F(LevelGridTest, SetEntityPosAndClear) {
    Tile({0, 0});
    GridTile* goal = Tile({1, 0}, LevelEntityType::Goal);
    GridMovement* a = Jelly({0, 0});
    EXPECT_FLOAT_EQ(a->object().position().y, 0.5f);
    // The lift is added to the current height rather than set from the floor, so an entity must be
    // placed only once: 0.5 becomes 1.0.
    grid->SetEntity({0, 0}, a);
    EXPECT_FLOAT_EQ(a->object().position().y, 1.0f) << "SetEntity twice raises twice";
    GridMovement* b = Jelly({1, 0});
    EXPECT_EQ(grid->FilledGoalCount(), 1);

    grid->SetEntityPos({1, 0}, a);  // onto b: b's entry is replaced, b keeps its own cell
    EXPECT_EQ(grid->GetEntity({0, 0}), nullptr);
    EXPECT_EQ(grid->GetEntity({1, 0}), a);
    EXPECT_EQ(b->cell(), Int2(1, 0));
    int visits = 0;
    grid->EnumerateEntities([&](GridEntity&) { ++visits; });
    // Two jellies exist, but enumeration follows the map, where only the one at (1, 0) is left.
    EXPECT_EQ(visits, 1);
    // Still one, because the newcomer is an obstacle too and now covers the same goal.
    EXPECT_EQ(grid->FilledGoalCount(), 1);

    grid->Clear();
    // Clear switches off the entities it still holds and forgets the tiles without touching their
    // objects, so a caller that wants the tiles gone must remove them itself.
    EXPECT_FALSE(a->object().activeSelf());
    EXPECT_TRUE(b->object().activeSelf()) << "no longer in the map, so not touched";
    EXPECT_TRUE(goal->object().activeSelf());
    EXPECT_EQ(grid->GetTile(0, 0), nullptr);
    EXPECT_EQ(grid->GetEntity({1, 0}), nullptr);
    EXPECT_EQ(grid->GoalCount(), 0);
}

}  // namespace
}  // namespace sq
