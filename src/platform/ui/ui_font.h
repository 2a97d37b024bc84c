// Fonts: TrueType files rasterised by stb_truetype into signed-distance glyphs in the UI atlas, so one
// glyph image serves every text size and the shader draws crisp edges and soft shadows from it. Loading starts
// a few threads that rasterise the printable ASCII glyphs ahead of use; they only compute pixels, the atlas is
// written on the caller's thread in the order glyphs are asked for.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/math.h"

namespace sq {

class UIAtlas;

struct Glyph {
    Vec2 uvMin{0, 0}, uvMax{0, 0};  // atlas region, uvMin at the top-left
    Vec2 offset{0, 0};              // bottom-left of the quad from the pen position, in bake pixels, y up
    Vec2 size{0, 0};                // quad size in bake pixels (0 for blanks)
    float advance = 0;              // in bake pixels
    bool valid = false;
};

class UIFont {
public:
    static constexpr float kBakeSize = 48;  // glyph pixel height in the atlas

    // Reads the font file; on failure returns null and error names the file and the reason.
    static std::unique_ptr<UIFont> Load(const std::string& path, UIAtlas& atlas, std::string* error);
    ~UIFont();
    // The folder the printable ASCII glyphs are kept in once rasterised, one file a font; a later load takes them
    // from there when the file is whole and from the same font and settings. Empty (the default) keeps none.
    static void SetCacheFolder(const std::filesystem::path& folder);
    // The printable ASCII glyphs came from the kept file.
    bool fromCache() const { return fromCache_; }

    const std::string& path() const { return path_; }
    // The glyph of a code point, rasterised on first use (the font's missing-glyph box when it has none).
    const Glyph& GetGlyph(uint32_t codepoint);
    bool HasGlyph(uint32_t codepoint) const { return glyphs_.count(codepoint) != 0; }
    float Kerning(uint32_t a, uint32_t b) const;  // in bake pixels
    // Vertical metrics in bake pixels: baseline to top (ascent, positive), to bottom (descent, negative).
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    float lineGap() const { return lineGap_; }
    float lineHeight() const { return ascent_ - descent_ + lineGap_; }

private:
    UIFont() = default;
    struct Impl;
    struct Bitmap;
    Bitmap Rasterise(uint32_t codepoint) const;
    void StartPrefetch();
    std::unique_ptr<Impl> impl_;
    UIAtlas* atlas_ = nullptr;
    std::string path_;
    std::vector<uint8_t> data_;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    float scale_ = 1, ascent_ = 0, descent_ = 0, lineGap_ = 0;
    bool fromCache_ = false;
};

// Decodes UTF-8 into code points; broken sequences become U+FFFD, one per bad byte.
void DecodeUtf8(const std::string& text, std::vector<uint32_t>& out);

}  // namespace sq
