// The every-few-frames schedule of a secondary camera.
#include "board/ao_camera.h"

#include "platform/engine/engine.h"

namespace sq {

void AOCamera::OnCreated() { _camera = GetBehaviour<Camera>(); }

void AOCamera::BeforeFirstFrame() { StartTask(Run()); }

FrameTask AOCamera::Run() {
    if (_camera) _camera->SetEnabled(false);
    for (int32_t i = 0; i < delayFrameNumber; ++i) co_await WaitFrame();
    for (;;) {
        if (!enabled()) co_return;  // the camera stays off
        if (_camera) _camera->SetEnabled(true);
        co_await WaitFrame();
        if (_camera) _camera->SetEnabled(false);
        for (int32_t i = 0; i < renderEachFrameNumber; ++i) co_await WaitFrame();
    }
}

}  // namespace sq
