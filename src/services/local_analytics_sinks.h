// The desktop build's analytics sinks: every event goes to the events table of the current preference store
// (time, sink name, event name, parameters as JSON), so a player or developer can see what would be reported.
#pragma once
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

#include "services/analytics_sinks.h"

namespace sq {

class PreferenceStore;

class LocalEngineAnalytics final : public EngineAnalyticsSink {
public:
    static constexpr const char* SINK = "engine";
    void LevelStart(int32_t level) override;
    void LevelComplete(int32_t level) override;
    void LevelSkip(int32_t level) override;
    void LevelQuit(int32_t level) override;
    void TutorialStart(const std::string& tutorialId) override;
    void TutorialComplete(const std::string& tutorialId) override;
    EventResult CustomEvent(const std::string& name, const AnalyticsParams* params) override;
};

class LocalSocialSink final : public SocialSink {
public:
    static constexpr const char* SINK = "social";
    bool IsInitialised() const override { return initialised_; }
    void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) override;
    void Init() override { initialised_ = true; }
    void ActivateApp() override;
    void LogAppEvent(const std::string& name, std::optional<float> valueToSum, const AnalyticsParams* params) override;

private:
    bool initialised_ = false;
};

class LocalAttributionSink final : public AttributionSink {
public:
    static constexpr const char* SINK = "attribution";
    void SetDevKey(const std::string& devKey) override { devKey_ = devKey; }
    void SetAppId(const std::string& appId) override { appId_ = appId; }
    void Init(const std::string& devKey, const std::string&) override { devKey_ = devKey; }
    void ReportAppLaunch() override;
    void SendEvent(const std::string& name, const std::map<std::string, std::string>& values) override;

private:
    std::string devKey_;
    std::string appId_;
};

// Writes the recorded events of store, oldest first, one line each: UTC time, sink, name, parameters.
// Returns how many there were.
size_t PrintRecordedEvents(PreferenceStore& store, std::ostream& out);

}  // namespace sq
