// The virtual-camera rig: the live virtual camera, framing a follow target, and the real camera's blend.
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/gfx/virtual_camera.h"

namespace sq {
namespace {

// Steps a headless engine at 60 frames a second and checks two stages of the camera rig. In one, a
// real camera takes its pose and field of view from whichever virtual camera is live; in the
// other, framing moves a virtual camera after its follow target. Poses change during loop steps,
// so each test makes its change, steps, then reads positions. The loop refers to the engine and so
// is declared after it.
class RigTest : public ::testing::Test {
protected:
    VirtualCamera* AddVirtual(const char* name, Vec3 pos, int priority) {
        SceneObject* o = engine.CreateObject(name);
        o->SetPosition(pos);
        auto* v = o->AddBehaviour<VirtualCamera>();
        v->SetForward({0, -1, -1});
        v->priority = priority;
        return v;
    }
    Engine engine;
    HeadlessLoop loop{engine, 1.0 / 60};
};

TEST_F(RigTest, RealCameraSnapsFirstThenBlendsToTheLiveOne) {
    VirtualCamera* a = AddVirtual("a", {0, 10, 10}, 10);
    SceneObject* camObj = engine.CreateObject("camera");
    Camera* cam = camObj->AddBehaviour<Camera>();
    auto* blend = camObj->AddBehaviour<VirtualCameraBlend>();
    blend->blendTime = 0.5f;
    a->fieldOfView = 30;
    loop.Step();
    EXPECT_EQ(camObj->position(), Vec3(0, 10, 10)) << "the first frame takes the live pose as it is";
    EXPECT_FLOAT_EQ(cam->fieldOfView, 30);

    VirtualCamera* b = AddVirtual("b", {8, 10, 10}, 20);
    EXPECT_EQ(VirtualCamera::Live(engine), b) << "higher priority is live";
    loop.Step();
    const float x1 = camObj->position().x;
    EXPECT_GT(x1, 0);
    // Half of the 8 units is a loose upper bound: one frame is 1/60 s of a 0.5 s blend.
    EXPECT_LT(x1, 4) << "one frame covers only part of the way";
    loop.Step(60);
    EXPECT_NEAR(camObj->position().x, 8, 0.05) << "after a second it has arrived";

    b->object().SetActive(false);
    EXPECT_EQ(VirtualCamera::Live(engine), a) << "back to the remaining one";
}

TEST_F(RigTest, FramingFollowsATargetOutsideItsDeadZone) {
    VirtualCamera* v = AddVirtual("v", {0, 10, 10}, 10);
    auto* framing = v->object().AddBehaviour<CameraFraming>();
    // From (0, 10, 10), looking equally down and forward, the origin is sqrt(100 + 100) away.
    framing->cameraDistance = std::sqrt(200.0f);  // looks at the origin
    framing->deadZone = 1;
    framing->dampingTime = 0;
    SceneObject* player = engine.CreateObject("player");
    v->SetFollow(player);
    loop.Step();
    EXPECT_NEAR(glm::distance(framing->lookPoint(), Vec3(0)), 0, 1e-3) << "starts where it was placed";

    player->SetPosition({0.5f, 0, 0});
    loop.Step();
    EXPECT_NEAR(v->position().x, 0, 1e-4) << "inside the dead zone nothing moves";

    player->SetPosition({-3, 0.4f, 0});
    // The target is 3 from the look point and the dead zone is 1, so the look point moves 2, to x
    // = -2. Zero damping lets it get there in this one step.
    loop.Step();
    EXPECT_NEAR(framing->lookPoint().x, -2, 1e-3) << "pulled to the dead zone's edge";
    EXPECT_NEAR(v->position().x, -2, 1e-3);
    EXPECT_NEAR(v->position().y, 10, 1e-3) << "the target's height does not move the view";

    // Placing the camera anew (a new level) re-centres the framing there.
    v->SetFollow(nullptr);
    loop.Step();
    v->SetPosition({5, 10, 10});
    v->SetFollow(player);
    // The target sits right where the moved camera looks, so nothing pulls it and x stays 5. A
    // look point left over at -2 would be drawn to 4, the dead zone's edge, and fail the check.
    player->SetPosition({5, 0, 0});
    loop.Step();
    EXPECT_NEAR(v->position().x, 5, 1e-3);
}

}  // namespace
}  // namespace sq
