// Local analytics sinks: events appended to the preference store's events table, and printing them back.
#include "services/local_analytics_sinks.h"

#include <cstdio>
#include <ctime>

#include "platform/base/json.h"
#include "platform/store/preference_store.h"

namespace sq {
namespace {

// Writes each analytics event as one row of the current preference store, tagged with the name of
// its sink, and prints the rows back as text. All three sinks pass through Record, which looks up
// the store on every call and returns whether the row was stored. Only CustomEvent hands that
// result on; the other events drop it.
bool Record(const char* sink, const std::string& name, const AnalyticsParams& params) {
    return PreferenceStore::Current().AppendEvent(sink, name, AnalyticsParamsJson(params));
}

std::string FormatTime(int64_t timeMs) {
    std::time_t seconds = std::time_t(timeMs / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buf[40];
    size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &utc);
    // Milliseconds are written over the terminator left by strftime: 1500 gives "1970-01-01
    // 00:00:01.500Z". A negative remainder, from a time before 1970, is printed as 000.
    std::snprintf(buf + n, sizeof buf - n, ".%03dZ", int(timeMs % 1000 < 0 ? 0 : timeMs % 1000));
    return buf;
}

}  // namespace

void LocalEngineAnalytics::LevelStart(int32_t level) { Record(SINK, "level_start", {{"level", int64_t(level)}}); }
void LocalEngineAnalytics::LevelComplete(int32_t level) { Record(SINK, "level_complete", {{"level", int64_t(level)}}); }
void LocalEngineAnalytics::LevelSkip(int32_t level) { Record(SINK, "level_skip", {{"level", int64_t(level)}}); }
void LocalEngineAnalytics::LevelQuit(int32_t level) { Record(SINK, "level_quit", {{"level", int64_t(level)}}); }
void LocalEngineAnalytics::TutorialStart(const std::string& id) { Record(SINK, "tutorial_start", {{"tutorial_id", id}}); }
void LocalEngineAnalytics::TutorialComplete(const std::string& id) {
    Record(SINK, "tutorial_complete", {{"tutorial_id", id}});
}

EventResult LocalEngineAnalytics::CustomEvent(const std::string& name, const AnalyticsParams* params) {
    // A nameless event is refused before the store is touched, which keeps bad input distinct from
    // a failed write.
    if (name.empty()) return EventResult::InvalidData;
    return Record(SINK, name, params ? *params : AnalyticsParams{}) ? EventResult::Ok : EventResult::StorageFailed;
}

void LocalSocialSink::Init(std::function<void()> onInitComplete, std::function<void(bool)>) {
    // The local sink has no screens of its own, so it never hides the game.
    initialised_ = true;
    // Runs inside Init, after the flag is set, so a callback that asks IsInitialised() already
    // sees true.
    if (onInitComplete) onInitComplete();
}

void LocalSocialSink::ActivateApp() { Record(SINK, "app_activated", {}); }

void LocalSocialSink::LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                                  const AnalyticsParams* params) {
    AnalyticsParams p = params ? *params : AnalyticsParams{};
    // The optional sum has no column of its own and is added as the last parameter.
    if (valueToSum) p.emplace_back("_valueToSum", double(*valueToSum));
    Record(SINK, name, p);
}

void LocalAttributionSink::ReportAppLaunch() { Record(SINK, "app_launched", {}); }

void LocalAttributionSink::SendEvent(const std::string& name, const std::map<std::string, std::string>& values) {
    AnalyticsParams p;
    // Parameters come out in key order, not the order given, and numbers are recorded as JSON
    // strings.
    for (const auto& [k, v] : values) p.emplace_back(k, v);
    Record(SINK, name, p);
}

size_t PrintRecordedEvents(PreferenceStore& store, std::ostream& out) {
    std::vector<EventRecord> events = store.ReadEvents();
    for (const EventRecord& e : events)
        out << FormatTime(e.timeMs) << "  " << e.sink << "  " << e.name << "  " << e.paramsJson << '\n';
    return events.size();
}

}  // namespace sq
