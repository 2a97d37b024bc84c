// The live board model.
#include "core/grid/level_grid.h"

#include <cassert>

#include "core/grid/grid_entity.h"

namespace sq {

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
    if (IsGoalCell(cell)) {
        --goals_;
        if (FillsGoal(standing, cell)) --filled_;
    }
    tile->grid = Handle<LevelGrid>(this);
    tile->X = cell.x;
    tile->Y = cell.y;
    tilesMap_.Set(cell, tile);
    if (IsGoalCell(cell)) {
        ++goals_;
        if (FillsGoal(standing, cell)) ++filled_;
    }
}

void LevelGrid::SetEntity(Int2 cell, GridEntity* entity) {
    if (!entity) return;
    entity->object().SetPosition(entity->object().position() + Vec3(0, entity->offsetY, 0));
    if (FillsGoal(GetEntity(cell), cell)) --filled_;
    entity->grid = Handle<LevelGrid>(this);
    entity->X = cell.x;
    entity->Y = cell.y;
    entitiesMap_.Set(cell, entity);
    if (FillsGoal(entity, cell)) ++filled_;
}

void LevelGrid::SetEntityPos(Int2 cell, GridEntity* entity) {
    if (!entity) return;
    assert(entity->grid.Get() == this && "SetEntityPos moves a jelly registered on this grid");
    Int2 from = entity->cell();
    if (FillsGoal(GetEntity(from), from)) --filled_;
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
    entitiesMap_.Enumerate([](GridEntity& e) { e.object().SetActive(false); });
    entitiesMap_.Clear();
    entityRoom_ = false;
    goals_ = 0;
    filled_ = 0;
    moveHistory.Clear();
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
