// TileMaterial: writes a tile's face colours and atlas cells into its face's parameters, and its body colour
// (striped by column parity) into its body's. GridTileLooks is the board side of a GridTile.
#pragma once
#include <optional>
#include <span>

#include "board/tiles/tile_cousins.h"
#include "core/grid/grid_entity.h"
#include "platform/engine/behaviour.h"
#include "platform/gfx/scene_rendering.h"

namespace sq {

class TileMaterial : public Behaviour {
public:
    Rgba colorForeground{0, 0, 0, 0};
    Rgba colorBackground{0, 0, 0, 0};
    Rgba colorBody{0, 0, 0, 0};   // even columns
    Rgba colorBody2{0, 0, 0, 0};  // odd columns
    Handle<MeshRenderer> top;
    Handle<MeshRenderer> bottom;

    void BeforeFirstFrame() override { UpdateMaterials(); }

    // Face colours into the face's set (keeping the atlas cells already there) and applied to `top`.
    void UpdateMaterials();
    // "_TileCoords" = (c0, 5, 5), "_TileCoords2" = (c1, c2), "_TileCoords3" = (c3, c4), applied to `top`.
    void SetTileCoords(const TileCoords& coord);
    // The builder's arrays: anything but five cells is refused with an error line.
    void SetTileCoords(std::span<const Int2> coord);
    // "_BaseColor" = colorBody2 on odd columns (-1 is odd), colorBody on even ones, applied to `bottom`.
    void SetCoord(Int2 coord);

    const std::optional<ShaderParameterSet>& parameterSet1() const { return _parameterSet1; }
    const std::optional<ShaderParameterSet>& parameterSet2() const { return _parameterSet2; }

private:
    std::optional<ShaderParameterSet> _parameterSet1;  // the face's
    std::optional<ShaderParameterSet> _parameterSet2;  // the body's
};

// On every tile object beside GridTile: the tile's face choice, debug flags and rest position.
class GridTileLooks : public Behaviour {
public:
    Handle<MeshRenderer> meshRenderer, meshRendererBottom;  // designer references, not read
    bool hasLeft = false, hasRight = false, hasUp = false, hasDown = false;
    TileCoords tileCoords{};
    Handle<SceneObject> goalObject;

    void OnCreated() override;
    // Stores the cells, hands them and the tile's cell to the TileMaterial, and remembers the rest position.
    void SetTileCoords(const TileCoords& coord);
    void SetDebugInfo(bool hasLeft, bool hasRight, bool hasUp, bool hasBottom);

    GridTile* tile() const { return _tile; }
    TileMaterial* tileMaterial() const { return _tileMaterial; }
    Vec3 tileInitialPos() const { return _tileInitialPos; }

private:
    GridTile* _tile = nullptr;
    TileMaterial* _tileMaterial = nullptr;
    Vec3 _tileInitialPos{0};
};

}  // namespace sq
