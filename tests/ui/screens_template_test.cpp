// The do-nothing template screen, built as the recipe for a new screen says: it opens through the panel manager,
// takes the keyboard's focus from what it covers, and Escape closes it.
#include <gtest/gtest.h>

#include "content/screens.h"
#include "ui/screens/panel_template.h"
#include "ui/screens_world.h"

namespace sq {
namespace {

using namespace sq::testing;
using namespace screen_names;

bool PressKey(ScreensWorld& w, KeyCode key) {
    w.engine.input().PushKey({key, true});
    w.engine.input().PushKey({key, false});
    bool used = false;
    ListenerId id = w.engine.onInputPhase.Add([&] {
        for (const KeyEvent& e : w.engine.input().keyEvents()) used = used || e.used;
    });
    w.loop.Step();
    w.engine.onInputPhase.Remove(id);
    return used;
}

TEST(TemplateScreen, OpensTakesTheFocusAndEscapeClosesIt) {
    ScreensWorld w;
    // Something to focus under the panel: once the panel is open the overlay covers it.
    UIButton* behind = UIBuild::Button(*w.canvas, "Behind", {0.5f, 0.5f}, {0, 0}, {300, 120}, "", {1, 1, 1, 1});
    PanelTemplate* screen = BuildTemplatePanel(*w.canvas);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->object().activeSelf()) << "built hidden";
    w.Start();
    EXPECT_TRUE(PressKey(w, KeyCode::Tab));
    EXPECT_EQ(w.ui.focus(), behind) << "with the panel closed the button on the canvas takes the focus";

    ASSERT_NE(w.manager->showPanel(PanelManager::kPanelTemplate), nullptr) << "the panel id reaches the panel";
    w.loop.Step(30);
    ASSERT_TRUE(screen->object().activeInHierarchy());
    EXPECT_EQ(w.manager->openPanel(), screen->GetBehaviour<PanelAnimator>());
    EXPECT_TRUE(PressKey(w, KeyCode::Tab));
    EXPECT_EQ(w.ui.focus(), w.Button(kTemplateCloseButton)) << "the open panel's close, not what it covers";

    EXPECT_TRUE(PressKey(w, KeyCode::Escape));
    EXPECT_EQ(screen->closes(), 1);
    EXPECT_EQ(w.manager->openPanel(), nullptr) << "Escape pressed the close button";
    w.loop.Step(60);
    EXPECT_FALSE(screen->object().activeInHierarchy()) << "hidden once its animation is over";
}

}  // namespace
}  // namespace sq
