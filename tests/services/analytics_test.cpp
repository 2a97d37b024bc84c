// Analytics: what each sink receives, in order, for level, tutorial and video events; SendEvent; time scale.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/base/log.h"
#include "services/services_fixture.h"

namespace sq {
namespace {

using testing::ServicesWorld;

// Checks what the analytics code passes to the engine, social and attribution sinks, and in what
// order. Game events are raised on the hub, where the analytics manager listens, while video
// events come from the ad manager or from direct SendEvent calls. Most tests compare complete
// lists, so one extra, absent or reordered entry fails them. Some read the entries recorded in the
// events table; others install their own sinks to see results, initialisation and callbacks that
// the table does not hold.
std::vector<std::string> Strings(std::initializer_list<std::string> l) { return l; }
// Puts each entry on a line of its own, so that two long lists can be compared by eye in a failure
// message.
std::string Print(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += "\n  " + x;
    return s;
}

// Plays a start, a win, a restart, the tutorial and the three video outcomes through the real hub and provider.
std::vector<std::string> PlaySession(ServicesWorld& w, size_t& mark) {
    AdManager* ads = w.MakeAdManager();
    // Set after the ad manager exists and before the first event, so the result holds only what
    // this session sends.
    mark = w.Recorded().size();
    // Level events carry an index from zero and are reported one higher: 0 becomes level 1, and
    // the restart of 2 becomes level 3. Tutorial numbers are passed on as they are.
    w.events->onLevelStarted.Raise(0);
    w.events->onTutorialStarted.Raise(1);
    w.events->onTutorialEnded.Raise(1);
    w.events->onLevelCompleted.Raise(0);
    w.events->onLevelRestarted.Raise(2);
    // The counters are captured by reference, so the three shows must have answered before this
    // function returns.
    int rewarded = 0, notRewarded = 0;
    auto r = [&] { ++rewarded; };
    auto nr = [&] { ++notRewarded; };
    ads->ShowRewardedAd(r, nr);  // watched
    // A watched video says "not rewarded" when it closes, after the reward, so waiting for this
    // count covers both callbacks.
    EXPECT_TRUE(w.loop.RunUntil([&] { return notRewarded == 1; }, 1000));
    ads->ShowRewardedAd(r, nr);  // closed early
    w.loop.Step(10);
    w.provider.PressClose();
    ServiceSettings::SetRewardedVideosForcedOff(true);
    ads->ShowRewardedAd(r, nr);  // fails
    // The third answer overall: one from the watched video, one from the early close and one from
    // the failure.
    EXPECT_TRUE(w.loop.RunUntil([&] { return notRewarded == 3; }, 100));
    // The flag is static and not part of this world, so it is put back for whatever runs next in
    // the process.
    ServiceSettings::SetRewardedVideosForcedOff(false);
    EXPECT_EQ(rewarded, 1);
    return w.RecordedSince(mark);
}

TEST(AnalyticsTest, SessionReachesEverySinkInOrderWithItsParameters) {
    const std::string failed = R"({"reason":"Rewarded videos are switched off"})";
    // The dev key decides whether level and tutorial events go to attribution. Video events go
    // there either way, so a session records 5 x 3 + 4 x 3 = 27 entries with the key and 5 x 2 + 4
    // x 3 = 22 without.
    for (bool devKey : {true, false}) {
        ServicesWorld w;
        if (devKey) w.store.store().SetString(ServiceSettings::ATTRIBUTION_DEV_KEY_ENTRY, "dev-key-xyz");
        size_t start = w.Recorded().size();
        w.MakeAnalytics();
        std::vector<std::string> startup = w.RecordedSince(start);
        // The attribution launch is reported in both rounds, with the dev key and without it.
        EXPECT_EQ(startup, Strings({"social app_activated {}", "attribution app_launched {}"})) << Print(startup);

        size_t mark = 0;
        std::vector<std::string> got = PlaySession(w, mark);
        std::vector<std::string> expected;
        // The sinks get the same level in different shapes: the engine as a number, social as text
        // in level_name, and attribution as part of the event name. Level 1 thus becomes
        // level_started_1 with no parameters.
        auto level = [&](const char* engineName, const char* event, int n) {
            expected.push_back(std::string("engine ") + engineName + R"( {"level":)" + std::to_string(n) + "}");
            expected.push_back(std::string("social ") + event + R"( {"level_name":")" + std::to_string(n) + "\"}");
            if (devKey) expected.push_back(std::string("attribution ") + event + "_" + std::to_string(n) + " {}");
        };
        // The engine's tutorial id is built from the event name and the number, so it reads
        // tutorial_started_1 at the start and tutorial_ended_1 at the end.
        auto tutorial = [&](const char* engineName, const char* event) {
            expected.push_back(std::string("engine ") + engineName + R"( {"tutorial_id":")" + event + "_1\"}");
            expected.push_back(std::string("social ") + event + R"( {"level_name":"1"})");
            if (devKey) expected.push_back(std::string("attribution ") + event + "_1 {}");
        };
        // Video events visit the sinks in another order than level events do: social, attribution,
        // then engine.
        auto video = [&](const std::string& event, const std::string& params) {
            for (const char* sink : {"social", "attribution", "engine"})
                expected.push_back(std::string(sink) + " " + event + " " + params);
        };
        level("level_start", "level_started", 1);
        tutorial("tutorial_start", "tutorial_started");
        tutorial("tutorial_complete", "tutorial_ended");
        level("level_complete", "level_completed", 1);
        level("level_quit", "level_restarted", 3);
        video("rv_rewarded", "{}");
        // One close belongs to the watched video and the next to the one closed early. The failed
        // show records no close.
        video("rv_closed", "{}");
        video("rv_closed", "{}");
        video("rv_show_failed", failed);
        EXPECT_EQ(got, expected) << "dev key " << devKey << "\nactual:" << Print(got) << "\nexpected:" << Print(expected);
    }
}

