// The settings screen drawn offscreen and read back, music switched off; with SQUISH_WRITE_DOC_IMAGES set it also
// goes to docs/images/settings.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/gfx/render_target.h"
#include "platform/gfx_test_context.h"
#include "platform/ui/ui_renderer.h"
#include "ui/settings_support.h"

namespace sq {
namespace {

using namespace settings_screen;
using testing::Device;
using testing::SettingsWorld;

// Half of 1080x1920 in both directions, so the picture keeps the shape the other tests lay out
// for.
constexpr int W = 540, H = 960;

// The menu's pink backdrop with a few soft jelly blobs behind the panel.
void Backdrop(SettingsWorld& w) {
    SceneObject& c = UIBuild::Canvas(w.engine, "Backdrop", -10)->object();
    Image g(2, 256);
    for (int y = 0; y < 256; ++y) {
        // Runs from 0 in the first row to 1 in the last, so the colour goes from (253, 232, 239)
        // to (213, 212, 249).
        const float t = y / 255.0f;
        uint8_t px[4] = {uint8_t(253 - 40 * t), uint8_t(232 - 20 * t), uint8_t(239 + 10 * t), 255};
        for (int x = 0; x < 2; ++x) std::copy(px, px + 4, g.At(x, y));
    }
    UIImage* bg = UIBuild::Image(c, "Sky", {0.5f, 0.5f}, {0, 0}, {0, 0}, {1, 1, 1, 1});
    bg->SetSprite(w.ui.atlas().AddSprite("settings-backdrop", g));
    // The image is created with size zero, so it needs the stretch to cover the canvas.
    bg->object().GetBehaviour<UIRect>()->Stretch();
    const struct { Vec2 p; float s; uint32_t c; } blobs[] = {
        {{-380, 820}, 260, 0xff7aa8}, {{390, 700}, 200, 0x8fd3fe}, {{-360, -800}, 240, 0xffd166},
        {{380, -860}, 300, 0xc08bff}};
    // The blobs are decoration and are no raycast targets, so they can't take a tap meant for a
    // toggle.
    for (const auto& b : blobs)
        UIBuild::Image(c, "Blob", {0.5f, 0.5f}, b.p, {b.s, b.s}, Rgba::FromHex(b.c), UIBuild::kCircle)->raycastTarget =
            false;
}

Image Shoot(SettingsWorld& w, const char* file) {
    std::string error;
    auto target = RenderTarget::Create(W, H, 4, &error);
    EXPECT_TRUE(target) << error;
    // The empty image makes the caller's ASSERT_FALSE(img.empty()) end the test before a pixel is
    // read.
    if (!target) return {};
    UIRenderer renderer;
    w.ui.SetRenderer(&renderer);
    w.ui.SetRenderEachFrame(true);
    target->Bind();
    // Lets the panel's opening and the pin's slide play out. Each frame is cleared and drawn
    // afresh, and only the last one is read back.
    for (int i = 0; i < 45; ++i) {
        UIRenderer::Clear({1, 1, 1, 1}, {W, H});
        w.loop.Step();
    }
    Image img = target->ReadPixels();
    // The renderer is local to this function, so the UI must let go of it before the return.
    w.ui.SetRenderer(nullptr);
    w.ui.SetRenderEachFrame(false);
    WritePng(::testing::TempDir() + file, img, &error);
    if (std::getenv("SQUISH_WRITE_DOC_IMAGES")) {
        EXPECT_TRUE(WritePng(std::filesystem::path(SQUISH_SOURCE_DIR) / "docs" / "images" / file, img, &error))
            << error;
    }
    return img;
}

// Screen points count y from the bottom, image rows from the top: y = 0 is row 959. The point must
// lie inside the W by H target, as nothing is clamped.
const uint8_t* PixelAt(const Image& img, Vec2 p) { return img.At(int(p.x), H - 1 - int(p.y)); }

TEST(SettingsScreenshot, MusicSwitchedOff) {
    SQ_REQUIRE_GL();
    Device device;
    SettingsWorld w(device);
    // Replaces the 1080x1920 set by the world, so that screenRect() values are pixel positions in
    // the picture.
    w.engine.input().SetScreenSize(W, H);
    Backdrop(w);
    w.loop.Step();
    w.Open();
    w.Tap(kToggleMusic);
    Image img = Shoot(w, "settings.png");
    ASSERT_FALSE(img.empty());
    // Brings the layout up to date, so the rectangles read below match the frame just drawn.
    w.ui.Refresh();
    // An on toggle is green with its white pin on the right; an off one lilac with the pin on the left.
    struct Case {
        const char* toggle;
        bool on;
    };
    for (Case c : {Case{kToggleSound, true}, Case{kToggleMusic, false}, Case{kToggleVibration, true}}) {
        SCOPED_TRACE(c.toggle);
        const Rect2 track = w.Toggle(c.toggle)->GetBehaviour<UIRect>()->screenRect();
        const Rect2 pin = w.Pin(c.toggle)->screenRect();
        EXPECT_EQ(pin.center().x > track.center().x, c.on) << "pin at " << pin.center().x;
        // A point on the track that the pin doesn't cover: 0.45 of the track's height in from the
        // end opposite the pin. For a track from x = 100 to 200 and 40 high, that is 118 when on
        // and 182 when off.
        const Vec2 bare = c.on ? Vec2(track.min.x + track.size().y * 0.45f, track.center().y)
                               : Vec2(track.max.x - track.size().y * 0.45f, track.center().y);
        const uint8_t* p = PixelAt(img, bare);
        if (c.on)
            EXPECT_TRUE(p[1] > 170 && p[0] < 140) << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
        else
            EXPECT_TRUE(p[0] > 190 && p[2] > 200 && p[1] > 180) << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
        const uint8_t* face = PixelAt(img, pin.center());
        EXPECT_TRUE(face[0] > 240 && face[1] > 240 && face[2] > 240)
            << "pin " << int(face[0]) << "," << int(face[1]) << "," << int(face[2]);
    }
}

// The sound row's speaker loses its waves, crossed out, while sound is off, and gets them back when it is on.
TEST(SettingsScreenshot, SoundOffShowsTheSilencedSpeaker) {
    // Needs no GL, since it compares the sprite's name and not pixels.
    Device device;
    SettingsWorld w(device);
    w.engine.input().SetScreenSize(W, H);
    w.loop.Step();
    w.Open();
    // The row is found first, because a search for "Icon" from the canvas could land in another
    // row.
    SceneObject* row = w.canvas->FindDescendant("RowSound");
    ASSERT_NE(row, nullptr);
    SceneObject* icon = row->FindDescendant("Icon");
    ASSERT_NE(icon, nullptr);
    // Looks the sprite up anew on each call, since a tap swaps it. An icon without a sprite gives
    // an empty name.
    auto sprite = [&] {
        const Sprite* s = icon->GetBehaviour<UIImage>()->sprite();
        return s ? s->name : std::string();
    };
    EXPECT_EQ(sprite(), "settings/speaker");
    w.Tap(kToggleSound);
    EXPECT_EQ(sprite(), "settings/speaker-off");
    w.Tap(kToggleSound);
    EXPECT_EQ(sprite(), "settings/speaker");
}

}  // namespace
}  // namespace sq
