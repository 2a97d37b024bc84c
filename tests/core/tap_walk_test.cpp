// Tap-to-walk: the path is a shortest one and never pushes; on the play scene the player walks it step by step
// with ordinary requests, and a tap on a neighbouring obstacle pushes it.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/rules/board_state.h"
#include "core/walk/tap_walk.h"
#include "game_support.h"
#include "platform/base/random.h"

namespace sq {
namespace {

using test::LevelFromText;
using test::PlayScene;

// Walk distances by repeated relaxation (no queue), to check the search against something plain.
std::map<std::pair<int, int>, int> Distances(const BoardState& b, Int2 from, int size) {
    // A cell is in the map only once a walk to it has been found, so a missing key means
    // unreachable, and the start counts as zero steps.
    std::map<std::pair<int, int>, int> dist{{{from.x, from.y}, 0}};
    // Passes repeat until one changes nothing. A stored distance can only shrink and never drops
    // below zero, so the loop ends whatever order the cells are visited in.
    for (bool changed = true; changed;) {
        changed = false;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                Int2 c{x, y};
                // The start keeps its 0. Holes and obstacles never get an entry, so no distance
                // can spread through them either.
                if (c == from || !b.HasTile(c) || b.HasObstacle(c)) continue;
                for (Int2 d : {Int2(1, 0), Int2(-1, 0), Int2(0, 1), Int2(0, -1)}) {
                    // This is the cell from which a step in direction d lands on c. Neighbours
                    // outside the square were never inserted, so the lookup skips them without a
                    // bounds check.
                    auto it = dist.find({c.x - d.x, c.y - d.y});
                    if (it == dist.end()) continue;
                    auto mine = dist.find({x, y});
                    if (mine == dist.end() || mine->second > it->second + 1) {
                        dist[{x, y}] = it->second + 1;
                        changed = true;
                    }
                }
            }
    }
    return dist;
}

TEST(TapWalkPath, IsShortestAndNeverPushesOnRandomBoards) {
    Random random(7);
    constexpr int kSize = 7;
    for (int round = 0; round < 200; ++round) {
        std::string text;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                int r = random.Range(0, 10);
                // The corner is the player whatever was drawn. Elsewhere 0 and 1 give a hole, 2
                // and 3 an obstacle, 4 a '.', and anything higher a '-'.
                text += (x == 0 && y == 0) ? '@' : r < 2 ? ' ' : r < 4 ? '$' : r < 5 ? '.' : '-';
            }
            text += '\n';
        }
        BoardState board = *BoardState::FromText(text);
        const Int2 from = board.Player();
        auto dist = Distances(board, from, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const Int2 to{x, y};
                auto path = ShortestWalk(board, from, to);
                // The start itself is also a target: its distance is 0, so the search must return
                // a path that is present but empty.
                auto expected = dist.find({x, y});
                if (expected == dist.end()) {
                    EXPECT_FALSE(path) << text << "to (" << x << ", " << y << ") has no walk, yet one was found";
                    continue;
                }
                // This has to be an assertion, because the path is dereferenced right after it.
                ASSERT_TRUE(path) << text << "to (" << x << ", " << y << ") is " << expected->second << " steps away";
                EXPECT_EQ(int(path->size()), expected->second) << text << "to (" << x << ", " << y << ")";
                // The path is replayed on a copy, so every target is tried from the same untouched
                // board. A right length alone would not show that the steps are legal or end on
                // the target.
                BoardState walked = board;
                for (Direction d : *path) {
                    MoveOutcome out = walked.Apply(d);
                    ASSERT_EQ(out.kind, MoveKind::Walk) << text << "a step toward (" << x << ", " << y << ") pushed";
                }
                EXPECT_EQ(walked.Player(), to);
            }
    }
}

TEST(TapWalkPath, NoWalkOntoOrThroughJelliesOrOffTheTiles) {
    // The obstacles at (1, 0) and (1, 1) and the hole at (1, 2) fill the middle column, cutting
    // the right column off from the player.
    BoardState b = *BoardState::FromText("@$-\n-$-\n- -");
    EXPECT_FALSE(ShortestWalk(b, b.Player(), {1, 0})) << "onto an obstacle";
    EXPECT_FALSE(ShortestWalk(b, b.Player(), {2, 0})) << "shut in by obstacles and the hole";
    EXPECT_FALSE(ShortestWalk(b, b.Player(), {1, 2})) << "a hole";
    EXPECT_FALSE(ShortestWalk(b, b.Player(), {9, 9})) << "off the board";
    EXPECT_EQ(ShortestWalk(b, b.Player(), {0, 2})->size(), 2u);
}

