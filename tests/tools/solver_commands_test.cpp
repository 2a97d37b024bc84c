// squish-level solve and generate as a user runs them: exit codes, and every printed solution checked by replay.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/level/level_file.h"
#include "support/test_data.h"

namespace sq {
namespace {

namespace fs = std::filesystem;

// Checks the solver and the generator by feeding what they print back into the tool's replay
// command, so a solution counts only if a separate run accepts it. Commands go through a shell,
// and their combined output is searched for expected text or split into lines to pick out
// solutions. Solutions are matched to levels purely by their order in the output, which is why the
// tests fix the number of solutions before or after replaying them. Files written for the tool
// live in a folder made for each test.
std::string Quote(const std::string& s) { return "'" + s + "'"; }
// Found from the running test binary, so the working directory does not matter.
fs::path Tool() { return fs::read_symlink("/proc/self/exe").parent_path() / "squish-level"; }

struct ToolRun {
    int code = -1;
    std::string output;
};

// Returns code -1 when the pipe cannot be opened or the command ends abnormally, which no case
// expects.
ToolRun RunTool(const std::string& args) {
    ToolRun run;
    FILE* pipe = popen((Quote(Tool().string()) + " " + args + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) run.output.append(buf.data(), n);
    int status = pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Lines of the output that are solutions (only LURD letters).
std::vector<std::string> SolutionLines(const std::string& output) {
    std::vector<std::string> out;
    std::istringstream in(output);
    // The empty check is needed because find_first_not_of also returns npos for an empty line,
    // which would then count as a solution.
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.find_first_not_of("lurdLURD") == std::string::npos) out.push_back(line);
    return out;
}

struct SolverCommandsTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        ASSERT_TRUE(fs::exists(Tool())) << "squish-level is not built next to the test: " << Tool();
        dir = fs::temp_directory_path() / ("squish-solver-test-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Returns the path already quoted for the shell; to open the file in the test itself, build
    // the path from dir instead.
    std::string Write(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        std::ofstream(p) << text;
        return Quote(p.string());
    }
    static std::string Sample(const char* name) { return Quote(testing::SampleLevelsDir() + "/" + name); }
};

TEST_F(SolverCommandsTest, SolveExitCodesAndReplayedSolutions) {
    // The box sits in the top left corner, with walls above and to its left, so it can never reach
    // the goal in the row below.
    std::string unsolvable = Write("dead.sok", "#####\n#$  #\n# @.#\n#####\n");
    // Exit code 3 means a limit stopped the search, which is kept apart from 1, where the search
    // shows there is no solution. The --expansion-limit case also expects the count of expanded
    // states to equal the limit of 5000.
    struct Case {
        std::string args;
        int code;
        std::string has;
    } cases[] = {
        {"solve " + Sample("microban.txt") + " --level 3", 0, "level 3 \"3\": solved (any)"},
        {"solve " + Sample("microban.txt") + " --level 3 --optimal moves", 0, "41 moves"},
        {"solve " + Sample("microban.txt") + " --level 3 --optimal pushes", 0, "13 pushes"},
        {"solve " + unsolvable, 1, "no solution"},
        {"solve " + Sample("xsokoban.txt") + " --level 10 --time-limit 0.2", 3, "gave up: time limit of 0.2 s"},
        {"solve " + Sample("xsokoban.txt") + " --level 10 --expansion-limit 5000", 3,
         "gave up: expansion limit of 5000 reached; 5000 states expanded"},
        {"solve " + Sample("microban.txt") + " --expansion-limit 1.5", 2, "--expansion-limit takes a whole number"},
        {"solve " + Sample("microban.txt") + " --level 99", 2, "has 20 levels"},
        {"solve " + Sample("microban.txt") + " --optimal fast", 2, "--optimal takes moves or pushes"},
        {"solve", 2, "usage: squish-level solve"},
    };
    for (const Case& c : cases) {
        ToolRun r = RunTool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.has), std::string::npos) << c.args << "\nexpected to contain: " << c.has << "\n" << r.output;
    }
    // Every level of the Microban sample, each printed solution replayed by the tool.
    ToolRun all = RunTool("solve " + Sample("microban.txt") + " --optimal moves");
    ASSERT_EQ(all.code, 0) << all.output;
    std::vector<std::string> solutions = SolutionLines(all.output);
    // Fatal, because the loop below takes solution i to belong to level i + 1; a missing or extra
    // line would shift the rest.
    ASSERT_EQ(solutions.size(), 20u) << all.output;
    // The closing summary adds up the levels' own lines.
    long long moves = 0, pushes = 0;
    std::istringstream lines(all.output);
    for (std::string line; std::getline(lines, line);) {
        int m = 0, p = 0;
        // Adding 3 steps over the "): " so that sscanf starts at the move count. The position is
        // tested first, and a line adds to the totals only when both numbers were read.
        if (size_t at = line.find("): "); at != std::string::npos && line.find(": solved (") != std::string::npos &&
                                           std::sscanf(line.c_str() + at + 3, "%d moves, %d pushes", &m, &p) == 2)
            moves += m, pushes += p;
    }
    EXPECT_NE(all.output.find("summary: 20 of 20 solved (optimal moves), "), std::string::npos) << all.output;
    // The leading "; " ties the match to the start of the number: a sum of 412 is not found in
    // "1412 moves".
    EXPECT_NE(all.output.find("; " + std::to_string(moves) + " moves, " + std::to_string(pushes) + " pushes over"),
              std::string::npos)
        << all.output;
    for (size_t i = 0; i < solutions.size(); ++i) {
        ToolRun replay = RunTool("replay " + Sample("microban.txt") + " --level " + std::to_string(i + 1) + " " + solutions[i]);
        EXPECT_EQ(replay.code, 0) << "level " << i + 1 << ": " << solutions[i] << "\n" << replay.output;
    }
}

TEST_F(SolverCommandsTest, GenerateIsReproducibleAndImportable) {
    std::string args = "generate --seed 42 --size 7x6 --obstacles 2 -n 3";
    // Two separate processes, so equal output cannot come from state kept between the runs.
    ToolRun a = RunTool(args), b = RunTool(args);
    ASSERT_EQ(a.code, 0) << a.output;
    EXPECT_EQ(a.output, b.output) << "same seed, different output";
    // A different seed must change the output; otherwise a generator that ignored its seed would
    // pass the comparison above.
    EXPECT_NE(a.output, RunTool("generate --seed 43 --size 7x6 --obstacles 2 -n 3").output);
    LoadResult parsed = ParseTextLevels(a.output, "generated");
    // The first error is read only if there is one, as the list may be empty.
    ASSERT_TRUE(parsed.ok()) << (parsed.errors.empty() ? "" : parsed.errors[0]) << "\n" << a.output;
    ASSERT_EQ(parsed.set->levels.size(), 3u) << a.output;
    // Replay takes a file, so the captured output is saved exactly as printed.
    std::string file = Write("generated.sok", a.output);
    std::vector<std::string> solutions;
    std::istringstream in(a.output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("; solution ", 0) == 0) solutions.push_back(line.substr(11));
    // The prefix "; solution " is 11 characters long, so each entry holds just the moves. One is
    // needed for each of the three levels.
    ASSERT_EQ(solutions.size(), 3u) << a.output;
    for (size_t i = 0; i < solutions.size(); ++i) {
        ToolRun replay = RunTool("replay " + file + " --level " + std::to_string(i + 1) + " " + solutions[i]);
        EXPECT_EQ(replay.code, 0) << "level " << i + 1 << ": " << solutions[i] << "\n" << replay.output;
    }
    // Rooms with a goal room and the filters, as the shipped levels were made: every level replays.
    const std::string roomsFile = Write("rooms.sok", "");
    // The file already exists and is empty, so -o has to fill it. The levels are then read from
    // there, not from the command's output.
    ToolRun rooms = RunTool("generate --seed 5 --size 9x9 --obstacles 3 --layout rooms --goal-room --hauls "
                            "--greedy 200 --max-forced 12 --candidates 2 -n 2 -o " + roomsFile);
    ASSERT_EQ(rooms.code, 0) << rooms.output;
    // Opened through dir because roomsFile carries shell quotes, which would be taken as part of
    // the name.
    std::ifstream written(dir / "rooms.sok");
    std::stringstream roomsText;
    roomsText << written.rdbuf();
    EXPECT_NE(roomsText.str().find("; Generated: seed 5, size 9x9, 3 obstacles, rooms, goal room"), std::string::npos)
        << roomsText.str();
    size_t level = 0;
    std::istringstream roomsLines(roomsText.str());
    for (std::string line; std::getline(roomsLines, line);) {
        if (line.rfind("; solution ", 0) != 0) continue;
        // The counter rises before use, so the first solution line is replayed against level 1.
        ToolRun replay =
            RunTool("replay " + roomsFile + " --level " + std::to_string(++level) + " " + line.substr(11));
        EXPECT_EQ(replay.code, 0) << "level " << level << "\n" << replay.output;
    }
    // Without this, a file with no solution lines would pass, as the loop would replay nothing.
    EXPECT_EQ(level, 2u) << roomsText.str();
    // Each command breaks one rule and must name it: the first leaves out --seed, 90-10 has its
    // minimum above its maximum, and --goal-room comes without the rooms layout.
    struct Case {
        std::string args;
        std::string has;
    } usage[] = {{"generate --size 7x6 --obstacles 2", "--seed, --size and --obstacles"},
                 {"generate --seed 1 --size 7 --obstacles 2", "--size takes WxH"},
                 {"generate --seed 1 --size 7x6 --obstacles 0", "--obstacles takes"},
                 {"generate --seed x --size 7x6 --obstacles 2", "--seed takes"},
                 {"generate --seed 1 --size 7x6 --obstacles 2 --layout maze", "--layout takes cave or rooms"},
                 {"generate --seed 1 --size 7x6 --obstacles 2 --goal-room", "--goal-room needs --layout rooms"},
                 {"generate --seed 1 --size 7x6 --obstacles 2 --moves 90-10", "--moves takes MIN-MAX"},
                 {"generate --seed 1 --size 7x6 --obstacles 2 --max-forced 0", "--max-forced takes 1 to"}};
    for (const Case& c : usage) {
        ToolRun r = RunTool(c.args);
        // All of these are mistakes in the command line, so the code is 2 and not the 1 of a
        // failed run.
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.has), std::string::npos) << c.args << "\n" << r.output;
    }
}

}  // namespace
}  // namespace sq
