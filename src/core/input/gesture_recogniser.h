// Turns a short, quick one-finger drag on the play screen into one of four swipes.
//
// The swipe lists carry the names of the move requests they drive, not of the finger's motion: a finger moving
// toward the screen's right raises onSwipeLeft (GridMovement::MoveLeft steps to x + 1, which is the screen's right).
// Pointer positions are screen pixels with y growing upward. The UI event system calls the five handlers below;
// while the behaviour is disabled they do nothing.
#pragma once
#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/listener_list.h"

namespace sq {

class GestureRecogniser : public Behaviour {
public:
    float timeThreshold = 0.1f;      // seconds of real time after the drag began in which a swipe can happen
    float distanceThreshold = 0.1f;  // screen pixels of travel along the dominant axis

    Callback onSwipeLeft;   // finger toward the screen's right
    Callback onSwipeRight;  // finger toward the screen's left
    Callback onSwipeUp;     // finger toward the screen's bottom
    Callback onSwipeDown;   // finger toward the screen's top
    Callback onBeginDrag;   // a finger went down on the element
    Callback onEndDrag;     // the finger was lifted

    void OnPointerDown(Vec2 screenPos);
    void OnPointerUp(Vec2 screenPos);
    // With the events' own real times (the engine's clock), so a slow frame does not stretch the swipe window;
    // without, the time of the frame.
    void OnBeginDrag(Vec2 screenPos, double time);
    void OnDrag(Vec2 screenPos, double time);
    void OnBeginDrag(Vec2 screenPos);
    void OnDrag(Vec2 screenPos);
    void OnEndDrag(Vec2 screenPos);

    bool dragConsumed() const { return _dragConsumed; }

private:
    bool Listening() const { return isActiveAndEnabled(); }

    double _timeDragStarted = 0;  // real seconds; a double so long sessions keep their resolution
    Vec3 _positionoDragStarted{0, 0, 0};
    bool _dragConsumed = false;
};

}  // namespace sq
