// The whole loop as the scenes wire it: menu, level select, play, win, a video doubling the reward, the coins
// credited and flushed, back to the menu, and the next level opened from the level select.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "content/game_content.h"
#include "content/screens.h"
#include "core/play/game.h"
#include "core/progression/levels.h"
#include "platform/engine/engine.h"
#include "platform/store/preference_store.h"
#include "platform/ui/ui_system.h"
#include "progress/coins_manager.h"
#include "progress/settings.h"
#include "services/ad_manager.h"
#include "services/local_rewarded_video.h"
#include "ui/panel_manager.h"
#include "ui/screens/missions_list.h"
#include "ui/screens/panel_level_completed.h"
#include "ui/screens/rewarded_video_view.h"

namespace sq {
namespace {

using namespace screen_names;

// Plays the game through its registered scenes with an in-memory store, a level file written to
// the temp directory and a local video provider. The fixture sets up the store, settings, provider
// and content before a scene is loaded; its helpers then find active objects by name, press their
// buttons and step the loop until a state is reached. The single test follows one reward from the
// label through the doubling to the stored balance. The first board needs just one push to the
// right to be won.
const char* kLevels = R"({"levels": [
  {"board": ["@$."], "rewardType": "Coins", "rewardData": 10, "doubleValue": true},
  {"board": ["@$-.", "----"], "rewardType": "Coins", "rewardData": 15, "doubleValue": true},
  {"board": ["@$."], "rewardType": "Coins", "rewardData": 20}
]})";


class GameLoop : public ::testing::Test {
protected:
    GameLoop() {
        // The members are built before this body runs, so the in-memory store is already current
        // when the settings are created anew here.
        Settings::ForgetShared();
        Settings::Instance().tutorial1Complete = true;
        levelsFile = std::filesystem::path(::testing::TempDir()) / "squish-screens-loop.json";
        std::ofstream(levelsFile) << kLevels;
        previous = RewardedVideoProvider::SetCurrent(&videos);
        // The test waits for the Finished state and presses the close button itself, so the video
        // must still be open by then.
        videos.autoCloseSeconds = -1;
        engine.input().SetScreenSize(540, 960);
        ui.SetRenderEachFrame(false);
        RegisterGameContent(engine, {levelsFile.string()});
        SceneObject* services = engine.CreateObject("Services");
        services->AddBehaviour<LocalRewardedVideoClock>()->provider = &videos;
        // The clock has to outlive scene changes, or the provider would lose it at the first load.
        engine.MarkSurvivesLoad(services);
    }
    ~GameLoop() override {
        // Scene objects go first, while the provider, the settings and the store that they may use
        // still exist.
        engine.DestroyAll();
        RewardedVideoProvider::SetCurrent(previous);
        Settings::ForgetShared();
        std::filesystem::remove(levelsFile);
    }
    // The first active object of that name; panels are reordered as they are shown, so an inactive one of the
    // same name may come first.
    static SceneObject* FindActiveIn(SceneObject& o, const char* name) {
        // An inactive object cuts off its whole subtree. Otherwise the search goes depth first,
        // and a parent matches before its children.
        if (!o.activeInHierarchy()) return nullptr;
        if (o.name() == name) return &o;
        for (SceneObject* c : o.children())
            if (SceneObject* f = FindActiveIn(*c, name)) return f;
        return nullptr;
    }
    // Searches the active scene before the persistent one and skips either if it is null; returns
    // null when no active object has the name.
    SceneObject* Find(const char* name) {
        for (Scene* s : {engine.activeScene(), engine.persistentScene()})
            if (s)
                for (SceneObject* root : s->roots())
                    if (SceneObject* o = FindActiveIn(*root, name)) return o;
        return nullptr;
    }
    // Presses the button directly, without a pointer hit test, but insists that it is
    // interactable. A failed ASSERT leaves only this helper, and the test carries on.
    void Press(const char* name) {
        SceneObject* o = Find(name);
        ASSERT_NE(o, nullptr) << name;
        UIButton* b = o->GetBehaviour<UIButton>();
        ASSERT_TRUE(b && b->IsInteractable()) << name;
        b->Press();
    }
    std::string AmountIn(const char* parent) {
        SceneObject* p = Find(parent);
        SceneObject* a = p ? p->FindDescendant("Amount") : nullptr;
        // A missing label gives a text that no expected amount equals, so the comparison fails
        // readably.
        return a ? a->GetBehaviour<UILabel>()->text() : "<none>";
    }
    // From the menu: play, then the cell of the level.
    void OpenLevelFromSelect(int32_t index, const std::string& cells) {
        Press(content_names::kPlayButton);
        loop.Step(20);
        MissionsList* list = engine.FindActive<MissionsList>();
        ASSERT_NE(list, nullptr);
        std::string seen;
        // One letter per slot: L cannot be pressed, F can and shows its frame, C can and shows
        // none. A new player sees CLL; with the first level won it is FCL.
        for (auto& h : list->slots) seen += h->button->interactable ? (h->bgFrame->object().activeSelf() ? 'F' : 'C') : 'L';
        EXPECT_EQ(seen, cells);
        list->slots[size_t(index)]->button->Press();
        // Checks the index as well as the spawn, since a Game existing with another level would
        // not be the one asked for.
        ASSERT_TRUE(loop.RunUntil([&] { return Game::Spawned() && Game::Instance()->levelIndex() == index; }, 600));
        loop.Step(120);  // the entrance wave
    }
    void WinByStepping() {
        engine.input().PushKey({KeyCode::Right, true});
        // The key stays down for one frame before its release, so the loop sees the press.
        loop.Step();
        engine.input().PushKey({KeyCode::Right, false});
        ASSERT_TRUE(loop.RunUntil([&] { return Find(PanelManager::kPanelLevelCompleted) != nullptr; }, 900));
        loop.Step(30);
    }

