// Level generator: reproducible from the seed, every level solvable with a replaying solution and honest scores.
#include <gtest/gtest.h>

#include "core/solver/generator.h"
#include "core/solver/solver.h"
#include "solver_support.h"

namespace sq {
namespace {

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
            EXPECT_EQ(test::CheckSolution(level, level.solution, &pushes), "") << level.solution;
            EXPECT_EQ(int(level.solution.size()), a[i].score.moves);
            EXPECT_EQ(level.par, a[i].score.moves);
            SolveResult p = Solve(level, {.mode = SolveMode::OptimalPushes});
            EXPECT_EQ(p.pushes, a[i].score.pushes) << DescribeScore(a[i].score);
            EXPECT_LE(a[i].score.pushes, pushes);
            EXPECT_GE(a[i].score.pushes, c.k);
            EXPECT_GT(a[i].score.difficulty, 0);
        }
    }
    auto other = Generate(2, 6, 6, 2, 3);
    auto first = Generate(1, 6, 6, 2, 3);
    ASSERT_FALSE(other.empty());
    EXPECT_NE(Board(other[0].level), Board(first[0].level)) << "different seeds should give different boards";
}

TEST(Generator, SizesWithoutRoomGiveNothing) {
    EXPECT_TRUE(Generate(1, 2, 2, 1, 1).empty());
    EXPECT_TRUE(Generate(1, 4, 4, 5, 1).empty());
    EXPECT_TRUE(Generate(1, 6, 6, 0, 1).empty());
    EXPECT_TRUE(Generate(1, 6, 6, 2, 0).empty());
}

TEST(Generator, ScoreCountsObstacleChanges) {
    // Two obstacles pushed one after the other: one change of obstacle.
    Level level = test::LevelFromText("#######\n#.$@$.#\n#######\n");
    LevelScore s;
    ASSERT_TRUE(ScoreLevel(level, &s));
    EXPECT_EQ(s.pushes, 2);
    EXPECT_EQ(s.moves, 3) << s.solution;
    EXPECT_EQ(s.obstacleChanges, 1) << s.solution;
    EXPECT_FALSE(ScoreLevel(test::LevelFromText("#####\n#@$.#\n#$. #\n#####\n"), &s)) << "unsolvable board scored";
}

}  // namespace
}  // namespace sq
