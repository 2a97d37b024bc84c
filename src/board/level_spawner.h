// The level builder: one scene object per level entity, placed on its cell and registered in the grid, every tile
// given its shape and face from its neighbours, and the board's entrance as a timed wave (tiles, then a sound,
// then the jellies) spreading from the row with the largest y, starting at column CenterX.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "board/board_sound.h"
#include "board/tiles/tile_cousins.h"
#include "core/grid/level_grid.h"
#include "core/play/level_builder.h"

namespace sq {

class LevelSpawner : public LevelBuilder {
public:
    static constexpr float SPAWN_SPEED = 0.05f;     // seconds of intro delay per unit of board distance
    static constexpr float ANIMATION_SPEED = 1.5f;  // also the length of the jellies' level-end leap

    Handle<LevelGrid> grid;
    Curve introScaleCurve = Curve::EaseInOut(0, 1);  // grow-in over normalised time; read backwards to shrink
    // The nine tile shapes; which one a tile gets depends on its four edge neighbours.
    ObjectTemplate tileM, tileDL, tileDR, tileUL, tileUR, tileD, tileL, tileR, tileU;
    SoundHook playSound;

    void BuildLevel(const Level& level, const ObjectTemplate* tileDefault, const ObjectTemplate* tileGoal,
                    const ObjectTemplate* entityPlayer, const ObjectTemplate* entityObstacle) override;

    const ObjectTemplate& GetTileTemplate(TileShape shape) const { return this->*kShapeFields[size_t(shape)]; }
    ObjectTemplate& GetTileTemplate(TileShape shape) { return this->*kShapeFields[size_t(shape)]; }
    const ObjectTemplate& GetTileTemplateByCousins(bool hasLeft, bool hasRight, bool hasUp, bool hasDown) const {
        return GetTileTemplate(sq::GetTileTemplateByCousins(hasLeft, hasRight, hasUp, hasDown));
    }

    // The grow-in: scale 0 at once, after delay a 0.5 s squash and t seconds along introScaleCurve, then 1.
    FrameTask waitAndAnimateIntro(float delay, float t, SceneObject* go);
    // Level end (started by the play controller on itself).
    FrameTask waitAndAnimateOutro(float delay, float t, SceneObject* go) override;
    FrameTask waitAndAnimateOutro2(float delay, float t, SceneObject* go) override;
    SceneObject* OutroTarget(GridTile& tile) override;

    // The wave's rule: (MaxY - y + |CenterX - x|) in whole cells, then times SPAWN_SPEED.
    static float WaveDelay(Int2 cell, int32_t centerX, int32_t maxY);
    // Intro delays of the last build, in build order (tiles and goals); the jellies' follow once `A` runs.
    const std::vector<float>& tileDelays() const { return tileDelays_; }
    float lastTileDelay() const { return lastTileDelay_; }
    int32_t centerX() const { return centerX_; }
    int32_t maxY() const { return maxY_; }

private:
    // The shape fields in TileShape order.
    static constexpr std::array<ObjectTemplate LevelSpawner::*, kTileShapeCount> kShapeFields = {
        &LevelSpawner::tileM,  &LevelSpawner::tileU,  &LevelSpawner::tileD,  &LevelSpawner::tileL, &LevelSpawner::tileR,
        &LevelSpawner::tileUL, &LevelSpawner::tileUR, &LevelSpawner::tileDL, &LevelSpawner::tileDR};

    FrameTask A(float MaxT, std::vector<Handle<GridEntity>> list, int32_t CenterX, int32_t MaxY);

    std::vector<float> tileDelays_;
    float lastTileDelay_ = 0;
    int32_t centerX_ = 0, maxY_ = 0;
};

}  // namespace sq
