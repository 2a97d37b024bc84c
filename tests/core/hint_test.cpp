// Hints: the step starts a shortest solution from the position reached, found off the main thread (or a slice per
// poll without threads) and picked up by polling; a dead position is reported as such.
#include <gtest/gtest.h>

#include <thread>

#include "core/hint/hint_search.h"
#include "core/level/board_text.h"
#include "core/rules/board_state.h"
#include "solver_support.h"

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

// Without threads the polls search a slice each; the hint is the one a search in one go gives.
TEST(HintSearch, WithoutThreadsEachPollSearchesASlice) {
    auto sample = test::LoadSample("microban");
    ASSERT_GE(sample.size(), 20u);
    for (int index : {3, 12, 19}) {
        const Level& level = sample[size_t(index)].level;
        const Level halfway = LevelAfterSteps(level, ParseLurd(sample[size_t(index)].published.substr(0, 6)).steps);
        for (const Level* position : {&level, &halfway}) {
            const Hint whole = FindHint(*position, 30);
            HintSearch search;
            search.threaded = false;
            search.timeLimitSeconds = 30;
            search.sliceSeconds = 1e-6;  // a run of expansions between clock reads, then the poll returns
            search.Start(*position);
            std::optional<Hint> h;
            int polls = 0;
            for (; polls < 10000000 && !h; ++polls) {
                EXPECT_TRUE(search.running());
                h = search.Poll();
            }
            ASSERT_TRUE(h) << sample[size_t(index)].title;
            EXPECT_GT(polls, 3) << sample[size_t(index)].title;
            EXPECT_FALSE(search.running());
            EXPECT_EQ(h->outcome, whole.outcome);
            EXPECT_EQ(h->step, whole.step) << sample[size_t(index)].title;
            EXPECT_EQ(h->optimal, whole.optimal);
            EXPECT_EQ(h->movesLeft, whole.movesLeft);
            EXPECT_FALSE(search.Poll()) << "taken once";
        }
    }
    HintSearch search;
    search.threaded = false;
    search.Start(sample[19].level);
    search.Cancel();
    EXPECT_FALSE(search.running());
    EXPECT_FALSE(search.Poll());
}

// When no shortest solution is proven in time, the second search's solution gives the hint, sliced too.
TEST(HintSearch, WithoutThreadsTheSecondSearchRunsInSlicesToo) {
    auto sample = test::LoadSample("xsokoban");
    ASSERT_GE(sample.size(), 2u);
    HintSearch search;
    search.threaded = false;
    search.timeLimitSeconds = 0.2;  // a shortest solution of XSokoban 2 takes far longer; any solution a few ms
    search.Start(sample[1].level);
    std::optional<Hint> h;
    for (int polls = 0; polls < 100000000 && !h; ++polls) h = search.Poll();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->outcome, Hint::Outcome::Move);
    EXPECT_FALSE(h->optimal);
    EXPECT_GT(h->movesLeft, 100);
}

// Building a search takes several milliseconds in the browser, so a slice that builds one does nothing else:
// however long the slice, the first poll only builds, and the second search is built at the end of a slice.
TEST(HintSearch, WithoutThreadsASearchIsBuiltInASliceOfItsOwn) {
    auto microban = test::LoadSample("microban");
    auto xsokoban = test::LoadSample("xsokoban");
    ASSERT_GE(microban.size(), 4u);
    ASSERT_GE(xsokoban.size(), 2u);
    struct Case {
        const Level& position;
        double timeLimit;
        int polls;  // the shortest search alone: built, searched; with the second: built, out of time, searched
    } cases[] = {{microban[3].level, 30, 2}, {xsokoban[1].level, 0.2, 3}};
    for (const Case& c : cases) {
        HintSearch search;
        search.threaded = false;
        search.timeLimitSeconds = c.timeLimit;
        search.sliceSeconds = 60;
        search.Start(c.position);
        std::optional<Hint> h;
        int polls = 0;
        while (!h && polls < 10) h = search.Poll(), ++polls;
        ASSERT_TRUE(h);
        EXPECT_EQ(h->outcome, Hint::Outcome::Move);
        EXPECT_EQ(polls, c.polls) << c.timeLimit;
    }
}

}  // namespace
}  // namespace sq
