// A solve cut into budgets of expansions and resumed gives the answer of one uninterrupted run, in every mode,
// whatever the budget: the path, its length and the work done, down to the positions expanded and stored.
#include <gtest/gtest.h>

#include <atomic>

#include "core/solver/solver.h"
#include "exhaustive_support.h"
#include "solver_support.h"

namespace sq {
namespace {

struct Sliced {
    SolveResult result;
    int advances = 0;
};

Sliced SolveInSlices(const Level& level, const SolverOptions& options, uint64_t budget) {
    Sliced out;
    SolveJob job(level, options);
    while (!job.Advance(budget)) ++out.advances;
    out.result = job.result();
    return out;
}

void ExpectSame(const SolveResult& a, const SolveResult& b, const std::string& what) {
    EXPECT_EQ(a.status, b.status) << what;
    EXPECT_EQ(a.reason, b.reason) << what;
    EXPECT_EQ(a.lurd, b.lurd) << what;
    EXPECT_EQ(a.moves, b.moves) << what;
    EXPECT_EQ(a.pushes, b.pushes) << what;
    EXPECT_EQ(a.statesExpanded, b.statesExpanded) << what;
    EXPECT_EQ(a.statesStored, b.statesStored) << what;
}

// Budgets that end slices inside the default mode's turns (96 and 1024 expansions), on them and across them.
constexpr uint64_t kBudgets[] = {1, 7, 96, 1000};
constexpr SolveMode kModes[] = {SolveMode::Any, SolveMode::OptimalMoves, SolveMode::OptimalPushes};

TEST(SolveJob, SlicedSampleLevelsGiveTheUninterruptedAnswer) {
    auto sample = test::LoadSample("microban");
    ASSERT_GE(sample.size(), 20u);
    for (int index : {0, 4, 9, 14, 19}) {
        const auto& s = sample[size_t(index)];
        for (SolveMode mode : kModes) {
            const SolveResult whole = Solve(s.level, {.mode = mode});
            ASSERT_EQ(whole.status, SolveStatus::Solved) << s.title;
            for (uint64_t budget : kBudgets) {
                const std::string what = s.title + ", " + ToString(mode) + ", budget " + std::to_string(budget);
                Sliced cut = SolveInSlices(s.level, {.mode = mode}, budget);
                ExpectSame(cut.result, whole, what);
                if (budget == 1) {
                    EXPECT_GE(uint64_t(cut.advances) + 1, whole.statesExpanded) << what;
                }
            }
        }
    }
}

// Long enough for many turns of both searches of the default mode.
TEST(SolveJob, SlicedLongerSolveGivesTheUninterruptedAnswer) {
    auto sample = test::LoadSample("xsokoban");
    ASSERT_FALSE(sample.empty());
    // XSokoban 9: about 11,000 expansions, over turns of all the default mode's searches.
    const Level& level = sample[8].level;
    const SolveResult whole = Solve(level);
    ASSERT_EQ(whole.status, SolveStatus::Solved);
    ASSERT_GT(whole.statesExpanded, 5000u);
    for (uint64_t budget : {uint64_t(5), uint64_t(1000)})
        ExpectSame(SolveInSlices(level, {}, budget).result, whole, sample[8].title + ", budget " + std::to_string(budget));
}

// Generated boards bring the unsolvable ones (every position searched, kept-aside pushes reopened at the end),
// spare obstacles, walled-in goals and boards settled before any search.
TEST(SolveJob, SlicedGeneratedBoardsGiveTheUninterruptedAnswer) {
    test::BoardMaker maker(20261226);
    int unsolvable = 0, solved = 0;
    for (int i = 0; i < 150; ++i) {
        const Level level = maker.Next();
        for (SolveMode mode : kModes) {
            const SolveResult whole = Solve(level, {.mode = mode});
            unsolvable += whole.status == SolveStatus::Unsolvable;
            solved += whole.status == SolveStatus::Solved;
            for (uint64_t budget : {uint64_t(1), uint64_t(13)})
                ExpectSame(SolveInSlices(level, {.mode = mode}, budget).result, whole,
                           "board " + std::to_string(i) + " (" + level.title + "), " + ToString(mode) + ", budget " +
                               std::to_string(budget));
        }
    }
    EXPECT_GT(unsolvable, 20);
    EXPECT_GT(solved, 100);
}

// An expansion limit is exact: one short of the expansions a solve needs gives up after exactly that many, however
// the job is cut, and the full count still solves.
TEST(SolveJob, ExpansionLimitStopsAtTheSameExpansionHoweverCut) {
    auto sample = test::LoadSample("xsokoban");
    ASSERT_GE(sample.size(), 3u);
    const Level& level = sample[2].level;
    const SolveResult whole = Solve(level);
    ASSERT_EQ(whole.status, SolveStatus::Solved);
    for (uint64_t limit : {whole.statesExpanded - 1, whole.statesExpanded}) {
        const SolveResult limited = Solve(level, {.expansionLimit = limit});
        const std::string what = "limit " + std::to_string(limit);
        if (limit < whole.statesExpanded) {
            EXPECT_EQ(limited.status, SolveStatus::TimedOut) << what;
            EXPECT_EQ(limited.reason, "expansion limit of " + std::to_string(limit) + " reached") << what;
            EXPECT_EQ(limited.statesExpanded, limit) << what;
        } else {
            ExpectSame(limited, whole, what);
        }
        for (uint64_t budget : {uint64_t(7), uint64_t(1000)})
            ExpectSame(SolveInSlices(level, {.expansionLimit = limit}, budget).result, limited,
                       what + ", budget " + std::to_string(budget));
    }
}

TEST(SolveJob, LimitsAndCancelStopASlicedSearch) {
    auto sample = test::LoadSample("xsokoban");
    ASSERT_FALSE(sample.empty());
    const Level& big = sample.back().level;
    std::atomic<bool> cancel{false};
    SolveJob job(big, {.cancel = &cancel});
    EXPECT_FALSE(job.Advance(500));
    cancel = true;
    int advances = 0;
    while (!job.Advance(100)) ++advances;
    EXPECT_EQ(job.result().status, SolveStatus::Cancelled);
    EXPECT_LE(advances, 3) << "the cancel flag is read every 256 expansions";
    Sliced states = SolveInSlices(big, {.stateLimit = 5000}, 50);
    EXPECT_EQ(states.result.status, SolveStatus::TimedOut);
    ExpectSame(states.result, Solve(big, {.stateLimit = 5000}), "state limit");
    SolveJob timed(big, {.timeLimitSeconds = 0.05});
    while (!timed.Advance(64)) {
    }
    EXPECT_EQ(timed.result().status, SolveStatus::TimedOut) << timed.result().reason;
    EXPECT_EQ(timed.result().reason, "time limit of 0.05 s reached");
    EXPECT_GE(timed.result().seconds, 0.05);
}

}  // namespace
}  // namespace sq
