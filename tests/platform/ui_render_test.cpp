// The UI drawn offscreen and read back: text where the label is, buttons drawn where they take taps, and a
// UTF-8 text with a line break on two lines.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/render_target.h"
#include "platform/gfx_test_context.h"
#include "platform/ui/ui_renderer.h"
#include "platform/ui_support.h"

namespace sq {
namespace {

class UIRender : public test::UiTest {
protected:
    static constexpr int W = 540, H = 960;
    UIRender() { engine.input().SetScreenSize(W, H); }

    Image Draw() {
        std::string error;
        auto target = RenderTarget::Create(W, H, 4, &error);
        EXPECT_TRUE(target) << error;
        if (!target) return {};
        target->Bind();
        UIRenderer::Clear({0.55f, 0.75f, 0.95f, 1}, {W, H});
        ui.SetRenderer(&renderer);
        loop.Step();  // the render phase draws
        EXPECT_EQ(renderer.error(), "");
        return target->ReadPixels();
    }
    // Picture rows run from the top; UI y runs up.
    static const uint8_t* Px(const Image& img, int x, int y) { return img.At(x, H - 1 - y); }
    static bool Dark(const uint8_t* p) { return p[0] < 110 && p[1] < 110 && p[2] < 130; }
    static bool Orange(const uint8_t* p) { return p[0] > 190 && p[1] > 80 && p[1] < 190 && p[2] < 110; }

    UIRenderer renderer;
};

TEST_F(UIRender, PanelWithTextImageAndTwoButtons) {
    SQ_REQUIRE_GL();
    UICanvas* canvas = UIBuild::Canvas(engine, "Canvas");
    UIImage* body = UIBuild::Panel(canvas->object(), "Panel", {0.5f, 0.5f}, {0, 0}, {900, 1100}, {1, 1, 1, 1});
    SceneObject& panel = *body->object().parent();
    UILabel* label = UIBuild::Label(panel, "Message", {0.5f, 0.5f}, {0, 200}, {760, 360}, "Grüße aus\nder Jelly-Welt",
                                    72, {0.15f, 0.12f, 0.25f, 1});
    UIImage* icon = UIBuild::Image(panel, "Icon", {0.5f, 0.5f}, {0, -80}, {140, 140}, {0.2f, 0.8f, 0.4f, 1},
                                   UIBuild::kCircle);
    UIButton* ok = UIBuild::Button(panel, "Ok", {0.5f, 0.5f}, {-200, -380}, {340, 150}, "OK", {1, 0.55f, 0.1f, 1});
    UIButton* cancel = UIBuild::Button(panel, "Cancel", {0.5f, 0.5f}, {200, -380}, {340, 150}, "Nö",
                                       {0.35f, 0.55f, 1, 1});
    Image img = Draw();
    ASSERT_FALSE(img.empty());
    std::string error;
    WritePng(::testing::TempDir() + "ui_render_panel.png", img, &error);

    // Text: ink inside the label's rectangle, in two bands of rows with a gap between them.
    Rect2 lr = label->GetBehaviour<UIRect>()->screenRect();
    std::vector<int> inkRows;
    int ink = 0;
    for (int y = int(lr.min.y); y < int(lr.max.y); ++y) {
        int row = 0;
        for (int x = int(lr.min.x); x < int(lr.max.x); ++x) row += Dark(Px(img, x, y)) ? 1 : 0;
        ink += row;
        inkRows.push_back(row);
    }
    EXPECT_GT(ink, 800) << "glyph pixels inside the label at " << lr.min.x << "," << lr.min.y;
    int bands = 0;
    bool inBand = false;
    for (int r : inkRows) {
        if (r > 0 && !inBand) ++bands;
        inBand = r > 0;
    }
    EXPECT_EQ(bands, 2) << "two lines of text";
    EXPECT_EQ(label->lineCount(), 2);
    // No ink on the white panel between the label and the icon.
    Rect2 ir = icon->GetBehaviour<UIRect>()->screenRect();
    int stray = 0;
    for (int y = int(ir.max.y) + 4; y < int(lr.min.y) - 4; ++y)
        for (int x = int(lr.min.x); x < int(lr.max.x); ++x) stray += Dark(Px(img, x, y)) ? 1 : 0;
    EXPECT_EQ(stray, 0);
    // The image: its centre shows its colour.
    const uint8_t* c = Px(img, int(ir.center().x), int(ir.center().y));
    EXPECT_TRUE(c[1] > 150 && c[0] < 120) << "icon colour " << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);

