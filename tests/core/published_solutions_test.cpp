// Every published solution in tests/data/levels replayed through the real movement: each one solves its level,
// and the same moves without the last push do not.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/grid/headless_board.h"
#include "core/level/level_file.h"
#include "core/rules/board_state.h"
#include "core/rules/lurd.h"
#include "support/test_data.h"

namespace sq {
namespace {

// Reads reference solutions from tab-separated files and replays them two ways, through the grid's
// movement and on a plain board, so that the two implementations check each other. ReadTsv turns
// rows into Solution records, the parameterised test pairs each with its level by number and
// title, and ParseLurd turns the letters into steps. A second test uses one small board to pin the
// exact message for each way a replay can end.
struct Solution {
    size_t level;  // 1-based
    std::string title;
    std::string lurd;
};

std::string Sample(const std::string& name) { return testing::SampleLevelsDir() + "/" + name; }

// A file that cannot be opened gives an empty list, which the caller's ASSERT_FALSE turns into a
// failure. Rows with an empty first field, such as blank lines, are skipped before std::stoul,
// which would throw on them.
std::vector<Solution> ReadTsv(const std::string& path) {
    std::vector<Solution> out;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream row(line);
        Solution s;
        std::string index;
        std::getline(row, index, '\t');
        std::getline(row, s.title, '\t');
        std::getline(row, s.lurd, '\t');
        if (index.empty()) continue;
        s.level = std::stoul(index);
        out.push_back(s);
    }
    return out;
}

class PublishedSolutions : public ::testing::TestWithParam<const char*> {};

TEST_P(PublishedSolutions, SolveAndStopSolvingWithoutTheLastPush) {
    std::string name = GetParam();
    LoadResult levels = LoadLevelFile(Sample(name + ".txt"));
    ASSERT_TRUE(levels.ok()) << (levels.errors.empty() ? "" : levels.errors[0]);
    std::vector<Solution> solutions = ReadTsv(Sample("solutions/" + name + ".tsv"));
    ASSERT_FALSE(solutions.empty());
    HeadlessBoardOptions options;
    options.moveTime = 0.1f;
    for (const Solution& s : solutions) {
        // Asserted rather than expected, because a number above the set's size would index past
        // its end on the next line.
        ASSERT_LE(s.level, levels.set->levels.size());
        const Level& level = levels.set->levels[s.level - 1];
        EXPECT_EQ(level.title, s.title);
        LurdParseResult steps = ParseLurd(s.lurd);
        ASSERT_TRUE(steps.ok()) << steps.error;

        ReplayReport full = ReplayLurd(level, steps.steps, options);
        size_t pushes = 0;
        // The push flag adds 1 for a push and 0 for a plain move, giving the count expected in the
        // message.
        for (const LurdStep& st : steps.steps) pushes += st.push;
        EXPECT_TRUE(full.solved()) << name << " level " << s.level << ": " << full.message;
        EXPECT_EQ(full.message, "solved: " + std::to_string(steps.steps.size()) + " moves, " + std::to_string(pushes) +
                                    " pushes");

        // The plain board agrees with the grid.
        BoardState plain = BoardState::FromLevel(level);
        for (const LurdStep& st : steps.steps) plain.Apply(st.direction);
        EXPECT_TRUE(plain.IsWon()) << name << " level " << s.level;

        std::vector<LurdStep> cut = steps.steps;
        // Testing before decrementing lets the unsigned index visit size - 1 down to 0 without
        // wrapping. Only the last push is dropped; moves after it stay.
        for (size_t i = cut.size(); i-- > 0;)
            if (cut[i].push) {
                cut.erase(cut.begin() + long(i));
                break;
            }
        ReplayReport partial = ReplayLurd(level, cut, options);
        EXPECT_EQ(partial.outcome, ReplayReport::Outcome::NotSolved) << name << " level " << s.level << ": "
                                                                      << partial.message;
        // Exactly one goal must be left open, so the dropped push was the one that completed the
        // level.
        EXPECT_EQ(partial.filledGoals + 1, partial.goals) << partial.message;
    }
}

INSTANTIATE_TEST_SUITE_P(Collections, PublishedSolutions, ::testing::Values("microban", "xsokoban"));

// The player starts top left. In "rRldR" the first push fills the upper goal, then "ld" steps back
// and down to push the middle obstacle onto the second. "rRR" pushes the first obstacle off the
// right edge, while "ddR" meets two obstacles in a row on the bottom line.
TEST(Replay, ReportsTheFailingStep) {
    Level level;
    LoadResult r = ParseLevelsJson(R"({"levels": [{"board": ["@-$.", "--$.", "-$$-"]}]})", "t.json");
    ASSERT_TRUE(r.ok());
    level = r.set->levels[0];
    struct Case { const char* lurd; const char* message; };
    const Case cases[] = {
        {"rRldR", "solved: 5 moves, 2 pushes"},
        {"rR", "not solved: 1 of 2 goals filled after 2 moves"},
        {"rrR", "step 2 ('r'): pushes, but the letter is lowercase"},
        {"R", "step 1 ('R'): does not push, but the letter is uppercase"},
        {"u", "step 1 ('u'): refused, NoTile"},
        {"rRR", "step 3 ('R'): refused, NoTileForNextObject"},
        {"ddR", "step 3 ('R'): refused, TooManyObjects"},
        {"rRldRl", "step 6 ('l'): the level was already won after step 5"},
    };
    for (const Case& c : cases) {
        // Through the scene's real steps, and on the board alone as the level tool replays.
        ReplayReport rep = ReplayLurd(level, ParseLurd(c.lurd).steps);
        EXPECT_EQ(rep.message, c.message) << "moves " << c.lurd;
        ReplayReport plain = ReplayOnBoard(level, ParseLurd(c.lurd).steps);
        EXPECT_EQ(plain.message, c.message) << "moves " << c.lurd << " on the board alone";
        // Outcome and step number are compared as well as the text, so the two replays must agree
        // in the fields callers can read.
        EXPECT_EQ(plain.outcome, rep.outcome) << "moves " << c.lurd;
        EXPECT_EQ(plain.failedStep, rep.failedStep) << "moves " << c.lurd;
    }
}

}  // namespace
}  // namespace sq
