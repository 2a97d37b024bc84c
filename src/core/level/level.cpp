// Level lookups.
#include "core/level/level.h"

#include <algorithm>
#include <cstdlib>

namespace sq {

std::optional<LevelEntity> Level::GetTile(Int2 coord) const {
    for (const LevelEntity& e : entities)
        if (IsFloor(e.type) && e.position == coord) return e;
    return std::nullopt;
}

int32_t EntranceWaveDistance(Int2 cell, int32_t centerX, int32_t maxY) {
    return maxY - cell.y + std::abs(centerX - cell.x);
}

void OrderForEntranceWave(std::vector<LevelEntity>& entities) {
    int32_t minX = 1000, maxX = -1000, maxY = -1000;
    for (const LevelEntity& e : entities) {
        minX = std::min(minX, e.position.x);
        maxX = std::max(maxX, e.position.x);
        maxY = std::max(maxY, e.position.y);
    }
    const int32_t centerX = (maxX - minX) / 2;
    std::stable_sort(entities.begin(), entities.end(), [&](const LevelEntity& a, const LevelEntity& b) {
        return EntranceWaveDistance(a.position, centerX, maxY) < EntranceWaveDistance(b.position, centerX, maxY);
    });
}

}  // namespace sq