struct TapScene : PlayScene {
    TapWalker* walker = nullptr;
    void StartWithWalker(const char* board) {
        // The level has to be started first, since the walker is then pointed at the player it
        // created.
        Start({LevelFromText(board)});
        walker = engine.CreateObject("Tap")->AddBehaviour<TapWalker>();
        walker->player = Handle<GridMovement>(player());
    }
};

TEST(TapWalker, WalksTheShortestWayStepByStepWithoutPushing) {
    TapScene s;
    s.StartWithWalker("@-$-\n-$--\n----");
    std::vector<Int2> starts;
    // The listener is added before the tap because the first step starts inside TapCell and would
    // otherwise be missed.
    s.player()->onStarted.Add([&](Int2 d) { starts.push_back(d); });
    ASSERT_EQ(s.walker->TapCell({3, 0}), TapWalker::TapResult::Walking);
    EXPECT_TRUE(s.player()->isMoving) << "the first step starts with the tap";
    // Waiting for both the walker and the player means the last hop has ended before the cell and
    // the history are read.
    ASSERT_TRUE(s.loop.RunUntil([&] { return !s.walker->walking() && !s.player()->isMoving; }, 2000));
    EXPECT_EQ(s.player()->cell(), Int2(3, 0));
    // Lowercase letters are walks and uppercase ones pushes. "ddrruru" through (2, 1) is just as
    // short, so this also pins which of the equal paths the search picks.
    EXPECT_EQ(s.grid()->board().history().ToLurd(), "ddrrruu") << "seven steps round both obstacles, none pushing";
    EXPECT_EQ(starts.size(), 7u) << "each step is its own request with its own hop";
    EXPECT_EQ(s.grid()->GetEntity({2, 0})->type, LevelEntityType::Obstacle);
    EXPECT_EQ(s.grid()->GetEntity({1, 1})->type, LevelEntityType::Obstacle);
}

TEST(TapWalker, ATapOnANeighbouringObstaclePushesItAndAFarOneDoesNothing) {
    TapScene s;
    s.StartWithWalker("@$--.\n-----\n--$--");
    // The refused tap must leave the player at (0, 0), or the obstacle at (1, 0) would not be the
    // neighbour the next tap relies on.
    EXPECT_EQ(s.walker->TapCell({2, 2}), TapWalker::TapResult::NoPath) << "an obstacle two cells away";
    EXPECT_FALSE(s.player()->isMoving);
    ASSERT_EQ(s.walker->TapCell({1, 0}), TapWalker::TapResult::Pushed);
    ASSERT_TRUE(s.WaitIdle());
    EXPECT_EQ(s.grid()->board().history().ToLurd(), "R");
    EXPECT_EQ(s.grid()->GetEntity({2, 0})->type, LevelEntityType::Obstacle);
    // The push moved the player from (0, 0) to (1, 0) and the obstacle on to (2, 0), so the cell
    // that was pushed a moment ago now holds the player.
    EXPECT_EQ(s.walker->TapCell({1, 0}), TapWalker::TapResult::Ignored) << "a tap on the player itself";
}

TEST(TapWalker, AnotherTapOrCancelTakesOverFromTheWalk) {
    TapScene s;
    s.StartWithWalker("@-----");
    ASSERT_EQ(s.walker->TapCell({5, 0}), TapWalker::TapResult::Walking);
    // The first of five hops is already under way here. It still finishes, at (1, 0), and the
    // other four are dropped.
    s.walker->Cancel();
    ASSERT_TRUE(s.WaitIdle());
    // The extra time gives any leftover step a chance to start, so the check does not pass merely
    // because it looked between two hops.
    s.loop.Step(30);
    EXPECT_EQ(s.player()->cell(), Int2(1, 0)) << "the step under way ends, no more follow";
}

}  // namespace
}  // namespace sq
