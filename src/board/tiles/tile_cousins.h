// Which of the nine tile shapes and which face-atlas cells a tile gets from its neighbours.
// Header-only and free of engine types, so the atlas generator shares these tables.
// Neighbours by grid index: left x - 1, right x + 1, up y - 1, down y + 1.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/base/math.h"

namespace sq {

// The nine shape templates: an end piece is named after the side it ends on, a corner after its corner.
enum class TileShape : int32_t {
    tileM = 0,
    tileU = 1,
    tileD = 2,
    tileL = 3,
    tileR = 4,
    tileUL = 5,
    tileUR = 6,
    tileDL = 7,
    tileDR = 8,
};
inline constexpr int kTileShapeCount = 9;

constexpr std::string_view TileShapeName(TileShape s) {
    constexpr std::array<std::string_view, kTileShapeCount> names = {"tileM",  "tileU",  "tileD",  "tileL", "tileR",
                                                                     "tileUL", "tileUR", "tileDL", "tileDR"};
    return names[size_t(s)];
}

namespace tile_tables {
constexpr int Index(bool l, bool r, bool u, bool d) { return (l ? 8 : 0) | (r ? 4 : 0) | (u ? 2 : 0) | (d ? 1 : 0); }

// Rows in the order left, right, up, down as bits 8, 4, 2, 1.
inline constexpr std::array<TileShape, 16> kShapes = {
    TileShape::tileM,  TileShape::tileU,  TileShape::tileD,  TileShape::tileM,   // no left, no right
    TileShape::tileL,  TileShape::tileUL, TileShape::tileDL, TileShape::tileM,   // right only
    TileShape::tileR,  TileShape::tileUR, TileShape::tileDR, TileShape::tileM,   // left only
    TileShape::tileM,  TileShape::tileM,  TileShape::tileM,  TileShape::tileM,   // both
};
inline constexpr std::array<Int2, 16> kMainCells = {
    Int2{1, 3}, Int2{1, 4}, Int2{0, 3}, Int2{2, 1},  //
    Int2{2, 4}, Int2{2, 2}, Int2{2, 3}, Int2{3, 1},  //
    Int2{0, 4}, Int2{0, 2}, Int2{1, 2}, Int2{3, 2},  //
    Int2{1, 1}, Int2{3, 3}, Int2{3, 4}, Int2{0, 0},  //
};
inline constexpr Int2 kCornerLeftDown{4, 4};
inline constexpr Int2 kCornerLeftUp{4, 3};
inline constexpr Int2 kCornerRightDown{4, 2};
inline constexpr Int2 kCornerRightUp{4, 1};
}  // namespace tile_tables

using TileCoords = std::array<Int2, 5>;

constexpr TileShape GetTileTemplateByCousins(bool hasLeft, bool hasRight, bool hasUp, bool hasDown) {
    return tile_tables::kShapes[size_t(tile_tables::Index(hasLeft, hasRight, hasUp, hasDown))];
}

// Element 0 is the main cell; 1 to 4 hold inner-corner overlays packed in test order, (0, 0) when empty.
constexpr TileCoords GetTileCoordByCousins(bool hasLeft, bool hasRight, bool hasUp, bool hasDown, bool hasLeftDown,
                                           bool hasLeftUp, bool hasRightDown, bool hasRightUp) {
    TileCoords c{};
    c[0] = tile_tables::kMainCells[size_t(tile_tables::Index(hasLeft, hasRight, hasUp, hasDown))];
    int n = 0;
    if (hasLeft && hasDown && !hasLeftDown) c[size_t(++n)] = tile_tables::kCornerLeftDown;
    if (hasLeft && hasUp && !hasLeftUp) c[size_t(++n)] = tile_tables::kCornerLeftUp;
    if (hasRight && hasDown && !hasRightDown) c[size_t(++n)] = tile_tables::kCornerRightDown;
    if (hasRight && hasUp && !hasRightUp) c[size_t(++n)] = tile_tables::kCornerRightUp;
    return c;
}

// The out-parameter form the level builder calls: a new five-element array handed back through tileCoords.
inline void GetTileCoordByCousins(bool hasLeft, bool hasRight, bool hasUp, bool hasDown, bool hasLeftDown,
                                  bool hasLeftUp, bool hasRightDown, bool hasRightUp, TileCoords& tileCoords) {
    tileCoords = GetTileCoordByCousins(hasLeft, hasRight, hasUp, hasDown, hasLeftDown, hasLeftUp, hasRightDown,
                                       hasRightUp);
}

}  // namespace sq
