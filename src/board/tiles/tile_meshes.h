// Generated meshes of the board: the nine tile shapes (face and body) and the jelly blob.
// Local frame of a tile: centred on its cell, top face at kTileTopY, grid left toward +x, grid up toward -z
// (a cell (x, y) sits at (-x * size, 0, y * size)).
#pragma once
#include "board/tiles/tile_cousins.h"
#include "platform/gfx/mesh.h"

namespace sq {

inline constexpr float kTileTopY = 0.05f;      // a jelly standing at 0.55489 rests its base on it
inline constexpr float kTileBottomY = -0.55f;
inline constexpr float kJellyHeight = 0.84f;  // from its base at y = -0.5

// The face: flat top plus rounded bevel, uv (0..1) across the whole cell, u toward grid +x, v toward grid +y.
MeshData BuildTileTopMesh(TileShape shape, float size = 1.0f);
// The body: the sides under the bevel.
MeshData BuildTileBodyMesh(TileShape shape, float size = 1.0f);
// A rounded-cube blob standing on y = -0.5, kJellyHeight tall, half width `halfWidth` at its base, narrowing
// by `taper` toward the top like a gumdrop.
MeshData BuildJellyMesh(int subdivisions = 12, float halfWidth = 0.44f, float roundness = 2.8f, float taper = 0.12f);

// A flat square under a jelly for its soft contact shadow, just above the tile's face; uv 0..1 across it.
MeshData BuildShadowQuad(float halfSize = 0.55f, float height = kTileTopY + 0.004f);

// Corner radii of a shape's footprint in the order left-up, right-up, right-down, left-down: larger where the
// board's outline turns.
std::array<float, 4> TileCornerRadii(TileShape shape, float size = 1.0f);

}  // namespace sq
