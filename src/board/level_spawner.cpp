// The level builder: build order, registration, face coordinates and the entrance wave.
#include "board/level_spawner.h"

#include <algorithm>
#include <unordered_set>
#include <cstdlib>

#include "board/jelly_shader_effect.h"
#include "board/tiles/tile_material.h"
#include "platform/engine/engine.h"

namespace sq {

namespace {

// Builds a level's objects from its entity list and plays their entrance. BuildLevel places the
// objects, registers them on the grid and starts each tile's grow-in as it goes, then makes a
// second pass for the tile faces, which need the neighbours registered first. Task A waits until
// the last tile is due to start and then sends in the jellies. Both waves take their timing from
// WaveDelay.
bool Usable(const ObjectTemplate* t) { return t && t->build; }

void Squash(SceneObject& go, float time) {
    if (auto* effect = go.GetBehaviour<JellyShaderEffect>()) effect->Squash(time);
}

}  // namespace

// Rows below maxY plus columns away from centerX: with maxY 5 and centerX 2, cell (4, 3) waits 2 +
// 2 = 4 times SPAWN_SPEED.
float LevelSpawner::WaveDelay(Int2 cell, int32_t centerX, int32_t maxY) {
    return float(maxY - cell.y + std::abs(centerX - cell.x)) * SPAWN_SPEED;
}

void LevelSpawner::BuildLevel(const Level& level, const ObjectTemplate*, const ObjectTemplate* tileGoal,
                              const ObjectTemplate* entityPlayer, const ObjectTemplate* entityObstacle) {
    LevelGrid* board = grid.Get();
    if (!board) return;
    board->Clear();

    // An empty level leaves min above max, so the face loops further down don't run. Cells are
    // expected to lie within -1000 to 1000.
    int32_t minX = 1000, maxX = -1000, minY = 1000, maxY = -1000;
    for (const LevelEntity& e : level.entities) {
        minX = std::min(minX, e.position.x);
        maxX = std::max(maxX, e.position.x);
        minY = std::min(minY, e.position.y);
        maxY = std::max(maxY, e.position.y);
    }
    const int32_t CenterX = (maxX - minX) / 2;  // half the range, not the midpoint
    const int32_t MaxY = maxY;
    centerX_ = CenterX;
    maxY_ = MaxY;
    tileDelays_.clear();
    std::vector<Handle<GridEntity>> jellies;
    float MaxT = 0;

    // The floor cells once, so each tile's four neighbour questions are lookups rather than walks of the list
    // (which made a large board quadratic).
    std::unordered_set<uint64_t> floors;
    floors.reserve(level.entities.size());
    // y goes through uint32_t first, or a negative y would sign-extend over the bits that hold x.
    auto cellKey = [](int32_t x, int32_t y) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(y); };
    for (const LevelEntity& e : level.entities)
        if (IsFloor(e.type)) floors.insert(cellKey(e.position.x, e.position.y));
    auto floorAt = [&](int32_t x, int32_t y) { return floors.count(cellKey(x, y)) != 0; };

