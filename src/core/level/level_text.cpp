// The standard text notation: XSB boards and SOK/TXT collections, read and written.
#include <algorithm>
#include <cctype>
#include <deque>
#include <unordered_set>

#include "core/level/board_text.h"
#include "core/level/level_file.h"

namespace sq {

namespace {

bool IsXsbChar(char c) {
    switch (c) {
        case '#': case ' ': case '-': case '_': case '.': case '$': case '*': case '@': case '+': return true;
    }
    return false;
}

std::string Trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

// A board row: only board characters, digits and '|', with at least one board mark; or any row opening with a
// wall, so that a stray character inside a board is reported rather than silently ending it.
bool IsBoardLine(std::string_view line) {
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return false;
    bool mark = false, allBoard = true;
    for (char c : line) {
        if (c == '\t') continue;
        if (IsXsbChar(c) && c != ' ') mark = true;
        else if (!(c == ' ' || c == '|' || std::isdigit(static_cast<unsigned char>(c)))) allBoard = false;
    }
    if (allBoard && mark) return true;
    return line[first] == '#' && line.find(':') == std::string_view::npos;
}

// Expands run-length counts and splits at '|'. Tabs count as spaces.
bool ExpandRows(std::string_view line, std::vector<std::string>* rows, std::string* error) {
    std::string row;
    int count = -1;
    for (char c : line) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            count = (count < 0 ? 0 : count * 10) + (c - '0');
            if (count > 2 * kLevelCellLimit + 1) {
                *error = "run-length count above " + std::to_string(2 * kLevelCellLimit + 1);
                return false;
            }
            continue;
        }
        if (c == '|') {
            if (count >= 0) {
                *error = "run-length count before '|'";
                return false;
            }
            rows->push_back(std::move(row));
            row.clear();
            continue;
        }
        if (c == '\t') c = ' ';
        row.append(size_t(count < 0 ? 1 : count), c);
        if (row.size() > size_t(2 * kLevelCellLimit + 1)) {
            *error = "row longer than " + std::to_string(2 * kLevelCellLimit + 1) + " cells";
            return false;
        }
        count = -1;
    }
    if (count >= 0) {
        *error = "run-length count at the end of a row";
        return false;
    }
    rows->push_back(std::move(row));
    return true;
}

std::string At(int row, int col) { return "row " + std::to_string(row) + ", column " + std::to_string(col); }

