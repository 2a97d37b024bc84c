// AOCamera: lets a secondary camera draw one frame, then skip renderEachFrameNumber frames, after a delay.
#pragma once
#include "platform/engine/behaviour.h"
#include "platform/gfx/scene_rendering.h"

namespace sq {

class AOCamera : public Behaviour {
public:
    int32_t delayFrameNumber = 0;
    int32_t renderEachFrameNumber = 10;

    void OnCreated() override;
    void BeforeFirstFrame() override;
    Camera* camera() const { return _camera; }

private:
    FrameTask Run();
    Camera* _camera = nullptr;
};

}  // namespace sq
