// Level lookups.
#include "core/level/level.h"

namespace sq {

std::optional<LevelEntity> Level::GetTile(Int2 coord) const {
    for (const LevelEntity& e : entities)
        if (IsFloor(e.type) && e.position == coord) return e;
    return std::nullopt;
}

}  // namespace sq