// Turns one XSB board into entities. Returns the problem, with the " is not closed" case worded as a sentence
// continuing "level N".
std::string BuildLevel(const std::vector<std::string>& rows, Level* level, bool* sentence) {
    *sentence = false;
    int h = int(rows.size()), w = 0;
    for (const std::string& r : rows) w = std::max(w, int(r.size()));
    if (h > 2 * kLevelCellLimit + 1 || w > 2 * kLevelCellLimit + 1) return "board is larger than 2001 cells";
    auto at = [&](int r, int c) -> char { return c < int(rows[size_t(r)].size()) ? rows[size_t(r)][size_t(c)] : ' '; };
    int players = 0;
    Int2 player;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            char ch = at(r, c);
            if (!IsXsbChar(ch)) return "unknown character " + DescribeChar(ch) + " at " + At(r, c);
            if (ch == '@' || ch == '+') {
                if (++players == 2) return "two players, at " + At(player.y, player.x) + " and " + At(r, c);
                player = {c, r};
            }
        }
    if (players == 0) return "no player";
    std::vector<uint8_t> floor(size_t(w) * size_t(h), 0);
    auto idx = [&](int r, int c) { return size_t(r) * size_t(w) + size_t(c); };
    std::deque<Int2> open{player};
    floor[idx(player.y, player.x)] = 1;
    bool leaks = false;
    Int2 leak{w, h};
    while (!open.empty()) {
        Int2 p = open.front();
        open.pop_front();
        if (p.x == 0 || p.y == 0 || p.x == w - 1 || p.y == h - 1) {
            if (!leaks || p.y < leak.y || (p.y == leak.y && p.x < leak.x)) leak = p;
            leaks = true;
        }
        for (Int2 d : {Int2{1, 0}, Int2{-1, 0}, Int2{0, 1}, Int2{0, -1}}) {
            Int2 n = p + d;
            if (n.x < 0 || n.y < 0 || n.x >= w || n.y >= h) continue;
            if (floor[idx(n.y, n.x)] || at(n.y, n.x) == '#') continue;
            floor[idx(n.y, n.x)] = 1;
            open.push_back(n);
        }
    }
    if (leaks) {
        *sentence = true;
        return "is not closed at " + At(leak.y, leak.x);
    }
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            if (std::string_view(".$*").find(at(r, c)) != std::string_view::npos) floor[idx(r, c)] = 1;
    // Shift so the tiles start at (0, 0).
    int minX = w, minY = h;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            if (floor[idx(r, c)]) minX = std::min(minX, c), minY = std::min(minY, r);
    std::vector<LevelEntity> tiles, jellies;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            if (!floor[idx(r, c)]) continue;
            char ch = at(r, c);
            Int2 cell{c - minX, r - minY};
            bool goal = ch == '.' || ch == '*' || ch == '+';
            tiles.push_back({cell, goal ? LevelEntityType::Goal : LevelEntityType::Tile});
            if (ch == '@' || ch == '+') jellies.push_back({cell, LevelEntityType::Player});
            if (ch == '$' || ch == '*') jellies.push_back({cell, LevelEntityType::Obstacle});
        }
    level->entities = std::move(tiles);
    level->entities.insert(level->entities.end(), jellies.begin(), jellies.end());
    return CheckLayout(level->entities);
}

bool StartsWithKey(std::string_view line, std::string_view key, std::string* value) {
    if (line.size() < key.size()) return false;
    for (size_t i = 0; i < key.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != std::tolower(static_cast<unsigned char>(key[i])))
            return false;
    *value = Trim(line.substr(key.size()));
    return true;
}

}  // namespace

LoadResult ParseTextLevels(std::string_view text, std::string_view fileName) {
    // A byte-order mark is how some editors start a UTF-8 file; it is not part of the first row.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    LoadResult result;
    std::string file(fileName);
    LevelSet set;
    std::vector<std::string> block;  // raw board lines of the board being read
    std::string pendingTitle;        // the last comment line since the previous board
    std::string defaultAuthor;
    int number = 0;
    bool anyBroken = false;
    bool titledByLine = false;  // the last level got its title from a "Title:" line

    auto finishBoard = [&]() {
        if (block.empty()) return;
        ++number;
        Level level;
        level.title = pendingTitle;
        level.author = defaultAuthor;
        pendingTitle.clear();
        titledByLine = false;
        std::vector<std::string> rows;
        std::string why;
        for (const std::string& line : block)
            if (!ExpandRows(line, &rows, &why)) break;
        bool sentence = false;
        if (why.empty()) why = BuildLevel(rows, &level, &sentence);
        block.clear();
        if (!why.empty()) {
            anyBroken = true;
            result.errors.push_back(file + ": level " + std::to_string(number) + (sentence ? " " : ": ") + why);
            set.levels.emplace_back();  // a placeholder keeps later Title: lines on the right level
            return;
        }
        set.levels.push_back(std::move(level));
    };

    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        if (IsBoardLine(line) && line.find(';') == std::string_view::npos) {
            block.emplace_back(line);
            continue;
        }
        finishBoard();
        std::string trimmed = Trim(line);
        std::string value;
        if (trimmed.empty()) continue;
        if (trimmed[0] == ';') {
            std::string comment = Trim(std::string_view(trimmed).substr(1));
            if (!comment.empty()) pendingTitle = comment;
            continue;
        }
        if (StartsWithKey(trimmed, "Title:", &value)) {
            if (!set.levels.empty() && !titledByLine) {
                set.levels.back().title = value;
                titledByLine = true;
            }
            continue;
        }
        if (StartsWithKey(trimmed, "Author:", &value)) {
            if (set.levels.empty()) defaultAuthor = value;
            else set.levels.back().author = value;
            continue;
        }
        // Any other text (notes, solutions, collection details) belongs to no board.
    }
    finishBoard();
    if (number == 0) result.errors.push_back(file + ": no level found");
    if (!anyBroken && number > 0) result.set = std::move(set);
    return result;
}

