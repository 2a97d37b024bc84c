// Each engine's lists of active cameras, renderers and lights, and the per-frame walk into the draw list.
#include "platform/gfx/scene_rendering.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/base/frame_parts.h"
#include "platform/base/log.h"
#include "platform/gfx/driver_time.h"
#include "platform/engine/engine.h"
#include "platform/gfx/gl.h"
#include "platform/gfx/material.h"
#include "platform/gfx/render_target.h"

namespace sq {
namespace {

// What one engine's scenes have active, kept on that engine.
struct RenderLists : Engine::Extension {
    // None of the three lists owns its entries, so a behaviour has to be deactivated before it is
    // destroyed. Cameras and lights stay in order of activation; renderers don't, because removal
    // swaps.
    std::vector<Camera*> cameras;
    std::vector<MeshRenderer*> renderers;
    std::vector<SceneLighting*> lights;
    Int2 screen{540, 960};  // the window's drawable size, as the scene renderer last saw it
};
const LightSettings kDefaultLight{};
// Active returns a reference, so an engine without lists needs an empty vector that outlives the
// call.
const std::vector<Camera*> kNoCameras;
const std::vector<MeshRenderer*> kNoRenderers;

RenderLists& ListsOf(Engine& engine) { return engine.Extend<RenderLists>(); }
// Can return null; the readers below then fall back to a default rather than adding lists to a
// const engine.
const RenderLists* FindLists(const Engine& engine) { return engine.FindExtension<RenderLists>(); }

template <class T>
void RemoveFrom(std::vector<T*>& v, T* p) {
    auto it = std::find(v.begin(), v.end(), p);
    // Erasing keeps the rest in order, which the lights need: when the newest goes, back() is the
    // one activated before it. A pointer that isn't there changes nothing.
    if (it != v.end()) v.erase(it);
}

}  // namespace

// ---- Camera ----

void Camera::OnActivated() {
    SceneObject::MarkSceneChanged();
    ListsOf(engine()).cameras.push_back(this);
}
void Camera::OnDeactivated() {
    SceneObject::MarkSceneChanged();
    RemoveFrom(ListsOf(engine()).cameras, this);
}

// A snapshot: later changes to the camera or its object don't reach a view already taken. Depth
// and target stay behind, as they matter to the scene renderer and not to the projection.
CameraView Camera::View() const {
    CameraView v;
    v.position = object().position();
    v.rotation = object().rotation();
    v.fieldOfView = fieldOfView;
    v.nearClip = nearClip;
    v.farClip = farClip;
    v.background = backgroundColor;
    v.gradientBackground = gradientBackground;
    v.clear = clearBackground;
    return v;
}

Vec2 Camera::screenSize() const {
    if (target) return {float(target->width()), float(target->height())};
    const RenderLists* lists = FindLists(engine());
    const Int2 screen = lists ? lists->screen : RenderLists{}.screen;
    return {float(screen.x), float(screen.y)};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return View().WorldToScreen(world, screenSize()); }

Camera* Camera::Main(const Engine& engine) {
    // On equal depth the strict comparison keeps the camera activated first: depths 2, 0, 0 give
    // the second one. Cameras redirected by RenderToImage have a target and don't count meanwhile.
    Camera* best = nullptr;
    for (Camera* c : Active(engine))
        if (c->target == nullptr && (!best || c->depth < best->depth)) best = c;
    return best;
}

// The reference is to the live list, so activating or deactivating a camera while walking it can
// invalidate the walk.
const std::vector<Camera*>& Camera::Active(const Engine& engine) {
    const RenderLists* lists = FindLists(engine);
    return lists ? lists->cameras : kNoCameras;
}

// ---- MeshRenderer ----

void MeshRenderer::OnActivated() {
    SceneObject::MarkSceneChanged();
    std::vector<MeshRenderer*>& renderers = ListsOf(engine()).renderers;
    // While active, a renderer's index names its own place in the list; OnDeactivated depends on
    // that.
    activeIndex_ = int32_t(renderers.size());
    renderers.push_back(this);
}

void MeshRenderer::OnDeactivated() {
    SceneObject::MarkSceneChanged();
    // Swap-remove keeps deactivation O(1) for boards of thousands of tiles.
    std::vector<MeshRenderer*>& renderers = ListsOf(engine()).renderers;
    // The index is checked before it is used. Removing B from A, B, C, D moves D into place 1 and
    // leaves A, D, C.
    if (activeIndex_ >= 0 && activeIndex_ < int32_t(renderers.size()) && renderers[size_t(activeIndex_)] == this) {
        MeshRenderer* last = renderers.back();
        renderers[size_t(activeIndex_)] = last;
        last->activeIndex_ = activeIndex_;
        renderers.pop_back();
    } else {
        // Erasing here shifts later entries away from their stored indices; those then fail the
        // check above and are found by search too.
        RemoveFrom(renderers, this);
    }
    // Must come last: when this renderer is itself the last entry, the swap has just written its
    // old index back.
    activeIndex_ = -1;
}

void MeshRenderer::ApplyParameterSet(const ShaderParameterSet& set) {
    // Writing into the set while iterating over it could upset the loop, and copying it onto
    // itself would change nothing.
    if (&set == &params_) return;
    // Merges rather than replaces: values this renderer has that the set lacks are kept.
    for (const auto& e : set) {
        if (e.kind == ShaderParamKind::Float)
            params_.SetFloat(e.id, e.value.x);
        else
            params_.SetVector(e.id, e.value);
    }
}

Bounds MeshRenderer::worldBounds() const {
    // With no mesh the box holds just the object's position, so callers still get a place in the
    // world.
    if (!mesh) {
        Bounds b;
        b.Add(object().position());
        return b;
    }
    return mesh->bounds().Transformed(object().LocalToWorld());
}

const std::vector<MeshRenderer*>& MeshRenderer::Active(const Engine& engine) {
    const RenderLists* lists = FindLists(engine);
    return lists ? lists->renderers : kNoRenderers;
}

// ---- SceneLighting ----

void SceneLighting::OnActivated() { ListsOf(engine()).lights.push_back(this); }
void SceneLighting::OnDeactivated() { RemoveFrom(ListsOf(engine()).lights, this); }
// The reference points into the lighting behaviour itself, so don't keep it past that behaviour's
// deactivation.
const LightSettings& SceneLighting::Current(const Engine& engine) {
    const RenderLists* lists = FindLists(engine);
    return !lists || lists->lights.empty() ? kDefaultLight : lists->lights.back()->light;
}

// ---- SceneRenderer ----

SceneRenderer::SceneRenderer(Engine& engine) : engine_(engine) {
    // The listener captures this, so the destructor has to remove it before the engine renders
    // again.
    renderListener_ = engine_.onRender.Add([this] { Render(); });
    list_.Reserve(4096);
    cameras_.reserve(16);
}

SceneRenderer::~SceneRenderer() { engine_.onRender.Remove(renderListener_); }

void SceneRenderer::SetScreenSize(Int2 size) {
    screen_ = size;
    ListsOf(engine_).screen = size;
    // Render takes its size from the input, so without this the next frame would bring the old
    // size back.
    engine_.input().SetScreenSize(size.x, size.y);
}

void SceneRenderer::CollectDrawList(DrawList& list) const {
    list.Clear();
    for (const MeshRenderer* r : MeshRenderer::Active(engine_)) {
        if (!r->mesh || !r->material || !r->enabled()) continue;
        list.Add(*r->mesh, *r->material, r->object().LocalToWorld(), &r->params_);
    }
}

void SceneRenderer::Render() {
    FrameParts::Scope part(FramePart::SceneDraw);
    stats_ = {};
    // The host keeps the input's screen size at the window's drawable size.
    const Input& in = engine_.input();
    // Until the input has a real size, the earlier or default one stays in use.
    if (in.screenWidth() > 0 && in.screenHeight() > 0) {
        screen_ = {in.screenWidth(), in.screenHeight()};
        ListsOf(engine_).screen = screen_;
    }
    // The size is updated before this return, so Camera::screenSize and WorldToScreenPoint follow
    // the window in headless runs too. The stats then stay at zero.
    if (headless_ || gl::ContextGeneration() == 0) return;
    const bool first = !renderedOnce_;
    renderedOnce_ = true;
    const auto started = first ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    DrawCameras();
    if (first)
        Log::Info("Start-up: first scene render took " +
                  std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - started)
                                     .count()) +
                  " ms");
}

