// Coins: the stored balance written through on every change, announcements, the spent sound, the labels.
#include <gtest/gtest.h>

#include <limits>

#include "platform/base/log.h"
#include "progress/progress_fixture.h"

namespace sq {
namespace {

using testing::ProgressWorld;

// Exercises the coin balance together with the event hub, an in-memory store and a silent mixer.
// Tests build a ProgressWorld, change the balance through w.coins and then look at the flushed
// value in w.store, the numbers collected in w.announced and the clips still playing. Labels need
// no widget: a lambda in textCoins catches the text they would draw. Announcement lists are joined
// into text such as "[15,12]", so one comparison covers count, order and values.
std::string Join(const std::vector<int32_t>& v) {
    std::string s;
    for (int32_t x : v) s += (s.empty() ? "" : ",") + std::to_string(x);
    return "[" + s + "]";
}

TEST(CoinsTest, FreshInstallReadsTenAndLabelShowsIt) {
    ProgressWorld w;
    EXPECT_EQ(w.coins->Coins(), 10);
    std::string shown = "untouched";
    auto* label = w.engine.CreateObject("Balance")->AddBehaviour<Coins>();
    label->textCoins = [&](const std::string& t) { shown = t; };
    // The lambda was attached after the label had already been enabled, so switching the object
    // off and on runs the enable step again with somewhere to draw.
    label->object().SetActive(false);
    label->object().SetActive(true);
    EXPECT_EQ(shown, "10");
    EXPECT_FALSE(w.store.FlushedInt(CoinsManager::COINS_KEY)) << "reading stores nothing";
}

TEST(CoinsTest, EveryChangeIsFlushedAndAnnouncedOnce) {
    struct Step {
        const char* what;
        int32_t amount;  // > 0 add, < 0 remove, with 0 meaning AddCoins(0)
        int32_t balance;
        bool spentSound;
    };
    const Step steps[] = {
        {"add 5", 5, 15, false},
        {"add 0 still writes and announces", 0, 15, false},
        {"remove 3", -3, 12, true},
        {"remove 5 from 12", -5, 7, true},
        {"add 100", 100, 107, false},
    };
    ProgressWorld w;
    std::vector<int32_t> expected;
    for (const Step& s : steps) {
        // Silences the previous step. Otherwise the spent sound of "remove 5 from 12" could still
        // be playing and be counted for "add 100".
        w.StopSounds();
        if (s.amount >= 0) w.coins->AddCoins(s.amount);
        else EXPECT_TRUE(w.coins->RemoveCoins(-s.amount)) << s.what;
        expected.push_back(s.balance);
        // No step reaches -999, so a key that was not flushed fails here instead of passing for a
        // balance.
        EXPECT_EQ(w.store.FlushedInt(CoinsManager::COINS_KEY).value_or(-999), s.balance) << s.what << ": not flushed";
        EXPECT_FALSE(w.store.store().HasPendingChanges()) << s.what;
        // Comparing the whole history catches a double announcement as well as a missing one:
        // after "remove 3" it must read [15,15,12].
        EXPECT_EQ(Join(w.announced), Join(expected)) << s.what;
        auto sounds = w.PlayingSounds();
        bool spent = std::count(sounds.begin(), sounds.end(), "CoinsRemoved") == 1;
        EXPECT_EQ(spent, s.spentSound) << s.what << ": coins-removed sound";
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "CoinsAdd"), 0) << s.what;
    }
}

TEST(CoinsTest, RemovingMoreThanTheBalanceOrANegativeAmountChangesNothing) {
    // 13 is one more than the balance. The smallest int32_t has no positive counterpart, so a
    // check that negates the amount first would overflow.
    for (int32_t amount : {13, -1, std::numeric_limits<int32_t>::min()}) {
        ProgressWorld w;
        w.coins->SetCoins(12);
        w.announced.clear();
        LogCapture log;
        EXPECT_FALSE(w.coins->RemoveCoins(amount)) << "remove " << amount << " from 12";
        EXPECT_TRUE(log.Contains("Can't spend " + std::to_string(amount) + " coins with a balance of 12", LogLevel::Error));
        EXPECT_EQ(w.coins->Coins(), 12) << "remove " << amount;
        EXPECT_TRUE(w.announced.empty()) << "remove " << amount << " announced " << Join(w.announced);
        EXPECT_TRUE(w.PlayingSounds().empty()) << "remove " << amount;
    }
    ProgressWorld w;
    w.coins->SetCoins(12);
    EXPECT_TRUE(w.coins->RemoveCoins(12));
    EXPECT_EQ(w.coins->Coins(), 0) << "the exact balance can be spent";
}

