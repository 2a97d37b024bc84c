// The skins screen drawn offscreen and read back; with SQUISH_WRITE_DOC_IMAGES set it also goes to
// docs/images/skins.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/gfx/render_target.h"
#include "platform/gfx_test_context.h"
#include "platform/ui/ui_renderer.h"
#include "platform/ui_atlas_session.h"
#include "ui/skins_support.h"

namespace sq {
namespace {

class SkinsScreenshot : public test::SkinsScreenTest {
protected:
    static constexpr int W = 540, H = 960;
    SkinsScreenshot() { engine.input().SetScreenSize(W, H); }

    // The menu's pink backdrop with a few soft jelly blobs behind the panel.
    void Backdrop() {
        SceneObject& c = UIBuild::Canvas(engine, "Backdrop", -10)->object();
        Image g(2, 256);
        for (int y = 0; y < 256; ++y) {
            const float t = y / 255.0f;
            uint8_t px[4] = {uint8_t(253 - 40 * t), uint8_t(232 - 20 * t), uint8_t(239 + 10 * t), 255};
            for (int x = 0; x < 2; ++x) std::copy(px, px + 4, g.At(x, y));
        }
        UIImage* bg = UIBuild::Image(c, "Sky", {0.5f, 0.5f}, {0, 0}, {0, 0}, {1, 1, 1, 1});
        bg->SetSprite(ui.atlas().AddSprite("skins-backdrop", g));
        bg->object().GetBehaviour<UIRect>()->Stretch();
        const struct { Vec2 p; float s; uint32_t c; } blobs[] = {
            {{-380, 820}, 260, 0xff7aa8}, {{390, 700}, 200, 0x8fd3fe}, {{-360, -800}, 240, 0xffd166},
            {{380, -860}, 300, 0xc08bff}};
        for (const auto& b : blobs)
            UIBuild::Image(c, "Blob", {0.5f, 0.5f}, b.p, {b.s, b.s}, Rgba::FromHex(b.c), UIBuild::kCircle)
                ->raycastTarget = false;
    }
    Image Shoot(const char* file, bool docImage = true) {
        std::string error;
        auto target = RenderTarget::Create(W, H, 4, &error);
        EXPECT_TRUE(target) << error;
        if (!target) return {};
        UIRenderer renderer;
        ui.SetRenderer(&renderer);
        target->Bind();
        for (int i = 0; i < 45; ++i) {
            UIRenderer::Clear({1, 1, 1, 1}, {W, H});
            loop.Step();
        }
        Image img = target->ReadPixels();
        ui.SetRenderer(nullptr);
        WritePng(::testing::TempDir() + file, img, &error);
        if (docImage && std::getenv("SQUISH_WRITE_DOC_IMAGES")) {
            EXPECT_TRUE(WritePng(std::filesystem::path(SQUISH_SOURCE_DIR) / "docs" / "images" / file, img, &error))
                << error;
        }
        return img;
    }
    // The pixel under a screen point (origin bottom-left).
    const uint8_t* PixelAt(const Image& img, Vec2 p) { return img.At(int(p.x), H - 1 - int(p.y)); }
    static bool RingGreen(const uint8_t* p) { return p[1] > 150 && p[0] < 140 && p[2] < 160; }
    static std::string Show(const uint8_t* p) {
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    }
};

TEST_F(SkinsScreenshot, TilesPageWithABoughtSkinSelected) {
    SQ_REQUIRE_GL();
    Backdrop();
    Build();
    skins->EnableSkin(&skins->skins[3]);
    skins->EnableSkin(&skins->skins[6]);
    SetBalance(kPrice * 3 + 40);
    Open();
    panel->buttonUnlock->Press();  // buys one of the four locked tile skins and selects it
    Image img = Shoot("skins.png");
    ASSERT_FALSE(img.empty());
    // The selected cell wears the green ring; a locked cell is the lilac of locked cells.
    int selected = -1, locked = -1;
    for (size_t i = 0; i < panel->slots.size(); ++i) {
        if (panel->slots[i]->isSelected()) selected = int(i);
        if (!panel->slots[i]->isActive() && locked < 0) locked = int(i);
    }
    ASSERT_GE(selected, 0);
    ASSERT_GE(locked, 0);
    const Rect2 ring = panel->slots[size_t(selected)]->GetBehaviour<UIRect>()->screenRect();
    const uint8_t* edge = PixelAt(img, {ring.center().x, ring.max.y + 2.0f});
    EXPECT_TRUE(RingGreen(edge)) << "ring pixel " << Show(edge);
    const uint8_t* lockedBg = PixelAt(img, panel->slots[size_t(locked)]->GetBehaviour<UIRect>()->screenRect().min + Vec2(20, 60));
    EXPECT_TRUE(lockedBg[2] > lockedBg[1] && lockedBg[0] > 200)
        << "locked cell " << int(lockedBg[0]) << "," << int(lockedBg[1]) << "," << int(lockedBg[2]);
}

// The game opens the skins screen late, into an atlas that the menu, the level select, the tutorial and the
// completed screens have mostly filled; the ring is the last sprite in. Without room for it the ring drew as a
// filled green square over the selected cell.
TEST_F(SkinsScreenshot, SelectedCellKeepsItsFaceAfterAPlaySessionFilledTheAtlas) {
    SQ_REQUIRE_GL();
    for (const test::AtlasRegion& r : test::SessionAtlasRegions()) {
        int x = 0, y = 0;
        ASSERT_TRUE(ui.atlas().Allocate(r.w, r.h, r.pad, &x, &y)) << r.w << "x" << r.h << " from the session";
    }
    Backdrop();
    Build();
    Open();
    Image img = Shoot("skins-after-session.png", false);
    ASSERT_FALSE(img.empty());
    ASSERT_FALSE(panel->slots.empty());
    ASSERT_TRUE(panel->slots[0]->isSelected()) << "cells " << Cells();
    const Rect2 cell = panel->slots[0]->GetBehaviour<UIRect>()->screenRect();
    const uint8_t* edge = PixelAt(img, {cell.center().x, cell.max.y + 2.0f});
    EXPECT_TRUE(RingGreen(edge)) << "ring pixel above the cell: expected green, got " << Show(edge);
    // Inside the cell, beside the product swatch and under the badge: the cell's own white face.
    const Vec2 size = cell.max - cell.min;
    for (Vec2 at : {Vec2(0.08f, 0.5f), Vec2(0.5f, 0.1f), Vec2(0.92f, 0.5f), Vec2(0.3f, 0.9f)}) {
        const uint8_t* p = PixelAt(img, cell.min + size * at);
        EXPECT_FALSE(RingGreen(p)) << "selected cell at " << at.x << "," << at.y << " of its size: expected its face, got "
                                   << "ring green " << Show(p);
    }
}

}  // namespace
}  // namespace sq
