// The level-completed screen: reward amounts (first win, replay, doubled, after the last level), the skin
// reward offer and its unlock, the rate view, the video outcomes, and every way of leaving paying exactly once
// with the balance flushed before the next scene is asked for.
#include <gtest/gtest.h>

#include "content/game_content.h"
#include "progress/economy.h"
#include "ui/screens/panel_level_completed.h"
#include "ui/screens_world.h"

namespace sq {
namespace {

using testing::LevelSpec;
using testing::ScreensWorld;
using namespace screen_names;
// Opens the level-completed panel after a simulated win and follows the reward from its label to
// the stored and flushed balance. CompletedWorld swaps the panel's two exits for recorders, so a
// test sees where the player would go and what had been flushed by then. Opening the panel
// advances the stored level and leaves the reward pending; continuing, going to the menu, hiding
// the panel or tearing it down pays it. Videos come from a scripted provider whose reports the
// test sends by hand, or from the local one driven by its own clock.
constexpr const char* kContinue = content_names::kContinueButton;

// A world holding just this screen. The exits are replaced before Start runs, so no real scene
// change can be asked for. Without arguments it has five default levels, worth 25 coins each.
struct CompletedWorld : ScreensWorld {
    explicit CompletedWorld(std::vector<LevelSpec> specs = std::vector<LevelSpec>(5), bool localVideos = false)
        : ScreensWorld(std::move(specs), localVideos) {
        screen = BuildLevelCompletedPanel(*canvas);
        screen->moveToNextLevel = [this] { Left("next"); };
        screen->moveToMainMenu = [this] { Left("menu"); };
        Start();
    }
    // Takes the flushed balance at the very moment of leaving, because a later reading could not
    // tell a flush before the exit from one after it. With nothing flushed it notes -1, which no
    // expected balance equals.
    void Left(const std::string& where) {
        exits.push_back(where);
        flushedAtExit.push_back(FlushedBalance().value_or(-1));
    }
    // Both indices count from 0 and must be stored before the panel opens, since opening it works
    // out the reward and advances the progress.
    void Win(int32_t current, int32_t highest) {
        SetProgress(current, highest);
        manager->showPanel(PanelManager::kPanelLevelCompleted);
        loop.Step();
    }
    std::string Amount() { return Text("Reward") == "" ? "" : Find("Reward")->FindChild("Amount")->GetBehaviour<UILabel>()->text(); }
    bool Interactable(const char* name) { return Button(name)->interactable; }

