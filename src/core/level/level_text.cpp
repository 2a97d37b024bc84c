// The standard text notation: XSB boards and SOK/TXT collections, read and written.
#include <algorithm>
#include <cctype>
#include <deque>
#include <unordered_set>

#include "core/level/board_text.h"
#include "core/level/level_file.h"
#include "core/rules/board_state.h"
#include "core/rules/lurd.h"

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

// The text of a header line that could name the collection: a non-empty comment that is not a key.
std::string HeaderName(std::string_view line) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] != ';') return "";
    std::string c = Trim(std::string_view(t).substr(1)), value;
    for (std::string_view key : {"Title:", "Author:", "Copyright:"})
        if (StartsWithKey(c, key, &value)) return "";
    return c;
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
    std::vector<std::string> pendingComments;  // comment lines since the previous board, the title among them
    int number = 0;
    bool anyBroken = false;
    bool titledByLine = false;  // the last level got its title from a "Title:" line
    // The header: every line before the first board, as written.
    std::vector<std::string> header;
    int headerTitleLine = -1;  // the header line that is the first board's title
    bool headerTitleKey = false, headerAuthorKey = false;
    std::string copyright;
    enum class Mode { Lines, CommentBlock, Solution } mode = Mode::Lines;
    std::vector<std::vector<std::string>> solutions;  // per level, each "Solution" section's LURD text

    auto addComment = [&](std::string_view line) {
        if (set.levels.empty()) return;
        std::string& c = set.levels.back().comment;
        if (!c.empty()) c += '\n';
        c += std::string(line);
    };
    auto inHeader = [&] { return number == 0 && block.empty(); };

    auto finishBoard = [&]() {
        if (block.empty()) return;
        ++number;
        // Comment lines before the title belong to the level above them.
        if (!pendingComments.empty()) {
            for (size_t i = 0; i + 1 < pendingComments.size(); ++i) addComment(pendingComments[i]);
            pendingComments.clear();
        }
        Level level;
        level.title = pendingTitle;
        pendingTitle.clear();
        titledByLine = false;
        std::vector<std::string> rows;
        std::string why;
        for (const std::string& line : block)
            if (!ExpandRows(line, &rows, &why)) break;
        bool sentence = false;
        if (why.empty()) why = BuildLevel(rows, &level, &sentence);
        block.clear();
        solutions.emplace_back();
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
        std::string trimmed = Trim(line);
        std::string value;

        if (mode == Mode::CommentBlock) {
            if (StartsWithKey(trimmed, "Comment-End:", &value) || StartsWithKey(trimmed, "Comment End:", &value)) {
                mode = Mode::Lines;
                if (set.levels.empty()) header.emplace_back(line);
            } else if (set.levels.empty()) {
                header.emplace_back(line);
            } else {
                std::string_view kept = line;
                while (!kept.empty() && (kept.back() == ' ' || kept.back() == '\t')) kept.remove_suffix(1);
                addComment(kept);
            }
            continue;
        }
        if (mode == Mode::Solution) {
            const bool lurd = !trimmed.empty() &&
                              trimmed.find_first_not_of("lurdLURD0123456789 \t") == std::string::npos;
            if (lurd) {
                solutions.back().back() += trimmed;
                continue;
            }
            mode = Mode::Lines;
        }

        if (IsBoardLine(line) && line.find(';') == std::string_view::npos) {
            block.emplace_back(line);
            continue;
        }
        finishBoard();
        if (inHeader()) header.emplace_back(line);
        if (trimmed.empty()) continue;
        if (trimmed[0] == ';') {
            std::string comment = Trim(std::string_view(trimmed).substr(1));
            if (inHeader()) {
                if (StartsWithKey(comment, "Title:", &value) && !value.empty()) {
                    if (!headerTitleKey) set.title = value;
                    headerTitleKey = true;
                } else if (StartsWithKey(comment, "Author:", &value) && !value.empty()) {
                    if (!headerAuthorKey) set.author = value;
                    headerAuthorKey = true;
                } else if (StartsWithKey(comment, "Copyright:", &value)) {
                    if (copyright.empty()) copyright = value;
                } else if (!comment.empty()) {
                    // The last comment line of the header may be the first board's title: remember where it is.
                    pendingTitle = comment;
                    headerTitleLine = int(header.size()) - 1;
                }
                continue;
            }
            if (!comment.empty()) {
                pendingTitle = comment;
                pendingComments.push_back(comment);
            }
            continue;
        }
        // Text under a board's comment lines: they were not the next board's title but notes on this one.
        if (!set.levels.empty() && !pendingComments.empty()) {
            for (const std::string& c : pendingComments) addComment(c);
            pendingComments.clear();
            pendingTitle.clear();
        }
        if (StartsWithKey(trimmed, "Title:", &value)) {
            if (set.levels.empty()) {
                header.pop_back();
                if (!headerTitleKey) set.title = value;
                headerTitleKey = true;
                pendingTitle.clear();  // a key line ends the header's comments: none of them names a board
                headerTitleLine = -1;
            } else if (!titledByLine) {
                set.levels.back().title = value;
                titledByLine = true;
            }
            continue;
        }
        if (StartsWithKey(trimmed, "Author:", &value)) {
            if (set.levels.empty()) {
                header.pop_back();
                set.author = value;
                headerAuthorKey = true;
                pendingTitle.clear();
                headerTitleLine = -1;
            } else {
                set.levels.back().author = value;
            }
            continue;
        }
        if (set.levels.empty()) continue;  // any other header line is kept as written
        if (StartsWithKey(trimmed, "Comment:", &value)) {
            if (value.empty()) mode = Mode::CommentBlock;
            else addComment(value);
            continue;
        }
        if (StartsWithKey(trimmed, "Solution", &value) &&
            (value.empty() || value[0] == ':' || value[0] == '(')) {
            mode = Mode::Solution;
            solutions.back().emplace_back();
            const size_t colon = value.find(':');
            const std::string rest = colon == std::string::npos ? "" : Trim(std::string_view(value).substr(colon + 1));
            if (!rest.empty() && rest.find_first_not_of("lurdLURD0123456789 \t") == std::string::npos)
                solutions.back().back() = rest;
            continue;
        }
        addComment(trimmed);
    }
    finishBoard();
    for (const std::string& c : pendingComments) addComment(c);
    if (number == 0) result.errors.push_back(file + ": no level found");
    if (anyBroken || number == 0) return result;

    // The header: the line that titles the first board is the board's, the rest is the collection's.
    // A "Title:" line after the first board wins over the comment above it, which then stays in the header.
    bool titleFromHeader =
        headerTitleLine >= 0 &&
        Trim(std::string_view(Trim(header[size_t(headerTitleLine)])).substr(1)) == set.levels.front().title;
    // A collection whose one comment stands above its first board: that comment names the collection, unless
    // the file has a name before it or titles its other boards too. A lone board keeps it as its own title.
    if (titleFromHeader && set.levels.size() > 1 && !headerTitleKey) {
        bool named = false;
        for (int i = 0; i < headerTitleLine && !named; ++i) named = !HeaderName(header[size_t(i)]).empty();
        for (size_t i = 1; i < set.levels.size() && !named; ++i) named = !set.levels[i].title.empty();
        if (!named) {
            set.levels.front().title.clear();
            titleFromHeader = false;
        }
    }
    std::vector<std::string> notes;
    for (int i = 0; i < int(header.size()); ++i)
        if (!(titleFromHeader && i == headerTitleLine)) notes.push_back(header[size_t(i)]);
    while (!notes.empty() && Trim(notes.back()).empty()) notes.pop_back();
    while (!notes.empty() && Trim(notes.front()).empty()) notes.erase(notes.begin());
    set.notes = std::move(notes);
    if (!headerTitleKey)
        for (const std::string& n : set.notes) {
            const std::string c = HeaderName(n);
            if (c.empty()) continue;
            set.title = c;
            break;
        }
    if (!headerAuthorKey && set.author.empty()) set.author = copyright;
    for (Level& level : set.levels)
        if (level.author.empty()) level.author = set.author;

    for (size_t i = 0; i < set.levels.size(); ++i) {
        Level& level = set.levels[i];
        size_t best = 0;
        for (size_t k = 0; k < solutions[i].size(); ++k) {
            size_t moves = 0;
            const std::string why = SolutionProblem(level, solutions[i][k], &moves);
            if (!why.empty()) {
                result.warnings.push_back(file + ": level " + std::to_string(i + 1) + ": the solution does not solve it (" +
                                          why + "); dropped");
                continue;
            }
            level.solutions.push_back(solutions[i][k]);
            if (level.solution.empty() || moves < best) {
                level.solution = solutions[i][k];
                best = moves;
            }
        }
    }
    result.set = std::move(set);
    return result;
}

