// A board scene for the builder and feedback tests: the nine shape templates (named after their shape), a goal
// template, and jelly templates wired to the feedback behaviours the way the game's templates are. Sounds and
// hub events are recorded.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/feedback/obstacle_changed_position_trigger.h"
#include "board/feedback/player_cant_move_trigger.h"
#include "board/feedback/trail_effect.h"
#include "board/level_spawner.h"
#include "board/tile_dip.h"
#include "board/tiles/tile_material.h"
#include "core/grid/grid_movement.h"
#include "core/level/board_text.h"
#include "core/managers/game_events.h"
#include "platform/engine/engine.h"

namespace sq::test {

// The on and off colours differ from each other in both body and rim, so a test can tell from
// either which state was written.
inline const Rgba kOnColor{0.2f, 0.9f, 0.3f, 1};
inline const Rgba kOnRim{0.8f, 1, 0.8f, 1};
inline const Rgba kOffColor{0.2f, 0.4f, 1, 1};
inline const Rgba kOffRim{0.7f, 0.8f, 1, 1};

// A parse error marks the test as failed but does not stop it, and the caller gets whatever was
// read so far. ASSERT macros cannot be used here because the function returns a value.
inline std::vector<LevelEntity> Entities(std::string_view text) {
    std::vector<LevelEntity> out;
    std::string error;
    if (!ParseBoardText(text, &out, &error)) ADD_FAILURE() << "bad board text: " << error;
    return out;
}

// Construction sets up the hub, the board and the templates, but no tiles or jellies exist until
// Build is called. The hooks and templates capture this, so a scene must stay where it was
// constructed.
struct BoardScene {
    Engine engine;
    // At 60 frames per second, 6 frames are 0.1 s, which is how the tests turn durations into
    // steps.
    HeadlessLoop loop{engine, 1.0 / 60.0};
    LevelGrid* grid = nullptr;
    LevelSpawner* spawner = nullptr;
    GameEvents* hub = nullptr;
    ObjectTemplate goal, player, obstacle, trail;
    std::vector<SfxID> sounds;
    std::vector<double> soundTimes;
    std::vector<GridEntity*> obstacleReports, cantMoveReports;
    // Read when a jelly is built, so a change has to come before Build.
    float moveTime = 0.15f;

    BoardScene() {
        hub = engine.CreateObject("GameEvents")->AddBehaviour<GameEvents>();
        hub->onObstacleChangedPosition.Add([this](GridEntity* e) { obstacleReports.push_back(e); });
        hub->onEntityCantMove.Add([this](GridEntity* e) { cantMoveReports.push_back(e); });
        SceneObject* root = engine.CreateObject("Board");
        grid = root->AddBehaviour<LevelGrid>();
        spawner = root->AddBehaviour<LevelSpawner>();
        spawner->grid = Handle<LevelGrid>(grid);
        spawner->introScaleCurve = Curve::Linear(0, 1);
        spawner->playSound = Recorder();
        // All shapes get the same four behaviours and differ only in name, so a built tile's shape
        // can be recognised by its name.
        for (int s = 0; s < kTileShapeCount; ++s) {
            TileShape shape = TileShape(s);
            ObjectTemplate t{std::string(TileShapeName(shape)), [](SceneObject& r) {
                                 r.AddBehaviour<GridTile>();
                                 r.AddBehaviour<TileMaterial>();
                                 r.AddBehaviour<GridTileLooks>();
                                 r.AddBehaviour<TileDip>();
                             }};
            spawner->GetTileTemplate(shape) = t;
        }
        goal = {"goal", [](SceneObject&) {}};
        trail = {"trail", [](SceneObject& r) {
                     r.AddBehaviour<TrailObject>();
                     r.AddBehaviour<MeshRenderer>();
                 }};
        player = {"player", [this](SceneObject& r) { BuildJelly(r, LevelEntityType::Player); }};
        obstacle = {"obstacle", [this](SceneObject& r) { BuildJelly(r, LevelEntityType::Obstacle); }};
    }

