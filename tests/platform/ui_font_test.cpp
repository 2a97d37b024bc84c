// Fonts: glyphs rasterised ahead of use on other threads land in the atlas exactly as rasterised on the spot.
#include <gtest/gtest.h>

#include <stb_truetype.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/ui/ui_atlas.h"
#include "platform/ui/ui_font.h"

namespace sq {
namespace {

// The glyph's pixels in the atlas equal the font's signed-distance bitmap made directly with the same settings.
std::string CompareWithDirectSdf(const stbtt_fontinfo& info, float scale, const UIAtlas& atlas, uint32_t cp,
                                 const Glyph& g) {
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetCodepointSDF(&info, scale, int(cp), 6, 128, 128.0f / 6, &w, &h, &xoff, &yoff);
    std::string problem;
    const Image picture = atlas.Picture();
    if (!sdf) {
        if (g.size.x != 0) problem = "a blank glyph got an atlas region";
    } else if (g.size != Vec2(float(w), float(h)) || g.offset != Vec2(float(xoff), float(-(yoff + h)))) {
        problem = "size or offset differ";
    } else {
        const int x0 = int(std::lround(g.uvMin.x * float(atlas.size())));
        const int y0 = int(std::lround(g.uvMin.y * float(atlas.size())));
        for (int y = 0; y < h && problem.empty(); ++y)
            for (int x = 0; x < w && problem.empty(); ++x) {
                const uint8_t* p = picture.At(x0 + x, y0 + y);
                const uint8_t want = sdf[y * w + x];
                if (p[3] != want || p[0] != 255)
                    problem = "pixel " + std::to_string(x) + "," + std::to_string(y) + ": expected alpha " +
                              std::to_string(want) + ", got " + std::to_string(p[3]);
            }
    }
    if (sdf) stbtt_FreeSDF(sdf, nullptr);
    return problem;
}

TEST(UIFont, GlyphsAskedForRightAfterLoadingMatchTheirDirectRasterising) {
    const std::string path = AssetPath("fonts/Comfortaa-Bold.ttf").string();
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    stbtt_fontinfo info{};
    ASSERT_TRUE(stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0))) << path;
    const float scale = stbtt_ScaleForPixelHeight(&info, UIFont::kBakeSize);

    // Asked in an order of their own, some before the threads get to them and some after; the last ones are
    // outside the range rasterised ahead.
    std::vector<uint32_t> order;
    for (uint32_t cp = 126; cp >= 32; cp -= 5) order.push_back(cp);
    for (uint32_t cp = 32; cp <= 126; ++cp)
        if ((126 - cp) % 5 != 0) order.push_back(cp);
    for (uint32_t cp : {0xE9u, 0x263Au, 0u}) order.push_back(cp);
    for (int run = 0; run < 3; ++run) {
        UIAtlas atlas(1024);
        std::string error;
        auto font = UIFont::Load(path, atlas, &error);
        ASSERT_NE(font, nullptr) << error;
        for (uint32_t cp : order) {
            const Glyph& g = font->GetGlyph(cp);
            const std::string problem = CompareWithDirectSdf(info, scale, atlas, cp, g);
            EXPECT_TRUE(problem.empty()) << "run " << run << ", U+" << std::hex << cp << ": " << problem;
        }
    }
    // A font dropped at once stops its threads without waiting for the rest, and before they lose the font
    // (the sanitizer build catches a thread still rasterising into a half-destroyed one).
    for (int i = 0; i < 20; ++i) {
        UIAtlas atlas(512);
        std::string error;
        EXPECT_NE(UIFont::Load(path, atlas, &error), nullptr) << error;
    }
}

// The printable ASCII glyphs kept in a folder: a later load takes them from the file, and lands the very atlas and
// metrics that rasterising gives; a file cut short, damaged, or from another font is rasterised again and replaced.
TEST(UIFontCache, KeptGlyphsLandAsRasterisedAndBadFilesAreMadeAgain) {
    const std::string path = AssetPath("fonts/Comfortaa-Bold.ttf").string();
    const auto folder = std::filesystem::temp_directory_path() / ("sq-glyph-cache-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    struct Loaded {
        Image picture;
        std::vector<Glyph> glyphs;
        bool fromCache = false;
    };
    auto load = [&](bool keep) {
        UIFont::SetCacheFolder(keep ? folder : std::filesystem::path());
        UIAtlas atlas(1024);
        std::string error;
        auto font = UIFont::Load(path, atlas, &error);
        EXPECT_NE(font, nullptr) << error;
        Loaded l;
        if (!font) return l;
        for (uint32_t cp = 126; cp >= 32; --cp) l.glyphs.push_back(font->GetGlyph(cp));
        l.fromCache = font->fromCache();
        font.reset();  // joins its threads: the file is written once every glyph is made
        l.picture = atlas.Picture();
        UIFont::SetCacheFolder({});
        return l;
    };
    auto same = [](const Loaded& a, const Loaded& b) {
        if (a.picture.pixels != b.picture.pixels || a.glyphs.size() != b.glyphs.size()) return false;
        for (size_t i = 0; i < a.glyphs.size(); ++i) {
            const Glyph &x = a.glyphs[i], &y = b.glyphs[i];
            if (x.uvMin != y.uvMin || x.uvMax != y.uvMax || x.offset != y.offset || x.size != y.size ||
                x.advance != y.advance || x.valid != y.valid)
                return false;
        }
        return true;
    };
    const Loaded plain = load(false);
    const Loaded first = load(true);
    EXPECT_FALSE(first.fromCache);
    EXPECT_TRUE(same(plain, first));
    const auto file = folder / "Comfortaa-Bold.glyphs";
    ASSERT_TRUE(std::filesystem::exists(file));
    const Loaded later = load(true);
    EXPECT_TRUE(later.fromCache) << "a whole file from the same font is taken";
    EXPECT_TRUE(same(plain, later));

    std::string good;
    {
        std::ifstream in(file, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(good.size(), 1000u);
    const struct {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"empty", [](std::string& f) { f.clear(); }},
        {"cut short", [](std::string& f) { f.resize(f.size() / 2); }},
        {"its last byte gone", [](std::string& f) { f.pop_back(); }},
        {"a byte longer", [](std::string& f) { f.push_back('x'); }},
        {"a pixel changed", [](std::string& f) { f[f.size() / 2] ^= 0x20; }},
        {"another font's key", [](std::string& f) { f[9] ^= 1; }},
        {"a glyph's width huge, checksum made to match",
         [](std::string& f) {
             f[8 + 8 + 4 + 4 + 2] = '\x7f';  // the first glyph's width, its third byte up
             uint64_t h = 1469598103934665603ull;
             for (size_t i = 0; i + 8 < f.size(); ++i) h = (h ^ uint8_t(f[i])) * 1099511628211ull;
             std::memcpy(f.data() + f.size() - 8, &h, 8);
         }},
    };
    for (const auto& c : cases) {
        std::string bad = good;
        c.damage(bad);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bad;
        const Loaded again = load(true);
        EXPECT_FALSE(again.fromCache) << c.what;
        EXPECT_TRUE(same(plain, again)) << c.what;
        std::ifstream in(file, std::ios::binary);
        const std::string now{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_TRUE(now == good) << c.what << ": the file is written again whole";
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace sq