void SceneRenderer::DrawCameras() {
    const std::vector<Camera*>& active = Camera::Active(engine_);
    // Sorting a copy leaves the engine's list in activation order, which Camera::Main uses to
    // settle ties. The member vector keeps its capacity from frame to frame.
    cameras_.assign(active.begin(), active.end());
    // std::sort promises no order for equal depths, so cameras that overlap need different ones.
    std::sort(cameras_.begin(), cameras_.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    renderer_.SetTime(float(engine_.realTime()));
    bool listBuilt = false;
    for (Camera* cam : cameras_) {
        if (!cam->isActiveAndEnabled()) continue;
        // Instance data doesn't depend on the camera, so the first live camera triggers one build
        // and the others reuse it.
        if (!listBuilt) {
            CollectDrawList(list_);
            list_.Build(true);
            listBuilt = true;
        }
        DriverTime::Scope driver;
        renderer_.BeginFrame(cam->target, screen_);
        renderer_.DrawCamera(cam->View(), SceneLighting::Current(engine_), list_, false);
        // BeginFrame zeroes the renderer's counts for each camera, so they are added up here
        // before the next one starts.
        stats_.drawCalls += renderer_.stats().drawCalls;
        stats_.instances += renderer_.stats().instances;
        stats_.materialBinds += renderer_.stats().materialBinds;
    }
    if (!listBuilt) {  // no camera: an empty screen rather than last frame's leftovers
        DriverTime::Scope driver;
        renderer_.BeginFrame(nullptr, screen_);
        CameraView none;
        // Otherwise the gradient would be painted over the black. This draw isn't added to the
        // stats.
        none.gradientBackground = false;
        none.background = {0, 0, 0, 1};
        DrawList empty;
        renderer_.DrawCamera(none, SceneLighting::Current(engine_), empty, false);
    }
}

Image SceneRenderer::RenderToImage(int samples) {
    std::string error;
    auto target = RenderTarget::Create(screen_.x, screen_.y, samples, &error);
    if (!target) return {};
    // Cameras that draw to the screen draw into the picture instead, just this once.
    std::vector<Camera*> redirected;
    // Only the cameras changed here are remembered, so one with a target of its own still draws
    // there and keeps it afterwards.
    for (Camera* c : Camera::Active(engine_))
        if (!c->target) {
            c->target = target.get();
            redirected.push_back(c);
        }
    Render();
    // The target is destroyed on return, so no camera may still point at it by then.
    for (Camera* c : redirected) c->target = nullptr;
    Image img = target->ReadPixels();
    // Rendering left the picture's framebuffer in use; later drawing expects the screen's.
    glBindFramebuffer(GL_FRAMEBUFFER, gl::ScreenFramebuffer());
    return img;
}

}  // namespace sq
