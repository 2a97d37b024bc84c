// On the player jelly: a completed step plays the move sound by direction, dips the tile under the jelly and
// squashes it; a refused step raises the hub's onEntityCantMove and plays an error sound. OnMoved is meant for the
// player's onMoved list, OnCantMove for its onStuckExtra.
#pragma once
#include <optional>

#include "board/board_sound.h"
#include "board/jelly_shader_effect.h"
#include "core/grid/grid_movement.h"
#include "platform/engine/behaviour.h"

namespace sq {

class PlayerCantMoveTrigger : public Behaviour {
public:
    SoundHook playSound;

    void OnCreated() override;
    void OnMoved(Int2 direction);
    void OnCantMove(StuckData stuckData);

    // The sound a completed step in this direction plays, if any.
    static std::optional<SfxID> MoveSound(Int2 direction);

private:
    GridEntity* _entity = nullptr;
    JellyShaderEffect* _effect = nullptr;
};

}  // namespace sq
