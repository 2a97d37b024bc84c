// The "no way to win" check against an exhaustive search: on thousands of small random boards every position the
// player can reach is classed winnable or not by trying every move, and the check may never call a winnable one
// lost. It must also find most of the lost ones, and the common kinds (an obstacle in a corner, two frozen
// against a wall, a spare obstacle that does not matter) by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/deadlock/lost_position.h"
#include "core/level/board_text.h"
#include "core/level/level_file.h"
#include "core/rules/board_state.h"
#include "core/rules/lurd.h"

namespace sq {
namespace {

// Rows with ' ' for floor, as the exhaustive search reads them; the board notation writes floor as '-'.
Level FromRows(std::vector<std::string> rows) {
    for (std::string& r : rows) std::replace(r.begin(), r.end(), ' ', '-');
    Level level;
    std::string error;
    EXPECT_TRUE(ParseBoardRows(rows, &level.entities, &error)) << error;
    return level;
}

// Classic push rules on the text itself: one player, obstacles, goals.
struct Space {
    std::vector<std::string> floor;  // rows with '#' walls, '.' goals, ' ' floor
    struct State {
        Int2 player;
        std::vector<Int2> boxes;  // sorted
        bool operator<(const State& o) const {
            if (player != o.player) return Less(player, o.player);
            return std::lexicographical_compare(boxes.begin(), boxes.end(), o.boxes.begin(), o.boxes.end(), Less);
        }
    };
    bool Floor(Int2 c) const {
        return c.y >= 0 && c.y < int32_t(floor.size()) && c.x >= 0 && c.x < int32_t(floor[size_t(c.y)].size()) &&
               floor[size_t(c.y)][size_t(c.x)] != '#';
    }
    bool Won(const State& s) const {
        for (int32_t y = 0; y < int32_t(floor.size()); ++y)
            for (int32_t x = 0; x < int32_t(floor[size_t(y)].size()); ++x)
                if (floor[size_t(y)][size_t(x)] == '.' &&
                    !std::binary_search(s.boxes.begin(), s.boxes.end(), Int2{x, y}, Less))
                    return false;
        return true;
    }
    static bool Less(Int2 a, Int2 b) { return std::tie(a.x, a.y) < std::tie(b.x, b.y); }
    std::vector<State> Next(const State& s) const {
        std::vector<State> out;
        for (Int2 d : {Int2{1, 0}, Int2{-1, 0}, Int2{0, 1}, Int2{0, -1}}) {
            Int2 to = s.player + d;
            if (!Floor(to)) continue;
            State n = s;
            auto it = std::find(n.boxes.begin(), n.boxes.end(), to);
            if (it != n.boxes.end()) {
                Int2 beyond = to + d;
                if (!Floor(beyond) || std::find(n.boxes.begin(), n.boxes.end(), beyond) != n.boxes.end()) continue;
                *it = beyond;
                std::sort(n.boxes.begin(), n.boxes.end(), Less);
            }
            n.player = to;
            out.push_back(n);
        }
        return out;
    }
    // Every reachable state, and whether each can still be won.
    std::map<State, bool> Census(const State& start) const {
        std::map<State, size_t> index;
        std::vector<State> states{start};
        std::vector<std::vector<size_t>> preds(1);
        index[start] = 0;
        for (size_t i = 0; i < states.size(); ++i)
            for (const State& n : Next(states[i])) {
                auto [it, fresh] = index.emplace(n, states.size());
                if (fresh) states.push_back(n), preds.emplace_back();
                preds[it->second].push_back(i);
            }
        std::vector<uint8_t> win(states.size(), 0);
        std::vector<size_t> queue;
        for (size_t i = 0; i < states.size(); ++i)
            if (Won(states[i])) win[i] = 1, queue.push_back(i);
        for (size_t h = 0; h < queue.size(); ++h)
            for (size_t p : preds[queue[h]])
                if (!win[p]) win[p] = 1, queue.push_back(p);
        std::map<State, bool> out;
        for (size_t i = 0; i < states.size(); ++i) out[states[i]] = win[i] != 0;
        return out;
    }
};

struct Board {
    std::vector<std::string> rows;  // with jellies, for the level
    Space space;
    Space::State start;
};

// A random room of w x h inside a wall, some inner walls, the player, obstacles and goals (spare obstacles
// when goals < obstacles).
Board RandomBoard(std::mt19937& rng, int obstacles, int goals) {
    std::uniform_int_distribution<int> size(3, 5), pct(0, 99);
    const int w = size(rng), h = size(rng);
    Board b;
    b.space.floor.assign(size_t(h + 2), std::string(size_t(w + 2), '#'));
    std::vector<Int2> open;
    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x)
            if (pct(rng) >= 18) b.space.floor[size_t(y)][size_t(x)] = ' ', open.push_back({x, y});
    if (int(open.size()) < obstacles + 2) return b;
    std::shuffle(open.begin(), open.end(), rng);
    b.start.player = open[0];
    for (int i = 0; i < obstacles; ++i) b.start.boxes.push_back(open[size_t(1 + i)]);
    std::sort(b.start.boxes.begin(), b.start.boxes.end(), Space::Less);
    std::shuffle(open.begin() + 1, open.end(), rng);  // goals may lie under obstacles or the player
    std::vector<Int2> goalCells(open.begin(), open.begin() + goals);
    for (Int2 g : goalCells) b.space.floor[size_t(g.y)][size_t(g.x)] = '.';
    b.rows = b.space.floor;
    auto put = [&](Int2 c, char plain, char onGoal) {
        char& ch = b.rows[size_t(c.y)][size_t(c.x)];
        ch = ch == '.' ? onGoal : plain;
    };
    put(b.start.player, '@', '+');
    for (Int2 c : b.start.boxes) put(c, '$', '*');
    return b;
}

TEST(LostPosition, NeverCallsAWinnablePositionLostAndFindsMostLostOnes) {
    std::mt19937 rng(20261225);
    struct Tally {
        size_t boards = 0, positions = 0, lost = 0, found = 0;
    };
    std::map<std::pair<int, int>, Tally> byShape;
    for (int round = 0; round < 6000; ++round) {
        const int obstacles = 1 + round % 3;
        const int goals = round % 7 == 6 && obstacles > 1 ? obstacles - 1 : obstacles;
        Board b = RandomBoard(rng, obstacles, goals);
        if (b.rows.empty()) continue;
        LostPositionCheck check(FromRows(b.rows));
        if (!check.usable()) continue;
        // Boards that can be won, as levels are: the positions a player can get lost in.
        const std::map<Space::State, bool> census = b.space.Census(b.start);
        if (!census.at(b.start)) continue;
        Tally& t = byShape[{obstacles, goals}];
        ++t.boards;
        for (const auto& [state, winnable] : census) {
            const bool lost = check.IsLost(state.player, state.boxes);
            ++t.positions;
            t.lost += winnable ? 0 : 1;
            t.found += lost ? 1 : 0;
            if (lost && winnable) {
                Board shown = b;
                shown.rows = b.space.floor;
                for (Int2 c : state.boxes) shown.rows[size_t(c.y)][size_t(c.x)] = '$';
                shown.rows[size_t(state.player.y)][size_t(state.player.x)] = '@';
                std::string text;
                for (const std::string& r : shown.rows) text += r + "\n";
                FAIL() << "a winnable position was called lost (" << goals << " goals):\n" << text;
            }
        }
    }
    size_t lost = 0, found = 0;
    for (const auto& [shape, t] : byShape) {
        std::printf("  %d obstacles, %d goals: %zu boards, %zu positions, %zu lost, %zu of them found\n", shape.first,
                    shape.second, t.boards, t.positions, t.lost, t.found);
        lost += t.lost;
        found += t.found;
    }
    EXPECT_GT(lost, 1000u) << "the boards are varied enough to have lost positions";
    EXPECT_GT(double(found), 0.75 * double(lost)) << "most lost positions are told";
}

TEST(LostPosition, TheCommonDeadEndsAreFound) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        bool lost;
    };
    const Case cases[] = {
        {"an obstacle in a corner", {"#####", "#$ .#", "# @ #", "#####"}, true},
        {"an obstacle against a wall with no goal along it", {"######", "#    #", "#@  .#", "#$   #", "######"}, true},
        {"two obstacles side by side against a wall", {"######", "#$$ .#", "#@  .#", "######"}, true},
        {"a frozen square of obstacles, all on goals", {"######", "#@ **#", "#  **#", "######"}, false},
        {"a frozen square of obstacles, one off its goal", {"######", "#@ $*#", "#  **#", "#.   #", "######"},
         true},
        {"an obstacle that can still be pushed to its goal", {"######", "#    #", "#@$ .#", "#    #", "######"}, false},
        {"a spare obstacle stuck in a corner", {"######", "#$   #", "#@$ .#", "#    #", "######"}, false},
        {"both obstacles stuck with one goal to fill", {"######", "#$  $#", "#@  .#", "#    #", "######"}, true},
        {"a level already covered", {"#####", "#@*.#", "#####"}, false},
    };
    for (const Case& c : cases) {
        Level level = FromRows(c.rows);
        LostPositionCheck check(level);
        Int2 player{};
        std::vector<Int2> boxes;
        for (const LevelEntity& e : level.entities) {
            if (e.type == LevelEntityType::Player) player = e.position;
            if (e.type == LevelEntityType::Obstacle) boxes.push_back(e.position);
        }
        EXPECT_EQ(check.IsLost(player, boxes), c.lost) << c.what;
    }
}

