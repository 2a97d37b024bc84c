// Scene-bound rendering: camera, mesh renderer and lighting behaviours, and the scene renderer that draws
// the active renderers of the loaded scenes through every active camera, each frame, without allocating.
// Each engine keeps its own lists of what is active: two engines in one process never see each other's.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/gfx/camera_view.h"
#include "platform/gfx/draw_list.h"
#include "platform/gfx/image.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/renderer.h"
#include "platform/gfx/shader_params.h"

namespace sq {

class Engine;
class Material;
class RenderTarget;

// A perspective camera on its scene object (position and rotation from the object).
class Camera : public Behaviour {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 500;
    Rgba backgroundColor{0.49f, 0.78f, 0.91f, 1};
    bool gradientBackground = true;
    bool clearBackground = true;
    int32_t depth = 0;              // cameras draw from low depth to high
    RenderTarget* target = nullptr;  // null: the screen

    void OnActivated() override;
    void OnDeactivated() override;

    // The camera's view now, for screen size `screen` (pixels).
    CameraView View() const;
    Vec2 screenSize() const;  // the window's drawable size, as the scene renderer last saw it
    // Pixels from the bottom-left corner; z is the distance in front of the camera.
    Vec3 WorldToScreenPoint(Vec3 world) const;

    // The engine's active camera with the lowest depth that draws to the screen, or null.
    static Camera* Main(const Engine& engine);
    static const std::vector<Camera*>& Active(const Engine& engine);
};

// Draws a mesh with a material; per-object shader values live in its own parameter set.
class MeshRenderer : public Behaviour {
public:
    const Mesh* mesh = nullptr;
    Material* material = nullptr;

    void OnActivated() override;
    void OnDeactivated() override;

    // Copies the set's values into this renderer's own (a few dozen bytes; cheap every frame).
    void ApplyParameterSet(const ShaderParameterSet& set);
    const ShaderParameterSet& parameters() const { return params_; }
    ShaderParameterSet& mutableParameters() { return params_; }
    // World-space box around the mesh.
    Bounds worldBounds() const;

    static const std::vector<MeshRenderer*>& Active(const Engine& engine);

private:
    ShaderParameterSet params_;
    int32_t activeIndex_ = -1;
    friend class SceneRenderer;
};

// The scene's ambient colour and key light; the engine's last activated one wins.
class SceneLighting : public Behaviour {
public:
    LightSettings light;
    void OnActivated() override;
    void OnDeactivated() override;
    static const LightSettings& Current(const Engine& engine);
};

// Renders every frame after the frame's work (hooked on Engine::onRender).
class SceneRenderer {
public:
    explicit SceneRenderer(Engine& engine);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // The size of the screen in pixels. Render takes it from the engine's input (the host keeps that at the
    // window's drawable size); this sets both, for tests and tools.
    void SetScreenSize(Int2 size);
    Int2 screenSize() const { return screen_; }
    // Renders now: every active camera by depth, into its target or the screen.
    void Render();
    // Renders now into a picture of the screen's size (multisampled), for screenshots and tests.
    Image RenderToImage(int samples = 4);
    const RenderStats& stats() const { return stats_; }
    Renderer& renderer() { return renderer_; }
    // Collects the renderers into the list without drawing (benchmarks and tests).
    void CollectDrawList(DrawList& list) const;
    // Set when there is no GL context (headless runs): Render does nothing.
    void SetHeadless(bool headless) { headless_ = headless; }

private:
    Engine& engine_;
    Renderer renderer_;
    DrawList list_;
    Int2 screen_{540, 960};
    RenderStats stats_;
    void DrawCameras();

    bool headless_ = false;
    bool renderedOnce_ = false;  // the first drawn frame's time goes to the log (start-up figures)
    std::vector<Camera*> cameras_;
    uint64_t renderListener_ = 0;
};

}  // namespace sq
