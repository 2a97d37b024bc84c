// What the play controller needs from the board builder: build a level's scene objects into the grid, and the two
// level-end animations, which run as frame tasks on whichever behaviour starts them. The board module implements
// it; the play controller only sees this, so its rules run headless.
#pragma once
#include "core/grid/grid_entity.h"
#include "core/level/level.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/object_template.h"

namespace sq {

class LevelBuilder : public Behaviour {
public:
    // Clears the grid, builds one object per entity from the templates, registers tiles and jellies and starts
    // their grow-in. A null template skips the entities it would have built.
    virtual void BuildLevel(const Level& level, const ObjectTemplate* tileDefault, const ObjectTemplate* tileGoal,
                            const ObjectTemplate* entityPlayer, const ObjectTemplate* entityObstacle) = 0;
    // The jelly's leap away: after delay, a 0.4 s pause, then t seconds of rising.
    virtual FrameTask waitAndAnimateOutro(float delay, float t, SceneObject* go) = 0;
    // The shrink-out: after delay, t seconds from full size to nothing.
    virtual FrameTask waitAndAnimateOutro2(float delay, float t, SceneObject* go) = 0;
    // What a tile's shrink-out animates: its goal object when it has one, else the tile's own object.
    virtual SceneObject* OutroTarget(GridTile& tile) { return &tile.object(); }
};

}  // namespace sq
