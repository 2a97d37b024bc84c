// A menu-like scene around the real skins screen: event hub, coins, skins and ads managers over a fresh memory
// store, the panel manager with its overlay, the skins panel and the message box.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "core/managers/game_events.h"
#include "platform/ui_support.h"
#include "progress/coins_manager.h"
#include "progress/settings.h"
#include "progress/skin_manager.h"
#include "progress/test_store.h"
#include "services/ad_manager.h"
#include "services/local_rewarded_video.h"
#include "ui/panel_manager.h"
#include "ui/panel_message.h"
#include "ui/screens/panel_skins.h"

namespace sq::test {

// Sets up the scene that the skins tests share and offers short helpers to open the screen, set
// the balance and read the state back. A test calls Build first, since the pointers below are null
// until then, and Open afterwards. The video provider is a member installed as the current one for
// the fixture's lifetime. Teardown destroys the scene objects first and then puts the previous
// provider back, before the member itself goes away.
class SkinsScreenTest : public UiTest {
protected:
    static constexpr int32_t kPrice = 100;
    static constexpr int32_t kReward = 300;

    SkinsScreenTest() { previousProvider_ = RewardedVideoProvider::SetCurrent(&provider); }
    ~SkinsScreenTest() override {
        engine.DestroyAll();
        RewardedVideoProvider::SetCurrent(previousProvider_);
    }

    // skinList empty: the shipped skins.
    void Build(std::vector<Skin> skinList = {}) {
        // The template is registered before Instance is called for the first time on the next
        // line.
        engine.templates().Register({"GameEvents", [](SceneObject& root) { root.AddBehaviour<GameEvents>(); }});
        events = GameEvents::Instance();
        // The lambda writes to a member through this, so the hub must not announce anything after
        // the fixture is gone.
        events->onCoinsChanged.Add([this](int32_t c) { announced.push_back(c); });
        engine.BeginBatch();
        coins = engine.CreateObject("CoinsManager")->AddBehaviour<CoinsManager>();
        coins->priceUnlockRandom = kPrice;
        coins->rewardWatchAdd = kReward;
        skins = engine.CreateObject("SkinManager")->AddBehaviour<SkinManager>();
        skins->skins = std::move(skinList);
        // Short times keep the tests quick: at 60 steps a second the video lasts about 30 steps
        // and closes itself about 12 later.
        provider.videoSeconds = 0.5;
        provider.autoCloseSeconds = 0.2;
        ads = engine.CreateObject("AdManager")->AddBehaviour<AdManager>();
        engine.CreateObject("VideoClock")->AddBehaviour<LocalRewardedVideoClock>()->provider = &provider;
        canvas = UIBuild::Canvas(engine, "Canvas");
        UIImage* dim = UIBuild::Image(canvas->object(), "Overlay", {0.5f, 0.5f}, {0, 0}, {0, 0}, {0.1f, 0.05f, 0.2f, 0.5f});
        dim->object().GetBehaviour<UIRect>()->Stretch();
        manager = canvas->object().AddBehaviour<PanelManager>();
        manager->overlay = Handle<UIGroup>(dim->object().AddBehaviour<UIGroup>());
        panel = PanelSkins::Build(canvas->object());
        message = PanelMessage::Build(canvas->object());
        // Both panels have to be listed: the tests expect the manager to swap the screen for the
        // message and bring it back.
        manager->panels = {Handle<PanelAnimator>(panel->GetBehaviour<PanelAnimator>()),
                           Handle<PanelAnimator>(message->GetBehaviour<PanelAnimator>())};
        engine.EndBatch();
        loop.Step();
    }
    // Steps 30 frames after the request, so callers find the page filled and the panel open.
    void Open() {
        manager->showPanel(PanelManager::kPanelSkins);
        loop.Step(30);
    }
    void SetBalance(int32_t c) { coins->SetCoins(c); }
    // Reads the stored balance and not a field of the manager, so it also shows whether a change
    // was written.
    int32_t Balance() const { return CoinsManager::StoredBalance(); }

    // Cells of the open page: "A" unlocked, "a" unlocked and selected, "-" locked with a skin, "." empty filler.
    std::string Cells() {
        std::string out;
        for (size_t i = 0; i < panel->slots.size(); ++i) {
            SkinSlot* s = panel->slots[i].Get();
            if (!s) {
                // An empty handle gives '!' and an active filler '?'. No expected string contains
                // either, so such a state fails the comparison and is visible in its output.
                out += '!';
                continue;
            }
            const bool filler = !s->button->enabled();
            out += filler ? (s->isActive() ? '?' : '.') : s->isActive() ? (s->isSelected() ? 'a' : 'A') : '-';
        }
        return out;
    }
    // Null when the name is not found or the object has no button.
    UIButton* Button(const char* name) {
        SceneObject* o = panel->object().FindDescendant(name);
        return o ? o->GetBehaviour<UIButton>() : nullptr;
    }
    std::vector<int32_t> Enabled() { return ParseCommaList(Settings::Instance().enabledSkins); }
    bool SkinsShown() { return manager->openPanel() == panel->GetBehaviour<PanelAnimator>(); }

    testing::TestStore store;
    LocalRewardedVideoProvider provider;
    GameEvents* events = nullptr;
    CoinsManager* coins = nullptr;
    SkinManager* skins = nullptr;
    AdManager* ads = nullptr;
    UICanvas* canvas = nullptr;
    PanelManager* manager = nullptr;
    PanelSkins* panel = nullptr;
    PanelMessage* message = nullptr;
    // Balances in the order the hub announced them; tests clear it before the step they want to
    // count.
    std::vector<int32_t> announced;

private:
    RewardedVideoProvider* previousProvider_ = nullptr;
};

}  // namespace sq::test
