// CameraController's keep-in arithmetic and AOCamera's frame schedule.
#include <gtest/gtest.h>

#include <glm/ext/matrix_transform.hpp>

#include "board/ao_camera.h"
#include "board/camera_controller.h"
#include "platform/engine/engine.h"

namespace sq {
namespace {

// In these cases the minimum corner has the larger screen x and y, as world -x lies to the
// screen's right. The edges must therefore be found by comparing the two points, not by taking a
// as left and bottom.
struct KeepInCase {
    const char* what;
    Vec2 a, b;  // screen points of the box's minimum and maximum corners
    Vec2 want;
};

TEST(CameraController, KeepInRectangleCorrections) {
    // 1000 x 2000 screen, default rectangle: x 200..800, y 800..1400.
    const Vec2 screen(1000, 2000);
    // Position and size are fractions of the screen: 0.2 * 1000 = 200 to (0.2 + 0.6) * 1000 = 800
    // across, and 0.4 * 2000 = 800 to (0.4 + 0.3) * 2000 = 1400 up.
    const ScreenRect rect{0.2f, 0.4f, 0.6f, 0.3f};
    const KeepInCase cases[] = {
        {"left edge at 150", {250, 1000}, {150, 900}, {50, 0}},
        {"inside", {600, 1100}, {400, 900}, {0, 0}},
        {"right edge at 900", {900, 1000}, {700, 900}, {-100, 0}},
        {"bottom at 700", {600, 1000}, {400, 700}, {0, 100}},
        {"top at 1500", {600, 1500}, {400, 1300}, {0, -100}},
        {"wider than the rectangle: left side wins", {900, 1000}, {100, 900}, {100, 0}},
    };
    // The correction is the shift that brings an edge back: a left edge at 150 needs +50 to reach
    // 200. In the last case both sides stick out by 100, and only the left one is corrected.
    for (const auto& c : cases) {
        const Vec2 got = CameraController::ScreenCorrection(c.a, c.b, screen, rect);
        EXPECT_EQ(got, c.want) << c.what << ": got (" << got.x << ", " << got.y << ")";
    }
    EXPECT_EQ(CameraController::GoalPosition({1, 2, 3}, {50, 0}), Vec3(1.5f, 2, 3)) << "0.01 units per pixel";
}

// Two opposite corners are enough to give the mesh an extent of one unit around its origin; it has
// no triangles.
MeshData UnitBox() {
    MeshData m;
    m.AddVertex({Vec3(-0.5f)});
    m.AddVertex({Vec3(0.5f)});
    return m;
}

TEST(CameraController, FollowsOnlyWithATargetRenderer) {
    Engine engine;
    HeadlessLoop loop(engine, 0.1);
    SceneObject* camObj = engine.CreateObject("camera");
    // From (0, 10, 10) along (0, -1, -1) the view ray meets the ground at the origin, which is why
    // a target placed there counts as centred.
    camObj->SetPosition({0, 10, 10});
    camObj->SetRotation(CameraView::LookRotation({0, -1, -1}));
    camObj->AddBehaviour<Camera>();
    auto* controller = camObj->AddBehaviour<CameraController>();
    SceneObject* bare = engine.CreateObject("no renderer");
    controller->SetTarget(bare);
    loop.Step(5);
    EXPECT_EQ(camObj->position(), Vec3(0, 10, 10)) << "a target without a renderer leaves the camera alone";

    Mesh box("box", UnitBox());
    SceneObject* target = engine.CreateObject("target");
    target->AddBehaviour<MeshRenderer>()->mesh = &box;
    target->SetPosition({0, 0, 0});
    controller->SetTarget(target);
    loop.Step(5);
    EXPECT_LT(glm::distance(camObj->position(), Vec3(0, 10, 10)), 1e-4f) << "centred target: the camera stays";

    // Far off to the screen's right (world -x): the camera slides toward -x.
    target->SetPosition({-6, 0, 0});
    loop.Step();
    EXPECT_LT(camObj->position().x, 0);
    EXPECT_FLOAT_EQ(camObj->position().y, 10) << "only over the ground plane";
    controller->SetTarget(nullptr);
    // The position is taken right after a single frame of sliding, so any movement left over after
    // the target is cleared would show.
    const Vec3 stopped = camObj->position();
    loop.Step(3);
    EXPECT_EQ(camObj->position(), stopped);
}

TEST(AOCamera, DrawsOneFrameThenSkipsTheGivenNumber) {
    struct Case {
        int delay, each;
        std::vector<int> frames;  // the first frames in which the camera is on when drawing, counting from 0
    };
    // One drawn frame is followed by the given number of skipped ones, so the period is that
    // number plus one: delay 3 and 10 skipped give 3, 3 + 11 = 14 and 14 + 11 = 25.
    const Case cases[] = {
        {3, 10, {3, 14, 25}},
        {0, 10, {0, 11, 22}},
        {0, 0, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        Engine engine;
        HeadlessLoop loop(engine);
        SceneObject* o = engine.CreateObject("ao");
        Camera* cam = o->AddBehaviour<Camera>();
        auto* ao = o->AddBehaviour<AOCamera>();
        ao->delayFrameNumber = c.delay;
        ao->renderEachFrameNumber = c.each;
        std::vector<int> drawn;
        int frame = 0;
        // The camera is sampled while rendering, because its state between frames does not tell
        // whether it was on for the draw.
        engine.onRender.Add([&] {
            if (cam->isActiveAndEnabled()) drawn.push_back(frame);
            ++frame;
        });
        loop.Step(30);
        // 30 frames reach past the last expected one, 25. Taking the smaller size only trims the
        // list; a plain resize to 3 would pad a short list with zeros.
        drawn.resize(std::min<size_t>(drawn.size(), 3));
        EXPECT_EQ(drawn, c.frames) << "delay " << c.delay << ", every " << c.each;
    }
}

TEST(AOCamera, SwitchedOffItLeavesTheCameraOff) {
    Engine engine;
    HeadlessLoop loop(engine);
    SceneObject* o = engine.CreateObject("ao");
    Camera* cam = o->AddBehaviour<Camera>();
    auto* ao = o->AddBehaviour<AOCamera>();
    ao->renderEachFrameNumber = 2;
    loop.Step(2);
    ao->SetEnabled(false);
    // Ten frames are more than three periods of 2 + 1, so a schedule that kept running would have
    // had several turns to switch the camera on.
    loop.Step(10);
    EXPECT_FALSE(cam->enabled());
}

}  // namespace
}  // namespace sq
