// The tutorial as the play scene wires it: its finish reaches storage (a quit right after does not bring it
// back; leaving half-way does), and its start and end reach the analytics sinks in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "content/game_content.h"
#include "content/board_tap.h"
#include "content/play_extras.h"
#include "content/tutorial_content.h"
#include "core/game_support.h"
#include "core/play/game.h"
#include "core/tutorial/tutorial_controller.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_system.h"
#include "progress/settings.h"
#include "progress/test_store.h"
#include "services/analytics_manager.h"
#include "ui/tutorial/tutorial_flag.h"
#include "ui/tutorial/tutorial_overlay.h"
#include "support/scratch.h"

namespace sq {
namespace {

using test::LevelFromText;

// The base class supplies the engine and loop and outlives the members declared here. The tutorial
// pointer is null until the registered scene is first built.
struct TutorialWorld : test::PlayScene {
    testing::TestStore prefs;  // made current over the scene's own store, so flushes can be read back
    UISystem ui{engine};
    TutorialController* tutorial = nullptr;

    // The scene function captures this and sets the tutorial pointer whenever it runs, so after a
    // reload the tests see the new controller and must not keep a copy of the old pointer.
    TutorialWorld() {
        ui.SetRenderEachFrame(false);
        engine.RegisterScene({1, "Play", [this](Engine& e) {
                                  // The tutorial is built before the play scene, when there is no
                                  // grid or gesture recogniser to give it. The nulls stand in
                                  // until BuildPlayScene has made both, and the two handles are
                                  // then filled by searching the engine.
                                  tutorial = BuildTutorial(e, nullptr, nullptr, nullptr);
                                  BuildPlayScene(e);
                                  tutorial->grid = Handle<LevelGrid>(e.FindActive<LevelGrid>());
                                  tutorial->gestures = Handle<GestureRecogniser>(e.FindActive<GestureRecogniser>());
                              }});
    }
    // The destructor body runs before the members are destroyed, so the scene's objects go while
    // the UI system and the store still exist.
    ~TutorialWorld() { engine.DestroyAll(); }

    void PlayLevel0() { Start({LevelFromText("-----\n-@$-.\n-----")}, 0); }
    // Compares with >= because the script may pass a step between two checks; an exact match could
    // miss it. The limit of 3000 makes a stuck script a failed assertion instead of an endless
    // loop.
    bool RunTo(int32_t step) { return loop.RunUntil([&] { return tutorial->step() >= step; }, 3000); }
    // Plays the tutorial through: waits for the player's turn, then pushes the obstacle.
    bool Finish() {
        // Step 10 is the point at which the in-game test below finds taps enabled again. A swipe
        // sent earlier would come while input is still held back.
        if (!RunTo(10)) return false;
        Swipe(200, 0);
        return RunTo(TutorialController::kFinished);
    }
    // Reads what was flushed rather than the shared Settings, so a flag that was set but never
    // written out does not count. No flushed text, text that does not parse and a flag that is
    // false all give false.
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
    // Shows that the flag is absent at the start; without this the check after the finish could
    // pass on a value that was there all along.
    EXPECT_FALSE(w.FlushedFlag());
    ASSERT_TRUE(w.Finish());
    EXPECT_TRUE(w.FlushedFlag()) << "flushed at the finish: " << w.prefs.FlushedString(Settings::FILE_NAME).value_or("none");

