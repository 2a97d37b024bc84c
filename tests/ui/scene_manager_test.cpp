// Scene transitions: the cover's timing, input blocked from the first step to the last, and the manager
// surviving the load it started.
#include <gtest/gtest.h>

#include "platform/ui_support.h"
#include "ui/scene_manager.h"

namespace sq {
namespace {

class SceneManagerTest : public test::UiTest {
protected:
    SceneManagerTest() {
        engine.templates().Register(SceneManager::Template());
        for (int index : {0, 1}) {
            engine.RegisterScene({index, index == 0 ? "Menu" : "Play", [this, index](Engine& e) {
                                      ++loads[index];
                                      UICanvas* c = UIBuild::Canvas(e, "Canvas");
                                      button = UIBuild::Button(c->object(), "Button", {0.5f, 0.5f}, {0, 0},
                                                               {600, 300}, "Go", {1, 0.5f, 0.2f, 1});
                                      button->onClick.Add([this] { ++clicks; });
                                  }});
        }
        engine.LoadSceneNow(0);
    }
    float Cover() { return manager()->canvasGroup->alpha; }
    SceneManager* manager() { return SceneManager::Instance(); }

    UIButton* button = nullptr;
    int clicks = 0;
    int loads[2] = {0, 0};
};

TEST_F(SceneManagerTest, CoversInHalfASecondLoadsBehindAndUncoversAfterTheLoad) {
    Vec2 at = CenterOf(*button);
    SceneManager* m = manager();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Cover(), 0);
    m->LoadScene(1);
    int frames = 0;
    while (Cover() < 1 && frames < 200) {
        if (frames == 10) Tap(at), ++frames;  // a tap in the old scene
        loop.Step();
        ++frames;
    }
    EXPECT_NEAR(frames, 30, 1) << "fully covered 0.5 s after LoadScene";
    EXPECT_EQ(loads[1], 0);
    int toLoad = 0;
    while (loads[1] == 0 && toLoad < 10) {
        loop.Step();
        ++toLoad;
    }
    EXPECT_LE(toLoad, 3);
    EXPECT_EQ(engine.activeSceneIndex(), 1);
    EXPECT_EQ(SceneManager::Instance(), m) << "the manager survived the load";
    loop.Step(5);
    Tap(CenterOf(*button));  // a tap in the new scene, while the cover lifts
    int out = 6;
    while (m->transitionRunning() && out < 200) {
        loop.Step();
        ++out;
    }
    EXPECT_NEAR(out, 32, 2) << "the cover is gone 0.5 s after the load";
    EXPECT_EQ(Cover(), 0);
    EXPECT_EQ(clicks, 0) << "no tap reached a control of either scene";
    EXPECT_FALSE(m->canvasGroup->blocksRaycasts);
    Tap(CenterOf(*button));
    EXPECT_EQ(clicks, 1) << "input flows again";
}

TEST_F(SceneManagerTest, ReloadingTheSceneShownAndStartingWhilePaused) {
    manager()->LoadScene(0);
    loop.RunUntil([&] { return !manager()->transitionRunning(); }, 300);
    EXPECT_EQ(loads[0], 2) << "the shown scene loads anew";
    // Game time stopped: the transition runs on real time rather than blocking input for good.
    engine.SetTimeScale(0);
    manager()->LoadScene(1);
    EXPECT_TRUE(loop.RunUntil([&] { return !manager()->transitionRunning(); }, 300));
    EXPECT_EQ(loads[1], 1);
    engine.SetTimeScale(1);
}

}  // namespace
}  // namespace sq
