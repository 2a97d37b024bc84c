// squish-level table: the level list as a Markdown page (size, obstacles, optimal moves and pushes, difficulty,
// rewards) and as CSV for the difficulty plot. Every number comes from solving the levels again, so the page
// cannot drift from the file it describes. Hand-written text above the marker line of an existing page is kept.
#include <algorithm>
#include <climits>
#include <cmath>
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
    // Printable runs first and the pipes are escaped in its result, so "A|B" comes out as "A\|B"
    // and stays in one cell.
    for (char c : Printable(title)) {
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}


constexpr std::string_view kTableUsage = "table FILE [-o PAGE.md] [--csv FILE] [--svg PLOT.svg]";
// Written into each page and searched for, character by character, on the next run. If this text
// changes, the marker in existing pages is no longer found, and the hand-written part above it is
// replaced by the default title.
constexpr std::string_view kMarker = "<!-- Written by squish-level table from here on; text above this line is kept. -->";

// The measured values of one level. Table adds one row per level, in file order and also for
// levels that fail, so rows[i] belongs to set.levels[i]; Page relies on that when it joins the
// two.
struct Row {
    int width = 0, height = 0, obstacles = 0;
    LevelScore score;
};

// One decimal place for the scores and the plot coordinates, so both come out in the same short
// form.
std::string Fixed1(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// Joins the parts that apply. Coins and a skin with 50 coins, Tiles skin 2 and the double flag
// give "50 coins + Tiles skin 2, double"; a level with none of them gives "none".
std::string RewardText(const Level& level) {
    std::string out;
    if (level.rewardType == RewardType::Coins || level.rewardType == RewardType::CoinsAndSkin)
        out = std::to_string(level.rewardData) + " coins";
    // Needs no test for an empty out: this reward type has also passed the condition above, so the
    // coins are already there.
    if (level.rewardType == RewardType::CoinsAndSkin) {
        const char* type = level.rewardSkinType == SkinType::Tiles     ? "Tiles"
                           : level.rewardSkinType == SkinType::Jellies ? "Jellies"
                                                                      : "Boards";
        out += " + " + std::string(type) + " skin " + std::to_string(level.rewardSkinIndex);
    }
    // The comma is added only when something stands before it, so a level with just this flag
    // reads "double".
    if (level.doubleValue) out += out.empty() ? "double" : ", double";
    if (level.showRateUs) out += out.empty() ? "rate us" : ", rate us";
    return out.empty() ? "none" : out;
}

// Builds only the generated part of the page. The marker and the text above it are added by Table,
// and without -o this text goes to stdout as it is.
std::string Page(const std::string& file, const LevelSet& set, const std::vector<Row>& rows) {
    int minMoves = INT_MAX, maxMoves = 0;
    for (const Row& r : rows) minMoves = std::min(minMoves, r.score.moves), maxMoves = std::max(maxMoves, r.score.moves);
    std::string out;
    out += "The " + std::to_string(rows.size()) + " levels of `" + file + "`, in play order. Optimal solutions run from " +
           std::to_string(minMoves) + " to " + std::to_string(maxMoves) + " moves.\n\n";
    out += "What follows is written by `squish-level table`: edit the levels, not this part. After changing them run\n\n";
    out += "```\nbuild/squish-level table " + file + " -o docs/levels.md --svg docs/images/difficulty.svg\n```\n\n";
    out += "(`--csv FILE` also writes one line per level, for other plots.) The test `LevelTable` checks that this\n"
           "page matches the file, all but the States and Difficulty columns, which measure the solver.\n\n";
    out += "![Optimal moves and difficulty over the level index, chapters marked](images/difficulty.svg)\n\n";
    // The weights of the score stand here as plain text and nothing in this function computes
    // them, so a change to the scoring has to be repeated here by hand.
    out += "Columns: what the level is about, the board's size in cells (width x height of its tiles), the\n"
           "obstacle count, the optimal move count (which is the level's `par` and the length of its stored\n"
           "`solution`), the fewest pushes any solution needs, how often the move-optimal solution switches to\n"
           "another obstacle, the tiles from which no obstacle can reach a goal, the states the optimal search\n"
           "expanded, and the difficulty score (pushes + 0.2 moves + 2 switches + 3 log2(1 + states) + 0.5 dead\n"
           "cells).\n\n";
    // The cells in the loop below are appended in exactly this order; a new column needs a title,
    // an alignment entry and a value at the same place.
    const std::string header =
        "| # | Title | Idea | Size | Obstacles | Moves | Pushes | Switches | Dead cells | States | Difficulty | Reward |\n"
        "|---:|---|---|---|---:|---:|---:|---:|---:|---:|---:|---|\n";
    // One table per chapter under its heading; a set without chapters is one table.
    std::vector<Chapter> chapters = set.chapters;
    if (chapters.empty()) chapters.push_back({"", "", 0, int32_t(rows.size())});
    for (size_t c = 0; c < chapters.size(); ++c) {
        const Chapter& ch = chapters[c];
        if (!ch.name.empty()) {
            // ch.first counts from 0 and the page from 1: first 10 with count 5 reads "Levels 11
            // to 15".
            out += "### Chapter " + std::to_string(c + 1) + ": " + TableCell(ch.name) + "\n\nLevels " +
                   std::to_string(ch.first + 1) + " to " + std::to_string(ch.first + ch.count);
            if (!ch.boardSkin.empty()) out += ", on the board skin " + TableCell(ch.boardSkin);
            out += ".\n\n";
        }
        out += header;
        // The second condition ends the table at the last row even if a chapter's count reaches
        // further.
        for (int32_t i = ch.first; i < ch.first + ch.count && size_t(i) < rows.size(); ++i) {
            const Row& r = rows[size_t(i)];
            const Level& level = set.levels[size_t(i)];
            out += "| " + std::to_string(i + 1) + " | " + (level.title.empty() ? "-" : TableCell(level.title)) + " | " +
                   (level.idea.empty() ? "-" : TableCell(level.idea)) + " | " + std::to_string(r.width) + "x" +
                   std::to_string(r.height) + " | " + std::to_string(r.obstacles) + " | " +
                   std::to_string(r.score.moves) + " | " + std::to_string(r.score.pushes) + " | " +
                   std::to_string(r.score.obstacleChanges) + " | " + std::to_string(r.score.deadCells) + " | " +
                   std::to_string(r.score.searchStates) + " | " + Fixed1(r.score.difficulty) + " | " +
                   RewardText(level) + " |\n";
        }
        // A blank line keeps the next chapter apart from this table; the last one gets none, so
        // the page does not end in an empty line.
        if (c + 1 < chapters.size()) out += "\n";
    }
    return out;
}

// The fields must follow the header's order. There is no title column, so no field can contain a
// comma and none needs quoting.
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

// Optimal moves (bars) and the difficulty score (line) per level, with the chapters marked: plain SVG, so the
// plot needs nothing beyond the level tool and reads in any browser.
std::string Svg(const LevelSet& set, const std::vector<Row>& rows) {
    const double w = 1000, h = 420, left = 60, right = 20, top = 40, bottom = 50;
    // At least 1, because x() and the bar width divide by it and a set may have no levels.
    const double n = double(std::max<size_t>(rows.size(), 1));
    // Both maxima start at 1, which keeps yTop at 50 or more and so the division in y() away from
    // zero.
    int maxMoves = 1;
    double maxDifficulty = 1;
    for (const Row& r : rows) {
        maxMoves = std::max(maxMoves, r.score.moves);
        maxDifficulty = std::max(maxDifficulty, r.score.difficulty);
    }
    // Rounds the larger maximum up to the next multiple of 50, so that the top grid line closes
    // the plot. With 130 moves and a score of 162.4, 162.4 / 50 = 3.248 goes up to 4, which gives
    // 200.
    const double yTop = std::ceil(std::max(double(maxMoves), maxDifficulty) / 50.0) * 50.0;
    // Maps a level index to the left edge of its slot. The plot is 1000 - 60 - 20 = 920 wide, so
    // with 100 levels index 0 lies at 60, 50 at 520 and 100 at the right edge, 980.
    auto x = [&](double i) { return left + (w - left - right) * i / n; };
    // SVG counts y downwards, so the value is subtracted from the baseline. The plot is 330 high:
    // 0 lies at 370, yTop at 40, and 100 of 200 at 205.
    auto y = [&](double v) { return h - bottom - (h - top - bottom) * v / yTop; };
    auto num = [](double v) { return Fixed1(v); };
    // Later SVG elements are painted over earlier ones, so the order of the blocks below is the
    // order of the layers: background, grid, chapter lines, bars and then the difficulty line on
    // top.
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(w) + "\" height=\"" + num(h) +
                      "\" viewBox=\"0 0 " + num(w) + " " + num(h) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    out += "<rect width=\"100%\" height=\"100%\" fill=\"#fffaf6\"/>\n";
    // The added 0.5 keeps the grid line at yTop even if the floating-point value falls slightly
    // short. With yTop 200 this draws lines at 0, 50, 100, 150 and 200.
    for (double v = 0; v <= yTop + 0.5; v += 50) {
        out += "<line x1=\"" + num(left) + "\" x2=\"" + num(w - right) + "\" y1=\"" + num(y(v)) + "\" y2=\"" + num(y(v)) +
               "\" stroke=\"#e6dcea\"/>\n<text x=\"" + num(left - 6) + "\" y=\"" + num(y(v) + 4) +
               "\" text-anchor=\"end\" fill=\"#5b3a6b\">" + std::to_string(int(v)) + "</text>\n";
    }
    for (const Chapter& ch : set.chapters) {
        out += "<line x1=\"" + num(x(ch.first)) + "\" x2=\"" + num(x(ch.first)) + "\" y1=\"" + num(top - 16) + "\" y2=\"" +
               num(h - bottom) + "\" stroke=\"#9b7bf0\" stroke-dasharray=\"4 3\"/>\n<text x=\"" + num(x(ch.first) + 4) +
               "\" y=\"" + num(top - 6) + "\" fill=\"#9b7bf0\">" + TableCell(ch.name) + "</text>\n";
    }
    // Leaves a gap of one unit between bars: 100 levels have slots of 9.2 and bars of 8.2. From
    // 460 levels on the slots are 2 units or less and the width is held at 1, so that bars do not
    // vanish.
    const double bar = std::max(1.0, (w - left - right) / n - 1);
    // A rect is placed by its top edge and grows downwards, so its height is the distance to the
    // baseline. For 100 moves with yTop 200 it starts at 205 and is 370 - 205 = 165 high.
    for (size_t i = 0; i < rows.size(); ++i)
        out += "<rect x=\"" + num(x(double(i))) + "\" y=\"" + num(y(rows[i].score.moves)) + "\" width=\"" + num(bar) +
               "\" height=\"" + num(y(0) - y(rows[i].score.moves)) + "\" fill=\"#ffb3cb\"/>\n";
    out += "<polyline fill=\"none\" stroke=\"#5b3a6b\" stroke-width=\"1.5\" points=\"";
    // The half step puts each point over the middle of its slot, where the bars start at the
    // slot's left edge.
    for (size_t i = 0; i < rows.size(); ++i)
        out += (i ? " " : "") + num(x(double(i) + 0.5)) + "," + num(y(rows[i].score.difficulty));
    out += "\"/>\n";
    // Labels each 25th level, starting with the first: 1, 26, 51 and so on.
    for (int i = 0; i < int(n); i += 25)
        out += "<text x=\"" + num(x(i + 0.5)) + "\" y=\"" + num(h - bottom + 16) + "\" text-anchor=\"middle\" fill=\"#5b3a6b\">" +
               std::to_string(i + 1) + "</text>\n";
    out += "<text x=\"" + num((w + left) / 2) + "\" y=\"" + num(h - 12) +
           "\" text-anchor=\"middle\" fill=\"#5b3a6b\">level; bars: optimal moves, line: difficulty score</text>\n";
    out += "</svg>\n";
    return out;
}

// Prints the reason itself, so callers only have to turn false into the exit code.
bool Write(const std::string& path, const std::string& text) {
    std::string error;
    if (WriteFileAtomically(path, text, &error)) return true;
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
}

// Measures and scores each level into a row, then writes the page, the CSV and the plot from the
// same rows. A level that fails its check is reported and remembered but does not stop the run:
// the outputs are still written, and the exit code is 1 at the end. A file that cannot be written
// does stop it, so the outputs after that one are not made.
int Table(CommandArgs args) {
    ParsedArgs p = ParseArgs(args, {"-o", "--csv", "--svg"});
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
        // Start values beyond real coordinates, so the first floor tile sets all four.
        int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
        for (const LevelEntity& e : level.entities) {
            if (e.type == LevelEntityType::Obstacle) ++row.obstacles;
            // Only floor tiles shape the size. Obstacles are counted before this skip, so the
            // count does not depend on what IsFloor says about them.
            if (!IsFloor(e.type)) continue;
            minX = std::min(minX, e.position.x), maxX = std::max(maxX, e.position.x);
            minY = std::min(minY, e.position.y), maxY = std::max(maxY, e.position.y);
        }
        // Both ends count: tiles from x = 2 to x = 8 make a width of 7. Without a floor tile maxX
        // is still INT_MIN; the test then leaves the size at 0x0 and avoids an overflow in the
        // subtraction.
        if (maxX >= minX) row.width = maxX - minX + 1, row.height = maxY - minY + 1;
        if (!ScoreLevel(level, &row.score)) {
            std::fprintf(stderr, "%s: level %zu: no optimal solution within the search limit\n", file.c_str(), i + 1);
            failed = true;
        } else if (level.par != 0 && level.par != row.score.moves) {
            // Stricter than the validate command, which accepts a par below the stored solution's
            // length: here a par must equal the optimal move count. A par of 0 is not compared.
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
            // Cutting just before the marker means that the marker is written back once, so
            // repeated runs do not pile up copies. A page that has no marker is replaced as a
            // whole, under the default title.
            size_t at = old->find(kMarker);
            if (at != std::string::npos) head = old->substr(0, at);
        }
        if (!Write(*page, head + std::string(kMarker) + "\n\n" + text)) return kExitFailed;
    } else {
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    // The CSV and the plot are written only when asked for, and after the page.
    if (csv && !Write(*csv, Csv(rows))) return kExitFailed;
    if (const std::string* svg = p.Option("--svg"); svg && !Write(*svg, Svg(*r.set, rows))) return kExitFailed;
    return failed ? kExitFailed : kExitOk;
}

const bool registered = RegisterLevelCommand(
    {"table", kTableUsage, "the level list with sizes, optimal solutions and difficulty, as Markdown and CSV", Table});

}  // namespace

}  // namespace sq::level_tool