TEST(AnalyticsTest, ALevelFromOutsideTheLevelSetKeepsItsNumberAndSaysWhereItComesFrom) {
    // The daily and a collection's level 3 must not read as the shipped levels 1 and 3.
    ServicesWorld w;
    w.store.store().SetString(ServiceSettings::ATTRIBUTION_DEV_KEY_ENTRY, "dev-key-xyz");
    w.MakeAnalytics();
    size_t mark = w.Recorded().size();
    // The set's name is read when an event is raised, so it has to be assigned before the Raise it
    // should apply to.
    w.events->levelSet = "daily";
    w.events->onLevelStarted.Raise(0);
    w.events->levelSet = "collection.ab12";
    w.events->onLevelCompleted.Raise(2);
    // With an empty name the level_set parameter disappears, and attribution goes back to putting
    // the number into the event name.
    w.events->levelSet.clear();
    w.events->onLevelRestarted.Raise(2);
    EXPECT_EQ(w.RecordedSince(mark),
              Strings({R"(engine level_start {"level":1,"level_set":"daily"})",
                       R"(social level_started {"level_name":"1","level_set":"daily"})",
                       R"(attribution level_started {"level_name":"1","level_set":"daily"})",
                       R"(engine level_complete {"level":3,"level_set":"collection.ab12"})",
                       R"(social level_completed {"level_name":"3","level_set":"collection.ab12"})",
                       R"(attribution level_completed {"level_name":"3","level_set":"collection.ab12"})",
                       R"(engine level_quit {"level":3})", R"(social level_restarted {"level_name":"3"})",
                       "attribution level_restarted_3 {}"}));
}

TEST(AnalyticsTest, KeysNeverReachTheLogOrTheEventsTable) {
    ServicesWorld w;
    w.store.store().SetString(ServiceSettings::ATTRIBUTION_DEV_KEY_ENTRY, "dev-key-xyz");
    LogCapture log;
    w.MakeAnalytics();
    size_t mark;
    PlaySession(w, mark);
    // Shows that the startup messages were captured, so the search below is not passing over an
    // empty log.
    EXPECT_TRUE(log.Contains("Identifier : org.squish.squish"));
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("dev-key-xyz"), std::string::npos) << line.text;
    for (const auto& e : w.Recorded()) EXPECT_EQ(e.find("dev-key-xyz"), std::string::npos) << e;
}

// Records what reaches each sink, for what the events table can't show (results, initialisation).
class RecordingSinks : public EngineAnalyticsSink, public SocialSink, public AttributionSink {
public:
    // One object plays all three sinks and writes to one list, which keeps the order of calls
    // between the sinks.
    std::vector<std::string> calls;
    bool socialReady = false;
    // Both Init versions copy this into socialReady. When it is false the service stays
    // uninitialised however often it is started.
    bool socialInitWorks = true;
    EventResult result = EventResult::Ok;

