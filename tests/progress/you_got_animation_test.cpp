// The flying-coins show: when the coins leave and how many, the coin sound, the prospective balance, the arcs,
// and what stops it (time scale 0, the label's object going inactive).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "progress/progress_fixture.h"
#include "progress/you_got_animation.h"

namespace sq {
namespace {

using testing::ProgressWorld;

// Builds a small scene for the flying-coins show and checks what a player would see. The label
// that runs the show and the coin icon share a panel, while the target and the balance text stand
// outside it. Each test starts the show, steps the loop and reads the scene back: coins are found
// by name beside the icon, and the two text callbacks write into strings. Times are counted in
// frames of 1/60 s: the coins leave after 1 s, fly for 0.5 s, and the show ends 1 s later.
struct ShowWorld : ProgressWorld {
    ShowWorld(Vec3 iconAt = {-300, 200, 0}, Vec3 targetAt = {350, 900, 0}) {
        SceneObject* panel = engine.CreateObject("Panel");
        SceneObject* labelObject = engine.CreateObject("YouGot", panel);
        icon = engine.CreateObject("CoinIcon", panel);
        icon->SetPosition(iconAt);
        target = engine.CreateObject("BalancePill");
        target->SetPosition(targetAt);
        other = engine.CreateObject("Balance", target)->AddBehaviour<CoinsText>();
        other->textCoins = [this](const std::string& t) { otherText = t; };
        show = labelObject->AddBehaviour<YouGotAnimation>();
        show->textCoins = [this](const std::string& t) { shownText = t; };
        show->coin = Handle<SceneObject>(icon);
        show->target = Handle<SceneObject>(target);
        show->coinsTextOther = Handle<CoinsText>(other);
    }
    // Coins are looked up among the children of the icon's parent, because landed ones stay there
    // switched off. The default therefore counts the coins launched so far, and activeOnly leaves
    // only those still switched on.
    std::vector<SceneObject*> Coins(bool activeOnly = false) const {
        std::vector<SceneObject*> out;
        for (SceneObject* c : icon->parent()->children())
            if (c->IsAlive() && c->name() == YouGotAnimation::COIN_NAME && (!activeOnly || c->activeSelf()))
                out.push_back(c);
        return out;
    }
    // Exactly one playing instance counts, so two overlapping coin sounds would read as false.
    bool CoinSoundPlaying() {
        auto s = PlayingSounds();
        return std::count(s.begin(), s.end(), "CoinsAdd") == 1;
    }

