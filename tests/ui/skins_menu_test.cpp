// The skins screen in the menu scene as the game wires it: the opener shows it, a purchase there is what the
// next level is built with. With a GL context the menu and the open screen are also drawn (into the test's
// temporary folder) to check that the opener sits clear of the menu's other buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "board/tiles/tile_material.h"
#include "content/game_content.h"
#include "content/skins_screen.h"
#include "core/play/game.h"
#include "platform/gfx/render_target.h"
#include "platform/gfx/scene_rendering.h"
#include "platform/gfx_test_context.h"
#include "platform/ui/ui_renderer.h"
#include "platform/ui_support.h"
#include "progress/coins_manager.h"
#include "progress/settings.h"
#include "progress/skin_manager.h"
#include "progress/test_store.h"
#include "ui/panel_manager.h"
#include "ui/panel_message.h"
#include "ui/screens/panel_skins.h"
#include "support/scratch.h"

namespace sq {
namespace {

// Walks the real menu scene by taps, so the wiring between scene, panels, managers and level
// builder is what gets tested. Both tests load the menu, find the opener among the scene's roots,
// tap it, step until the screen stands and tap the unlock button. Balance and enabled types are
// set directly on the coins manager and the settings singleton. Pointers into a scene have to be
// fetched again after the next LoadSceneNow.
class SkinsInMenu : public test::UiTest {
protected:
    SkinsInMenu() {
        engine.input().SetScreenSize(540, 960);
        // The stream is a temporary, closed at the end of this statement, so the level is complete
        // on disk before its path is registered below.
        std::ofstream(file_) << "#######\n#-----#\n#-@$-.#\n#-----#\n#######\n";
        RegisterGameContent(engine, {file_.string()});
        Settings::Instance().tutorial1Complete = true;
    }
    ~SkinsInMenu() override {
        // The engine belongs to the base class and outlives store, so its objects are destroyed
        // here, while this class's members still exist.
        engine.DestroyAll();
        std::filesystem::remove(file_);
    }
    // Searches afresh on each call, so no pointer from an earlier menu scene is kept. Null means
    // no skins panel was found.
    PanelSkins* Panel() {
        std::vector<PanelSkins*> all;
        engine.FindAll(all, true);
        return all.empty() ? nullptr : all.front();
    }
    // Returns quietly without a GL window or a render target, so the test goes on headless. The
    // picture is for a person to look at; no pixel is compared.
    void Draw(const char* name) {
        std::string why;
        if (!::sq::testing::GfxTestWindow(&why)) return;
        std::string error;
        auto target = RenderTarget::Create(540, 960, 4, &error);
        if (!target) return;
        target->Bind();
        UIRenderer::Clear({0.99f, 0.91f, 0.94f, 1}, {540, 960});
        UIRenderer r;
        r.Draw(ui.BuildDrawList(), ui.atlas(), {540, 960});
        WritePng(::testing::TempDir() + name, target->ReadPixels(), &error);
    }