    void LevelStart(int32_t n) override { calls.push_back("engine level start " + std::to_string(n)); }
    void LevelComplete(int32_t n) override { calls.push_back("engine level complete " + std::to_string(n)); }
    void LevelSkip(int32_t n) override { calls.push_back("engine level skip " + std::to_string(n)); }
    void LevelQuit(int32_t n) override { calls.push_back("engine level quit " + std::to_string(n)); }
    void TutorialStart(const std::string& id) override { calls.push_back("engine tutorial start " + id); }
    void TutorialComplete(const std::string& id) override { calls.push_back("engine tutorial complete " + id); }
    EventResult CustomEvent(const std::string& name, const AnalyticsParams* p) override {
        // An absent parameter set is written as "none", which keeps it apart from an empty one.
        calls.push_back("engine custom " + name + " " + (p ? AnalyticsParamsJson(*p) : "none"));
        return result;
    }
    bool IsInitialised() const override { return socialReady; }
    void Init(std::function<void()> done, std::function<void(bool)>) override {
        calls.push_back("social init with callbacks");
        socialReady = socialInitWorks;
        // Completion is reported even when the start failed, so the manager has to ask
        // IsInitialised to learn the outcome.
        done();
    }
    void Init() override {
        calls.push_back("social init");
        socialReady = socialInitWorks;
    }
    void ActivateApp() override { calls.push_back("social activate"); }
    void LogAppEvent(const std::string& name, std::optional<float>, const AnalyticsParams* p) override {
        calls.push_back("social " + name + " " + (p ? AnalyticsParamsJson(*p) : "none"));
    }
    // Only the fact that a key was set is noted, not its value, so the key stays out of failure
    // messages.
    void SetDevKey(const std::string&) override { calls.push_back("attribution key"); }
    void SetAppId(const std::string& id) override { calls.push_back("attribution app " + id); }
    void Init(const std::string&, const std::string& receiver) override { calls.push_back("attribution init " + receiver); }
    void ReportAppLaunch() override { calls.push_back("attribution launch"); }
    void SendEvent(const std::string& name, const std::map<std::string, std::string>& v) override {
        std::string s;
        // The map is ordered by key, so the text does not depend on the order of insertion. Tests
        // that read it send a single parameter, so pairs need no separator.
        for (const auto& [k, x] : v) s += k + "=" + x;
        calls.push_back("attribution " + name + " {" + s + "}");
    }
};

struct RecordingScope {
    RecordingSinks sinks;
    // Declared after sinks, because its initialiser installs pointers to that member as the
    // current sinks.
    AnalyticsSinks previous = AnalyticsSinks::SetCurrent(AnalyticsSinks{&sinks, &sinks, &sinks});
    // The destructor's body runs before the members are destroyed, so the pointers are withdrawn
    // while the sinks still exist.
    ~RecordingScope() { AnalyticsSinks::SetCurrent(std::nullopt); }
};

TEST(AnalyticsTest, SocialServiceThatFailedToStartIsStartedAgainBeforeEachReport) {
    ServicesWorld w;
    RecordingScope rec;
    rec.sinks.socialInitWorks = false;
    LogCapture log;
    w.MakeAnalytics();
    EXPECT_TRUE(log.Contains("Failed to initialise the social network SDK", LogLevel::Error));
    // Drops the calls made at startup, so the list below begins with the skipped level.
    rec.sinks.calls.clear();
    // Index 4 is reported as level 5. No dev key is stored, so attribution gets nothing for this
    // event.
    w.events->onLevelSkipped.Raise(4);
    // The space in the name becomes an underscore before the event is sent. Social is started once
    // more and gets the event even though that attempt fails too.
    AnalyticsManager::SendEvent("rv show");
    EXPECT_EQ(rec.sinks.calls, Strings({"engine level skip 5", "social init", R"(social level_skipped {"level_name":"5"})",
                                        "social init", "social rv_show none", "attribution rv_show {}",
                                        "engine custom rv_show none"}))
        << Print(rec.sinks.calls);
}

TEST(AnalyticsTest, SendEventReportsTheEngineResultAndIgnoresTheDevKey) {
    ServicesWorld w;
    RecordingScope rec;
    // A ready social service keeps "social init" out of the expected lists. No manager is created
    // either, as SendEvent works without one.
    rec.sinks.socialReady = true;
    for (EventResult result : {EventResult::Ok, EventResult::StorageFailed}) {
        rec.sinks.result = result;
        rec.sinks.calls.clear();
        // A new capture for each result, so that the "pass" line of the first round cannot satisfy
        // the second.
        LogCapture log;
        AnalyticsManager::SendEvent("rv_show_failed", "reason", std::string("no fill"));
        EXPECT_EQ(rec.sinks.calls,
                  Strings({R"(social rv_show_failed {"reason":"no fill"})", "attribution rv_show_failed {reason=no fill}",
                           R"(engine custom rv_show_failed {"reason":"no fill"})"}))
            << Print(rec.sinks.calls);
        const char* line = result == EventResult::Ok ? "Event pass: Ok" : "Event didn't pass: StorageFailed";
        EXPECT_TRUE(log.Contains(line)) << line;
    }
    rec.sinks.calls.clear();
    AnalyticsManager::SendEvent("coins", "amount", int64_t(300));
    // Index 1 is the attribution call, since social comes first. This sink takes a map of strings,
    // so the integer 300 has to arrive as "300".
    EXPECT_EQ(rec.sinks.calls[1], "attribution coins {amount=300}") << "numbers go to attribution as text";
}

