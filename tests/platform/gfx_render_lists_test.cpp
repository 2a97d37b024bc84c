// Each engine keeps its own lists of cameras, renderers and lights: two engines in one process never see each
// other's, and one going away leaves the other's intact.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/engine.h"
#include "platform/gfx/scene_rendering.h"
#include "platform/gfx/virtual_camera.h"

namespace sq {
namespace {

// One engine's scene: a screen camera, a camera into a target stand-in, a renderer, a light and a virtual camera.
struct World {
    explicit World(float tag) {
        SceneObject* o = engine.CreateObject("camera");
        camera = o->AddBehaviour<Camera>();
        camera->depth = int32_t(tag);
        SceneObject* r = engine.CreateObject("tile");
        renderer = r->AddBehaviour<MeshRenderer>();
        SceneObject* l = engine.CreateObject("light");
        light = l->AddBehaviour<SceneLighting>();
        light->light.keyDirection = Vec3(0, -tag, 0);
        SceneObject* v = engine.CreateObject("rig");
        rig = v->AddBehaviour<VirtualCamera>();
    }
    Engine engine;
    Camera* camera = nullptr;
    MeshRenderer* renderer = nullptr;
    SceneLighting* light = nullptr;
    VirtualCamera* rig = nullptr;
};

void ExpectSeesOnlyItsOwn(const World& w, const char* which) {
    ASSERT_EQ(Camera::Active(w.engine).size(), 1u) << which;
    EXPECT_EQ(Camera::Active(w.engine).front(), w.camera) << which;
    EXPECT_EQ(Camera::Main(w.engine), w.camera) << which;
    ASSERT_EQ(MeshRenderer::Active(w.engine).size(), 1u) << which;
    EXPECT_EQ(MeshRenderer::Active(w.engine).front(), w.renderer) << which;
    EXPECT_EQ(&SceneLighting::Current(w.engine), &w.light->light) << which;
    EXPECT_EQ(VirtualCamera::Live(w.engine), w.rig) << which;
}

TEST(RenderLists, TwoEnginesInOneProcessSeeOnlyTheirOwn) {
    auto a = std::make_unique<World>(1.0f);
    World b(2.0f);
    ExpectSeesOnlyItsOwn(*a, "first engine");
    ExpectSeesOnlyItsOwn(b, "second engine");

    // A change in one is not seen in the other.
    a->camera->SetEnabled(false);
    a->renderer->object().SetActive(false);
    EXPECT_EQ(Camera::Main(a->engine), nullptr);
    EXPECT_TRUE(MeshRenderer::Active(a->engine).empty());
    ExpectSeesOnlyItsOwn(b, "second engine, after the first's camera and tile went off");

    // The screen size one engine's renderer saw is that engine's cameras' only.
    {
        SceneRenderer ra(a->engine), rb(b.engine);
        ra.SetScreenSize({300, 200});
        rb.SetScreenSize({720, 1280});
        EXPECT_EQ(a->camera->screenSize(), Vec2(300, 200));
        EXPECT_EQ(b.camera->screenSize(), Vec2(720, 1280));
    }

    a.reset();  // its objects go with it, and so do its lists
    ExpectSeesOnlyItsOwn(b, "second engine, after the first went");
}

TEST(RenderLists, AnEngineWithNothingActiveHasEmptyListsAndTheDefaultLight) {
    Engine engine;
    EXPECT_EQ(Camera::Main(engine), nullptr);
    EXPECT_TRUE(Camera::Active(engine).empty());
    EXPECT_TRUE(MeshRenderer::Active(engine).empty());
    EXPECT_EQ(VirtualCamera::Live(engine), nullptr);
    EXPECT_EQ(SceneLighting::Current(engine).keyDirection, LightSettings{}.keyDirection);
}

}  // namespace
}  // namespace sq
