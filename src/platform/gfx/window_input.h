// Turns the window's SDL events into the engine's input queue: pointers (mouse, touch; pens arrive as
// either), keys, the "Horizontal" and "Vertical" axes, and the "back" action.
//
// Pointer positions are drawable pixels from the bottom-left, y up. Pointer 0 is the mouse, touches are 1 and
// up. Escape and the gamepad's back button arrive as KeyCode::Back. Axes: arrow keys, WASD, the first
// gamepad's left stick and d-pad; keys win over the stick when both are held. F11 toggles fullscreen.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/engine/input.h"

union SDL_Event;

namespace sq {

class Window;

class WindowInput {
public:
    WindowInput(Window& window, Input& input);
    ~WindowInput();
    WindowInput(const WindowInput&) = delete;
    WindowInput& operator=(const WindowInput&) = delete;

    struct Result {
        bool quit = false;     // the window was closed
        bool resized = false;  // the drawable size changed; see Window::drawableSize
        bool background = false;  // the app went to the background (flush stored data now)
    };
    // Drains the SDL queue into the input queue and updates the axes.
    Result Pump();
    // One event, for tests: returns what it changed.
    Result Translate(const SDL_Event& e);

private:
    Vec2 ToPixels(float x, float y) const;
    void UpdateAxes();
    Window& window_;
    Input& input_;
    std::vector<void*> pads_;
    bool mouseDown_ = false;
};

}  // namespace sq
