// A headless world for the services: event hub, a fresh preference store, the local video provider and its
// clock, and helpers to read back the events table.
#pragma once
#include <string>
#include <vector>

#include "core/managers/game_events.h"
#include "platform/engine/engine.h"
#include "support/memory_test_store.h"
#include "services/ad_manager.h"
#include "services/analytics_manager.h"
#include "services/local_analytics_sinks.h"
#include "services/local_rewarded_video.h"
#include "services/service_settings.h"

namespace sq::testing {

// Puts a provider, a clock and an event hub in place before a test creates any manager, and takes
// them down in the reverse direction. The constructor makes its own provider current, registers
// the GameEvents template before asking for the instance, then hands the provider to the clock.
// Managers come from the helpers, and their effects are read back from the store.
class ServicesWorld {
public:
    ServicesWorld() {
        previousProvider_ = RewardedVideoProvider::SetCurrent(&provider);
        engine.templates().Register({"GameEvents", [](SceneObject& root) { root.AddBehaviour<GameEvents>(); }});
        events = GameEvents::Instance();
        engine.CreateObject("VideoClock")->AddBehaviour<LocalRewardedVideoClock>()->provider = &provider;
    }
    ~ServicesWorld() {
        // Objects are destroyed while this world's provider is still the current one; only then
        // does the previous one return.
        engine.DestroyAll();
        RewardedVideoProvider::SetCurrent(previousProvider_);
        ServiceSettings::SetRewardedVideosForcedOff(false);
    }

    AdManager* MakeAdManager() {
        AdManager* ads = engine.CreateObject("AdManager")->AddBehaviour<AdManager>();
        EXPECT_TRUE(loop.RunUntil([&] { return ads->handlersAttached(); }, 200)) << "handlers never attached";
        return ads;
    }
    AnalyticsManager* MakeAnalytics() {
        return engine.CreateObject("AnalyticsManager")->AddBehaviour<AnalyticsManager>();
    }

    // The events table as "sink name params" lines, oldest first.
    std::vector<std::string> Recorded() {
        std::vector<std::string> out;
        for (const EventRecord& e : store.store().ReadEvents()) out.push_back(e.sink + " " + e.name + " " + e.paramsJson);
        return out;
    }
    std::vector<std::string> RecordedSince(size_t& mark) {
        auto all = Recorded();
        // The mark counts rows already seen: with mark 2 and five rows, the last three are
        // returned and mark becomes 5. The min keeps a mark beyond a shortened table from running
        // past the end.
        std::vector<std::string> out(all.begin() + long(std::min(mark, all.size())), all.end());
        mark = all.size();
        return out;
    }

    // Declared first, so it is destroyed last, after the engine.
    MemoryTestStore store;
    LocalRewardedVideoProvider provider;
    Engine engine;
    HeadlessLoop loop{engine};
    GameEvents* events = nullptr;

private:
    RewardedVideoProvider* previousProvider_ = nullptr;
};

}  // namespace sq::testing
