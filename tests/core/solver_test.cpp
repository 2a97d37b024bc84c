// Solver: the sample collections solved and replayed, optimal modes against brute force, and the special boards.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <random>
#include <numeric>
#include <set>
#include <thread>
#include <unordered_map>

#include "core/grid/headless_board.h"
#include "core/rules/lurd.h"
#include "core/solver/blocks.h"
#include "core/solver/feature_search.h"
#include "core/solver/packing_order.h"
#include "core/solver/position_table.h"
#include "core/solver/solver.h"
#include "core/solver/solver_board.h"
#include "core/solver/walker.h"
#include "solver_support.h"

namespace sq {
namespace {

using test::CheckSolution;
using test::CountPushes;
using test::LevelFromText;

// The game's own rules: the solution replayed through the real movement.
std::string RealReplay(const Level& level, const std::string& lurd) {
    LurdParseResult steps = ParseLurd(lurd);
    if (!steps.ok()) return steps.error;
    ReplayReport r = ReplayLurd(level, steps.steps);
    return r.solved() ? "" : r.message;
}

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

// ---- Special boards ------------------------------------------------------------------------------------------

// Positions are packed as a cell list or a bit set, with one- or two-byte cells: each kind must give back exactly
// what went in and find every repeat, across the table's growth.
TEST(Solver, PositionTableRoundTripsAndFindsRepeats) {
    struct Case {
        int32_t cells, obstacles;
        bool asList;
    };
    for (Case c : {Case{30, 2, true}, Case{200, 30, false}, Case{300, 3, true}, Case{600, 100, false},
                   Case{64, 8, false}, Case{65, 1, true}}) {
        SCOPED_TRACE(std::to_string(c.cells) + " cells, " + std::to_string(c.obstacles) + " obstacles");
        solver::PositionTable table(c.cells, c.obstacles);
        EXPECT_EQ(table.AsList(), c.asList);
        size_t words = size_t(c.cells + 63) / 64;
        std::mt19937 rng(uint32_t(c.cells * 131 + c.obstacles));
        std::map<std::pair<std::vector<uint64_t>, int32_t>, uint32_t> seen;
        for (int i = 0; i < 5000; ++i) {
            std::vector<uint64_t> w(words, 0);
            std::vector<int32_t> cells(size_t(c.cells));
            std::iota(cells.begin(), cells.end(), 0);
            // Few distinct positions on the small boards, so repeats are common there.
            std::shuffle(cells.begin(), cells.end(), rng);
            for (int32_t k = 0; k < c.obstacles; ++k) w[size_t(cells[size_t(k)] >> 6)] |= uint64_t(1) << (cells[size_t(k)] & 63);
            int32_t player = int32_t(rng() % uint32_t(c.cells));
            bool isNew = false;
            uint32_t node = table.FindOrAdd(w.data(), player, &isNew);
            auto [it, added] = seen.try_emplace({w, player}, node);
            ASSERT_EQ(isNew, added);
            ASSERT_EQ(node, it->second);
        }
        EXPECT_EQ(table.Size(), seen.size());
        std::vector<uint64_t> back(words);
        for (const auto& [key, node] : seen) {
            ASSERT_EQ(table.Unpack(node, back.data()), key.second);
            ASSERT_EQ(back, key.first);
            ASSERT_EQ(table.Player(node), key.second);
        }
    }
}

TEST(Solver, SpecialBoards) {
    struct Case {
        const char* name;
        const char* board;
        SolveStatus status;
        const char* lurd;  // expected solution in every mode, or nullptr to only replay it
    } cases[] = {
        {"push up decreases y", "###\n#.#\n#$#\n#@#\n###\n", SolveStatus::Solved, "U"},
        {"push right increases x", "#####\n#@$.#\n#####\n", SolveStatus::Solved, "R"},
        {"walk then push down", "####\n#@ #\n# $#\n# .#\n####\n", SolveStatus::Solved, "rD"},
        {"already solved", "####\n#@*#\n####\n", SolveStatus::Solved, ""},
        {"no goal: nearest push wins", "######\n#@-$-#\n######\n", SolveStatus::Solved, "rR"},
        {"no goal and nothing pushable", "#####\n#@-$#\n#####\n", SolveStatus::Unsolvable, nullptr},
        {"fewer obstacles than goals", "######\n#@$..#\n######\n", SolveStatus::Unsolvable, nullptr},
        {"obstacle in a corner", "#####\n#$  #\n# @.#\n#####\n", SolveStatus::Unsolvable, nullptr},
        {"two obstacles frozen together", "######\n#$$  #\n#  ..#\n# @  #\n######\n", SolveStatus::Unsolvable,
         nullptr},
        {"goal walled off from the obstacle", "#######\n#@$ #.#\n#######\n", SolveStatus::Unsolvable, nullptr},
        {"a goal walled in with its obstacle", "########\n#@$.#*#\n########\n", SolveStatus::Solved, "R"},
        {"surplus obstacle", "#######\n#@ $ .#\n# $   #\n#     #\n#######\n", SolveStatus::Solved, "rRR"},
    };
    for (const Case& c : cases) {
        Level level = LevelFromText(c.board);
        for (SolveMode mode : {SolveMode::Any, SolveMode::OptimalMoves, SolveMode::OptimalPushes}) {
            SolveResult r = Solve(level, {.mode = mode});
            EXPECT_EQ(r.status, c.status) << c.name << " in mode " << ToString(mode) << ":\n" << c.board << Describe(r);
            if (c.status == SolveStatus::Solved) {
                EXPECT_EQ(CheckSolution(level, r.lurd), "") << c.name << ": " << r.lurd;
                if (c.lurd) { EXPECT_EQ(r.lurd, c.lurd) << c.name << " in mode " << ToString(mode); }
            } else {
                EXPECT_EQ(r.lurd, "") << c.name;
                EXPECT_FALSE(r.reason.empty()) << c.name;
            }
        }
    }
}

TEST(Solver, BrokenLevelsAreInvalidWithAReason) {
    Level ok = LevelFromText("#####\n#@$.#\n#####\n");
    auto without = [&](LevelEntityType t) {
        Level l = ok;
        std::erase_if(l.entities, [&](const LevelEntity& e) { return e.type == t; });
        return l;
    };
    auto cellOf = [&](LevelEntityType t) {
        for (const LevelEntity& e : ok.entities)
            if (e.type == t) return e.position;
        return Int2{};
    };
    Level twoPlayers = ok;
    twoPlayers.entities.push_back({cellOf(LevelEntityType::Goal), LevelEntityType::Player});
    Level offBoard = ok;
    offBoard.entities.push_back({{9, 9}, LevelEntityType::Obstacle});
    Level stacked = ok;
    stacked.entities.push_back({cellOf(LevelEntityType::Obstacle), LevelEntityType::Obstacle});
    Level far = ok;
    far.entities.push_back({{5000, 0}, LevelEntityType::Tile});
    struct Case {
        const char* name;
        Level level;
        const char* reasonHas;
    } cases[] = {{"no player", without(LevelEntityType::Player), "players"},
                 {"two players", twoPlayers, "players"},
                 {"no tiles", without(LevelEntityType::Tile), "tile"},
                 {"jelly off the board", offBoard, "no tile"},
                 {"two jellies in a cell", stacked, "two jellies"},
                 {"cell out of range", far, "outside"}};
    for (const Case& c : cases) {
        Level level = c.level;
        if (std::string(c.name) == "no tiles") std::erase_if(level.entities, [](const LevelEntity& e) { return IsFloor(e.type); });
        SolveResult r = Solve(level);
        EXPECT_EQ(r.status, SolveStatus::Invalid) << c.name << ": " << Describe(r);
        EXPECT_NE(r.reason.find(c.reasonHas), std::string::npos) << c.name << ": reason \"" << r.reason << "\"";
    }
}

// Goals in a dead-end corridor fill from its far end; goals in the open in any order. The default mode's goal
// macro follows the order, and its multi-push steps must replay.
TEST(Solver, PackingOrderFillsGoalRoomsFromTheInside) {
    struct Case {
        const char* name;
        const char* board;
        std::vector<int32_t> ranks;  // per goal in reading order
    };
    const Case cases[] = {
        {"corridor", "##########\n#...     #\n#####    #\n#####$$$ #\n#####   @#\n##########\n", {0, 1, 2}},
        {"open room", "#######\n#.   .#\n# $$  #\n#  @  #\n#######\n", {0, 0}},
        {"two-wide room", "##########\n#..      #\n#..  $ $ #\n###  $ $ #\n###     @#\n##########\n", {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        Level level = LevelFromText(c.board);
        solver::Board b;
        ASSERT_EQ(solver::BuildBoard(level, &b), "") << c.name;
        EXPECT_EQ(solver::PackingRanks(b), c.ranks) << c.name << "\n" << c.board;
        SolveResult r = Solve(level);
        EXPECT_EQ(r.status, SolveStatus::Solved) << c.name << ": " << Describe(r);
        EXPECT_EQ(CheckSolution(level, r.lurd), "") << c.name << ": " << r.lurd;
        EXPECT_EQ(r.pushes, CountPushes(r.lurd)) << c.name;
        SolveResult best = Solve(level, {.mode = SolveMode::OptimalPushes});
        EXPECT_GE(r.pushes, best.pushes) << c.name;
    }
}

// The packing search's room test: a room of two obstacles and no goal must send both out through its one-wide
// door (the other one, on the right, lets only the player through), and an obstacle can only leave from the cell
// below the door, pushed up. A push that leaves neither able to leave with the other in place is flagged; one that
// keeps the way out, or frees it, is not. Flagged positions only
// wait, so the level still solves, by the packing search alone too.
TEST(Solver, RoomTestFlagsPushesThatShutARoomsWayOut) {
    const char* text =
        "########\n"
        "#      #\n"
        "#..    #\n"
        "#### # #\n"
        "#   $  #\n"
        "#  $   #\n"
        "#  @   #\n"
        "########\n";
    Level level = LevelFromText(text);
    solver::Board b;
    ASSERT_EQ(solver::BuildBoard(level, &b), "");
    solver::RoomExits rooms(b);
    ASSERT_TRUE(rooms.Active());
    // Column and row in the text above; the level counts from its first floor column and row.
    auto at = [&](int x, int y) { return b.IndexOf(Int2{x - 1, y - 1}); };
    struct Case {
        const char* name;
        std::vector<Int2> boxes;
        Int2 from, to;
        bool blocks;
    };
    const Case cases[] = {
        {"under the one in front of the door", {{4, 4}, {3, 5}}, {3, 5}, {4, 5}, true},
        {"aside", {{4, 4}, {3, 5}}, {3, 5}, {2, 5}, false},
        {"out from under it again", {{4, 4}, {4, 5}}, {4, 5}, {5, 5}, false},
        {"out through the door", {{4, 4}, {3, 5}}, {4, 4}, {4, 3}, false},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> boxes;
        for (Int2 p : c.boxes) boxes.push_back(at(p.x, p.y));
        std::sort(boxes.begin(), boxes.end());
        EXPECT_EQ(rooms.Blocks(boxes, at(c.from.x, c.from.y), at(c.to.x, c.to.y)), c.blocks) << c.name;
    }
    for (int32_t only : {-1, 2}) {
        SolveResult r = Solve(level, {.onlySearch = only, .roomExits = true});
        EXPECT_EQ(r.status, SolveStatus::Solved) << only << ": " << Describe(r);
        EXPECT_EQ(CheckSolution(level, r.lurd), "") << only << ": " << r.lurd;
    }
}

// The feature-space search's cells: goals filled, separate free areas, doors between rooms with an obstacle in them,
// and obstacles that the next goal of the packing order would shut in a part with too few goals.
TEST(Solver, FeaturesCountFilledGoalsAreasBlockedDoorsAndShutInObstacles) {
    struct Case {
        const char* name;
        const char* board;
        solver::PositionFeatures want;
    };
    const Case cases[] = {
        {"an obstacle in the door",
         "#########\n#.  #   #\n#.  $ $@#\n#   #   #\n#########\n", {.filled = 0, .areas = 2, .doors = 1, .outOfPlan = 0}},
        {"one goal filled",
         "#########\n#*  #   #\n#.  $  @#\n#   #   #\n#########\n", {.filled = 1, .areas = 2, .doors = 1, .outOfPlan = 0}},
        // The door is the next goal: one of the two behind it fills it, the other is shut in.
        {"two behind a door goal",
         "########\n#  #   #\n#$$. $@#\n#  #. .#\n########\n", {.filled = 0, .areas = 3, .doors = 0, .outOfPlan = 1}},
        {"one behind a door goal",
         "########\n#  #   #\n# $. $@#\n#  #  .#\n########\n", {.filled = 0, .areas = 2, .doors = 0, .outOfPlan = 0}},
    };
    for (const Case& c : cases) {
        Level level = LevelFromText(c.board);
        solver::Board b;
        ASSERT_EQ(solver::BuildBoard(level, &b), "") << c.name;
        std::vector<uint8_t> occupied(b.cells.size(), 0);
        for (int32_t box : b.boxes) occupied[size_t(box)] = 1;
        solver::PositionFeatures f = solver::FeaturesOf(b, occupied.data());
        EXPECT_EQ(f.filled, c.want.filled) << c.name;
        EXPECT_EQ(f.areas, c.want.areas) << c.name;
        EXPECT_EQ(f.doors, c.want.doors) << c.name;
        EXPECT_EQ(f.outOfPlan, c.want.outOfPlan) << c.name << "\n" << c.board;
    }
}

// Random positions on the sample boards: the features the search finds from the parent's after one push are those
// of the whole board measured again, and the blocks of the free cells tell exactly which two sides of a cell stay
// joined with it filled.
TEST(Solver, FeaturesAfterAPushAndBlocksAgreeWithWalkingTheWholeBoard) {
    std::mt19937 rng(20);
    size_t pushes = 0, goalPushes = 0, pairs = 0, split = 0;
    for (const char* name : {"microban", "xsokoban"})
        for (const auto& s : test::LoadSample(name)) {
            solver::Board b;
            ASSERT_EQ(solver::BuildBoard(s.level, &b), "") << s.title;
            const int32_t n = b.FloorCount();
            std::vector<int32_t> cells(static_cast<size_t>(n));
            std::iota(cells.begin(), cells.end(), 0);
            solver::Walker walker(b.cells.size());
            solver::Blocks blocks(n);
            for (int round = 0; round < 8; ++round) {
                std::shuffle(cells.begin(), cells.end(), rng);
                std::vector<uint8_t> occ(size_t(n), 0);
                for (size_t i = 0; i < b.boxes.size(); ++i) occ[size_t(cells[i])] = 1;
                for (int32_t box = 0; box < n; ++box) {
                    if (!occ[size_t(box)]) continue;
                    for (int d = 0; d < 4; ++d) {
                        int32_t to = b.next[size_t(box)][size_t(d)];
                        if (to < 0 || occ[size_t(to)]) continue;
                        solver::PositionFeatures got = solver::FeaturesAfterPush(b, occ.data(), box, d);
                        occ[size_t(box)] = 0, occ[size_t(to)] = 1;
                        solver::PositionFeatures want = solver::FeaturesOf(b, occ.data());
                        occ[size_t(box)] = 1, occ[size_t(to)] = 0;
                        ++pushes;
                        goalPushes += b.isGoal[size_t(box)] || b.isGoal[size_t(to)];
                        ASSERT_TRUE(got.filled == want.filled && got.areas == want.areas && got.doors == want.doors &&
                                    got.outOfPlan == want.outOfPlan)
                            << s.title << " round " << round << " push " << box << " " << d << ": " << got.filled << " "
                            << got.areas << " " << got.doors << " " << got.outOfPlan << " against " << want.filled << " "
                            << want.areas << " " << want.doors << " " << want.outOfPlan;
                    }
                }
                const int32_t start = cells[b.boxes.size()];
                blocks.Find(b, occ.data(), start);
                walker.Reach(b, occ.data(), start);
                std::vector<int32_t> area;
                for (int32_t c = 0; c < n; ++c)
                    if (walker.Reached(c)) area.push_back(c);
                for (int32_t c : area)
                    for (int d = 0; d < 4; ++d)
                        for (int e = d + 1; e < 4; ++e) {
                            int32_t x = b.next[size_t(c)][size_t(d)], y = b.next[size_t(c)][size_t(e)];
                            if (x < 0 || y < 0 || occ[size_t(x)] || occ[size_t(y)]) continue;
                            occ[size_t(c)] = 1;
                            bool joined = walker.ReachTargets(b, occ.data(), x, &y, 1) != 0;
                            occ[size_t(c)] = 0;
                            ++pairs;
                            split += !joined;
                            ASSERT_EQ(blocks.Joined(c, d, e), joined) << s.title << " round " << round << " cell " << c;
                        }
            }
        }
    // Enough of each kind to mean something.
    EXPECT_GT(goalPushes, 500u);
    EXPECT_GT(pushes - goalPushes, 1000u);
    EXPECT_GT(split, 1000u);
    EXPECT_GT(pairs - split, 1000u);
}

// Alone, the feature-space search solves both samples, XSokoban 10 among them, each within a few thousand
// expansions but 10 (about 25 K).
TEST(Solver, TheFeatureSpaceSearchAloneSolvesTheSamples) {
    for (const char* name : {"microban", "xsokoban"}) {
        auto sample = test::LoadSample(name);
        ASSERT_FALSE(sample.empty()) << name;
        for (const auto& s : sample) {
            SolveResult r = Solve(s.level, {.timeLimitSeconds = 0, .expansionLimit = 100'000, .onlySearch = 3});
            EXPECT_EQ(r.status, SolveStatus::Solved) << s.title << ": " << Describe(r);
            EXPECT_EQ(CheckSolution(s.level, r.lurd), "") << s.title << ": " << r.lurd;
            EXPECT_EQ(RealReplay(s.level, r.lurd), "") << s.title << ": " << r.lurd;
            EXPECT_EQ(r.pushes, CountPushes(r.lurd)) << s.title;
        }
    }
}

TEST(Solver, LimitsAndCancelStopTheSearch) {
    auto sample = test::LoadSample("xsokoban");
    ASSERT_FALSE(sample.empty());
    const Level& big = sample.back().level;
    std::atomic<bool> cancel{true};
    SolveResult c = Solve(big, {.cancel = &cancel});
    EXPECT_EQ(c.status, SolveStatus::Cancelled) << Describe(c);
    // A hint search on a background thread, stopped from the main thread while it runs.
    std::atomic<bool> stop{false};
    SolveResult background;
    std::thread worker([&] { background = Solve(big, {.timeLimitSeconds = 60, .cancel = &stop}); });
    stop = true;
    worker.join();
    EXPECT_EQ(background.status, SolveStatus::Cancelled) << Describe(background);
    EXPECT_LT(background.seconds, 5.0);
    SolveResult t = Solve(big, {.timeLimitSeconds = 0.05});
    EXPECT_EQ(t.status, SolveStatus::TimedOut) << Describe(t);
    EXPECT_LT(t.seconds, 1.0);
    SolveResult m = Solve(big, {.memoryLimitBytes = 1 << 20});
    EXPECT_EQ(m.status, SolveStatus::OutOfMemory) << Describe(m);
    // A board far beyond any search is refused at once instead of exhausting memory.
    Level huge;
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 70; ++x) {
            huge.entities.push_back({{x, y}, (x + y) % 2 ? LevelEntityType::Goal : LevelEntityType::Tile});
            if ((x + y) % 2) huge.entities.push_back({{x, y}, LevelEntityType::Obstacle});
        }
    huge.entities.push_back({{0, 0}, LevelEntityType::Player});
    SolveResult h = Solve(huge);
    EXPECT_EQ(h.status, SolveStatus::OutOfMemory) << Describe(h);
    EXPECT_NE(h.reason.find("too large"), std::string::npos) << h.reason;
    SolveResult s = Solve(big, {.stateLimit = 5000});
    EXPECT_EQ(s.status, SolveStatus::TimedOut) << Describe(s);
    EXPECT_LT(s.statesStored, 5000u + 20000u);
    EXPECT_EQ(s.lurd, "");
}

TEST(Solver, SameInputSameOutputWhateverTheEntityOrder) {
    auto sample = test::LoadSample("microban");
    ASSERT_GE(sample.size(), 20u);
    for (int index : {5, 11, 19}) {
        Level level = sample[size_t(index)].level;
        Level reversed = level;
        std::reverse(reversed.entities.begin(), reversed.entities.end());
        for (SolveMode mode : {SolveMode::Any, SolveMode::OptimalMoves, SolveMode::OptimalPushes}) {
            SolveResult a = Solve(level, {.mode = mode}), b = Solve(level, {.mode = mode}),
                        c = Solve(reversed, {.mode = mode});
            EXPECT_EQ(a.lurd, b.lurd) << sample[size_t(index)].title << " " << ToString(mode);
            EXPECT_EQ(a.statesExpanded, b.statesExpanded);
            EXPECT_EQ(a.lurd, c.lurd) << sample[size_t(index)].title << " reversed entities, " << ToString(mode);
        }
    }
}

// ---- Sample collections --------------------------------------------------------------------------------------

TEST(Solver, SolvesMicrobanSampleInEveryMode) {
    auto sample = test::LoadSample("microban");
    ASSERT_EQ(sample.size(), 20u) << "expected the 20 levels of " << test::SampleLevelsDir() << "/microban.txt";
    for (const auto& s : sample) {
        ASSERT_EQ(CheckSolution(s.level, s.published), "") << "published solution of " << s.title << " must replay";
        int published = CountPushes(s.published);
        SolveResult any = Solve(s.level);
        EXPECT_EQ(any.status, SolveStatus::Solved) << s.title << ": " << Describe(any);
        EXPECT_EQ(CheckSolution(s.level, any.lurd), "") << s.title << ": " << any.lurd;
        EXPECT_EQ(RealReplay(s.level, any.lurd), "") << s.title << ": " << any.lurd;
        SolveResult moves = Solve(s.level, {.mode = SolveMode::OptimalMoves});
        EXPECT_EQ(CheckSolution(s.level, moves.lurd), "") << s.title << ": " << moves.lurd;
        EXPECT_EQ(RealReplay(s.level, moves.lurd), "") << s.title << ": " << moves.lurd;
        EXPECT_LE(moves.moves, int(s.published.size())) << s.title << ": " << Describe(moves);
        EXPECT_LE(moves.moves, any.moves) << s.title;
        // These published solutions have the fewest pushes.
        SolveResult pushes = Solve(s.level, {.mode = SolveMode::OptimalPushes});
        EXPECT_EQ(CheckSolution(s.level, pushes.lurd), "") << s.title << ": " << pushes.lurd;
        EXPECT_EQ(pushes.pushes, published) << s.title << "\n" << s.text << Describe(pushes);
        EXPECT_LE(pushes.pushes, moves.pushes) << s.title;
    }
}

// The default mode solves these within a second each, 9 and 10 within a few. 4 is the crowded rooms emptied into
// one goal room that the packing search solves, 10 the rooms that must be emptied in the right order, which only the
// feature-space search finds.
TEST(Solver, SolvesXsokobanSampleInDefaultMode) {
    auto sample = test::LoadSample("xsokoban");
    ASSERT_EQ(sample.size(), 10u);
    for (int number : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) {
        const auto& s = sample[size_t(number - 1)];
        SolveResult r = Solve(s.level, {.timeLimitSeconds = 60});
        EXPECT_EQ(r.status, SolveStatus::Solved) << s.title << ": " << Describe(r);
        EXPECT_EQ(CheckSolution(s.level, r.lurd), "") << s.title << ": " << r.lurd;
        EXPECT_EQ(RealReplay(s.level, r.lurd), "") << s.title << ": " << r.lurd;
        EXPECT_EQ(r.pushes, CountPushes(r.lurd));
        EXPECT_EQ(r.moves, int(r.lurd.size()));
    }
}

}  // namespace
}  // namespace sq
