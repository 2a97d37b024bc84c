// The level's board in the scene: its authoritative board (play_board.h), which decides, records and undoes
// steps, and the index from cells to the scene objects that show it (which tile lies and which jelly stands on
// each cell, as the animations have got so far), and where a cell is in the world. Index entries whose object
// was destroyed count as empty everywhere. The grid owns none of the objects.
#pragma once
#include <cstdint>

#include "core/grid/grid_map.h"
#include "core/level/level.h"
#include "core/rules/move_history.h"
#include "core/rules/move_rule.h"
#include "core/rules/play_board.h"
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
    // Moves a registered jelly by hand: empties its old cell (the key stays) and stores it at the new one,
    // replacing whatever was there. Does not check the cell and does not move the object. The board is made
    // again from the index before it is next asked.
    void SetEntityPos(Int2 cell, GridEntity* entity);
    // The same for a step the board decided, once its animation has landed; the board already holds it.
    void StepLanded(Int2 cell, GridEntity* entity) { MoveInIndex(cell, entity); }

    // Null when the cell was never written or its object no longer exists.
    GridTile* GetTile(Int2 cell) const { return tilesMap_.Get(cell); }
    GridTile* GetTile(int32_t x, int32_t y) const { return GetTile(Int2{x, y}); }
    GridEntity* GetEntity(Int2 cell) const { return entitiesMap_.Get(cell); }

    // Every live tile (jelly), columns in the order first written, rows likewise. f must leave the grid alone.
    template <class F>
    void EnumerateTiles(F&& f) const { tilesMap_.Enumerate(f); }
    template <class F>
    void EnumerateEntities(F&& f) const { entitiesMap_.Enumerate(f); }

    // Drops every tile reference; deactivates every live jelly; empties both maps and the board.
    void Clear();

    // The authoritative board, made from the tiles and jellies registered here (again after one is registered
    // or destroyed, keeping the record). Its player is the first player jelly registered.
    PlayBoard& board();
    const PlayBoard& board() const { return const_cast<LevelGrid*>(this)->board(); }
    // The board as it stands, or null when it is to be made again (a registered object went away): what
    // follows a step's end may not rebuild it half-way through a teardown.
    PlayBoard* currentBoard() { return boardStale_ ? nullptr : &board_; }
    // The board's record as far as the scene shows it: a step decided and still hopping is not counted yet.
    size_t LandedMoves() const;
    size_t LandedPushes() const;
    // The board is won and the winning step has landed: what the play controller ends the level on.
    bool WinShown() const;
    // Whether this jelly is the one the board steers.
    bool IsBoardPlayer(const GridEntity* entity) const;
    // A registered tile or jelly is going away: the board is made again from what is left.
    void OnRegisteredDestroyed() { boardStale_ = true; }

    // The world position of a cell's centre on the tile plane: local (-x * size, 0, y * size).
    Vec3 GridToWorldPoint(Int2 cell) const;

    // The push rule's view of a cell as the scene shows it: a live tile; a live jelly that can move, or one
    // that cannot.
    CellInfo Cell(Int2 cell) const;

    // Goal tiles and how many hold an obstacle jelly, kept as jellies are registered and moved, so a win
    // check needs no walk over the goals. A jelly destroyed while registered is not accounted for.
    int32_t GoalCount() const { return goals_; }
    int32_t FilledGoalCount() const { return filled_; }
    bool AllGoalsFilled() const { return filled_ == goals_; }

    const GridMap<GridTile>& tilesMap() const { return tilesMap_; }
    const GridMap<GridEntity>& entitiesMap() const { return entitiesMap_; }

private:
    void MoveInIndex(Int2 cell, GridEntity* entity);
    bool IsGoalCell(Int2 cell) const;
    bool FillsGoal(const GridEntity* entity, Int2 cell) const;

    GridMap<GridTile> tilesMap_;
    GridMap<GridEntity> entitiesMap_;
    PlayBoard board_;
    bool boardStale_ = true;
    Handle<GridEntity> player_;
    bool entityRoom_ = false;
    int32_t goals_ = 0;
    int32_t filled_ = 0;
};

}  // namespace sq
