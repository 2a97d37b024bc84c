// Whether the game is at rest: no frame task under way, no input this frame, every jelly's wobble and squash
// over, and the frame's 3D draw list, cameras and UI quads the same as the frame before. The host stops drawing
// after a run of such frames.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/draw_list.h"

namespace sq {

class Engine;
class JellyShaderEffect;
class SceneRenderer;
class UISystem;

class RestProbe {
public:
    RestProbe(Engine& engine, SceneRenderer& scene, UISystem& ui) : engine_(engine), scene_(scene), ui_(ui) {}

    // Call once after each frame.
    bool AtRest();

    // What the screen would show, as one number.
    uint64_t Signature();

private:
    bool JelliesStill();

    Engine& engine_;
    SceneRenderer& scene_;
    UISystem& ui_;
    DrawList list_;
    std::vector<JellyShaderEffect*> effects_;
    uint64_t last_ = 0;
};

}  // namespace sq
