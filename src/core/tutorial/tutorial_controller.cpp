// The first-level tutorial's script, step by step.
#include "core/tutorial/tutorial_controller.h"

#include <algorithm>
#include <cmath>

#include "core/input/player_input.h"
#include "core/managers/game_events.h"
#include "platform/base/log.h"
#include "platform/engine/engine.h"

namespace sq {

void TutorialController::OnCreated() {
    // Before the play controller starts the level, so level 0's start is heard. Never removed: the hub skips a
    // listener whose behaviour is gone.
    if (GameEvents* events = GameEvents::Instance()) events->onLevelStarted.Add(this, &TutorialController::OnLevelStarted);
}

void TutorialController::OnDeactivated() {
    // The run's task stops with the object; its listeners must not outlive it.
    RemoveRunListeners();
}

bool TutorialController::WillRunOn(int32_t levelIndex) const {
    return levelIndex == 0 && !running() && isActiveAndEnabled() && !(isCompleted && isCompleted());
}

void TutorialController::OnLevelStarted(int32_t levelIndex) {
    if (!WillRunOn(levelIndex)) return;
    StartTask(StartTutorial1Co());
}

FrameTask TutorialController::showMaskAtCo(Vec3 worldPosition, float from, float to, float t, bool back) {
    TutorialView* v = view.Get();
    if (!v) co_return;
    v->PlaceMask(worldPosition);
    float f = 0;
    while (f < t) {
        float u = std::clamp(f / t, 0.0f, 1.0f);
        if (back) u = std::sin(3.14159265f * u);
        if (TutorialView* live = view.Get()) live->SetMaskOpacity(from + (to - from) * u);
        co_await WaitFrame();
        f += engine().deltaTime();
    }
    if (TutorialView* live = view.Get()) live->SetMaskOpacity(back ? from : to);
}

void TutorialController::SetHand(bool visible) {
    if (handShown_ == visible) return;
    handShown_ = visible;
    if (TutorialView* v = view.Get()) v->SetHandVisible(visible);
}

FrameTask TutorialController::StartTutorial1Co() {
    // Step 0: who is who on the board.
    step_ = 0;
    playerJelly.Reset();
    obstacleJelly.Reset();
    targetEntity.Reset();
    if (LevelGrid* board = grid.Get()) {
        board->EnumerateEntities([this](GridEntity& e) {
            auto* m = dynamic_cast<GridMovement*>(&e);
            if (!m) return;
            if (e.type == LevelEntityType::Player) playerJelly = Handle<GridMovement>(m);
            if (e.type == LevelEntityType::Obstacle) obstacleJelly = Handle<GridMovement>(m);
        });
        board->EnumerateTiles([this](GridTile& t) {
            if (t.type == LevelEntityType::Goal) targetEntity = Handle<GridTile>(&t);
        });
    }
    // Without a jelly to steer and one to push the script cannot end; leave the level to the player.
    if (!playerJelly || !obstacleJelly) {
        Log::Error("Tutorial: level 1 needs a player jelly and an obstacle jelly; skipping the tutorial");
        step_ = -1;
        co_return;
    }
    if (GameEvents* events = GameEvents::Instance()) events->onTutorialStarted.Raise(kTutorialNumber);
    if (GestureRecogniser* g = gestures.Get()) g->SetEnabled(false);
    // The keys steer too; a key step during the script would break the demonstration.
    PlayerInput* keys = playerJelly->object().GetBehaviour<PlayerInput>();
    const bool keysWereOn = keys && keys->enabled();
    Handle<PlayerInput> keysRef(keys);
    if (keys) keys->SetEnabled(false);
    if (setOtherInputEnabled) setOtherInputEnabled(false);
    handShown_ = false;
    if (TutorialView* v = view.Get()) {
        v->HideArrow();
        v->SetHandVisible(false);
        v->SetMaskActive(false);
        v->ShowHint(textTutorial1_Hint1);
    }
    co_await WaitSeconds(timeDelay);

    // Step 1: the player jelly in the spotlight.
    step_ = 1;
    Vec3 playerPos = playerJelly ? playerJelly->object().position() : Vec3(0);
    if (TutorialView* v = view.Get()) {
        v->PointArrowAt(playerPos);
        v->SetMaskActive(true);
    }
    StartTask(showMaskAtCo(playerPos, 0, 1, 0.25f, false));
    co_await WaitSeconds(timeDemoExtended);

    // Step 2.
    step_ = 2;
    StartTask(showMaskAtCo(playerPos, 1, 0, 0.25f, false));
    if (TutorialView* v = view.Get()) {
        v->HideArrow();
        v->HideHint();
    }
    co_await WaitSeconds(timeDelay);

    // Step 3: the hand mimes a swipe.
    step_ = 3;
    if (TutorialView* v = view.Get()) v->PlaceHandAt(playerPos);
    SetHand(true);
    if (TutorialView* v = view.Get()) v->ShowHint(textTutorial1_Hint2);
    co_await WaitSeconds(1.7);

    // Step 4: the demonstration, a real move with all its feedback: one step to x + 1, the screen's right.
    step_ = 4;
    if (GridMovement* p = playerJelly.Get()) p->MoveLeft();
    co_await WaitSeconds(0.7);
    // The demonstration was the tutorial's step, not the player's: it is not counted, kept as a best result or
    // offered to undo. Its record is dropped once the step has ended (it is written a frame after the animation).
    while (playerJelly && playerJelly->isMoving) co_await WaitFrame();
    co_await WaitFrame();
    if (LevelGrid* board = grid.Get()) board->board().ForgetHistory();

    // Step 5.
    step_ = 5;
    SetHand(false);
    if (TutorialView* v = view.Get()) v->HideHint();
    co_await WaitSeconds(timeDelay);

    // Step 6: the goal in the spotlight.
    step_ = 6;
    Vec3 targetPos = targetEntity ? targetEntity->object().position() : playerPos;
    if (TutorialView* v = view.Get()) {
        v->PointArrowAt(targetPos);
        v->ShowHint(textTutorial1_Hint3);
    }
    StartTask(showMaskAtCo(targetPos, 0, 1, 0.25f, false));
    co_await WaitSeconds(timeDemo);

    // Step 7.
    step_ = 7;
    if (TutorialView* v = view.Get()) {
        v->HideArrow();
        v->HideHint();
    }
    co_await WaitSeconds(timeDelay);

    // Step 8: over to the player.
    step_ = 8;
    StartTask(showMaskAtCo(targetPos, 1, 0, 0.25f, false));
    if (TutorialView* v = view.Get(); v && playerJelly) v->PlaceHandAt(playerJelly->object().position());
    SetHand(true);
    if (TutorialView* v = view.Get()) {
        v->ShowHint(textTutorial1_Hint4);
        v->SetMaskActive(false);
    }
    co_await WaitSeconds(timeDelay);

    // Step 9: listen for the finger and the obstacle jelly, and give the swipes back.
    step_ = 9;
    isDragging = false;
    isLevelCompleted = false;
    RemoveRunListeners();
    if (GestureRecogniser* g = gestures.Get()) {
        listenedGestures_ = Handle<GestureRecogniser>(g);
        onDragBegin = g->onBeginDrag.Add([this] { isDragging = true; }, this);
        onDragEnd = g->onEndDrag.Add([this] { isDragging = false; }, this);
    }
    if (GridMovement* o = obstacleJelly.Get()) {
        listenedObstacle_ = Handle<GridMovement>(o);
        onMoved = o->onMoved.Add([this](Int2) { isLevelCompleted = true; }, this);
    }
    // A demonstration that happened to win the level leaves the swipes to the play controller, which has
    // switched them off for the outro.
    LevelGrid* board = grid.Get();
    const bool alreadyWon = board && board->GoalCount() > 0 && board->AllGoalsFilled();
    if (alreadyWon) isLevelCompleted = true;
    if (!alreadyWon) {
        if (GestureRecogniser* g = gestures.Get()) g->SetEnabled(true);
        if (PlayerInput* k = keysRef.Get(); k && keysWereOn) k->SetEnabled(true);
        if (setOtherInputEnabled) setOtherInputEnabled(true);
    }

    // Step 10: the hand follows the finger until the obstacle jelly has moved.
    step_ = 10;
    while (!isLevelCompleted && obstacleJelly) {
        SetHand(!isDragging);
        co_await WaitFrame();
    }
    Finish();
}

void TutorialController::Finish() {
    if (TutorialView* v = view.Get()) {
        v->HideHint();
        v->SetHandVisible(false);
        v->HideArrow();
    }
    handShown_ = false;
    RemoveRunListeners();
    step_ = kFinished;
    if (markCompleted) markCompleted();
    if (GameEvents* events = GameEvents::Instance()) events->onTutorialEnded.Raise(kTutorialNumber);
}

void TutorialController::RemoveRunListeners() {
    if (GestureRecogniser* g = listenedGestures_.Get()) {
        if (onDragBegin) g->onBeginDrag.Remove(onDragBegin);
        if (onDragEnd) g->onEndDrag.Remove(onDragEnd);
    }
    if (GridMovement* o = listenedObstacle_.Get())
        if (onMoved) o->onMoved.Remove(onMoved);
    onDragBegin = onDragEnd = onMoved = 0;
    listenedGestures_.Reset();
    listenedObstacle_.Reset();
}

}  // namespace sq
