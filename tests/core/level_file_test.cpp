// levels.json loading and saving: fields, defaults, and one clear message per broken level.
#include <gtest/gtest.h>

#include "core/level/board_text.h"
#include "core/level/level_file.h"

namespace sq {
namespace {

// Turns a message list into one string so that a single comparison covers count, order and
// wording, and a failure prints the whole list. An empty list gives an empty string.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// The first level sets the fields under test to values other than their defaults, so a field that
// is not read shows up. The second has nothing but a board, so what it holds are the defaults.
TEST(LevelsJson, ReadsFieldsAndDefaults) {
    const char* text = R"({"levels": [
        {"board": ["  --", "@$-.", "#--"], "title": "First", "author": "Us", "rewardType": "CoinsAndSkin",
         "rewardData": 25, "rewardSkinType": "Jellies", "rewardSkinIndex": 2, "doubleValue": true,
         "showRateUs": true, "distanceMultiplier": 2.5, "solution": "R2r", "par": 3},
        {"board": ["+$-"]}
    ]})";
    LoadResult r = ParseLevelsJson(text, "levels.json");
    // The set is dereferenced from here on, so a failed parse has to end the test at this line and
    // print its messages.
    ASSERT_TRUE(r.ok()) << Joined(r.errors);
    ASSERT_EQ(r.set->levels.size(), 2u);
    const Level& a = r.set->levels[0];
    EXPECT_EQ(a.title, "First");
    EXPECT_EQ(a.author, "Us");
    EXPECT_EQ(a.rewardType, RewardType::CoinsAndSkin);
    EXPECT_EQ(a.rewardData, 25);
    EXPECT_EQ(a.rewardSkinType, SkinType::Jellies);
    EXPECT_EQ(a.rewardSkinIndex, 2);
    EXPECT_TRUE(a.doubleValue);
    EXPECT_TRUE(a.showRateUs);
    EXPECT_FLOAT_EQ(a.distanceMultiplier, 2.5f);
    EXPECT_EQ(a.solution, "R2r");
    EXPECT_EQ(a.par, 3);
    // Tiles in reading order first, then jellies; column is x and row is y.
    std::vector<LevelEntity> expected = {
        {{2, 0}, LevelEntityType::Tile},     {{3, 0}, LevelEntityType::Tile},  {{0, 1}, LevelEntityType::Tile},
        {{1, 1}, LevelEntityType::Tile},     {{2, 1}, LevelEntityType::Tile},  {{3, 1}, LevelEntityType::Goal},
        {{1, 2}, LevelEntityType::Tile},     {{2, 2}, LevelEntityType::Tile},  {{0, 1}, LevelEntityType::Player},
        {{1, 1}, LevelEntityType::Obstacle},
    };
    EXPECT_EQ(a.entities, expected);

    const Level& b = r.set->levels[1];
    const Level defaults;
    EXPECT_EQ(b.rewardType, RewardType::None);
    EXPECT_EQ(b.rewardData, 0);
    EXPECT_FALSE(b.showRateUs);
    EXPECT_FALSE(b.doubleValue);
    EXPECT_EQ(b.rewardSkinType, SkinType::Tiles);
    EXPECT_FLOAT_EQ(b.distanceMultiplier, 1.7f);
    EXPECT_TRUE(b.title.empty() && b.solution.empty());
    // '+' is a player standing on a goal: the goal is listed first, as it belongs to the tiles,
    // and the player comes after them.
    EXPECT_EQ(b.entities[0], (LevelEntity{{0, 0}, LevelEntityType::Goal}));
}

