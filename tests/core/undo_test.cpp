// Undo and redo in the play scene: each undone step and push puts back the exact board and counts, a redo
// replays it, requests during a step wait for it, a restart is undone in one step, and nothing is undone after
// a win.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/rules/board_state.h"
#include "core/undo/play_undo.h"
#include "game_support.h"

namespace sq {
namespace {

using test::LevelFromText;
using test::PlayScene;

// The live grid as board rows, so a failure shows the whole board.
std::string Board(const LevelGrid& grid) {
    // Tiles and entities go into one list, so an obstacle standing on a goal gives two entries
    // with the same position.
    std::vector<LevelEntity> entities;
    grid.EnumerateTiles([&](GridTile& t) { entities.push_back({{t.X, t.Y}, t.type}); });
    grid.EnumerateEntities([&](GridEntity& e) { entities.push_back({e.cell(), e.type}); });
    // Sorted by row, then column, then type, so that the text depends on what stands where and not
    // on the order in which the grid lists its entities after moves and undos.
    std::sort(entities.begin(), entities.end(), [](const LevelEntity& a, const LevelEntity& b) {
        return std::tie(a.position.y, a.position.x, a.type) < std::tie(b.position.y, b.position.x, b.type);
    });
    return BoardText(entities);
}

struct UndoScene : PlayScene {
    // Belongs to the scene it was attached in. A reload builds a scene without it, so AttachUndo
    // has to be called again before this is used.
    PlayUndo* undo = nullptr;

