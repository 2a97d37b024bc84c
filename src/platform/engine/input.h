// Platform input as the game sees it: a timestamped event queue and named axes and actions.
// Window back ends and tests feed the same queue, so a tap is never lost to a slow frame.
#pragma once
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/math.h"

namespace sq {

enum class PointerEventType : int32_t { Down, Up, Move };

// Positions are screen pixels with the origin at the bottom-left, y growing upward.
struct PointerEvent {
    PointerEventType type = PointerEventType::Down;
    int32_t pointerId = 0;
    Vec2 position{0, 0};
    double time = 0;  // real seconds since start
};

enum class KeyCode : int32_t {
    Unknown = 0, Left, Right, Up, Down, Enter, Escape, Space, Backspace, Tab,
    A, D, S, W, Y, Z, F11, F12, Back, GamepadA, GamepadB, GamepadX, GamepadY,
    C, V, E, L,
    PadLeft, PadRight, PadUp, PadDown,  // a gamepad's d-pad, and its left stick pushed past the middle
    Count,
};

struct KeyEvent {
    KeyCode key = KeyCode::Unknown;
    bool down = true;
    bool shift = false;
    bool ctrl = false;
    double time = 0;  // real seconds on the engine's clock when the key changed, not when the frame read it
    bool used = false;  // taken by the UI (focus moved, a control pressed): steering leaves it alone
};

class Input {
public:
    // Queue side (platform and tests).
    void PushPointer(PointerEvent e) { pendingPointers_.push_back(e); }
    void PushKey(KeyEvent e);
    // Lets go of every key held or pressed in the queue (the window lost focus, a gamepad went away).
    void ReleaseAllKeys(double time);
    void SetAxis(std::string_view name, float value);  // "Horizontal", "Vertical" in [-1, 1]
    void SetScreenSize(int width, int height) { screenWidth_ = width; screenHeight_ = height; }
    void PushText(std::string text) { pendingText_.push_back(std::move(text)); }  // pasted or dropped text

    // Engine side: move queued events into this frame's lists.
    void BeginFrame();

    // Game side.
    const std::vector<PointerEvent>& pointerEvents() const { return framePointers_; }
    const std::vector<KeyEvent>& keyEvents() const { return frameKeys_; }
    const std::vector<std::string>& textEvents() const { return frameText_; }
    bool KeyPressedThisFrame(KeyCode key) const;
    void MarkKeyUsed(size_t frameIndex) {
        if (frameIndex < frameKeys_.size()) frameKeys_[frameIndex].used = true;
    }
    // Down after this frame's events: a press and release within one frame reads as a press this frame and
    // not held.
    bool KeyHeld(KeyCode key) const;
    bool AnyKeyHeld() const { return held_.any(); }
    float GetAxis(std::string_view name) const;
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    // The axis values keys feed: held keys set them each frame in the window back end.
    bool HasPendingEvents() const { return !pendingPointers_.empty() || !pendingKeys_.empty(); }

private:
    struct Axis { std::string name; float value; };
    std::vector<PointerEvent> pendingPointers_, framePointers_;
    std::vector<KeyEvent> pendingKeys_, frameKeys_;
    std::vector<std::string> pendingText_, frameText_;
    std::vector<Axis> axes_;
    std::bitset<size_t(KeyCode::Count)> held_, heldQueued_;
    int screenWidth_ = 1080;
    int screenHeight_ = 1920;
};

}  // namespace sq
