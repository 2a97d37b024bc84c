// squish-level table: the level list as a Markdown page (size, obstacles, optimal moves and pushes, difficulty,
// rewards) and as CSV for the difficulty plot. Every number comes from solving the levels again, so the page
// cannot drift from the file it describes. Hand-written text above the marker line of an existing page is kept.
#include <algorithm>
#include <climits>
#include <optional>
#include <cstdio>
#include <string>
#include <vector>

#include "core/level/level_file.h"
#include "core/solver/generator.h"
#include "level/commands.h"
#include "platform/base/printable.h"
#include "platform/base/files.h"

namespace sq::level_tool {

namespace {

// A title as a table cell: control characters escaped, and a '|' that would end the cell escaped too.
std::string TableCell(const std::string& title) {
    std::string out;
    for (char c : Printable(title)) {
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}


constexpr std::string_view kTableUsage = "table FILE [-o PAGE.md] [--csv FILE]";
constexpr std::string_view kMarker = "<!-- Written by squish-level table from here on; text above this line is kept. -->";

struct Row {
    int width = 0, height = 0, obstacles = 0;
    LevelScore score;
};

std::string Fixed1(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

std::string RewardText(const Level& level) {
    std::string out;
    if (level.rewardType == RewardType::Coins || level.rewardType == RewardType::CoinsAndSkin)
        out = std::to_string(level.rewardData) + " coins";
    if (level.rewardType == RewardType::CoinsAndSkin) {
        const char* type = level.rewardSkinType == SkinType::Tiles     ? "Tiles"
                           : level.rewardSkinType == SkinType::Jellies ? "Jellies"
                                                                      : "Boards";
        out += " + " + std::string(type) + " skin " + std::to_string(level.rewardSkinIndex);
    }
    if (level.doubleValue) out += out.empty() ? "double" : ", double";
    if (level.showRateUs) out += out.empty() ? "rate us" : ", rate us";
    return out.empty() ? "none" : out;
}

std::string Page(const std::string& file, const LevelSet& set, const std::vector<Row>& rows) {
    int minMoves = INT_MAX, maxMoves = 0;
    for (const Row& r : rows) minMoves = std::min(minMoves, r.score.moves), maxMoves = std::max(maxMoves, r.score.moves);
    std::string out;
    out += "The " + std::to_string(rows.size()) + " levels of `" + file + "`, in play order. Optimal solutions run from " +
           std::to_string(minMoves) + " to " + std::to_string(maxMoves) + " moves.\n\n";
    out += "What follows is written by `squish-level table`: edit the levels, not this part. After changing them run\n\n";
    out += "```\nbuild/squish-level table " + file + " -o docs/levels.md --csv build/level_scores.csv";
    out += "\nbuild/gen-difficulty_plot build/level_scores.csv docs/images/difficulty.png\n```\n\n";
    out += "(`--csv` writes one line per level for the plot; it is a build product, not kept in the repository.)\n\n";
    out += "![Difficulty over the level index](images/difficulty.png)\n\n";
    out += "Columns: the board's size in cells (width x height of its tiles), the obstacle count, the optimal move\n"
           "count (which is the level's `par` and the length of its stored `solution`), the fewest pushes any\n"
           "solution needs, how often the move-optimal solution switches to another obstacle, the tiles from which\n"
           "no obstacle can reach a goal, the states the optimal search expanded, and the difficulty score\n"
           "(pushes + 0.2 moves + 2 switches + 3 log2(1 + states) + 0.5 dead cells).\n\n";
    out += "| # | Title | Size | Obstacles | Moves | Pushes | Switches | Dead cells | States | Difficulty | Reward |\n";
    out += "|---:|---|---|---:|---:|---:|---:|---:|---:|---:|---|\n";
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const Level& level = set.levels[i];
        out += "| " + std::to_string(i + 1) + " | " + (level.title.empty() ? "-" : TableCell(level.title)) + " | " +
               std::to_string(r.width) + "x" + std::to_string(r.height) + " | " + std::to_string(r.obstacles) + " | " +
               std::to_string(r.score.moves) + " | " + std::to_string(r.score.pushes) + " | " +
               std::to_string(r.score.obstacleChanges) + " | " + std::to_string(r.score.deadCells) + " | " +
               std::to_string(r.score.searchStates) + " | " + Fixed1(r.score.difficulty) + " | " + RewardText(level) +
               " |\n";
    }
    return out;
}

std::string Csv(const std::vector<Row>& rows) {
    std::string out = "level,width,height,obstacles,moves,pushes,switches,dead_cells,states,difficulty\n";
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        out += std::to_string(i + 1) + "," + std::to_string(r.width) + "," + std::to_string(r.height) + "," +
               std::to_string(r.obstacles) + "," + std::to_string(r.score.moves) + "," + std::to_string(r.score.pushes) +
               "," + std::to_string(r.score.obstacleChanges) + "," + std::to_string(r.score.deadCells) + "," +
               std::to_string(r.score.searchStates) + "," + Fixed1(r.score.difficulty) + "\n";
    }
    return out;
}

bool Write(const std::string& path, const std::string& text) {
    std::string error;
    if (WriteFileAtomically(path, text, &error)) return true;
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
}

int Table(CommandArgs args) {
    ParsedArgs p = ParseArgs(args, {"-o", "--csv"});
    if (!p.error.empty() || p.positional.size() != 1) return UsageError(kTableUsage, p.error);
    const std::string& file = p.positional[0];
    LoadResult r = LoadLevelFile(file);
    if (!r.ok()) {
        for (const std::string& e : r.errors) std::fprintf(stderr, "%s\n", e.c_str());
        return kExitFailed;
    }
    std::vector<Row> rows;
    bool failed = false;
    for (size_t i = 0; i < r.set->levels.size(); ++i) {
        const Level& level = r.set->levels[i];
        Row row;
        int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
        for (const LevelEntity& e : level.entities) {
            if (e.type == LevelEntityType::Obstacle) ++row.obstacles;
            if (!IsFloor(e.type)) continue;
            minX = std::min(minX, e.position.x), maxX = std::max(maxX, e.position.x);
            minY = std::min(minY, e.position.y), maxY = std::max(maxY, e.position.y);
        }
        if (maxX >= minX) row.width = maxX - minX + 1, row.height = maxY - minY + 1;
        if (!ScoreLevel(level, &row.score)) {
            std::fprintf(stderr, "%s: level %zu: no optimal solution within the search limit\n", file.c_str(), i + 1);
            failed = true;
        } else if (level.par != 0 && level.par != row.score.moves) {
            std::fprintf(stderr, "%s: level %zu: par %d, but the optimal solution takes %d moves\n", file.c_str(), i + 1,
                         level.par, row.score.moves);
            failed = true;
        }
        rows.push_back(std::move(row));
    }
    const std::string* page = p.Option("-o");
    const std::string* csv = p.Option("--csv");
    std::string text = Page(file, *r.set, rows);
    if (page) {
        // Keep the hand-written part of the page; a new page gets a title.
        std::string head = "# Levels\n\n";
        if (std::optional<std::string> old = ReadTextFile(*page)) {
            size_t at = old->find(kMarker);
            if (at != std::string::npos) head = old->substr(0, at);
        }
        if (!Write(*page, head + std::string(kMarker) + "\n\n" + text)) return kExitFailed;
    } else {
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    if (csv && !Write(*csv, Csv(rows))) return kExitFailed;
    return failed ? kExitFailed : kExitOk;
}

const bool registered = RegisterLevelCommand(
    {"table", kTableUsage, "the level list with sizes, optimal solutions and difficulty, as Markdown and CSV", Table});

}  // namespace

}  // namespace sq::level_tool
