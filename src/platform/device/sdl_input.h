// Turns SDL events into the engine's input queue: pointers (mouse, touch, pen), keys, and the axes
// "Horizontal" and "Vertical" from arrows, WASD, a gamepad's left stick and d-pad.
#pragma once
#include "platform/base/math.h"

union SDL_Event;

namespace sq {

class Input;

class SdlInput {
public:
    // Feeds one event; pointer positions are scaled from window points to drawable pixels.
    void Handle(const SDL_Event& e, Input& input, Int2 windowSize, Int2 drawableSize, double now);
    // Once per frame, after the events: axis values from held keys and sticks.
    void UpdateAxes(Input& input);
    void OpenGamepads();

private:
    bool mouseDown_ = false;
    float stickX_ = 0, stickY_ = 0;
    bool padLeft_ = false, padRight_ = false, padUp_ = false, padDown_ = false;
};

}  // namespace sq