std::string WriteTextLevels(const LevelSet& set, std::string_view collectionTitle, std::vector<std::string>* warnings) {
    std::string out;
    if (!collectionTitle.empty()) out += "; " + std::string(collectionTitle) + "\n\n";
    for (size_t i = 0; i < set.levels.size(); ++i) {
        const Level& level = set.levels[i];
        std::unordered_set<Int2, Int2Hash> floor, goals, obstacles;
        Int2 player{0, 0};
        bool havePlayer = false;
        Int2 lo{0, 0}, hi{0, 0};
        bool first = true;
        for (const LevelEntity& e : level.entities) {
            if (IsFloor(e.type)) {
                floor.insert(e.position);
                if (e.type == LevelEntityType::Goal) goals.insert(e.position);
                if (first) lo = hi = e.position;
                lo = {std::min(lo.x, e.position.x), std::min(lo.y, e.position.y)};
                hi = {std::max(hi.x, e.position.x), std::max(hi.y, e.position.y)};
                first = false;
            } else if (e.type == LevelEntityType::Obstacle) {
                obstacles.insert(e.position);
            } else if (e.type == LevelEntityType::Player && !havePlayer) {
                player = e.position;
                havePlayer = true;
            }
        }
        // Tiles that the import's flood from the player would not find are lost by the notation.
        std::unordered_set<Int2, Int2Hash> reached;
        if (havePlayer && floor.count(player)) {
            std::deque<Int2> open{player};
            reached.insert(player);
            while (!open.empty()) {
                Int2 p = open.front();
                open.pop_front();
                for (Int2 d : {Int2{1, 0}, Int2{-1, 0}, Int2{0, 1}, Int2{0, -1}}) {
                    Int2 n = p + d;
                    if (floor.count(n) && reached.insert(n).second) open.push_back(n);
                }
            }
        }
        size_t lost = 0;
        for (Int2 c : floor)
            if (!reached.count(c) && !goals.count(c) && !obstacles.count(c)) ++lost;
        if (lost && warnings)
            warnings->push_back("level " + std::to_string(i + 1) + ": " + std::to_string(lost) +
                                " tile(s) out of the player's reach are left out");
        if (!first) {
            for (int y = lo.y - 1; y <= hi.y + 1; ++y) {
                std::string row;
                for (int x = lo.x - 1; x <= hi.x + 1; ++x) {
                    Int2 c{x, y};
                    char ch = ' ';
                    if (floor.count(c)) {
                        bool goal = goals.count(c) > 0;
                        if (havePlayer && c == player) ch = goal ? '+' : '@';
                        else if (obstacles.count(c)) ch = goal ? '*' : '$';
                        else if (goal) ch = '.';
                        else ch = reached.count(c) ? ' ' : '#';
                    } else {
                        for (int dy = -1; dy <= 1 && ch == ' '; ++dy)
                            for (int dx = -1; dx <= 1; ++dx)
                                if (floor.count(Int2{x + dx, y + dy})) {
                                    ch = '#';
                                    break;
                                }
                    }
                    row += ch;
                }
                while (!row.empty() && row.back() == ' ') row.pop_back();
                // A blank line would end the board here (between two islands of tiles); a lone wall does not.
                if (row.empty()) row = "#";
                out += row + "\n";
            }
        }
        if (!level.title.empty()) out += "Title: " + level.title + "\n";
        if (!level.author.empty()) out += "Author: " + level.author + "\n";
        out += "\n";
    }
    return out;
}

}  // namespace sq
