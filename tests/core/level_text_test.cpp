// The standard text notation: XSB boards, SOK/TXT collections, and export followed by import.
#include <gtest/gtest.h>

#include "core/level/board_text.h"
#include "core/level/level_file.h"
#include "platform/base/files.h"
#include "support/test_data.h"

namespace sq {
namespace {

// Ends every line with a newline, the last one too, which is why the expected error texts in this
// file end in one.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// The path of a sample file; the name may include a subfolder, as the solutions table's does.
std::string SampleLevels(const char* name) { return testing::SampleLevelsDir() + "/" + name; }

// The board of the only level in text, in the level file's characters; or the errors.
std::string Board(const std::string& text) {
    // Board and errors come back through the same string, so a table of cases needs one comparison
    // each, and an unexpected error is printed in place of the board.
    LoadResult r = ParseTextLevels(text, "t.txt");
    if (!r.ok()) return Joined(r.errors);
    // More or fewer levels than one give a text that matches no expected board, so a wrong split
    // into levels cannot pass unseen.
    if (r.set->levels.size() != 1) return "levels: " + std::to_string(r.set->levels.size());
    return BoardText(r.set->levels[0].entities);
}

// Expected boards have no walls and no margin. In the first case the floor spans columns 1 to 5 of
// the text, so column 1 becomes the left edge: the player in column 3 gets two spaces before it,
// and the row below starts right away with "--$-.".
TEST(TextLevels, BoardsBecomeTiles) {
    struct Case { const char* name; const char* text; const char* board; };
    // A number repeats the character after it, so "#@2-.#" stands for "#@--.#". Walls between
    // tiles turn into spaces, as in "@$. $", where the last box is cut off from the player yet
    // still kept.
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

// Rows and columns count from 0 within the level's own board, not within the file: in the first
// case the fault is in level 2, and its row is 1. Boards that parse but cannot be played are
// reported by the same rules as in the JSON file.
TEST(TextLevels, BrokenBoardsAreNamed) {
    struct Case { const char* text; const char* error; };
    // In the second case the top wall covers columns 0 to 3 while the goal below sits in column 4,
    // so the gap is at row 0, column 4. The row of 4000 cells is over 2001, the number of columns
    // from -1000 to 1000.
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

// A title may stand above its board as a comment or below it as a Title line. The third comment
// goes to level 3 although it follows level 2's lines, because the blank line and the board after
// it make it a heading.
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
    // Level 1 has no author line of its own, so it takes the one in the header; level 2's own line
    // wins over the header's.
    EXPECT_EQ(r.set->levels[0].author, "Someone");
    EXPECT_EQ(r.set->levels[1].title, "Second");
    EXPECT_EQ(r.set->levels[1].author, "Other");
    EXPECT_EQ(r.set->levels[2].title, "3");
    EXPECT_EQ(BoardText(r.set->levels[2].entities), "@*-");
}

// Which comment names the collection and which the first board: the one comment above the first board of a
// collection is the collection's name, unless the file has a name before it or titles its other boards too; a
// lone board keeps it. What the game writes (key lines) reads back the same.
TEST(TextLevels, TheCommentAboveTheFirstBoardNamesTheCollectionOrTheBoard) {
    // Two different closed boards, so the cases vary in nothing but the lines around them.
    const std::string a = "#####\n#@$.#\n#####\n", b = "######\n#@ $.#\n######\n";
    // The last three fields are the names expected for the collection, the first board and the
    // second. An empty string means that no name may be given; a null second means that the text
    // holds one board.
    struct Case { const char* what; std::string text; const char* set; const char* first; const char* second; };
    // The same line can go either way: "; Gamma Set" over the first of two untitled boards names
    // the collection and leaves the board without a title, but "; G1" over the first board names
    // that board once "; G2" titles the other one.
    const Case cases[] = {
        {"the only comment, over the first board", "; Gamma Set\n" + a + "\n" + b, "Gamma Set", "", ""},
        {"the only comment, a blank line under it", "; Gamma Set\n\n" + a + "\n" + b, "Gamma Set", "", ""},
        {"a copyright line is no name", "; Gamma Set\n; Copyright: Someone\n" + a + "\n" + b, "Gamma Set", "", ""},
        {"a name before it", "; Gamma Set\n\n; G1\n" + a + "\n" + b, "Gamma Set", "G1", ""},
        {"a Title line before it", "Title: Gamma Set\n; G1\n" + a + "\n" + b, "Gamma Set", "G1", ""},
        {"a copyright line, then the name", "; Copyright: Someone\n; Gamma Set\n" + a + "\n" + b, "Gamma Set", "",
         ""},
        {"the other boards titled by comments", "; G1\n" + a + "\n; G2\n" + b, "", "G1", "G2"},
        {"the other boards titled by Title lines", "; G1\n" + a + "\n" + b + "Title: G2\n", "", "G1", "G2"},
        {"the first board's own Title line", "; Gamma Set\n" + a + "Title: G1\n\n" + b, "Gamma Set", "G1", ""},
        {"a lone board", "; Lone\n" + a, "", "Lone", nullptr},
        {"as the game writes a collection", "; Gamma Set\nTitle: Gamma Set\n\n" + a + "Title: G1\n\n" + b,
         "Gamma Set", "G1", ""},
    };
    for (const Case& c : cases) {
        LoadResult r = ParseTextLevels(c.text, "gamma.sok");
        ASSERT_TRUE(r.ok()) << c.what << ": " << Joined(r.errors);
        ASSERT_EQ(r.set->levels.size(), c.second ? 2u : 1u) << c.what;
        EXPECT_EQ(r.set->title, c.set) << c.what;
        EXPECT_EQ(r.set->levels[0].title, c.first) << c.what;
        if (c.second) {
            EXPECT_EQ(r.set->levels[1].title, c.second) << c.what;
        }
        // Written as the game keeps it and read again: the same names.
        LoadResult again = ParseTextLevels(WriteTextLevels(*r.set, ""), "kept.sok");
        ASSERT_TRUE(again.ok()) << c.what;
        // The set's own title has to survive here, as the title passed to the writer was empty.
        EXPECT_EQ(again.set->title, r.set->title) << c.what;
        for (size_t i = 0; i < r.set->levels.size(); ++i)
            EXPECT_EQ(again.set->levels[i].title, r.set->levels[i].title) << c.what << " " << i;
    }
}

// The counts and the first and last titles catch a board that is split, merged or skipped
// somewhere in the middle of the file.
TEST(TextLevels, PublishedCollectionsLoad) {
    struct Case { const char* file; size_t count; const char* firstTitle; const char* lastTitle; };
    for (const Case& c : {Case{"microban.txt", 20, "1", "20"}, Case{"xsokoban.txt", 10, "XSokoban 1", "XSokoban 10"}}) {
        LoadResult r = LoadLevelFile(SampleLevels(c.file));
        ASSERT_TRUE(r.ok()) << Joined(r.errors);
        ASSERT_EQ(r.set->levels.size(), c.count) << c.file;
        EXPECT_EQ(r.set->levels.front().title, c.firstTitle);
        EXPECT_EQ(r.set->levels.back().title, c.lastTitle);
        // CheckLayout returns the problem as text, so an empty string means that the board can be
        // played.
        for (const Level& level : r.set->levels) EXPECT_EQ(CheckLayout(level.entities), "") << level.title;
    }
    LoadResult r = LoadLevelFile(SampleLevels("microban.txt"));
    ASSERT_TRUE(r.ok());
    // Rows end at their last tile and are not padded, so they differ in length; '*' is a box that
    // starts on its goal.
    EXPECT_EQ(BoardText(r.set->levels[0].entities), "-.\n--\n*@--\n--$-\n--") << "microban 1";
}

// Boards are compared twice on purpose. The text is readable in a failure but has its margin cut
// off; the entity lists also hold the coordinates and the order, so the walls drawn by the writer
// must put every tile back in its old place.
TEST(TextLevels, ExportThenImportGivesTheSameBoards) {
    for (const char* file : {"microban.txt", "xsokoban.txt"}) {
        LoadResult a = LoadLevelFile(SampleLevels(file));
        ASSERT_TRUE(a.ok()) << Joined(a.errors);
        std::vector<std::string> warnings;
        std::string text = WriteTextLevels(*a.set, "Round trip", &warnings);
        // A warning would mean that the export left something out, and then the comparison below
        // could not hold.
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

// A collection the way players keep them: a header with a copyright line, titled boards, an author of its own,
// comments (one holding a line that looks like a board), and solutions, right and wrong.
constexpr const char* kKeptCollection =
    "; Tiny Trials\n"
    ";\n"
    "; Copyright: A. Maker\n"
    "; Three small boards.\n"
    "Author: A. Maker\n"
    "\n"
    "; One\n"
    "#####\n#@$.#\n#####\n"
    "Author: Someone Else\n"
    "Comment:\n"
    "Push it right.\n"
    "#####\n"
    "Comment-End:\n"
    "Solution\n"
    "R\n"
    "\n"
    "; Two\n"
    "######\n#@ $.#\n######\n"
    "Solution (3 moves)\n"
    "rRl\n"
    "Solution: rR\n"
    "Solution\n"
    "r\n"
    "\n"
    "######\n#.$ @#\n######\n"
    "Title: Three\n"
    "; a note under it\n"
    "plain text note\n";

// Parses the text above, checks where each line went, then writes and reads it again. Lines before
// the first board belong to the collection, lines after a board to that board.
TEST(TextLevels, CollectionDetailsAreKeptBothWays) {
    LoadResult a = ParseTextLevels(kKeptCollection, "tiny.sok");
    ASSERT_TRUE(a.ok()) << Joined(a.errors);
    const LevelSet& set = *a.set;
    EXPECT_EQ(set.title, "Tiny Trials");
    EXPECT_EQ(set.author, "A. Maker");
    // Comment lines are kept with their semicolons. The Author line is missing because it has
    // become a field, and "; One" because it is the first level's title.
    EXPECT_EQ(Joined(set.notes), "; Tiny Trials\n;\n; Copyright: A. Maker\n; Three small boards.\n");
    ASSERT_EQ(set.levels.size(), 3u);
    struct Expect { const char* title; const char* author; const char* comment; const char* solution; };
    // The "#####" inside the Comment block stays text and does not start a new board. For level 3
    // the loose lines under the board form the comment, with the semicolon taken off. Levels 2 and
    // 3 have no author line and take the collection's.
    const Expect expect[] = {
        {"One", "Someone Else", "Push it right.\n#####", "R"},
        {"Two", "A. Maker", "", "rR"},
        {"Three", "A. Maker", "a note under it\nplain text note", ""},
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(set.levels[i].title, expect[i].title) << i;
        EXPECT_EQ(set.levels[i].author, expect[i].author) << i;
        EXPECT_EQ(set.levels[i].comment, expect[i].comment) << i;
        EXPECT_EQ(set.levels[i].solution, expect[i].solution) << i;
    }
    // The wrong ones are named with their file, level and rule, and dropped.
    EXPECT_EQ(Joined(a.warnings),
              "tiny.sok: level 2: the solution does not solve it (step 3 ('l') comes after the win); dropped\n"
              "tiny.sok: level 2: the solution does not solve it (the last step leaves the level unsolved); dropped\n");

    // Written and read again, nothing is lost, and writing that gives the same text.
    const std::string written = WriteTextLevels(set, "");
    LoadResult b = ParseTextLevels(written, "again.sok");
    ASSERT_TRUE(b.ok()) << Joined(b.errors) << written;
    // The dropped solutions must not be written, or they would be complained about again here.
    EXPECT_TRUE(b.warnings.empty()) << Joined(b.warnings);
    EXPECT_EQ(b.set->title, set.title);
    EXPECT_EQ(b.set->author, set.author);
    EXPECT_EQ(b.set->notes, set.notes) << written;
    ASSERT_EQ(b.set->levels.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const Level &x = set.levels[i], &y = b.set->levels[i];
        EXPECT_EQ(x.entities, y.entities) << i;
        // Tied together so that one comparison covers all four texts.
        EXPECT_EQ(std::tie(x.title, x.author, x.comment, x.solution), std::tie(y.title, y.author, y.comment, y.solution))
            << i << "\n" << written;
    }
    // One trip could still change layout or spacing without losing data; equal text shows that
    // saving again and again does not alter the file.
    EXPECT_EQ(WriteTextLevels(*b.set, ""), written);
}

// "duR" steps down, back up and then pushes, three moves, while "R" does it in one. A capital
// letter is a push, and to the player's left there is a wall, so 'L' is refused at its first step.
TEST(TextLevels, EveryValidSolutionIsKeptInTheFilesOrderAndWrittenBack) {
    // Two that win (the longer first), one that does not; the fewest-move one is the level's solution.
    const char* text = "#####\n#@$.#\n#   #\n#####\nSolution\nduR\nSolution\nL\nSolution\nR\n";
    LoadResult a = ParseTextLevels(text, "two.sok");
    ASSERT_TRUE(a.ok()) << Joined(a.errors);
    const Level& level = a.set->levels.at(0);
    // The list keeps the file's order, whereas the single solution is picked by length, so the two
    // need not start with the same entry.
    EXPECT_EQ(level.solutions, (std::vector<std::string>{"duR", "R"}));
    EXPECT_EQ(level.solution, "R");
    EXPECT_EQ(Joined(a.warnings), "two.sok: level 1: the solution does not solve it (step 1 ('L') is refused); dropped\n");
    const std::string written = WriteTextLevels(*a.set, "");
    // Searched as one piece, which proves the order and that nothing was written between the two.
    EXPECT_NE(written.find("Solution\nduR\nSolution\nR\n"), std::string::npos) << written;
    LoadResult b = ParseTextLevels(written, "again.sok");
    ASSERT_TRUE(b.ok()) << written;
    EXPECT_EQ(b.set->levels.at(0).solutions, level.solutions);
    EXPECT_TRUE(b.warnings.empty()) << Joined(b.warnings);
}

TEST(TextLevels, PublishedHeadersAndSolutionsSurviveARoundTrip) {
    // Microban's header names its author only in its copyright line; its solutions come from the sample's table.
    LoadResult a = LoadLevelFile(SampleLevels("microban.txt"));
    ASSERT_TRUE(a.ok()) << Joined(a.errors);
    EXPECT_EQ(a.set->title, "Microban");
    EXPECT_EQ(a.set->author, "David W. Skinner");
    ASSERT_FALSE(a.set->notes.empty());
    EXPECT_NE(Joined(a.set->notes).find("; Copyright: David W. Skinner"), std::string::npos);
    // Finding the line here would mean that the first level's heading had been taken into the
    // collection's notes as well, and would be written twice.
    EXPECT_EQ(Joined(a.set->notes).find("; 1\n"), std::string::npos) << "level 1's title is the level's";
    std::optional<std::string> table = ReadTextFile(SampleLevels("solutions/microban.tsv"));
    ASSERT_TRUE(table);
    size_t withSolution = 0;
    // Starts after the heading row. At the top of each pass `at` is the start of a row; the last
    // row may lack its newline, so the end of the text closes it.
    for (size_t at = table->find('\n') + 1; at < table->size();) {
        size_t end = table->find('\n', at);
        if (end == std::string::npos) end = table->size();
        const std::string row = table->substr(at, end - at);
        at = end + 1;
        const size_t t1 = row.find('\t'), t2 = row.find('\t', t1 + 1);
        // The level's number stands before the first tab and the solution after the second. Rows
        // with fewer tabs, such as a blank one at the end, are passed over.
        if (t1 == std::string::npos || t2 == std::string::npos) continue;
        // The table counts levels from 1, the vector from 0. A number beyond the last level throws
        // instead of writing outside the vector.
        Level& level = a.set->levels.at(size_t(std::stoi(row.substr(0, t1)) - 1));
        // Just this field is filled, not the list of solutions, so the writer has to save a
        // solution that is found here alone.
        level.solution = row.substr(t2 + 1);
        EXPECT_EQ(SolutionProblem(level, level.solution), "") << level.title;
        ++withSolution;
    }
    // Guards the loop itself: rows passed over above would otherwise leave their levels untested
    // without any failure.
    EXPECT_EQ(withSolution, 20u);
    LoadResult b = ParseTextLevels(WriteTextLevels(*a.set, ""), "microban-again.sok");
    ASSERT_TRUE(b.ok()) << Joined(b.errors);
    // The parser plays each solution through and warns about one that fails, so no warnings means
    // that all of them still fit their boards after the trip.
    EXPECT_TRUE(b.warnings.empty()) << Joined(b.warnings);
    EXPECT_EQ(b.set->notes, a.set->notes);
    EXPECT_EQ(b.set->author, a.set->author);
    for (size_t i = 0; i < a.set->levels.size(); ++i) {
        EXPECT_EQ(b.set->levels[i].solution, a.set->levels[i].solution) << i;
        EXPECT_EQ(b.set->levels[i].title, a.set->levels[i].title) << i;
        EXPECT_EQ(BoardId(b.set->levels[i]), BoardId(a.set->levels[i])) << i;
    }
}

// The id stays the same when a board is moved, listed in another order, renamed or given a tile
// that the player cannot reach. It changes with the part that is played.
TEST(TextLevels, BoardIdFollowsTheBoardNotItsListing) {
    // The lambda returns a value, so it cannot use ASSERT, which returns nothing. It records the
    // failure and hands back an empty level, so the test goes on without touching a missing set.
    auto level = [](const char* text) {
        LoadResult r = ParseTextLevels(text, "t.txt");
        EXPECT_TRUE(r.ok()) << Joined(r.errors);
        return r.ok() ? r.set->levels.at(0) : Level{};
    };
    const Level base = level("#####\n#@$.#\n#####\n");
    Level moved = base, shuffled = base, extraTile = base, titled = base;
    for (LevelEntity& e : moved.entities) e.position = e.position + Int2{7, -3};
    std::reverse(shuffled.entities.begin(), shuffled.entities.end());
    extraTile.entities.push_back({{0, 5}, LevelEntityType::Tile});  // out of the player's reach
    titled.title = "Another name";
    for (const Level* same : {&moved, &shuffled, &extraTile, &titled}) EXPECT_EQ(BoardId(*same), BoardId(base));
    // The three differ by one more reachable floor cell below the player, by being mirrored, and
    // by a longer row. A mirror image is thus a board of its own.
    for (const char* other : {"#####\n#@$.#\n#-###\n###\n", "#####\n#.$@#\n#####\n", "######\n#@ $.#\n######\n"})
        EXPECT_NE(BoardId(level(other)), BoardId(base)) << other;
    EXPECT_EQ(BoardId(base).size(), 16u);
}

// The JSON format allows loose tiles: here an empty row parts "--" from the player's row, so two
// tiles cannot be reached. The text format is written without them, and the warning gives their
// number.
TEST(TextLevels, ExportWarnsAboutTilesOutOfReach) {
    LoadResult a = ParseLevelsJson(R"({"levels": [{"board": ["@$.", "", "--"]}]})", "a.json");
    ASSERT_TRUE(a.ok()) << Joined(a.errors);
    std::vector<std::string> warnings;
    WriteTextLevels(*a.set, "", &warnings);
    EXPECT_EQ(Joined(warnings), "level 1: 2 tile(s) out of the player's reach are left out\n");
}

// A .json name decides by itself, even over text that looks like a wall. With another name the
// content decides: a brace after leading spaces means JSON, and a comment followed by a wall means
// text.
TEST(TextLevels, JsonAndTextAreToldApart) {
    EXPECT_EQ(DetectLevelFormat("x.json", "#"), LevelFileFormat::Json);
    EXPECT_EQ(DetectLevelFormat("x.txt", "  {\"levels\": []}"), LevelFileFormat::Json);
    EXPECT_EQ(DetectLevelFormat("x.sok", "; c\n####"), LevelFileFormat::Text);
}

}  // namespace
}  // namespace sq
