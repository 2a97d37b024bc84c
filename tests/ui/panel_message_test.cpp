// The message box: shown through the panel manager with a hidden-callback, and over other screens with
// ShowNoManager, with its two button modes.
#include <gtest/gtest.h>

#include "ui/ui_scene_support.h"

namespace sq {
namespace {

using test::ScreensTest;

// Shows one message box along two routes and checks who closes it and when. Through the panel
// manager the box hides like a panel, and its callback runs once the object has been deactivated.
// ShowNoManager puts the box over whatever is open without changing the manager's open panel, and
// its buttons switch the box off directly. The fixture only adds shortcuts to the two buttons,
// whose listeners differ between the routes.
class MessageBoxTest : public ScreensTest {
protected:
    UIButton* Ok() { return message->buttonOk.Get(); }
    UIButton* Close() { return message->buttonClose.Get(); }
};

TEST_F(MessageBoxTest, ThroughTheManagerTheCallbackRunsAfterTheBoxIsDeactivatedNotAtThePress) {
    BuildScene();
    loop.Step();
    PanelMessage* box = manager->showPanel<PanelMessage>(PanelManager::kPanelMessage);
    ASSERT_EQ(box, message);
    box->textMessage->SetText("Not enough coins");
    int called = 0;
    // The setter returns the box, so it can be chained onto showPanel as the next test does.
    EXPECT_EQ(box->SetOnHiddenCallback([&] { ++called; }), box);
    loop.Step(20);
    Tap(CenterOf(*Ok()));
    EXPECT_EQ(called, 0) << "not at the press";
    EXPECT_EQ(manager->openPanel(), nullptr) << "OK hid the box through the manager";
    int frames = FramesUntil([&] { return called > 0; });
    EXPECT_FALSE(message->object().activeSelf());
    EXPECT_NEAR(frames, 15, 1) << "after the manager's hide delay";
    loop.Step(30);
    EXPECT_EQ(called, 1) << "once";
}

TEST_F(MessageBoxTest, WithoutOverlayAnimationTheHiddenBoxStaysActiveSoItsCallbackWaits) {
    BuildScene("", false);
    loop.Step();
    // The callback fails the test if it runs at all during the 60 frames after the press.
    manager->showPanel<PanelMessage>(PanelManager::kPanelMessage)->SetOnHiddenCallback([] { FAIL() << "ran"; });
    loop.Step(20);
    Tap(CenterOf(*Close()));
    loop.Step(60);
    EXPECT_TRUE(message->object().activeSelf());
}

TEST_F(MessageBoxTest, ShowNoManagerClosesAtOnceAndLeavesTheOpenPanelUsable) {
    BuildScene(PanelManager::kPanelLevels);
    loop.Step(30);
    message->ShowNoManager("You finished every level!\nMore are coming soon.\nThanks for playing.");
    EXPECT_TRUE(message->object().activeSelf());
    EXPECT_EQ(message->textMessage->text(), "You finished every level!\nMore are coming soon.\nThanks for playing.");
    loop.Step(20);
    // The tap lands where the level select's button lies, yet the box on top must take it.
    Tap(CenterOf(*P(0).button));
    EXPECT_EQ(P(0).clicks, 0) << "the box covers the level select";
    Tap(CenterOf(*Ok()));
    EXPECT_FALSE(message->object().activeSelf()) << "gone at once, no hide animation";
    EXPECT_EQ(manager->openPanel(), P(0).animator);
    EXPECT_TRUE(P(0).animator->visible());
    // Gives a delayed hide time to fire, to prove that closing the box started none for the panel
    // beneath.
    loop.Step(60);
    EXPECT_TRUE(Obj(0).activeSelf());
    Tap(CenterOf(*P(0).button));
    EXPECT_EQ(P(0).clicks, 1) << "the level select is still usable";
}

TEST_F(MessageBoxTest, ButtonModesAcrossShowNoManagerAndTheManager) {
    BuildScene();
    loop.Step();
    int other = 0;
    // Added before ShowNoManager on purpose: that call clears the run-time listeners, so this one
    // must be gone by the first press.
    Ok()->onClick.Add([&] { ++other; });  // another behaviour's run-time listener
    message->ShowNoManager("first");
    message->ShowNoManager("second");  // replaces the first's listeners
    EXPECT_EQ(Ok()->onClick.Count(), 1u) << "run-time listeners cleared, one close action";
    EXPECT_EQ(Close()->onClick.Count(), 1u);
    loop.Step(20);
    Tap(CenterOf(*Close()));
    EXPECT_FALSE(message->object().activeSelf()) << "one press closes";
    EXPECT_EQ(other, 0) << "ShowNoManager removed the other listener too";
    EXPECT_EQ(Ok()->onClick.Count(), 1u) << "only the default listener came back";

    // Through the manager again: the default buttons hide it there.
    manager->showPanel(PanelManager::kPanelMessage);
    loop.Step(20);
    Tap(CenterOf(*Ok()));
    EXPECT_EQ(manager->openPanel(), nullptr);
    // After the press through the manager the animator is hidden too, so the default listener was
    // working again.
    EXPECT_FALSE(message->GetBehaviour<PanelAnimator>()->visible());
}

}  // namespace
}  // namespace sq
