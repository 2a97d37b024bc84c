// The tile dip.
#include "board/tile_dip.h"

#include <cmath>

#include "board/tiles/tile_material.h"
#include "platform/engine/engine.h"

namespace sq {

// Sinks a tile and the jelly on it along half a sine wave, then sets both exactly at rest. A push
// looks up the rest position, stops a running dip, puts the tile back and starts a new task. The
// rest position is kept from the first dip or taken from the tile's looks, so a dip cut short
// can't shift where the next one starts.
Vec3 TileDip::restPosition() {
    if (auto* looks = GetBehaviour<GridTileLooks>()) return looks->tileInitialPos();
    if (!hasRest_) {
        rest_ = object().position();
        hasRest_ = true;
    }
    return rest_;
}

void TileDip::push(SceneObject* cube) {
    const Vec3 rest = restPosition();
    if (_co.IsRunning()) {
        _co.Stop();
        if (cube) {
            Vec3 p = cube->position();
            cube->SetPosition({p.x, _cubePosY, p.z});
        }
        object().SetPosition(rest);
    }
    _co = StartTask(DipTile(&object(), cube, rest, DURATION, DEPTH));
}

FrameTask DipTile(SceneObject* tile, SceneObject* cube, Vec3 p0, float t, float a) {
    Handle<SceneObject> tileH(tile), cubeH(cube);
    const float pp0y = TileDip::REST_HEIGHT;
    const float pp1y = pp0y - a;
    const Vec3 p1 = p0 + Vec3(0, -a, 0);
    float f = 0;
    while (f < t) {
        // Half a sine period: with t = 0.25, f = 0.125 gives 1, so a depth of 0.1 puts the jelly
        // at 0.45489.
        const float s = std::sin(Clamp01(f / t) * 3.1415927f);
        if (SceneObject* o = tileH.Get()) o->SetPosition(p0 + (p1 - p0) * s);
        if (SceneObject* c = cubeH.Get()) {
            Vec3 p = c->position();
            c->SetPosition({p.x, pp0y + (pp1y - pp0y) * s, p.z});
        }
        co_await WaitFrame();
        // The tile may be gone after the wait, and the frame time is read through it.
        if (!tileH) co_return;
        f += tileH->engine().deltaTime();
    }
    if (SceneObject* o = tileH.Get()) o->SetPosition(p0);
    if (SceneObject* c = cubeH.Get()) {
        Vec3 p = c->position();
        c->SetPosition({p.x, pp0y, p.z});
    }
}

}  // namespace sq
