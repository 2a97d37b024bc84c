// The play scene drawn offscreen: the camera the level start places shows the whole board in the middle of the
// screen. Writes play-scene.png into SQUISH_SCREENSHOT_DIR when that names a folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "board/jelly_shader_effect.h"
#include "content/game_content.h"
#include "content/play_extras.h"
#include "core/play/game.h"
#include "core/progression/levels.h"
#include "platform/engine/engine.h"
#include "core/grid/level_grid.h"
#include "platform/gfx/image.h"
#include "platform/gfx/scene_rendering.h"
#include "platform/gfx_test_context.h"
#include "platform/store/preference_store.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"
#include "progress/settings.h"
#include "support/scratch.h"

namespace sq {
namespace {

// A board file played offscreen as the game plays it, past the level's entrance.
struct RenderedPlay {
    explicit RenderedPlay(const std::filesystem::path& file, Int2 size = {540, 960}) : loop(engine), renderer(engine) {
        renderer.SetScreenSize(size);
        renderer.SetHeadless(true);
        engine.input().SetScreenSize(size.x, size.y);
        RegisterGameContent(engine, {file.string()});
        engine.LoadSceneNow(Game::kPlayScene);
        loop.Step(150);
    }
    Engine engine;
    HeadlessLoop loop;
    SceneRenderer renderer;
};

TEST(ContentRender, LevelStartFramesTheWholeBoard) {
    SQ_REQUIRE_GL();
    auto store = PreferenceStore::OpenInMemory();
    CurrentPreferenceStoreScope scope(*store);
    Settings::ForgetShared();
    const auto file = sq::testing::ProcessTempPath("squish-render-level", ".txt");
    std::ofstream(file) << "#######\n#-----#\n#-@-$-#\n#--.--#\n#-$-.-#\n#-----#\n#######\n";
    {
        RenderedPlay play(file);
        Engine& engine = play.engine;
        SceneRenderer& renderer = play.renderer;
        renderer.SetHeadless(false);
        const Image img = renderer.RenderToImage(4);
        ASSERT_FALSE(img.empty());
        if (const char* dir = std::getenv("SQUISH_SCREENSHOT_DIR")) {
            std::string error;
            EXPECT_TRUE(WritePng(std::filesystem::path(dir) / "play-scene.png", img, &error)) << error;
        }
        // Every tile lies on screen, and the board spans most of the width, centred.
        Camera* camera = Camera::Main(engine);
        ASSERT_NE(camera, nullptr);
        Game* game = engine.FindActive<Game>();
        ASSERT_NE(game, nullptr);
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        game->grid->EnumerateTiles([&](GridTile& t) {
            Vec3 p = camera->WorldToScreenPoint(t.object().position());
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        });
        EXPECT_GT(minX, 0.0f);
        EXPECT_LT(maxX, float(img.width));
        EXPECT_GT(minY, float(img.height) * 0.2f);
        EXPECT_LT(maxY, float(img.height) * 0.8f);
        EXPECT_GT(maxX - minX, float(img.width) * 0.5f) << "tile centres from " << minX << " to " << maxX;
        EXPECT_NEAR((minX + maxX) * 0.5f, float(img.width) * 0.5f, float(img.width) * 0.05f);
    }
    Settings::ForgetShared();
    std::filesystem::remove(file);
}

// Where the tile centres land on screen, in pixels.
struct ScreenBox {
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
};

ScreenBox TilesOnScreen(Game& game) {
    ScreenBox b;
    Camera* camera = Camera::Main(game.engine());
    if (!camera) return b;
    game.grid->EnumerateTiles([&](GridTile& t) {
        const Vec3 p = camera->WorldToScreenPoint(t.object().position());
        b.minX = std::min(b.minX, p.x);
        b.maxX = std::max(b.maxX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxY = std::max(b.maxY, p.y);
    });
    return b;
}

// A board that fits stays where the level start framed it, however far the player walks; a twelve-wide board
// fits a portrait phone, and a landscape window frames it again when it turns. Writes play-ten-moves.png.
TEST(ContentRender, TenMovesLeaveAFittingBoardCentred) {
    SQ_REQUIRE_GL();
    auto store = PreferenceStore::OpenInMemory();
    CurrentPreferenceStoreScope scope(*store);
    Settings::ForgetShared();
    const auto file = sq::testing::ProcessTempPath("squish-render-ten-moves", ".txt");
    std::ofstream(file) << "##############\n#-@----------#\n#----$-----.-#\n#------------#\n#--$-----.---#\n"
                            "#------------#\n##############\n";
    {
        RenderedPlay play(file);
        Engine& engine = play.engine;
        HeadlessLoop& loop = play.loop;
        SceneRenderer& renderer = play.renderer;
        Game* game = engine.FindActive<Game>();
        ASSERT_NE(game, nullptr);
        ASSERT_NE(game->player(), nullptr);
        const ScreenBox start = TilesOnScreen(*game);
        const int32_t startX = game->player()->X;
        // Nine steps toward the screen's right along the empty top row, then one toward the bottom.
        for (int i = 0; i < 10; ++i) {
            ASSERT_TRUE(game->player()->MoveTo(i < 9 ? Direction::Right : Direction::Down)) << "move " << i + 1;
            loop.Step(40);
        }
        loop.Step(120);
        EXPECT_EQ(game->player()->X, startX + 9);
        const ScreenBox after = TilesOnScreen(*game);
        EXPECT_NEAR(after.minX, start.minX, 1.0f);
        EXPECT_NEAR(after.maxX, start.maxX, 1.0f);
        EXPECT_NEAR(after.minY, start.minY, 1.0f);
        EXPECT_NEAR((after.minX + after.maxX) * 0.5f, 270.0f, 540 * 0.02f);
        // Whole cells on screen: the outer tile centres sit at least half a cell inside the edges.
        const float cell = (after.maxX - after.minX) / 11;
        EXPECT_GT(after.minX, cell * 0.5f);
        EXPECT_LT(after.maxX, 540 - cell * 0.5f);
        EXPECT_GT(cell, 540 / kMostCellsAcross * 0.8f) << "cells stay big enough to touch";
        renderer.SetHeadless(false);
        const Image img = renderer.RenderToImage(4);
        ASSERT_FALSE(img.empty());
        if (const char* dir = std::getenv("SQUISH_SCREENSHOT_DIR")) {
            std::string error;
            EXPECT_TRUE(WritePng(std::filesystem::path(dir) / "play-ten-moves.png", img, &error)) << error;
        }

        // Turned to landscape: framed again, still centred and whole.
        renderer.SetScreenSize({960, 540});
        engine.input().SetScreenSize(960, 540);
        loop.Step(3);
        const ScreenBox turned = TilesOnScreen(*game);
        EXPECT_NEAR((turned.minX + turned.maxX) * 0.5f, 480.0f, 960 * 0.02f);
        EXPECT_GT(turned.minY, 0.0f);
        EXPECT_LT(turned.maxY, 540.0f);
    }
    Settings::ForgetShared();
    std::filesystem::remove(file);
}


// At the level's end the jellies leap straight up off the screen. Each fades as it nears the HUD's top rows and
// is no longer drawn once its top has passed into them, so it is never seen passing behind the buttons: where
// a jelly's middle is above the room the HUD leaves, the picture shows the sky of that row.
TEST(ContentRender, LeapingJelliesAreGoneBeforeTheyReachTheHud) {
    SQ_REQUIRE_GL();
    auto store = PreferenceStore::OpenInMemory();
    CurrentPreferenceStoreScope scope(*store);
    Settings::ForgetShared();
    const auto file = sq::testing::ProcessTempPath("squish-render-outro", ".txt");
    std::ofstream(file) << "#####\n#---#\n#-@-#\n#-$-#\n#-.-#\n#####\n";
    {
        RenderedPlay play(file);
        Engine& engine = play.engine;
        HeadlessLoop& loop = play.loop;
        SceneRenderer& renderer = play.renderer;
        Game* game = engine.FindActive<Game>();
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(game->player()->MoveTo(Direction::Down));
        Camera* camera = Camera::Main(engine);
        ASSERT_NE(camera, nullptr);
        const BoardScreen room = game->virtualCamera->screen();
        ASSERT_TRUE(room.known());
        const float roomTop = (room.areaY + room.areaHeight) * 960;  // pixels from the bottom
        int above = 0, fading = 0;
        for (int frame = 0; frame < 600 && game->phase() != Game::Phase::Finished; ++frame) {
            loop.Step();
            for (JellyShaderEffect* jelly : JellyShaderEffect::Active()) {
                const Bounds b = jelly->renderer()->worldBounds();
                const Vec3 middle = camera->WorldToScreenPoint(b.center());
                const float top = camera->WorldToScreenPoint({b.center().x, b.max.y, b.center().z}).y;
                if (top > roomTop) {
                    EXPECT_EQ(jelly->opacity(), 0.0f) << "a jelly's top in the HUD's rows";
                }
                if (jelly->opacity() > 0 && jelly->opacity() < 1 && fading++ == 0) {
                    renderer.SetHeadless(false);
                    const Image img = renderer.RenderToImage(1);
                    renderer.SetHeadless(true);
                    if (const char* dir = std::getenv("SQUISH_SCREENSHOT_DIR")) {
                        std::string error;
                        EXPECT_TRUE(WritePng(std::filesystem::path(dir) / "outro-fading.png", img, &error)) << error;
                    }
                }
                if (middle.y <= roomTop || middle.y >= 958 || middle.x < 20 || middle.x > 520 || above >= 4) continue;
                ++above;
                renderer.SetHeadless(false);
                const Image img = renderer.RenderToImage(1);
                // The same frame with the jelly switched off: what lies behind it.
                jelly->renderer()->SetEnabled(false);
                const Image behind = renderer.RenderToImage(1);
                jelly->renderer()->SetEnabled(true);
                renderer.SetHeadless(true);
                const int row = img.height - 1 - int(middle.y);
                const Rgba at = img.ColorAt(int(middle.x), row), sky = behind.ColorAt(int(middle.x), row);
                EXPECT_NEAR(at.r, sky.r, 0.03f) << "a jelly drawn at " << middle.x << ", " << middle.y;
                EXPECT_NEAR(at.g, sky.g, 0.03f);
                EXPECT_NEAR(at.b, sky.b, 0.03f);
            }
        }
        EXPECT_EQ(game->phase(), Game::Phase::Finished);
        EXPECT_GT(above, 0) << "the leap reaches the HUD's rows";
        EXPECT_GT(fading, 0) << "the jellies fade on the way";
    }
    Settings::ForgetShared();
    std::filesystem::remove(file);
}

// On the first level the tutorial's hint card lies low on the screen; the board is framed above it, so the card
// covers no tile, in portrait and landscape. In landscape the card has the size the HUD has there, and lies on
// screen clear of the HUD's buttons.
TEST(ContentRender, TheTutorialsHintCardCoversNoTile) {
    using namespace content_names;
    SQ_REQUIRE_GL();
    const auto file = sq::testing::ProcessTempPath("squish-render-tutorial", ".txt");
    std::ofstream(file) << "#######\n#-----#\n#-@-$.#\n#-----#\n#######\n";  // the shipped first board
    for (auto [w, h] : {std::pair{540, 960}, {360, 640}, {960, 540}, {640, 360}, {1920, 1080}, {2560, 720}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        auto store = PreferenceStore::OpenInMemory();
        CurrentPreferenceStoreScope scope(*store);
        Settings::ForgetShared();
        Engine engine;
        HeadlessLoop loop(engine);
        UISystem ui(engine);
        ui.SetRenderEachFrame(false);
        SceneRenderer renderer(engine);
        renderer.SetScreenSize({w, h});
        renderer.SetHeadless(true);
        engine.input().SetScreenSize(w, h);
        RegisterGameContent(engine, {file.string(), true});
        engine.LoadSceneNow(Game::kPlayScene);
        loop.Step(150);
        ui.Refresh();
        Game* game = engine.FindActive<Game>();
        ASSERT_NE(game, nullptr);
        auto find = [&](const char* name) -> SceneObject* {
            for (SceneObject* root : engine.activeScene()->roots())
                if (SceneObject* o = root->FindDescendant(name)) return o;
            return nullptr;
        };
        SceneObject* tutorial = find("Tutorial Canvas");
        ASSERT_NE(tutorial, nullptr);
        SceneObject* hint = tutorial->FindDescendant("Hint");
        ASSERT_TRUE(hint && hint->activeInHierarchy()) << size;
        const Rect2 card = hint->GetBehaviour<UIRect>()->screenRect();
        EXPECT_TRUE(card.min.x >= 0 && card.min.y >= 0 && card.max.x <= w && card.max.y <= h) << size;
        if (w > h) {
            const float hud = std::min(w / 1920.0f, h / 1080.0f);
            EXPECT_NEAR(card.height(), 250 * hud, 250 * hud * 0.03f) << size << ": the card at the HUD's size";
            for (const char* n : {kRestartButton, kMenuButton, kSettingsButton, extras_names::kUndoButton,
                                  extras_names::kHintButton, extras_names::kRedoButton, extras_names::kCounter}) {
                SceneObject* o = find(n);
                ASSERT_NE(o, nullptr) << n;
                const Rect2 r = o->GetBehaviour<UIRect>()->screenRect();
                EXPECT_TRUE(r.max.x <= card.min.x || card.max.x <= r.min.x || r.max.y <= card.min.y ||
                            card.max.y <= r.min.y)
                    << size << ": the card covers " << n;
            }
        }
        const ScreenBox tiles = TilesOnScreen(*game);
        const float cell = (tiles.maxX - tiles.minX) / 4;  // five columns of tile centres
        EXPECT_GT(tiles.minY - cell * 0.5f, card.max.y) << size << ": the bottom row reaches under the card";
        EXPECT_LT(tiles.maxY + cell * 0.5f, float(h)) << size;
        Settings::ForgetShared();
    }
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace sq