    PanelLevelCompleted* screen = nullptr;
    std::vector<std::string> exits;
    std::vector<int32_t> flushedAtExit;
};

TEST(LevelCompleted, RewardAmountsForFirstRepeatedDoubledAndAfterTheLastLevel) {
    struct Case {
        const char* what;
        int32_t current, highest;  // of 5 levels, before the win
        bool watchDouble;
        const char* label;         // right after the screen opens
        int32_t paid;
        int32_t nextIndex;         // stored current level afterwards
    };
    // All rows follow from a base of 25. The video makes it ten times as much, 250. A replay pays
    // a tenth, rounded down, so 25 gives 2 and the doubled 250 gives 25. Once every level is
    // finished the result counts twice, after the rounding: 2 becomes 4, not 5. Winning the last
    // level finishes the set at once, hence 50 and 500, and the stored index wraps to 0.
    const Case cases[] = {
        {"first win of level 3", 2, 2, false, "25", 25, 3},
        {"replay of level 2", 1, 4, false, "2", 2, 2},
        {"first win, doubled", 2, 2, true, "25", 250, 3},
        {"replay, doubled", 1, 4, true, "2", 25, 2},
        {"last level, first time", 4, 4, false, "50", 50, 0},
        {"last level, first time, doubled", 4, 4, true, "50", 500, 0},
        {"replay after all were finished", 1, 5, false, "4", 4, 2},
        {"replay after all were finished, doubled", 1, 5, true, "4", 50, 2},
    };
    for (const Case& c : cases) {
        // A new world for each row keeps the progress and the used-up video of one case out of the
        // next.
        CompletedWorld w;
        w.Win(c.current, c.highest);
        EXPECT_EQ(w.Amount(), c.label) << c.what;
        EXPECT_EQ(Levels::StoredLevelIndex(), c.nextIndex) << c.what << ": advanced when the screen opened";
        EXPECT_EQ(w.Text("Title"), "Level " + std::to_string(c.current + 1)) << c.what << ": the completed level";
        if (c.watchDouble) {
            w.Press(kDoubleButton);
            // If continue worked while the video ran, the player could leave before its outcome
            // was known.
            EXPECT_FALSE(w.Interactable(kContinue)) << c.what << ": buttons wait for the video";
            w.scripted.Reward();
            w.scripted.Close();
            EXPECT_TRUE(w.Interactable(kContinue)) << c.what;
            EXPECT_FALSE(w.Interactable(kDoubleButton)) << c.what << ": one video per display";
        }
        // Read after the video on purpose: its reward is still pending, so the press must account
        // for the full amount.
        const int32_t before = w.Balance();
        w.Press(kContinue);
        EXPECT_EQ(w.Balance() - before, c.paid) << c.what;
        ASSERT_EQ(w.exits.size(), 1u) << c.what;
        EXPECT_EQ(w.flushedAtExit[0], before + c.paid) << c.what << ": flushed before the next scene is asked for";
    }
}

TEST(LevelCompleted, NoRewardLeavesTheViewsAndPaysNothing) {
    CompletedWorld w({LevelSpec{RewardType::None, 25, false}, LevelSpec{}});
    // Puts the switcher on view 1 beforehand, so that a screen resetting it to 0 would be noticed.
    w.screen->switcher->SetView(1, false);
    w.Win(0, 0);
    EXPECT_EQ(w.screen->switcher->value, 1) << "the view switcher is left as it was";
    EXPECT_FALSE(w.Find(kDoubleButton)->activeSelf()) << "no double offer on this level";
    w.screen->OnContinue();
    // 10 is the balance a new player starts with, so nothing was added.
    EXPECT_EQ(w.Balance(), 10);
    EXPECT_EQ(w.exits, std::vector<std::string>{"next"});
}

TEST(LevelCompleted, SkinOfferPicksTheClampedSkinAndAVideoUnlocksIt) {
    SkinManager probe;  // the shipped list, to name the expected skins
    probe.skins = LoadDefaultSkins();
    const auto jellies = probe.GetAllSkinsByType(SkinType::Jellies);
    // The row with index 1 needs a second skin; with fewer it would be clamped to 0 and prove
    // nothing.
    ASSERT_GE(jellies.size(), 2u);
    struct Case {
        int32_t index;
        size_t expected;
    };
    // The index in the level data is clamped to the list: -3 picks the first skin, 1 is taken as
    // it is, and 99 picks the last.
    for (Case c : {Case{-3, 0}, Case{1, 1}, Case{99, jellies.size() - 1}}) {
        CompletedWorld w({LevelSpec{RewardType::CoinsAndSkin, 20, true, false, SkinType::Jellies, c.index}, LevelSpec{}});
        w.Win(0, 0);
        const std::string title = jellies[c.expected]->title;
        EXPECT_EQ(w.Text("SkinName"), "Jellies : " + title) << "index " << c.index;
        EXPECT_EQ(w.Text(kUnlockSkinButton), "Watch Video To Unlock");
        EXPECT_TRUE(w.Find("ViewSkin")->activeSelf() && !w.Find("ViewCoins")->activeSelf()) << "index " << c.index;
        EXPECT_FALSE(w.Find("Check")->activeSelf());
        EXPECT_EQ(w.Amount(), "20") << "the coins are set up under the offer";

        w.Press(kUnlockSkinButton);
        EXPECT_TRUE(w.Interactable(kLoseSkinButton)) << "nothing is disabled while the skin video runs";
        w.scripted.Reward();
        w.scripted.Close();
        EXPECT_EQ(w.Text(kUnlockSkinButton), "Skin Unlocked");
        EXPECT_TRUE(w.Find("Check")->activeSelf());
        EXPECT_FALSE(w.Interactable(kLoseSkinButton));
        EXPECT_FALSE(w.Interactable(kUnlockSkinButton));
        SkinManager* skins = SkinManager::Instance();
        ASSERT_FALSE(skins->GetEnabledSkins().empty());
        // A new unlock is expected at the end of the enabled list.
        EXPECT_EQ(skins->GetEnabledSkins().back()->title, title) << "index " << c.index << ": stored unlock";
        const double t0 = w.engine.time();
        ASSERT_TRUE(w.loop.RunUntil([&] { return w.Find("ViewCoins")->activeSelf(); }, 200));
        // Two frames of tolerance, because the switch can only happen on a step and RunUntil
        // notices it between steps.
        EXPECT_NEAR(w.engine.time() - t0, 1.0, 2.0 / 60) << "the coin view comes back a second later";
        EXPECT_EQ(skins->ActiveTileIndex(), 0) << "unlocked, not selected";
    }
    CompletedWorld w({LevelSpec{RewardType::CoinsAndSkin, 20, true, false, SkinType::Jellies, 1}, LevelSpec{}});
    w.Win(0, 0);
    // Counted before giving up, so that the comparison does not depend on how many skins are
    // enabled from the start.
    const size_t unlocked = SkinManager::Instance()->GetEnabledSkins().size();
    w.Press(kLoseSkinButton);
    EXPECT_TRUE(w.Find("ViewCoins")->activeSelf()) << "giving up shows the coins";
    EXPECT_EQ(SkinManager::Instance()->GetEnabledSkins().size(), unlocked) << "and unlocks nothing";
    w.Press(kUnlockSkinButton);  // hidden now: a tap cannot reach it
    EXPECT_EQ(w.scripted.shows, 0);
}

TEST(LevelCompleted, RateViewTakesOneExtraContinueAndPaysOnce) {
    // The last flag turns the rate view on. With 15 coins the balance goes from 10 to 25 at the
    // first continue and must stay there at the second.
    CompletedWorld w({LevelSpec{RewardType::Coins, 15, true, true}, LevelSpec{}});
    w.Win(0, 0);
    EXPECT_FALSE(w.Find("RateUs")->activeSelf());
    w.Press(kContinue);
    EXPECT_EQ(w.Balance(), 25) << "the first continue pays";
    EXPECT_TRUE(w.Find("RateUs")->activeSelf());
    EXPECT_TRUE(w.exits.empty()) << "and stays";
    w.Press(kLaterButton);
    EXPECT_FALSE(w.Find("RateUs")->activeSelf());
    w.Press(kContinue);
    EXPECT_EQ(w.Balance(), 25) << "the second continue pays nothing more";
    EXPECT_EQ(w.exits, std::vector<std::string>{"next"});
}

// Every way out of the screen, and every order of video reports, pays the reward exactly once.
TEST(LevelCompleted, ARewardIsNeverPaidTwiceOrLost) {
    struct Case {
        const char* what;
        std::function<void(CompletedWorld&)> play;
        int32_t paid;  // R = 25, first win
        int exits;
    };
    const Case cases[] = {
        {"continue pressed twice in one frame",
         [](CompletedWorld& w) {
             w.Press(kContinue);
             w.Press(kContinue);
         },
         25, 1},
        {"continue, then menu",
         [](CompletedWorld& w) {
             w.Press(kContinue);
             w.Press(kCompletedMenuButton);
             // Calls the handler directly, so it is the screen's own guard that must refuse, not a
             // disabled button.
             w.screen->OnMenu();
         },
         25, 1},
        {"menu with a pending doubled reward",
         [](CompletedWorld& w) {
             w.Press(kDoubleButton);
             w.scripted.Reward();
             w.scripted.Close();
             w.Press(kCompletedMenuButton);
         },
         250, 1},
        {"screen hidden while the coin show runs",
         [](CompletedWorld& w) {
             w.Press(kDoubleButton);
             w.scripted.Reward();
             w.scripted.Close();
             w.loop.Step(70);  // coins in the air
             // Hiding pays the pending 250 without taking an exit, so the exit count stays 0 even
             // after the late OnContinue.
             w.manager->hidePanels();
             w.loop.Step(60);
             w.screen->OnContinue();  // too late: nothing left to pay
         },
         250, 0},
        {"video reports closed before rewarded",
         [](CompletedWorld& w) {
             w.Press(kDoubleButton);
             // A reward that arrives after the close still counts, and the second report of it
             // must change nothing: 250, not more.
             w.scripted.Close();
             w.scripted.Reward();
             w.scripted.Reward();
             w.Press(kContinue);
         },
         250, 1},
        {"double pressed twice",
         [](CompletedWorld& w) {
             // Goes past the button, which would be disabled after the first press, to test the
             // handler's own protection against a second request.
             w.screen->OnDouble();
             w.screen->OnDouble();
             w.scripted.Reward();
             w.scripted.Close();
             w.Press(kContinue);
         },
         250, 1},
        {"video reward arriving after the screen was left",
         [](CompletedWorld& w) {
             w.Press(kDoubleButton);
             // The panel goes away with the video still running. The total must come to 250
             // however the base was treated on leaving, neither 25 nor 275.
             w.canvas->FindDescendant(PanelManager::kPanelLevelCompleted)->SetActive(false);
             w.scripted.Reward();
             w.scripted.Close();
         },
         250, 0},
        {"video reward after the screen object was destroyed",
         [](CompletedWorld& w) {
             w.Press(kDoubleButton);
             w.canvas->FindDescendant(PanelManager::kPanelLevelCompleted)->Destroy();
             // Lets the destruction take effect before the reward arrives, so the report comes in
             // with no screen object left to receive it.
             w.loop.Step();
             w.scripted.Reward();
         },
         250, 0},
        {"scene torn down with the coin manager gone first",
         [](CompletedWorld& w) {
             // With the coin manager gone first, the screen must still get its 25 coins into the
             // store while it is torn down.
             CoinsManager::Instance()->object().Destroy();
             w.canvas->Destroy();
         },
         25, 0},
    };
    for (const Case& c : cases) {
        CompletedWorld w;
        // Wins the third of five levels for the first time, so each case starts from a balance of
        // 10 and a reward of 25.
        w.Win(2, 2);
        c.play(w);
        w.loop.Step(5);
        EXPECT_EQ(w.Balance(), 10 + c.paid) << c.what;
        // Checked apart from the balance, as coins that were credited but not flushed would pass
        // the line above.
        EXPECT_EQ(w.FlushedBalance().value_or(-1), 10 + c.paid) << c.what << ": flushed";
        EXPECT_EQ(int(w.exits.size()), c.exits) << c.what;
    }
}

TEST(LevelCompleted, RateViewThenDoubleReplacesWhatTheFirstContinuePaid) {
    CompletedWorld w({LevelSpec{RewardType::Coins, 25, true, true}, LevelSpec{}});
    w.Win(0, 0);
    w.Press(kContinue);
    // 10 + 25, paid by the continue that opened the rate view; the screen remains open and can
    // still offer the double.
    ASSERT_EQ(w.Balance(), 35);
    w.Press(kDoubleButton);
    w.scripted.Reward();
    w.scripted.Close();
    EXPECT_EQ(w.Amount(), "250");
    w.loop.Step(200);  // the coins' show ends by setting the balance label to what continue will store
    EXPECT_EQ(w.Find(screen_names::kBalance)->GetBehaviour<Coins>()->value, 10 + 250)
        << "the part the first continue paid is not counted again";
    w.Press(kContinue);
    // The first continue paid 25 of the 250, so this one adds 225 and ends at 260. Adding the
    // whole amount would give 285.
    EXPECT_EQ(w.Balance(), 10 + 250) << "the doubled reward replaces the base one, it is not added to it";
}

TEST(LevelCompleted, VideoOutcomesWatchedClosedEarlyAndNotAvailable) {
    struct Case {
        const char* what;
        std::function<void(CompletedWorld&)> outcome;
        int32_t paid;
        const char* amountAfter;
    };
    const Case cases[] = {
        {"watched to the end",
         [](CompletedWorld& w) {
             // Goes just past the video's length, so that it counts as watched when it is closed.
             w.local.Advance(w.local.videoSeconds + 0.01);
             w.local.PressClose();
         },
         250, "250"},
        {"closed early",
         [](CompletedWorld& w) {
             // Closes before the end, which earns no reward: the base of 25 stays and continue
             // pays it.
             w.local.Advance(2);
             w.local.PressClose();
         },
         25, "25"},
        {"switched off", [](CompletedWorld& w) { w.local.Advance(0.01); }, 25, "25"},
    };
    for (const Case& c : cases) {
        CompletedWorld w(std::vector<LevelSpec>(5), true);
        // Matched by the case's text, so renaming that row without this line would leave videos
        // switched on. The switch is set before the panel opens.
        if (std::string(c.what) == "switched off") ServiceSettings::SetRewardedVideosForcedOff(true);
        w.Win(2, 2);
        w.Press(kDoubleButton);
        c.outcome(w);
        EXPECT_TRUE(w.Interactable(kContinue)) << c.what << ": the buttons come back";
        EXPECT_FALSE(w.Interactable(kDoubleButton)) << c.what;
        EXPECT_EQ(w.Amount(), c.amountAfter) << c.what;
        w.Press(kContinue);
        EXPECT_EQ(w.Balance(), 10 + c.paid) << c.what;
    }
    // No video at all: the buttons come back at once.
    CompletedWorld w;
    w.scripted.available = false;
    w.Win(2, 2);
    w.Press(kDoubleButton);
    // True without any report or step, so a missing video cannot leave the player stuck behind
    // disabled buttons.
    EXPECT_TRUE(w.Interactable(kContinue));
    EXPECT_EQ(w.scripted.shows, 0);
}

// While the daily puzzle is played the card shows its win: its coins once, no double, both ways out to the
// menu, and never a level win of the set, even when opened with no daily win stored.
TEST(LevelCompleted, TheDailysWinLeavesTheLevelSetAloneAndLeadsToTheMenu) {
    struct Case {
        const char* what;
        bool stored;  // a daily win was stored before the card opened
        const char* button;
        int32_t paid;
    } cases[] = {
        {"continue after a first win", true, kContinue, Economy::DAILY_REWARD},
        {"menu after a first win", true, kCompletedMenuButton, Economy::DAILY_REWARD},
        {"opened without a stored win", false, kContinue, 0},
    };
    for (const Case& c : cases) {
        CompletedWorld w;
        // Set before the panel opens, since opening it is what decides between the daily's card
        // and a level win.
        w.screen->playingDaily = [] { return true; };
        // Two different values, so that a move of either index, or one copied over the other,
        // would show below.
        w.SetProgress(2, 3);
        if (c.stored) Economy::RecordDailyWin({2026, 12, 26}, 14, 12);
        // Read after the daily win is recorded, so that the difference holds only what leaving the
        // card pays.
        const int32_t before = w.Balance();
        w.manager->showPanel(PanelManager::kPanelLevelCompleted);
        w.loop.Step();
        EXPECT_TRUE(w.screen->showingDaily()) << c.what;
        EXPECT_EQ(w.Text("Title"), PanelLevelCompleted::TEXT_DAILY_TITLE) << c.what;
        EXPECT_FALSE(w.Find(kDoubleButton)->activeSelf()) << c.what;
        EXPECT_EQ(Levels::StoredLevelIndex(), 2) << c.what << ": the set's progress did not move";
        EXPECT_EQ(Levels::StoredLastLevelIndex(), 3) << c.what;
        w.Press(c.button);
        EXPECT_EQ(w.Balance() - before, c.paid) << c.what;
        ASSERT_EQ(w.exits.size(), 1u) << c.what;
        // Continue leads to the menu here as well, where after a level of the set it would lead to
        // the next one.
        EXPECT_EQ(w.exits[0], "menu") << c.what;
    }
}

}  // namespace
}  // namespace sq
