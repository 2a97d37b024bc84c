// Hints: the step starts a shortest solution from the position reached, found off the main thread and picked up
// by polling; a dead position is reported as such.
#include <gtest/gtest.h>

#include <thread>

#include "core/hint/hint_search.h"
#include "core/level/board_text.h"
#include "core/rules/board_state.h"

namespace sq {
namespace {

Level FromText(const char* text) {
    Level level;
    std::string error;
    EXPECT_TRUE(ParseBoardText(text, &level.entities, &error)) << error;
    return level;
}

int32_t OptimalMoves(const Level& level) {
    SolverOptions o;
    o.mode = SolveMode::OptimalMoves;
    SolveResult r = Solve(level, o);
    return r.status == SolveStatus::Solved ? r.moves : -1;
}

TEST(Hint, TheHintedStepShortensTheBestSolutionByOne) {
    struct Case {
        const char* board;
        const char* played;
    };
    const Case cases[] = {
        {"-----\n-@$--\n-----\n----.", ""},
        {"-----\n-@$--\n-----\n----.", "dr"},  // walked the wrong way first
        {"--.-\n-$@-\n-$--\n-.--", "u"},
    };
    for (const Case& c : cases) {
        const Level position = LevelAfterSteps(FromText(c.board), ParseLurd(c.played).steps);
        const int32_t before = OptimalMoves(position);
        ASSERT_GT(before, 0) << c.board << " after '" << c.played << "'";
        Hint h = FindHint(position, 10);
        ASSERT_EQ(h.outcome, Hint::Outcome::Move) << c.board;
        EXPECT_TRUE(h.optimal);
        EXPECT_EQ(h.movesLeft, before);
        const LurdStep step[] = {h.step};
        EXPECT_EQ(OptimalMoves(LevelAfterSteps(position, step)), before - 1)
            << c.board << " after '" << c.played << "', hint " << LurdLetter(h.step.direction, h.step.push);
    }
}

TEST(Hint, ADeadPositionHasNoHint) {
    // The obstacle was pushed into the corner.
    Hint h = FindHint(FromText("$--\n-@-\n--."), 10);
    EXPECT_EQ(h.outcome, Hint::Outcome::Unsolvable);
}

TEST(HintSearch, FoundOnAnotherThreadAndPickedUpByPolling) {
    HintSearch search;
    search.Start(FromText("@$-."));
    std::optional<Hint> h;
    for (int i = 0; i < 100000000 && !h; ++i) {
        h = search.Poll();
        if (!h) std::this_thread::yield();
    }
    ASSERT_TRUE(h);
    EXPECT_EQ(h->outcome, Hint::Outcome::Move);
    EXPECT_EQ(h->step, (LurdStep{Direction::Right, true}));
    EXPECT_FALSE(search.Poll()) << "taken once";
    search.Start(FromText("@$-."));
    search.Cancel();  // joins; nothing is picked up afterwards
    EXPECT_FALSE(search.Poll());
}

}  // namespace
}  // namespace sq
