// The shipped level set: every level plays, its stored solution wins through the real movement and is optimal,
// par matches, boards fit a phone, and the reward fields follow the designer's plan.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "core/grid/headless_board.h"
#include "core/level/board_text.h"
#include "core/level/level_file.h"
#include "core/rules/lurd.h"
#include "core/solver/solver.h"
#include "platform/base/files.h"
#include "platform/base/json.h"

namespace sq {
namespace {

const std::filesystem::path kRoot = SQUISH_SOURCE_DIR;

const LevelSet& Shipped() {
    static const LevelSet set = [] {
        LoadResult r = LoadLevelFile(kRoot / "assets/levels/levels.json");
        EXPECT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0]);
        return r.ok() ? *r.set : LevelSet{};
    }();
    return set;
}

Int2 BoardSize(const Level& level) {
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (const LevelEntity& e : level.entities) {
        if (!IsFloor(e.type)) continue;
        minX = std::min(minX, e.position.x), maxX = std::max(maxX, e.position.x);
        minY = std::min(minY, e.position.y), maxY = std::max(maxY, e.position.y);
    }
    return maxX < minX ? Int2{0, 0} : Int2{maxX - minX + 1, maxY - minY + 1};
}

TEST(ShippedLevels, FirstLevelIsTheTutorialsSinglePush) {
    // The tutorial's script and the end-to-end test play this exact board: its demonstration steps the player
    // onto the free tile at x + 1, then the player's own push right puts the obstacle on the goal.
    ASSERT_FALSE(Shipped().levels.empty());
    const Level& first = Shipped().levels[0];
    EXPECT_EQ(BoardText(first.entities), "-----\n-@-$.\n-----");
    EXPECT_EQ(first.solution, "rR");
    EXPECT_EQ(first.par, 2);
}

TEST(ShippedLevels, EverySolutionWinsIsOptimalAndMatchesPar) {
    const LevelSet& set = Shipped();
    ASSERT_GE(set.levels.size(), 60u);
    for (size_t i = 0; i < set.levels.size(); ++i) {
        const Level& level = set.levels[i];
        SCOPED_TRACE("level " + std::to_string(i + 1) + " \"" + level.title + "\"\n" + BoardText(level.entities));
        EXPECT_EQ(CheckLayout(level.entities), "");
        const Int2 size = BoardSize(level);
        // A phone in portrait: the camera frames a board up to 10 wide and 12 tall.
        EXPECT_LE(size.x, 10) << "width";
        EXPECT_LE(size.y, 12) << "height";

        LurdParseResult steps = ParseLurd(level.solution);
        ASSERT_TRUE(steps.ok()) << steps.error;
        ReplayReport replay = ReplayLurd(level, steps.steps);
        EXPECT_TRUE(replay.solved()) << level.solution << ": " << replay.message;
        EXPECT_EQ(int(replay.moves), level.par) << "solution " << level.solution;

        SolverOptions options;
        options.mode = SolveMode::OptimalMoves;
        options.timeLimitSeconds = 0;  // a state limit: the same verdict on a slow machine
        options.stateLimit = 2'000'000;
        SolveResult best = Solve(level, options);
        ASSERT_EQ(best.status, SolveStatus::Solved) << ToString(best.status) << ": " << best.reason;
        EXPECT_EQ(best.moves, level.par) << "solver's optimum " << best.lurd << ", stored " << level.solution;
    }
}

TEST(ShippedLevels, DifficultyRisesFromAFewMovesToALongFinish) {
    const LevelSet& set = Shipped();
    ASSERT_GE(set.levels.size(), 60u);
    auto meanPar = [&](size_t from, size_t to) {
        double sum = 0;
        for (size_t i = from; i < to; ++i) sum += set.levels[i].par;
        return sum / double(to - from);
    };
    const size_t n = set.levels.size(), tenth = n / 10;
    // Each tenth of the set is harder on average than the one before; single levels may rest.
    for (size_t k = 1; k < 10; ++k)
        EXPECT_GT(meanPar(k * tenth, (k + 1) * tenth), meanPar((k - 1) * tenth, k * tenth)) << "tenth " << k + 1;
    EXPECT_LE(set.levels[0].par, 3);
    EXPECT_GE(set.levels.back().par, 80);
    for (const Level& level : set.levels) EXPECT_LE(level.par, 300) << level.title;
}