std::string SolutionProblem(const Level& level, std::string_view lurd, size_t* moves) {
    LurdParseResult parsed = ParseLurd(lurd);
    if (!parsed.ok()) return parsed.error;
    if (parsed.steps.empty()) return "no moves";
    BoardState board = BoardState::FromLevel(level);
    for (size_t i = 0; i < parsed.steps.size(); ++i) {
        const LurdStep& step = parsed.steps[i];
        const std::string where =
            "step " + std::to_string(i + 1) + " ('" + std::string(1, LurdLetter(step.direction, step.push)) + "')";
        if (board.IsWon()) return where + " comes after the win";
        MoveOutcome out = board.Apply(step.direction);
        if (out.kind == MoveKind::Refused) return where + " is refused";
        if ((out.kind == MoveKind::Push) != step.push)
            return where + (step.push ? " does not push" : " pushes");
    }
    if (!board.IsWon()) return "the last step leaves the level unsolved";
    if (moves) *moves = parsed.steps.size();
    return "";
}

std::string WriteTextLevels(const LevelSet& set, std::string_view collectionTitle, std::vector<std::string>* warnings) {
    std::string out;
    // The header's own lines first, then the keys: a key line ends the header, so its last comment is never
    // read back as the first board's title.
    for (const std::string& n : set.notes) out += n + "\n";
    const std::string title = set.title.empty() ? std::string(collectionTitle) : set.title;
    if (!title.empty()) out += "Title: " + title + "\n";
    if (!set.author.empty()) out += "Author: " + set.author + "\n";
    if (!out.empty()) out += "\n";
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
        if (!level.author.empty() && level.author != set.author) out += "Author: " + level.author + "\n";
        if (!level.comment.empty()) out += "Comment:\n" + level.comment + "\nComment-End:\n";
        // The file's solutions as read, then one found since (the player's best) that is not among them.
        for (const std::string& solution : level.solutions) out += "Solution\n" + solution + "\n";
        if (!level.solution.empty() &&
            std::find(level.solutions.begin(), level.solutions.end(), level.solution) == level.solutions.end())
            out += "Solution\n" + level.solution + "\n";
        out += "\n";
    }
    return out;
}

}  // namespace sq
