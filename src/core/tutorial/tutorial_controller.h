// The first-level tutorial: on level 0, until it has been finished once, it takes the swipes away, points at
// the player jelly and then at the goal with hints, steps the player jelly once itself, and hands control back
// with the hand shown until the player has pushed the obstacle jelly.
//
// Whether it was finished lives outside the puzzle core (the settings record), reached through two hooks; the
// one that marks it finished must get the flag to storage, so a player who quits afterwards never sees it again.
#pragma once
#include <cstdint>
#include <functional>

#include "core/grid/grid_movement.h"
#include "core/grid/level_grid.h"
#include "core/input/gesture_recogniser.h"
#include "core/tutorial/tutorial_view.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/listener_list.h"

namespace sq {

class TutorialController : public Behaviour {
public:
    static constexpr const char* textTutorial1_Hint1 = "You control the orange jelly";
    static constexpr const char* textTutorial1_Hint2 = "Swipe the orange jelly in the direction you want it to move";
    static constexpr const char* textTutorial1_Hint3 = "Now swipe again to push the purple jelly to target";
    static constexpr const char* textTutorial1_Hint4 = "Try It";
    static constexpr int32_t kTutorialNumber = 1;  // what the hub's tutorial lists carry

    // Designer-set.
    Handle<GestureRecogniser> gestures;
    Handle<LevelGrid> grid;  // the level builder's board
    Handle<TutorialView> view;
    float timeDemoExtended = 5;  // seconds the arrow and mask rest on the player jelly
    float timeDemo = 5;          // seconds they rest on the goal tile
    float timeDelay = 1;         // seconds between the other steps

    // Other ways of moving the player that the play scene offers (taps on the board and the like), held back
    // with the swipes. May be empty.
    std::function<void(bool enabled)> setOtherInputEnabled;

    // The completion flag. Empty hooks: never completed, and finishing stores nothing.
    std::function<bool()> isCompleted;
    std::function<void()> markCompleted;

    // Where a run is: -1 before it starts, 0 to 10 while it runs, 11 once finished.
    static constexpr int32_t kFinished = 11;
    int32_t step() const { return step_; }
    bool running() const { return step_ >= 0 && step_ < kFinished; }
    // Whether a level start on levelIndex would run the script.
    bool WillRunOn(int32_t levelIndex) const;
    bool handShown() const { return handShown_; }

    // Hub listener, added when created and kept for the controller's life.
    void OnLevelStarted(int32_t levelIndex);
    // Places the mask over worldPosition and fades its opacity from `from` to `to` over t scaled seconds
    // (with back, out to `to` and back to `from`).
    FrameTask showMaskAtCo(Vec3 worldPosition, float from, float to, float t, bool back);

    void OnCreated() override;
    void OnDeactivated() override;

private:
    FrameTask StartTutorial1Co();
    void Finish();
    void RemoveRunListeners();
    void SetHand(bool visible);

    Handle<GridMovement> playerJelly;
    Handle<GridMovement> obstacleJelly;
    Handle<GridTile> targetEntity;
    bool isDragging = false;
    bool isLevelCompleted = false;
    ListenerId onDragBegin = 0, onDragEnd = 0, onMoved = 0;
    Handle<GestureRecogniser> listenedGestures_;
    Handle<GridMovement> listenedObstacle_;
    int32_t step_ = -1;
    bool handShown_ = false;
};

}  // namespace sq
