// A board drawn straight from text rows, without scene objects: for render tests, screenshots, benchmarks
// and the level tool's previews. Uses the same neighbour tables, meshes and materials as the game.
// Text: '-' or '_' tile, '.' goal, '@' player, '+' player on goal, '$' obstacle, '*' obstacle on goal;
// anything else (e.g. '#', ' ') is no tile.
#pragma once
#include <string>
#include <vector>

#include "board/tiles/board_looks.h"
#include "board/tiles/tile_cousins.h"
#include "platform/gfx/camera_view.h"
#include "platform/gfx/draw_list.h"
#include "platform/gfx/shader_params.h"

namespace sq {

class Engine;
class SceneObject;

struct BoardPalette {
    Rgba background = Rgba::FromHex(0x86c9f0);
    Rgba faceForeground = Rgba::FromHex(0xfff3dc);
    Rgba faceBackground = Rgba::FromHex(0xffcf7a);
    Rgba body = Rgba::FromHex(0xf0a25a);
    Rgba body2 = Rgba::FromHex(0xe0914b);
    Rgba player = Rgba::FromHex(0xff5a8c);
    Rgba playerRim = Rgba::FromHex(0xffd0e0);
    Rgba obstacle = Rgba::FromHex(0x47a6ff);
    Rgba obstacleRim = Rgba::FromHex(0xd2ecff);
    Rgba obstacleOnGoal = Rgba::FromHex(0x4cdc7c);
    Rgba obstacleOnGoalRim = Rgba::FromHex(0xdcffe4);
};

class BoardSketch {
public:
    struct Tile {
        Int2 cell;
        TileShape shape;
        TileCoords coords;
        bool goal;
        Mat4 model;
        ShaderParameterSet top, body;
    };
    struct Jelly {
        Int2 cell;
        bool player;
        Mat4 model;
        ShaderParameterSet params;
    };

    static BoardSketch FromText(const std::vector<std::string>& rows, const BoardPalette& palette = {},
                                float size = 1.0f);

    // Where a grid cell's tile sits: (-x * size, 0, y * size).
    Vec3 CellPosition(Int2 cell) const { return {-float(cell.x) * size_, 0, float(cell.y) * size_}; }
    void AddTo(DrawList& list, BoardLooks& looks) const;
    // The same board as scene objects, wired the way the game's templates are: tiles with face and body
    // renderers, GridTile, TileMaterial and GridTileLooks; jellies with a renderer, a shadow and a
    // JellyShaderEffect. Returns the root; with `camera`, a framing Camera for `screen` is added too.
    SceneObject* BuildScene(Engine& engine, BoardLooks& looks, Vec2 screen, bool camera = true) const;
    // A camera on the board's +z side, looking down at it, fitting the whole board on the screen.
    CameraView FrameCamera(Vec2 screenSize, float fieldOfView = 32, float pitchDegrees = 58) const;

    std::vector<Tile>& tiles() { return tiles_; }
    std::vector<Jelly>& jellies() { return jellies_; }
    const std::vector<Tile>& tiles() const { return tiles_; }
    const std::vector<Jelly>& jellies() const { return jellies_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const BoardPalette& palette() const { return palette_; }

private:
    std::vector<Tile> tiles_;
    std::vector<Jelly> jellies_;
    int width_ = 0, height_ = 0;
    float size_ = 1;
    BoardPalette palette_;
};

// Jelly rest height above the tile's origin (the dip's rest height).
inline constexpr float kJellyRestHeight = 0.55489f;

}  // namespace sq