    SceneObject* icon = nullptr;
    SceneObject* target = nullptr;
    CoinsText* other = nullptr;
    YouGotAnimation* show = nullptr;
    // The start value is no number, so a test can tell a text that was never written from one that
    // shows 0.
    std::string shownText = "untouched", otherText = "untouched";
};

TEST(YouGotAnimation, CoinsLeaveAfterOneSecondAndTheBalanceUpdatesWhenTheyArrive) {
    struct Case {
        int32_t value;
        size_t coins;
        const char* balanceShown;  // with a stored balance of 40
    };
    // The balance shown is 40 plus the value, while the coin count stops at 10: 250 gives 10 coins
    // and 290. Zero and negative values launch no coins but still go through the sound and the
    // balance step, so -5 shows 35.
    for (Case c : {Case{3, 3, "43"}, Case{250, 10, "290"}, Case{10, 10, "50"}, Case{0, 0, "40"}, Case{-5, 0, "35"}}) {
        ShowWorld w;
        w.coins->SetCoins(40);
        TaskHandle h = w.show->StartAnimation(c.value);
        EXPECT_EQ(w.shownText, std::to_string(c.value)) << "value " << c.value << ": the amount shows at once";
        EXPECT_TRUE(w.Coins().empty());

        // Both the sound and the balance update are measured from here, with one and a half frames
        // of tolerance.
        const double start = w.engine.time();
        ASSERT_TRUE(w.loop.RunUntil([&] { return w.CoinSoundPlaying(); }, 200)) << "value " << c.value;
        EXPECT_NEAR(w.engine.time() - start, 1.0, 1.5 / 60) << "value " << c.value << ": the sound plays after 1 s";
        EXPECT_EQ(w.Coins(true).size(), c.coins) << "value " << c.value;
        EXPECT_EQ(w.otherText, "untouched") << "value " << c.value << ": not before the coins arrive";

        ASSERT_TRUE(w.loop.RunUntil([&] { return w.otherText != "untouched"; }, 200)) << "value " << c.value;
        EXPECT_NEAR(w.engine.time() - start, 1.5, 1.5 / 60) << "value " << c.value;
        EXPECT_EQ(w.otherText, c.balanceShown) << "value " << c.value;
        // The text already reads 43 for a value of 3 while the stored balance is still 40. Whoever
        // starts the show has to store the coins separately.
        EXPECT_EQ(w.coins->Coins(), 40) << "value " << c.value << ": the show credits nothing";
        w.loop.Step();  // a flight's end is seen by the task waiting on it one frame later
        for (SceneObject* coin : w.Coins()) {
            EXPECT_FALSE(coin->activeSelf()) << "value " << c.value << ": a landed coin is switched off";
            EXPECT_EQ(coin->position(), w.target->position()) << "value " << c.value << ": it ends on the target";
            EXPECT_EQ(coin->localScale(), Vec3(1, 1, 1));
        }
        EXPECT_TRUE(h.IsRunning()) << "value " << c.value << ": a pause follows";
        ASSERT_TRUE(w.loop.RunUntil([&] { return !h.IsRunning(); }, 200));
        // 1 s of waiting, 0.5 s of flight and a closing pause of 1 s make 2.5 s.
        EXPECT_NEAR(w.engine.time() - start, 2.5, 1.5 / 60) << "value " << c.value << ": the show lasts 2.5 s";
        EXPECT_EQ(w.Coins().size(), c.coins) << "value " << c.value << ": the coins stay in the scene";
    }
}

TEST(YouGotAnimation, CoinsStartSlowlyAndSpreadOnTheirOwnArcs) {
    ShowWorld w;
    w.show->StartAnimation(10);
    ASSERT_TRUE(w.loop.RunUntil([&] { return !w.Coins().empty(); }, 200));
    const Vec3 from = w.icon->position(), to = w.target->position();
    // 15 of the 30 flight frames put the linear parameter at 0.5, and 0.5 cubed is 0.125. The path
    // is about 955 units long, so a coin is some 119 units along it; the limit of 0.45 leaves room
    // for the sideways bend.
    w.loop.Step(15);  // half the flight: the cubed parameter is at about an eighth
    float offLine = 0;
    for (SceneObject* coin : w.Coins()) {
        const Vec3 p = coin->position();
        EXPECT_LT(glm::length(p - from), 0.45f * glm::length(to - from)) << "still near the start";
        const Vec2 along = glm::normalize(Vec2(to - from));
        const Vec2 rel = Vec2(p - from);
        // The cross product with the unit direction gives the distance from the straight line. The
        // largest one is kept, so a single coin bending more than 5 units is enough.
        offLine = std::max(offLine, std::abs(rel.x * along.y - rel.y * along.x));
    }
    EXPECT_GT(offLine, 5.0f) << "coins launched together take different arcs";
}

TEST(YouGotAnimation, CoinWhoseStartAndEndCoincideFliesNoArc) {
    // The two points differ only in z, so the direction in x and y has zero length. Normalising it
    // would give NaN, which the float comparisons below would reject in whichever frame it
    // appeared.
    ShowWorld w({120, 80, 0}, {120, 80, 5});
    w.show->StartAnimation(4);
    ASSERT_TRUE(w.loop.RunUntil([&] { return !w.Coins().empty(); }, 200));
    for (int f = 0; f < 30; ++f) {
        for (SceneObject* coin : w.Coins()) {
            EXPECT_FLOAT_EQ(coin->position().x, 120) << "frame " << f;
            EXPECT_FLOAT_EQ(coin->position().y, 80) << "frame " << f;
        }
        w.loop.Step();
    }
}

TEST(YouGotAnimation, PausedTimeHoldsTheShowAndAnInactiveLabelEndsIt) {
    {
        ShowWorld w;
        w.engine.SetTimeScale(0);
        w.show->StartAnimation(5);
        // 300 frames are 5 s, twice the length of a whole show, so a show running on real time
        // would have finished by now.
        w.loop.Step(300);
        EXPECT_TRUE(w.Coins().empty()) << "time scale 0: nothing moves";
        EXPECT_EQ(w.otherText, "untouched");
        w.engine.SetTimeScale(1);
        // The show picks up where it was held instead of being dropped. 15 is the value 5 on top
        // of the 10 coins a fresh world holds.
        EXPECT_TRUE(w.loop.RunUntil([&] { return w.otherText == "15"; }, 200));
    }
    {
        ShowWorld w;
        w.show->StartAnimation(5);
        ASSERT_TRUE(w.loop.RunUntil([&] { return !w.Coins().empty(); }, 200));
        w.loop.Step(5);
        // The coins hang under the panel and not under the label, so switching the label off does
        // not switch them off. Their flights have to be stopped by the show itself.
        w.show->object().SetActive(false);
        w.loop.Step(200);
        EXPECT_EQ(w.otherText, "untouched") << "the show stopped with its label";
        for (SceneObject* coin : w.Coins()) EXPECT_NE(coin->position(), w.target->position()) << "flights stopped too";
    }
}

TEST(YouGotAnimation, AutoSetOnEnableStartsTheShowOnlyWithAText) {
    ShowWorld w;
    // The object goes inactive first so that switching it on again triggers the enable step with
    // the fields below already set.
    w.show->object().SetActive(false);
    w.show->autoSetOnEnable = true;
    w.show->value = 2;
    w.show->object().SetActive(true);
    EXPECT_EQ(w.shownText, "2");
    EXPECT_TRUE(w.loop.RunUntil([&] { return w.Coins(true).size() == 2; }, 200));

    ShowWorld quiet;
    quiet.show->textCoins = nullptr;
    quiet.show->object().SetActive(false);
    quiet.show->autoSetOnEnable = true;
    quiet.show->object().SetActive(true);
    quiet.loop.Step(200);
    EXPECT_TRUE(quiet.Coins().empty()) << "no text widget, no show";
}

TEST(YouGotAnimation, ASecondShowRunsAlongsideAndUpdatesTheBalanceLast) {
    ShowWorld w;
    w.show->StartAnimation(3);
    // 12 frames are 0.2 s, so the first show is still in its opening wait when the second one
    // starts.
    w.loop.Step(12);
    w.show->StartAnimation(30);
    EXPECT_EQ(w.shownText, "30");
    std::vector<std::string> seen;
    w.other->textCoins = [&](const std::string& t) { seen.push_back(t); };
    w.loop.Step(200);
    // Both read the label's value when they reach the balance step.
    ASSERT_EQ(seen.size(), 2u);
    // 10 stored coins plus the label's current value of 30.
    EXPECT_EQ(seen.back(), "40");
    // The first show was started with 3 but also launches ten, because it counts its coins when
    // they leave, and by then the label's value is 30.
    EXPECT_EQ(w.Coins().size(), 20u) << "ten from each show";
}

}  // namespace
}  // namespace sq
