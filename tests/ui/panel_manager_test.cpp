// The panel manager: panels shown and hidden by name with the animator's timing, the overlay's fades, the
// delayed close, and no taps on a panel while it hides.
#include <gtest/gtest.h>

#include "ui/ui_scene_support.h"

namespace sq {
namespace {

using test::ScreensTest;

// Builds a scene of panels under one overlay, steps the loop frame by frame and checks which
// objects are active, how opaque the overlay is and how often a show or hide was reported.
// BuildScene takes the title of the panel to open at the start and, second, whether the overlay
// animates. Obj(i) and P(i) reach the same panel: 0 is the level select, 1 the skins, 2 the
// settings. The frame counts assume 60 frames a second, so a fade of 0.25 s spans about 15 steps.
TEST_F(ScreensTest, StartPanelShowsWithOverlayFadingInAndTheOthersOff) {
    BuildScene(PanelManager::kPanelSkins);
    loop.Step();
    EXPECT_TRUE(Obj(1).activeSelf());
    EXPECT_TRUE(P(1).animator->visible());
    EXPECT_FALSE(Obj(0).activeSelf());
    EXPECT_FALSE(Obj(2).activeSelf());
    EXPECT_FALSE(message->object().activeSelf());
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(overlay->object().activeSelf());
    // One step into a fade of about 15 the alpha should be near 0.07 if it rises evenly, so 0.1
    // tells a fade from a jump to 1.
    EXPECT_LT(overlay->alpha, 0.1f) << "the overlay fades in";
    int frames = FramesUntil([&] { return overlay->alpha >= 1; });
    EXPECT_NEAR(frames, 15, 1) << "0.25 s of real time at 60 frames a second";
    EXPECT_EQ(manager->openPanel(), P(1).animator);
    EXPECT_FALSE(P(1).animator->animating()) << "the show animation took as long";
}

TEST_F(ScreensTest, ShowingAnotherPanelHidesTheOpenOneAndKeepsTheOverlay) {
    BuildScene();
    loop.Step();
    EXPECT_FALSE(overlay->object().activeSelf());
    ASSERT_EQ(manager->showPanel(PanelManager::kPanelLevels), &Obj(0));
    // 20 steps outlast the 15 of the fade, so the overlay is at 1 before the switch and a
    // restarted fade would show below.
    loop.Step(20);
    EXPECT_EQ(overlay->alpha, 1);
    EXPECT_EQ(manager->showPanel<PanelAnimator>(PanelManager::kPanelSkins), P(1).animator);
    // visible() is false right after the switch, with no step in between, while the object itself
    // stays active.
    EXPECT_FALSE(P(0).animator->visible());
    EXPECT_TRUE(Obj(0).activeSelf()) << "not deactivated by a switch";
    EXPECT_EQ(overlay->alpha, 1);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(manager->GetCurrentPanel<PanelAnimator>(), P(1).animator);
    // The typed getter gives null when the open panel has no behaviour of the type asked for.
    EXPECT_EQ(manager->GetCurrentPanel<PanelMessage>(), nullptr);

    // The same panel again: hidden and shown in one frame, reported again.
    manager->showPanel(PanelManager::kPanelSkins);
    EXPECT_TRUE(P(1).animator->visible());
    EXPECT_EQ(shown, 3);
}

// A panel switched away from stays on but, once faded, lets the pointer through: clear as it is, it would keep
// taking the clicks meant for what it covered after the next panel closes (the collections screen, then the
// level select, then the menu). While it fades it still catches them.
TEST_F(ScreensTest, APanelSwitchedAwayFromLetsClicksThroughOnceFaded) {
    BuildScene();
    loop.Step();
    manager->showPanel(PanelManager::kPanelLevels);
    loop.Step(20);
    UIGroup* group = Obj(0).GetBehaviour<UIGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->blocksRaycasts);
    manager->showPanel(PanelManager::kPanelSkins);
    loop.Step();
    EXPECT_TRUE(group->blocksRaycasts) << "while it hides";
    const int frames = FramesUntil([&] { return !group->blocksRaycasts; });
    EXPECT_LT(frames, 60) << "through once its hide animation is over";
    EXPECT_TRUE(Obj(0).activeSelf()) << "still on: switching does not rebuild it";
    manager->showPanel(PanelManager::kPanelLevels);
    // Blocking is back at the call itself, without a step; otherwise a panel shown a second time
    // would let taps fall through.
    EXPECT_TRUE(group->blocksRaycasts) << "shown again";
}

TEST_F(ScreensTest, AnimatedHideDisablesAfterTheDelayThenFadesTheOverlayOut) {
    BuildScene(PanelManager::kPanelLevels);
    loop.Step(30);
    Tap(CenterOf(*P(0).button));
    EXPECT_EQ(P(0).clicks, 1);

    manager->hidePanels();
    EXPECT_EQ(manager->openPanel(), nullptr);
    loop.Step(2);
    Tap(CenterOf(*P(0).button));
    EXPECT_EQ(P(0).clicks, 1) << "no taps while the panel hides";
    // The 3 counts the frames already spent since hidePanels: two steps and the one the tap takes.
    int frames = 3 + FramesUntil([&] { return !Obj(0).activeSelf(); });
    EXPECT_NEAR(frames, 15, 1) << "deactivated 0.25 s of real time after the hide";
    // The hide is reported when the overlay is gone, not when the panel is switched off, so about
    // 30 frames pass between the call and the report.
    EXPECT_EQ(hidden, 0);
    EXPECT_GT(overlay->alpha, 0.9f);
    int fade = FramesUntil([&] { return !overlay->object().activeSelf(); });
    EXPECT_NEAR(fade, 15, 1) << "the overlay fades out over overlayTime";
    EXPECT_EQ(overlay->alpha, 0);
    EXPECT_EQ(hidden, 1);
    manager->hidePanels();  // nothing open: nothing happens
    loop.Step(40);
    EXPECT_EQ(hidden, 1);
}

TEST_F(ScreensTest, OverlayFadeOutWaitsForScaledTime) {
    BuildScene(PanelManager::kPanelLevels);
    loop.Step(30);
    manager->hidePanels();
    engine.SetTimeScale(0);
    // 60 frames are a full second of real time, four times the hide delay, so a fade on real time
    // would be over as well.
    loop.Step(60);
    EXPECT_FALSE(Obj(0).activeSelf()) << "the delay runs on real time";
    EXPECT_TRUE(overlay->object().activeSelf()) << "the fade-out waits while time stands still";
    engine.SetTimeScale(1);
    loop.Step(20);
    EXPECT_FALSE(overlay->object().activeSelf());
}

TEST_F(ScreensTest, UnanimatedHideSwitchesTheOverlayOffAtOnceAndKeepsThePanelActive) {
    BuildScene(PanelManager::kPanelLevels, false);
    loop.Step();
    EXPECT_EQ(overlay->alpha, 1) << "no fade when the overlay is not animated";
    manager->hidePanels();
    EXPECT_FALSE(overlay->object().activeSelf());
    EXPECT_EQ(overlay->alpha, 0);
    // Waits far beyond the 0.25 s delay, to show that this route schedules no late deactivation
    // and no hidden report.
    loop.Step(60);
    EXPECT_TRUE(Obj(0).activeSelf());
    EXPECT_FALSE(P(0).animator->visible());
    EXPECT_EQ(hidden, 0);
}

TEST_F(ScreensTest, ToggleShowsWithAFadeEvenUnanimatedAndHidesTheOpenPanel) {
    BuildScene("", false);
    loop.Step();
    manager->toggleShowPanel("Panel-Settings");
    EXPECT_TRUE(Obj(2).activeSelf());
    EXPECT_LT(overlay->alpha, 0.1f) << "simpleShowPanel always fades";
    loop.Step(20);
    EXPECT_EQ(overlay->alpha, 1);
    // The same title again finds its panel open, so the toggle hides it.
    manager->toggleShowPanel("Panel-Settings");
    EXPECT_FALSE(P(2).animator->visible());
    EXPECT_EQ(manager->openPanel(), nullptr);
}

TEST_F(ScreensTest, UnknownTitlesChangeNothing) {
    BuildScene();
    loop.Step();
    EXPECT_EQ(manager->showPanel("panel-levels"), nullptr) << "titles are case-sensitive";
    EXPECT_EQ(manager->showPanel<PanelMessage>("Panel-Nope"), nullptr);
    manager->simpleShowPanel("Panel-Nope");
    manager->toggleShowPanel("Panel-Nope");
    EXPECT_EQ(manager->findPanel("Panel-Nope"), nullptr);
    EXPECT_EQ(manager->findPanel(PanelManager::kPanelMessage), &message->object());
    // Covers the four failed calls above together: neither the typed nor the simple route may
    // report a show.
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(overlay->object().activeSelf());
    EXPECT_EQ(manager->openPanel(), nullptr);
    // Shows that the failed lookups left the manager usable: the first panel still opens.
    manager->ShowFirstPanel();
    EXPECT_EQ(manager->openPanel(), P(0).animator);
}

}  // namespace
}  // namespace sq
