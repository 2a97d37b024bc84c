// The dip a tile makes under a jelly that lands on it: the tile sinks and springs back over 0.25 s, carrying the
// jelly, whose height during and after the dip is absolute (0.55489 at rest). One tracked dip per tile; a new
// push cuts a running one short and starts over.
#pragma once
#include "platform/engine/behaviour.h"

namespace sq {

class TileDip : public Behaviour {
public:
    static constexpr float REST_HEIGHT = 0.55489f;  // the jelly's height on a tile at rest
    static constexpr float DEPTH = 0.1f;
    static constexpr float DURATION = 0.25f;

    // Starts the dip of this tile, carrying `cube` (the jelly standing on it).
    void push(SceneObject* cube);
    bool dipping() const { return _co.IsRunning(); }
    // The tile's rest position: where its face coordinates were set, else where it stood at the first dip.
    Vec3 restPosition();

private:
    TaskHandle _co;
    float _cubePosY = 0;  // nothing writes it; a cut-short dip's first step covers it at once
    bool hasRest_ = false;
    Vec3 rest_{0, 0, 0};
};

// The dip itself, from p0: the tile to p0 - (0, a, 0) and back along sin(pi f / t), the jelly likewise from
// REST_HEIGHT. Runs on whichever behaviour starts it; the obstacle's own dip is started untracked.
FrameTask DipTile(SceneObject* tile, SceneObject* cube, Vec3 p0, float t, float a);

}  // namespace sq