// Levels and chapters are numbered from 1 in the messages, rows and columns from 0, and the
// position inside a solution from 1, so the 'x' of "Rx" is at position 2. A broken level does not
// stop the parse: with levels 2 and 3 both broken, both are reported.
TEST(LevelsJson, OneMessagePerBrokenLevel) {
    struct Case { const char* name; const char* text; std::vector<std::string> errors; };
    // A '*' counts on both sides: "@$..*" has the obstacles '$' and '*', 2 in all, and the goals
    // '.', '.' and '*', 3 in all. The chapters' level counts must add up to the number of levels
    // exactly, hence one case that runs past the end and one that falls short.
    const std::vector<Case> cases = {
        {"unknown character", R"({"levels": [{"board": ["@$.", "-x-"]}]})",
         {"f.json: level 1: unknown character 'x' at row 1, column 1"}},
        {"no player", R"({"levels": [{"board": ["$."]}]})", {"f.json: level 1: no player"}},
        {"two players", R"({"levels": [{"board": ["@$.@"]}]})",
         {"f.json: level 1: two players, at row 0, column 0 and row 0, column 3"}},
        {"no goal", R"({"levels": [{"board": ["@$-"]}]})", {"f.json: level 1: no goal"}},
        {"fewer obstacles", R"({"levels": [{"board": ["@$..*"]}]})",
         {"f.json: level 1: fewer obstacles (2) than goals (3)"}},
        {"two broken of three, numbered as players see them",
         R"({"levels": [{"board": ["@$."]}, {"board": ["@$"]}, {"board": ["@.", "$q"]}]})",
         {"f.json: level 2: no goal", "f.json: level 3: unknown character 'q' at row 1, column 1"}},
        {"wrong field type", R"({"levels": [{"board": ["@$."], "rewardData": "10"}]})",
         {"f.json: level 1: field \"rewardData\" must be an integer"}},
        {"bad enum", R"({"levels": [{"board": ["@$."], "rewardType": "Gems"}]})",
         {"f.json: level 1: field \"rewardType\" must be \"None\", \"Coins\" or \"CoinsAndSkin\""}},
        {"unknown field", R"({"levels": [{"board": ["@$."], "rewardDtaa": 1}]})",
         {"f.json: level 1: unknown field \"rewardDtaa\""}},
        {"board not rows", R"({"levels": [{"board": "@$."}]})",
         {"f.json: level 1: field \"board\" must be a list of text rows"}},
        {"no board", R"({"levels": [{}]})", {"f.json: level 1: missing field \"board\""}},
        {"bad solution", R"({"levels": [{"board": ["@$."], "solution": "Rx"}]})",
         {"f.json: level 1: field \"solution\": unexpected character 'x' at position 2"}},
        {"no levels list", R"({"level": []})",
         {"f.json: expected an object with a \"levels\" list"}},
        {"chapters not a list", R"({"levels": [{"board": ["@$."]}], "chapters": 3})",
         {"f.json: field \"chapters\" must be a list"}},
        {"chapter without a name", R"({"levels": [{"board": ["@$."]}], "chapters": [{"levels": 1}]})",
         {"f.json: chapter 1: needs a \"name\""}},
        {"chapter of no levels", R"({"levels": [{"board": ["@$."]}], "chapters": [{"name": "A", "levels": 0}]})",
         {"f.json: chapter 1: needs \"levels\", a count from 1"}},
        {"chapters past the end", R"({"levels": [{"board": ["@$."]}], "chapters": [{"name": "A", "levels": 2}]})",
         {"f.json: chapter 1: runs past the last level (the chapters hold 2 levels, the file 1)"}},
        {"chapters short of the end",
         R"({"levels": [{"board": ["@$."]}, {"board": ["@$."]}], "chapters": [{"name": "A", "levels": 1}]})",
         {"f.json: the chapters hold 1 levels, the file 2"}},
        {"unknown chapter field", R"({"levels": [{"board": ["@$."]}], "chapters": [{"name": "A", "skin": 1}]})",
         {"f.json: chapter 1: unknown field \"skin\""}},
        {"syntax error", "{\"levels\": [\n  {\"board\": [\"@$.\"],}\n]}",
         {"f.json: JSON syntax error at line 2, column 21: syntax error while parsing object key - unexpected '}'; "
          "expected string literal"}},
    };
    for (const Case& c : cases) {
        LoadResult r = ParseLevelsJson(c.text, "f.json");
        EXPECT_FALSE(r.ok()) << c.name;
        // The full list is compared, so a second message about the same level fails the case just
        // as a wrong one does.
        EXPECT_EQ(Joined(r.errors), Joined(c.errors)) << c.name << "\ninput: " << c.text;
    }
}

// A row of 1002 cells ends at column 1001, one past the limit of 1000. The player, obstacle and
// goal at the front keep the board valid otherwise, so the range is the one thing left to report.
TEST(LevelsJson, CellOutsideTheRange) {
    std::string row(1002, '-');
    row[0] = '@';
    row[1] = '$';
    row[2] = '.';
    LoadResult r = ParseLevelsJson("{\"levels\": [{\"board\": [\"" + row + "\"]}]}", "big.json");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], "big.json: level 1: cell at row 0, column 1001 is outside -1000..1000");
}

