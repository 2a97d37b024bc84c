// gen-difficulty_plot: draws docs/images/difficulty.png from the CSV that `squish-level table --csv` writes:
// one bar per level for the difficulty score, coloured by obstacle count, with the optimal move count as a line.
// Drawn at twice the size and halved, so the edges come out smooth without a vector library.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/files.h"

namespace {

// One data row of the CSV. ReadCsv only stores rows with level from 1 and the other three from 0,
// and main relies on that when it scales the axis.
struct Entry {
    int level = 0, obstacles = 0, moves = 0;
    double difficulty = 0;
};

// Opaque colour without alpha: whatever is drawn later replaces what lies under it, so the drawing
// order in main decides what stays visible.
struct Color {
    uint8_t r, g, b;
};

// 5 x 7 capitals, digits and a little punctuation; each row is 5 bits, the high bit on the left.
struct Glyph {
    char c;
    // Top row first. For example 12 is 01100 in binary and lights the second and third columns.
    std::array<uint8_t, 7> rows;
};
constexpr Glyph kFont[] = {
    {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},    {'2', {14, 17, 1, 2, 4, 8, 31}},
    {'3', {30, 1, 1, 14, 1, 1, 30}},     {'4', {2, 6, 10, 18, 31, 2, 2}},   {'5', {31, 16, 30, 1, 1, 17, 14}},
    {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},     {'8', {14, 17, 17, 14, 17, 17, 14}},
    {'9', {14, 17, 17, 15, 1, 2, 12}},   {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}},
    {'C', {14, 17, 16, 16, 16, 17, 14}}, {'D', {28, 18, 17, 17, 17, 18, 28}}, {'E', {31, 16, 16, 30, 16, 16, 31}},
    {'F', {31, 16, 16, 30, 16, 16, 16}}, {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}},
    {'I', {14, 4, 4, 4, 4, 4, 14}},      {'J', {7, 2, 2, 2, 2, 18, 12}},      {'K', {17, 18, 20, 24, 20, 18, 17}},
    {'L', {16, 16, 16, 16, 16, 16, 31}}, {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}},
    {'O', {14, 17, 17, 17, 17, 17, 14}}, {'P', {30, 17, 17, 30, 16, 16, 16}}, {'Q', {14, 17, 17, 17, 21, 18, 13}},
    {'R', {30, 17, 17, 30, 20, 18, 17}}, {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},
    {'U', {17, 17, 17, 17, 17, 17, 14}}, {'V', {17, 17, 17, 17, 17, 10, 4}},  {'W', {17, 17, 17, 21, 21, 21, 10}},
    {'X', {17, 17, 10, 4, 10, 17, 17}},  {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'Z', {31, 1, 2, 4, 8, 16, 31}},
    {'-', {0, 0, 0, 31, 0, 0, 0}},       {'.', {0, 0, 0, 0, 0, 12, 12}},      {'(', {2, 4, 8, 8, 8, 4, 2}},
    {')', {8, 4, 2, 2, 2, 4, 8}},        {',', {0, 0, 0, 0, 12, 4, 8}},       {':', {0, 12, 12, 0, 12, 12, 0}},
};

// A pixel buffer stored row by row, with y growing downward. The drawing methods clip to its
// edges, so callers may pass shapes that reach outside.
class Canvas {
public:
    Canvas(int w, int h, Color fill) : w_(w), h_(h), px_(size_t(w * h), fill) {}
    int width() const { return w_; }
    int height() const { return h_; }

    // Fills x0 to x1 and y0 to y1 with the far edges excluded, so touching rectangles don't
    // overlap and one of no width or height draws nothing. Clipping first keeps the index inside
    // px_.
    void Rect(int x0, int y0, int x1, int y1, Color c) {
        x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, w_), y1 = std::min(y1, h_);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) px_[size_t(y * w_ + x)] = c;
    }
    // Tests each pixel's centre, hence the 0.5, against the radius. The box scanned is a pixel
    // wider on each side to make up for int() cutting off fractions, and Set drops what falls
    // outside the canvas.
    void Disc(double cx, double cy, double r, Color c) {
        for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
            for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x)
                if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) Set(x, y, c);
    }
    // A thick segment as a run of discs: plain, and round at the joints of a polyline.
    void Line(double x0, double y0, double x1, double y1, double thickness, Color c) {
        double len = std::hypot(x1 - x0, y1 - y0);
        // Discs sit about a quarter of the thickness apart, close enough for their edges to merge:
        // a 6 pixel line has one about every 1.5 pixels. At least one step keeps the division
        // below valid when both ends coincide.
        int steps = std::max(1, int(len / (thickness * 0.25)));
        for (int i = 0; i <= steps; ++i) {
            double t = double(i) / steps;
            Disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, thickness * 0.5, c);
        }
    }
    // Text with its top-left corner at (x, y); every font pixel becomes scale x scale pixels.
    void Text(int x, int y, const std::string& text, int scale, Color c) {
        for (char ch : text) {
            for (const Glyph& g : kFont) {
                // A character without a glyph, such as a space or a lowercase letter, matches
                // nothing here and just leaves a gap, because x still advances below.
                if (g.c != ch) continue;
                for (int row = 0; row < 7; ++row)
                    for (int col = 0; col < 5; ++col)
                        if (g.rows[size_t(row)] & (16 >> col))
                            Rect(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, c);
            }
            // Five columns of the glyph plus one empty column.
            x += 6 * scale;
        }
    }
    // Leaves out the empty column after the last character, so centred and right-aligned labels
    // line up with their ink: "LEVEL" at scale 4 is 5 * 24 - 4 = 116 pixels. Expects text that
    // isn't empty.
    static int TextWidth(const std::string& text, int scale) { return int(text.size()) * 6 * scale - scale; }

    // Halves the canvas by averaging each 2 x 2 block.
    std::vector<uint8_t> Halved() const {
        int w = w_ / 2, h = h_ / 2;
        // Three bytes per pixel with no padding between rows, which is the layout and stride main
        // hands to the PNG writer.
        std::vector<uint8_t> out(size_t(w * h * 3));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int r = 0, g = 0, b = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const Color& p = px_[size_t((y * 2 + dy) * w_ + x * 2 + dx)];
                        r += p.r, g += p.g, b += p.b;
                    }
                uint8_t* o = &out[size_t((y * w + x) * 3)];
                o[0] = uint8_t(r / 4), o[1] = uint8_t(g / 4), o[2] = uint8_t(b / 4);
            }
        return out;
    }

