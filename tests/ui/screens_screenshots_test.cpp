// Pictures of the level-completed screen, the level select and the placeholder video, drawn offscreen; with
// SQUISH_WRITE_DOC_IMAGES set they also go to docs/images/ (screen-level-completed.png, screen-level-select.png,
// screen-video.png). Landscape versions check that the portrait layout still fits a wide screen.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "content/game_content.h"
#include "platform/gfx/render_target.h"
#include "platform/gfx_test_context.h"
#include "platform/ui/ui_renderer.h"
#include "ui/screens/missions_list.h"
#include "ui/screens/panel_level_completed.h"
#include "ui/screens/rewarded_video_view.h"
#include "ui/screens_world.h"

namespace sq {
namespace {

using testing::LevelSpec;
using testing::ScreensWorld;

// Draws three screens into an offscreen target at 540 x 960 and 960 x 540 and checks that their
// main controls land inside the picture. Each test needs a GL context and takes a new world per
// size, adds a backdrop, shows its screen and hands the world to Shoot, which runs the frames and
// returns the last one. OnScreen has to come after Shoot, because Shoot gives the world the
// picture's size; until then it has the base world's 1080 x 1920.
class ScreenShots : public ::testing::Test {
protected:
    // Backdrop like the play scene behind the panels: a soft sky-to-pink gradient with a few jelly blobs.
    static void Backdrop(ScreensWorld& w) {
        // The -10 against the panel canvas's 20 keeps this behind the panels.
        SceneObject& canvas = UIBuild::Canvas(w.engine, "Backdrop", -10)->object();
        // The colour changes by row alone, so two columns are enough for an image that is
        // stretched over the canvas. t runs from 0 to 1, taking the rows from (160, 215, 250) to
        // (250, 195, 230).
        Image g(2, 256);
        for (int y = 0; y < 256; ++y) {
            float t = y / 255.0f;
            uint8_t c[4] = {uint8_t(160 + 90 * t), uint8_t(215 - 20 * t), uint8_t(250 - 20 * t), 255};
            for (int x = 0; x < 2; ++x) std::copy(c, c + 4, g.At(x, y));
        }
        UIImage* bg = UIBuild::Image(canvas, "Backdrop", {0.5f, 0.5f}, {0, 0}, {0, 0}, {1, 1, 1, 1});
        bg->SetSprite(w.ui.atlas().AddSprite("backdrop", g));
        bg->object().GetBehaviour<UIRect>()->Stretch();
        const struct { Vec2 p; float s; Rgba c; } blobs[] = {
            {{-330, 760}, 240, {1, 0.55f, 0.65f, 0.9f}}, {{380, 300}, 200, {0.45f, 0.85f, 0.6f, 0.9f}},
            {{-360, -700}, 220, {1, 0.8f, 0.35f, 0.9f}}, {{330, -780}, 300, {0.5f, 0.6f, 1, 0.9f}}};
        for (const auto& b : blobs)
            UIBuild::Image(canvas, "Blob", {0.5f, 0.5f}, b.p, {b.s, b.s}, b.c, UIBuild::kCircle)->raycastTarget = false;
    }
    // Renders `frames` frames at w x h and keeps the last; writes it under the test folder (and docs/images).
    static Image Shoot(ScreensWorld& w, int width, int height, const std::string& file, int frames = 40) {
        std::string error;
        auto target = RenderTarget::Create(width, height, 4, &error);
        EXPECT_TRUE(target) << error;
        // EXPECT does not leave this helper, so a failed target returns an empty image, which the
        // callers' ASSERT on img.empty() turns into the end of the test.
        if (!target) return {};
        w.engine.input().SetScreenSize(width, height);
        UIRenderer renderer;
        w.ui.SetRenderer(&renderer);
        w.ui.SetRenderEachFrame(true);
        target->Bind();
        // Stepping also advances the panel's opening animation, so the count decides which moment
        // is pictured.
        for (int i = 0; i < frames; ++i) {
            UIRenderer::Clear({1, 1, 1, 1}, {float(width), float(height)});
            w.loop.Step();
        }
        Image img = target->ReadPixels();
        // The renderer is a local of this function while the UI system lives on in w, so it must
        // be detached before returning.
        w.ui.SetRenderer(nullptr);
        w.ui.SetRenderEachFrame(false);
        EXPECT_TRUE(WritePng(::testing::TempDir() + file, img, &error)) << error;
        // The variable's presence counts, whatever its value.
        if (std::getenv("SQUISH_WRITE_DOC_IMAGES")) {
            EXPECT_TRUE(WritePng(std::filesystem::path(SQUISH_SOURCE_DIR) / "docs" / "images" / file, img, &error))
                << error;
        }
        return img;
    }
    // Whether the element's screen rectangle lies inside the picture.
    static bool OnScreen(ScreensWorld& w, SceneObject* o, int width, int height) {
        w.ui.Refresh();
        Rect2 r = o->GetBehaviour<UIRect>()->screenRect();
        // One pixel of slack on each side absorbs rounding in the layout.
        return r.min.x >= -1 && r.min.y >= -1 && r.max.x <= width + 1 && r.max.y <= height + 1;
    }
    static Rgba PixelAt(const Image& img, Vec2 screen) {
        // Screen y and image rows run in opposite directions: in a picture 960 high, y 0 is row
        // 959. A y of 960 would give row -1, so the point must lie inside the picture.
        return img.ColorAt(int(screen.x), img.height - 1 - int(screen.y));
    }
};

TEST_F(ScreenShots, LevelCompleted) {
    SQ_REQUIRE_GL();
    for (auto [w_, h_, file] : {std::tuple{540, 960, "screen-level-completed.png"},
                                {960, 540, "screen-level-completed-landscape.png"}}) {
        ScreensWorld w;
        Backdrop(w);
        PanelLevelCompleted* screen = BuildLevelCompletedPanel(*w.canvas);
        w.Start();
        w.store.store().SetInt(CoinsManager::COINS_KEY, 135);
        w.SetProgress(2, 2);
        w.manager->showPanel(PanelManager::kPanelLevelCompleted);
        Image img = Shoot(w, w_, h_, file);
        ASSERT_FALSE(img.empty());
        for (const char* name : {content_names::kContinueButton, screen_names::kDoubleButton, screen_names::kBalance,
                                 screen_names::kCompletedMenuButton})
            EXPECT_TRUE(OnScreen(w, w.Find(name), w_, h_)) << file << ": " << name;
        w.ui.Refresh();
        const Rect2 r = w.Find(content_names::kContinueButton)->GetBehaviour<UIRect>()->screenRect();
        // Sampled 6% in from the left edge at mid height, to hit the button's face well away from
        // its middle, where text would be.
        Rgba green = PixelAt(img, {r.min.x + r.width() * 0.06f, r.center().y});
        EXPECT_TRUE(green.g > 0.6f && green.r < 0.5f) << file << ": the continue button's face is drawn where it takes taps";
        EXPECT_EQ(screen->_coinsToGive, 25);
    }
}

TEST_F(ScreenShots, LevelSelect) {
    SQ_REQUIRE_GL();
    for (auto [w_, h_, file] : {std::tuple{540, 960, "screen-level-select.png"},
                                {960, 540, "screen-level-select-landscape.png"}}) {
        ScreensWorld w(std::vector<LevelSpec>(20));
        Backdrop(w);
        MissionsList* list = BuildLevelsPanel(*w.canvas);
        w.Start();
        w.SetProgress(5, 5);
        w.manager->showPanel(PanelManager::kPanelLevels);
        // The panel is shown by the manager and not by the play button, so the test fills the list
        // itself; slots.back() below needs at least one cell.
        list->Init();
        Image img = Shoot(w, w_, h_, file);
        ASSERT_FALSE(img.empty());
        EXPECT_TRUE(OnScreen(w, &list->slots.back()->object(), w_, h_)) << file << ": the last cell fits";
        EXPECT_TRUE(OnScreen(w, w.Find(screen_names::kLevelsCloseButton), w_, h_)) << file;
    }
}

TEST_F(ScreenShots, Video) {
    SQ_REQUIRE_GL();
    for (auto [w_, h_, file] : {std::tuple{540, 960, "screen-video.png"}, {960, 540, "screen-video-landscape.png"}}) {
        ScreensWorld w({LevelSpec{}}, true);
        Backdrop(w);
        RewardedVideoView* view = BuildVideoView(w.engine);
        w.Start();
        AdManager::Instance()->ShowRewardedAd(nullptr, nullptr);
        Image img = Shoot(w, w_, h_, file, 130);  // a bit over two seconds in
        ASSERT_FALSE(img.empty());
        EXPECT_TRUE(OnScreen(w, view->buttonClose->object().parent() ? &view->buttonClose->object() : nullptr, w_, h_))
            << file;
        // 130 frames at 60 per second are about 2.17 seconds, which leaves 2.83 of the 5; the
        // label rounds that up to 3.
        EXPECT_EQ(view->textCountdown->text(), "3");
    }
}

}  // namespace
}  // namespace sq
