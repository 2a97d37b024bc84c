// Tweens: easing curves, a value that eases from one number to another over a time, and a frame task that
// plays one, driven by the frame clock (scaled time, or real time so it runs while the game is paused).
#pragma once
#include <functional>

#include "platform/engine/frame_task.h"

namespace sq {

namespace Ease {
inline float Linear(float t) { return t; }
inline float InCubic(float t) { return t * t * t; }
inline float OutCubic(float t) { float u = 1 - t; return 1 - u * u * u; }
inline float InOutCubic(float t) { return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t); }
inline float SmoothStep(float t) { return t * t * (3 - 2 * t); }
// Overshoots a little before settling: the jelly pop of panels and buttons.
inline float OutBack(float t) {
    const float c1 = 1.70158f, c3 = c1 + 1;
    float u = t - 1;
    return 1 + c3 * u * u * u + c1 * u * u;
}
}  // namespace Ease

using EaseFn = float (*)(float);

struct Tween {
    float from = 0;
    float to = 1;
    float duration = 0.25f;
    EaseFn ease = Ease::Linear;
    float elapsed = 0;

    float progress() const { return duration > 0 ? (elapsed >= duration ? 1.0f : elapsed / duration) : 1.0f; }
    float value() const { return from + (to - from) * ease(progress()); }
    bool done() const { return progress() >= 1.0f; }
    // Advances by dt seconds; true once finished.
    bool Advance(float dt) {
        elapsed += dt;
        return done();
    }
};

// Calls apply with the tween's value each frame until it ends (the last call gets exactly `to`).
FrameTask PlayTween(Tween tween, bool realTime, std::function<void(float)> apply);

}  // namespace sq
