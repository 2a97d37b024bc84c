// stb_truetype glyph rasterising (the one definition of its implementation) and UTF-8 decoding.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "platform/ui/ui_font.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/base/files.h"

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
constexpr size_t kPrefetchCount = kPrefetchLast - kPrefetchFirst + 1;
constexpr int kSdfPad = 6;

// The printable ASCII glyphs kept in the data folder, so that a later start takes them instead of rasterising
// them again (about 90 ms of processor time on threads beside the window's making). One file a font: a magic, a
// key (the font's bytes and the bake's settings), then each glyph's index, size and offsets, its pixels, and
// a checksum of all that.
std::filesystem::path g_cacheFolder;
constexpr char kCacheMagic[8] = {'S', 'Q', 'G', 'L', 'Y', 'P', '1', '\n'};
constexpr int kMaxCachedSide = 256;


template <class T>
void Put(std::string& out, T v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof(v));
}
template <class T>
bool Take(const std::string& in, size_t* at, T* v) {
    if (in.size() - *at < sizeof(T)) return false;
    std::memcpy(v, in.data() + *at, sizeof(T));
    *at += sizeof(T);
    return true;
}
}  // namespace

struct UIFont::Impl {
    stbtt_fontinfo info{};
    // Printable ASCII rasterised on worker threads (or read from the kept file); a glyph's bitmap then belongs to
    // GetGlyph.
    std::unique_ptr<MadeAhead<Bitmap>> ahead;
    // Read from the kept file: each glyph's bitmap until GetGlyph takes it.
    std::vector<Bitmap> cached;
    // Rasterised for the file: copies of the glyphs as they are made, written once all are.
    std::filesystem::path cacheFile;
    uint64_t cacheKey = 0;
    std::mutex keptMutex;
    std::vector<std::pair<Bitmap, std::vector<uint8_t>>> kept;
    size_t keptCount = 0;

    void StopWorkers() {
        if (ahead) ahead->Stop();
    }
    ~Impl() {
        StopWorkers();
        if (ahead)
            for (size_t k = 0; k < ahead->size(); ++k)
                if (Bitmap* b = ahead->IfMade(k); b && b->sdf) stbtt_FreeSDF(b->sdf, nullptr);
        for (Bitmap& b : cached)
            if (b.sdf) stbtt_FreeSDF(b.sdf, nullptr);
    }

    // Keeps a copy of glyph k for the file; the one that completes the set writes it.
    void Keep(size_t k, const Bitmap& b) {
        std::lock_guard<std::mutex> lock(keptMutex);
        if (kept.empty()) return;
        kept[k].first = b;
        kept[k].first.sdf = nullptr;
        if (b.sdf) kept[k].second.assign(b.sdf, b.sdf + size_t(b.w) * size_t(b.h));
        if (++keptCount < kept.size()) return;
        std::string out(kCacheMagic, sizeof(kCacheMagic));
        Put(out, cacheKey);
        Put(out, uint32_t(kept.size()));
        for (const auto& [g, pixels] : kept) {
            for (int32_t v : {int32_t(g.index), int32_t(pixels.empty() ? 0 : g.w), int32_t(pixels.empty() ? 0 : g.h),
                              int32_t(g.xoff), int32_t(g.yoff)})
                Put(out, v);
            out.append(reinterpret_cast<const char*>(pixels.data()), pixels.size());
        }
        Put(out, Checksum(kChecksumStart, out.data(), out.size()));
        kept.clear();
        kept.shrink_to_fit();
        std::error_code ec;
        std::filesystem::create_directories(cacheFile.parent_path(), ec);
        std::string error;
        if (!WriteFileAtomically(cacheFile, out, &error))
            Log::Warning(error + "; the glyphs are rasterised again next time");
    }

    // The kept glyphs when the file is whole and made from this very font with these settings.
    bool ReadKept() {
        std::string error;
        const auto bytes = ReadTextFile(cacheFile, &error, 4u << 20);
        if (!bytes) return false;
        const std::string& in = *bytes;
        size_t at = sizeof(kCacheMagic);
        uint64_t key = 0, sum = 0;
        uint32_t count = 0;
        if (in.size() < at + 8 + 4 + 8 || std::memcmp(in.data(), kCacheMagic, sizeof(kCacheMagic)) != 0 ||
            !Take(in, &at, &key) || key != cacheKey || !Take(in, &at, &count) || count != kPrefetchCount)
            return Refuse();
        std::memcpy(&sum, in.data() + in.size() - 8, 8);
        if (Checksum(kChecksumStart, in.data(), in.size() - 8) != sum) return Refuse();
        const size_t end = in.size() - 8;
        std::vector<Bitmap> read(count);
        for (Bitmap& b : read) {
            int32_t v[5];
            for (int32_t& x : v)
                if (!Take(in, &at, &x)) return Free(read), Refuse();
            b.index = v[0], b.w = v[1], b.h = v[2], b.xoff = v[3], b.yoff = v[4];
            if (b.w < 0 || b.h < 0 || b.w > kMaxCachedSide || b.h > kMaxCachedSide) return Free(read), Refuse();
            const size_t n = size_t(b.w) * size_t(b.h);
            if (at > end || end - at < n) return Free(read), Refuse();
            if (n) {
                b.sdf = static_cast<unsigned char*>(std::malloc(n));  // freed as stb_truetype's own are
                std::memcpy(b.sdf, in.data() + at, n);
                at += n;
            }
        }
        if (at != end) return Free(read), Refuse();
        cached = std::move(read);
        return true;
    }
    bool Refuse() {
        Log::Info(cacheFile.string() + ": not the glyphs of this font; they are rasterised again");
        return false;
    }
    static void Free(std::vector<Bitmap>& bitmaps) {
        for (Bitmap& b : bitmaps)
            if (b.sdf) stbtt_FreeSDF(b.sdf, nullptr);
        bitmaps.clear();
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

void UIFont::SetCacheFolder(const std::filesystem::path& folder) { g_cacheFolder = folder; }

void UIFont::StartPrefetch() {
    Impl& impl = *impl_;
    if (!g_cacheFolder.empty()) {
        impl.cacheFile = g_cacheFolder / (std::filesystem::path(path_).stem().string() + ".glyphs");
        uint64_t key = Checksum(kChecksumStart, data_.data(), data_.size());
        for (int32_t v : {int32_t(kBakeSize), kSdfPad, 128, int32_t(kPrefetchFirst), int32_t(kPrefetchLast)})
            key = Checksum(key, &v, sizeof(v));
        impl.cacheKey = key;
        if (impl.ReadKept()) {
            fromCache_ = true;
            impl.ahead = std::make_unique<MadeAhead<Bitmap>>(
                kPrefetchCount, [&impl](size_t k) { return std::exchange(impl.cached[k], Bitmap{}); });
            return;
        }
        impl.kept.resize(kPrefetchCount);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    impl.ahead = std::make_unique<MadeAhead<Bitmap>>(kPrefetchCount, [this](size_t k) {
        Bitmap b = Rasterise(kPrefetchFirst + uint32_t(k));
        if (!impl_->cacheFile.empty()) impl_->Keep(k, b);
        return b;
    });
    impl.ahead->Start(cores > 1 ? std::min(cores - 1, 4u) : 0);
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
