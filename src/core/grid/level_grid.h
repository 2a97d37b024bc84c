// The live board: which tile lies and which jelly stands on each cell, and where a cell is in the world.
// Entries whose object was destroyed count as empty everywhere. The grid owns none of the objects.
#pragma once
#include <cstdint>

#include "core/grid/grid_map.h"
#include "core/level/level.h"
#include "core/rules/move_history.h"
#include "core/rules/move_rule.h"
#include "platform/engine/behaviour.h"

namespace sq {

class GridTile;
class GridEntity;

class LevelGrid : public Behaviour {
public:
    float size = 1;  // distance between neighbouring cell centres, in local units

    // Stores the tile at the cell (replacing any) and sets its grid and cell.
    void SetTile(Int2 cell, GridTile* tile);
    // Registers a jelly at the cell: raises its object by offsetY, sets its grid and cell. Once per jelly.
    void SetEntity(Int2 cell, GridEntity* entity);
    // Moves a registered jelly: empties its old cell (the key stays) and stores it at the new one, replacing
    // whatever was there. Does not check the cell and does not move the object.
    void SetEntityPos(Int2 cell, GridEntity* entity);

    // Null when the cell was never written or its object no longer exists.
    GridTile* GetTile(Int2 cell) const { return tilesMap_.Get(cell); }
    GridTile* GetTile(int32_t x, int32_t y) const { return GetTile(Int2{x, y}); }
    GridEntity* GetEntity(Int2 cell) const { return entitiesMap_.Get(cell); }

    // Every live tile (jelly), columns in the order first written, rows likewise. f must leave the grid alone.
    template <class F>
    void EnumerateTiles(F&& f) const { tilesMap_.Enumerate(f); }
    template <class F>
    void EnumerateEntities(F&& f) const { entitiesMap_.Enumerate(f); }

    // Drops every tile reference; deactivates every live jelly; empties both maps and the move history.
    void Clear();

    // The world position of a cell's centre on the tile plane: local (-x * size, 0, y * size).
    Vec3 GridToWorldPoint(Int2 cell) const;

    // The push rule's view of a cell: a live tile; a live jelly that can move, or one that cannot.
    CellInfo Cell(Int2 cell) const;

    // Goal tiles and how many hold an obstacle jelly, kept as jellies are registered and moved, so a win
    // check needs no walk over the goals. A jelly destroyed while registered is not accounted for.
    int32_t GoalCount() const { return goals_; }
    int32_t FilledGoalCount() const { return filled_; }
    bool AllGoalsFilled() const { return filled_ == goals_; }

    // The player jelly's completed steps on this board.
    MoveHistory moveHistory;

    const GridMap<GridTile>& tilesMap() const { return tilesMap_; }
    const GridMap<GridEntity>& entitiesMap() const { return entitiesMap_; }

private:
    bool IsGoalCell(Int2 cell) const;
    bool FillsGoal(const GridEntity* entity, Int2 cell) const;

    GridMap<GridTile> tilesMap_;
    GridMap<GridEntity> entitiesMap_;
    bool entityRoom_ = false;
    int32_t goals_ = 0;
    int32_t filled_ = 0;
};

}  // namespace sq