    void StartWithUndo(const std::string& board) {
        // The remembered restart is static and outlives a scene, so one left by an earlier test
        // could be offered here as something to undo.
        PlayUndo::ForgetRestart();
        Start({LevelFromText(board)});
        AttachUndo();
    }
    // Call it only once the scene is loaded, since grid() and player() are taken from the live
    // scene.
    void AttachUndo() {
        undo = engine.CreateObject("Undo")->AddBehaviour<PlayUndo>();
        undo->grid = Handle<LevelGrid>(grid());
        undo->player = Handle<GridMovement>(player());
    }
    // Waits even if the move was refused, so the scene is at rest on return either way. True means
    // that the move started and also came to its end.
    bool Step(Direction d) {
        bool started = player()->MoveTo(d);
        return WaitIdle() && started;
    }
    std::string Counts() const {
        return std::to_string(undo->Moves()) + " moves, " + std::to_string(undo->Pushes()) + " pushes";
    }
};

// Takes the pushes from a bare rules board and the moves from the caller, so the scene's own
// counters are checked against something they did not compute.
std::string CountsOf(const BoardState& b, size_t moves) {
    return std::to_string(moves) + " moves, " + std::to_string(b.PushCount()) + " pushes";
}

TEST(Undo, EveryUndoneStepRestoresTheBoardAndCountsAndRedoReplaysThem) {
    struct Case {
        const char* board;
        const char* lurd;  // what the player does, pushes in capitals
    };
    const Case cases[] = {
        {"@$--.", "RR"},
        {"-----\n-@$--\n-----\n-----\n----.", "RldrdruUl"},  // a walk round and pushes from two sides
        {"-----\n-@$-.\n-$---\n-.---", "RRlddlU"},
    };
    for (const Case& c : cases) {
        UndoScene s;
        s.StartWithUndo(c.board);
        const std::vector<LurdStep> steps = ParseLurd(c.lurd).steps;
        // The same moves are applied to a board without scene, animation or undo, as an
        // independent count of the pushes.
        BoardState plain = BoardState::FromLevel(LevelFromText(c.board));
        // Entry i is the state after i steps, with the start at 0, so both lists end up one longer
        // than steps. Undoing step i + 1 must give entry i, and redoing it entry i + 1.
        std::vector<std::string> boards{Board(*s.grid())}, counts{s.Counts()};
        for (const LurdStep& step : steps) {
            ASSERT_TRUE(s.Step(step.direction)) << c.board << " " << c.lurd;
            plain.Apply(step.direction);
            boards.push_back(Board(*s.grid()));
            counts.push_back(s.Counts());
            ASSERT_EQ(counts.back(), CountsOf(plain, boards.size() - 1)) << c.lurd;
        }
        if (s.game()->phase() != Game::Phase::Playing) continue;  // a winning line is checked elsewhere
        // The test compares before it decrements, so the body sees the last index down to 0 and
        // the unsigned i never wraps inside it.
        for (size_t i = steps.size(); i-- > 0;) {
            ASSERT_TRUE(s.undo->Undo()) << c.lurd << ": undo of step " << i + 1;
            ASSERT_TRUE(s.WaitIdle());
            s.loop.Step();
            EXPECT_EQ(Board(*s.grid()), boards[i]) << c.lurd << " after undoing step " << i + 1;
            EXPECT_EQ(s.Counts(), counts[i]) << c.lurd << " after undoing step " << i + 1;
        }
        EXPECT_FALSE(s.undo->Undo()) << "nothing left to undo";
        EXPECT_EQ(s.undo->RedoCount(), steps.size());
        for (size_t i = 0; i < steps.size(); ++i) {
            ASSERT_TRUE(s.undo->Redo()) << c.lurd << ": redo of step " << i + 1;
            ASSERT_TRUE(s.WaitIdle());
            s.loop.Step();
            EXPECT_EQ(Board(*s.grid()), boards[i + 1]) << c.lurd << " after redoing step " << i + 1;
            EXPECT_EQ(s.Counts(), counts[i + 1]);
        }
        EXPECT_EQ(s.undo->RedoCount(), 0u);
        // Also compares the history itself: after a full undo and redo it must spell the original
        // line, with the pushes still in capitals.
        EXPECT_EQ(s.grid()->board().history().ToLurd(), FormatLurd(steps));
    }
}

TEST(Undo, AnUndonePushHopsTheObstacleBackAndItsStepEndsOnItsOldCell) {
    UndoScene s;
    s.StartWithUndo("@$--.");
    // The cast is unchecked, so this must be the cell of something that moves; on "@$--." the
    // obstacle starts at (1, 0).
    auto* obstacle = static_cast<GridMovement*>(s.grid()->GetEntity({1, 0}));
    ASSERT_TRUE(s.Step(Direction::Right));
    std::vector<Int2> ended;
    // Added after the push has ended, so the list holds only what the undo raises.
    obstacle->onEnded.Add([&](Int2 cell) { ended.push_back(cell); });
    ASSERT_TRUE(s.undo->Undo());
    EXPECT_TRUE(obstacle->isMoving && s.player()->isMoving) << "both hop back together";
    EXPECT_EQ(s.undo->Moves(), 0u) << "the count drops when the undo starts";
    s.loop.Step(5);
    const float x = obstacle->object().position().x;
    const float from = s.grid()->GridToWorldPoint({2, 0}).x, to = s.grid()->GridToWorldPoint({1, 0}).x;
    EXPECT_TRUE(x != from && x != to) << "mid-hop the obstacle is between its cells, at x " << x;
    ASSERT_TRUE(s.WaitIdle());
    EXPECT_EQ(ended, std::vector<Int2>{Int2(1, 0)}) << "the glow's listener hears the obstacle's new cell";
    // The lookup by cell has to follow the hop: (1, 0) passes from the player to the obstacle, (0,
    // 0) gets the player back and (2, 0) keeps no stale entry.
    EXPECT_EQ(s.grid()->GetEntity({1, 0}), obstacle);
    EXPECT_EQ(s.grid()->GetEntity({0, 0}), s.player());
    EXPECT_EQ(s.grid()->GetEntity({2, 0}), nullptr);
}

TEST(Undo, TakingBackThePushOffACoveredStartDoesNotWinTheLevel) {
    // Every goal is covered at the start; the win check only follows real pushes.
    UndoScene s;
    // The obstacle starts on the only goal. The push to (2, 0) uncovers it, so the level is not
    // won, and the undo covers it again without a push.
    s.StartWithUndo("@*--");
    ASSERT_TRUE(s.Step(Direction::Right));
    ASSERT_TRUE(s.undo->Undo());
    ASSERT_TRUE(s.WaitIdle());
    // Gives a win check a few frames to act, since the phase would still read Playing if it were
    // looked at too early.
    s.loop.Step(3);
    EXPECT_EQ(s.game()->phase(), Game::Phase::Playing);
    EXPECT_TRUE(s.grid()->AllGoalsFilled());
    EXPECT_EQ(s.undo->Moves(), 0u);
}

TEST(Undo, NothingIsUndoneOnceTheLevelIsWonNotEvenInTheFrameOfTheWinningStep) {
    UndoScene s;
    s.StartWithUndo("@$.");
    ASSERT_TRUE(s.player()->MoveTo(Direction::Right));
    // Before the win check has run: every goal is covered after a push.
    s.loop.RunUntil([&] { return !s.player()->isMoving; });
    EXPECT_FALSE(s.undo->Undo());
    s.loop.Step();
    EXPECT_NE(s.game()->phase(), Game::Phase::Playing);
    EXPECT_FALSE(s.undo->Undo());
    EXPECT_FALSE(s.undo->CanUndo());
    // A request made during a step is kept for later, so these frames show that the refused ones
    // were dropped and do not play out after all.
    s.loop.Step(10);
    EXPECT_EQ(s.player()->cell(), Int2(1, 0));
    EXPECT_EQ(s.undo->Moves(), 1u);
}

TEST(Undo, RequestsDuringAStepWaitForItAndMovesDuringAnUndoAreQueued) {
    UndoScene s;
    s.StartWithUndo("@-----");
    ASSERT_TRUE(s.player()->MoveTo(Direction::Right));
    // True here means accepted and not yet carried out; the player is still on its way to (1, 0).
    ASSERT_TRUE(s.undo->Undo()) << "an undo during a step waits for the step";
    // Moving alone would already be true for the first step, so lastStepWasBack is needed to tell
    // the undo's hop from it.
    ASSERT_TRUE(s.loop.RunUntil([&] { return s.player()->isMoving && s.player()->lastStepWasBack(); }, 600));
    ASSERT_TRUE(s.WaitIdle());
    EXPECT_EQ(s.player()->cell(), Int2(0, 0));
    EXPECT_EQ(s.undo->Moves(), 0u);

    // A key pressed while the undo hops is queued by the key input and played after it.
    ASSERT_TRUE(s.Step(Direction::Right));
    ASSERT_TRUE(s.undo->Undo());
    s.engine.input().PushKey({KeyCode::Right, true});
    s.loop.Step(2);
    // Let go after two frames, while the hop is still under way, so the later move has to come
    // from the queue and not from a key still held.
    s.engine.input().PushKey({KeyCode::Right, false});
    ASSERT_TRUE(s.loop.RunUntil([&] { return s.player()->cell() == Int2(1, 0) && !s.player()->isMoving; }, 600))
        << "at " << s.player()->cell().x;
    // One letter shows both halves: the undone step has left the history, and the queued key was
    // played exactly once.
    EXPECT_EQ(s.grid()->board().history().ToLurd(), "r");
}

TEST(Undo, ANewMoveEndsTheRedoListButRepeatingTheUndoneMoveKeepsTheRest) {
    UndoScene s;
    s.StartWithUndo("-----\n-@---\n-----");
    ASSERT_TRUE(s.Step(Direction::Right));
    ASSERT_TRUE(s.Step(Direction::Right));
    // Leaves two Rights to redo. Playing Right by hand uses up one of them, so 1 is left; after
    // another undo, Down differs from the move on offer and clears the list.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(s.undo->Undo());
        ASSERT_TRUE(s.WaitIdle());
    }
    ASSERT_TRUE(s.Step(Direction::Right));  // the same as the first undone move
    s.loop.Step();
    EXPECT_EQ(s.undo->RedoCount(), 1u);
    ASSERT_TRUE(s.undo->Undo());
    ASSERT_TRUE(s.WaitIdle());
    ASSERT_TRUE(s.Step(Direction::Down));
    s.loop.Step();
    EXPECT_EQ(s.undo->RedoCount(), 0u);
    EXPECT_FALSE(s.undo->Redo());
}

TEST(Undo, OneUndoAfterARestartPutsBackTheWholeBoard) {
    UndoScene s;
    s.StartWithUndo("-----\n-@$-.\n-----");
    // The player goes (1, 1), (1, 2), (2, 2), (2, 1), and the last step pushes the obstacle up to
    // (2, 0): three moves, one of them a push.
    for (Direction d : {Direction::Down, Direction::Right, Direction::Up}) ASSERT_TRUE(s.Step(d));
    const std::string before = Board(*s.grid());
    const std::string lurd = s.grid()->board().history().ToLurd();
    // The steps have to be saved before the reload, because the new board starts with an empty
    // history.
    PlayUndo::RememberBeforeRestart(0, s.grid()->board().history().Steps());
    s.game()->ReloadThisLevel();
    // The empty history is what tells the new board from the old one, which holds three steps.
    // Without that condition the wait could end on the scene about to be replaced.
    ASSERT_TRUE(s.loop.RunUntil([&] { return s.game() && s.grid() && s.grid()->board().history().Empty() && s.player(); }));
    s.loop.Step(2);
    s.AttachUndo();
    // Guards the test itself: if the restarted board already matched, the comparison after the
    // undo would prove nothing.
    ASSERT_NE(Board(*s.grid()), before);
    int restored = 0;
    s.undo->onBoardRestored.Add([&] { ++restored; });
    ASSERT_TRUE(s.undo->CanUndo());
    ASSERT_TRUE(s.undo->Undo());
    // No frame is run between the undo and these checks, so the board, the history and the
    // player's position must all be back by the time Undo returns.
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(Board(*s.grid()), before);
    EXPECT_EQ(s.grid()->board().history().ToLurd(), lurd);
    Vec3 at = s.grid()->GridToWorldPoint(s.player()->cell());
    EXPECT_FLOAT_EQ(s.player()->object().position().x, at.x) << "the jelly stands on its cell";
    EXPECT_FALSE(PlayUndo::HasRestartFor(0)) << "offered once";
    // Then the steps before the restart are undone one by one.
    ASSERT_TRUE(s.undo->Undo());
    ASSERT_TRUE(s.WaitIdle());
    // The restored history has three steps, so undoing one leaves two.
    EXPECT_EQ(s.undo->Moves(), lurd.size() - 1);
}

TEST(Undo, KeysForUndoAndRedo) {
    struct Case {
        KeyCode key;
        bool shift;
        PlayUndo::KeyAction action;
    };
    const Case cases[] = {
        {KeyCode::Backspace, false, PlayUndo::KeyAction::Undo}, {KeyCode::Z, false, PlayUndo::KeyAction::Undo},
        {KeyCode::GamepadB, false, PlayUndo::KeyAction::Undo},  {KeyCode::Y, false, PlayUndo::KeyAction::Redo},
        {KeyCode::Z, true, PlayUndo::KeyAction::Redo},          {KeyCode::A, false, PlayUndo::KeyAction::None},
    };
    for (const Case& c : cases) {
        KeyEvent k{c.key, true, c.shift, false, 0};
        EXPECT_EQ(PlayUndo::ActionForKey(k), c.action) << "key " << int(c.key) << " shift " << c.shift;
        // Only the direction of the key changes, so each key in the table is also checked for
        // acting once per press and not again on release.
        k.down = false;
        EXPECT_EQ(PlayUndo::ActionForKey(k), PlayUndo::KeyAction::None) << "a key going up does nothing";
    }
}

}  // namespace
}  // namespace sq
