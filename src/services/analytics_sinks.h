// The three analytics services the game reports to, as interfaces: the engine's analytics service, the social
// network's app events and the attribution service's in-app events. A null sink is skipped.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace sq {

// A parameter value of any printable kind.
using AnalyticsValue = std::variant<int64_t, double, std::string>;
// Parameters in the order they were given.
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

// The value's text form: decimal digits for numbers, the text itself for strings.
std::string AnalyticsValueText(const AnalyticsValue& value);
// {"key": value, ...} as compact JSON, numbers as numbers.
std::string AnalyticsParamsJson(const AnalyticsParams& params);

enum class EventResult : int32_t { Ok = 0, NotInitialised = 1, Disabled = 2, InvalidData = 3, StorageFailed = 4 };
std::string_view EventResultName(EventResult result);

class EngineAnalyticsSink {
public:
    virtual ~EngineAnalyticsSink() = default;
    // Standard events, with the 1-based level number.
    virtual void LevelStart(int32_t level) = 0;
    virtual void LevelComplete(int32_t level) = 0;
    virtual void LevelSkip(int32_t level) = 0;
    virtual void LevelQuit(int32_t level) = 0;
    virtual void TutorialStart(const std::string& tutorialId) = 0;
    virtual void TutorialComplete(const std::string& tutorialId) = 0;
    // A custom event; params may be null.
    virtual EventResult CustomEvent(const std::string& name, const AnalyticsParams* params) = 0;
};

class SocialSink {
public:
    virtual ~SocialSink() = default;
    virtual bool IsInitialised() const = 0;
    // onHideGame(isGameShown) runs when the service's own screens hide or show the game.
    virtual void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) = 0;
    virtual void Init() = 0;  // without callbacks
    virtual void ActivateApp() = 0;
    virtual void LogAppEvent(const std::string& name, std::optional<float> valueToSum, const AnalyticsParams* params) = 0;
};

class AttributionSink {
public:
    virtual ~AttributionSink() = default;
    virtual void SetDevKey(const std::string& devKey) = 0;  // never logged or recorded
    virtual void SetAppId(const std::string& appId) = 0;
    virtual void Init(const std::string& devKey, const std::string& callbackObjectName) = 0;
    virtual void ReportAppLaunch() = 0;
    virtual void SendEvent(const std::string& name, const std::map<std::string, std::string>& values) = 0;
};

// The sinks in use (not owned). Until SetCurrent is called, the local sinks that write to the events table of
// the current preference store.
struct AnalyticsSinks {
    EngineAnalyticsSink* engine = nullptr;
    SocialSink* social = nullptr;
    AttributionSink* attribution = nullptr;

    static const AnalyticsSinks& Current();
    // Returns what was current before; SetCurrent(std::nullopt) goes back to the local sinks.
    static AnalyticsSinks SetCurrent(std::optional<AnalyticsSinks> sinks);
};

}  // namespace sq