    // Each hook writes to the same two lists, so sounds from the spawner, the player and the
    // obstacles appear in one common order. Entry i of soundTimes belongs to entry i of sounds.
    SoundHook Recorder() {
        return [this](SfxID id) {
            sounds.push_back(id);
            soundTimes.push_back(engine.time());
        };
    }

    // Runs for each jelly made from the player or obstacle template. Both kinds leave trails,
    // while the other feedback depends on the type: the player reports steps and refusals, an
    // obstacle reports where it landed.
    void BuildJelly(SceneObject& r, LevelEntityType type) {
        auto* m = r.AddBehaviour<GridMovement>();
        m->type = type;
        m->moveTime = moveTime;
        // Jellies stand at the height of a tile at rest.
        m->offsetY = TileDip::REST_HEIGHT;
        r.AddBehaviour<MeshRenderer>();
        auto* effect = r.AddBehaviour<JellyShaderEffect>();
        effect->squashCurve = Curve::Linear(0, 1);
        auto* trailEffect = r.AddBehaviour<TrailEffect>();
        trailEffect->trailTemplate = trail;
        m->onStarted.AddDesigner(trailEffect, &TrailEffect::OnStartedMoving);
        if (type == LevelEntityType::Player) {
            effect->color = {1, 0.3f, 0.5f, 1};
            auto* feedback = r.AddBehaviour<PlayerCantMoveTrigger>();
            feedback->playSound = Recorder();
            m->onMoved.AddDesigner(feedback, &PlayerCantMoveTrigger::OnMoved);
            m->onStuckExtra.AddDesigner(feedback, &PlayerCantMoveTrigger::OnCantMove);
        } else {
            // Every obstacle starts with the on colours, wherever it stands. Those not on a goal
            // get the off colours from the trigger at start-up.
            effect->color = kOnColor;
            effect->fresnelColor = kOnRim;
            auto* glow = r.AddBehaviour<ObstacleChangedPositionTrigger>();
            glow->colorOff = kOffColor;
            glow->colorFresnelOff = kOffRim;
            glow->playSound = Recorder();
            m->onEnded.AddDesigner(glow, &ObstacleChangedPositionTrigger::OnEndedMoving);
        }
    }

    // The board lives in the spawner's grid afterwards; Jelly and Player look it up there.
    void Build(const std::vector<LevelEntity>& entities) {
        Level level;
        level.entities = entities;
        spawner->BuildLevel(level, nullptr, &goal, &player, &obstacle);
    }
    void Build(std::string_view text) { Build(Entities(text)); }

    // Gives null for an empty cell and for an entity that cannot move, as dynamic_cast turns both
    // into null.
    GridMovement* Jelly(Int2 cell) const { return dynamic_cast<GridMovement*>(grid->GetEntity(cell)); }
    // Searches the grid on each call and gives null on a board without a player. With several
    // players the last one enumerated is returned.
    GridMovement* Player() const {
        GridMovement* p = nullptr;
        grid->EnumerateEntities([&](GridEntity& e) {
            if (e.type == LevelEntityType::Player) p = dynamic_cast<GridMovement*>(&e);
        });
        return p;
    }
    // Idle means only that no jelly is moving: dips, fades, squashes and trail marks may still be
    // running. The default limit is 10 s of scene time, and the result has to be checked to notice
    // a timeout.
    bool WaitIdle(int maxFrames = 600) {
        return loop.RunUntil(
            [this] {
                bool idle = true;
                grid->EnumerateEntities([&](GridEntity& e) {
                    if (auto* m = dynamic_cast<GridMovement*>(&e); m && m->isMoving) idle = false;
                });
                return idle;
            },
            maxFrames);
    }
    // Waits for the entrance to finish: every built object at full size.
    void SettleIntro() { loop.Step(120); }
};

// The x scale stands for all three axes, which suits objects that are scaled evenly.
inline float Scale(const SceneObject& o) { return o.localScale().x; }
inline std::string Cell(Int2 c) { return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")"; }

}  // namespace sq::test
