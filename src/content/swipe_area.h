// The play screen's full-screen touch layer: hands the UI system's pointer and drag events to the gesture
// recogniser on the same object, which stays free of UI types.
#pragma once
#include "core/input/gesture_recogniser.h"
#include "platform/engine/behaviour.h"
#include "platform/ui/ui_events.h"

namespace sq {

class SwipeArea : public Behaviour, public PointerDownHandler, public PointerUpHandler, public DragHandler {
public:
    void OnCreated() override { gestures_ = GetBehaviour<GestureRecogniser>(); }

    void OnPointerDown(const PointerEventData& e) override {
        if (gestures_) gestures_->OnPointerDown(e.position);
    }
    void OnPointerUp(const PointerEventData& e) override {
        if (gestures_) gestures_->OnPointerUp(e.position);
    }
    // The UI system starts a drag only after a few pixels of travel; the swipe is measured from the press.
    void OnDragBegin(const PointerEventData& e) override {
        if (!gestures_) return;
        gestures_->OnBeginDrag(e.pressPosition, e.pressTime);
        gestures_->OnDrag(e.position, e.time);
    }
    void OnDrag(const PointerEventData& e) override {
        if (gestures_) gestures_->OnDrag(e.position, e.time);
    }
    void OnDragEnd(const PointerEventData& e) override {
        if (gestures_) gestures_->OnEndDrag(e.position);
    }

private:
    GestureRecogniser* gestures_ = nullptr;
};

}  // namespace sq