    w.prefs.KillAndReopen();  // the player quits at once
    EXPECT_TRUE(TutorialFlagIsSet());
    w.PlayLevel0();
    // The 60 steps give a tutorial that starts late the time to do so, so the check below does not
    // pass merely by looking too early.
    w.loop.Step(60);
    EXPECT_FALSE(w.tutorial->running()) << "level 1 after a restart of the game";
    // The running tutorial holds the swipes back, so a skipped one must leave them on or the level
    // could not be played.
    EXPECT_TRUE(w.gestures()->enabled());
}

TEST(TutorialFlag, LeavingHalfWayStoresNothingAndItRunsAgain) {
    TutorialWorld w;
    w.PlayLevel0();
    // Step 6 is past the start but short of the player's turn at step 10, so the script has begun
    // and nothing has finished it.
    ASSERT_TRUE(w.RunTo(6));
    w.prefs.KillAndReopen();
    EXPECT_FALSE(TutorialFlagIsSet());
    w.PlayLevel0();
    EXPECT_TRUE(w.tutorial->running());
}

TEST(TutorialAnalytics, StartAndEndReachEverySinkInOrder) {
    TutorialWorld w;
    // Registered before WarmUp and the level start so that the manager is there to hear the
    // events. It has to survive scene loads because PlayLevel0 comes after WarmUp.
    w.engine.templates().Register({"AnalyticsManager", [](SceneObject& root) {
                                       root.AddBehaviour<AnalyticsManager>()->survivesSceneLoads = true;
                                   }});
    AnalyticsManager::WarmUp();
    w.PlayLevel0();
    ASSERT_TRUE(w.Finish());
    std::vector<std::string> lines;
    // Keeps the tutorial and level start events in the order they were stored, as "sink name
    // params". The sink comes first so that the checks below can test it as a prefix.
    for (const EventRecord& e : w.prefs.store().ReadEvents())
        if (e.name.find("tutorial") != std::string::npos || e.name.find("level_started") != std::string::npos ||
            e.name == "LevelStart")
            lines.push_back(e.sink + " " + e.name + " " + e.paramsJson);
    // Joined into one text for the failure messages, so a wrong order can be read from the output.
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    // The level start comes first (the tutorial begins inside it), then the tutorial's start and end, each to
    // the engine's service, the social one, then attribution when it has a key.
    std::vector<std::string> tutorial;
    for (const auto& l : lines)
        if (l.find("tutorial") != std::string::npos) tutorial.push_back(l);
    // Two sinks with a start and an end each give four lines, and a third sink gives six. The
    // check must stop the test here, since the lines below index up to half + 1.
    ASSERT_GE(tutorial.size(), 4u) << all;
    // rfind with position 0 can match at the very start and nowhere else, so this is a prefix
    // test.
    EXPECT_EQ(tutorial[0].rfind("engine ", 0), 0u) << all;
    EXPECT_NE(tutorial[0].find("tutorial_started_1"), std::string::npos) << all;
    EXPECT_EQ(tutorial[1], "social tutorial_started {\"level_name\":\"1\"}") << all;
    // The first half holds the starts and the second the ends, whatever the number of sinks: four
    // lines put the first end at index 2, six put it at index 3.
    const size_t half = tutorial.size() / 2;
    EXPECT_EQ(tutorial[half].rfind("engine ", 0), 0u) << all;
    EXPECT_NE(tutorial[half].find("tutorial_ended_1"), std::string::npos) << all;
    EXPECT_EQ(tutorial[half + 1], "social tutorial_ended {\"level_name\":\"1\"}") << all;
    // The fixed indexes look at two entries of each half; this loop also covers a third sink, so
    // no end may slip in among the starts.
    for (size_t i = 0; i < half; ++i) EXPECT_EQ(tutorial[i].find("ended"), std::string::npos) << all;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].find("tutorial"), std::string::npos) << "the level start goes out first:\n" << all;
}

