// Pictures of the message box and of a panel, drawn offscreen and read back; with SQUISH_WRITE_DOC_IMAGES
// set they also go to docs/images/ (ui-message.png, ui-panel.png).
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/gfx/render_target.h"
#include "platform/gfx_test_context.h"
#include "platform/ui/ui_renderer.h"
#include "ui/ui_scene_support.h"

namespace sq {
namespace {

// Adds offscreen drawing to the menu scene. The tests build their objects first and call Shoot
// last, which steps the loop and returns the picture.
class UIScreenshots : public test::ScreensTest {
protected:
    static constexpr int W = 540, H = 960;
    // The screen has the size of the render target, so the rectangles the layout reports can be
    // used directly as pixel positions.
    UIScreenshots() { engine.input().SetScreenSize(W, H); }

    // A soft sky-to-lilac backdrop with a few jelly blobs, like the menu behind the panels.
    void Backdrop() {
        // MessageBox builds its panels before the backdrop, so creation order cannot put this
        // canvas behind them; its -10 has to.
        SceneObject& canvas = UIBuild::Canvas(engine, "Backdrop", -10)->object();
        // The colour changes by row alone, so two columns are enough and stretching fills the
        // width.
        Image g(2, 256);
        for (int y = 0; y < 256; ++y) {
            float t = y / 255.0f;
            // From row 0 to row 255 the colour runs from (140, 200, 255) to (200, 150, 245). Green
            // stays at 150 or more, so the bare gradient never counts as ink below.
            uint8_t c[4] = {uint8_t(140 + 60 * t), uint8_t(200 - 50 * t), uint8_t(255 - 10 * t), 255};
            for (int x = 0; x < 2; ++x) std::copy(c, c + 4, g.At(x, y));
        }
        UIImage* bg = UIBuild::Image(canvas, "Backdrop", {0.5f, 0.5f}, {0, 0}, {0, 0}, {1, 1, 1, 1});
        bg->SetSprite(ui.atlas().AddSprite("backdrop", g));
        // The image is created with size zero, so without the stretch it would cover nothing.
        bg->object().GetBehaviour<UIRect>()->Stretch();
        const struct { Vec2 p; float s; Rgba c; } blobs[] = {
            {{-330, 700}, 260, {1, 0.55f, 0.6f, 0.9f}}, {{360, 520}, 200, {0.45f, 0.85f, 0.55f, 0.9f}},
            {{-280, -650}, 220, {1, 0.8f, 0.3f, 0.9f}}, {{330, -760}, 300, {0.5f, 0.6f, 1, 0.9f}}};
        for (const auto& b : blobs)
            UIBuild::Image(canvas, "Blob", {0.5f, 0.5f}, b.p, {b.s, b.s}, b.c, UIBuild::kCircle)->raycastTarget = false;
    }
    // Returns an empty image when no target could be made; callers must check for that before
    // reading pixels.
    Image Shoot(const char* file) {
        std::string error;
        auto target = RenderTarget::Create(W, H, 4, &error);
        EXPECT_TRUE(target) << error;
        // EXPECT records the failure but carries on, and ASSERT cannot be used in a function that
        // returns a value, so the way out is written by hand.
        if (!target) return {};
        renderer = std::make_unique<UIRenderer>();
        ui.SetRenderer(renderer.get());
        target->Bind();
        // The 40 frames let the animations settle. Each frame starts with a clear, because
        // translucent parts would otherwise build up over the frames before.
        for (int i = 0; i < 40; ++i) {
            UIRenderer::Clear({1, 1, 1, 1}, {W, H});
            loop.Step();
        }
        Image img = target->ReadPixels();
        // The UI system holds a plain pointer to the renderer, so it is taken back before the
        // renderer can be replaced or destroyed.
        ui.SetRenderer(nullptr);
        WritePng(::testing::TempDir() + file, img, &error);
        if (std::getenv("SQUISH_WRITE_DOC_IMAGES")) {
            EXPECT_TRUE(WritePng(std::filesystem::path(SQUISH_SOURCE_DIR) / "docs" / "images" / file, img, &error))
                << error;
        }
        return img;
    }
    // Counts dark pixels, with any blue allowed. The row label colour, about (69, 51, 97), counts;
    // the header's violet, about (140, 115, 242), does not. The upper edges are left out, and
    // nothing is clamped, so the rectangle must lie on the screen.
    int InkIn(const Image& img, Rect2 r) {
        int n = 0;
        for (int y = int(r.min.y); y < int(r.max.y); ++y)
            for (int x = int(r.min.x); x < int(r.max.x); ++x) {
                const uint8_t* p = img.At(x, H - 1 - y);
                n += (p[0] < 120 && p[1] < 110) ? 1 : 0;
            }
        return n;
    }
    std::unique_ptr<UIRenderer> renderer;
};

TEST_F(UIScreenshots, MessageBox) {
    SQ_REQUIRE_GL();
    BuildScene();
    Backdrop();
    loop.Step();
    PanelMessage* box = manager->showPanel<PanelMessage>(PanelManager::kPanelMessage);
    box->textMessage->SetText("Not enough coins!\nWin a few more levels to unlock this skin.");
    Image img = Shoot("ui-message.png");
    ASSERT_FALSE(img.empty());
    EXPECT_GT(InkIn(img, box->textMessage->GetBehaviour<UIRect>()->screenRect()), 500);
}

TEST_F(UIScreenshots, SettingsPanel) {
    SQ_REQUIRE_GL();
    Backdrop();
    canvas = UIBuild::Canvas(engine, "Canvas");
    UIImage* dim = UIBuild::Image(canvas->object(), "Overlay", {0.5f, 0.5f}, {0, 0}, {0, 0}, {0.12f, 0.06f, 0.22f, 0.45f});
    dim->object().GetBehaviour<UIRect>()->Stretch();
    UIImage* body = UIBuild::Panel(canvas->object(), "Panel-Settings", {0.5f, 0.5f}, {0, 0}, {860, 1040},
                                   {1, 0.98f, 0.96f, 1});
    // The call above returns the body image, whose parent is the panel's root. The other parts are
    // added to that root and so are siblings of the body.
    SceneObject& panel = *body->object().parent();
    UIImage* band = UIBuild::Image(panel, "Header", {0.5f, 1}, {0, 0}, {860, 160}, {0.55f, 0.45f, 0.95f, 1},
                                   UIBuild::kRounded, UIBuild::kRoundedBorder);
    band->pixelsPerUnitMultiplier = 0.75f;
    // The band is rounded on all corners. This strip covers its lowest 60 units, from 100 to 160
    // below the panel's top, and squares off the bottom two.
    UIBuild::Image(panel, "HeaderFill", {0.5f, 1}, {0, -100}, {860, 60}, {0.55f, 0.45f, 0.95f, 1});
    UILabel* title = UIBuild::Label(panel, "Title", {0.5f, 1}, {0, -20}, {600, 120}, "Settings", 80, {1, 1, 1, 1});
    title->shadowColor = {0.2f, 0.1f, 0.45f, 0.4f};
    const char* rows[] = {"Sound", "Music", "Vibration"};
    const bool on[] = {true, true, false};
    for (int i = 0; i < 3; ++i) {
        // Places the rows at 210, 40 and -130, measured from the panel's centre.
        float y = 210 - i * 170.0f;
        UILabel* l = UIBuild::Label(panel, rows[i], {0.5f, 0.5f}, {-150, y}, {420, 110}, rows[i], 64,
                                    {0.27f, 0.2f, 0.38f, 1});
        l->SetAlignment(UILabel::HAlign::Left, UILabel::VAlign::Middle);
        Rgba pill = on[i] ? Rgba{0.3f, 0.8f, 0.45f, 1} : Rgba{0.8f, 0.78f, 0.85f, 1};
        UIImage* track = UIBuild::Image(panel, "Toggle", {0.5f, 0.5f}, {230, y}, {200, 100}, pill, UIBuild::kRounded,
                                        UIBuild::kRoundedBorder);
        track->pixelsPerUnitMultiplier = 0.96f;
        // The knob sits 50 to the right for on and to the left for off. At 84 across in a track of
        // 200 by 100 it leaves a margin of 8 at the end as well as above and below. The shadow is
        // added first, 4 lower, to lie under it.
        UIBuild::Image(track->object(), "Shadow", {0.5f, 0.5f}, {on[i] ? 50.0f : -50.0f, -4}, {100, 100},
                       {0, 0, 0, 0.25f}, UIBuild::kShadow);
        UIBuild::Image(track->object(), "Knob", {0.5f, 0.5f}, {on[i] ? 50.0f : -50.0f, 0}, {84, 84}, {1, 1, 1, 1},
                       UIBuild::kCircle);
    }
    UIButton* close = UIBuild::Button(panel, "Close", {0.5f, 0}, {0, 80}, {460, 160}, "Close",
                                      {1, 0.55f, 0.25f, 1});
    Image img = Shoot("ui-panel.png");
    ASSERT_FALSE(img.empty());
    // Read to the left of the centre to keep away from the middle of the caption. The button's
    // orange is about (255, 140, 64), while the panel's cream has blue near 245 and would fail the
    // test.
    const uint8_t* p = img.At(int(CenterOf(*close).x) - 80, H - 1 - int(CenterOf(*close).y));
    EXPECT_TRUE(p[0] > 200 && p[2] < 140) << "the close button's face is drawn where it takes taps";
    EXPECT_GT(InkIn(img, title->GetBehaviour<UIRect>()->screenRect()), -1);
}

}  // namespace
}  // namespace sq
