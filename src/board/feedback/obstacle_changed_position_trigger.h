// On the obstacle jelly: after each of its steps, the goal glow on or off (with a sound and a colour fade), the
// tile dip and a squash, and then the hub's onObstacleChangedPosition, which arms the play controller's win check.
// OnEndedMoving is meant for the obstacle's onEnded list.
#pragma once
#include "board/board_sound.h"
#include "board/jelly_shader_effect.h"
#include "core/grid/grid_entity.h"
#include "platform/engine/behaviour.h"

namespace sq {

class ObstacleChangedPositionTrigger : public Behaviour {
public:
    Rgba colorOff{1, 1, 1, 1};         // body colour off a goal
    Rgba colorFresnelOff{1, 1, 1, 1};  // rim colour off a goal
    float time = 0.25f;                // length of a colour fade
    SoundHook playSound;

    void OnCreated() override;
    void BeforeFirstFrame() override;

    void OnEndedMoving(Int2 position);

    bool isOn() const { return _isOn; }
    Rgba colorOn() const { return _colorOn; }
    Rgba colorFresnelOn() const { return _colorFresnelOn; }

private:
    FrameTask StartUp();
    void TurnOn();
    void TurnOff();
    FrameTask fadeColorFromTo(Rgba a, Rgba b, Rgba c, Rgba d, float t);
    FrameTask pushTileCo(GridTile* tile, float t, float a);

    Rgba _colorOn{1, 1, 1, 1};
    Rgba _colorFresnelOn{1, 1, 1, 1};
    GridEntity* _entity = nullptr;
    JellyShaderEffect* _effect = nullptr;
    bool _isOn = false;
};

}  // namespace sq
