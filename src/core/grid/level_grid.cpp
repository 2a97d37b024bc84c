// The live board model.
#include "core/grid/level_grid.h"

#include <cassert>

#include "core/grid/grid_entity.h"
#include "core/grid/grid_movement.h"

namespace sq {

// Keeps a cell index of tiles and jellies together with two running goal counts, and builds the
// rules board from that index on demand. Each change to the index takes a cell's share out of the
// counts before the map write and puts it back after, so replacing something cannot count twice.
// Registering or moving by hand only marks the board stale, and board() rebuilds at the next
// question. A landed step goes through MoveInIndex alone, because the board already holds it.
bool LevelGrid::IsGoalCell(Int2 cell) const {
    const GridTile* tile = GetTile(cell);
    return tile && tile->type == LevelEntityType::Goal;
}

bool LevelGrid::FillsGoal(const GridEntity* entity, Int2 cell) const {
    return entity && entity->type == LevelEntityType::Obstacle && IsGoalCell(cell);
}

void LevelGrid::SetTile(Int2 cell, GridTile* tile) {
    if (!tile) return;
    GridEntity* standing = GetEntity(cell);
    // Judged by the old tile, before the map changes. Laying a plain tile over a goal with an
    // obstacle on it lowers both counts by one, and the second test below adds nothing back.
    if (IsGoalCell(cell)) {
        --goals_;
        if (FillsGoal(standing, cell)) --filled_;
    }
    tile->grid = Handle<LevelGrid>(this);
    tile->X = cell.x;
    tile->Y = cell.y;
    tilesMap_.Set(cell, tile);
    boardStale_ = true;
    if (IsGoalCell(cell)) {
        ++goals_;
        if (FillsGoal(standing, cell)) ++filled_;
    }
}

void LevelGrid::SetEntity(Int2 cell, GridEntity* entity) {
    if (!entity) return;
    // The lift is relative to the current position, so registering the same jelly twice would
    // raise it twice.
    entity->object().SetPosition(entity->object().position() + Vec3(0, entity->offsetY, 0));
    if (FillsGoal(GetEntity(cell), cell)) --filled_;
    entity->grid = Handle<LevelGrid>(this);
    entity->X = cell.x;
    entity->Y = cell.y;
    entitiesMap_.Set(cell, entity);
    if (FillsGoal(entity, cell)) ++filled_;
    if (entity->type == LevelEntityType::Player && entity->CanMove() && !player_) player_ = Handle<GridEntity>(entity);
    boardStale_ = true;
}

void LevelGrid::SetEntityPos(Int2 cell, GridEntity* entity) {
    MoveInIndex(cell, entity);
    boardStale_ = true;
}

void LevelGrid::MoveInIndex(Int2 cell, GridEntity* entity) {
    if (!entity) return;
    assert(entity->grid.Get() == this && "SetEntityPos moves a jelly registered on this grid");
    Int2 from = entity->cell();
    if (FillsGoal(GetEntity(from), from)) --filled_;
    // The old cell is emptied before the new one is written, so a move onto the jelly's own cell
    // still leaves it indexed, with filled_ lowered once and raised once.
    entitiesMap_.Empty(from);
    // Jellies step only onto tiles: with room for every tile's cell besides the cells they were built on,
    // stepping onto a new one allocates nothing.
    if (!entityRoom_) entitiesMap_.Reserve(tilesMap_.KeyCount() + entitiesMap_.KeyCount());
    entityRoom_ = true;
    if (FillsGoal(GetEntity(cell), cell)) --filled_;
    entity->X = cell.x;
    entity->Y = cell.y;
    entitiesMap_.Set(cell, entity);
    if (FillsGoal(entity, cell)) ++filled_;
}

void LevelGrid::Clear() {
    tilesMap_.Clear();
    // Must run before the map is cleared, since the map is the way to reach the jellies.
    entitiesMap_.Enumerate([](GridEntity& e) { e.object().SetActive(false); });
    entitiesMap_.Clear();
    entityRoom_ = false;
    goals_ = 0;
    filled_ = 0;
    player_.Reset();
    board_ = PlayBoard{};
    boardStale_ = true;
}

bool LevelGrid::IsBoardPlayer(const GridEntity* entity) const { return entity && player_.Get() == entity; }

size_t LevelGrid::LandedMoves() const {
    const size_t n = board().history().Moves();
    const auto* p = dynamic_cast<const GridMovement*>(player_.Get());
    // The board records a step when it is decided, so during a forward hop the newest move is held
    // back: 5 recorded gives 4 shown. A step back is not subtracted, and the test for zero keeps
    // the unsigned count from wrapping.
    return p && p->isMoving && !p->lastStepWasBack() && n > 0 ? n - 1 : n;
}

size_t LevelGrid::LandedPushes() const {
    const size_t n = board().history().Pushes();
    const auto* p = dynamic_cast<const GridMovement*>(player_.Get());
    return p && p->isMoving && !p->lastStepWasBack() && p->stepPushes() && n > 0 ? n - 1 : n;
}

bool LevelGrid::WinShown() const { return board().IsWon() && LandedMoves() >= board().WonAtMove(); }

PlayBoard& LevelGrid::board() {
    if (!boardStale_) return board_;
    boardStale_ = false;
    std::vector<LevelEntity> entities;
    std::vector<Int2> fixed;
    tilesMap_.Enumerate([&](GridTile& t) { entities.push_back({{t.X, t.Y}, t.type}); });
    const GridEntity* player = player_.Get();
    entitiesMap_.Enumerate([&](GridEntity& e) {
        // Compared by identity, not by type: any other jelly that can move enters the board as an
        // obstacle, even one of type Player.
        if (&e == player) entities.push_back({e.cell(), LevelEntityType::Player});
        else if (e.CanMove()) entities.push_back({e.cell(), LevelEntityType::Obstacle});
        else fixed.push_back(e.cell());
    });
    board_.ReplacePosition(BoardState(entities, fixed));
    return board_;
}

void GridTile::OnDestroyed() {
    // Only sets a flag, so destroying many objects in a row costs no rebuild until the board is
    // asked.
    if (LevelGrid* g = grid.Get()) g->OnRegisteredDestroyed();
}

void GridEntity::OnDestroyed() {
    if (LevelGrid* g = grid.Get()) g->OnRegisteredDestroyed();
}

Vec3 LevelGrid::GridToWorldPoint(Int2 cell) const {
    Vec3 local(size * float(-cell.x), 0.0f, size * float(cell.y));
    return object().TransformPoint(local);
}

CellInfo LevelGrid::Cell(Int2 cell) const {
    CellInfo info;
    info.tile = GetTile(cell) != nullptr;
    if (const GridEntity* e = GetEntity(cell)) info.occupant = e->CanMove() ? Occupant::Movable : Occupant::Fixed;
    return info;
}

}  // namespace sq
