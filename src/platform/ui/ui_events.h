// Pointer handlers: behaviours implement these to receive pointer events from the UI system.
//
// A pointer going down picks the topmost element under it that takes pointers; each handler kind is then
// looked up on that element's scene object and its ancestors (the nearest one wins). Up and drag events go
// to the handlers the press found; a click goes to the press's click handler if the release is over it too.
#pragma once
#include <cstdint>

#include "platform/base/math.h"

namespace sq {

struct PointerEventData {
    int32_t pointerId = 0;
    Vec2 position{0, 0};       // screen pixels, origin bottom-left
    Vec2 pressPosition{0, 0};  // where the pointer went down
    Vec2 delta{0, 0};          // movement since the previous event of this pointer
    double time = 0;       // real seconds on the engine's clock when the event happened
    double pressTime = 0;  // when the pointer went down
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};

class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};

class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};

// Drag begins once the pointer has moved dragThreshold pixels from where it went down.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnDragBegin(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnDragEnd(const PointerEventData&) {}
};

}  // namespace sq

namespace sq {

// The focused control's answer to Enter and the gamepad's A.
class SubmitHandler {
public:
    virtual ~SubmitHandler() = default;
    virtual void OnSubmit() = 0;
};

}  // namespace sq
