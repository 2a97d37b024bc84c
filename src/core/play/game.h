// The play controller: builds the current level with the active skin, wires the swipes to the player jelly,
// frames the camera, checks for the win after every obstacle move and plays the outro, and offers the scene
// changes the screens use. There is no lose condition.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/grid/grid_movement.h"
#include "core/grid/level_grid.h"
#include "core/input/gesture_recogniser.h"
#include "core/managers/singleton_component.h"
#include "core/play/level_builder.h"
#include "core/play/play_services.h"

namespace sq {

// One goal tile and the obstacle found on it at the last check.
struct Goal {
    Int2 pos;
    Handle<GridEntity> entity;
};

// An axis-aligned box by centre and size.
struct LevelBounds {
    Vec3 center{0, 0, 0};
    Vec3 size{0, 0, 0};
    Vec3 min() const { return center - size * 0.5f; }
    Vec3 max() const { return center + size * 0.5f; }
    void Encapsulate(const LevelBounds& other);
};

class Game : public SingletonComponent<Game> {
public:
    static constexpr const char* kTypeName = "Game";
    static constexpr const char* kLevelCompletedPanel = "Panel-LevelCompleted";
    static constexpr int32_t kMenuScene = 0;
    static constexpr int32_t kPlayScene = 1;

    enum class Phase : int32_t { Playing = 0, Finishing = 1, Finished = 2 };

    Handle<LevelGrid> grid;
    Handle<LevelBuilder> spawner;
    Handle<SceneObject> cameraTarget;
    std::shared_ptr<CameraRig> virtualCamera;
    Handle<GestureRecogniser> gestureRecogniser;
    Handle<SceneObject> confetti;
    bool debugOutro = false;  // plays the win outro at a tenth of normal speed
    PlayServices services;    // skin, background, HUD, panels, transitions, sound

    void OnActivated() override;
    void OnDeactivated() override;
    void EachFrame() override;  // the win check, armed by an obstacle move

    // Builds and starts the level; called on activation with the stored current level.
    void StartLevel(int32_t levelIndex);
    // Hub listener: an obstacle jelly finished a step, so check the goals next frame.
    void OnObstacleChangedPosition(GridEntity* entity);
    // Ends the level: HUD and swipes off, then the win sequence. Only the first call of a level counts.
    void FinishLevel(bool success);

    void MoveToNextLevel();      // the level-completed screen advanced the index already
    void ReloadThisLevel();
    void ReloadPreviousLevel();  // never below level 0
    void MoveToMainMenu();

    Phase phase() const { return phase_; }
    int32_t levelIndex() const { return _levelIndex; }
    const std::vector<Goal>& goals() const { return _goals; }
    const LevelBounds& levelBounds() const { return _levelBounds; }
    GridMovement* player() const { return player_.Get(); }
    // Seconds from the win to the level-completed screen, known once the win sequence has started.
    float outroLength() const { return outroLength_; }

private:
    FrameTask WinSequence();
    FrameTask OutroSound();
    void FrameCamera(const Level& level);
    void FrameToScreen(const BoardScreen& screen);
    void LoadScene(int32_t buildIndex);

    std::vector<Goal> _goals;
    int32_t _levelIndex = 0;
    LevelBounds _levelBounds;
    BoardScreen framedFor_;  // the screen the camera was last framed for
    bool _needsToCheckForGoals = false;
    bool listening_ = false;
    Phase phase_ = Phase::Playing;
    Handle<GridMovement> player_;
    float outroLength_ = 0;
    std::string levelSet_;  // PlayServices::levelSet at the level's start
    std::string SetSuffix() const;  // " (daily)", " (collection.<id>)" or nothing, for the log lines
};

}  // namespace sq
