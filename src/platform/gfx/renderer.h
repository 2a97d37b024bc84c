// The GL renderer: draws a camera's view of a draw list, instanced by material and mesh, over a background.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/base/math.h"
#include "platform/gfx/camera_view.h"
#include "platform/gfx/draw_list.h"

namespace sq {

class Material;
class RenderTarget;
class ShaderProgram;

// Ambient colour and one directional key light.
struct LightSettings {
    Rgba ambient{0.62f, 0.62f, 0.68f, 1};
    Vec3 keyDirection{0.35f, -1.0f, 0.55f};  // the way the light travels
    Rgba keyColor{1.0f, 0.96f, 0.9f, 1};
};

struct RenderStats {
    int drawCalls = 0;
    int instances = 0;
    int materialBinds = 0;
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Starts drawing into target (null: the window's framebuffer of the given size) and zeroes the stats.
    void BeginFrame(RenderTarget* target, Int2 size);
    // Clears with the camera's background, then draws the list (built here unless already built).
    void DrawCamera(const CameraView& camera, const LightSettings& light, DrawList& list, bool build = true);
    const RenderStats& stats() const { return stats_; }
    Int2 size() const { return size_; }
    void SetTime(float seconds) { time_ = seconds; }

private:
    void DrawBackground(const CameraView& camera);
    void BindMaterial(const Material& m, const CameraView& camera, const LightSettings& light);
    void PrepareMesh(const class Mesh& mesh);

    Int2 size_{1, 1};
    float time_ = 0;
    RenderStats stats_;
    uint32_t instanceVbo_ = 0, instanceCapacity_ = 0, emptyVao_ = 0, generation_ = 0;
    std::unique_ptr<ShaderProgram> background_;
    std::unique_ptr<Material> backgroundMaterial_;
    bool backgroundMissing_ = false;
};

}  // namespace sq