    for (const LevelEntity& e : level.entities) {
        const int32_t x = e.position.x, y = e.position.y;
        const ObjectTemplate* objectTemplate = nullptr;
        const ObjectTemplate* goalTileTemplate = nullptr;
        auto shapeByLevel = [&]() -> const ObjectTemplate* {
            return &GetTileTemplateByCousins(floorAt(x - 1, y), floorAt(x + 1, y), floorAt(x, y - 1), floorAt(x, y + 1));
        };
        switch (e.type) {
            case LevelEntityType::Player: objectTemplate = entityPlayer; break;
            case LevelEntityType::Obstacle: objectTemplate = entityObstacle; break;
            case LevelEntityType::Tile: objectTemplate = shapeByLevel(); break;
            case LevelEntityType::Goal:
                // A goal is two objects: tileGoal, and under it a floor tile shaped by its
                // neighbours, which is the one registered on the grid.
                goalTileTemplate = shapeByLevel();
                objectTemplate = tileGoal;
                break;
            default: break;
        }
        if (!Usable(objectTemplate)) continue;

        SceneObject* instance = engine().Instantiate(*objectTemplate, &object());
        if (!instance) continue;
        instance->SetPosition(board->GridToWorldPoint(e.position));
        instance->SetRotation(Quat(1, 0, 0, 0));

        // A GridEntity marks a jelly: it stays at zero scale until task A brings it in, and takes
        // no part in the tile delays.
        if (auto* entity = instance->GetBehaviour<GridEntity>()) {
            board->SetEntity(e.position, entity);
            jellies.emplace_back(entity);
            instance->SetLocalScale({0, 0, 0});
            continue;
        }
        if (e.type == LevelEntityType::Goal) {
            if (Usable(goalTileTemplate))
                if (SceneObject* child = engine().Instantiate(*goalTileTemplate, instance)) {
                    child->SetLocalPosition({0, 0, 0});
                    child->SetRotation(Quat(1, 0, 0, 0));
                    if (auto* tile = child->GetBehaviour<GridTile>()) {
                        // Links the floor tile back to the whole goal, which OutroTarget then
                        // returns.
                        if (auto* looks = child->GetBehaviour<GridTileLooks>())
                            looks->goalObject = Handle<SceneObject>(instance);
                        tile->type = LevelEntityType::Goal;
                        board->SetTile(e.position, tile);
                    }
                }
        } else if (auto* tile = instance->GetBehaviour<GridTile>()) {
            board->SetTile(e.position, tile);
        }

        // Delays never drop along the list: wave values 0.3, 0.1, 0.5 become 0.3, 0.3, 0.5. That
        // makes MaxT the last tile's delay.
        const float delay = std::max(MaxT, WaveDelay(e.position, CenterX, MaxY));
        StartTask(waitAndAnimateIntro(delay, 0.75f, instance));
        tileDelays_.push_back(delay);
        MaxT = delay;
    }
    lastTileDelay_ = MaxT;

    // Faces from the registered neighbours, goal tiles included.
    for (int32_t x = minX; x <= maxX; ++x)
        for (int32_t y = minY; y <= maxY; ++y) {
            GridTile* tile = board->GetTile(x, y);
            if (!tile) continue;
            auto has = [board](int32_t cx, int32_t cy) { return board->GetTile(cx, cy) != nullptr; };
            // Up means y - 1 and down y + 1, the same argument order as for the tile shape above.
            const bool hasLeft = has(x - 1, y), hasRight = has(x + 1, y), hasUp = has(x, y - 1),
                       hasDown = has(x, y + 1);
            TileCoords coords;
            GetTileCoordByCousins(hasLeft, hasRight, hasUp, hasDown, has(x - 1, y + 1), has(x - 1, y - 1),
                                  has(x + 1, y + 1), has(x + 1, y - 1), coords);
            if (auto* looks = tile->GetBehaviour<GridTileLooks>()) {
                looks->SetDebugInfo(hasLeft, hasRight, hasUp, hasDown);
                looks->SetTileCoords(coords);
            }
        }

    StartTask(A(MaxT, std::move(jellies), CenterX, MaxY));
}

// The list is taken by value so that it lives on in the task after BuildLevel returns; the handles
// let a jelly destroyed meanwhile be passed over.
FrameTask LevelSpawner::A(float MaxT, std::vector<Handle<GridEntity>> list, int32_t CenterX, int32_t MaxY) {
    co_await WaitSeconds(MaxT);
    // Starts again from 0 because the jellies' delays are counted from this moment, not from the
    // build.
    MaxT = 0;
    PlaySound(playSound, SfxID::AnimationIntro);
    for (const Handle<GridEntity>& h : list) {
        GridEntity* entity = h.Get();
        if (!entity) continue;
        const float delay = std::max(MaxT, WaveDelay(entity->cell(), CenterX, MaxY));
        MaxT = delay;
        StartTask(waitAndAnimateIntro(delay, 0.3f, &entity->object()));
    }
    co_await WaitSeconds(MaxT);
}

// go must not be null, since it is used before the first wait; after that the object is reached
// only through the handle. The zero scale keeps it hidden during the delay.
FrameTask LevelSpawner::waitAndAnimateIntro(float delay, float t, SceneObject* go) {
    Handle<SceneObject> target(go);
    go->SetLocalScale({0, 0, 0});
    co_await WaitSeconds(delay);
    if (SceneObject* o = target.Get()) Squash(*o, 0.5f);
    float f = 0;
    while (f < t) {
        SceneObject* o = target.Get();
        if (!o) co_return;
        o->SetLocalScale(Vec3(1, 1, 1) * introScaleCurve.Evaluate(Clamp01(f / t)));
        co_await WaitFrame();
        f += engine().deltaTime();
    }
    // Ends at exactly 1, whatever the curve's last sample was.
    if (SceneObject* o = target.Get()) o->SetLocalScale({1, 1, 1});
}

}  // namespace sq
