// The obstacle's goal glow and its report to the hub.
#include "board/feedback/obstacle_changed_position_trigger.h"

#include "board/tile_dip.h"
#include "core/grid/level_grid.h"
#include "core/managers/game_events.h"
#include "platform/engine/engine.h"

namespace sq {

namespace {
Rgba LerpColor(Rgba a, Rgba b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}
}  // namespace

void ObstacleChangedPositionTrigger::OnCreated() {
    _entity = GetBehaviour<GridEntity>();
    _effect = GetBehaviour<JellyShaderEffect>();
}

void ObstacleChangedPositionTrigger::BeforeFirstFrame() { StartTask(StartUp()); }

FrameTask ObstacleChangedPositionTrigger::StartUp() {
    if (_effect) {
        _colorOn = _effect->color;
        _colorFresnelOn = _effect->fresnelColor;
    }
    if (!_entity) co_return;
    if (!_entity->grid) co_await WaitUntil([this] { return bool(_entity->grid); });
    GridTile* tile = _entity->grid->GetTile(_entity->cell());
    // The state the obstacle is built in: no fade and no sound.
    _isOn = tile && tile->type == LevelEntityType::Goal;
    if (_effect) {
        _effect->color = _isOn ? _colorOn : colorOff;
        _effect->fresnelColor = _isOn ? _colorFresnelOn : colorFresnelOff;
    }
}

void ObstacleChangedPositionTrigger::OnEndedMoving(Int2 position) {
    LevelGrid* board = _entity ? _entity->grid.Get() : nullptr;
    GridTile* tile = board ? board->GetTile(position) : nullptr;
    if (tile) {
        if (tile->type == LevelEntityType::Goal) TurnOn();
        else TurnOff();
        StartTask(pushTileCo(tile, 0.25f, 0.1f));
        if (_effect) _effect->Squash();
    } else {
        TurnOff();
    }
    if (GameEvents* events = GameEvents::Instance()) events->onObstacleChangedPosition.Raise(_entity);
}

void ObstacleChangedPositionTrigger::TurnOn() {
    if (_isOn) return;
    PlaySound(playSound, SfxID::TargetLocked);
    StartTask(fadeColorFromTo(colorOff, _colorOn, colorFresnelOff, _colorFresnelOn, time));
    _isOn = true;
}

void ObstacleChangedPositionTrigger::TurnOff() {
    if (!_isOn) return;
    PlaySound(playSound, SfxID::TargetUnlocked);
    StartTask(fadeColorFromTo(_colorOn, colorOff, _colorFresnelOn, colorFresnelOff, time));
    _isOn = false;
}

FrameTask ObstacleChangedPositionTrigger::fadeColorFromTo(Rgba a, Rgba b, Rgba c, Rgba d, float t) {
    // Always from the fixed colour a: fades are never cancelled, and the newest one, finishing last, wins.
    float f = 0;
    while (f < t) {
        const float u = Clamp01(f / t);
        if (_effect) {
            _effect->color = LerpColor(a, b, u);
            _effect->fresnelColor = LerpColor(c, d, u);
        }
        co_await WaitFrame();
        f += engine().deltaTime();
    }
    if (_effect) {
        _effect->color = b;
        _effect->fresnelColor = d;
    }
}

FrameTask ObstacleChangedPositionTrigger::pushTileCo(GridTile* tile, float t, float a) {
    // Not tracked by the tile, so the player's dip can overlap it; from the tile's rest, not from where it is now:
    // a dip begun mid-dip would end there and leave the tile sunk.
    TileDip* dip = tile->GetBehaviour<TileDip>();
    return DipTile(&tile->object(), &object(), dip ? dip->restPosition() : tile->object().position(), t, a);
}

}  // namespace sq
