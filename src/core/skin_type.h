// Skin kinds; the names double as the skins screen's page titles.
#pragma once
#include <cstdint>
#include <string_view>

namespace sq {

enum class SkinType : int32_t { Tiles = 0, Jellies = 1, Boards = 2 };
inline constexpr int32_t kSkinTypeCount = 3;

inline std::string_view SkinTypeName(SkinType t) {
    switch (t) {
        case SkinType::Tiles: return "Tiles";
        case SkinType::Jellies: return "Jellies";
        case SkinType::Boards: return "Boards";
    }
    return "Tiles";
}

}  // namespace sq
