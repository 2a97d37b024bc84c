// The first level's tutorial drawn offscreen over the play scene: the spotlight and the arrow on the goal with
// the third hint. With SQUISH_WRITE_DOC_IMAGES set the picture also goes to docs/images/tutorial.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "content/game_content.h"
#include "core/grid/level_grid.h"
#include "core/play/game.h"
#include "core/tutorial/tutorial_controller.h"
#include "platform/engine/engine.h"
#include "platform/gfx/image.h"
#include "platform/gfx/render_target.h"
#include "platform/gfx/scene_rendering.h"
#include "platform/gfx_test_context.h"
#include "platform/store/preference_store.h"
#include "platform/ui/ui_renderer.h"
#include "platform/ui/ui_system.h"
#include "progress/settings.h"
#include "ui/tutorial/tutorial_overlay.h"
#include "support/scratch.h"

namespace sq {
namespace {

TEST(TutorialScreenshot, SpotlightAndArrowOnTheGoal) {
    SQ_REQUIRE_GL();
    constexpr int W = 540, H = 960;
    auto store = PreferenceStore::OpenInMemory();
    CurrentPreferenceStoreScope scope(*store);
    // Dropped after the empty store is made current, so the settings are read afresh from it. A
    // finished flag left by an earlier test would keep the tutorial from running, and step 6 would
    // never come.
    Settings::ForgetShared();
    const auto file = sq::testing::ProcessTempPath("squish-tutorial-shot", ".txt");
    std::ofstream(file) << "#######\n#-----#\n#-@$-.#\n#-----#\n#######\n";
    {
        Engine engine;
        HeadlessLoop loop(engine);
        SceneRenderer scene(engine);
        scene.SetScreenSize({W, H});
        // The script runs without drawing the scene; drawing is switched on further down, once
        // there is a target to draw into.
        scene.SetHeadless(true);
        UISystem ui(engine);
        ui.SetRenderEachFrame(false);
        engine.input().SetScreenSize(W, H);
        RegisterGameContent(engine, {file.string(), true});
        engine.LoadSceneNow(Game::kPlayScene);
        TutorialController* tutorial = engine.FindActive<TutorialController>();
        ASSERT_NE(tutorial, nullptr);
        ASSERT_TRUE(loop.RunUntil([&] { return tutorial->step() >= 6; }, 2000));
        loop.Step(40);  // the mask has faded in

        std::string error;
        auto target = RenderTarget::Create(W, H, 4, &error);
        ASSERT_TRUE(target) << error;
        Camera* camera = Camera::Main(engine);
        ASSERT_NE(camera, nullptr);
        scene.SetHeadless(false);
        // The camera is pointed at the target for this one render and then released, since the
        // target is declared after the engine and is destroyed before it.
        camera->target = target.get();
        scene.Render();
        camera->target = nullptr;
        // The interface is drawn second, into the same target, so that the mask and arrow lie over
        // the scene. The pixels can be read back only after both passes.
        target->Bind();
        UIRenderer uiRenderer;
        uiRenderer.Draw(ui.BuildDrawList(), ui.atlas(), {W, H});
        Image img = target->ReadPixels();
        ASSERT_FALSE(img.empty());
        // This copy is a by-product and its result is not checked; the picture for the docs must
        // succeed when it is asked for.
        WritePng(::testing::TempDir() + "tutorial.png", img, &error);
        if (std::getenv("SQUISH_WRITE_DOC_IMAGES")) {
            EXPECT_TRUE(WritePng(std::filesystem::path(SQUISH_SOURCE_DIR) / "docs" / "images" / "tutorial.png", img,
                                 &error))
                << error;
        }

        // The goal shows through the spotlight, brighter than the dimmed corner of the screen.
        Game* game = engine.FindActive<Game>();
        GridTile* goal = nullptr;
        game->grid->EnumerateTiles([&](GridTile& t) {
            if (t.type == LevelEntityType::Goal) goal = &t;
        });
        ASSERT_NE(goal, nullptr);
        const Vec3 g = camera->WorldToScreenPoint(goal->object().position());
        // Sums the three colour channels, giving 0 to 765. Screen y counts up from the bottom and
        // image rows down from the top, hence H - 1 - y: y = 950 reads row 9. The clamp keeps the
        // read inside the image if the goal projects off the screen.
        auto brightness = [&](int x, int y) {
            const uint8_t* p = img.At(std::clamp(x, 0, W - 1), std::clamp(H - 1 - y, 0, H - 1));
            return int(p[0]) + p[1] + p[2];
        };
        // The margin of 120 is 40 for each channel on average, so a slight difference in shade is
        // not enough to pass.
        EXPECT_GT(brightness(int(g.x), int(g.y)), brightness(10, H - 10) + 120)
            << "goal at " << g.x << ", " << g.y;
    }
    // The in-memory store ends with this test, so the shared settings read from it must not stay
    // behind for the next one.
    Settings::ForgetShared();
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace sq
