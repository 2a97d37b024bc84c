// Test helpers for the solver: boards from text, the sample collections and their published solutions, and an
// independent replay of LURD strings under classic rules (a second opinion beside the game's own rules).
#pragma once
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/level/board_text.h"
#include "core/level/level.h"
#include "core/level/level_file.h"
#include "../support/test_data.h"

namespace sq::test {

// A board in the text notation ('#' walls, spaces inside them floor), through the level file parser.
inline Level LevelFromText(const std::string& text) {
    LoadResult r = ParseTextLevels(text, "board");
    if (!r.ok()) {
        // Boards that break a layout rule on purpose are written with '-' floors and read without the checks.
        Level level;
        std::string error;
        if (ParseBoardText(text, &level.entities, &error)) return level;
    }
    if (!r.ok() || r.set->levels.size() != 1) {
        std::fprintf(stderr, "board does not parse: %s\n%s", r.errors.empty() ? "" : r.errors[0].c_str(), text.c_str());
        return Level{};  // solves as invalid, so the test that uses it fails
    }
    return r.set->levels[0];
}

struct SampleLevel {
    std::string title;
    std::string text;
    Level level;
    std::string published;  // a known-good LURD solution, empty when none
};

inline std::string SampleLevelsDir() { return ::sq::testing::SampleLevelsDir(); }

// Levels of a sample collection with the matching solutions/*.tsv rows.
inline std::vector<SampleLevel> LoadSample(const std::string& name) {
    std::vector<SampleLevel> out;
    std::string path = SampleLevelsDir() + "/" + name + ".txt";
    LoadResult r = LoadLevelFile(path);
    if (!r.ok()) {
        std::fprintf(stderr, "%s\n", r.errors.empty() ? (path + ": does not load").c_str() : r.errors[0].c_str());
        return out;
    }
    for (const Level& level : r.set->levels) {
        SampleLevel s;
        s.title = level.title;
        s.text = BoardText(level.entities);
        s.level = level;
        out.push_back(std::move(s));
    }
    std::ifstream tsv(SampleLevelsDir() + "/solutions/" + name + ".tsv");
    std::string line;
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
