// Analytics: SDK start-up, the hub listeners and SendEvent.
#include "services/analytics_manager.h"

#include <algorithm>

#include "core/managers/game_events.h"
#include "platform/base/log.h"
#include "services/service_settings.h"

namespace sq {
namespace {

// Sends level and tutorial progress, and named events, to the engine, social and attribution
// sinks, whichever of them are set. Start-up prepares the social and attribution sinks before it
// subscribes to the event hub; from then on the hub listeners feed ReportLevel and ReportTutorial,
// while both SendEvent overloads end in Send. Each report asks AnalyticsSinks::Current() again, so
// a replaced set of sinks takes effect with the next event. The social sink must be initialised
// before it logs, so every reporting path first starts it here, without callbacks, if that has not
// happened yet.
void EnsureSocialInitialised(SocialSink* social) {
    if (social && !social->IsInitialised()) social->Init();
}

}  // namespace

void AnalyticsManager::OnManagerCreated() {
    // Filled in before anything else because the key is passed to the attribution sink below and
    // later decides whether level and tutorial reports go there at all.
    if (ATTRIBUTION_DEV_KEY.empty()) ATTRIBUTION_DEV_KEY = ServiceSettings::AttributionDevKey();
    const AnalyticsSinks& sinks = AnalyticsSinks::Current();

    if (SocialSink* social = sinks.social) {
        if (social->IsInitialised()) {
            // A sink that is already running gets no second Init, so the activation is reported
            // directly instead of from the completion callback.
            social->ActivateApp();
        } else {
            social->Init(
                [social] {
                    // Completion alone does not mean success, so the state is asked again before
                    // the activation is reported.
                    if (social->IsInitialised()) social->ActivateApp();
                    else Log::Error("Failed to initialise the social network SDK");
                },
                [self = Handle<AnalyticsManager>(this)](bool shown) {
                    // The sink may keep this callback longer than the manager lives, so it holds a
                    // handle instead of a bare pointer and does nothing once the handle yields
                    // null.
                    if (AnalyticsManager* m = self.Get()) m->OnHideGame(shown);
                });
        }
    }

    const std::string identifier = ServiceSettings::PackageIdentifier();
    if (AttributionSink* attribution = sinks.attribution) {
        // The key and the app id are set before Init, and the launch is reported last, when the
        // sink has all it needs to identify the app.
        attribution->SetDevKey(ATTRIBUTION_DEV_KEY);
        Log::Info("Identifier : " + identifier);
        attribution->SetAppId(identifier);
        attribution->Init(ATTRIBUTION_DEV_KEY, object().name());
        attribution->ReportAppLaunch();
    }

    // Without a hub there are no level or tutorial reports, but SendEvent still works because it
    // is static and needs no subscription.
    if (GameEvents* events = GameEvents::Instance()) {
        events->onLevelStarted.Add(this, &AnalyticsManager::OnLevelStarted);
        events->onLevelCompleted.Add(this, &AnalyticsManager::OnLevelCompleted);
        events->onLevelSkipped.Add(this, &AnalyticsManager::OnLevelSkip);
        events->onLevelRestarted.Add(this, &AnalyticsManager::OnLevelRestart);
        events->onTutorialStarted.Add(this, &AnalyticsManager::OnTutorialStart);
        events->onTutorialEnded.Add(this, &AnalyticsManager::OnTutorialEnd);
    }
}

void AnalyticsManager::OnManagerDestroyed() {
    // With no hub spawned there is nothing to detach from. Otherwise each Add made at creation
    // needs its matching Remove here, or the hub would keep a listener to a destroyed manager; a
    // new subscription must be added in both places.
    if (!GameEvents::Spawned()) return;
    GameEvents* events = GameEvents::Instance();
    events->onLevelStarted.Remove(this, &AnalyticsManager::OnLevelStarted);
    events->onLevelCompleted.Remove(this, &AnalyticsManager::OnLevelCompleted);
    events->onLevelSkipped.Remove(this, &AnalyticsManager::OnLevelSkip);
    events->onLevelRestarted.Remove(this, &AnalyticsManager::OnLevelRestart);
    events->onTutorialStarted.Remove(this, &AnalyticsManager::OnTutorialStart);
    events->onTutorialEnded.Remove(this, &AnalyticsManager::OnTutorialEnd);
}

void AnalyticsManager::OnHideGame(bool isGameShown) {
    // A scale of 0 halts scaled time while the game is hidden. Showing it again sets exactly 1,
    // not the scale in force before.
    if (Engine* e = Engine::Current()) e->SetTimeScale(isGameShown ? 1.0f : 0.0f);
}

void AnalyticsManager::OnLevelStarted(int32_t i) { ReportLevel(Kind::Start, EVENT_LEVEL_START, i); }
void AnalyticsManager::OnLevelCompleted(int32_t i) { ReportLevel(Kind::Complete, EVENT_LEVEL_COMPLETE, i); }
void AnalyticsManager::OnLevelSkip(int32_t i) { ReportLevel(Kind::Skip, EVENT_LEVEL_SKIP, i); }
// A restart counts as quitting the level for the engine sink, while the other two sinks receive
// the restart event name.
void AnalyticsManager::OnLevelRestart(int32_t i) { ReportLevel(Kind::Quit, EVENT_LEVEL_RESTART, i); }
void AnalyticsManager::OnTutorialStart(int32_t i) { ReportTutorial(true, EVENT_TUTORIAL_START, i); }
void AnalyticsManager::OnTutorialEnd(int32_t i) { ReportTutorial(false, EVENT_TUTORIAL_END, i); }

void AnalyticsManager::ReportLevel(Kind kind, const char* eventName, int32_t levelIndex) {
    // Index 0 is reported as level 1. The sum is made in 64 bits because INT32_MAX + 1 would
    // overflow an int32_t; that index is reported as INT32_MAX.
    const int32_t n = int32_t(std::min<int64_t>(int64_t(levelIndex) + 1, INT32_MAX));
    const std::string number = std::to_string(n);
    const AnalyticsSinks& sinks = AnalyticsSinks::Current();
    // An empty set name means a level of the normal progression, which is also assumed when no hub
    // exists.
    const std::string set = GameEvents::Spawned() ? GameEvents::Instance()->levelSet : std::string();
    if (!set.empty()) {
        // A level from elsewhere (the daily, a collection, a replay) keeps the event names with its own number
        // and where it comes from, and stays out of the engine service's level progression and the
        // attribution service's per-level events.
        static constexpr const char* kEngineNames[] = {"level_start", "level_complete", "level_skip", "level_quit"};
        const AnalyticsParams engineParams{{"level", int64_t(n)}, {PARAM_LEVEL_SET, set}};
        // The name is picked by the numeric value of Kind, so the array and the enum must keep the
        // same order: Kind::Skip is 2 and gives "level_skip". The engine gets the level as a
        // number, the other sinks get it as text.
        if (EngineAnalyticsSink* e = sinks.engine) e->CustomEvent(kEngineNames[int(kind)], &engineParams);
        if (SocialSink* social = sinks.social) {
            EnsureSocialInitialised(social);
            const AnalyticsParams params{{PARAM_LEVEL_NAME, number}, {PARAM_LEVEL_SET, set}};
            social->LogAppEvent(eventName, std::nullopt, &params);
        }
        if (!ATTRIBUTION_DEV_KEY.empty() && sinks.attribution)
            sinks.attribution->SendEvent(eventName, {{PARAM_LEVEL_NAME, number}, {PARAM_LEVEL_SET, set}});
        // Leaving here is what keeps these levels out of the progression calls and the numbered
        // event names below.
        return;
    }
    if (EngineAnalyticsSink* e = sinks.engine) {
        switch (kind) {
            case Kind::Start: e->LevelStart(n); break;
            case Kind::Complete: e->LevelComplete(n); break;
            case Kind::Skip: e->LevelSkip(n); break;
            case Kind::Quit: e->LevelQuit(n); break;
        }
    }
    if (SocialSink* social = sinks.social) {
        EnsureSocialInitialised(social);
        const AnalyticsParams params{{PARAM_LEVEL_NAME, number}};
        social->LogAppEvent(eventName, std::nullopt, &params);
    }
    // The level number becomes part of the event name and no parameters are sent: completing index
    // 4 gives "level_completed_5".
    if (!ATTRIBUTION_DEV_KEY.empty() && sinks.attribution)
        sinks.attribution->SendEvent(Log::Format("{0}_{1}", {eventName, number}), {});
}

void AnalyticsManager::ReportTutorial(bool start, const char* eventName, int32_t tutorial) {
    const std::string number = std::to_string(tutorial);
    // Unlike levels, the number is not raised by one: starting tutorial 2 gives
    // "tutorial_started_2". The engine and attribution sinks receive this combined id.
    const std::string id = Log::Format("{0}_{1}", {eventName, number});
    const AnalyticsSinks& sinks = AnalyticsSinks::Current();
    if (EngineAnalyticsSink* e = sinks.engine) {
        if (start) e->TutorialStart(id);
        else e->TutorialComplete(id);
    }
    if (SocialSink* social = sinks.social) {
        EnsureSocialInitialised(social);
        // The tutorial number travels under the same parameter key as a level number; only the
        // event name tells the two apart.
        const AnalyticsParams params{{PARAM_LEVEL_NAME, number}};
        social->LogAppEvent(eventName, std::nullopt, &params);
    }
    if (!ATTRIBUTION_DEV_KEY.empty() && sinks.attribution) sinks.attribution->SendEvent(id, {});
}

void AnalyticsManager::SendEvent(const std::string& eventName) { Send(eventName, nullptr, "Event send: " + eventName); }

void AnalyticsManager::SendEvent(const std::string& eventName, const std::string& key, const AnalyticsValue& value) {
    // Send receives a pointer to this local list, so it is valid only until the call returns.
    const AnalyticsParams params{{key, value}};
    Send(eventName, &params, "Event send: " + eventName + ", " + AnalyticsValueText(value));
}

void AnalyticsManager::Send(const std::string& eventName, const AnalyticsParams* params, const std::string& editorLine) {
    // In the editor a named event is only logged and reaches no sink. ReportLevel and
    // ReportTutorial do not make this check.
    if (ServiceSettings::RunsInEditor()) {
        Log::Info(editorLine);
        return;
    }
    const AnalyticsSinks& sinks = AnalyticsSinks::Current();
    EnsureSocialInitialised(sinks.social);
    std::string name = eventName;
    // Only the event name is changed, so "rv closed" becomes "rv_closed"; parameter keys and
    // values pass as given.
    std::replace(name.begin(), name.end(), ' ', '_');

    if (sinks.social) sinks.social->LogAppEvent(name, std::nullopt, params);
    // No key check is made here, so named events go to the attribution sink even when
    // ATTRIBUTION_DEV_KEY is empty.
    if (sinks.attribution) {
        std::map<std::string, std::string> values;
        // This sink takes text values only, so numbers are converted. Null params leave the map
        // empty, and a repeated key would keep its last value.
        if (params)
            for (const auto& [k, v] : *params) values[k] = AnalyticsValueText(v);
        sinks.attribution->SendEvent(name, values);
    }
    if (sinks.engine) {
        // Only the engine sink returns a result. It is logged and not passed on, so callers of
        // SendEvent cannot tell whether the event was accepted.
        EventResult result = sinks.engine->CustomEvent(name, params);
        const std::string resultName(EventResultName(result));
        if (result == EventResult::Ok) Log::Info("Event pass: " + resultName);
        else Log::Info("Event didn't pass: " + resultName);
    }
}

}  // namespace sq
