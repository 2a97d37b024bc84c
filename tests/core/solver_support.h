// Test helpers for the solver: boards from collection text (floor = what the player can reach), the sample
// collections and their published solutions, and an independent replay of LURD strings under classic rules.
#pragma once
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/level/level.h"

namespace sq::test {

// Rows in collection notation. '#' is a wall; any other character inside the walls is floor. Floor is what the
// player reaches through non-wall cells, plus every goal, obstacle and '-'/'_' cell.
inline Level LevelFromRows(const std::vector<std::string>& rows) {
    Level level;
    int h = int(rows.size());
    auto at = [&](int x, int y) -> char {
        if (y < 0 || y >= h || x < 0 || x >= int(rows[size_t(y)].size())) return '#';
        return rows[size_t(y)][size_t(x)];
    };
    std::set<std::pair<int, int>> floor;
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < int(rows[size_t(y)].size()); ++x) {
            char c = at(x, y);
            if (c == '@' || c == '+') stack.push_back({x, y});
            if (c == '.' || c == '$' || c == '*' || c == '-' || c == '_') floor.insert({x, y});
        }
    std::set<std::pair<int, int>> seen;
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        if (at(x, y) == '#' || !seen.insert({x, y}).second) continue;
        floor.insert({x, y});
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) stack.push_back({x + dx, y + dy});
    }
    for (auto [y, x] : [&] {
             std::set<std::pair<int, int>> byRow;
             for (auto [x, y] : floor) byRow.insert({y, x});
             return byRow;
         }()) {
        char c = at(x, y);
        bool goal = c == '.' || c == '*' || c == '+';
        level.entities.push_back({{x, y}, goal ? LevelEntityType::Goal : LevelEntityType::Tile});
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < int(rows[size_t(y)].size()); ++x) {
            char c = at(x, y);
            if (c == '@' || c == '+') level.entities.push_back({{x, y}, LevelEntityType::Player});
            if (c == '$' || c == '*') level.entities.push_back({{x, y}, LevelEntityType::Obstacle});
        }
    return level;
}

inline Level LevelFromText(const std::string& text) {
    std::vector<std::string> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    while (!rows.empty() && rows.front().empty()) rows.erase(rows.begin());
    return LevelFromRows(rows);
}

struct SampleLevel {
    std::string title;
    std::string text;
    Level level;
    std::string published;  // a known-good LURD solution, empty when none
};

inline std::string SharedLevelsDir() { return std::string(SQUISH_SOURCE_DIR) + "/../shared/levels"; }

// Levels of a collection file (';' comments, blank-line separated), with the matching solutions/*.tsv rows.
inline std::vector<SampleLevel> LoadSample(const std::string& name) {
    std::vector<SampleLevel> out;
    std::ifstream in(SharedLevelsDir() + "/" + name + ".txt");
    std::string line, title;
    std::vector<std::string> rows;
    auto flush = [&] {
        if (rows.empty()) return;
        SampleLevel s;
        s.title = title;
        for (const std::string& r : rows) s.text += r + "\n";
        s.level = LevelFromRows(rows);
        out.push_back(std::move(s));
        rows.clear();
    };
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == ';') {
            flush();
            title = line.size() > 2 ? line.substr(2) : "";
        } else if (line.find_first_not_of(' ') == std::string::npos) {
            flush();
        } else {
            rows.push_back(line);
        }
    }
    flush();
    std::ifstream tsv(SharedLevelsDir() + "/solutions/" + name + ".tsv");
    std::getline(tsv, line);  // header
    while (std::getline(tsv, line)) {
        size_t a = line.find('\t'), b = line.find('\t', a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        size_t index = size_t(std::stoi(line.substr(0, a)));
        if (index >= 1 && index <= out.size()) out[index - 1].published = line.substr(b + 1);
    }
    return out;
}

// Replays LURD under classic rules. Returns empty when it is a solution that wins with its last letter, else
// what went wrong. pushes counts the uppercase letters.
inline std::string CheckSolution(const Level& level, const std::string& lurd, int* pushes = nullptr) {
    std::set<std::pair<int, int>> floor, goals, boxes;
    std::pair<int, int> player{0, 0};
    for (const LevelEntity& e : level.entities) {
        std::pair<int, int> c{e.position.x, e.position.y};
        if (e.type == LevelEntityType::Tile) floor.insert(c);
        if (e.type == LevelEntityType::Goal) floor.insert(c), goals.insert(c);
        if (e.type == LevelEntityType::Obstacle) boxes.insert(c);
        if (e.type == LevelEntityType::Player) player = c;
    }
    auto won = [&] {
        if (goals.empty()) return false;
        for (auto g : goals)
            if (!boxes.count(g)) return false;
        return true;
    };
    int count = 0;
    for (size_t i = 0; i < lurd.size(); ++i) {
        char ch = lurd[i];
        char lower = char(std::tolower(ch));
        int dx = lower == 'l' ? -1 : lower == 'r' ? 1 : 0;
        int dy = lower == 'u' ? -1 : lower == 'd' ? 1 : 0;
        if (dx == 0 && dy == 0) return "letter " + std::to_string(i) + " '" + ch + "' is not LURD";
        std::pair<int, int> t{player.first + dx, player.second + dy};
        if (!floor.count(t)) return "letter " + std::to_string(i) + " walks off the board";
        bool push = boxes.count(t) > 0;
        if (push != bool(std::isupper(ch)))
            return "letter " + std::to_string(i) + (push ? " pushes but is lowercase" : " walks but is uppercase");
        if (push) {
            std::pair<int, int> beyond{t.first + dx, t.second + dy};
            if (!floor.count(beyond) || boxes.count(beyond))
                return "letter " + std::to_string(i) + " pushes into a wall or obstacle";
            boxes.erase(t);
            boxes.insert(beyond);
            ++count;
            bool last = i + 1 == lurd.size();
            if ((goals.empty() || won()) && !last) return "won already at letter " + std::to_string(i);
            if (goals.empty() && last) {
                if (pushes) *pushes = count;
                return "";
            }
        }
        player = t;
    }
    if (pushes) *pushes = count;
    if (!won()) return "not every goal holds an obstacle at the end";
    return "";
}

inline int CountPushes(const std::string& lurd) {
    int n = 0;
    for (char c : lurd) n += std::isupper(static_cast<unsigned char>(c)) ? 1 : 0;
    return n;
}

}  // namespace sq::test
