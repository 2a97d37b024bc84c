// The play controller: level start, win check, outro and scene changes.
#include "core/play/game.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/input/player_input.h"
#include "core/managers/game_events.h"
#include "core/progression/levels.h"
#include "platform/base/log.h"
#include "platform/engine/engine.h"

namespace sq {

void LevelBounds::Encapsulate(const LevelBounds& other) {
    Vec3 lo = glm::min(min(), other.min());
    Vec3 hi = glm::max(max(), other.max());
    center = (lo + hi) * 0.5f;
    size = hi - lo;
}

// ---- Activation ----

void Game::OnActivated() {
    if (GameEvents* events = GameEvents::Instance(); events && !listening_) {
        events->onObstacleChangedPosition.Add(this, &Game::OnObstacleChangedPosition);
        listening_ = true;
    }
    if (SceneObject* c = confetti.Get()) c->SetActive(false);
    const std::optional<int32_t> own = services.levelIndexOverride ? services.levelIndexOverride() : std::nullopt;
    StartLevel(own ? *own : Levels::LevelIndex());
}

void Game::OnDeactivated() {
    // Only while the hub lives, so tearing down the scene never creates one.
    if (listening_ && GameEvents::Spawned())
        GameEvents::Instance()->onObstacleChangedPosition.Remove(this, &Game::OnObstacleChangedPosition);
    listening_ = false;
}

// ---- Level start ----

void Game::StartLevel(int32_t levelIndex) {
    _levelIndex = levelIndex;
    phase_ = Phase::Playing;
    framedFor_ = {};
    _needsToCheckForGoals = false;
    player_.Reset();

    static const Level kNoLevel;
    Levels* levels = Levels::Instance();
    const Level* chosen = services.levelOverride ? services.levelOverride() : nullptr;
    const Level& level = chosen ? *chosen : levels ? levels->GetLevelByIndex(levelIndex) : kNoLevel;

    TileSkinLook skin = services.activeTileSkin ? services.activeTileSkin() : TileSkinLook{};
    if (services.applySkinColours) services.applySkinColours(skin.backgroundColor, skin.lightColor);

    LevelGrid* board = grid.Get();
    if (LevelBuilder* builder = spawner.Get()) {
        // Level files list their cells in reading order; built in the wave's order, the board sweeps in.
        Level ordered = level;
        OrderForEntranceWave(ordered.entities);
        builder->BuildLevel(ordered, skin.tileTemplate, skin.goalTemplate, skin.playerTemplate,
                            skin.obstacleTemplate);
    }
    if (!board) {
        Log::Error("Game: no level grid in the play scene");
        return;
    }

    board->EnumerateEntities([this](GridEntity& e) {
        if (e.type != LevelEntityType::Player) return;
        auto* movement = dynamic_cast<GridMovement*>(&e);
        if (!movement) return;
        player_ = Handle<GridMovement>(movement);
        if (GestureRecogniser* gestures = gestureRecogniser.Get()) {
            // Through the key input when the jelly has one, so a swipe during a step is queued as a key is.
            if (PlayerInput* keys = movement->object().GetBehaviour<PlayerInput>()) {
                gestures->onSwipeLeft.Add(keys, &PlayerInput::RequestLeft);
                gestures->onSwipeRight.Add(keys, &PlayerInput::RequestRight);
                gestures->onSwipeDown.Add(keys, &PlayerInput::RequestDown);
                gestures->onSwipeUp.Add(keys, &PlayerInput::RequestUp);
            } else {
                gestures->onSwipeLeft.Add(movement, &GridMovement::MoveLeft);
                gestures->onSwipeRight.Add(movement, &GridMovement::MoveRight);
                gestures->onSwipeDown.Add(movement, &GridMovement::MoveDown);
                gestures->onSwipeUp.Add(movement, &GridMovement::MoveUp);
            }
        }
    });
    if (!player_) Log::Error(Log::Format("Game: level {0} has no player jelly", {std::to_string(levelIndex + 1)}));

    _goals.clear();
    _levelBounds = LevelBounds{};
    board->EnumerateTiles([this, board](GridTile& tile) {
        _levelBounds.Encapsulate(LevelBounds{tile.object().position() + Vec3(0, -0.5f, 0), Vec3(1, 1, 1)});
        if (tile.type != LevelEntityType::Goal) return;
        Goal goal{Int2{tile.X, tile.Y}, {}};
        GridEntity* on = board->GetEntity(goal.pos);
        if (on && on->type == LevelEntityType::Obstacle) goal.entity = Handle<GridEntity>(on);
        _goals.push_back(std::move(goal));
    });

    FrameCamera(level);

    levelSet_ = services.levelSet ? services.levelSet() : std::string();
    Log::Notice(Log::Format("Level {0} started{1}", {std::to_string(levelIndex + 1), SetSuffix()}));
    if (GameEvents* events = GameEvents::Instance()) {
        events->levelSet = levelSet_;
        events->onLevelStarted.Raise(levelIndex);
    }
}

void Game::FrameCamera(const Level& level) {
    GridMovement* p = player_.Get();
    if (SceneObject* marker = cameraTarget.Get(); marker && p) marker->SetPosition(p->object().position());
    CameraRig* rig = virtualCamera.get();
    if (!rig) return;
    if (const BoardScreen screen = rig->screen(); screen.known()) {
        FrameToScreen(screen);
        return;
    }
    const Vec3 size = _levelBounds.size;
    const float width = std::sqrt(size.x * size.x + size.z * size.z);
    const float distance = width / (2.0f * std::tan(rig->fieldOfView() * 0.5f * 0.017453292f));
    const Vec3 center = _levelBounds.center;
    Vec3 placed = center - rig->forward() * distance * level.distanceMultiplier;
    placed.x = center.x;
    rig->SetPosition(placed);
    rig->Follow(p ? &p->object() : nullptr);
    if (rig->hasFraming()) rig->SetCameraDistance(distance * level.distanceMultiplier);
}

void Game::FrameToScreen(const BoardScreen& screen) {
    CameraRig* rig = virtualCamera.get();
    if (!rig) return;
    framedFor_ = screen;
    // A board that fits is framed whole and centred in the free part of the screen, and stays put; only a
    // board too big for the screen follows the player. The box reaches up to the jellies' tops.
    GridMovement* p = player_.Get();
    Vec3 hi = _levelBounds.max();
    hi.y += 1.0f;
    const Vec3 focus = p ? p->object().position() : _levelBounds.center;
    const BoardView view = FrameBoard(_levelBounds.min(), hi, rig->forward(), rig->fieldOfView(), screen, focus);
    rig->SetPosition(view.position);
    rig->Follow(view.fits || !p ? nullptr : &p->object());
    if (rig->hasFraming()) rig->SetCameraDistance(view.distance);
}

// ---- Win check ----

void Game::OnObstacleChangedPosition(GridEntity* entity) {
    // A step taken back by undo only returns to a position already played; the start may have every goal
    // covered, and undoing the first push must not win it.
    if (auto* m = dynamic_cast<GridMovement*>(entity); m && m->lastStepWasBack()) return;
    _needsToCheckForGoals = true;
}

void Game::EachFrame() {
    // A resized or turned window frames the board again.
    if (phase_ == Phase::Playing && framedFor_.known())
        if (CameraRig* rig = virtualCamera.get())
            if (const BoardScreen screen = rig->screen(); screen.known() && !(screen == framedFor_))
                FrameToScreen(screen);
    if (!_needsToCheckForGoals) return;
    LevelGrid* board = grid.Get();
    // The goals' jellies as the scene shows them; whether that wins is the board's to say.
    for (Goal& goal : _goals) {
        GridEntity* e = board ? board->GetEntity(goal.pos) : nullptr;
        if (e && e->type == LevelEntityType::Obstacle) goal.entity = Handle<GridEntity>(e);
        else goal.entity.Reset();
    }
    if (board && board->WinShown()) FinishLevel(true);
    // Won on the board by a step the scene has yet to land (a request decided before this check): look again
    // once it has.
    _needsToCheckForGoals = board && board->board().IsWon() && !board->WinShown();
}

void Game::FinishLevel(bool) {
    // The keys still reach the player after a win; a second win would play a second outro and open the panel
    // twice, so only the first one counts.
    if (phase_ != Phase::Playing) return;
    phase_ = Phase::Finishing;
    if (services.setHudInteractable) services.setHudInteractable(false);
    if (GestureRecogniser* gestures = gestureRecogniser.Get()) gestures->SetEnabled(false);
    // The jellies leap away now; a key step would drag the player back down mid-leap.
    if (GridMovement* p = player_.Get())
        if (PlayerInput* keys = p->object().GetBehaviour<PlayerInput>()) keys->SetEnabled(false);
    StartTask(WinSequence());
}

FrameTask Game::OutroSound() {
    co_await WaitSeconds(1.0);
    if (services.playOutroSound) services.playOutroSound();
}

FrameTask Game::WinSequence() {
    StartTask(OutroSound());
    int32_t MinX = 1000, MinY = 1000, MaxX = -1000, MaxY = -1000, CenterX = -1000;
    if (debugOutro) engine().SetTimeScale(0.1f);

    LevelGrid* board = grid.Get();
    LevelBuilder* builder = spawner.Get();
    auto extend = [&](int32_t x, int32_t y) {
        MinX = std::min(MinX, x);
        MinY = std::min(MinY, y);
        MaxX = std::max(MaxX, x);
        MaxY = std::max(MaxY, y);
    };
    if (board) {
        board->EnumerateTiles([&](GridTile& t) { extend(t.X, t.Y); });
        board->EnumerateEntities([&](GridEntity& e) { extend(e.X, e.Y); });
    }
    CenterX = (MaxX - MinX) / 2;  // half the range, as the intro's wave uses

    float MaxT = 0;
    if (virtualCamera) virtualCamera->Follow(nullptr);
    std::vector<Handle<SceneObject>> jellies;
    if (board)
        board->EnumerateEntities([&](GridEntity& e) {
            MaxT = std::max(MaxT, 1.5f + float(MaxY + std::abs(CenterX - e.X) - e.Y) * 0.05f);
            jellies.emplace_back(&e.object());
        });
    if (builder)
        for (auto& j : jellies)
            if (SceneObject* o = j.Get()) StartTask(builder->waitAndAnimateOutro(0, 1.5f, o));
    const float jellyPart = MaxT * 0.5f;
    co_await WaitSeconds(jellyPart);

    MaxT = 0;
    struct TileOut {
        Handle<SceneObject> target;
        float delay;
    };
    std::vector<TileOut> tiles;
    if (board && builder)
        board->EnumerateTiles([&](GridTile& t) {
            float delay = float(MaxY + std::abs(CenterX - t.X) - t.Y) * 0.05f;
            MaxT = std::max(MaxT, delay + 0.75f);
            tiles.push_back({Handle<SceneObject>(builder->OutroTarget(t)), delay});
        });
    if (builder)
        for (auto& t : tiles)
            if (SceneObject* o = t.target.Get()) StartTask(builder->waitAndAnimateOutro2(t.delay, 0.75f, o));
    outroLength_ = jellyPart + MaxT;
    co_await WaitSeconds(MaxT);

    if (debugOutro) engine().SetTimeScale(1.0f);
    phase_ = Phase::Finished;
    Log::Notice(Log::Format("Level {0} completed{1}", {std::to_string(_levelIndex + 1), SetSuffix()}));
    if (GameEvents* events = GameEvents::Instance()) {
        events->levelSet = levelSet_;
        events->onLevelCompleted.Raise(_levelIndex);
    }
    if (services.showPanel) services.showPanel(kLevelCompletedPanel);
    if (SceneObject* c = confetti.Get()) c->SetActive(true);
}

// ---- Scene changes ----

void Game::LoadScene(int32_t buildIndex) {
    if (services.loadScene) services.loadScene(buildIndex);
    else engine().LoadScene(buildIndex);
}

void Game::MoveToNextLevel() { LoadScene(kPlayScene); }

std::string Game::SetSuffix() const { return levelSet_.empty() ? std::string() : " (" + levelSet_ + ")"; }

void Game::ReloadThisLevel() {
    // The level on the board, by the number it is known by where it comes from.
    if (GameEvents* events = GameEvents::Instance()) {
        events->levelSet = levelSet_;
        events->onLevelRestarted.Raise(_levelIndex);
    }
    LoadScene(kPlayScene);
}

void Game::ReloadPreviousLevel() {
    // Going back from the first level stays on it rather than storing -1.
    Levels::SetLevelIndex(std::max(0, Levels::LevelIndex() - 1));
    if (GameEvents* events = GameEvents::Instance()) events->onLevelRestarted.Raise(Levels::LevelIndex());
    LoadScene(kPlayScene);
}

void Game::MoveToMainMenu() { LoadScene(kMenuScene); }

}  // namespace sq
