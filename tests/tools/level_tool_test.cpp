// squish-level as a user runs it: outputs and exit codes (0 fine, 1 failed, 2 usage).
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/level/board_text.h"
#include "core/level/level_file.h"
#include "support/test_data.h"

namespace sq {
namespace {

namespace fs = std::filesystem;

// Runs the squish-level binary through a shell and judges it by exit code and by text found in its
// output. Arguments are joined into one command line, so file paths pass through the quoting
// helper first, and the fixture's file helpers return paths already quoted. One test walks a table
// of commands, while the others convert level files and load the results with the game's own
// loader to compare them. Each test gets a folder that is removed afterwards.
std::string Quote(const std::string& s) {
    std::string out;
    out += '\'';
    out += s;
    out += '\'';
    return out;
}

// The tool is built next to this test binary.
fs::path Tool() { return fs::read_symlink("/proc/self/exe").parent_path() / "squish-level"; }

// The code stays -1 when the pipe cannot be opened or the command does not exit normally, so it
// cannot match an expected 0, 1 or 2.
struct ToolRun {
    int code = -1;
    std::string output;  // stdout and stderr together
};

// The args text is read by the shell as it stands, so callers quote whatever holds spaces or
// special characters.
ToolRun RunTool(const std::string& args) {
    ToolRun run;
    std::string command = Quote(Tool().string());
    command += ' ';
    command += args;
    // popen hands back only standard output; without this the error messages the cases look for
    // would be missing.
    command += " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) run.output.append(buf.data(), n);
    // Called after the output is read to its end, so the tool is not cut off while still writing.
    // The result is a wait status, not the exit code itself.
    int status = pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

struct LevelToolTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // A fatal failure here makes the test framework skip the test body, so a missing tool is
        // reported once rather than by every case.
        ASSERT_TRUE(fs::exists(Tool())) << "squish-level is not built next to the test: " << Tool();
        // The process id keeps test runs going on at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("squish-level-test-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // The stream is a temporary, closed at the end of its statement, so the text is in the file
    // before a command reads it. The path comes back quoted and must not be quoted again.
    std::string Write(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        std::ofstream(p) << text;
        return Quote(p.string());
    }
    static std::string Sample(const char* name) {
        return Quote(testing::SampleLevelsDir() + "/" + name);
    }
};

TEST_F(LevelToolTest, ExitCodesAndOutputs) {
    // Two boxes, each one step left of its goal. R pushes the first, l and d walk round to the
    // second row, and the last R pushes the other: 4 moves, 2 pushes.
    std::string good = Write("good.json", R"({"levels": [{"board": ["@$.", "-$."], "solution": "RldR"}]})");
    // The first level is sound and the second has no goal, so the error must name level 2.
    std::string broken = Write("broken.json", R"({"levels": [{"board": ["@$."]}, {"board": ["@$-"]}]})");
    std::string wrong = Write("wrong.json", R"({"levels": [{"board": ["@$."], "solution": "r"}]})");
    // The same solution split over two lines. In the table, @ followed by the quoted path reaches
    // the tool as one argument.
    std::string moves = Write("moves.txt", "Rld\nR\n");
    struct Case { std::string args; int code; std::string output; };
    // The text is only a part of the expected output. 'R l d' is quoted to stay one argument, and
    // its three moves fill one goal of two.
    const Case cases[] = {
        {"", 2, "usage: squish-level"},
        {"frobnicate x", 2, "unknown command \"frobnicate\""},
        {"validate", 2, "usage: squish-level validate FILE"},
        {"validate " + good, 0, "1 levels, all valid; 1 stored solutions replayed"},
        {"validate " + broken, 1, "broken.json: level 2: no goal"},
        {"validate " + wrong, 1, "level 1: the stored solution does not solve it: step 1 ('r'): pushes, but the letter is lowercase"},
        {"validate /nonexistent/x.json", 1, "/nonexistent/x.json"},
        {"validate " + Sample("xsokoban.txt"), 0, "10 levels, all valid"},
        {"replay " + good + " RldR", 0, "solved: 4 moves, 2 pushes"},
        {"replay " + good + " @" + moves, 0, "solved: 4 moves, 2 pushes"},
        {"replay " + good + " 'R l d'", 1, "not solved: 1 of 2 goals filled after 3 moves"},
        {"replay " + good + " u", 1, "step 1 ('u'): refused, NoTile"},
        {"replay " + good + " Rx", 1, "SOLUTION: unexpected character 'x' at position 2"},
        {"replay " + good + " --level 0 R", 2, "--level takes a level number from 1"},
        {"replay " + good + " --level 2 R", 2, "has 1 levels, not 2"},
        {"replay " + Sample("microban.txt") + " --level 2 rddLruulDuullddR", 0, "solved: 16 moves, 3 pushes"},
        {"replay " + good, 2, "usage: squish-level replay"},
        {"import " + good + " --bogus", 2, "unknown option --bogus"},
        {"daily --date 2026-03-02", 0, "; Daily 2026-03-02, Monday\n; difficulty 1 of 7 (gentle)\n; par 13\n"},
        {"daily --date 2026-03-08", 0, "difficulty 7 of 7 (fiendish)\n; par 39"},
        {"daily --date 2025-02-29", 2, "2025-02-29: February 2025 has 28 days"},
        {"daily --date 12/26/2026", 2, "\"12/26/2026\" is not a date of the form YYYY-MM-DD"},
        {"daily --date 1999-12-31", 2, "the year must be from 2000 to 9999"},
        {"daily", 2, "--date is needed"},
        {"daily --make-fallbacks 2026-12-26", 2, "2026-12-26 is a Saturday, not a Monday"},
    };
    // Both checks are non-fatal, so one run reports every failing case.
    for (const Case& c : cases) {
        ToolRun r = RunTool(c.args);
        EXPECT_EQ(r.code, c.code) << "squish-level " << c.args << "\noutput:\n" << r.output;
        EXPECT_NE(r.output.find(c.output), std::string::npos)
            << "squish-level " << c.args << "\nexpected to contain: " << c.output << "\noutput:\n" << r.output;
    }
}

// Goes from text to JSON and from that JSON back to text, so anything the JSON form drops shows up
// in the last file.
TEST_F(LevelToolTest, ImportThenExportKeepsTheBoards) {
    fs::path json = dir / "x.json", sok = dir / "x.sok";
    ToolRun imported = RunTool("import " + Sample("xsokoban.txt") + " -o " + Quote(json.string()));
    ASSERT_EQ(imported.code, 0) << imported.output;
    ToolRun exported = RunTool("export " + Quote(json.string()) + " -o " + Quote(sok.string()));
    ASSERT_EQ(exported.code, 0) << exported.output;
    LoadResult a = LoadLevelFile(testing::SampleLevelsDir() + "/xsokoban.txt");
    LoadResult b = LoadLevelFile(json);
    LoadResult c = LoadLevelFile(sok);
    // The sets are dereferenced below, so all three loads must have succeeded.
    ASSERT_TRUE(a.ok() && b.ok() && c.ok());
    ASSERT_EQ(a.set->levels.size(), c.set->levels.size());
    for (size_t i = 0; i < a.set->levels.size(); ++i) {
        EXPECT_EQ(a.set->levels[i].entities, b.set->levels[i].entities) << "level " << i + 1;
        EXPECT_EQ(a.set->levels[i].entities, c.set->levels[i].entities) << "level " << i + 1;
        EXPECT_EQ(a.set->levels[i].title, c.set->levels[i].title);
    }
    // The collection's header goes through the game's own file and back.
    EXPECT_EQ(b.set->notes, a.set->notes);
    EXPECT_EQ(c.set->notes, a.set->notes);
    // Compared with a literal, so a title missing from every load would fail too.
    EXPECT_EQ(c.set->title, "XSokoban");
}

TEST_F(LevelToolTest, ExportingTheShippedLevelsWritesTheirSolutions) {
    const std::string json = std::string(SQUISH_SOURCE_DIR) + "/assets/levels/levels.json";
    fs::path sok = dir / "shipped.sok";
    ToolRun exported = RunTool("export " + Quote(json) + " -o " + Quote(sok.string()));
    ASSERT_EQ(exported.code, 0) << exported.output;
    LoadResult shipped = LoadLevelFile(json), back = LoadLevelFile(sok);
    ASSERT_TRUE(shipped.ok() && back.ok());
    // The message is built only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(back.warnings.empty()) << back.warnings.front();
    ASSERT_EQ(back.set->levels.size(), shipped.set->levels.size());
    for (size_t i = 0; i < shipped.set->levels.size(); ++i)
        EXPECT_EQ(back.set->levels[i].solution, shipped.set->levels[i].solution) << "level " << i + 1;
}

// Exit code 0 also covers the stored solutions, since validate returns 1 when one does not solve
// its level.
TEST_F(LevelToolTest, TheGamesOwnLevelsAreValid) {
    ToolRun r = RunTool("validate " + Quote(std::string(SQUISH_SOURCE_DIR) + "/assets/levels/levels.json"));
    EXPECT_EQ(r.code, 0) << r.output;
}

}  // namespace
}  // namespace sq
