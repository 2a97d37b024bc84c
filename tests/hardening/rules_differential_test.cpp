// Differential test of the push rule: seeded random requests through the real GridMovement on a headless board
// and through the plain board must agree on every outcome and leave the same board after every step; undo must
// return to every earlier board exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/grid/headless_board.h"
#include "core/level/board_text.h"
#include "core/level/level_file.h"
#include "core/rules/board_state.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "support/test_data.h"
#include "support/scratch.h"

namespace sq {
namespace {

using testing::LongMode;

// The jellies as one comparable text: the player's cell, then every obstacle's cell in sorted order.
struct Jellies {
    Int2 player;
    std::vector<Int2> obstacles;
    bool operator==(const Jellies&) const = default;
};

std::string Show(const Jellies& j) {
    std::string s = "player (" + std::to_string(j.player.x) + "," + std::to_string(j.player.y) + ") obstacles";
    for (Int2 c : j.obstacles) s += " (" + std::to_string(c.x) + "," + std::to_string(c.y) + ")";
    return s;
}

void SortCells(std::vector<Int2>& v) {
    std::sort(v.begin(), v.end(), [](Int2 a, Int2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
}

Jellies OfGrid(const HeadlessBoard& board) {
    Jellies j;
    board.grid().EnumerateEntities([&](GridEntity& e) {
        if (e.type == LevelEntityType::Player) j.player = e.cell();
        else j.obstacles.push_back(e.cell());
    });
    SortCells(j.obstacles);
    return j;
}

Jellies OfState(const BoardState& s, const std::vector<Int2>& cellsToScan) {
    Jellies j;
    j.player = s.Player();
    for (Int2 c : cellsToScan)
        if (s.HasObstacle(c)) j.obstacles.push_back(c);
    SortCells(j.obstacles);
    return j;
}

// Every tile cell of a level, where obstacles can be.
std::vector<Int2> TileCells(const Level& level) {
    std::vector<Int2> cells;
    for (const LevelEntity& e : level.entities)
        if (IsFloor(e.type)) cells.push_back(e.position);
    SortCells(cells);
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    return cells;
}

// A random board in a w x h box: holes, goals, a player and some obstacles, all jellies on tiles.
Level RandomLevel(Random& rng) {
    Level level;
    const int w = rng.Range(2, 13), h = rng.Range(1, 11);
    const float holes = rng.Range(0.0f, 0.3f);
    std::vector<Int2> tiles;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (rng.Range(0.0f, 1.0f) < holes) continue;
            Int2 c{x - w / 2, y - h / 2};  // negative cells too
            tiles.push_back(c);
            level.entities.push_back({c, rng.Range(0, 5) == 0 ? LevelEntityType::Goal : LevelEntityType::Tile});
        }
    if (tiles.empty()) {
        tiles.push_back({0, 0});
        level.entities.push_back({{0, 0}, LevelEntityType::Tile});
    }
    // Shuffle, then the first is the player and the next few obstacles.
    for (size_t i = tiles.size(); i > 1; --i) std::swap(tiles[i - 1], tiles[size_t(rng.Range(0, int(i)))]);
    level.entities.push_back({tiles[0], LevelEntityType::Player});
    const int obstacles = std::min<int>(int(tiles.size()) - 1, rng.Range(0, int(tiles.size() / 5) + 3));
    for (int i = 1; i <= obstacles; ++i) level.entities.push_back({tiles[size_t(i)], LevelEntityType::Obstacle});
    return level;
}

// Runs of one direction half the time, so jellies travel and pushes happen. (A request is a Direction, so the
// odd offsets no input sends cannot be made any more.)
Direction RandomRequest(Random& rng, Direction* last = nullptr) {
    if (last && rng.Range(0, 2) == 0) return *last;
    Direction d = kAllDirections[size_t(rng.Range(0, 4))];
    if (last) *last = d;
    return d;
}

MoveKind KindOf(const StepReport& r) {
    if (!r.started) return MoveKind::Refused;
    return r.pushed ? MoveKind::Push : MoveKind::Walk;
}

const char* KindName(MoveKind k) { return k == MoveKind::Walk ? "walk" : k == MoveKind::Push ? "push" : "refused"; }

struct RunStats {
    size_t steps = 0, walks = 0, pushes = 0, refusals = 0, busyRefusals = 0, wins = 0, undos = 0;
};

// Plays `steps` random requests on one level; stops at the first disagreement (reported) or at a win.
// Returns the boards seen and the steps carried out, so the undo check can walk back over them.
struct Played {
    std::vector<Jellies> boards;  // boards[0] is the start; boards[i] after the i-th carried-out step
    std::vector<LurdStep> steps;
};

::testing::AssertionResult PlayRandom(const Level& level, Random& rng, int steps, float moveTime, RunStats& stats,
                                      Played* played, const std::string& label) {
    Engine engine;
    HeadlessBoardOptions options;
    options.moveTime = moveTime;
    options.maxFramesPerStep = 10000;
    HeadlessBoard board(engine, level, options);
    BoardState state = BoardState::FromLevel(level);
    const std::vector<Int2> cells = TileCells(level);
    GridMovement* player = board.player();
    if (!player) return ::testing::AssertionFailure() << label << ": no player";

    int stuckRaised = 0, startedRaised = 0;
    player->onStuck.Add([&](Int2) { ++stuckRaised; });
    player->onStarted.Add([&](Int2) { ++startedRaised; });

    auto mismatch = [&](int step, Direction d, const std::string& what) {
        return ::testing::AssertionFailure()
               << label << ", step " << step << ", request " << DirectionName(d) << ": " << what
               << "\nboard before:\n" << (played && !played->boards.empty() ? Show(played->boards.back()) : "")
               << "\nmoves so far: " << FormatLurd(board.grid().board().history().Steps());
    };

    if (OfGrid(board) != OfState(state, cells))
        return ::testing::AssertionFailure() << label << ": boards differ before any step: grid "
                                             << Show(OfGrid(board)) << ", plain " << Show(OfState(state, cells));
    if (played) played->boards.push_back(OfState(state, cells));

    Direction last = Direction::Right;
    for (int i = 1; i <= steps; ++i) {
        const Direction d = RandomRequest(rng, &last);
        const MoveOutcome expected = state.Apply(d);
        stuckRaised = startedRaised = 0;

        // The real step, with extra requests fired at random frames while it runs: each must be refused with
        // nothing raised.
        StepReport report;
        report.started = player->MoveTo(d);
        report.pushed = report.started && player->stepPushes();
        // The level's board holds the decided step at once, while the scene has yet to show it.
        if (const Jellies now = OfState(board.grid().board().state(), cells); now != OfState(state, cells))
            return mismatch(i, d, "the board does not hold the step at once: board " + Show(now) + ", rule " +
                                      Show(OfState(state, cells)));
        GridMovement* pushed = nullptr;
        if (report.pushed)
            if (GridEntity* e = board.grid().GetEntity(player->cell() + GridStep(d)); e && e->CanMove())
                pushed = static_cast<GridMovement*>(e);
        const int stuckAfterRequest = stuckRaised, startedAfterRequest = startedRaised;
        int frames = 0;
        while (report.started && (player->isMoving || (pushed && pushed->isMoving))) {
            if (++frames > options.maxFramesPerStep) return mismatch(i, d, "the step never ended");
            if (rng.Range(0, 3) == 0) {
                ++stats.busyRefusals;
                if (player->MoveTo(RandomRequest(rng))) return mismatch(i, d, "a request during a step was accepted");
            }
            board.loop().Step();
        }
        if (stuckRaised != stuckAfterRequest || startedRaised != startedAfterRequest)
            return mismatch(i, d, "a request during a step raised a listener");

        if (KindOf(report) != expected.kind)
            return mismatch(i, d, std::string("grid did a ") + KindName(KindOf(report)) + ", the rule says " +
                                      KindName(expected.kind));
        if (expected.kind == MoveKind::Refused) {
            if (stuckRaised != 1) return mismatch(i, d, "a refusal raised onStuck " + std::to_string(stuckRaised) + " times");
            ++stats.refusals;
        } else {
            if (startedRaised != 1) return mismatch(i, d, "a step raised onStarted " + std::to_string(startedRaised) + " times");
            ++(expected.kind == MoveKind::Push ? stats.pushes : stats.walks);
        }
        const Jellies g = OfGrid(board), s = OfState(state, cells);
        if (g != s) return mismatch(i, d, "boards differ: grid " + Show(g) + ", plain " + Show(s));
        if (const Jellies a = OfState(board.grid().board().state(), cells); a != g)
            return mismatch(i, d, "the level's board and the scene differ: board " + Show(a) + ", scene " + Show(g));
        if (board.grid().FilledGoalCount() != state.FilledGoals())
            return mismatch(i, d, "filled goals: grid " + std::to_string(board.grid().FilledGoalCount()) + ", plain " +
                                      std::to_string(state.FilledGoals()));
        ++stats.steps;
        if (played && expected.kind != MoveKind::Refused) {
            played->boards.push_back(s);
            played->steps.push_back({d, expected.kind == MoveKind::Push});
        }
        if (board.IsWon() != state.IsWon())
            return mismatch(i, d, std::string("win: grid ") + (board.IsWon() ? "won" : "not won") + ", plain " +
                                      (state.IsWon() ? "won" : "not won"));
        if (board.IsWon()) {  // the game takes no more swipes
            ++stats.wins;
            break;
        }
    }
    // The grid's own record of the steps must be what the rule carried out.
    if (played && !std::equal(played->steps.begin(), played->steps.end(), board.grid().board().history().Steps().begin(),
                              board.grid().board().history().Steps().end()))
        return ::testing::AssertionFailure() << label << ": move history " << FormatLurd(board.grid().board().history().Steps())
                                             << ", steps carried out " << FormatLurd(played->steps);
    return ::testing::AssertionSuccess();
}

// The undo check, shared by every board that can take steps back: `undo` takes back the last step and returns
// the board it leaves. Walking back over the whole history must meet every earlier board exactly, in order.
using UndoStep = std::function<Jellies(const LurdStep&)>;

::testing::AssertionResult UndoReturnsToEveryBoard(const Played& played, const UndoStep& undo, const std::string& label) {
    for (size_t k = played.steps.size(); k-- > 0;) {
        const Jellies back = undo(played.steps[k]);
        if (back != played.boards[k])
            return ::testing::AssertionFailure() << label << ": undo of step " << (k + 1) << " of "
                                                 << played.steps.size() << " ('"
                                                 << LurdLetter(played.steps[k].direction, played.steps[k].push)
                                                 << "') gave " << Show(back) << ", expected " << Show(played.boards[k]);
    }
    return ::testing::AssertionSuccess();
}

// The plain board's undo; the grid's undo, once the play scene has one, plugs into UndoReturnsToEveryBoard the
// same way.
::testing::AssertionResult PlainUndoReturnsToEveryBoard(const Level& level, const Played& played, RunStats& stats,
                                                        const std::string& label) {
    BoardState state = BoardState::FromLevel(level);
    for (const LurdStep& s : played.steps) state.Apply(s.direction);
    const std::vector<Int2> cells = TileCells(level);
    stats.undos += played.steps.size();
    return UndoReturnsToEveryBoard(
        played,
        [&](const LurdStep& s) {
            state.Undo(s);
            return OfState(state, cells);
        },
        label);
}

class RulesDifferential : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetSink([](LogLevel, std::string_view) {});  // one "moved" line per step otherwise
    }
    void TearDown() override { Log::SetSink(nullptr); }
};

TEST_F(RulesDifferential, RandomBoardsAgreeAfterEveryStep) {
    const int boards = LongMode() ? 2000 : 300;
    const int steps = LongMode() ? 5000 : 1500;
    RunStats stats;
    for (int b = 0; b < boards; ++b) {
        const uint64_t seed = 0x5eed0000u + uint64_t(b);
        Random rng(seed);
        Level level = RandomLevel(rng);
        const float moveTime = (b % 3 == 0) ? 0.0f : rng.Range(0.01f, 0.12f);
        Played played;
        const std::string label = "random board seed " + std::to_string(seed) + ":\n" + BoardText(level.entities) + "\n";
        ASSERT_TRUE(PlayRandom(level, rng, steps, moveTime, stats, &played, label));
        ASSERT_TRUE(PlainUndoReturnsToEveryBoard(level, played, stats, label));
    }
    EXPECT_GT(stats.pushes, 1000u) << "the random boards should push a lot";
    EXPECT_GT(stats.refusals, 1000u);
    RecordProperty("steps", int(stats.steps));
    std::printf("random boards: %d boards, %zu steps (%zu walks, %zu pushes, %zu refusals), %zu requests during "
                "steps, %zu wins, %zu undos\n",
                boards, stats.steps, stats.walks, stats.pushes, stats.refusals, stats.busyRefusals, stats.wins,
                stats.undos);
}

TEST_F(RulesDifferential, PublishedBoardsAgreeAfterEveryStep) {
    const std::filesystem::path dir = std::filesystem::path(testing::SampleLevelsDir());
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(dir))
        for (const auto& f : std::filesystem::directory_iterator(dir))
            if (f.path().extension() == ".txt" && f.path().filename() != "README.md") files.push_back(f.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << "no published levels in " << dir;

    const int steps = LongMode() ? 3000 : 400;
    RunStats stats;
    size_t levels = 0;
    for (const auto& file : files) {
        LoadResult r = LoadLevelFile(file);
        if (!r.ok()) continue;  // a text file that is not a collection
        for (size_t i = 0; i < r.set->levels.size(); ++i) {
            const Level& level = r.set->levels[i];
            Random rng(0xb0a4d000u + i);
            Played played;
            const std::string label = file.filename().string() + " level " + std::to_string(i + 1);
            ASSERT_TRUE(PlayRandom(level, rng, steps, i % 2 ? 0.0f : 0.05f, stats, &played, label));
            ASSERT_TRUE(PlainUndoReturnsToEveryBoard(level, played, stats, label));
            ++levels;
        }
    }
    EXPECT_GT(levels, 0u);
    std::printf("published boards: %zu levels, %zu steps (%zu walks, %zu pushes, %zu refusals), %zu undos\n", levels,
                stats.steps, stats.walks, stats.pushes, stats.refusals, stats.undos);
}

// The published solutions take the check through whole levels to their win, where random requests rarely get:
// both sides must agree on the win at every step, and the last step must win.
TEST_F(RulesDifferential, PublishedSolutionsWinOnBothSidesAtOnce) {
    const std::filesystem::path dir = std::filesystem::path(testing::SampleLevelsDir());
    size_t checked = 0;
    for (const char* name : {"microban", "xsokoban"}) {
        LoadResult r = LoadLevelFile(dir / (std::string(name) + ".txt"));
        std::ifstream tsv(dir / "solutions" / (std::string(name) + ".tsv"));
        ASSERT_TRUE(r.ok() && tsv) << "cannot read the sample " << name << " in " << dir;
        std::string line;
        std::getline(tsv, line);  // header
        while (std::getline(tsv, line)) {
            const size_t tab1 = line.find('\t'), tab2 = line.rfind('\t');
            if (tab1 == std::string::npos || tab2 == tab1) continue;
            const size_t index = std::stoul(line.substr(0, tab1));
            ASSERT_LE(index, r.set->levels.size()) << name << ": " << line;
            const Level& level = r.set->levels[index - 1];
            LurdParseResult moves = ParseLurd(line.substr(tab2 + 1));
            ASSERT_TRUE(moves.ok()) << name << " level " << index << ": " << moves.error;
            BoardState state = BoardState::FromLevel(level);
            Engine engine;
            HeadlessBoardOptions options;
            options.moveTime = 0;
            HeadlessBoard board(engine, level, options);
            for (size_t k = 0; k < moves.steps.size(); ++k) {
                state.Apply(moves.steps[k].direction);
                board.Request(moves.steps[k].direction);
                ASSERT_EQ(board.IsWon(), state.IsWon()) << name << " level " << index << " step " << (k + 1);
                ASSERT_EQ(OfGrid(board), OfState(state, TileCells(level))) << name << " level " << index << " step " << (k + 1);
            }
            EXPECT_TRUE(board.IsWon()) << name << " level " << index;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0u) << "no published solutions in " << dir;
}

}  // namespace
}  // namespace sq
