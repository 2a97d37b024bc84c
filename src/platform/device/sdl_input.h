// Turns SDL events into the engine's input queue: pointers (mouse, touch, pen), keys with the time each changed,
// a gamepad's buttons, d-pad and left stick (as the d-pad's four keys too, so a flick is a press), and the axes
// "Horizontal" and "Vertical" from arrows, WASD, the stick and the d-pad. Gamepads come and go while it runs.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/base/math.h"

struct _SDL_GameController;

union SDL_Event;

namespace sq {

class Input;

class SdlInput {
public:
    // Feeds one event; pointer positions are scaled from window points to drawable pixels.
    // `now` is the engine's real time of the frame last run; events are stamped on that clock from their own
    // SDL times.
    void Handle(const SDL_Event& e, Input& input, Int2 windowSize, Int2 drawableSize, double now);
    // Once per frame, after the events: axis values from held keys and sticks.
    void UpdateAxes(Input& input);
    void OpenGamepads();
    void CloseGamepads();
    size_t gamepadCount() const { return pads_.size(); }
    // Everything held is let go (focus lost, a gamepad unplugged): no key stays down for ever.
    void ReleaseAll(Input& input, double now);

private:
    enum Dir { kLeft, kRight, kUp, kDown };
    double EventTime(uint32_t sdlTicks, double now) const;
    void OpenGamepad(int deviceIndex);
    void CloseGamepad(int32_t instanceId, Input& input, double now);
    void SetPad(Dir d, bool dpad, bool stick, Input& input, double time);

    bool mouseDown_ = false;
    float stickX_ = 0, stickY_ = 0;
    bool dpad_[4] = {false, false, false, false};
    bool stick_[4] = {false, false, false, false};
    struct Pad {
        int32_t instanceId;
        _SDL_GameController* controller;
    };
    std::vector<Pad> pads_;
    uint32_t frameTicks_ = 0;  // SDL's clock when `now` was taken
    double frameNow_ = -1;
};

}  // namespace sq