TEST(CoinsTest, AddingSaturatesInsteadOfWrapping) {
    ProgressWorld w;
    // One below the limit plus 10 would pass it by 9, so the sum has to stop at the limit.
    w.coins->SetCoins(std::numeric_limits<int32_t>::max() - 1);
    w.coins->AddCoins(10);
    EXPECT_EQ(w.coins->Coins(), std::numeric_limits<int32_t>::max());
    w.coins->SetCoins(3);
    // Unlike RemoveCoins, AddCoins accepts a negative amount; 3 - 10 would be -7 and stops at 0.
    w.coins->AddCoins(-10);
    EXPECT_EQ(w.coins->Coins(), 0);
}

TEST(CoinsTest, SetCoinsFlushesWithoutAnnouncing) {
    ProgressWorld w;
    w.coins->SetCoins(42);
    EXPECT_EQ(w.store.FlushedInt(CoinsManager::COINS_KEY).value_or(-1), 42);
    EXPECT_TRUE(w.announced.empty());
}

TEST(CoinsTest, LevelStartReannouncesAndLabelsFollowWhileActive) {
    ProgressWorld w;
    std::vector<std::string> drawn;
    auto* label = w.engine.CreateObject("Balance")->AddBehaviour<Coins>();
    label->format = "x{0}";
    label->textCoins = [&](const std::string& t) { drawn.push_back(t); };
    // Lets one frame pass before clearing, so text drawn while the label starts up does not count
    // below.
    w.loop.Step();
    drawn.clear();

    w.events->onLevelStarted.Raise(3);
    EXPECT_EQ(Join(w.announced), "[10]") << "a level start re-announces the unchanged balance";
    w.coins->AddCoins(5);
    // Someone else writes the store directly: the label reads the store, not the announced number.
    PreferenceStore::Current().SetInt(CoinsManager::COINS_KEY, 77);
    w.events->onLevelStarted.Raise(4);
    // x10 comes from the first level start, x15 from AddCoins and x77 from the second level start.
    EXPECT_EQ(::testing::PrintToString(drawn), ::testing::PrintToString(std::vector<std::string>{"x10", "x15", "x77"}));

    label->object().SetActive(false);
    w.coins->AddCoins(1);
    EXPECT_EQ(drawn.size(), 3u) << "an inactive label no longer follows";
    label->object().SetActive(true);
    // The manager adds to the stored number, not to one it remembers: 77 + 1 gives the 78 the
    // label missed while inactive.
    EXPECT_EQ(drawn.back(), "x78") << "reactivated label shows the balance at once";

    w.coins->object().SetActive(false);
    w.announced.clear();
    w.events->onLevelStarted.Raise(5);
    EXPECT_TRUE(w.announced.empty()) << "an inactive manager stops re-announcing";
}

TEST(CoinsTest, NumberLabelKeepsValueWithoutWidgetAndRedrawsOnlyWhenAsked) {
    ProgressWorld w;
    auto* bare = w.engine.CreateObject("Bare")->AddBehaviour<CoinsText>();
    // No textCoins is set, so SetValue has nothing to draw with and must still keep the number.
    bare->SetValue(-25);
    EXPECT_EQ(bare->value, -25);

    for (bool autoSet : {false, true}) {
        std::string shown = "designer text";
        SceneObject* o = w.engine.CreateObject("Label");
        // Switched off before the behaviour is added, so format, value and autoSetOnEnable are in
        // place when SetActive(true) enables it.
        o->SetActive(false);
        auto* label = o->AddBehaviour<CoinsText>();
        label->format = "You got {0}!";
        label->value = -7;
        label->autoSetOnEnable = autoSet;
        label->textCoins = [&](const std::string& t) { shown = t; };
        o->SetActive(true);
        EXPECT_EQ(shown, autoSet ? "You got -7!" : "designer text") << "autoSetOnEnable " << autoSet;
        label->SetValue(1234567);
        EXPECT_EQ(shown, "You got 1234567!") << "no digit grouping";
    }
}

TEST(CoinsTest, DeactivatingAfterTheHubIsGoneCreatesNoHub) {
    ProgressWorld w;
    auto* label = w.engine.CreateObject("Balance")->AddBehaviour<Coins>();
    // The frame after Destroy lets the removal finish, so both deactivations below run without a
    // hub.
    w.events->object().Destroy();
    w.loop.Step();
    label->object().SetActive(false);
    w.coins->object().SetActive(false);
    // The hub's template is still registered, so unsubscribing through GameEvents::Instance()
    // could spawn a new hub.
    EXPECT_FALSE(GameEvents::Spawned());
}

}  // namespace
}  // namespace sq
