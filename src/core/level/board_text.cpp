// Board text rows and layout rules.
#include "core/level/board_text.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace sq {

namespace {

// Converts boards between text rows and entity lists and checks the layout rules. Parsing walks
// characters into separate floor and jelly lists, then joins them floors first. Writing goes the
// other way: it measures the extent, packs each cell into bit flags and turns the flags into
// characters. The text forms are thin wrappers that split or join rows around the row forms.
// CheckLayout is independent of both and works on any entity list, so a parsed board still has to
// be passed to it before its player, goals and obstacles can be relied on.
std::string At(int row, int col) { return "row " + std::to_string(row) + ", column " + std::to_string(col); }

// Both limits are inclusive, so -1000 and 1000 pass. Callers test this before computing extents,
// which keeps the later size arithmetic small.
bool InRange(Int2 c) {
    return c.x >= -kLevelCellLimit && c.x <= kLevelCellLimit && c.y >= -kLevelCellLimit && c.y <= kLevelCellLimit;
}

}  // namespace

std::string DescribeChar(char c) {
    // The cast is needed because isprint is undefined for negative values, which a plain char can
    // hold for bytes above 0x7f.
    if (std::isprint(static_cast<unsigned char>(c))) return std::string("'") + c + "'";
    static const char* hex = "0123456789abcdef";
    unsigned char u = static_cast<unsigned char>(c);
    // High nibble first: 0xe9 gives 'e' from u >> 4 and '9' from u & 15.
    return std::string("byte 0x") + hex[u >> 4] + hex[u & 15];
}

bool ParseBoardRows(std::span<const std::string> rows, std::vector<LevelEntity>* entities, std::string* error) {
    // Collected separately because the output lists all floors before any jelly, while one
    // character such as '*' yields both.
    std::vector<LevelEntity> tiles, jellies;
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::string& row = rows[r];
        for (size_t c = 0; c < row.size(); ++c) {
            LevelEntityType floor = LevelEntityType::None, jelly = LevelEntityType::None;
            switch (row[c]) {
                // Skipped before the limit check below, so walls and padding may extend past the
                // limit without an error.
                case ' ': case '#': continue;
                case '-': case '_': floor = LevelEntityType::Tile; break;
                case '.': floor = LevelEntityType::Goal; break;
                case '@': floor = LevelEntityType::Tile; jelly = LevelEntityType::Player; break;
                case '+': floor = LevelEntityType::Goal; jelly = LevelEntityType::Player; break;
                case '$': floor = LevelEntityType::Tile; jelly = LevelEntityType::Obstacle; break;
                case '*': floor = LevelEntityType::Goal; jelly = LevelEntityType::Obstacle; break;
                default:
                    if (error) *error = "unknown character " + DescribeChar(row[c]) + " at " + At(int(r), int(c));
                    return false;
            }
            // Indices start at 0, so only the upper bound can be broken; index 1000 is still
            // accepted.
            if (r > size_t(kLevelCellLimit) || c > size_t(kLevelCellLimit)) {
                if (error) *error = "cell at " + At(int(r), int(c)) + " is outside -1000..1000";
                return false;
            }
            // The column becomes x and the row becomes y, the reverse of the reading order r, c.
            Int2 cell{int32_t(c), int32_t(r)};
            tiles.push_back({cell, floor});
            if (jelly != LevelEntityType::None) jellies.push_back({cell, jelly});
        }
    }
    // The caller's list is replaced only once the whole board has parsed; on failure it keeps its
    // old contents.
    entities->clear();
    entities->reserve(tiles.size() + jellies.size());
    entities->insert(entities->end(), tiles.begin(), tiles.end());
    entities->insert(entities->end(), jellies.begin(), jellies.end());
    return true;
}

bool ParseBoardText(std::string_view text, std::vector<LevelEntity>* entities, std::string* error) {
    std::vector<std::string> rows;
    size_t start = 0;
    // The <= lets a start equal to the size produce a final row, so "-\n" gives two rows, the
    // second empty. Such a row adds no entities. The last pass sets start to size + 1, which ends
    // the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string row(text.substr(start, end - start));
        // Accepts Windows line ends; otherwise the '\r' would be reported as an unknown character.
        if (!row.empty() && row.back() == '\r') row.pop_back();
        rows.push_back(std::move(row));
        start = end + 1;
    }
    return ParseBoardRows(rows, entities, error);
}

