// JellyShaderEffect: what it writes into the jelly's parameters, frame by frame.
#include <gtest/gtest.h>

#include <glm/ext/quaternion_trigonometric.hpp>

#include "board/jelly_shader_effect.h"
#include "platform/base/log.h"
#include "platform/engine/engine.h"

namespace sq {
namespace {

// The effect sits on the jelly and the renderer on a child object, so the tests also cover that
// the effect reaches a renderer below it. Frames are 0.1 s long, which keeps the expected values
// easy to work out.
class JellyShaderEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        jelly = engine.CreateObject("jelly");
        SceneObject* body = engine.CreateObject("body", jelly);
        renderer = body->AddBehaviour<MeshRenderer>();
        effect = jelly->AddBehaviour<JellyShaderEffect>();
        effect->squashCurve = Curve::Linear(0, 1);  // the squash amount is then the remaining fraction
    }
    // The fallback of -999 makes a parameter that was never written stand out.
    float Written(const char* name) const { return renderer->parameters().GetFloat(name, -999); }

    // The engine must be declared before the loop, which is constructed with a reference to it.
    Engine engine;
    HeadlessLoop loop{engine, 0.1};
    SceneObject* jelly = nullptr;
    MeshRenderer* renderer = nullptr;
    JellyShaderEffect* effect = nullptr;
};

TEST_F(JellyShaderEffectTest, BeforeAnySquashTheAmountIsTheCurveAtOne) {
    // The two ends differ, so reading 0.75 proves that the curve is sampled at 1 and not at 0.
    effect->squashCurve = Curve::Linear(0.25f, 0.75f);
    for (int frame = 1; frame <= 3; ++frame) {
        loop.Step();
        EXPECT_FLOAT_EQ(Written("_SquashAmount"), 0.75f) << "frame " << frame;
    }
    // Three frames of 0.1 s give 1000.3. The tolerance is wide because floats near 1000 are
    // coarser than those near 1.
    EXPECT_NEAR(Written("_ElapsedTime"), 1000.3f, 1e-3) << "the wobble clock starts at 1000";
    EXPECT_FLOAT_EQ(Written("_Frequency"), 2);
    EXPECT_FLOAT_EQ(Written("_FresnelPower"), 4);
    EXPECT_EQ(renderer->parameters().GetColor("_Color"), (Rgba{1, 1, 1, 1}));
}

TEST_F(JellyShaderEffectTest, HalfSquashStartsHalfWayAndSettlesAtTheCurveAtZero) {
    loop.Step();
    effect->Squash(0.5f);
    // Sampled before the frame's time is taken off: 0.5, 0.4, ... 0.1, then 0 from then on.
    const float want[] = {0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f, 0.0f, 0.0f};
    for (float w : want) {
        loop.Step();
        EXPECT_NEAR(Written("_SquashAmount"), w, 1e-4) << "left " << effect->squashTimeLeft();
    }
    EXPECT_LT(effect->squashTimeLeft(), 0) << "keeps falling below zero";
    effect->Squash();
    loop.Step();
    EXPECT_NEAR(Written("_SquashAmount"), 1.0f, 1e-4) << "a full squash starts at the curve's end";
}

TEST_F(JellyShaderEffectTest, ZeroSquashDurationDoesNotDivideByZero) {
    effect->squashDuration = 0;
    loop.Step();
    // No fraction can be formed from a duration of zero. The next frame shows the curve at 1 even
    // though 0.2 was asked for, and the frames after it show the curve at 0.
    effect->Squash(0.2f);
    loop.Step();
    EXPECT_FLOAT_EQ(Written("_SquashAmount"), 1.0f);
    loop.Step(3);
    EXPECT_FLOAT_EQ(Written("_SquashAmount"), 0.0f);
}

// The direction is given in world space, and local is the same direction seen from the turned
// jelly.
struct DirectionCase {
    const char* what;
    float yawDegrees;
    Int2 direction;
    Vec2 local;
};

TEST_F(JellyShaderEffectTest, DirectionalStartWritesTheLocalDirectionAndRestartsTheClock) {
    // The second component of a direction is world z. Turning the jelly by 90 degrees about y
    // makes world +x its local +z, so (1, 0) becomes (0, 1).
    const DirectionCase cases[] = {
        {"unrotated, +x", 0, {1, 0}, {1, 0}},
        {"unrotated, -y", 0, {0, -1}, {0, -1}},
        {"turned 90 degrees about y", 90, {1, 0}, {0, 1}},
    };
    loop.Step();
    for (const auto& c : cases) {
        jelly->SetLocalRotation(glm::angleAxis(glm::radians(c.yawDegrees), Vec3(0, 1, 0)));
        // A new capture for each case keeps the line count at one.
        LogCapture capture;
        effect->StartWithDirectionWS(c.direction);
        const Vec4 dir = renderer->parameters().GetVector("_Direction");
        EXPECT_NEAR(dir.x, c.local.x, 1e-5) << c.what;
        EXPECT_NEAR(dir.y, c.local.y, 1e-5) << c.what;
        EXPECT_EQ(dir.z, 0) << c.what;
        EXPECT_EQ(Written("_ElapsedTime"), 0) << c.what << ": applied at once, in the same frame";
        EXPECT_EQ(capture.lines().size(), 1u) << c.what << ": the direction goes to the log";
    }
    jelly->SetLocalRotation(Quat(1, 0, 0, 0));
    LogCapture capture;
    effect->StartWithDirectionWS({1, 0});
    // The message reads the first line only if there is one, so a missing log entry fails the
    // check without indexing an empty list.
    EXPECT_TRUE(capture.Contains("(1.0, 0.0, 0.0, 0.0)")) << (capture.lines().empty() ? "" : capture.lines()[0].text);
    loop.Step();
    // One frame after the restart the clock reads 0.1, so it counts on from 0 and not from its
    // starting value of 1000.
    EXPECT_NEAR(Written("_ElapsedTime"), 0.1f, 1e-5);
}

}  // namespace
}  // namespace sq