    testing::TestStore store;
    std::filesystem::path file_ = sq::testing::ProcessTempPath("squish-skins-menu", ".txt");
};

TEST_F(SkinsInMenu, TheOpenerShowsTheScreenAndABoughtSkinBuildsTheNextLevel) {
    engine.LoadSceneNow(Game::kMenuScene);
    loop.Step(30);
    Draw("menu-with-skins-button.png");
    SceneObject* opener = nullptr;
    // The condition assigns: the loop stops at the first root that holds the button, and opener
    // stays null when none does.
    for (SceneObject* root : engine.activeScene()->roots())
        if ((opener = root->FindDescendant(skins_screen::kOpenButton))) break;
    ASSERT_NE(opener, nullptr);
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(CoinsManager::Instance()->priceUnlockRandom, skins_screen::kPriceUnlockRandom);
    Tap(CenterOf(*opener->GetBehaviour<UIRect>()));
    loop.Step(30);
    PanelManager* panels = PanelManager::Instance();
    ASSERT_EQ(panels->openPanel(), Panel()->GetBehaviour<PanelAnimator>()) << "a tap on the opener shows the screen";
    Draw("skins-in-menu.png");

    CoinsManager::Instance()->SetCoins(skins_screen::kPriceUnlockRandom);
    Tap(CenterOf(*Panel()->buttonUnlock));
    EXPECT_EQ(CoinsManager::StoredBalance(), 0);
    SkinManager* skins = SkinManager::Instance();
    const Skin* active = skins->ActiveTileSkin();
    ASSERT_NE(active, nullptr);
    // Entry 0 starts unlocked and a purchase picks a locked skin, so index 0 would mean that the
    // selection had not moved.
    ASSERT_NE(skins->IndexOf(active), 0) << "a fresh skin was bought and selected";
    const Skin bought = *active;  // the menu's skin manager goes with the menu scene

    engine.LoadSceneNow(Game::kPlayScene);
    loop.Step(5);
    Camera* camera = engine.FindActive<Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->backgroundColor, bought.backgroundColor) << bought.title;
    std::vector<TileMaterial*> tiles;
    engine.FindAll(tiles);
    ASSERT_FALSE(tiles.empty());
    for (TileMaterial* t : tiles) EXPECT_EQ(t->colorBody, bought.tile.body) << bought.title;
}

// The three refusals of the unlock button, each answered by the message box of the menu scene, which the menu
// builds before the skins screen. A tap on its OK or close button must reach it and bring the screen back.
TEST_F(SkinsInMenu, EveryRefusalMessageTakesTheTapThatClosesIt) {
    struct Case {
        const char* text;
        int32_t coins;
        const char* types;
        bool allUnlocked;
        bool viaClose;
    };
    // The first row is a single coin short, the second unlocks the tile skins below, and the third
    // leaves type 0, the tiles of the opening page, out of the enabled types.
    const Case cases[] = {
        {"You don't have enogh coins", skins_screen::kPriceUnlockRandom - 1, "0,1,2", false, false},
        {"Seems you unlocked all skins", 1000, "0,1,2", true, true},
        {"Progress through the game\nto unlock this customization", 1000, "1,2", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Settings::Instance().enabledSkinTypes = c.types;
        engine.LoadSceneNow(Game::kMenuScene);
        loop.Step(30);
        SkinManager* skins = SkinManager::Instance();
        // These unlocks go through the manager and not by purchase. The balance is set after them,
        // so the button meets exactly the case's amount.
        if (c.allUnlocked)
            for (const Skin* s : skins->GetAllSkinsByType(SkinType::Tiles)) skins->EnableSkin(s);
        CoinsManager::Instance()->SetCoins(c.coins);
        SceneObject* opener = nullptr;
        for (SceneObject* root : engine.activeScene()->roots())
            if ((opener = root->FindDescendant(skins_screen::kOpenButton))) break;
        ASSERT_NE(opener, nullptr);
        Tap(CenterOf(*opener->GetBehaviour<UIRect>()));
        loop.Step(30);
        PanelManager* panels = PanelManager::Instance();
        ASSERT_EQ(panels->openPanel(), Panel()->GetBehaviour<PanelAnimator>());

        Tap(CenterOf(*Panel()->buttonUnlock));
        loop.Step(30);
        PanelMessage* box = panels->GetCurrentPanel<PanelMessage>();
        ASSERT_NE(box, nullptr) << "the refusal opens the message box";
        EXPECT_EQ(box->textMessage->text(), c.text);
        UIButton* button = c.viaClose ? box->buttonClose.Get() : box->buttonOk.Get();
        // The hit may be a child of the button, such as its label, so the loop climbs the parents
        // until it meets the button. No hit, or one on another panel, ends at null.
        UIGraphic* hit = ui.HitTest(CenterOf(*button));
        const SceneObject* o = hit ? &hit->object() : nullptr;
        while (o && o != &button->object()) o = o->parent();
        EXPECT_NE(o, nullptr) << "the box is on top of the screen";
        Tap(CenterOf(*button));
        loop.Step(60);
        EXPECT_FALSE(box->object().activeSelf()) << "the tap closed the box";
        EXPECT_EQ(panels->openPanel(), Panel()->GetBehaviour<PanelAnimator>()) << "and the skins screen is back";
        ASSERT_NE(panels->overlay.Get(), nullptr);
        // The alpha is compared exactly: after the 60 steps the fade has to be finished, not just
        // under way.
        EXPECT_TRUE(panels->overlay->object().activeSelf() && panels->overlay->alpha == 1)
            << "the screen is back over the dimmed menu";
        Settings::Instance().enabledSkinTypes = "0,1,2";
    }
}

}  // namespace
}  // namespace sq
