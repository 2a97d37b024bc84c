// The tutorial overlay: board positions land under the arrow and the spotlight on any screen size, the pieces
// show and hide as asked, and the overlay never takes a tap from the swipe layer beneath it.
#include <gtest/gtest.h>

#include "platform/ui_support.h"
#include "ui/tutorial/tutorial_overlay.h"

namespace sq {
namespace {

class OverlayTest : public test::UiTest {
protected:
    void Make(int w, int h) {
        engine.input().SetScreenSize(w, h);
        overlay = TutorialOverlay::Build(engine);
        // A stand-in camera: world x and y are screen pixels.
        overlay->worldToScreen = [](Vec3 p) { return Vec2(p.x, p.y); };
        loop.Step();
    }
    Vec2 ScreenCentre(const Handle<SceneObject>& o) {
        ui.Refresh();
        return o->GetBehaviour<UIRect>()->screenRect().center();
    }
    TutorialOverlay* overlay = nullptr;
};

TEST_F(OverlayTest, ArrowAndMaskSitOverTheBoardPositionOnAnyScreen) {
    struct Case { int w, h; Vec3 at; } cases[] = {{1080, 1920, {300, 1400, 0}}, {540, 960, {100, 200, 0}},
                                                  {1920, 1080, {1500, 300, 0}}};
    for (const Case& c : cases) {
        Make(c.w, c.h);
        overlay->PointArrowAt(c.at);
        overlay->SetMaskActive(true);
        overlay->PlaceMask(c.at);
        loop.Step();
        const Vec2 arrow = ScreenCentre(overlay->arrow);
        ui.Refresh();
        const Vec2 mask = overlay->maskTrs->screenRect().center();
        EXPECT_NEAR(arrow.x, c.at.x, 1.0f) << c.w << "x" << c.h;
        EXPECT_NEAR(arrow.y, c.at.y, 1.0f) << c.w << "x" << c.h;
        EXPECT_NEAR(mask.x, c.at.x, 1.0f) << c.w << "x" << c.h;
        EXPECT_NEAR(mask.y, c.at.y, 1.0f) << c.w << "x" << c.h;
        overlay->object().Destroy();
        loop.Step();
    }
}

TEST_F(OverlayTest, PiecesShowAndHideAndTapsPassThrough) {
    Make(1080, 1920);
    EXPECT_FALSE(overlay->hint->activeSelf() || overlay->arrow->activeSelf() || overlay->hand->activeSelf() ||
                 overlay->maskTrs->object().activeSelf())
        << "all hidden until the script asks";
    overlay->ShowHint("Try It");
    overlay->SetHandVisible(true);
    overlay->SetMaskActive(true);
    overlay->SetMaskOpacity(1);
    loop.Step(30);
    EXPECT_EQ(overlay->_textHint->text(), "Try It");
    EXPECT_TRUE(overlay->hint->activeSelf() && overlay->hand->activeSelf());
    EXPECT_EQ(ui.HitTest({540, 960}), nullptr) << "the overlay takes no taps";
    EXPECT_EQ(ui.HitTest(ScreenCentre(overlay->hint)), nullptr);
    overlay->HideHint();
    overlay->SetHandVisible(false);
    overlay->SetMaskActive(false);
    EXPECT_FALSE(overlay->hint->activeSelf() || overlay->hand->activeSelf() || overlay->maskTrs->object().activeSelf());
}

}  // namespace
}  // namespace sq
