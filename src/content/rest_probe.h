// Whether the game is at rest: no frame task under way, no input this frame, every jelly's wobble and squash
// over, nothing in the scene moved, appeared or went (the scene objects' change count), and the cameras and the
// UI's quads the same as the frame before. The host stops drawing after a run of such frames.
// A renderer's mesh or material set by hand outside a frame task is not seen: call
// SceneObject::MarkSceneChanged() after such a change.
#pragma once
#include <cstdint>

namespace sq {

class Engine;
class SceneRenderer;
class UISystem;

class RestProbe {
public:
    RestProbe(Engine& engine, SceneRenderer& scene, UISystem& ui) : engine_(engine), scene_(scene), ui_(ui) {}

    // Call once after each frame.
    bool AtRest();

    // What the cameras and the UI would show, as one number.
    uint64_t Signature();

private:
    bool JelliesStill() const;

    Engine& engine_;
    SceneRenderer& scene_;
    UISystem& ui_;
    uint64_t last_ = 0;
    uint64_t sceneChanges_ = 0;
    uint64_t uiBuilds_ = 0;
};

}  // namespace sq