TEST(AnalyticsTest, InTheEditorSendEventOnlyLogs) {
    ServicesWorld w;
    RecordingScope rec;
    w.store.store().SetInt(ServiceSettings::EDITOR_MODE_ENTRY, 1);
    LogCapture log;
    // With a parameter the log line carries its value after a comma; without one it is just the
    // event name. The sinks are not called in either case.
    AnalyticsManager::SendEvent("rv_show_failed", "reason", std::string("D"));
    AnalyticsManager::SendEvent("rv_closed");
    EXPECT_TRUE(log.Contains("Event send: rv_show_failed, D"));
    EXPECT_TRUE(log.Contains("Event send: rv_closed"));
    EXPECT_TRUE(rec.sinks.calls.empty()) << Print(rec.sinks.calls);
}

// A social service with screens of its own, which hide the game while they are up.
struct ScreenedSocialSink final : SocialSink {
    bool initialised = false;
    // Kept so that the test can play the part of the service and report its screens opening and
    // closing.
    std::function<void(bool)> onHideGame;
    bool IsInitialised() const override { return initialised; }
    void Init(std::function<void()> onInitComplete, std::function<void(bool)> hide) override {
        initialised = true;
        onHideGame = std::move(hide);
        if (onInitComplete) onInitComplete();
    }
    void Init() override { initialised = true; }
    void ActivateApp() override {}
    void LogAppEvent(const std::string&, std::optional<float>, const AnalyticsParams*) override {}
};

TEST(AnalyticsTest, SocialHideCallbackPausesAndResumesTime) {
    ServicesWorld w;
    ScreenedSocialSink social;
    // Only the social sink is given; the engine and attribution entries are null.
    AnalyticsSinks::SetCurrent(AnalyticsSinks{nullptr, &social, nullptr});
    w.MakeAnalytics();
    ASSERT_TRUE(social.onHideGame) << "the manager hands the service its hide callback";
    // The argument says whether the game is visible, not whether it is hidden: false stops time
    // and true starts it again.
    social.onHideGame(false);
    EXPECT_EQ(w.engine.timeScale(), 0.0f);
    social.onHideGame(true);
    EXPECT_EQ(w.engine.timeScale(), 1.0f);
    // The sink is a local variable and no RecordingScope is used here, so the pointer to it has to
    // be withdrawn by hand.
    AnalyticsSinks::SetCurrent(std::nullopt);
}

TEST(AnalyticsTest, DestroyedManagerStopsListeningAndCreatesNoHub) {
    ServicesWorld w;
    RecordingScope rec;
    AnalyticsManager* m = w.MakeAnalytics();
    m->object().Destroy();
    rec.sinks.calls.clear();
    w.events->onLevelStarted.Raise(0);
    EXPECT_TRUE(rec.sinks.calls.empty()) << Print(rec.sinks.calls);
    // The handlers are removed from the hub and not merely silent. A handler left behind would
    // refer to a destroyed manager.
    EXPECT_EQ(w.events->onLevelStarted.Count(), 0u);

    AnalyticsManager* second = w.MakeAnalytics();
    // Now the hub goes first. The manager wants to unsubscribe when it is destroyed, and doing so
    // must not bring a new hub into being.
    w.events->object().Destroy();
    w.loop.Step();
    second->object().Destroy();
    EXPECT_FALSE(GameEvents::Spawned());
}

TEST(AnalyticsTest, RecordedEventsPrintOneLineEach) {
    ServicesWorld w;
    // The time is in milliseconds since 1970 in UTC: 1767225600 s is midnight on 1 January 2026,
    // and the remaining 123 ms become .123.
    w.store.store().AppendEvent("social", "level_started", R"({"level_name":"1"})", 1767225600123);
    w.store.store().AppendEvent("engine", "level_start", R"({"level":1})", 1767225601000);
    std::ostringstream out;
    // The return value is the number of events printed, one line for each, in the order they were
    // appended here.
    EXPECT_EQ(PrintRecordedEvents(w.store.store(), out), 2u);
    EXPECT_EQ(out.str(), "2026-01-01 00:00:00.123Z  social  level_started  {\"level_name\":\"1\"}\n"
                         "2026-01-01 00:00:01.000Z  engine  level_start  {\"level\":1}\n");
}

}  // namespace
}  // namespace sq
