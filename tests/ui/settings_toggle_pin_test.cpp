// The toggle pin at a fixed step of 1/60 s: smoothstep slides over |dx| / speed seconds of scaled time, a reversal
// starting from where the pin is, and the pin placed without a slide whenever the toggle is shown.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/ui/ui_builder.h"
#include "ui/widgets/toggle_pin.h"

namespace sq {
namespace {

float Smooth(float u) {
    u = std::fmin(std::fmax(u, 0.0f), 1.0f);
    return u * u * (3 - 2 * u);
}

class TogglePinTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.BeginBatch();
        root = engine.CreateObject("Toggle");
        root->AddBehaviour<UIRect>();
        toggle = root->AddBehaviour<UIToggle>();
        pinRect = UIBuild::Rect(*root, "Pin", {0.5f, 0.5f}, {0, 7}, {40, 40});
        pin = root->AddBehaviour<TogglePin>();
        pin->pin = Handle<UIRect>(pinRect);
        pin->fromX = 0;
        pin->toX = 100;
        pin->speed = 200;
        engine.EndBatch();
    }
    float X() const { return pinRect->anchoredPosition().x; }

    Engine engine;
    HeadlessLoop loop{engine};
    SceneObject* root = nullptr;
    UIToggle* toggle = nullptr;
    UIRect* pinRect = nullptr;
    TogglePin* pin = nullptr;
};

TEST_F(TogglePinTest, SlidesWithSmoothstepOverDistanceOverSpeed) {
    EXPECT_EQ(X(), 0) << "off at rest";
    toggle->SetIsOn(true);
    for (int frame = 1; frame <= 28; ++frame) {
        loop.Step();
        const float expected = 100 * Smooth(frame / 30.0f);
        ASSERT_NEAR(X(), expected, 0.05f) << "frame " << frame;
        ASSERT_TRUE(pin->sliding()) << "frame " << frame;
    }
    loop.Step(3);
    EXPECT_EQ(X(), 100) << "ends exactly on the on place";
    EXPECT_FALSE(pin->sliding());
    EXPECT_EQ(pinRect->anchoredPosition().y, 7) << "y stays";
}

TEST_F(TogglePinTest, ASecondSwitchMidSlideGoesBackFromWhereThePinIs) {
    toggle->SetIsOn(true);
    loop.Step(15);
    ASSERT_NEAR(X(), 50, 0.05f) << "half way after a quarter second";
    toggle->SetIsOn(false);
    float highest = X();
    for (int frame = 1; frame <= 13; ++frame) {
        loop.Step();
        highest = std::fmax(highest, X());
        ASSERT_NEAR(X(), 50 - 50 * Smooth(frame / 15.0f), 0.05f) << "frame " << frame << " of the way back";
    }
    loop.Step(3);
    EXPECT_EQ(X(), 0);
    EXPECT_FALSE(pin->sliding());
    EXPECT_LE(highest, 50.01f) << "the first slide was stopped";
}

TEST_F(TogglePinTest, ArrivalTimeFollowsSpeedAndTheGameTimeScale) {
    struct Case {
        float speed, timeScale;
        int framesAtLeast, framesAtMost;  // until the pin rests on the on place
    };
    // 100 units: 0.5 s at 200/s is 30 frames; at half time scale twice that; no speed at all jumps.
    const Case cases[] = {{200, 1, 29, 31}, {400, 1, 14, 16}, {200, 0.5f, 59, 61}, {0, 1, 0, 0}, {-5, 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed) + ", time scale " + std::to_string(c.timeScale));
        toggle->SetIsOn(false);
        loop.Step(100);
        ASSERT_EQ(X(), 0);
        pin->speed = c.speed;
        engine.SetTimeScale(c.timeScale);
        toggle->SetIsOn(true);
        int frames = 0;
        while (X() != 100 && frames < 200) {
            loop.Step();
            ++frames;
        }
        EXPECT_GE(frames, c.framesAtLeast);
        EXPECT_LE(frames, c.framesAtMost);
        engine.SetTimeScale(1);
    }
}

TEST_F(TogglePinTest, ShownTogglePlacesThePinWithoutASlideAndAHiddenOneIsNotHeard) {
    loop.Step();
    root->SetActive(false);
    toggle->SetIsOn(true);  // switched while hidden: nothing listens
    EXPECT_EQ(X(), 0);
    root->SetActive(true);
    EXPECT_EQ(X(), 100) << "placed at once when shown";
    EXPECT_FALSE(pin->sliding());
    // Hidden mid-slide: the slide ends with the object and the next showing places the pin.
    toggle->SetIsOn(false);
    loop.Step(5);
    root->SetActive(false);
    EXPECT_FALSE(pin->sliding());
    root->SetActive(true);
    EXPECT_EQ(X(), 0);
    // A pin already where the switch sends it finishes at once.
    pin->OnValueChanged(false);
    EXPECT_FALSE(pin->sliding());
    EXPECT_EQ(X(), 0);
}

}  // namespace
}  // namespace sq