TEST(TutorialInTheGame, OnAFreshInstallLevelOneRunsItWithTapsHeldBackUntilThePlayersTurn) {
    testing::TestStore prefs;
    const auto file = sq::testing::ProcessTempPath("squish-tutorial-game", ".txt");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // game content is given its path. The board's cells count from inside the outer wall: the
    // player at text column 2, row 2 stands on cell (1,1), and the free tile to the right is
    // (2,1).
    std::ofstream(file) << "#######\n#-----#\n#-@-$.#\n#-----#\n#######\n";  // the shipped first board
    {
        // The inner block ends the engine, loop and UI before the file is removed and before the
        // store goes.
        Engine engine;
        HeadlessLoop loop(engine);
        UISystem ui(engine);
        ui.SetRenderEachFrame(false);
        engine.input().SetScreenSize(540, 960);
        // The second value asks for the tutorial even though the levels come from a file of our
        // own; without it the script would not run, as the last test here shows.
        RegisterGameContent(engine, {file.string(), true});
        engine.LoadSceneNow(Game::kPlayScene);
        loop.Step();
        TutorialController* tutorial = engine.FindActive<TutorialController>();
        ASSERT_NE(tutorial, nullptr);
        EXPECT_TRUE(tutorial->running()) << "level 1 on a fresh install";
        // No taps at all counts as off, so a scene that lacks them cannot pass the later check
        // that they are on.
        auto tapsOn = [&] {
            std::vector<BoardTap*> taps;
            engine.FindAll(taps, true);
            bool on = !taps.empty();
            for (BoardTap* t : taps) on = on && t->enabled();
            return on;
        };
        auto button = [&](const char* name) {
            std::vector<UIButton*> all;
            engine.FindAll(all, true);
            for (UIButton* b : all)
                if (b->object().name() == name) return b;
            // The cast gives both returns the same type, which the lambda needs to deduce its
            // result. Callers get null when no button has the name.
            return static_cast<UIButton*>(nullptr);
        };
        PlayExtras* extras = engine.FindActive<PlayExtras>();
        ASSERT_NE(extras, nullptr);
        Game* game = engine.FindActive<Game>();
        ASSERT_NE(game, nullptr);
        EXPECT_FALSE(tapsOn()) << "tap-to-walk is held back with the swipes";
        std::vector<UILabel*> labels;
        engine.FindAll(labels, true);
        UILabel* counter = nullptr;
        for (UILabel* l : labels)
            if (l->object().name() == extras_names::kCounter) counter = l;
        ASSERT_NE(counter, nullptr);
        // What the counter showed in any frame of the script.
        std::set<std::string> counted;
        ASSERT_TRUE(loop.RunUntil([&] {
            // Sampled inside the condition, so a count that shows for a moment and goes away again
            // still stays in the set.
            counted.insert(counter->text());
            return tutorial->step() >= 6;
        }, 3000));
        // After the demonstration: it is not the player's move, and nothing can take it back yet.
        EXPECT_EQ(game->player()->cell(), (Int2{2, 1})) << "the demonstration stepped onto the free tile";
        // The player did change cells, yet the history is empty: the demonstration must not be
        // recorded, or it would appear in the counter and could be undone.
        EXPECT_EQ(game->grid->board().history().Moves(), 0u) << "the demonstration is not counted";
        for (const char* name : {extras_names::kUndoButton, extras_names::kRedoButton, extras_names::kHintButton}) {
            ASSERT_NE(button(name), nullptr) << name;
            EXPECT_FALSE(button(name)->IsInteractable()) << name << " waits for the player's turn";
        }
        EXPECT_FALSE(extras->undo->Undo()) << "undo is refused, the keys with it";
        // The request is made while hints are barred. The steps after it would let a hint that was
        // merely queued come up, so both running and shown are checked.
        extras->RequestHint();
        loop.Step(5);
        EXPECT_FALSE(extras->hintRunning() || extras->hintShown());
        ASSERT_TRUE(loop.RunUntil([&] {
            counted.insert(counter->text());
            return tutorial->step() >= 10;
        }, 3000));
        // Gives the controls and the label time to follow step 10; the counter is then sampled
        // once more, as it could change on being handed over.
        loop.Step(2);
        counted.insert(counter->text());
        EXPECT_EQ(counted, std::set<std::string>{"MOVES 0   PUSHES 0"}) << "the demonstration never shows as a move";
        EXPECT_TRUE(tapsOn());
        EXPECT_TRUE(button(extras_names::kHintButton)->IsInteractable());
        EXPECT_TRUE(extras->undo->enabled());
        // The player is now at text column 3, so one move right pushes the box from column 4 onto
        // the goal at column 5.
        game->player()->MoveTo(Direction::Right);  // the player's own push wins the level
        ASSERT_TRUE(loop.RunUntil([&] { return tutorial->step() == TutorialController::kFinished; }, 600));
        // In this notation a capital letter is a push and a small one a plain step. Had the
        // demonstration been recorded, the text would be "rR".
        EXPECT_EQ(game->grid->board().history().ToLurd(), "R") << "only the player's push is counted";
        // The label is read a little later than the history, so that it can catch up with the
        // move.
        loop.Step(2);
        EXPECT_EQ(counter->text(), "MOVES 1   PUSHES 1");
        engine.DestroyAll();
    }
    std::filesystem::remove(file);
}

// The script is written for the shipped first level: another level file's first board does not run it.
TEST(TutorialInTheGame, RunsOnlyForTheShippedLevels) {
    const auto file = sq::testing::ProcessTempPath("squish-tutorial-other", ".txt");
    std::ofstream(file) << "#####\n#@$.#\n#####\n";
    struct Case {
        std::string levels;
        bool askAnyway, runs;
    };
    // An empty path means the shipped levels, which run the tutorial unasked. The same foreign
    // file is tried twice, so the request flag alone makes the difference between the last two
    // cases.
    for (const Case& c : {Case{"", false, true}, Case{file.string(), false, false}, Case{file.string(), true, true}}) {
        SCOPED_TRACE(c.levels + (c.askAnyway ? " (asked)" : ""));
        testing::TestStore prefs;
        Engine engine;
        HeadlessLoop loop(engine);
        UISystem ui(engine);
        ui.SetRenderEachFrame(false);
        engine.input().SetScreenSize(540, 960);
        RegisterGameContent(engine, {c.levels, c.askAnyway});
        engine.LoadSceneNow(Game::kPlayScene);
        loop.Step(5);
        TutorialController* tutorial = nullptr;
        // Searches all controllers instead of using FindActive, because in the second case the
        // controller must be found although its script does not run.
        std::vector<TutorialController*> all;
        engine.FindAll(all, true);
        if (!all.empty()) tutorial = all.front();
        ASSERT_NE(tutorial, nullptr);
        EXPECT_EQ(tutorial->running(), c.runs);
        engine.DestroyAll();
        // The next case opens a store of its own. Dropping the shared settings keeps values read
        // under this store from carrying over into it.
        Settings::ForgetShared();
    }
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace sq