bool BoardRows(std::span<const LevelEntity> entities, std::vector<std::string>* rows, std::string* error) {
    rows->clear();
    if (entities.empty()) return true;
    Int2 lo{0, 0}, hi{0, 0};
    bool first = true;
    for (const LevelEntity& e : entities) {
        if (!InRange(e.position)) {
            if (error) *error = "cell (" + std::to_string(e.position.x) + ", " + std::to_string(e.position.y) +
                                ") is outside -1000..1000";
            return false;
        }
        // Seeding from the first entity matters for hi: with x from -5 to -3 it must end at -3,
        // not at the initial 0.
        if (first) lo = hi = e.position;
        lo = {std::min(lo.x, e.position.x), std::min(lo.y, e.position.y)};
        hi = {std::max(hi.x, e.position.x), std::max(hi.y, e.position.y)};
        first = false;
    }
    // Only negative minimums shift the board. A board starting at x = 3 keeps three leading blanks
    // and so parses back to the same cells, while x from -2 to 3 gives lo.x = -2 and a width of 6.
    lo = {std::min(lo.x, 0), std::min(lo.y, 0)};
    int w = hi.x - lo.x + 1, h = hi.y - lo.y + 1;
    // Per cell: bit 0 tile, bit 1 goal, bit 2 player, bit 3 obstacle.
    std::vector<uint8_t> cells(size_t(w) * size_t(h), 0);
    for (const LevelEntity& e : entities) {
        int r = e.position.y - lo.y, c = e.position.x - lo.x;
        uint8_t& cell = cells[size_t(r) * size_t(w) + size_t(c)];
        // Messages from here on use the shifted row and column, as they would appear in the
        // written rows.
        std::string where = At(r, c);
        if (IsFloor(e.type)) {
            // Either floor bit counts as occupied, so a Tile and a Goal in one cell are rejected
            // as well as two of the same type.
            if (cell & 3) {
                if (error) *error = "two tiles at " + where;
                return false;
            }
            // A goal sets the tile bit too, so bit 0 alone answers whether a cell has floor.
            cell |= e.type == LevelEntityType::Goal ? 3 : 1;
        } else if (IsJelly(e.type)) {
            if (cell & 12) {
                if (error) *error = "two jellies at " + where;
                return false;
            }
            cell |= e.type == LevelEntityType::Player ? 4 : 8;
        } else {
            if (error) *error = "entity without a type at " + where;
            return false;
        }
    }
    // A second pass, because a jelly may be listed before its tile. Player on goal, for example,
    // has collected 1 + 2 + 4 = 7 by now and becomes '+'. A failure here leaves the rows written
    // so far in the output.
    for (int r = 0; r < h; ++r) {
        std::string row(size_t(w), ' ');
        for (int c = 0; c < w; ++c) {
            uint8_t cell = cells[size_t(r) * size_t(w) + size_t(c)];
            bool goal = cell & 2;
            char ch = ' ';
            if (cell & 4) ch = goal ? '+' : '@';
            else if (cell & 8) ch = goal ? '*' : '$';
            else if (cell & 1) ch = goal ? '.' : '-';
            if ((cell & 12) && !(cell & 1)) {
                if (error) *error = "jelly without a tile at " + At(r, c);
                return false;
            }
            row[size_t(c)] = ch;
        }
        while (!row.empty() && row.back() == ' ') row.pop_back();
        // Rows that trim to nothing are kept, since a row's index is its y.
        rows->push_back(std::move(row));
    }
    return true;
}

std::string BoardText(std::span<const LevelEntity> entities) {
    std::vector<std::string> rows;
    std::string error, out;
    // An empty list also returns empty text, so the result alone does not tell failure from an
    // empty board.
    if (!BoardRows(entities, &rows, &error)) return out;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i) out += '\n';
        out += rows[i];
    }
    return out;
}

std::string CheckLayout(std::span<const LevelEntity> entities) {
    struct Cell { int floors = 0; int jellies = 0; };
    std::unordered_map<Int2, Cell, Int2Hash> cells;
    cells.reserve(entities.size());
    int players = 0, goals = 0, obstacles = 0;
    const LevelEntity* firstPlayer = nullptr;
    // Positions are x, y but At takes row, column, so the order is swapped here.
    auto where = [](Int2 p) { return At(p.y, p.x); };
    for (const LevelEntity& e : entities) {
        if (!InRange(e.position)) return "cell at " + where(e.position) + " is outside -1000..1000";
        Cell& cell = cells[e.position];
        switch (e.type) {
            case LevelEntityType::Tile: ++cell.floors; break;
            case LevelEntityType::Goal: ++cell.floors; ++goals; break;
            case LevelEntityType::Player:
                ++cell.jellies;
                // The second player returns at once, so firstPlayer was set by the first one and
                // is not null here.
                if (++players == 2) return "two players, at " + where(firstPlayer->position) + " and " + where(e.position);
                firstPlayer = &e;
                break;
            case LevelEntityType::Obstacle: ++cell.jellies; ++obstacles; break;
            default: return "entity without a type at " + where(e.position);
        }
        // Tested after each entity, so the message names the cell as soon as its second floor or
        // jelly turns up.
        if (cell.floors > 1) return "two tiles at " + where(e.position);
        if (cell.jellies > 1) return "two jellies at " + where(e.position);
    }
    if (!entities.empty()) {
        Int2 lo = entities[0].position, hi = lo;
        for (const LevelEntity& e : entities) {
            lo = {std::min(lo.x, e.position.x), std::min(lo.y, e.position.y)};
            hi = {std::max(hi.x, e.position.x), std::max(hi.y, e.position.y)};
        }
        // Only the extent counts, not the offset: x from 100 to 163 is 64 wide and passes, while
        // 100 to 164 fails.
        const int64_t w = int64_t(hi.x) - lo.x + 1, h = int64_t(hi.y) - lo.y + 1;
        if (w > kMaxBoardSide || h > kMaxBoardSide)
            return "the board is " + std::to_string(w) + " x " + std::to_string(h) +
                   " cells; the game plays boards of at most " + std::to_string(kMaxBoardSide) + " x " +
                   std::to_string(kMaxBoardSide);
    }
    // Waits until all floors are counted, as list order is free. Every position was added to the
    // map by the first loop, so this lookup inserts nothing.
    for (const LevelEntity& e : entities)
        if (IsJelly(e.type) && cells[e.position].floors == 0) return "jelly without a tile at " + where(e.position);
    if (players == 0) return "no player";
    if (goals == 0) return "no goal";
    // Spare obstacles are allowed; with fewer than goals, some goal could never be covered.
    if (obstacles < goals)
        return "fewer obstacles (" + std::to_string(obstacles) + ") than goals (" + std::to_string(goals) + ")";
    return {};
}

}  // namespace sq
