// Level generator: reproducible from the seed, every level solvable with a replaying solution and honest scores.
#include <gtest/gtest.h>

#include "core/solver/generator.h"
#include "core/solver/solver.h"
#include "solver_support.h"

namespace sq {
namespace {

// Generates each batch twice from the same inputs and compares the two results, then replays every
// stored solution and solves the board again, so a score is not taken on the generator's word.
// Boards are compared as text listing position and type number in entity order, so two equal
// layouts with entities in another order count as different. The last tests turn to hand-written
// boards, small enough to work out their forced moves, greedy pushes and changes of obstacle by
// hand.
std::string Board(const Level& level) {
    std::string s;
    for (const LevelEntity& e : level.entities)
        s += std::to_string(e.position.x) + "," + std::to_string(e.position.y) + "=" + std::to_string(int(e.type)) + " ";
    return s;
}

TEST(Generator, SameSeedSameLevelsAndEveryLevelChecksOut) {
    struct Case {
        uint64_t seed;
        int32_t w, h, k, n;
    } cases[] = {{1, 6, 6, 2, 3}, {7, 8, 7, 3, 3}, {12345, 7, 5, 1, 2}};
    for (const Case& c : cases) {
        auto a = Generate(c.seed, c.w, c.h, c.k, c.n);
        auto b = Generate(c.seed, c.w, c.h, c.k, c.n);
        // The asserts on both sizes end the test early, which keeps the indexing of a and b below
        // in range.
        ASSERT_EQ(a.size(), size_t(c.n)) << "seed " << c.seed << " " << c.w << "x" << c.h << " obstacles " << c.k;
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            const Level& level = a[i].level;
            EXPECT_EQ(Board(level), Board(b[i].level)) << "seed " << c.seed << " level " << i;
            EXPECT_EQ(DescribeScore(a[i].score), DescribeScore(b[i].score));
            int obstacles = 0, goals = 0;
            for (const LevelEntity& e : level.entities) {
                obstacles += e.type == LevelEntityType::Obstacle;
                goals += e.type == LevelEntityType::Goal;
                EXPECT_TRUE(e.position.x >= 0 && e.position.y >= 0 && e.position.x < c.w && e.position.y < c.h)
                    << "cell (" << e.position.x << ", " << e.position.y << ") outside " << c.w << "x" << c.h;
            }
            EXPECT_EQ(obstacles, c.k);
            EXPECT_EQ(goals, c.k);
            int pushes = 0;
            // Receives the pushes of the stored solution. That solution is judged by its moves, so
            // it may push more often than the board needs.
            EXPECT_EQ(test::CheckSolution(level, level.solution, &pushes), "") << level.solution;
            EXPECT_EQ(int(level.solution.size()), a[i].score.moves);
            EXPECT_EQ(level.par, a[i].score.moves);
            // The score holds the fewest pushes of any solution, which takes a search of its own
            // to confirm; the stored solution only gives an upper limit, checked below.
            SolveResult p = Solve(level, {.mode = SolveMode::OptimalPushes});
            EXPECT_EQ(p.pushes, a[i].score.pushes) << DescribeScore(a[i].score);
            EXPECT_LE(a[i].score.pushes, pushes);
            // With fewer pushes than obstacles, at least one obstacle would never move and so
            // would have started on a goal.
            EXPECT_GE(a[i].score.pushes, c.k);
            EXPECT_GT(a[i].score.difficulty, 0);
        }
    }
    auto other = Generate(2, 6, 6, 2, 3);
    // The same arguments as the first case above, which has already shown that they give three
    // levels; only the other seed needs the check for an empty result.
    auto first = Generate(1, 6, 6, 2, 3);
    ASSERT_FALSE(other.empty());
    EXPECT_NE(Board(other[0].level), Board(first[0].level)) << "different seeds should give different boards";
}

TEST(Generator, SizesWithoutRoomGiveNothing) {
    // A push needs player, obstacle and target cell in one line, and a 2 x 2 board has no line of
    // three.
    EXPECT_TRUE(Generate(1, 2, 2, 1, 1).empty());
    EXPECT_TRUE(Generate(1, 4, 4, 5, 1).empty());
    EXPECT_TRUE(Generate(1, 6, 6, 0, 1).empty());
    EXPECT_TRUE(Generate(1, 6, 6, 2, 0).empty());
}

TEST(Generator, RandomNumbersAreTheSameOnEveryBuild) {
    // The published first outputs of SplitMix64 from state 0: no standard library's distribution in the way.
    GeneratorRandom rng(0);
    // The calls must stay in this order, as each one advances the state. SplitMix64 adds a
    // constant before it mixes, so even state 0 gives a first number other than 0.
    EXPECT_EQ(rng.Next(), 0xe220a8397b1dcdafULL);
    EXPECT_EQ(rng.Next(), 0x6e789e6aa1b965f4ULL);
    EXPECT_EQ(rng.Next(), 0x06c45d188009454fULL);
}

TEST(Generator, EveryRecipeIsReproducibleInsideItsBoxAndProven) {
    struct Case {
        const char* name;
        BoardRecipe recipe;
    } cases[] = {
        {"cave", {7, 7, 2, BoardLayout::Cave, 0, false, false}},
        {"cave, hauls", {8, 8, 3, BoardLayout::Cave, 0, false, true}},
        {"rooms", {10, 10, 3, BoardLayout::Rooms, 3, false, false}},
        {"rooms, goal room, hauls", {10, 11, 3, BoardLayout::Rooms, 0, true, true}},
    };
    for (const Case& c : cases) {
        GeneratorOptions o;
        o.seed = 11;
        o.recipe = c.recipe;
        o.count = 2;
        o.candidates = 2;
        o.filter.maxForcedRun = 12;
        std::vector<GeneratedLevel> a = GenerateLevels(o), b = GenerateLevels(o);
        ASSERT_EQ(a.size(), 2u) << c.name;
        for (size_t i = 0; i < a.size(); ++i) {
            const Level& level = a[i].level;
            EXPECT_EQ(Board(level), Board(b[i].level)) << c.name;
            int32_t obstacles = 0, goals = 0;
            // Starts beyond the cells of every recipe here, so the first goal sets both corners.
            Int2 low{99, 99}, high{-1, -1};
            for (const LevelEntity& e : level.entities) {
                EXPECT_TRUE(e.position.x >= 0 && e.position.y >= 0 && e.position.x < c.recipe.width &&
                            e.position.y < c.recipe.height)
                    << c.name;
                obstacles += e.type == LevelEntityType::Obstacle;
                if (e.type == LevelEntityType::Goal) {
                    ++goals;
                    low = {std::min(low.x, e.position.x), std::min(low.y, e.position.y)};
                    high = {std::max(high.x, e.position.x), std::max(high.y, e.position.y)};
                }
            }
            EXPECT_EQ(obstacles, c.recipe.obstacles) << c.name;
            EXPECT_EQ(goals, c.recipe.obstacles) << c.name;
            if (c.recipe.goalRoom) {  // rooms are at most 5 x 5
                // The difference is one less than the cells spanned: goals in columns 3 to 7
                // differ by 4 and fit in five cells, columns 3 to 8 differ by 5 and fail.
                EXPECT_TRUE(high.x - low.x < 5 && high.y - low.y < 5) << c.name << ": goals spread over rooms";
            }
            EXPECT_EQ(test::CheckSolution(level, level.solution), "") << c.name << " " << level.solution;
            EXPECT_EQ(level.par, int32_t(level.solution.size())) << c.name;
            // Together with the length check above, this proves that the stored solution is a
            // shortest one, not just a valid one.
            EXPECT_EQ(Solve(level, {.mode = SolveMode::OptimalMoves}).moves, level.par) << c.name;
            EXPECT_LE(LongestForcedRun(level, level.solution), 12) << c.name;
        }
    }
}

TEST(Generator, FiltersNameWhatIsWrong) {
    // A straight corridor: every move forced, and one greedy push after another wins.
    Level corridor = test::LevelFromText("#########\n#@ $   .#\n#########\n");
    // An open room: the player always has a choice.
    Level room = test::LevelFromText("######\n#    #\n# @$ #\n#   .#\n#    #\n######\n");
    LevelScore corridorScore, roomScore;
    ASSERT_TRUE(ScoreLevel(corridor, &corridorScore));
    ASSERT_TRUE(ScoreLevel(room, &roomScore));
    // The corridor takes one walk and four pushes, rRRRR, and all 5 moves are expected to count as
    // forced. The player could step back after the first move, so a step back must not count as a
    // choice.
    EXPECT_EQ(LongestForcedRun(corridor, corridorScore.solution), corridorScore.moves);
    EXPECT_EQ(GreedyPushes(corridor, 100), 4);
    EXPECT_EQ(GreedyPushes(corridor, 0), -1) << "no expansions, no answer";
    EXPECT_LT(LongestForcedRun(room, roomScore.solution), 2) << roomScore.solution;
    struct Case {
        const char* name;
        const Level* level;
        const LevelScore* score;
        // In the rows below the numbers are: expansions for the greedy search, the greedy pushes
        // up to which a board is too easy, the longest forced run allowed, the fewest pushes
        // wanted, then the least and most moves. A 0 turns a limit off: the first row keeps the
        // corridor despite its 5 forced moves.
        CandidateFilter filter;
        const char* reason;  // start of the reason; empty: kept
    } cases[] = {
        {"no filter", &corridor, &corridorScore, {0, 0, 0, 1, 0, 0}, ""},
        {"dull corridor", &corridor, &corridorScore, {0, 0, 3, 1, 0, 0}, "dull: 5 forced moves"},
        {"greedy wins it", &corridor, &corridorScore, {100, 4, 0, 1, 0, 0}, "too easy: a greedy search wins in 4"},
        {"greedy needs more than allowed", &corridor, &corridorScore, {100, 3, 0, 1, 0, 0}, ""},
        {"too few pushes", &corridor, &corridorScore, {0, 0, 0, 5, 0, 0}, "an obstacle barely matters"},
        {"below the band", &room, &roomScore, {0, 0, 0, 1, roomScore.moves + 1, 0}, "too short"},
        {"above the band", &room, &roomScore, {0, 0, 0, 1, 0, roomScore.moves - 1}, "too long"},
        {"in the band", &room, &roomScore, {0, 0, 3, 1, roomScore.moves, roomScore.moves}, ""},
    };
    for (const Case& c : cases) {
        std::string why = RejectReason(*c.level, *c.score, c.filter);
        // An empty text is a prefix of every reason, so the prefix test below would pass whatever
        // came back; kept boards need an exact comparison.
        if (std::string(c.reason).empty()) {
            EXPECT_EQ(why, "") << c.name;
        } else {
            // Searching backwards from position 0 can only match at the very start, so this is a
            // prefix test that ignores the rest of the reason.
            EXPECT_EQ(why.rfind(c.reason, 0), 0u) << c.name << ": " << why;
        }
    }
}

TEST(Generator, ScoreCountsObstacleChanges) {
    // Two obstacles pushed one after the other: one change of obstacle.
    Level level = test::LevelFromText("#######\n#.$@$.#\n#######\n");
    LevelScore s;
    ASSERT_TRUE(ScoreLevel(level, &s));
    // The player stands between the obstacles: L pushes one, r steps back and R pushes the other.
    // That makes 3 moves with 2 pushes, and the pushed obstacle changes once.
    EXPECT_EQ(s.pushes, 2);
    EXPECT_EQ(s.moves, 3) << s.solution;
    EXPECT_EQ(s.obstacleChanges, 1) << s.solution;
    // The lower left obstacle sits in a corner off the goals. Pushing it right or up would need
    // the player inside a wall, so no order of moves can win.
    EXPECT_FALSE(ScoreLevel(test::LevelFromText("#####\n#@$.#\n#$. #\n#####\n"), &s)) << "unsolvable board scored";
}

}  // namespace
}  // namespace sq
