// stb_truetype glyph rasterising (the one definition of its implementation) and UTF-8 decoding.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "platform/ui/ui_font.h"

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>

#include "platform/base/frame_parts.h"
#include "platform/base/log.h"
#include "platform/base/made_ahead.h"
#include "platform/ui/ui_atlas.h"

namespace sq {

// One glyph's signed-distance pixels (owned; freed with stbtt_FreeSDF) and its metrics.
struct UIFont::Bitmap {
    int index = 0;
    unsigned char* sdf = nullptr;
    int w = 0, h = 0, xoff = 0, yoff = 0;
};

namespace {
constexpr uint32_t kPrefetchFirst = 32, kPrefetchLast = 126;  // printable ASCII
constexpr int kSdfPad = 6;
}  // namespace

struct UIFont::Impl {
    stbtt_fontinfo info{};
    // Printable ASCII rasterised on worker threads; a glyph's bitmap then belongs to GetGlyph.
    std::unique_ptr<MadeAhead<Bitmap>> ahead;

    void StopWorkers() {
        if (ahead) ahead->Stop();
    }
    ~Impl() {
        StopWorkers();
        if (ahead)
            for (size_t k = 0; k < ahead->size(); ++k)
                if (Bitmap* b = ahead->IfMade(k); b && b->sdf) stbtt_FreeSDF(b->sdf, nullptr);
    }
};

namespace {

uint32_t ReadBe32(const std::vector<uint8_t>& d, size_t at) {
    return uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | uint32_t(d[at + 3]);
}

// Empty when the font's table directory and every table it lists lie inside the file.
std::string CheckTables(const std::vector<uint8_t>& d, size_t offset) {
    const size_t size = d.size();
    if (offset > size || size - offset < 12) return "truncated: no room for the table directory";
    const size_t tables = size_t(d[offset + 4]) << 8 | d[offset + 5];
    if (tables == 0) return "not a TrueType font (no tables)";
    if (size - offset - 12 < tables * 16)
        return "truncated: the table directory lists " + std::to_string(tables) + " tables, the file ends inside it";
    for (size_t i = 0; i < tables; ++i) {
        const size_t rec = offset + 12 + i * 16;
        const uint64_t at = ReadBe32(d, rec + 8), length = ReadBe32(d, rec + 12);
        if (at + length > size)
            return "truncated or damaged: table '" + std::string(reinterpret_cast<const char*>(&d[rec]), 4) +
                   "' needs bytes up to " + std::to_string(at + length) + ", the file has " + std::to_string(size);
    }
    return "";
}

}  // namespace

// The threads read the font's bytes and reach impl_ through this font: they stop before either goes (reset
// clears impl_ before the Impl's own destructor would join them).
UIFont::~UIFont() {
    if (impl_) impl_->StopWorkers();
    impl_.reset();
}

UIFont::Bitmap UIFont::Rasterise(uint32_t cp) const {
    Bitmap b;
    b.index = stbtt_FindGlyphIndex(&impl_->info, int(cp));
    b.sdf = stbtt_GetGlyphSDF(&impl_->info, scale_, b.index, kSdfPad, 128, 128.0f / kSdfPad, &b.w, &b.h, &b.xoff,
                              &b.yoff);
    return b;
}

void UIFont::StartPrefetch() {
    const unsigned cores = std::thread::hardware_concurrency();
    impl_->ahead = std::make_unique<MadeAhead<Bitmap>>(
        kPrefetchLast - kPrefetchFirst + 1, [this](size_t k) { return Rasterise(kPrefetchFirst + uint32_t(k)); });
    impl_->ahead->Start(cores > 1 ? std::min(cores - 1, 4u) : 0);
}

std::unique_ptr<UIFont> UIFont::Load(const std::string& path, UIAtlas& atlas, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot open the font file";
        return nullptr;
    }
    std::unique_ptr<UIFont> f(new UIFont());
    f->data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    f->impl_ = std::make_unique<Impl>();
    int offset = f->data_.size() >= 12 ? stbtt_GetFontOffsetForIndex(f->data_.data(), 0) : -1;
    if (offset < 0) {
        if (error) *error = path + ": not a TrueType font";
        return nullptr;
    }
    // stb_truetype trusts the table directory; a file cut short would have it read past the end.
    if (std::string why = CheckTables(f->data_, size_t(offset)); !why.empty()) {
        if (error) *error = path + ": " + why;
        return nullptr;
    }
    if (!stbtt_InitFont(&f->impl_->info, f->data_.data(), offset)) {
        if (error) *error = path + ": not a TrueType font";
        return nullptr;
    }
    f->atlas_ = &atlas;
    f->path_ = path;
    f->scale_ = stbtt_ScaleForPixelHeight(&f->impl_->info, kBakeSize);
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&f->impl_->info, &a, &d, &g);
    f->ascent_ = a * f->scale_;
    f->descent_ = d * f->scale_;
    f->lineGap_ = g * f->scale_;
    f->StartPrefetch();
    return f;
}

const Glyph& UIFont::GetGlyph(uint32_t cp) {
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return it->second;
    FrameParts::Scope part(FramePart::Glyphs);
    Bitmap b;
    if (cp >= kPrefetchFirst && cp <= kPrefetchLast) {
        b = std::exchange(impl_->ahead->Get(cp - kPrefetchFirst), Bitmap{});
    } else {
        b = Rasterise(cp);
    }
    Glyph g;
    const stbtt_fontinfo& info = impl_->info;
    const int index = b.index;
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&info, index, &adv, &lsb);
    g.advance = adv * scale_;
    g.valid = index != 0 || cp == 0;
    const int w = b.w, h = b.h, xoff = b.xoff, yoff = b.yoff;
    unsigned char* sdf = b.sdf;
    if (sdf && w > 0 && h > 0) {
        int x = 0, y = 0;
        if (atlas_->Allocate(w, h, 1, &x, &y)) {
            atlas_->BlitMask(x, y, w, h, sdf, 1);
            float n = float(atlas_->size());
            g.uvMin = {x / n, y / n};
            g.uvMax = {(x + w) / n, (y + h) / n};
            g.size = {float(w), float(h)};
            g.offset = {float(xoff), float(-(yoff + h))};
        } else {
            Log::Error(path_ + ": the UI atlas is full; glyph U+" + std::to_string(cp) + " is left out");
        }
    }
    if (sdf) stbtt_FreeSDF(sdf, nullptr);
    return glyphs_.emplace(cp, g).first->second;
}

float UIFont::Kerning(uint32_t a, uint32_t b) const {
    return stbtt_GetCodepointKernAdvance(&impl_->info, int(a), int(b)) * scale_;
}

void DecodeUtf8(const std::string& s, std::vector<uint32_t>& out) {
    out.clear();
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t n = s.size(), i = 0;
    while (i < n) {
        unsigned c = p[i];
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + size_t(len) > n) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned cc = p[i + size_t(k)];
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(len);
    }
}

}  // namespace sq
