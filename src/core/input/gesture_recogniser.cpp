// Swipe recognition: the first qualifying drag motion within the time window wins, once per drag.
#include "core/input/gesture_recogniser.h"

#include <cmath>

#include "platform/engine/engine.h"

namespace sq {

void GestureRecogniser::OnPointerDown(Vec2) {
    if (Listening()) onBeginDrag.Raise();
}

void GestureRecogniser::OnPointerUp(Vec2) {
    if (Listening()) onEndDrag.Raise();
}

void GestureRecogniser::OnBeginDrag(Vec2 screenPos) { OnBeginDrag(screenPos, engine().realTime()); }
void GestureRecogniser::OnDrag(Vec2 screenPos) { OnDrag(screenPos, engine().realTime()); }

void GestureRecogniser::OnBeginDrag(Vec2 screenPos, double time) {
    if (!Listening()) return;
    _timeDragStarted = time;
    _dragConsumed = false;
    _positionoDragStarted = Vec3(screenPos.x, screenPos.y, 0);
}

void GestureRecogniser::OnDrag(Vec2 screenPos, double time) {
    if (!Listening() || _dragConsumed) return;
    if (time - _timeDragStarted > double(timeThreshold)) return;

    const float dx = screenPos.x - _positionoDragStarted.x;
    const float dy = screenPos.y - _positionoDragStarted.y;
    Callback* raised = nullptr;
    // A tie goes to the vertical axis.
    if (std::fabs(dx) > std::fabs(dy)) {
        if (std::fabs(dx) < distanceThreshold) return;
        if (dx < 0) raised = &onSwipeRight;
        else if (dx > 0) raised = &onSwipeLeft;
    } else {
        if (std::fabs(dy) < distanceThreshold) return;
        if (dy < 0) raised = &onSwipeUp;
        else if (dy > 0) raised = &onSwipeDown;
    }
    if (!raised) return;
    // Marked before raising, so a listener that feeds another drag event cannot get a second swipe out of it.
    _dragConsumed = true;
    raised->Raise();
}

void GestureRecogniser::OnEndDrag(Vec2) {
    if (Listening()) _dragConsumed = false;
}

}  // namespace sq
