// Rewarded videos over the local provider: each outcome calls back the right way exactly once, in real time.
#include <gtest/gtest.h>

#include "platform/base/log.h"
#include "services/services_fixture.h"

namespace sq {
namespace {

using testing::ServicesWorld;

// Checks which callbacks and analytics events a rewarded video produces, from the request to the
// closing of the video. A test asks the ad manager for a video, then lets the local provider's
// countdown run, presses close or raises the provider's events by hand. Calls notes the callbacks
// in the order they arrive, and the events recorded after a mark show what the three analytics
// sinks received. "Not rewarded" also arrives when a video closes after paying, so callers must
// read it as the end of the show and not as a refusal.
struct Calls {
    std::vector<std::string> order;
    // The action keeps a pointer to this object, so a Calls must stay where it is until its show
    // has answered.
    AdManager::Action Rewarded() {
        return [this] { order.push_back("rewarded"); };
    }
    AdManager::Action NotRewarded() {
        return [this] { order.push_back("not rewarded"); };
    }
    std::string Text() const { return ::testing::PrintToString(order); }
};

// Copies the literals into strings, so that comparisons go by content and temporaries passed as
// c_str() need to last only until the call returns.
std::vector<std::string> Strings(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }

TEST(AdManagerTest, WatchedToTheEndPaysOnceThenClosesAfterFiveRealSeconds) {
    ServicesWorld w;
    AdManager* ads = w.MakeAdManager();
    w.engine.SetTimeScale(0);  // the screen that asked is paused; the video runs on real time
    Calls calls;
    LogCapture log;
    // Taken just before the request, so that events recorded while the world was being set up stay
    // out of the comparison.
    size_t mark = w.Recorded().size();
    const double shownAt = w.engine.realTime();
    ads->ShowRewardedAd(calls.Rewarded(), calls.NotRewarded());
    EXPECT_EQ(w.provider.state(), LocalVideoState::Playing);
    EXPECT_TRUE(calls.order.empty());

    ASSERT_TRUE(w.loop.RunUntil([&] { return !calls.order.empty(); }, 1000));
    EXPECT_NEAR(w.engine.realTime() - shownAt, 5.0, 2 * w.loop.step()) << "reward after the countdown";
    EXPECT_EQ(w.provider.state(), LocalVideoState::Finished);
    // The reward came from the countdown alone. Pressing close now ends the finished video at once
    // instead of waiting for it to close by itself.
    w.provider.PressClose();
    // Another 10 s of frames, enough for a second automatic close or a repeated reward to show up
    // in the lists below.
    w.loop.Step(600);
    EXPECT_EQ(calls.order, Strings({"rewarded", "not rewarded"})) << calls.Text();
    // One event goes to the social, attribution and engine sinks in that order before the next
    // event starts, so two events leave six entries.
    EXPECT_EQ(w.RecordedSince(mark), Strings({"social rv_rewarded {}", "attribution rv_rewarded {}",
                                              "engine rv_rewarded {}", "social rv_closed {}",
                                              "attribution rv_closed {}", "engine rv_closed {}"}));
    for (const char* line : {"OnRVAdEnded", "RVAdRewardedEvent", "OnRVAdClosedEvent", "Event pass: Ok"})
        EXPECT_TRUE(log.Contains(line)) << line;
    EXPECT_FALSE(ads->showing());
}

TEST(AdManagerTest, FinishedVideoClosesByItselfWhenNobodyPressesClose) {
    ServicesWorld w;
    AdManager* ads = w.MakeAdManager();
    Calls calls;
    ads->ShowRewardedAd(calls.Rewarded(), calls.NotRewarded());
    // Nobody presses close here, so the second callback can come only from the provider closing
    // the finished video on its own.
    ASSERT_TRUE(w.loop.RunUntil([&] { return calls.order.size() == 2; }, 1000)) << calls.Text();
    EXPECT_EQ(w.provider.state(), LocalVideoState::Idle);
}

TEST(AdManagerTest, ClosedEarlyOnlySaysNotRewarded) {
    ServicesWorld w;
    AdManager* ads = w.MakeAdManager();
    Calls calls;
    size_t mark = w.Recorded().size();
    ads->ShowRewardedAd(calls.Rewarded(), calls.NotRewarded());
    // 120 frames are 2 s, which leaves 3 of the 5 seconds. Closing at this point must not pay.
    w.loop.Step(120);
    EXPECT_NEAR(w.provider.secondsLeft(), 3.0, 0.05);
    w.provider.PressClose();
    w.loop.Step(600);
    EXPECT_EQ(calls.order, Strings({"not rewarded"})) << calls.Text();
    EXPECT_EQ(w.RecordedSince(mark),
              Strings({"social rv_closed {}", "attribution rv_closed {}", "engine rv_closed {}"}));
}

TEST(AdManagerTest, SwitchedOffFailsWithAReason) {
    // Either switch alone is enough to turn videos off: the forced flag or a stored entry of 0.
    for (bool byCommandLine : {false, true}) {
        ServicesWorld w;
        if (byCommandLine) ServiceSettings::SetRewardedVideosForcedOff(true);
        else w.store.store().SetInt(ServiceSettings::REWARDED_VIDEOS_ENTRY, 0);
        AdManager* ads = w.MakeAdManager();
        Calls calls;
        LogCapture log;
        size_t mark = w.Recorded().size();
        ads->ShowRewardedAd(calls.Rewarded(), calls.NotRewarded());
        w.loop.Step(600);
        EXPECT_EQ(calls.order, Strings({"not rewarded"})) << calls.Text();
        EXPECT_TRUE(log.Contains("Error: Rewarded videos are switched off, Error Code: 520, Code: 520"));
        // The reason recorded with the event is the same text that the log line carries.
        const std::string params = R"({"reason":"Rewarded videos are switched off"})";
        EXPECT_EQ(w.RecordedSince(mark), Strings({("social rv_show_failed " + params).c_str(),
                                                  ("attribution rv_show_failed " + params).c_str(),
                                                  ("engine rv_show_failed " + params).c_str()}));
        EXPECT_FALSE(ads->showing()) << "a failed show does not block the next request";
    }
}

TEST(AdManagerTest, NotAvailableAnswersAtOnceWithoutAnalytics) {
    struct Case {
        const char* name;
        bool attach;
        bool provider;
    };
    // In the first case the request comes before a single frame has run, so the manager has not
    // attached its handlers yet. In the second there is no provider to attach to, however many
    // frames pass.
    for (const Case& c : {Case{"before the handlers are attached", false, true}, Case{"no provider", true, false}}) {
        ServicesWorld w;
        if (!c.provider) RewardedVideoProvider::SetCurrent(nullptr);
        // MakeAdManager is used only when a case has both attachment and a provider. Both cases
        // listed here lack one of them and create the bare behaviour instead.
        AdManager* ads = c.attach && c.provider ? w.MakeAdManager()
                                                : w.engine.CreateObject("AdManager")->AddBehaviour<AdManager>();
        // Two seconds of frames give the manager time to attach, so the refusal below is due to
        // the absent provider and not to an early request.
        if (!c.provider) w.loop.Step(120);
        Calls calls;
        LogCapture log;
        size_t mark = w.Recorded().size();
        ads->ShowRewardedAd(calls.Rewarded(), calls.NotRewarded());
        // Checked before the loop steps: the answer comes from inside ShowRewardedAd, not from a
        // later frame.
        EXPECT_EQ(calls.order, Strings({"not rewarded"})) << c.name << ": " << calls.Text();
        // The text has to match what the manager logs letter by letter, spelling included.
        EXPECT_TRUE(log.Contains("Reawrd video not available")) << c.name;
        w.loop.Step(600);
        // In the first case the provider is present throughout, so this also shows that a refused
        // request is not kept and played later.
        EXPECT_EQ(calls.order.size(), 1u) << c.name << ": " << calls.Text();
        EXPECT_TRUE(w.RecordedSince(mark).empty()) << c.name;
        EXPECT_EQ(w.provider.state(), LocalVideoState::Idle) << c.name;
    }
}

TEST(AdManagerTest, ASecondRequestWhileAVideoPlaysDoesNotTakeTheFirstOnesReward) {
    ServicesWorld w;
    AdManager* ads = w.MakeAdManager();
    Calls first, second;
    ads->ShowRewardedAd(first.Rewarded(), first.NotRewarded());
    w.loop.Step(30);
    // Half a second into the first video. The refusal must leave the first pair of callbacks in
    // place, or the reward would go to the wrong caller.
    ads->ShowRewardedAd(second.Rewarded(), second.NotRewarded());
    EXPECT_EQ(second.order, Strings({"not rewarded"})) << second.Text();
    ASSERT_TRUE(w.loop.RunUntil([&] { return first.order.size() == 2; }, 1000));
    EXPECT_EQ(first.order, Strings({"rewarded", "not rewarded"})) << first.Text();
    EXPECT_EQ(second.order.size(), 1u) << second.Text();

    Calls third;  // and the next video after it is a fresh pair
    ads->ShowRewardedAd(third.Rewarded(), third.NotRewarded());
    // Closing a playing video answers during the call, so no frame is needed before the check. The
    // first pair must stay at two entries, which shows its callbacks were let go.
    w.provider.PressClose();
    EXPECT_EQ(third.order, Strings({"not rewarded"})) << third.Text();
    EXPECT_EQ(first.order.size(), 2u) << first.Text();
}

TEST(AdManagerTest, RepeatedOrLateReportsCreditExactlyOnce) {
    struct Case {
        const char* name;
        std::vector<const char*> reports;  // what the provider says after Show, in order
        std::vector<std::string> expected;
    };
    // Each outcome is used up once per show, and a close leaves the reward waiting, so a late
    // reward still pays. A failed show gives up both: in "failure after close" the reward raised
    // at the end of the loop reaches nobody, although it would have paid after the close alone.
    const Case cases[] = {
        {"both outcomes twice", {"rewarded", "rewarded", "closed", "closed"}, {"rewarded", "not rewarded"}},
        {"closed before rewarded", {"closed", "rewarded"}, {"not rewarded", "rewarded"}},
        {"failure after close", {"closed", "failed"}, {"not rewarded"}},
        {"reward after a failed show", {"failed", "rewarded", "closed"}, {"not rewarded"}},
    };
    for (const Case& c : cases) {
        ServicesWorld w;
        AdManager* ads = w.MakeAdManager();
        Calls calls;
        ads->ShowRewardedAd(calls.Rewarded(), calls.NotRewarded());
        // The loop is not stepped, so the provider's own countdown adds no reports to the ones
        // raised here.
        for (const char* r : c.reports) {
            // The literal is turned into a string because comparing two const char pointers would
            // compare addresses.
            if (std::string(r) == "rewarded") w.provider.onRewarded.Raise({});
            else if (std::string(r) == "closed") w.provider.onClosed.Raise();
            else w.provider.onShowFailed.Raise({"broken", 1});
        }
        EXPECT_EQ(calls.order, c.expected) << c.name << ": " << calls.Text();

        // A report that no show is waiting for reaches nobody.
        w.provider.onRewarded.Raise({});
        w.provider.onClosed.Raise();
        EXPECT_EQ(calls.order, c.expected) << c.name << " then a stray report: " << calls.Text();
    }
}

TEST(AdManagerTest, EditorGrantsAtOnceAndNeverSaysNotRewarded) {
    ServicesWorld w;
    w.store.store().SetInt(ServiceSettings::EDITOR_MODE_ENTRY, 1);
    // The manager is created without waiting for its handlers. In editor mode the grant does not
    // depend on them.
    AdManager* ads = w.engine.CreateObject("AdManager")->AddBehaviour<AdManager>();
    Calls calls;
    ads->ShowRewardedAd(calls.Rewarded(), calls.NotRewarded());
    w.loop.Step(600);
    EXPECT_EQ(calls.order, Strings({"rewarded"})) << calls.Text();
    ads->ShowRewardedAd(nullptr, nullptr);  // either callback may be absent
}

TEST(AdManagerTest, PauseStopsTheCountdownAndDeactivationDetachesForGood) {
    ServicesWorld w;
    AdManager* ads = w.MakeAdManager();
    Calls calls;
    ads->ShowRewardedAd(calls.Rewarded(), calls.NotRewarded());
    w.loop.Step(60);
    w.engine.SetApplicationPaused(true);  // as the host says when the window goes away
    // One second has been played, so about 4 are left. The 10 s of frames that follow would run
    // the countdown out if the pause did not hold it.
    const double left = w.provider.secondsLeft();
    w.loop.Step(600);
    EXPECT_DOUBLE_EQ(w.provider.secondsLeft(), left) << "paused in the background";
    w.engine.SetApplicationPaused(false);
    ASSERT_TRUE(w.loop.RunUntil([&] { return calls.order.size() == 2; }, 1000)) << calls.Text();

    ads->object().SetActive(false);
    EXPECT_FALSE(ads->handlersAttached());
    ads->object().SetActive(true);
    // Leaves time for a delayed attachment. The manager stays detached, so the next request is
    // turned down at once.
    w.loop.Step(200);
    EXPECT_FALSE(ads->handlersAttached()) << "a later activation does not attach again";
    Calls after;
    ads->ShowRewardedAd(after.Rewarded(), after.NotRewarded());
    EXPECT_EQ(after.order, Strings({"not rewarded"})) << after.Text();
}

TEST(AdManagerTest, AVideoPlaysOnAcrossASceneLoad) {
    ServicesWorld w;
    w.engine.RegisterScene({0, "menu", [](Engine&) {}});
    w.engine.RegisterScene({1, "play", [](Engine&) {}});
    AdManager* ads = w.MakeAdManager();
    ads->survivesSceneLoads = true;
    // The manager holds the callbacks of the running show, so its object has to outlive the old
    // scene for the outcome to reach them.
    w.engine.MarkSurvivesLoad(&ads->object());
    Calls calls;
    ads->ShowRewardedAd(calls.Rewarded(), calls.NotRewarded());
    w.loop.Step(30);
    ASSERT_TRUE(w.engine.LoadSceneNow(1));
    ASSERT_TRUE(w.loop.RunUntil([&] { return calls.order.size() == 2; }, 1000)) << calls.Text();
    EXPECT_EQ(calls.order, Strings({"rewarded", "not rewarded"})) << calls.Text();
}

TEST(AdManagerTest, AppKeyComesFromTheSettingAndIsNeverLogged) {
    ServicesWorld w;
    w.store.store().SetString(ServiceSettings::MEDIATION_APP_KEY_ENTRY, "secret-app-key-93");
    // Capturing starts before the manager is created, so whatever it logs while starting up is
    // searched as well.
    LogCapture log;
    AdManager* ads = w.MakeAdManager();
    EXPECT_EQ(ads->MEDIATION_APP_KEY, "secret-app-key-93");
    Calls calls;
    ads->ShowRewardedAd(calls.Rewarded(), calls.NotRewarded());
    w.loop.Step(600);
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("secret-app-key-93"), std::string::npos) << line.text;
    for (const auto& e : w.Recorded()) EXPECT_EQ(e.find("secret-app-key-93"), std::string::npos) << e;
    EXPECT_EQ(ServiceSettings::MediationAppKey(), "secret-app-key-93");
    // A second world brings its own store, and the key is read from the store in use at the time
    // of the call. The first world's key must not linger in a cached value.
    ServicesWorld fresh;
    EXPECT_EQ(ServiceSettings::MediationAppKey(), "") << "empty by default";
}

}  // namespace
}  // namespace sq