// The input is chosen to be hard to write back: a board with an indented first row and an empty
// row in the middle, a title with quotes that need escaping, and a multiplier that has no exact
// binary form. Between them the two levels and the two chapters also set most optional fields.
TEST(LevelsJson, WriteThenReadGivesTheSameSet) {
    const char* text = R"({"levels": [
        {"board": [" --", "@$-.", "", "-*"], "title": "T \"q\"", "rewardType": "Coins", "rewardData": 10,
         "distanceMultiplier": 1.9, "solution": "R", "doubleValue": true},
        {"board": ["+$"], "rewardSkinType": "Boards", "rewardSkinIndex": 1, "showRateUs": true, "par": 4,
         "idea": "a box in a corner"}
    ], "chapters": [{"name": "One", "boardSkin": "Sorbet", "levels": 1}, {"name": "Two", "levels": 1}]})";
    LoadResult a = ParseLevelsJson(text, "a.json");
    ASSERT_TRUE(a.ok()) << Joined(a.errors);
    std::vector<std::string> errors;
    std::string written = WriteLevelsJson(*a.set, &errors);
    // The writer reports through this list and still returns text, so the list is checked before
    // the text is trusted as input for the second parse.
    EXPECT_TRUE(errors.empty()) << Joined(errors);
    LoadResult b = ParseLevelsJson(written, "b.json");
    ASSERT_TRUE(b.ok()) << Joined(b.errors) << written;
    ASSERT_EQ(b.set->levels.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const Level& x = a.set->levels[i];
        const Level& y = b.set->levels[i];
        EXPECT_EQ(x.entities, y.entities) << written;
        EXPECT_EQ(x.title, y.title);
        EXPECT_EQ(x.rewardType, y.rewardType);
        EXPECT_EQ(x.rewardData, y.rewardData);
        EXPECT_EQ(x.rewardSkinType, y.rewardSkinType);
        EXPECT_EQ(x.rewardSkinIndex, y.rewardSkinIndex);
        EXPECT_EQ(x.doubleValue, y.doubleValue);
        EXPECT_EQ(x.showRateUs, y.showRateUs);
        // Compared exactly, not within a tolerance: the decimal text written must read back as the
        // very same float.
        EXPECT_EQ(x.distanceMultiplier, y.distanceMultiplier);
        EXPECT_EQ(x.solution, y.solution);
        EXPECT_EQ(x.par, y.par);
        EXPECT_EQ(x.idea, y.idea);
    }
    // Checked against the literal as well, since the loop above would also pass if the first parse
    // had dropped the field on both sides.
    EXPECT_EQ(b.set->levels[1].idea, "a box in a corner");
    ASSERT_EQ(b.set->chapters.size(), 2u) << written;
    EXPECT_EQ(b.set->chapters[1].name, "Two");
    // A chapter's first level is not in the file but follows from the counts before it: "One"
    // holds 1 level, so "Two" starts at index 1. ChapterOf takes the same index from 0, and index
    // 2, past the last level, gives -1.
    EXPECT_EQ(b.set->chapters[1].first, 1);
    EXPECT_EQ(b.set->chapters[0].boardSkin, "Sorbet");
    EXPECT_EQ(b.set->ChapterOf(1), 1);
    EXPECT_EQ(b.set->ChapterOf(2), -1);
    // The float nearest to 1.9 is about 1.89999998; the file has to show the short form a person
    // would type.
    EXPECT_NE(written.find("\"distanceMultiplier\": 1.9"), std::string::npos) << written;
}

// A path that cannot be read comes back as an ordinary error in the result, and the message names
// the path so that the player can tell which file was meant.
TEST(LevelFiles, MissingFileIsOneError) {
    LoadResult r = LoadLevelFile("/nonexistent/levels.json");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("/nonexistent/levels.json"), std::string::npos) << r.errors[0];
}

// Cell (1, 1) lists a player, a goal and a tile in that order. The player is skipped because it is
// no floor, and the goal is returned because it stands before the tile: list order decides. A cell
// without floor gives null, as does one with no entity at all.
TEST(LevelFiles, GetTileFindsTheFirstFloorOnly) {
    Level level;
    level.entities = {{{1, 1}, LevelEntityType::Player}, {{1, 1}, LevelEntityType::Goal},
                      {{1, 1}, LevelEntityType::Tile}, {{2, 1}, LevelEntityType::Obstacle}};
    ASSERT_TRUE(level.GetTile(1, 1));
    EXPECT_EQ(level.GetTile(1, 1)->type, LevelEntityType::Goal);
    EXPECT_FALSE(level.GetTile(2, 1)) << "a cell with only a jelly has no tile";
    EXPECT_FALSE(level.GetTile(Int2{5, 5}));
}

}  // namespace
}  // namespace sq
