// The level-end animations of single board objects: the shrink-out and the jellies' leap.
#include <cmath>

#include "board/jelly_shader_effect.h"
#include "board/level_spawner.h"
#include "board/tiles/tile_material.h"
#include "platform/engine/engine.h"

namespace sq {

// Shrinks or launches one board object at the level's end, in frame tasks that wait out a delay
// and then advance by deltaTime until t seconds have passed. The object may be destroyed during a
// wait, so both tasks hold it through a Handle and fetch it again afterwards. OutroTarget picks
// the object that stands for a tile.
FrameTask LevelSpawner::waitAndAnimateOutro2(float delay, float t, SceneObject* go) {
    Handle<SceneObject> target(go);
    if (!go) co_return;
    go->SetLocalScale({1, 1, 1});
    co_await WaitSeconds(delay);
    float f = 0;
    while (f < t) {
        SceneObject* o = target.Get();
        if (!o) co_return;
        // The entrance curve read backwards: a quarter of the way through t it is evaluated at
        // 0.75.
        o->SetLocalScale(Vec3(1, 1, 1) * introScaleCurve.Evaluate(1 - Clamp01(f / t)));
        co_await WaitFrame();
        f += engine().deltaTime();
    }
    if (SceneObject* o = target.Get()) o->SetLocalScale({0, 0, 0});
}

FrameTask LevelSpawner::waitAndAnimateOutro(float delay, float t, SceneObject* go) {
    Handle<SceneObject> target(go);
    if (!go) co_return;
    const Vec3 p0 = go->localPosition();
    const Vec3 p1 = p0 + Vec3(0, 30, 0);
    const Vec3 s0 = go->localScale();
    const Vec3 s1(s0.x * 0.5f, s0.y * 4, s0.z * 0.5f);
    co_await WaitSeconds(delay);
    if (SceneObject* o = target.Get())
        if (auto* effect = o->GetBehaviour<JellyShaderEffect>()) effect->Squash(0.5f);
    co_await WaitSeconds(0.4);
    float f = 0;
    while (f < t) {
        SceneObject* o = target.Get();
        if (!o) co_return;
        const float u = Clamp01(f / t);
        o->SetLocalPosition(p0 + (p1 - p0) * SmoothStep01(u));
        // The sine is 0 at both ends and 1 at u = 0.5, so the full stretch to s1 comes mid-leap.
        o->SetLocalScale(s0 + (s1 - s0) * std::sin(u * 3.1415927f));
        co_await WaitFrame();
        f += engine().deltaTime();
    }
    if (SceneObject* o = target.Get()) o->SetLocalScale({1, 1, 1});
}

// BuildLevel makes a goal's floor tile a child of the goal object, so returning the parent moves
// both together.
SceneObject* LevelSpawner::OutroTarget(GridTile& tile) {
    if (auto* looks = tile.GetBehaviour<GridTileLooks>())
        if (SceneObject* goal = looks->goalObject.Get()) return goal;
    return &tile.object();
}

}  // namespace sq