// From the first level past the ones stored progress pins (1 to 62) the curve is drawn on purpose: within a chapter
// the optimal length only grows, except every fifth level, a rest shorter than the levels either side of it, and
// each chapter spans a real rise rather than a plateau.
TEST(ShippedLevels, LaterChaptersRiseSteadilyWithARestEveryFifthLevel) {
    const LevelSet& set = Shipped();
    ASSERT_GE(set.chapters.size(), 6u);
    constexpr int kPinned = 62;
    auto par = [&](int number) { return set.levels[size_t(number - 1)].par; };
    for (const Chapter& c : set.chapters) {
        const int first = std::max(c.first + 1, kPinned + 1), last = c.first + c.count;
        if (last - first < 10) continue;
        SCOPED_TRACE(c.name);
        int previous = 0, low = INT_MAX, high = 0;
        for (int n = first; n <= last; ++n) {
            if (n % 5 == 0) {
                EXPECT_LT(par(n), par(n - 1)) << "level " << n << " rests";
                if (n < int(set.levels.size())) {
                    EXPECT_LT(par(n), par(n + 1)) << "level " << n << " rests";
                }
                continue;
            }
            EXPECT_GE(par(n), previous) << "level " << n;
            previous = par(n);
            low = std::min(low, par(n));
            high = std::max(high, par(n));
        }
        EXPECT_GE(high, low * 115 / 100) << "from " << low << " to " << high << " moves is hardly a rise";
    }
}

// The set ends on its longest boards: the last chapter's five longest levels, rests aside, take 200 moves or more
// and six obstacles or more.
TEST(ShippedLevels, TheLastChapterEndsOnTwoHundredMovesAndSixObstacles) {
    const LevelSet& set = Shipped();
    ASSERT_FALSE(set.chapters.empty());
    const Chapter& last = set.chapters.back();
    std::vector<std::tuple<int, int, int>> levels;  // par, obstacles, level number
    for (int n = last.first + 1; n <= last.first + last.count; ++n) {
        if (n % 5 == 0) continue;
        const Level& level = set.levels[size_t(n - 1)];
        const int obstacles = int(std::count_if(level.entities.begin(), level.entities.end(), [](const LevelEntity& e) {
            return e.type == LevelEntityType::Obstacle;
        }));
        levels.emplace_back(level.par, obstacles, n);
    }
    ASSERT_GE(levels.size(), 5u);
    std::sort(levels.rbegin(), levels.rend());
    for (size_t i = 0; i < 5; ++i) {
        const auto [par, obstacles, n] = levels[i];
        EXPECT_GE(par, 200) << "level " << n;
        EXPECT_GE(obstacles, 6) << "level " << n;
    }
}

// The board under each of the eight rotations and reflections, moved to start at (0, 0) and sorted; the smallest
// is the same for all eight, so two boards equal up to symmetry have the same one.
std::vector<LevelEntity> CanonicalBoard(const Level& level) {
    std::vector<LevelEntity> best;
    for (int t = 0; t < 8; ++t) {
        std::vector<LevelEntity> e = level.entities;
        for (LevelEntity& x : e) {
            Int2 p = x.position;
            if (t & 1) p = {-p.x, p.y};
            if (t & 2) p = {p.x, -p.y};
            if (t & 4) p = {p.y, p.x};
            x.position = p;
        }
        Int2 low{INT_MAX, INT_MAX};
        for (const LevelEntity& x : e) low = {std::min(low.x, x.position.x), std::min(low.y, x.position.y)};
        for (LevelEntity& x : e) x.position = x.position - low;
        auto less = [](const LevelEntity& a, const LevelEntity& b) {
            return std::tie(a.position.y, a.position.x, a.type) < std::tie(b.position.y, b.position.x, b.type);
        };
        std::sort(e.begin(), e.end(), less);
        if (best.empty() || std::lexicographical_compare(e.begin(), e.end(), best.begin(), best.end(), less))
            best = std::move(e);
    }
    return best;
}

TEST(ShippedLevels, NoTwoBoardsAreTheSameUpToRotationOrReflection) {
    // The check itself: a board turned a quarter and mirrored is caught; one moved obstacle is not.
    Level a, turned, moved;
    a.entities = {{{0, 0}, LevelEntityType::Player}, {{0, 0}, LevelEntityType::Tile}, {{1, 0}, LevelEntityType::Tile},
                  {{1, 0}, LevelEntityType::Obstacle}, {{2, 0}, LevelEntityType::Goal}, {{2, 1}, LevelEntityType::Tile}};
    for (LevelEntity e : a.entities) turned.entities.push_back({{5 - e.position.y, 7 - e.position.x}, e.type});
    moved = a;
    moved.entities[3].position = {2, 1};
    moved.entities[5].position = {1, 1};
    EXPECT_EQ(CanonicalBoard(a), CanonicalBoard(turned));
    EXPECT_NE(CanonicalBoard(a), CanonicalBoard(moved));

    const LevelSet& set = Shipped();
    std::map<std::vector<std::tuple<int32_t, int32_t, int32_t>>, size_t> seen;
    for (size_t i = 0; i < set.levels.size(); ++i) {
        std::vector<std::tuple<int32_t, int32_t, int32_t>> key;
        for (const LevelEntity& e : CanonicalBoard(set.levels[i]))
            key.emplace_back(e.position.x, e.position.y, int32_t(e.type));
        auto [it, fresh] = seen.emplace(std::move(key), i);
        EXPECT_TRUE(fresh) << "level " << i + 1 << " is level " << it->second + 1 << " turned or mirrored";
    }
}

