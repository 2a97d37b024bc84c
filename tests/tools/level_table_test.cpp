// The level table in docs/levels.md is what `squish-level table` writes for the shipped file: a level edited
// without regenerating the page fails here. The States and Difficulty columns measure the solver, which may
// change on its own, so they are left out of the comparison.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/files.h"

namespace sq {
namespace {

namespace fs = std::filesystem;

const fs::path kRoot = SQUISH_SOURCE_DIR;
constexpr const char* kMarker = "<!-- Written by squish-level table from here on; text above this line is kept. -->";

std::string RunCommand(const std::string& command, int* code) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
    const int status = pclose(pipe);
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// The page with the States and Difficulty cells of every table row blanked.
std::string WithoutSolverColumns(const std::string& page) {
    std::istringstream in(page);
    std::string out;
    std::vector<size_t> skip;  // cell positions to blank, from the last header row
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("| #", 0) == 0) {
            skip.clear();
            std::istringstream cells(line);
            size_t i = 0;
            for (std::string cell; std::getline(cells, cell, '|'); ++i)
                if (cell == " States " || cell == " Difficulty ") skip.push_back(i);
        } else if (line.rfind("| ", 0) == 0 && !skip.empty()) {
            std::istringstream cells(line);
            std::string kept;
            size_t i = 0;
            for (std::string cell; std::getline(cells, cell, '|'); ++i) {
                if (i) kept += '|';
                kept += std::find(skip.begin(), skip.end(), i) != skip.end() ? std::string(" ~ ") : cell;
            }
            line = kept + "|";
        }
        out += line + "\n";
    }
    return out;
}

TEST(LevelTable, TheCommittedPageMatchesTheShippedLevels) {
    const fs::path tool = fs::read_symlink("/proc/self/exe").parent_path() / "squish-level";
    ASSERT_TRUE(fs::exists(tool)) << tool;
    std::optional<std::string> committed = ReadTextFile(kRoot / "docs/levels.md");
    ASSERT_TRUE(committed.has_value());
    const size_t at = committed->find(kMarker);
    ASSERT_NE(at, std::string::npos) << "docs/levels.md has lost its marker line";
    std::string written = committed->substr(at + std::string(kMarker).size());
    // The tool names the file as it was given; run it from the source folder so the page says assets/levels/...
    int code = -1;
    const std::string fresh =
        RunCommand("cd '" + kRoot.string() + "' && '" + tool.string() + "' table assets/levels/levels.json", &code);
    ASSERT_EQ(code, 0) << fresh;
    EXPECT_EQ(WithoutSolverColumns("\n\n" + fresh), WithoutSolverColumns(written))
        << "docs/levels.md is out of date: run the command it gives after editing the levels";
}

TEST(LevelTable, TheComparisonSeesEverythingButTheSolverColumns) {
    const std::string header = "| # | Title | Moves | States | Difficulty |\n";
    EXPECT_EQ(WithoutSolverColumns(header + "| 1 | A | 5 | 10 | 3.5 |\n"),
              WithoutSolverColumns(header + "| 1 | A | 5 | 12 | 3.9 |\n"));
    EXPECT_NE(WithoutSolverColumns(header + "| 1 | A | 5 | 10 | 3.5 |\n"),
              WithoutSolverColumns(header + "| 1 | A | 6 | 10 | 3.5 |\n"));
    EXPECT_NE(WithoutSolverColumns(header + "| 1 | A | 5 | 10 | 3.5 |\n"),
              WithoutSolverColumns(header + "| 1 | B | 5 | 10 | 3.5 |\n"));
}

}  // namespace
}  // namespace sq
