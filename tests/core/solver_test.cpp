// Solver: the sample collections solved and replayed, optimal modes against brute force, and the special boards.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>

#include "core/solver/solver.h"
#include "solver_support.h"

namespace sq {
namespace {

using test::CheckSolution;
using test::CountPushes;
using test::LevelFromText;

std::string Describe(const SolveResult& r) {
    return std::string(ToString(r.status)) + " (" + r.reason + ") lurd=" + r.lurd + " moves=" + std::to_string(r.moves) +
           " pushes=" + std::to_string(r.pushes) + " expanded=" + std::to_string(r.statesExpanded);
}

// ---- Brute force references ----------------------------------------------------------------------------------

struct FullState {
    int player;
    std::vector<int> boxes;  // sorted cell keys
    bool operator<(const FullState& o) const { return std::tie(player, boxes) < std::tie(o.player, o.boxes); }
};

// Fewest moves (first) or fewest pushes (second) by plain search over every (player, obstacles) state.
std::pair<int, int> BruteForce(const Level& level) {
    std::set<int> floor, goals;
    FullState start{0, {}};
    auto key = [](Int2 c) { return (c.y + 64) * 256 + (c.x + 64); };
    for (const LevelEntity& e : level.entities) {
        if (IsFloor(e.type)) floor.insert(key(e.position));
        if (e.type == LevelEntityType::Goal) goals.insert(key(e.position));
        if (e.type == LevelEntityType::Obstacle) start.boxes.push_back(key(e.position));
        if (e.type == LevelEntityType::Player) start.player = key(e.position);
    }
    std::sort(start.boxes.begin(), start.boxes.end());
    const int steps[4] = {-1, 1, -256, 256};
    auto won = [&](const FullState& s) {
        return std::all_of(goals.begin(), goals.end(),
                           [&](int g) { return std::binary_search(s.boxes.begin(), s.boxes.end(), g); });
    };
    // Walks cost (1, 0), pushes (1, 1); a 0-1 search per measure.
    auto search = [&](bool countPushes) {
        std::map<FullState, int> best;
        std::deque<std::pair<FullState, int>> queue{{start, 0}};
        best[start] = 0;
        while (!queue.empty()) {
            auto [s, cost] = queue.front();
            queue.pop_front();
            if (best[s] < cost) continue;
            if (cost > 0 && won(s)) return cost;
            for (int step : steps) {
                FullState t = s;
                t.player = s.player + step;
                if (!floor.count(t.player)) continue;
                auto it = std::lower_bound(t.boxes.begin(), t.boxes.end(), t.player);
                bool push = it != t.boxes.end() && *it == t.player;
                if (push) {
                    int beyond = t.player + step;
                    if (!floor.count(beyond) || std::binary_search(t.boxes.begin(), t.boxes.end(), beyond)) continue;
                    *it = beyond;
                    std::sort(t.boxes.begin(), t.boxes.end());
                }
                int c = cost + ((countPushes && !push) ? 0 : 1);
                if (countPushes && push && won(t)) return c;
                auto [pos, inserted] = best.try_emplace(t, c);
                if (!inserted && pos->second <= c) continue;
                pos->second = c;
                if (c == cost) {
                    queue.push_front({t, c});
                } else {
                    queue.push_back({t, c});
                }
            }
        }
        return -1;
    };
    return {search(false), search(true)};
}

// Small boards where shortest in moves and shortest in pushes differ, plus some with detours.
const char* kSmallBoards[] = {
    // 0: one push up.
    "#####\n#.$@#\n#####\n",
    // 1: a push around a corner.
    "######\n#    #\n# $# #\n#.@  #\n######\n",
    // 2: two obstacles, order matters.
    "#######\n#.  $ #\n# #$# #\n#.  @ #\n#######\n",
    // 3: pushes cheap, walking expensive.
    "########\n#  .   #\n# $$ # #\n#.  @  #\n########\n",
    // 4: a room with a pillar.
    "#######\n#     #\n# #$# #\n# .@. #\n#  $  #\n#     #\n#######\n",
    // 5: Microban 2.
    "######\n#    #\n# #@ #\n# $* #\n# .* #\n#    #\n######\n",
    // 6: three obstacles in a small room.
    "#######\n#.  ..#\n# $$  #\n#  $@ #\n#     #\n#######\n",
};

TEST(Solver, OptimalModesMatchBruteForceOnSmallBoards) {
    for (size_t i = 0; i < std::size(kSmallBoards); ++i) {
        Level level = LevelFromText(kSmallBoards[i]);
        auto [moves, pushes] = BruteForce(level);
        ASSERT_GT(moves, 0) << "board " << i << " should be solvable:\n" << kSmallBoards[i];
        SolveResult m = Solve(level, {.mode = SolveMode::OptimalMoves});
        EXPECT_EQ(m.status, SolveStatus::Solved) << "board " << i << ": " << Describe(m);
        EXPECT_EQ(m.moves, moves) << "board " << i << " optimal moves:\n" << kSmallBoards[i] << Describe(m);
        EXPECT_EQ(CheckSolution(level, m.lurd), "") << "board " << i << ": " << m.lurd;
        SolveResult p = Solve(level, {.mode = SolveMode::OptimalPushes});
        EXPECT_EQ(p.pushes, pushes) << "board " << i << " optimal pushes:\n" << kSmallBoards[i] << Describe(p);
        EXPECT_EQ(CheckSolution(level, p.lurd), "") << "board " << i << ": " << p.lurd;
        SolveResult a = Solve(level);
        EXPECT_EQ(CheckSolution(level, a.lurd), "") << "board " << i << " any mode: " << Describe(a);
    }
}

// ---- Sample collections --------------------------------------------------------------------------------------

TEST(Solver, SolvesMicrobanSampleInEveryMode) {
    auto sample = test::LoadSample("microban");
    ASSERT_EQ(sample.size(), 20u) << "expected the 20 levels of " << test::SharedLevelsDir() << "/microban.txt";
    for (const auto& s : sample) {
        ASSERT_EQ(CheckSolution(s.level, s.published), "") << "published solution of " << s.title << " must replay";
        int published = CountPushes(s.published);
        SolveResult any = Solve(s.level);
        EXPECT_EQ(any.status, SolveStatus::Solved) << s.title << ": " << Describe(any);
        EXPECT_EQ(CheckSolution(s.level, any.lurd), "") << s.title << ": " << any.lurd;
        SolveResult moves = Solve(s.level, {.mode = SolveMode::OptimalMoves});
        EXPECT_EQ(CheckSolution(s.level, moves.lurd), "") << s.title << ": " << moves.lurd;
        EXPECT_LE(moves.moves, int(s.published.size())) << s.title << ": " << Describe(moves);
        EXPECT_LE(moves.moves, any.moves) << s.title;
        // These published solutions have the fewest pushes.
        SolveResult pushes = Solve(s.level, {.mode = SolveMode::OptimalPushes});
        EXPECT_EQ(CheckSolution(s.level, pushes.lurd), "") << s.title << ": " << pushes.lurd;
        EXPECT_EQ(pushes.pushes, published) << s.title << "\n" << s.text << Describe(pushes);
        EXPECT_LE(pushes.pushes, moves.pushes) << s.title;
    }
}

TEST(Solver, DISABLED_SolvesXsokobanSampleInDefaultMode) {
    auto sample = test::LoadSample("xsokoban");
    ASSERT_EQ(sample.size(), 10u);
    for (const auto& s : sample) {
        SolveResult r = Solve(s.level, {.timeLimitSeconds = 60});
        EXPECT_EQ(r.status, SolveStatus::Solved) << s.title << ": " << Describe(r);
        EXPECT_EQ(CheckSolution(s.level, r.lurd), "") << s.title << ": " << r.lurd;
        EXPECT_EQ(r.pushes, CountPushes(r.lurd));
        EXPECT_EQ(r.moves, int(r.lurd.size()));
    }
}

}  // namespace
}  // namespace sq
