// Text rows to tiles and jellies, with the same shape and face choices as the level builder.
#include "board/tiles/board_sketch.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <glm/ext/matrix_transform.hpp>

#include "board/jelly_shader_effect.h"
#include "board/tiles/tile_material.h"
#include "board/tiles/tile_meshes.h"
#include "core/grid/grid_entity.h"
#include "platform/engine/engine.h"
#include "platform/gfx/scene_rendering.h"

namespace sq {
namespace {

// Turns text rows into tiles and jellies with their models and parameters worked out, then hands
// them on in one of two ways. AddTo puts them straight into a draw list, while BuildScene makes
// scene objects from the same data, so both show the same shapes and colours. FrameCamera derives
// a view from the board's size and can be used with either. FromText comes first, as the others
// read what it stored.
bool IsTile(char c) { return c == '-' || c == '_' || c == '.' || c == '@' || c == '+' || c == '$' || c == '*'; }
bool IsGoal(char c) { return c == '.' || c == '+' || c == '*'; }

}  // namespace

// Reads the rows in one pass, looking at neighbours in the text itself, so no tile depends on
// another having been built. In the single row "-@-" the first cell has a right neighbour alone
// and becomes tileL, the middle one has both sides and becomes tileM, and the last becomes tileR.
BoardSketch BoardSketch::FromText(const std::vector<std::string>& rows, const BoardPalette& palette, float size) {
    BoardSketch b;
    b.size_ = size;
    b.palette_ = palette;
    b.height_ = int(rows.size());
    for (const auto& r : rows) b.width_ = std::max(b.width_, int(r.size()));
    // Bounds are checked against the row being asked about, not the board's width, so rows of
    // different lengths work and the space past a short row counts as no tile.
    auto has = [&](int x, int y) {
        return y >= 0 && y < int(rows.size()) && x >= 0 && x < int(rows[size_t(y)].size()) &&
               IsTile(rows[size_t(y)][size_t(x)]);
    };
    for (int y = 0; y < b.height_; ++y) {
        for (int x = 0; x < int(rows[size_t(y)].size()); ++x) {
            const char c = rows[size_t(y)][size_t(x)];
            if (!IsTile(c)) continue;
            Tile t;
            t.cell = {x, y};
            const bool l = has(x - 1, y), r = has(x + 1, y), u = has(x, y - 1), d = has(x, y + 1);
            t.shape = GetTileTemplateByCousins(l, r, u, d);
            // Diagonals go in as left-down, left-up, right-down, right-up; swapping two would put
            // an inner corner on the wrong side of the face.
            t.coords = GetTileCoordByCousins(l, r, u, d, has(x - 1, y + 1), has(x - 1, y - 1), has(x + 1, y + 1),
                                             has(x + 1, y - 1));
            t.goal = IsGoal(c);
            t.model = glm::translate(Mat4(1), b.CellPosition(t.cell));
            t.top.SetColor("_ColorForeground", palette.faceForeground);
            t.top.SetColor("_ColorBackground", palette.faceBackground);
            t.top.SetVector("_TileCoords", Vec4(float(t.coords[0].x), float(t.coords[0].y), 5, 5));
            // Two overlay cells share one vector. A tile with left and up neighbours but nothing
            // at left-up, and no other inner corner, gets (4, 3, 0, 0) here.
            t.top.SetVector("_TileCoords2", Vec4(float(t.coords[1].x), float(t.coords[1].y), float(t.coords[2].x),
                                                 float(t.coords[2].y)));
            t.top.SetVector("_TileCoords3", Vec4(float(t.coords[3].x), float(t.coords[3].y), float(t.coords[4].x),
                                                 float(t.coords[4].y)));
            // Body colours alternate by column, the same rule as TileMaterial::SetCoord: x = 0 and
            // 2 take body, x = 1 and 3 take body2.
            t.body.SetColor("_BaseColor", (x & 1) ? palette.body2 : palette.body);
            b.tiles_.push_back(std::move(t));

            // These characters have already produced a tile above, so a jelly has one beneath it.
            if (c == '@' || c == '+' || c == '$' || c == '*') {
                Jelly j;
                j.cell = {x, y};
                j.player = c == '@' || c == '+';
                j.model = glm::translate(Mat4(1), b.CellPosition(j.cell) + Vec3(0, kJellyRestHeight, 0));
                // Only an obstacle changes colour on a goal; the player on '+' keeps its own
                // colours.
                const bool onGoal = c == '*';
                j.params.SetColor("_Color", j.player ? palette.player : onGoal ? palette.obstacleOnGoal : palette.obstacle);
                j.params.SetColor("_FresnelColor",
                                  j.player ? palette.playerRim : onGoal ? palette.obstacleOnGoalRim : palette.obstacleRim);
                j.params.SetFloat("_FresnelPower", 2.5f);
                j.params.SetFloat("_ElapsedTime", 1000);
                j.params.SetFloat("_SquashAmount", 0);
                b.jellies_.push_back(std::move(j));
            }
        }
    }
    return b;
}

void BoardSketch::AddTo(DrawList& list, BoardLooks& looks) const {
    for (const Tile& t : tiles_) {
        list.Add(looks.tileTop(t.shape), t.goal ? looks.goalTopMaterial() : looks.tileTopMaterial(), t.model, &t.top);
        list.Add(looks.tileBody(t.shape), looks.tileBodyMaterial(), t.model, &t.body);
    }
    for (const Jelly& j : jellies_) {
        list.Add(looks.jelly(), j.player ? looks.playerMaterial() : looks.jellyMaterial(), j.model, &j.params);
        // Placed from the cell rather than from the jelly's model, so changing a jelly's model
        // leaves its shadow on the ground where it was.
        const Mat4 ground = glm::translate(Mat4(1), CellPosition(j.cell));
        list.Add(looks.jellyShadow(), looks.shadowMaterial(), ground, nullptr);
    }
}

SceneObject* BoardSketch::BuildScene(Engine& engine, BoardLooks& looks, Vec2 screen, bool camera) const {
    engine.BeginBatch();
    SceneObject* root = engine.CreateObject("board");
    for (const Tile& t : tiles_) {
        SceneObject* tile = engine.CreateObject("tile", root);
        tile->SetPosition(CellPosition(t.cell));
        auto* gridTile = tile->AddBehaviour<GridTile>();
        gridTile->X = t.cell.x;
        gridTile->Y = t.cell.y;
        gridTile->type = t.goal ? LevelEntityType::Goal : LevelEntityType::Tile;
        auto* top = engine.CreateObject("top", tile)->AddBehaviour<MeshRenderer>();
        top->mesh = &looks.tileTop(t.shape);
        top->material = t.goal ? &looks.goalTopMaterial() : &looks.tileTopMaterial();
        auto* body = engine.CreateObject("body", tile)->AddBehaviour<MeshRenderer>();
        body->mesh = &looks.tileBody(t.shape);
        body->material = &looks.tileBodyMaterial();
        auto* mat = tile->AddBehaviour<TileMaterial>();
        mat->colorForeground = palette_.faceForeground;
        mat->colorBackground = palette_.faceBackground;
        mat->colorBody = palette_.body;
        mat->colorBody2 = palette_.body2;
        mat->top = top;
        mat->bottom = body;
        // Added after GridTile and TileMaterial because it looks both up on the same object when
        // created.
        tile->AddBehaviour<GridTileLooks>();
    }
    for (const Jelly& j : jellies_) {
        SceneObject* jelly = engine.CreateObject(j.player ? "player" : "obstacle", root);
        jelly->SetPosition(CellPosition(j.cell) + Vec3(0, kJellyRestHeight, 0));
        auto* r = engine.CreateObject("mesh", jelly)->AddBehaviour<MeshRenderer>();
        r->mesh = &looks.jelly();
        r->material = j.player ? &looks.playerMaterial() : &looks.jellyMaterial();
        auto* shadow = engine.CreateObject("shadow", jelly);
        // Cancels the jelly's height, 0.55489 - 0.55489 = 0, so the shadow lies level with the
        // tile's origin.
        shadow->SetLocalPosition({0, -kJellyRestHeight, 0});
        auto* sr = shadow->AddBehaviour<MeshRenderer>();
        sr->mesh = &looks.jellyShadow();
        sr->material = &looks.shadowMaterial();
        auto* fx = jelly->AddBehaviour<JellyShaderEffect>();
        fx->color = j.params.GetColor("_Color");
        fx->fresnelColor = j.params.GetColor("_FresnelColor");
        // FromText stores 2.5, so the 4 is a fallback for a set without the value.
        fx->fresnelPower = j.params.GetFloat("_FresnelPower", 4);
        // A flat zero curve matches the squash amount of 0 used by the draw-list form.
        fx->squashCurve = Curve::Constant(0);
    }
    if (camera) {
        const CameraView view = FrameCamera(screen);
        SceneObject* camObj = engine.CreateObject("camera", root);
        camObj->SetPosition(view.position);
        camObj->SetRotation(view.rotation);
        auto* cam = camObj->AddBehaviour<Camera>();
        cam->fieldOfView = view.fieldOfView;
        cam->backgroundColor = view.background;
    }
    engine.EndBatch();
    // Faces after creation, as the level builder does once every tile is registered.
    size_t i = 0;
    // Relies on children coming in creation order, which is the order of tiles_. The index moves
    // on only for objects with GridTileLooks, so jellies and the camera don't upset the pairing.
    // Positions must be set by now, since SetTileCoords also records the tile's rest position.
    for (SceneObject* tile : root->children()) {
        if (auto* looksOf = tile->GetBehaviour<GridTileLooks>()) looksOf->SetTileCoords(tiles_[i++].coords);
    }
    return root;
}

CameraView BoardSketch::FrameCamera(Vec2 screen, float fov, float pitchDegrees) const {
    CameraView cam;
    cam.fieldOfView = fov;
    cam.background = palette_.background;
    // An empty board is framed as if it had one cell, which keeps the distance above zero.
    const float w = float(std::max(width_, 1)) * size_, h = float(std::max(height_, 1)) * size_;
    // The middle of the board, halfway between the first and last cell centres. For 5 by 5 cells
    // of size 1 that is (-2, 0, 2), x being negative because columns run towards -x.
    const Vec3 centre = CellPosition({0, 0}) + Vec3(-(w - size_) * 0.5f, 0, (h - size_) * 0.5f);
    const float pitch = glm::radians(pitchDegrees);
    const Vec3 forward(0, -std::sin(pitch), -std::cos(pitch));
    // A screen of zero height is treated as square instead of dividing by zero.
    const float aspect = screen.y > 0 ? screen.x / screen.y : 1;
    const float tanV = std::tan(glm::radians(fov) * 0.5f), tanH = tanV * aspect;
    // Fit the board's width across, and its depth (foreshortened by the pitch) up and down, with a margin.
    const float halfW = 0.5f * w + 0.25f * size_;
    const float halfD = 0.5f * h * std::sin(pitch) + 0.6f * size_;
    // The larger distance wins, so both directions fit. For 5 by 5 cells at the default angles and
    // aspect 0.5, the width needs about 19.2 and the depth about 9.5, giving roughly 19.9 with the
    // margin.
    const float dist = std::max(halfW / tanH, halfD / tanV) * 1.04f;
    cam.position = centre - forward * dist;
    cam.rotation = CameraView::LookRotation(forward);
    return cam;
}

}  // namespace sq