TEST(ShippedLevels, ChaptersOfAboutTwentyFiveEachWithANameAndABoardSkin) {
    const LevelSet& set = Shipped();
    ASSERT_GE(set.levels.size(), 150u);
    ASSERT_GE(set.chapters.size(), 6u);
    std::optional<std::string> text = ReadTextFile(kRoot / "assets/skins/skins.json");
    ASSERT_TRUE(text.has_value());
    std::optional<Json> skins = ParseJson(*text);
    ASSERT_TRUE(skins.has_value());
    std::set<std::string> boardSkins, names, used;
    for (const Json& skin : skins->value("skins", Json::array()))
        if (skin.value("type", "") == "Boards") boardSkins.insert(skin.value("title", ""));
    for (const Chapter& c : set.chapters) {
        EXPECT_TRUE(names.insert(c.name).second) << c.name << " twice";
        EXPECT_TRUE(boardSkins.count(c.boardSkin)) << c.name << ": " << c.boardSkin << " is not a board skin";
        EXPECT_TRUE(used.insert(c.boardSkin).second) << c.name << ": each chapter has a look of its own";
        EXPECT_GE(c.count, 20) << c.name;
        EXPECT_LE(c.count, 30) << c.name;
    }
    std::map<std::string, size_t> ideas;
    for (size_t i = 0; i < set.levels.size(); ++i) {
        EXPECT_FALSE(set.levels[i].idea.empty()) << "level " << i + 1;
        auto [it, fresh] = ideas.emplace(set.levels[i].idea, i);
        EXPECT_TRUE(fresh) << "level " << i + 1 << " has the idea of level " << it->second + 1;
    }
    EXPECT_EQ(set.ChapterOf(0), 0) << "the tutorial opens the first chapter";
}

TEST(ShippedLevels, RewardsFollowThePlan) {
    const LevelSet& set = Shipped();
    ASSERT_GE(set.levels.size(), 60u);
    std::optional<std::string> text = ReadTextFile(kRoot / "assets/skins/skins.json");
    ASSERT_TRUE(text.has_value());
    std::optional<Json> skins = ParseJson(*text);
    ASSERT_TRUE(skins.has_value());
    std::map<std::string, int> skinsOfType;
    for (const Json& skin : skins->value("skins", Json::array())) ++skinsOfType[skin.value("type", "")];
    const char* typeNames[] = {"Tiles", "Jellies", "Boards"};

    int rateUs = 0, coins = 0, doubles = 0, lastOffer = 0, lastReward = 0;
    for (size_t i = 0; i < set.levels.size(); ++i) {
        const Level& level = set.levels[i];
        const int number = int(i) + 1;
        SCOPED_TRACE("level " + std::to_string(number));
        if (level.showRateUs) {
            ++rateUs;
            EXPECT_GE(number, 6) << "asks for a rating before players know the game";
            EXPECT_LE(number, 8);
        }
        if (level.doubleValue) ++doubles;
        if (level.rewardType == RewardType::None) continue;
        ++coins;
        EXPECT_GE(level.rewardData, lastReward) << "coin rewards only grow";
        lastReward = level.rewardData;
        if (level.rewardType == RewardType::CoinsAndSkin) {
            const std::string type = typeNames[int(level.rewardSkinType)];
            // The first skin of each type is unlocked on a fresh install; offering it would give nothing.
            EXPECT_GE(level.rewardSkinIndex, 1) << type;
            EXPECT_LT(level.rewardSkinIndex, skinsOfType[type]) << type << " has " << skinsOfType[type] << " skins";
            EXPECT_LE(number - lastOffer, 7) << "too long without a skin offer";
            lastOffer = number;
        }
        EXPECT_GT(level.distanceMultiplier, 1.0f);
        EXPECT_LT(level.distanceMultiplier, 3.0f);
    }
    EXPECT_EQ(rateUs, 1);
    EXPECT_GE(coins * 10, int(set.levels.size()) * 9) << "coins on most levels";
    EXPECT_GE(doubles * 10, int(set.levels.size()) * 7) << "the double button on most levels";
}

}  // namespace
}  // namespace sq
