// A headless world for the screens: UI system on a 1080 x 1920 screen, a fresh preference store, the managers
// from templates, a level set made in code, a panel canvas with its manager, and a scripted video provider
// (or the local one with its clock) behind the ad manager.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/screens.h"
#include "core/managers/game_events.h"
#include "core/progression/levels.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_system.h"
#include "progress/coins_manager.h"
#include "progress/skin_manager.h"
#include "progress/test_store.h"
#include "services/ad_manager.h"
#include "services/local_rewarded_video.h"
#include "services/service_settings.h"
#include "ui/panel_manager.h"

namespace sq::testing {

// A provider whose outcomes the test reports by hand.
class ScriptedVideos : public RewardedVideoProvider {
public:
    bool available = true;
    int shows = 0;
    void Init(const std::string&) override {}
    bool IsAvailable() const override { return available; }
    // Showing just counts. The caller is left waiting until the test raises an outcome with
    // Reward, Close or Fail.
    void Show() override { ++shows; }
    void OnPause(bool) override {}
    void Reward() { onRewarded.Raise(RewardedVideoPlacement{}); }
    void Close() { onClosed.Raise(); }
    void Fail(const std::string& why) { onShowFailed.Raise(RewardedVideoError{why, 509}); }
};

// One level as a test describes it, copied field by field into a real Level by the constructor
// below. The default is a 25 coin reward, so a test names just the fields it changes.
struct LevelSpec {
    RewardType type = RewardType::Coins;
    int32_t reward = 25;
    bool doubleValue = true;
    bool showRateUs = false;
    SkinType skinType = SkinType::Tiles;
    int32_t skinIndex = 0;
};

// The constructor registers the templates and builds the canvas with its overlay; Start then
// brings up the managers. Tests add their panels and chapters between the two.
class ScreensWorld {
public:
    explicit ScreensWorld(std::vector<LevelSpec> specs = std::vector<LevelSpec>(5), bool localVideos = false) {
        engine.input().SetScreenSize(1080, 1920);
        ui.SetRenderEachFrame(false);
        provider = localVideos ? static_cast<RewardedVideoProvider*>(&local) : &scripted;
        // The current provider is global to the process. It is set before the ad manager exists,
        // and the former one is kept for the destructor to put back.
        previous_ = RewardedVideoProvider::SetCurrent(provider);
        auto set = std::make_shared<LevelSet>();
        levelSet = set;
        for (const LevelSpec& s : specs) {
            Level l;
            l.rewardType = s.type;
            l.rewardData = s.reward;
            l.doubleValue = s.doubleValue;
            l.showRateUs = s.showRateUs;
            l.rewardSkinType = s.skinType;
            l.rewardSkinIndex = s.skinIndex;
            set->levels.push_back(l);
        }
        TemplateStore& t = engine.templates();
        t.Register({"GameEvents", [](SceneObject& r) { r.AddBehaviour<GameEvents>(); }});
        // The template holds the same shared set as levelSet, so changes made before Start reach
        // Levels.
        t.Register({"Levels", [set](SceneObject& r) { r.AddBehaviour<Levels>()->levels = set; }});
        t.Register({"CoinsManager", [](SceneObject& r) { r.AddBehaviour<CoinsManager>()->rewardCoinsForFailed = 7; }});
        t.Register({"SkinManager", [](SceneObject& r) { r.AddBehaviour<SkinManager>(); }});
        t.Register({"AdManager", [](SceneObject& r) { r.AddBehaviour<AdManager>(); }});
        RegisterScreenTemplates(engine);
        if (localVideos) engine.CreateObject("VideoClock")->AddBehaviour<LocalRewardedVideoClock>()->provider = &local;
        engine.BeginBatch();
        canvas = &UIBuild::Canvas(engine, "Panels Canvas", 20)->object();
        manager = canvas->AddBehaviour<PanelManager>();
        UIImage* dim = UIBuild::Image(*canvas, "Overlay", {0.5f, 0.5f}, {0, 0}, {0, 0}, {0.1f, 0.05f, 0.2f, 0.5f});
        dim->object().GetBehaviour<UIRect>()->Stretch();
        manager->overlay = Handle<UIGroup>(dim->object().AddBehaviour<UIGroup>());
        engine.EndBatch();
    }
    ~ScreensWorld() {
        // Objects go first, while the provider and the store still exist. The static settings are
        // put back afterwards, so that the next test in this process does not find a provider that
        // was a member of this world.
        engine.DestroyAll();
        RewardedVideoProvider::SetCurrent(previous_);
        ServiceSettings::SetRewardedVideosForcedOff(false);
    }

    // The managers, and the ad manager's handlers attached (one real second after its first frame).
    void Start() {
        GameEvents::Instance();
        Levels::Instance();
        CoinsManager::Instance();
        SkinManager::Instance();
        AdManager* ads = AdManager::Instance();
        // The bound of 200 turns handlers that do not attach into a failure. ASSERT leaves Start
        // alone, so the calling test runs on.
        ASSERT_TRUE(loop.RunUntil([&] { return ads->handlersAttached(); }, 200));
    }
    std::shared_ptr<LevelSet> levelSet;  // the set Levels plays; a test may add chapters before Start

    void SetProgress(int32_t current, int32_t highest) {
        // Written straight to the store, past Levels and without a range check. highest counts
        // finished levels: 5 means levels 1 to 5 are done and index 5 is next.
        store.store().SetInt(Levels::kLastLevelIndexKey, highest);
        store.store().SetInt(Levels::kLevelIndexKey, current);
    }
    int32_t Balance() const { return CoinsManager::StoredBalance(); }
    std::optional<int32_t> FlushedBalance() const { return store.FlushedInt(CoinsManager::COINS_KEY); }

    // Searches the panel canvas alone; the video view is built on the engine, so its tests look up
    // its parts from its own screen.
    SceneObject* Find(const std::string& name) const { return canvas->FindDescendant(name); }
    UIButton* Button(const std::string& name) const {
        SceneObject* o = Find(name);
        return o ? o->GetBehaviour<UIButton>() : nullptr;
    }
    std::string Text(const std::string& name) const {
        SceneObject* o = Find(name);
        UILabel* l = o ? o->GetBehaviour<UILabel>() : nullptr;
        // A button's text sits in Face/Text, so an element without a label of its own is tried
        // there. If that fails too, the returned text names the element and shows up in the failed
        // comparison.
        if (!l && o)
            if (SceneObject* face = o->FindChild("Face"))
                if (SceneObject* t = face->FindChild("Text")) l = t->GetBehaviour<UILabel>();
        return l ? l->text() : "<no label " + name + ">";
    }
    // Presses a button the way a tap does: nothing happens unless it can take taps.
    void Press(const std::string& name) {
        UIButton* b = Button(name);
        // A missing button fails here by name; the ASSERT returns from Press, and the test goes on
        // with its next line.
        ASSERT_NE(b, nullptr) << name;
        b->Press();
    }

    // Declaration order matters: ui and loop refer to engine, so they come after it and are
    // destroyed first; the store and the providers outlive all three.
    TestStore store;
    ScriptedVideos scripted;
    LocalRewardedVideoProvider local;
    RewardedVideoProvider* provider = nullptr;
    Engine engine;
    UISystem ui{engine};
    HeadlessLoop loop{engine};
    SceneObject* canvas = nullptr;
    PanelManager* manager = nullptr;

private:
    RewardedVideoProvider* previous_ = nullptr;
};

}  // namespace sq::testing