// Along every shipped level's stored solution each position can be won, so none may be called lost.
TEST(LostPosition, NoStepOfAShippedSolutionIsCalledLost) {
    LoadResult r = LoadLevelFile(std::string(SQUISH_SOURCE_DIR) + "/assets/levels/levels.json");
    ASSERT_TRUE(r.ok());
    for (size_t i = 0; i < r.set->levels.size(); ++i) {
        const Level& level = r.set->levels[i];
        SCOPED_TRACE("level " + std::to_string(i + 1));
        LostPositionCheck check(level);
        EXPECT_TRUE(check.usable());
        BoardState board = BoardState::FromLevel(level);
        LurdParseResult steps = ParseLurd(level.solution);
        ASSERT_TRUE(steps.ok());
        std::vector<Int2> boxes;
        for (size_t k = 0; k < steps.steps.size(); ++k) {
            board.Apply(steps.steps[k].direction);
            boxes.clear();
            for (const LevelEntity& e : level.entities)
                if (IsFloor(e.type) && board.HasObstacle(e.position) &&
                    std::find(boxes.begin(), boxes.end(), e.position) == boxes.end())
                    boxes.push_back(e.position);
            ASSERT_FALSE(check.IsLost(board.Player(), boxes)) << "after step " << k + 1;
        }
    }
}

}  // namespace
}  // namespace sq