private:
    void Set(int x, int y, Color c) {
        if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[size_t(y * w_ + x)] = c;
    }
    int w_, h_;
    std::vector<Color> px_;
};

// Appends to out as it goes, so after a failure on a later line out still holds the rows before
// it. Callers should use it only when this returns true.
bool ReadCsv(const std::string& path, std::vector<Entry>* out, std::string* error) {
    std::optional<std::string> text = sq::ReadTextFile(path, error);
    if (!text) return false;
    std::istringstream in(*text);
    std::string line;
    if (!std::getline(in, line)) {
        *error = path + ": empty file";
        return false;
    }
    std::vector<std::string> names;
    std::stringstream header(line);
    for (std::string n; std::getline(header, n, ',');) names.push_back(n);
    // Columns are found by name, so their order is free and extra ones are ignored. If a name
    // occurs twice, the first one counts.
    auto column = [&](const std::string& n) {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == n) return int(i);
        return -1;
    };
    const int cLevel = column("level"), cObstacles = column("obstacles"), cMoves = column("moves"),
              cDifficulty = column("difficulty");
    if (cLevel < 0 || cObstacles < 0 || cMoves < 0 || cDifficulty < 0) {
        *error = path + ": the header needs the columns level, obstacles, moves and difficulty";
        return false;
    }
    for (int lineNo = 2; std::getline(in, line); ++lineNo) {
        if (line.empty()) continue;
        std::vector<std::string> cells;
        std::stringstream row(line);
        for (std::string c; std::getline(row, c, ',');) cells.push_back(c);
        // Accepts a cell only if all of it is one finite number: an empty cell, "12x" and "nan"
        // fail. A row that is too short fails on the size check before the cell is read.
        auto number = [&](int col, double* v) {
            if (size_t(col) >= cells.size()) return false;
            char* end = nullptr;
            *v = std::strtod(cells[size_t(col)].c_str(), &end);
            return !cells[size_t(col)].empty() && *end == '\0' && std::isfinite(*v);
        };
        double level, obstacles, moves, difficulty;
        // The calls to number must come before the range checks: || stops at the first failure, so
        // no variable is compared before it has been set.
        if (!number(cLevel, &level) || !number(cObstacles, &obstacles) || !number(cMoves, &moves) ||
            !number(cDifficulty, &difficulty) || level < 1 || obstacles < 0 || moves < 0 || difficulty < 0) {
            *error = path + ": line " + std::to_string(lineNo) + ": expected numbers from 0, got \"" + line + "\"";
            return false;
        }
        // Fractions in the three whole-number columns are cut off, while difficulty keeps its own.
        out->push_back({int(level), int(obstacles), int(moves), difficulty});
    }
    // main divides the plot's width by the number of entries, so a header without rows has to be
    // refused here.
    if (out->empty()) {
        *error = path + ": no levels";
        return false;
    }
    return true;
}

constexpr Color kBackground{255, 255, 255}, kGrid{226, 228, 234}, kAxis{90, 94, 110}, kInk{52, 56, 72},
    kMoves{40, 44, 60};
// Obstacle counts 1 to 6 and more, light to deep.
constexpr Color kBars[] = {{255, 196, 120}, {255, 154, 128}, {240, 120, 160}, {196, 110, 210}, {130, 120, 230},
                           {80, 140, 220}};

