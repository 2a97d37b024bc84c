// Tile face and body parameters.
#include "board/tiles/tile_material.h"

#include "platform/base/log.h"
#include "platform/engine/engine.h"

namespace sq {
namespace {

// Sends a tile's colours and atlas cells to its two renderers through two parameter sets, one for
// the face and one for the body. GridTileLooks is the entry point once the neighbours are known:
// it passes the coordinates to TileMaterial, has the body coloured by column and records where the
// tile stands. The sets are created on first use, so the setters can run in either order.
struct Ids {
    ShaderParamId fg = ShaderParamId::Of("_ColorForeground");
    ShaderParamId bg = ShaderParamId::Of("_ColorBackground");
    ShaderParamId c1 = ShaderParamId::Of("_TileCoords");
    ShaderParamId c2 = ShaderParamId::Of("_TileCoords2");
    ShaderParamId c3 = ShaderParamId::Of("_TileCoords3");
    ShaderParamId base = ShaderParamId::Of("_BaseColor");
};
// The names are resolved on the first call and shared by all tiles afterwards.
const Ids& P() {
    static const Ids ids;
    return ids;
}

// A renderer that is unset or already gone is skipped.
void ApplyTo(const Handle<MeshRenderer>& r, const ShaderParameterSet& set) {
    if (MeshRenderer* m = r.Get()) m->ApplyParameterSet(set);
}

}  // namespace

// Colours and coordinates live in the same face set, so sending it again after a colour change
// keeps the cells set earlier. Call it after editing the two face colours.
void TileMaterial::UpdateMaterials() {
    if (!_parameterSet1) _parameterSet1.emplace();
    _parameterSet1->SetColor(P().fg, colorForeground);
    _parameterSet1->SetColor(P().bg, colorBackground);
    ApplyTo(top, *_parameterSet1);
    if (!_parameterSet2) _parameterSet2.emplace();
}

void TileMaterial::SetTileCoords(const TileCoords& c) {
    if (!_parameterSet1) _parameterSet1.emplace();
    auto f = [](int32_t v) { return float(v); };
    _parameterSet1->SetVector(P().c1, Vec4(f(c[0].x), f(c[0].y), 5, 5));
    _parameterSet1->SetVector(P().c2, Vec4(f(c[1].x), f(c[1].y), f(c[2].x), f(c[2].y)));
    _parameterSet1->SetVector(P().c3, Vec4(f(c[3].x), f(c[3].y), f(c[4].x), f(c[4].y)));
    ApplyTo(top, *_parameterSet1);
}

// A wrong count is logged and leaves the current face as it was.
void TileMaterial::SetTileCoords(std::span<const Int2> coord) {
    if (coord.size() != 5) {
        Log::Error(Log::Format("TileMaterial on {0}: expected 5 tile coordinates, got {1}",
                               {object().name(), std::to_string(coord.size())}));
        return;
    }
    TileCoords c;
    for (size_t i = 0; i < 5; ++i) c[i] = coord[i];
    SetTileCoords(c);
}

void TileMaterial::SetCoord(Int2 coord) {
    if (!_parameterSet2) _parameterSet2.emplace();
    // The lowest bit picks the colour, so odd columns get colorBody2, negative ones included.
    _parameterSet2->SetColor(P().base, (coord.x & 1) ? colorBody2 : colorBody);
    ApplyTo(bottom, *_parameterSet2);
}

void GridTileLooks::OnCreated() {
    _tile = GetBehaviour<GridTile>();
    _tileMaterial = GetBehaviour<TileMaterial>();
}

void GridTileLooks::SetTileCoords(const TileCoords& coord) {
    tileCoords = coord;
    // Looked up again in case the coordinates arrive before OnCreated or a sibling was added
    // later.
    if (!_tile) _tile = GetBehaviour<GridTile>();
    if (!_tileMaterial) _tileMaterial = GetBehaviour<TileMaterial>();
    if (_tileMaterial) {
        _tileMaterial->SetTileCoords(coord);
        _tileMaterial->SetCoord(_tile ? Int2{_tile->X, _tile->Y} : Int2{});
    }
    // TileDip reads this as the rest position, so the tile must be at its final place, not
    // mid-dip, when this runs.
    _tileInitialPos = object().position();
}

void GridTileLooks::SetDebugInfo(bool left, bool right, bool up, bool bottom) {
    hasLeft = left;
    hasRight = right;
    hasUp = up;
    hasDown = bottom;
}

}  // namespace sq
