// The play scene drawn offscreen: the camera the level start places shows the whole board in the middle of the
// screen. Writes play-scene.png into SQUISH_SCREENSHOT_DIR when that names a folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "content/game_content.h"
#include "core/play/game.h"
#include "core/progression/levels.h"
#include "platform/engine/engine.h"
#include "core/grid/level_grid.h"
#include "platform/gfx/image.h"
#include "platform/gfx/scene_rendering.h"
#include "platform/gfx_test_context.h"
#include "platform/store/preference_store.h"
#include "progress/settings.h"

namespace sq {
namespace {

TEST(ContentRender, LevelStartFramesTheWholeBoard) {
    SQ_REQUIRE_GL();
    auto store = PreferenceStore::OpenInMemory();
    CurrentPreferenceStoreScope scope(*store);
    Settings::ForgetShared();
    const auto file = std::filesystem::temp_directory_path() / "squish-render-level.txt";
    std::ofstream(file) << "#######\n#-----#\n#-@-$-#\n#--.--#\n#-$-.-#\n#-----#\n#######\n";
    {
        Engine engine;
        HeadlessLoop loop(engine);
        SceneRenderer renderer(engine);
        renderer.SetScreenSize({540, 960});
        renderer.SetHeadless(true);
        engine.input().SetScreenSize(540, 960);
        RegisterGameContent(engine, {file.string()});
        engine.LoadSceneNow(Game::kPlayScene);
        loop.Step(150);
        renderer.SetHeadless(false);
        const Image img = renderer.RenderToImage(4);
        ASSERT_FALSE(img.empty());
        if (const char* dir = std::getenv("SQUISH_SCREENSHOT_DIR")) {
            std::string error;
            EXPECT_TRUE(WritePng(std::filesystem::path(dir) / "play-scene.png", img, &error)) << error;
        }
        // Every tile lies on screen, and the board spans most of the width, centred.
        Camera* camera = Camera::Main();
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

}  // namespace
}  // namespace sq
