// The daily puzzle in the game: opened from the menu's button, played in the play scene, won through the real
// movement; the card shows the win against the par and the streak, the coins are paid once per date, and the
// level set's progress never moves.
#include <gtest/gtest.h>

#include "content/best_replay.h"
#include "content/daily_play.h"
#include "content/screens.h"
#include "core/rules/lurd.h"
#include "platform/base/log.h"
#include "extras_support.h"
#include "progress/best_results.h"
#include "progress/daily_results.h"
#include "progress/economy.h"
#include "ui/panel_manager.h"
#include "ui/screens/panel_level_completed.h"

namespace sq {
namespace {

using test::ExtrasScene;

const char* kMainSet = "#####\n#---#\n#-@-#\n#-$-#\n#-.-#\n#####\n";

struct DailyScene : ExtrasScene {
    explicit DailyScene(const char* date) : ExtrasScene(kMainSet) {
        CalendarDate d;
        EXPECT_TRUE(ParseDate(date, &d, nullptr));
        DailyPlay::SetToday(d);
        DailyPlay::Stop();
        Economy::ForgetWin();
        Economy::TakeDailyWin();
    }
    ~DailyScene() {
        DailyPlay::Stop();
        DailyPlay::SetToday(std::nullopt);
    }
    std::string Text(const char* name) const {
        SceneObject* o = Find(name);
        UILabel* l = o ? o->GetBehaviour<UILabel>() : nullptr;
        if (!l && o)
            if (SceneObject* t = o->FindDescendant("Text")) l = t->GetBehaviour<UILabel>();
        return l ? l->text() : "<none>";
    }
    PanelLevelCompleted* Card() const { return engine->FindActive<PanelLevelCompleted>(); }
    // Opens the daily from the menu and plays its stored solution step by step through the player's movement.
    void OpenAndWin() {
        engine->LoadSceneNow(Game::kMenuScene);
        loop->Step(5);
        Press(DailyPlay::kMenuButton);
        ASSERT_TRUE(loop->RunUntil([&] { return engine->activeSceneIndex() == Game::kPlayScene && player(); }, 600));
        loop->Step(150);  // the entrance wave
        ASSERT_TRUE(DailyPlay::Playing());
        LurdParseResult steps = ParseLurd(DailyPlay::Puzzle().level.solution);
        ASSERT_TRUE(steps.ok());
        for (const LurdStep& step : steps.steps) {
            ASSERT_TRUE(player()->MoveTo(step.direction));
            ASSERT_TRUE(WaitIdle());
        }
        ASSERT_TRUE(loop->RunUntil([&] { return Card() != nullptr; }, 1200));
        loop->Step(2);
    }
};

TEST(DailyPlay, OpenedFromTheMenuWonAgainstParPaidOnceAndTheLevelsUntouched) {
    DailyScene s("2026-03-02");  // a Monday, par 13
    s.store->SetInt(Levels::kLevelIndexKey, 0);
    s.store->SetInt(Levels::kLastLevelIndexKey, 0);
    s.engine->LoadSceneNow(Game::kMenuScene);
    s.loop->Step(5);
    EXPECT_EQ(s.Text(DailyPlay::kMenuCaption), "Monday · gentle");

    s.OpenAndWin();
    EXPECT_EQ(s.Text("LevelNumber"), "DAILY 03-02");
    PanelLevelCompleted* card = s.Card();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->showingDaily());
    EXPECT_EQ(card->_coinsToGive, Economy::DAILY_REWARD);
    EXPECT_EQ(s.Text("Result"), "13 MOVES   PAR 13   STREAK 1");
    EXPECT_EQ(DailyResults::Get(DailyPlay::Today()).moves, 13);
    EXPECT_EQ(s.store->GetInt(Levels::kLevelIndexKey, -5), 0) << "the level set's progress is untouched";
    EXPECT_EQ(s.store->GetInt(Levels::kLastLevelIndexKey, -5), 0);
    EXPECT_FALSE(BestResults::Get(0).known);

    // Continue leads back to the menu (no next daily before tomorrow), paying the reward on the way.
    s.Press(content_names::kContinueButton);
    ASSERT_TRUE(s.loop->RunUntil([&] { return s.engine->activeSceneIndex() == Game::kMenuScene && s.Find(DailyPlay::kMenuButton); }, 600));
    s.loop->Step(2);
    EXPECT_EQ(Economy::Balance(), Economy::DEFAULT_COINS + Economy::DAILY_REWARD);
    EXPECT_FALSE(DailyPlay::Playing());
    EXPECT_EQ(s.Text(DailyPlay::kMenuCaption), "Solved in 13, par 13   Streak 1");

    // The same day again: the card shows it, nothing more is paid.
    s.OpenAndWin();
    ASSERT_NE(s.Card(), nullptr);
    EXPECT_EQ(s.Card()->_coinsToGive, 0);
    s.Press(screen_names::kCompletedMenuButton);
    ASSERT_TRUE(s.loop->RunUntil([&] { return s.engine->activeSceneIndex() == Game::kMenuScene; }, 600));
    EXPECT_EQ(Economy::Balance(), Economy::DEFAULT_COINS + Economy::DAILY_REWARD);
}

TEST(DailyPlay, TheCardsReplayOfTheDailyPaysNothingAndKeepsTheDaysResult) {
    DailyScene s("2026-03-02");
    LogCapture log;
    s.OpenAndWin();
    ASSERT_NE(s.Card(), nullptr);
    // The daily's level events are its own, not the shipped level 1's.
    EXPECT_TRUE(log.Contains("Level 1 started (daily)"));
    EXPECT_TRUE(log.Contains("Level 1 completed (daily)"));
    bool tagged = false;
    for (const EventRecord& e : s.store->ReadEvents()) {
        if (e.sink != "engine" || e.name.rfind("level_", 0) != 0) continue;
        EXPECT_NE(e.paramsJson.find(R"("level_set":"daily")"), std::string::npos) << e.name << " " << e.paramsJson;
        tagged = true;
    }
    EXPECT_TRUE(tagged);
    s.Press(BestReplay::kButton);  // pays the first win's reward on the way, as continue does
    ASSERT_TRUE(s.loop->RunUntil([&] { return BestReplay::Playing() && s.player() && s.Text("LevelNumber") == "REPLAY"; }, 600));
    const int32_t balance = Economy::Balance();
    EXPECT_EQ(balance, Economy::DEFAULT_COINS + Economy::DAILY_REWARD);
    ASSERT_TRUE(s.loop->RunUntil([&] { return s.Card() != nullptr && !BestReplay::Playing(); }, 3000));
    s.loop->Step(2);
    EXPECT_TRUE(s.Card()->showingDaily());
    EXPECT_EQ(s.Card()->_coinsToGive, 0);
    EXPECT_EQ(s.Text("MoveCounter"), "MOVES 13   PUSHES " + std::to_string(BestResults::Get(DailyPlay::Puzzle().level).pushes));
    EXPECT_EQ(DailyResults::Get(DailyPlay::Today()).moves, 13);
    s.Press(content_names::kContinueButton);
    ASSERT_TRUE(s.loop->RunUntil([&] { return s.engine->activeSceneIndex() == Game::kMenuScene; }, 600));
    s.loop->Step(2);
    EXPECT_EQ(Economy::Balance(), balance) << "the replayed win pays nothing";
    EXPECT_EQ(s.Text(DailyPlay::kMenuCaption), "Solved in 13, par 13   Streak 1");
}

}  // namespace
}  // namespace sq
