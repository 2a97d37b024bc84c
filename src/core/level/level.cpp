// Level lookups.
#include "core/level/level.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstdint>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace sq {

// Looks up floors and chapters, derives ids for boards and sets, and orders entities for the
// entrance wave. Both ids follow the same path: reduce the layout to a form independent of list
// order and offset, sort it, then feed 32-bit values byte by byte into a 64-bit hash printed as
// hex. LevelSetId hashes all entities of all levels in play order, while BoardId first drops floor
// the player cannot reach. The lookups are linear scans that return the first match.
std::optional<LevelEntity> Level::GetTile(Int2 coord) const {
    for (const LevelEntity& e : entities)
        if (IsFloor(e.type) && e.position == coord) return e;
    return std::nullopt;
}

int32_t LevelSet::ChapterOf(int32_t levelIndex) const {
    // Each chapter covers first up to but not including first + count: first 10 and count 5 holds
    // levels 10 to 14.
    for (size_t c = 0; c < chapters.size(); ++c)
        if (levelIndex >= chapters[c].first && levelIndex < chapters[c].first + chapters[c].count) return int32_t(c);
    return -1;
}

std::string LevelSetId(const LevelSet& set) {
    uint64_t h = 1469598103934665603ull;
    // Takes the low byte first by shifting, so the result does not depend on the machine's byte
    // order. The constants and the order of the mix calls define the id; changing any of them
    // changes the ids.
    auto mix = [&h](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    for (const Level& level : set.levels) {
        // A copy, because sorting must not disturb the level's own list order.
        std::vector<LevelEntity> e = level.entities;
        int32_t minX = 0, minY = 0;
        if (!e.empty()) {
            minX = e[0].position.x;
            minY = e[0].position.y;
        }
        for (const LevelEntity& x : e) {
            minX = std::min(minX, x.position.x);
            minY = std::min(minY, x.position.y);
        }
        // Type is the last key, so a tile and the jelly on it always come in the same order.
        std::sort(e.begin(), e.end(), [](const LevelEntity& a, const LevelEntity& b) {
            return std::tie(a.position.y, a.position.x, a.type) < std::tie(b.position.y, b.position.x, b.type);
        });
        // The count marks where one level ends, so moving entities between neighbouring levels
        // changes the input to the hash.
        mix(uint32_t(e.size()));
        for (const LevelEntity& x : e) {
            mix(uint32_t(x.position.x - minX));
            mix(uint32_t(x.position.y - minY));
            mix(uint32_t(x.type));
        }
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

std::string BoardId(const Level& level) {
    // Flags per cell: 1 floor, 2 goal, 4 obstacle, 8 player.
    std::unordered_map<Int2, uint32_t, Int2Hash> cells;
    Int2 player{0, 0};
    bool havePlayer = false;
    for (const LevelEntity& e : level.entities) {
        if (e.type == LevelEntityType::Tile) cells[e.position] |= 1u;
        else if (e.type == LevelEntityType::Goal) cells[e.position] |= 1u | 2u;
        else if (e.type == LevelEntityType::Obstacle) cells[e.position] |= 4u;
        else if (e.type == LevelEntityType::Player && !havePlayer) {
            cells[e.position] |= 8u;
            player = e.position;
            havePlayer = true;
        }
    }
    std::unordered_set<Int2, Int2Hash> kept;
    std::vector<Int2> open;
    if (havePlayer) {
        kept.insert(player);
        open.push_back(player);
    }
    // Flood fill in four directions from the player. Only the floor bit is tested, so obstacles do
    // not block it. A cell is pushed only when newly inserted into kept, which makes the loop end.
    while (!open.empty()) {
        const Int2 p = open.back();
        open.pop_back();
        for (Int2 d : {Int2{1, 0}, Int2{-1, 0}, Int2{0, 1}, Int2{0, -1}}) {
            const Int2 n = p + d;
            auto it = cells.find(n);
            if (it != cells.end() && (it->second & 1u) && kept.insert(n).second) open.push_back(n);
        }
    }
    // Goals and obstacles stay even where the fill did not reach them; plain floor there is left
    // out.
    for (const auto& [cell, flags] : cells)
        if (flags & (2u | 4u)) kept.insert(cell);
    std::vector<std::tuple<int32_t, int32_t, uint32_t>> list;
    int32_t minX = INT32_MAX, minY = INT32_MAX;
    for (Int2 c : kept) {
        minX = std::min(minX, c.x);
        minY = std::min(minY, c.y);
    }
    // Every kept cell already has an entry in cells, so the lookup adds none. With minimums (3,
    // 4), a player at (5, 5) is listed as y 1, x 2.
    for (Int2 c : kept) list.emplace_back(c.y - minY, c.x - minX, cells[c]);
    // The set iterates in no fixed order, so without this sort equal boards could get different
    // ids.
    std::sort(list.begin(), list.end());
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    mix(uint32_t(list.size()));
    for (const auto& [y, x, flags] : list) {
        mix(uint32_t(x));
        mix(uint32_t(y));
        mix(flags);
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

int32_t EntranceWaveDistance(Int2 cell, int32_t centerX, int32_t maxY) {
    // With maxY 4 and centerX 3, cell (5, 2) is 2 rows up and 2 columns out, a distance of 4.
    return maxY - cell.y + std::abs(centerX - cell.x);
}

void OrderForEntranceWave(std::vector<LevelEntity>& entities) {
    // Starts at the opposite cell limits, so any position in range replaces them. An empty list
    // leaves them as they are, and the sort then has nothing to do.
    int32_t minX = 1000, maxX = -1000, maxY = -1000;
    for (const LevelEntity& e : entities) {
        minX = std::min(minX, e.position.x);
        maxX = std::max(maxX, e.position.x);
        maxY = std::max(maxY, e.position.y);
    }
    // Integer division: x from 0 to 7 gives 3.
    const int32_t centerX = (maxX - minX) / 2;
    // Must be a stable sort, so that entities at equal distance keep their list order.
    std::stable_sort(entities.begin(), entities.end(), [&](const LevelEntity& a, const LevelEntity& b) {
        return EntranceWaveDistance(a.position, centerX, maxY) < EntranceWaveDistance(b.position, centerX, maxY);
    });
}

}  // namespace sq
