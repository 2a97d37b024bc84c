// Analytics: level and tutorial progress from the event hub, and named events from anywhere (SendEvent), sent
// to the three analytics sinks in a fixed order. The manager must live as long as the hub it attaches to.
#pragma once
#include <cstdint>
#include <string>

#include "core/managers/singleton_component.h"
#include "services/analytics_sinks.h"

namespace sq {

class AnalyticsManager : public SingletonComponent<AnalyticsManager> {
public:
    static constexpr const char* kTypeName = "AnalyticsManager";

    // The attribution service's dev key; when the designer leaves it empty, the stored setting is used.
    // Empty keeps the level and tutorial reports away from that service.
    std::string ATTRIBUTION_DEV_KEY;
    static constexpr const char* EVENT_LEVEL_COMPLETE = "level_completed";
    static constexpr const char* EVENT_LEVEL_RESTART = "level_restarted";
    static constexpr const char* EVENT_LEVEL_SKIP = "level_skipped";
    static constexpr const char* EVENT_LEVEL_START = "level_started";
    static constexpr const char* EVENT_TUTORIAL_START = "tutorial_started";
    static constexpr const char* EVENT_TUTORIAL_END = "tutorial_ended";
    static constexpr const char* PARAM_LEVEL_NAME = "level_name";
    // With the level events of a level from outside the level set: "daily", "collection.<id>" or "replay".
    static constexpr const char* PARAM_LEVEL_SET = "level_set";

    // Hub listeners: the level ones get the 0-based index and report index + 1; the tutorial ones report the
    // number as given.
    void OnLevelStarted(int32_t levelIndex);
    void OnLevelCompleted(int32_t levelIndex);
    void OnLevelSkip(int32_t levelIndex);
    void OnLevelRestart(int32_t levelIndex);
    void OnTutorialStart(int32_t tutorial);
    void OnTutorialEnd(int32_t tutorial);

    // A named event to all three sinks (spaces in the name become underscores), with at most one parameter.
    static void SendEvent(const std::string& eventName);
    static void SendEvent(const std::string& eventName, const std::string& key, const AnalyticsValue& value);

    // The social service's screens hid the game (false) or showed it again (true): pauses and resumes time.
    void OnHideGame(bool isGameShown);

protected:
    void OnManagerCreated() override;
    void OnManagerDestroyed() override;

private:
    enum class Kind { Start, Complete, Skip, Quit };
    void ReportLevel(Kind kind, const char* eventName, int32_t levelIndex);
    void ReportTutorial(bool start, const char* eventName, int32_t tutorial);
    static void Send(const std::string& eventName, const AnalyticsParams* params, const std::string& editorLine);
};

}  // namespace sq