    // The OK button: its drawn face spans what its hit area spans, and taps land exactly there.
    Rect2 br = ok->GetBehaviour<UIRect>()->screenRect();
    int y = int(br.center().y);
    int x0 = -1, x1 = -1;
    for (int x = 0; x < W; ++x)
        if (Orange(Px(img, x, y))) {
            if (x0 < 0) x0 = x;
            x1 = x;
        }
    ASSERT_GE(x0, 0) << "no orange button pixels on row " << y;
    EXPECT_NEAR(x0, br.min.x, 3) << "drawn left edge vs hit area";
    EXPECT_NEAR(x1 + 1, br.max.x, 3) << "drawn right edge vs hit area";
    int clicks = 0, cancels = 0;
    ok->onClick.Add([&] { ++clicks; });
    cancel->onClick.Add([&] { ++cancels; });
    Tap({float(x0 + 3), float(y)});
    Tap({float(x1 + 6), float(y)});  // just beyond the drawn face: the panel, not the button
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(cancels, 0);
    Tap(cancel->GetBehaviour<UIRect>()->screenRect().center());
    EXPECT_EQ(cancels, 1);
}

TEST_F(UIRender, AWholePanelIsOneDrawCall) {
    SQ_REQUIRE_GL();
    UICanvas* canvas = UIBuild::Canvas(engine, "Canvas");
    UIImage* body = UIBuild::Panel(canvas->object(), "Panel", {0.5f, 0.5f}, {0, 0}, {900, 1100}, {1, 1, 1, 1});
    for (int i = 0; i < 4; ++i)
        UIBuild::Button(*body->object().parent(), "B" + std::to_string(i), {0.5f, 0.5f}, {0, 300.0f - i * 200},
                        {500, 150}, "Button " + std::to_string(i), {0.9f, 0.3f, 0.5f, 1});
    Image img = Draw();
    ASSERT_FALSE(img.empty());
    EXPECT_GT(ui.drawList().quadCount(), 40u);
    EXPECT_EQ(renderer.lastDrawCalls(), 1) << "sprites and glyphs share the atlas";
}

// Small text keeps every glyph: each printable character (and the middle dot the menu's texts use) drawn alone at
// the smallest sizes the game's labels reach (a best-fit caption in the smallest window is about 5 px), at four
// sub-pixel offsets, leaves visible ink. A thin stem (the "i" of "import") once fell between pixel centres and
// vanished.
TEST_F(UIRender, EveryGlyphDrawsInkAtTheSmallestSizes) {
    SQ_REQUIRE_GL();
    UICanvas* canvas = UIBuild::Canvas(engine, "Canvas");
    canvas->referenceResolution = {float(W), float(H)};  // one canvas unit per pixel
    std::vector<std::string> glyphs;
    for (char c = '!'; c <= '~'; ++c) glyphs.emplace_back(1, c);
    glyphs.emplace_back("\xC2\xB7");
    struct Placed {
        UILabel* label;
        std::string glyph;
        float size, phase;
    };
    std::vector<Placed> placed;
    const float cell = 16;
    const int columns = int((W - 8) / cell);
    int k = 0;
    for (float size : {5.0f, 6.0f, 7.0f, 9.0f})
        for (float phase : {0.0f, 0.25f, 0.5f, 0.75f})
            for (const std::string& g : glyphs) {
                const float x = 4 + float(k % columns) * cell + phase,
                            y = float(H) - cell - float(k / columns) * cell + phase;
                ++k;
                UILabel* l = UIBuild::Label(canvas->object(), g, {0, 0}, {x, y}, {cell - 2, cell - 2}, g, size,
                                            {0.1f, 0.08f, 0.2f, 1});
                l->SetWrap(false);
                placed.push_back({l, g, size, phase});
            }
    ASSERT_LT(float(k / columns + 1) * cell, float(H)) << "the cells fit the target";
    Image img = Draw();
    ASSERT_FALSE(img.empty());
    std::string error;
    WritePng(::testing::TempDir() + "ui_render_small_glyphs.png", img, &error);
    for (const Placed& p : placed) {
        const Rect2 r = p.label->GetBehaviour<UIRect>()->screenRect();
        int darkest = 255;
        for (int y = std::max(0, int(r.min.y)); y < std::min(H, int(r.max.y) + 1); ++y)
            for (int x = std::max(0, int(r.min.x)); x < std::min(W, int(r.max.x) + 1); ++x)
                darkest = std::min(darkest, int(Px(img, x, y)[1]));
        // The background's green is 191 and full ink 20: a pixel below 170 is about an eighth inked, a glyph
        // that vanished leaves 191.
        EXPECT_LT(darkest, 170) << "'" << p.glyph << "' at " << p.size << " px, offset " << p.phase;
    }
}

}  // namespace
}  // namespace sq
