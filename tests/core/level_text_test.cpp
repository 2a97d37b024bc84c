// The standard text notation: XSB boards, SOK/TXT collections, and export followed by import.
#include <gtest/gtest.h>

#include "core/level/board_text.h"
#include "core/level/level_file.h"
#include "platform/base/files.h"
#include "support/test_data.h"

namespace sq {
namespace {

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

std::string SampleLevels(const char* name) { return testing::SampleLevelsDir() + "/" + name; }

// The board of the only level in text, in the level file's characters; or the errors.
std::string Board(const std::string& text) {
    LoadResult r = ParseTextLevels(text, "t.txt");
    if (!r.ok()) return Joined(r.errors);
    if (r.set->levels.size() != 1) return "levels: " + std::to_string(r.set->levels.size());
    return BoardText(r.set->levels[0].entities);
}

TEST(TextLevels, BoardsBecomeTiles) {
    struct Case { const char* name; const char* text; const char* board; };
    const Case cases[] = {
        {"spaces inside walls are floor, outside are not",
         "  ###\n###@###\n#  $ .#\n#######\n", "  @\n--$-."},
        {"dashes and underscores are floor too", "#####\n#@$.#\n#-_-#\n#####", "@$.\n---"},
        {"run-length rows", "5#\n#@$.#\n5#", "@$."},
        {"run-length with dashes", "6#\n#@2-.#\n#-$2-#\n6#", "@--.\n-$--"},
        {"bar separates rows", "#####|#@$.#|#####", "@$."},
        {"ragged rows", "####\n#@$.#\n#####", "@$."},
        {"unreached box and goal are still tiles", "#######\n#@$.#$#\n###.###\n  ###", "@$. $\n  ."},
        {"player on goal, box on goal", "#####\n#+*-#\n#$$ #\n#####", "+*-\n$$-"},
    };
    for (const Case& c : cases) EXPECT_EQ(Board(c.text), c.board) << c.name << "\n" << c.text;
}

TEST(TextLevels, BrokenBoardsAreNamed) {
    struct Case { const char* text; const char* error; };
    const Case cases[] = {
        {"#####\n#@$.#\n#####\n\n#####\n#@$. \n#####\n",
         "t.txt: level 2 is not closed at row 1, column 4\n"},
        {"; one\n####\n #@$.#\n ####\n", "t.txt: level 1 is not closed at row 0, column 4\n"},
        {"#####\n#@$x#\n#####", "t.txt: level 1: unknown character 'x' at row 1, column 3\n"},
        {"#####\n# $.#\n#####", "t.txt: level 1: no player\n"},
        {"######\n#@$.@#\n######", "t.txt: level 1: two players, at row 1, column 1 and row 1, column 4\n"},
        {"#####\n#@$ #\n#####", "t.txt: level 1: no goal\n"},
        {"#####\n#@..#\n#$  #\n#####", "t.txt: level 1: fewer obstacles (1) than goals (2)\n"},
        {"3#4\n", "t.txt: level 1: run-length count at the end of a row\n"},
        {"2000#2000#\n", "t.txt: level 1: row longer than 2001 cells\n"},
        {"; only comments\n\n", "t.txt: no level found\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Board(c.text), c.error) << c.text;
}

TEST(TextLevels, TitlesAuthorsAndComments) {
    const char* text =
        "; My collection\n"
        "; header line\n"
        "Author: Someone\n"
        "\n"
        "; First\n"
        "\n"
        "#####\n#@$.#\n#####\n"
        "\n"
        "#####\n#.$@#\n#####\n"
        "Title: Second\n"
        "Author: Other\n"
        "Comment: some note about it\n"
        "\n"
        "; 3\n"
        "#####\n#@*-#\n#####\n";
    LoadResult r = ParseTextLevels(text, "c.sok");
    ASSERT_TRUE(r.ok()) << Joined(r.errors);
    ASSERT_EQ(r.set->levels.size(), 3u);
    EXPECT_EQ(r.set->levels[0].title, "First");
    EXPECT_EQ(r.set->levels[0].author, "Someone");
    EXPECT_EQ(r.set->levels[1].title, "Second");
    EXPECT_EQ(r.set->levels[1].author, "Other");
    EXPECT_EQ(r.set->levels[2].title, "3");
    EXPECT_EQ(BoardText(r.set->levels[2].entities), "@*-");
}

TEST(TextLevels, PublishedCollectionsLoad) {
    struct Case { const char* file; size_t count; const char* firstTitle; const char* lastTitle; };
    for (const Case& c : {Case{"microban.txt", 20, "1", "20"}, Case{"xsokoban.txt", 10, "XSokoban 1", "XSokoban 10"}}) {
        LoadResult r = LoadLevelFile(SampleLevels(c.file));
        ASSERT_TRUE(r.ok()) << Joined(r.errors);
        ASSERT_EQ(r.set->levels.size(), c.count) << c.file;
        EXPECT_EQ(r.set->levels.front().title, c.firstTitle);
        EXPECT_EQ(r.set->levels.back().title, c.lastTitle);
        for (const Level& level : r.set->levels) EXPECT_EQ(CheckLayout(level.entities), "") << level.title;
    }
    LoadResult r = LoadLevelFile(SampleLevels("microban.txt"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(BoardText(r.set->levels[0].entities), "-.\n--\n*@--\n--$-\n--") << "microban 1";
}

TEST(TextLevels, ExportThenImportGivesTheSameBoards) {
    for (const char* file : {"microban.txt", "xsokoban.txt"}) {
        LoadResult a = LoadLevelFile(SampleLevels(file));
        ASSERT_TRUE(a.ok()) << Joined(a.errors);
        std::vector<std::string> warnings;
        std::string text = WriteTextLevels(*a.set, "Round trip", &warnings);
        EXPECT_TRUE(warnings.empty()) << Joined(warnings);
        LoadResult b = ParseTextLevels(text, "round.sok");
        ASSERT_TRUE(b.ok()) << Joined(b.errors) << text;
        ASSERT_EQ(a.set->levels.size(), b.set->levels.size());
        for (size_t i = 0; i < a.set->levels.size(); ++i) {
            EXPECT_EQ(BoardText(a.set->levels[i].entities), BoardText(b.set->levels[i].entities)) << file << " " << i;
            EXPECT_EQ(a.set->levels[i].entities, b.set->levels[i].entities) << file << " " << i;
            EXPECT_EQ(a.set->levels[i].title, b.set->levels[i].title);
        }
    }
}

TEST(TextLevels, ExportWarnsAboutTilesOutOfReach) {
    LoadResult a = ParseLevelsJson(R"({"levels": [{"board": ["@$.", "", "--"]}]})", "a.json");
    ASSERT_TRUE(a.ok()) << Joined(a.errors);
    std::vector<std::string> warnings;
    WriteTextLevels(*a.set, "", &warnings);
    EXPECT_EQ(Joined(warnings), "level 1: 2 tile(s) out of the player's reach are left out\n");
}

TEST(TextLevels, JsonAndTextAreToldApart) {
    EXPECT_EQ(DetectLevelFormat("x.json", "#"), LevelFileFormat::Json);
    EXPECT_EQ(DetectLevelFormat("x.txt", "  {\"levels\": []}"), LevelFileFormat::Json);
    EXPECT_EQ(DetectLevelFormat("x.sok", "; c\n####"), LevelFileFormat::Text);
}

}  // namespace
}  // namespace sq
