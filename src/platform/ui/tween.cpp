// The tween frame task.
#include "platform/ui/tween.h"

#include "platform/engine/engine.h"

namespace sq {

// Applies the starting value before any wait, then waits, advances and applies until done, so a
// zero duration applies once without waiting.
FrameTask PlayTween(Tween tween, bool realTime, std::function<void(float)> apply) {
    apply(tween.value());
    while (!tween.done()) {
        co_await WaitFrame();
        Engine* e = Engine::Current();
        tween.Advance(e ? (realTime ? e->realDeltaTime() : e->deltaTime()) : 0.0f);
        apply(tween.value());
    }
}

}  // namespace sq
