// The tutorial as the play scene wires it: its finish reaches storage (a quit right after does not bring it
// back; leaving half-way does), and its start and end reach the analytics sinks in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "content/game_content.h"
#include "content/play_extras.h"
#include "content/tutorial_content.h"
#include "core/game_support.h"
#include "core/tutorial/tutorial_controller.h"
#include "platform/ui/ui_system.h"
#include "progress/settings.h"
#include "progress/test_store.h"
#include "services/analytics_manager.h"
#include "ui/tutorial/tutorial_flag.h"
#include "ui/tutorial/tutorial_overlay.h"

namespace sq {
namespace {

using test::LevelFromText;

struct TutorialWorld : test::PlayScene {
    testing::TestStore prefs;  // made current over the scene's own store, so flushes can be read back
    UISystem ui{engine};
    TutorialController* tutorial = nullptr;

    TutorialWorld() {
        ui.SetRenderEachFrame(false);
        engine.RegisterScene({1, "Play", [this](Engine& e) {
                                  tutorial = BuildTutorial(e, nullptr, nullptr, nullptr);
                                  BuildPlayScene(e);
                                  tutorial->grid = Handle<LevelGrid>(e.FindActive<LevelGrid>());
                                  tutorial->gestures = Handle<GestureRecogniser>(e.FindActive<GestureRecogniser>());
                              }});
    }
    ~TutorialWorld() { engine.DestroyAll(); }

    void PlayLevel0() { Start({LevelFromText("-----\n-@$-.\n-----")}, 0); }
    bool RunTo(int32_t step) { return loop.RunUntil([&] { return tutorial->step() >= step; }, 3000); }
    // Plays the tutorial through: waits for the player's turn, then pushes the obstacle.
    bool Finish() {
        if (!RunTo(10)) return false;
        Swipe(200, 0);
        return RunTo(TutorialController::kFinished);
    }
    bool FlushedFlag() {
        auto text = prefs.FlushedString(Settings::FILE_NAME);
        Settings s;
        return text && Settings::FromJson(*text, s) && s.tutorial1Complete;
    }
};

TEST(TutorialFlag, TheFinishIsStoredAndFlushedSoAQuitDoesNotBringItBack) {
    TutorialWorld w;
    w.PlayLevel0();
    ASSERT_TRUE(w.tutorial->running());
    EXPECT_FALSE(w.FlushedFlag());
    ASSERT_TRUE(w.Finish());
    EXPECT_TRUE(w.FlushedFlag()) << "flushed at the finish: " << w.prefs.FlushedString(Settings::FILE_NAME).value_or("none");

    w.prefs.KillAndReopen();  // the player quits at once
    EXPECT_TRUE(TutorialFlagIsSet());
    w.PlayLevel0();
    w.loop.Step(60);
    EXPECT_FALSE(w.tutorial->running()) << "level 1 after a restart of the game";
    EXPECT_TRUE(w.gestures()->enabled());
}

TEST(TutorialFlag, LeavingHalfWayStoresNothingAndItRunsAgain) {
    TutorialWorld w;
    w.PlayLevel0();
    ASSERT_TRUE(w.RunTo(6));
    w.prefs.KillAndReopen();
    EXPECT_FALSE(TutorialFlagIsSet());
    w.PlayLevel0();
    EXPECT_TRUE(w.tutorial->running());
}

TEST(TutorialAnalytics, StartAndEndReachEverySinkInOrder) {
    TutorialWorld w;
    w.engine.templates().Register({"AnalyticsManager", [](SceneObject& root) {
                                       root.AddBehaviour<AnalyticsManager>()->survivesSceneLoads = true;
                                   }});
    AnalyticsManager::WarmUp();
    w.PlayLevel0();
    ASSERT_TRUE(w.Finish());
    std::vector<std::string> lines;
    for (const EventRecord& e : w.prefs.store().ReadEvents())
        if (e.name.find("tutorial") != std::string::npos || e.name.find("level_started") != std::string::npos ||
            e.name == "LevelStart")
            lines.push_back(e.sink + " " + e.name + " " + e.paramsJson);
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    // The level start comes first (the tutorial begins inside it), then the tutorial's start and end, each to
    // the engine's service, the social one, then attribution when it has a key.
    std::vector<std::string> tutorial;
    for (const auto& l : lines)
        if (l.find("tutorial") != std::string::npos) tutorial.push_back(l);
    ASSERT_GE(tutorial.size(), 4u) << all;
    EXPECT_EQ(tutorial[0].rfind("engine ", 0), 0u) << all;
    EXPECT_NE(tutorial[0].find("tutorial_started_1"), std::string::npos) << all;
    EXPECT_EQ(tutorial[1], "social tutorial_started {\"level_name\":\"1\"}") << all;
    const size_t half = tutorial.size() / 2;
    EXPECT_EQ(tutorial[half].rfind("engine ", 0), 0u) << all;
    EXPECT_NE(tutorial[half].find("tutorial_ended_1"), std::string::npos) << all;
    EXPECT_EQ(tutorial[half + 1], "social tutorial_ended {\"level_name\":\"1\"}") << all;
    for (size_t i = 0; i < half; ++i) EXPECT_EQ(tutorial[i].find("ended"), std::string::npos) << all;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].find("tutorial"), std::string::npos) << "the level start goes out first:\n" << all;
}

TEST(TutorialInTheGame, OnAFreshInstallLevelOneRunsItWithTapsHeldBackUntilThePlayersTurn) {
    testing::TestStore prefs;
    const auto file = std::filesystem::temp_directory_path() / "squish-tutorial-game.txt";
    std::ofstream(file) << "#######\n#-----#\n#-@$-.#\n#-----#\n#######\n";
    {
        Engine engine;
        HeadlessLoop loop(engine);
        UISystem ui(engine);
        ui.SetRenderEachFrame(false);
        engine.input().SetScreenSize(540, 960);
        RegisterGameContent(engine, {file.string()});
        engine.LoadSceneNow(Game::kPlayScene);
        loop.Step();
        TutorialController* tutorial = engine.FindActive<TutorialController>();
        ASSERT_NE(tutorial, nullptr);
        EXPECT_TRUE(tutorial->running()) << "level 1 on a fresh install";
        auto tapsOn = [&] {
            std::vector<BoardTap*> taps;
            engine.FindAll(taps, true);
            bool on = !taps.empty();
            for (BoardTap* t : taps) on = on && t->enabled();
            return on;
        };
        EXPECT_FALSE(tapsOn()) << "tap-to-walk is held back with the swipes";
        ASSERT_TRUE(loop.RunUntil([&] { return tutorial->step() >= 10; }, 3000));
        EXPECT_TRUE(tapsOn());
        engine.DestroyAll();
    }
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace sq