    std::unique_ptr<PreferenceStore> store = PreferenceStore::OpenInMemory();
    // Declared after the store it refers to and before the engine, so destruction in reverse order
    // takes the engine down while the store is still current.
    CurrentPreferenceStoreScope storeScope{*store};
    std::filesystem::path levelsFile;
    LocalRewardedVideoProvider videos;
    RewardedVideoProvider* previous = nullptr;
    Engine engine;
    UISystem ui{engine};
    HeadlessLoop loop{engine};
};

TEST_F(GameLoop, WinDoubleWithAVideoCollectReturnAndOpenTheNextLevel) {
    engine.LoadSceneNow(Game::kMenuScene);
    loop.Step(2);
    EXPECT_EQ(AmountIn(kBalance), "10") << "a new player's balance in the menu";
    OpenLevelFromSelect(0, "CLL");

    WinByStepping();
    EXPECT_EQ(AmountIn("Reward"), "10");
    ASSERT_TRUE(loop.RunUntil([&] { return AdManager::Instance()->handlersAttached(); }, 120));
    Press(kDoubleButton);
    loop.Step();
    SceneObject* video = Find("Video");
    ASSERT_NE(video, nullptr) << "the placeholder video covers the screen";
    ASSERT_TRUE(loop.RunUntil([&] { return videos.state() == LocalVideoState::Finished; }, 600));
    Press(kVideoCloseButton);
    loop.Step();
    EXPECT_EQ(Find("Video"), nullptr);
    // The video multiplies the reward by ten: 10 becomes 100, and the balance label runs to 10 +
    // 100 = 110 while the store still holds 10.
    EXPECT_EQ(AmountIn("Reward"), "100") << "the doubled reward";
    ASSERT_TRUE(loop.RunUntil([&] { return AmountIn(kBalance) == "110"; }, 200)) << "coins fly into the balance";
    EXPECT_EQ(CoinsManager::StoredBalance(), 10) << "not credited until the player leaves";

    Press(content_names::kContinueButton);
    // Read with no step after the press: the credit and the flush happen inside the button's
    // handler.
    EXPECT_EQ(store->GetInt(CoinsManager::COINS_KEY, -1), 110);
    EXPECT_FALSE(store->HasPendingChanges()) << "flushed before the next scene loads";
    ASSERT_TRUE(loop.RunUntil([&] { return Game::Spawned() && Game::Instance()->levelIndex() == 1; }, 600));
    loop.Step(60);

    Press(content_names::kMenuButton);
    ASSERT_TRUE(loop.RunUntil([&] { return engine.activeSceneIndex() == Game::kMenuScene && !engine.isLoadingScene(); }, 600));
    loop.Step(5);
    EXPECT_EQ(AmountIn(kBalance), "110");
    OpenLevelFromSelect(1, "FCL");
    EXPECT_EQ(Levels::LevelIndex(), 1);
}

}  // namespace
}  // namespace sq
