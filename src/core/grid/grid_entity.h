// The grid's two kinds of behaviour: a tile (core part; the board module adds its looks) and a jelly.
#pragma once
#include <cstdint>

#include "core/level/level.h"
#include "platform/engine/behaviour.h"

namespace sq {

class LevelGrid;

class GridTile : public Behaviour {
public:
    Handle<LevelGrid> grid;
    int32_t X = 0;
    int32_t Y = 0;
    LevelEntityType type = LevelEntityType::Tile;  // Tile or Goal

    void OnDestroyed() override;
};

// A jelly on the grid. X and Y are its authoritative cell.
class GridEntity : public Behaviour {
public:
    Handle<LevelGrid> grid;
    int32_t X = 0;
    int32_t Y = 0;
    float offsetY = 0;  // height above the tile plane, in world units
    LevelEntityType type = LevelEntityType::Obstacle;  // Player or Obstacle

    Int2 cell() const { return {X, Y}; }

    void OnDestroyed() override;
    // True for jellies that can be pushed (GridMovement); a plain entity neither blocks a step nor is pushed.
    bool CanMove() const { return canMove_; }

protected:
    bool canMove_ = false;
};

}  // namespace sq