// Clamping keeps the index within the six colours: a level with no obstacles gets the first
// colour, and one with nine shares the colour of six.
Color BarColor(int obstacles) { return kBars[size_t(std::clamp(obstacles, 1, 6) - 1)]; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen-difficulty_plot level_scores.csv out.png\n");
        return 2;
    }
    std::vector<Entry> entries;
    std::string error;
    if (!ReadCsv(argv[1], &entries, &error)) {
        std::fprintf(stderr, "gen-difficulty_plot: %s\n", error.c_str());
        return 1;
    }
    // Everything below is in the doubled canvas's pixels.
    const int s = 2, W = 1200 * s, H = 540 * s;
    // Margins around the plot: the left one holds the scale's labels, the top one the title and
    // legend, the bottom one the level numbers. That leaves 2196 x 808 canvas pixels for the plot.
    const int left = 78 * s, right = 24 * s, top = 74 * s, bottom = 62 * s;
    const int plotW = W - left - right, plotH = H - top - bottom;
    Canvas c(W, H, kBackground);

    double maxValue = 0;
    int maxObstacles = 1;
    for (const Entry& e : entries) {
        // Bars and line share one vertical scale, so the maximum covers both values.
        maxValue = std::max({maxValue, e.difficulty, double(e.moves)});
        maxObstacles = std::max(maxObstacles, e.obstacles);
    }
    const double step = 20;
    // Rounds up to a whole grid step, so the top grid line is the plot's upper edge: a maximum of
    // 47 gives 60. The lower bound of one step avoids dividing by zero in Y when every value is 0.
    const double yMax = std::max(step, std::ceil(maxValue / step) * step);
    // Flips the axis, as canvas y grows downward. With yMax 60, a value of 0 lands at 956, 30 at
    // 552 and 60 at 148.
    auto Y = [&](double v) { return top + plotH - v / yMax * plotH; };
    const double slot = double(plotW) / double(entries.size());
    // Centre of the entry's slot. Position follows the order of the rows in the CSV, not the level
    // number, so gaps in the numbering don't show as gaps in the plot.
    auto X = [&](size_t i) { return left + slot * (double(i) + 0.5); };

    // The grid goes first so that bars and line cover it. Labels end 20 canvas pixels left of the
    // plot, and moving up by 7 * s centres their 28 pixel height on the line.
    for (double v = 0; v <= yMax + 0.01; v += step) {
        int y = int(Y(v));
        c.Rect(left, y - s / 2, left + plotW, y + s / 2 + 1, kGrid);
        std::string label = std::to_string(int(v));
        c.Text(left - 10 * s - Canvas::TextWidth(label, 2 * s), y - 7 * s, label, 2 * s, kAxis);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // A bar takes 72 percent of its slot, which leaves a gap between neighbours.
        double x = X(i), half = slot * 0.36;
        c.Rect(int(x - half), int(Y(e.difficulty)), int(x + half), int(Y(0)), BarColor(e.obstacles));
        if (e.level == 1 || e.level % 5 == 0) {
            std::string label = std::to_string(e.level);
            c.Text(int(x) - Canvas::TextWidth(label, 2 * s) / 2, top + plotH + 10 * s, label, 2 * s, kAxis);
        }
    }
    // Drawn after the bars and starting at the row where they end, so it underlines them without
    // hiding any of their height.
    c.Rect(left, int(Y(0)), left + plotW, int(Y(0)) + 2 * s, kAxis);
    // Segments first, then the wider dots on top. A single level has no segment but still gets its
    // dot.
    for (size_t i = 0; i + 1 < entries.size(); ++i)
        c.Line(X(i), Y(entries[i].moves), X(i + 1), Y(entries[i + 1].moves), 3.0 * s, kMoves);
    for (size_t i = 0; i < entries.size(); ++i) c.Disc(X(i), Y(entries[i].moves), 4.0 * s, kMoves);

    c.Text(left, 12 * s, "DIFFICULTY SCORE (BARS) AND OPTIMAL MOVES (LINE) PER LEVEL", 3 * s, kInk);
    const std::string xLabel = "LEVEL";
    c.Text(left + plotW / 2 - Canvas::TextWidth(xLabel, 2 * s) / 2, H - 24 * s, xLabel, 2 * s, kInk);
    // Legend: one swatch per obstacle count that occurs.
    int lx = left + plotW - (maxObstacles * 40 + 130) * s, ly = 46 * s;
    c.Text(lx, ly, "OBSTACLES", 2 * s, kInk);
    lx += 118 * s;
    // Swatches run from 1 to the highest count, including counts in between that no level has. The
    // sixth also stands for anything above, as in BarColor.
    for (int k = 1; k <= std::min(maxObstacles, 6); ++k) {
        c.Rect(lx, ly - 1 * s, lx + 14 * s, ly + 13 * s, BarColor(k));
        c.Text(lx + 18 * s, ly, std::to_string(k), 2 * s, kInk);
        lx += 40 * s;
    }

    std::vector<uint8_t> rgb = c.Halved();
    if (!stbi_write_png(argv[2], W / 2, H / 2, 3, rgb.data(), W / 2 * 3)) {
        std::fprintf(stderr, "gen-difficulty_plot: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("wrote %s (%zu levels)\n", argv[2], entries.size());
    return 0;
}
