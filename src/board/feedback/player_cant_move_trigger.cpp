// The player's step and refusal feedback.
#include "board/feedback/player_cant_move_trigger.h"

#include "board/tile_dip.h"
#include "core/grid/level_grid.h"
#include "core/managers/game_events.h"

namespace sq {

// Turns a jelly's finished or refused step into sound, a tile dip, a squash and a hub event.
// OnCreated looks up the two sibling behaviours once; if one is absent, OnMoved skips the parts
// that need it and still plays the sound.
void PlayerCantMoveTrigger::OnCreated() {
    _entity = GetBehaviour<GridEntity>();
    _effect = GetBehaviour<JellyShaderEffect>();
}

// x is tested before y, so (1, -1) gives MovePerformed; (0, 0) gives no sound.
std::optional<SfxID> PlayerCantMoveTrigger::MoveSound(Int2 d) {
    if (d.x >= 1) return SfxID::MovePerformed;
    if (d.x <= -1) return SfxID::MovePerformedReversed;
    if (d.y >= 1) return SfxID::MovePerformed;
    if (d.y <= -1) return SfxID::MovePerformedReversed;
    return std::nullopt;
}

void PlayerCantMoveTrigger::OnMoved(Int2 direction) {
    if (std::optional<SfxID> sound = MoveSound(direction)) PlaySound(playSound, *sound);
    if (!_entity) return;
    // X and Y are already the new cell.
    if (LevelGrid* board = _entity->grid.Get())
        if (GridTile* tile = board->GetTile(_entity->cell()))
            if (auto* dip = tile->GetBehaviour<TileDip>()) dip->push(&object());
    if (_effect) _effect->Squash();
}

void PlayerCantMoveTrigger::OnCantMove(StuckData stuckData) {
    if (GameEvents* events = GameEvents::Instance()) events->onEntityCantMove.Raise(_entity);
    // Only TooManyObjects has an error sound of its own; other refusals share one.
    PlaySound(playSound, stuckData.stuckType == StuckType::TooManyObjects ? SfxID::ErrorTooManyObjects : SfxID::Error);
}

}  // namespace sq
