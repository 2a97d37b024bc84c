// The push rule as a table of boards and moves, plus the plain board's win, undo and text.
#include <gtest/gtest.h>

#include "core/rules/board_state.h"
#include "core/rules/lurd.h"
#include "core/rules/move_rule.h"
#include "core/rules/play_board.h"

namespace sq {
namespace {

// Plays LURD on a board: returns the board text afterwards, or "refused <StuckType> at step N",
// or "case mismatch at step N" when a letter's case disagrees with whether the step pushed.
std::string Play(const std::string& board, const std::string& lurd) {
    std::string error;
    // FromText gives an empty result on bad text. Turning that, or a parse error, into a returned
    // string makes a mistyped table row show up as a mismatch with the reason in it, instead of a
    // dereference of nothing.
    auto state = BoardState::FromText(board, &error);
    if (!state) return "bad board: " + error;
    LurdParseResult moves = ParseLurd(lurd);
    if (!moves.ok()) return "bad moves: " + moves.error;
    // Steps are counted after run lengths are expanded, so "3rR" is four steps and a refusal of
    // its push would be reported at step 4.
    for (size_t i = 0; i < moves.steps.size(); ++i) {
        MoveOutcome out = state->Apply(moves.steps[i].direction);
        // Refusal is tested before letter case: "@$" with "R" reports NoTileForNextObject, not a
        // case mismatch, although no push took place.
        if (out.kind == MoveKind::Refused)
            return std::string("refused ") + StuckTypeName(out.stuck) + " at step " + std::to_string(i + 1);
        if ((out.kind == MoveKind::Push) != moves.steps[i].push) return "case mismatch at step " + std::to_string(i + 1);
    }
    return state->ToText();
}

// In the boards, '@' is the player, '$' an obstacle, '.' a goal and '-' a plain tile; '+' and '*'
// are the player and an obstacle standing on a goal. A space or '#' is a cell without a tile. The
// expected field holds either the final board text or one of Play's messages, compared as a whole
// string.
struct RuleCase {
    const char* name;
    const char* board;
    const char* lurd;
    const char* expected;
};

TEST(PushRule, TableOfBoards) {
    const RuleCase cases[] = {
        {"free step right", "@-.", "r", "-@."},
        {"free step onto goal", "@.", "r", "-+"},
        {"free step up", "-\n@", "u", "@\n-"},
        {"free step down then left", "-@\n--", "dl", "--\n@-"},
        {"push onto tile", "@$-", "R", "-@$"},
        {"push onto goal", "@$.", "R", "-@*"},
        {"push off a goal", "@*-", "R", "-+$"},
        {"push left", "-$@", "L", "$@-"},
        {"push up", "-\n$\n@", "U", "$\n@\n-"},
        {"walk into no tile", "@ -", "r", "refused NoTile at step 1"},
        {"walk into wall char", "@#-", "r", "refused NoTile at step 1"},
        {"walk off the top", "@", "u", "refused NoTile at step 1"},
        {"obstacle into no tile", "@$", "R", "refused NoTileForNextObject at step 1"},
        {"obstacle into a gap", "@$ -", "R", "refused NoTileForNextObject at step 1"},
        {"obstacle into another obstacle", "@$$-", "R", "refused TooManyObjects at step 1"},
        {"push chain of two refused at goal", "@$*", "R", "refused TooManyObjects at step 1"},
        {"second push after a first", "@$--", "RR", "--@$"},
        {"refusal after moves", "@-$", "rR", "refused NoTileForNextObject at step 2"},
        {"lowercase that pushes", "@$-", "r", "case mismatch at step 1"},
        {"uppercase that walks", "@--", "R", "case mismatch at step 1"},
        {"run length", "@---$-", "3rR", "----@$"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after one fails.
    for (const RuleCase& c : cases)
        EXPECT_EQ(Play(c.board, c.lurd), c.expected)
            << c.name << "\nboard:\n" << c.board << "\nmoves: " << c.lurd;
}

// Calls the rule on two bare cells, the one stepped into and the one behind it. A Fixed occupant
// in the target cell does not stop a walk, even with no tile beyond, but in the cell beyond it
// blocks a push just as a second obstacle would. A missing tile is reported ahead of whatever
// occupies that cell, as the last two rows show.
TEST(PushRule, DecideMoveTreatsFixedThingsAsTheGameDoes) {
    struct Case { CellInfo target, beyond; MoveKind kind; StuckType stuck; };
    const Case cases[] = {
        {{true, Occupant::Fixed}, {false, Occupant::None}, MoveKind::Walk, StuckType::None},
        {{true, Occupant::Movable}, {true, Occupant::Fixed}, MoveKind::Refused, StuckType::TooManyObjects},
        {{true, Occupant::Movable}, {true, Occupant::Movable}, MoveKind::Refused, StuckType::TooManyObjects},
        {{true, Occupant::Movable}, {true, Occupant::None}, MoveKind::Push, StuckType::None},
        {{false, Occupant::Movable}, {true, Occupant::None}, MoveKind::Refused, StuckType::NoTile},
        {{true, Occupant::Movable}, {false, Occupant::Fixed}, MoveKind::Refused, StuckType::NoTileForNextObject},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Starting from None lets accepted moves pass whether DecideMove writes None or leaves the
        // value alone; a refusal has to write its reason.
        StuckType stuck = StuckType::None;
        MoveKind kind = DecideMove(cases[i].target, cases[i].beyond, &stuck);
        EXPECT_EQ(int(kind), int(cases[i].kind)) << "case " << i;
        EXPECT_EQ(stuck, cases[i].stuck) << "case " << i << ": got " << StuckTypeName(stuck);
    }
}

TEST(BoardStateTest, WinNeedsAPushAndEveryGoal) {
    auto state = BoardState::FromText("@$.-$.");
    // ASSERT ends the test here if the text was rejected, since the lines below dereference the
    // result.
    ASSERT_TRUE(state);
    EXPECT_EQ(state->GoalCount(), 2);
    EXPECT_FALSE(state->IsWon());
    // The obstacle goes from x 1 to the goal at x 2. The one at x 4 still stands beside its goal
    // at x 5, so one of two goals is filled.
    state->Apply(Direction::Right);
    EXPECT_EQ(state->FilledGoals(), 1);
    EXPECT_FALSE(state->IsWon());

    // Covered from the start: not won until an obstacle moves.
    auto covered = BoardState::FromText("@-*--");
    ASSERT_TRUE(covered);
    EXPECT_TRUE(covered->AllGoalsFilled());
    EXPECT_FALSE(covered->IsWon());
    covered->Apply(Direction::Right);
    EXPECT_FALSE(covered->IsWon()) << "a walk is not a push";

    // No goal: the first push wins.
    auto noGoal = BoardState::FromText("@$-");
    ASSERT_TRUE(noGoal);
    noGoal->Apply(Direction::Right);
    // With no goals, zero of zero are filled, so the push is the one condition left to meet.
    EXPECT_TRUE(noGoal->IsWon());
}

TEST(PlayBoardTest, PlaysRecordsTakesBackAndStaysWon) {
    auto start = BoardState::FromText("@$.-");
    ASSERT_TRUE(start);
    PlayBoard board(*start);
    // The player stands at x 0, so a step left has no tile to land on.
    EXPECT_EQ(board.Play(Direction::Left).kind, MoveKind::Refused);
    EXPECT_TRUE(board.history().Empty()) << "a refusal records nothing";
    EXPECT_EQ(board.Play(Direction::Right).kind, MoveKind::Push);
    EXPECT_TRUE(board.IsWon());
    EXPECT_EQ(board.Play(Direction::Right).kind, MoveKind::Push) << "the push rule still answers";
    // The second push moves the obstacle off the goal at x 2 to x 3. The goal is now uncovered, so
    // a win judged from the current position alone would be lost here.
    EXPECT_TRUE(board.IsWon()) << "won stays won through steps the game no longer takes";
    EXPECT_EQ(board.history().ToLurd(), "RR");
    LurdStep back;
    // The out argument is optional and receives the step removed, including whether it was a push.
    ASSERT_TRUE(board.TakeBack(&back));
    EXPECT_EQ(back, (LurdStep{Direction::Right, true}));
    ASSERT_TRUE(board.TakeBack());
    EXPECT_FALSE(board.IsWon()) << "taken back to the start";
    EXPECT_TRUE(board.state().SamePosition(*start));
    // With nothing left to take back, the call reports false.
    EXPECT_FALSE(board.TakeBack());
    board.Play(Direction::Right);
    board.ForgetHistory();
    EXPECT_TRUE(board.history().Empty());
    EXPECT_EQ(board.state().Player(), Int2(1, 0)) << "forgetting the record keeps the position";
}

// Asserts guard our own invariants in debug and sanitizer builds; a release build runs on without them.
TEST(BoardStateTest, UndoOfAStepNeverTakenIsCaughtInDebugBuilds) {
    // The threadsafe style runs the death test in a freshly started process instead of continuing
    // from a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto state = BoardState::FromText("@-");
    ASSERT_TRUE(state);
    // A walk right that ended at x 0 would have begun at x -1, off the board. With NDEBUG defined
    // the macro just runs the statement and expects no death.
    EXPECT_DEBUG_DEATH(state->Undo({Direction::Right, false}), "Undo takes back the step Apply carried out last");
}

TEST(BoardStateTest, UndoRestoresThePosition) {
    const char* board = "-----\n-@$.-\n--$--\n---.-";
    auto state = BoardState::FromText(board);
    ASSERT_TRUE(state);
    const BoardState start = *state;
    std::vector<LurdStep> done;
    // The first two steps push, the next four walk a loop back to (2, 2), and the last is refused
    // because the obstacle at (2, 3) has no tile below it.
    for (Direction d : {Direction::Right, Direction::Down, Direction::Left, Direction::Up, Direction::Right,
                        Direction::Down, Direction::Down}) {
        MoveOutcome out = state->Apply(d);
        // A refused step changed nothing, so undoing it would break the order Undo relies on. Six
        // of the seven steps are recorded.
        if (out.kind != MoveKind::Refused) done.push_back({d, out.kind == MoveKind::Push});
    }
    // Without this check, moves that did nothing would let the comparison after the undo pass.
    EXPECT_FALSE(state->SamePosition(start));
    // Newest first, because each Undo expects the position its step left behind.
    for (auto it = done.rbegin(); it != done.rend(); ++it) state->Undo(*it);
    EXPECT_TRUE(state->SamePosition(start)) << "expected:\n" << start.ToText() << "\nactual:\n" << state->ToText();
    // The counts must come back as well: one filled goal and two pushes return to zero.
    EXPECT_EQ(state->FilledGoals(), start.FilledGoals());
    EXPECT_EQ(state->PushCount(), 0);
}

TEST(BoardStateTest, TextRoundTrip) {
    for (const char* board : {"@$.", "  -.\n#@$*\n ---", "+\n$\n-"}) {
        auto state = BoardState::FromText(board);
        ASSERT_TRUE(state) << board;
        // '#' is read as a gap and written back as a space. The second board's first column has no
        // tile at all, yet it stays in the text, so positions are not shifted.
        std::string expected = board;
        for (char& c : expected)
            if (c == '#') c = ' ';
        EXPECT_EQ(state->ToText(), expected);
    }
    std::string error;
    EXPECT_FALSE(BoardState::FromText("@x", &error));
    // Rows and columns count from 0 here, whereas the positions in ParseLurd's errors count from
    // 1.
    EXPECT_EQ(error, "unknown character 'x' at row 0, column 1");
}

// After an error the step list is empty, even when good moves came first, as in "rx". A bad run
// length is reported at the position where its count starts.
TEST(Lurd, ParsesAndFormats) {
    struct Case { const char* text; const char* canonical; const char* error; };
    const Case cases[] = {
        {"lurdLURD", "lurdLURD", ""},
        {"3r2U", "rrrUU", ""},
        {" l u\n r\td ", "lurd", ""},
        {"12l", "llllllllllll", ""},
        {"", "", ""},
        {"rx", "", "unexpected character 'x' at position 2"},
        {"r3", "", "run-length count without a move at position 2"},
        {"0r", "", "run-length count of zero at position 1"},
        {"999999r", "", "run-length count above 100000 at position 1"},
    };
    for (const Case& c : cases) {
        LurdParseResult r = ParseLurd(c.text);
        EXPECT_EQ(r.error, c.error) << "input: \"" << c.text << "\"";
        EXPECT_EQ(FormatLurd(r.steps), c.canonical) << "input: \"" << c.text << "\"";
    }
    std::string huge;
    // Each piece is 7 characters and 100000 moves, the largest run allowed. Ten pieces reach
    // exactly 1000000, which is accepted; the eleventh starts at position 10 * 7 + 1 = 71 and goes
    // over.
    for (int i = 0; i < 11; ++i) huge += "100000r";
    EXPECT_EQ(ParseLurd(huge).error, "more than 1000000 moves at position 71");
    LurdParseResult r = ParseLurd("rrrrUUldd");
    EXPECT_EQ(FormatLurd(r.steps, true), "4rUUldd") << "runs of two stay written out";
    EXPECT_EQ(ParseLurd("r").steps[0].direction, Direction::Right);
    EXPECT_EQ(ParseLurd("u").steps[0].direction, Direction::Up);
    EXPECT_EQ(GridStep(Direction::Up), Int2(0, -1)) << "u is toward the screen's top, y - 1";
}

// Both ways of each conversion are compared with literal values, because a round trip alone would
// still pass if two directions were swapped in both.
TEST(DirectionTest, StepsLettersAndOppositesAgree) {
    struct Case {
        Direction d;
        Int2 step;
        char walk, push;
        Direction opposite;
    };
    const Case cases[] = {{Direction::Right, {1, 0}, 'r', 'R', Direction::Left},
                          {Direction::Up, {0, -1}, 'u', 'U', Direction::Down},
                          {Direction::Left, {-1, 0}, 'l', 'L', Direction::Right},
                          {Direction::Down, {0, 1}, 'd', 'D', Direction::Up}};
    for (const Case& c : cases) {
        const char* name = DirectionName(c.d);
        EXPECT_EQ(GridStep(c.d), c.step) << name;
        EXPECT_EQ(DirectionOfStep(c.step), c.d) << name;
        EXPECT_EQ(LurdLetter(c.d, false), c.walk) << name;
        EXPECT_EQ(LurdLetter(c.d, true), c.push) << name;
        EXPECT_EQ(DirectionOfLetter(c.walk), c.d) << name;
        EXPECT_EQ(DirectionOfLetter(c.push), c.d) << name;
        EXPECT_EQ(Opposite(c.d), c.opposite) << name;
        EXPECT_EQ(GridStep(c.d) + GridStep(Opposite(c.d)), Int2(0, 0)) << name;
    }
    // Length matters as well as axis: (2, 0) and (-5, 0) are not shortened to a unit step, and a
    // zero or diagonal step has no direction either.
    for (Int2 odd : {Int2{0, 0}, Int2{-5, 0}, Int2{1, 1}, Int2{2, 0}, Int2{0, -3}})
        EXPECT_FALSE(DirectionOfStep(odd)) << "(" << odd.x << ", " << odd.y << ") is no direction";
    EXPECT_FALSE(DirectionOfLetter('x'));
}

}  // namespace
}  // namespace sq
