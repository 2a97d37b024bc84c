// Shelf packing of sprites and glyphs into the UI atlas.
#include "platform/ui/ui_atlas.h"

#include <algorithm>
#include <cstring>

#include "platform/base/files.h"
#include "platform/base/log.h"

namespace sq {

namespace {

// w x h RGBA pixels with their edges repeated pad pixels outward.
std::vector<uint8_t> Padded(const uint8_t* rgba, int w, int h, int pad) {
    // Clamping the source position repeats the nearest edge pixel: with w = 2 and pad = 1, output
    // columns 0 to 3 read source columns 0, 0, 1, 1. Corners repeat the corner pixel. Both w and h
    // must be at least 1.
    const int fw = w + 2 * pad, fh = h + 2 * pad;
    std::vector<uint8_t> out(size_t(fw) * size_t(fh) * 4);
    for (int dy = 0; dy < fh; ++dy) {
        const int sy = std::clamp(dy - pad, 0, h - 1);
        for (int dx = 0; dx < fw; ++dx) {
            const int sx = std::clamp(dx - pad, 0, w - 1);
            std::memcpy(&out[(size_t(dy) * size_t(fw) + size_t(dx)) * 4], rgba + (size_t(sy) * size_t(w) + size_t(sx)) * 4,
                        4);
        }
    }
    return out;
}

// Colour stays 255 and only alpha varies. BlitMask and Redraw both expand masks here, so a redrawn
// glyph matches its first upload.
std::vector<uint8_t> FromMask(const uint8_t* alpha, size_t count) {
    std::vector<uint8_t> rgba(count * 4, 255);
    for (size_t i = 0; i < count; ++i) rgba[i * 4 + 3] = alpha[i];
    return rgba;
}

}  // namespace

// The skyline starts as one full-width span at row 0, so the white block lands in the top-left
// corner. whiteUv_ points at its middle, 4 pixels in, so filtering around that point reads only
// white.
UIAtlas::UIAtlas(int size) : size_(size), skyline_{{0, 0, size}} {
    const std::vector<uint8_t> white(8 * 8, 255);
    int x = 0, y = 0;
    Allocate(8, 8, 0, &x, &y);
    BlitMask(x, y, 8, 8, white.data(), 0);
    whiteUv_ = {(x + 4.0f) / float(size), (y + 4.0f) / float(size)};
}

// Skyline packing: each region goes where its bottom edge ends highest, leftmost on ties. Shelves lost the
// room beside short items in a tall row and refused sprites with most of the atlas still empty.
bool UIAtlas::Allocate(int w, int h, int pad, int* x, int* y) {
    // On success x and y get the corner inside the pad; on failure neither they nor the skyline
    // change.
    const int size = size_;
    const int fw = w + 2 * pad, fh = h + 2 * pad;
    if (w <= 0 || h <= 0 || fw > size || fh > size) return false;
    size_t best = skyline_.size();
    // Starting at size + 1 lets a region ending exactly on the last row still win.
    int bestTop = 0, bestBottom = size + 1;
    for (size_t i = 0; i < skyline_.size() && skyline_[i].x + fw <= size; ++i) {
        int top = 0;
        // The region must clear the lowest-reaching span under its whole width, so the largest y
        // counts.
        for (size_t j = i; j < skyline_.size() && skyline_[j].x < skyline_[i].x + fw; ++j)
            top = std::max(top, skyline_[j].y);
        // The strict comparison keeps the leftmost of equals. With spans {0,10,20} and {20,0,44},
        // a 12 x 12 region would end at row 22 in the first and row 12 in the second, so it goes
        // to x = 20.
        if (top + fh < bestBottom) {
            best = i;
            bestTop = top;
            bestBottom = top + fh;
        }
    }
    if (best == skyline_.size() || bestBottom > size) return false;
    const int left = skyline_[best].x, right = left + fw;
    // The new span goes in front of the one it starts on, keeping the list sorted by x; until the
    // trim below the two overlap. In the example, {20,12,12} precedes {20,0,44}, which is then cut
    // to {32,0,32}.
    skyline_.insert(skyline_.begin() + std::ptrdiff_t(best), Span{left, bestBottom, fw});
    // Trim the spans the new region covers.
    for (size_t j = best + 1; j < skyline_.size() && skyline_[j].x < right;) {
        Span& s = skyline_[j];
        if (s.x + s.w <= right) {
            skyline_.erase(skyline_.begin() + std::ptrdiff_t(j));
            continue;
        }
        s.w -= right - s.x;
        s.x = right;
        break;
    }
    // Neighbours at equal height become one span. j stays put after a merge, so a run of three or
    // more also collapses into one.
    for (size_t j = 0; j + 1 < skyline_.size();) {
        if (skyline_[j].y == skyline_[j + 1].y) {
            skyline_[j].w += skyline_[j + 1].w;
            skyline_.erase(skyline_.begin() + std::ptrdiff_t(j + 1));
        } else {
            ++j;
        }
    }
    *x = left + pad;
    *y = bestTop + pad;
    return true;
}

// x and y are the corner inside the pad, as Allocate returns them; nothing here checks that the
// space was reserved. Touch must run before the blit is stored, because it raises version_ and the
// blit has to carry the new number for PutChangesSince to find it.
void UIAtlas::Place(int x, int y, int w, int h, int pad, const uint8_t* rgba, Region region) {
    if (w <= 0 || h <= 0) return;
    Reach(y + h + pad);
    Touch(y - pad, y + h + pad);
    blits_.push_back({version_, x - pad, y - pad, w + 2 * pad, h + 2 * pad, Padded(rgba, w, h, pad)});
    region.x = x, region.y = y, region.w = w, region.h = h, region.pad = pad;
    regions_.push_back(std::move(region));
}

// Negative sizes count as zero, so nothing is copied and Place returns without recording a region.
void UIAtlas::Blit(int x, int y, int w, int h, const uint8_t* rgba, int pad) {
    Region r{};
    r.rgba.assign(rgba, rgba + size_t(std::max(w, 0)) * size_t(std::max(h, 0)) * 4);
    Place(x, y, w, h, pad, rgba, std::move(r));
}

// The region keeps one byte per pixel, while the expanded RGBA lives only for the call to Place.
void UIAtlas::BlitMask(int x, int y, int w, int h, const uint8_t* alpha, int pad) {
    Region r{};
    const size_t count = size_t(std::max(w, 0)) * size_t(std::max(h, 0));
    r.mask.assign(alpha, alpha + count);
    Place(x, y, w, h, pad, FromMask(alpha, count).data(), std::move(r));
}

// The packed area reaches down to the lowest region, in steps of kRowStep; the rows below are transparent and
// never uploaded.
void UIAtlas::Reach(int bottom) {
    // The row count only grows: a bottom of 70 rounds up to 128, capped at the atlas size.
    bottom = std::min(size_, bottom);
    if (bottom <= rows_) return;
    rows_ = std::min(size_, (bottom + kRowStep - 1) / kRowStep * kRowStep);
}

// The check comes before any put, so a refusal leaves the target untouched. After a drop at
// version 5, since = 5 still works but since = 4 needs a Redraw.
bool UIAtlas::PutChangesSince(uint32_t since, const Put& put) const {
    if (since < droppedThrough_) return false;
    for (const Blitted& b : blits_)
        if (b.version > since) put(b.x, b.y, b.w, b.h, b.rgba.data());
    return true;
}

// Call it once the pending blits are uploaded; a reader still behind version_ must then use
// Redraw. regions_ is untouched, so redrawing still works.
void UIAtlas::DropChanges() {
    blits_.clear();
    blits_.shrink_to_fit();
    droppedThrough_ = version_;
}

// Regions go out in the order they were placed, each from the first source it has: file, painter,
// mask, then kept pixels.
void UIAtlas::Redraw(const Put& put) const {
    for (const Region& r : regions_) {
        std::vector<uint8_t> rgba;
        if (!r.file.empty()) {
            std::string error;
            auto image = LoadPng(AssetPath(r.file), &error);
            // Sprites already handed out hold fixed corners, so a file whose size changed cannot
            // go into the old place.
            if (image && image->width == r.w && image->height == r.h) rgba = std::move(image->pixels);
            else Log::Error("UI sprite " + r.file + " could not be read again for a new context: " +
                            (image ? "its size changed" : error));
        } else if (r.draw) {
            Image image = r.draw();
            if (image.width == r.w && image.height == r.h) rgba = std::move(image.pixels);
        } else if (!r.mask.empty()) {
            rgba = FromMask(r.mask.data(), r.mask.size());
        } else {
            rgba = r.rgba;
        }
        // A source that failed still puts its rectangle, as transparent pixels.
        if (rgba.empty()) rgba.assign(size_t(r.w) * size_t(r.h) * 4, 0);
        put(r.x - r.pad, r.y - r.pad, r.w + 2 * r.pad, r.h + 2 * r.pad, Padded(rgba.data(), r.w, r.h, r.pad).data());
    }
}

// Built from regions_ rather than pending blits, so DropChanges does not affect it; files are read
// and painters run again. Pixels outside the packed rows are clipped.
Image UIAtlas::Picture() const {
    Image image(size_, rows_);
    Redraw([&](int x, int y, int w, int h, const uint8_t* rgba) {
        for (int dy = 0; dy < h; ++dy) {
            if (y + dy < 0 || y + dy >= rows_) continue;
            for (int dx = 0; dx < w; ++dx)
                if (x + dx >= 0 && x + dx < size_)
                    std::memcpy(image.At(x + dx, y + dy), rgba + (size_t(dy) * size_t(w) + size_t(dx)) * 4, 4);
        }
    });
    return image;
}

// Counts pixel bytes only, not spare vector capacity or what a painter captures.
size_t UIAtlas::heldBytes() const {
    size_t n = 0;
    for (const Region& r : regions_) n += r.rgba.size() + r.mask.size();
    for (const Blitted& b : blits_) n += b.rgba.size();
    return n;
}

size_t UIAtlas::copiedBytes() const {
    size_t n = 0;
    for (const Region& r : regions_) n += r.rgba.size();
    return n;
}

// Once kChangesKept entries are held, the oldest makes room for the new one.
void UIAtlas::Touch(int top, int bottom) {
    ++version_;
    if (changes_.size() == kChangesKept) changes_.erase(changes_.begin());
    changes_.push_back({version_, std::max(top, 0), std::min(bottom, size_)});
}

// The range starts out empty (top = size_, bottom = 0) and stays so when nothing changed or the
// answer is false, so check the result before using the rows.
bool UIAtlas::ChangedRowsSince(uint32_t since, int* top, int* bottom) const {
    *top = size_;
    *bottom = 0;
    if (since >= version_) return true;
    // Versions go up by one per change: the kept list reaches back far enough when it holds since + 1.
    if (changes_.empty() || changes_.front().version > since + 1) return false;
    // After 70 changes version_ is 71 and versions 8 to 71 are kept: since = 7 is answered, since
    // = 6 is not. The result is one range spanning all newer changes, including untouched rows
    // between them.
    for (const Change& c : changes_) {
        if (c.version <= since) continue;
        *top = std::min(*top, c.top);
        *bottom = std::max(*bottom, c.bottom);
    }
    return true;
}

// Each sprite is its own allocation, so returned pointers stay valid while sprites_ grows.
const Sprite* UIAtlas::FindSprite(const std::string& name) const {
    for (const auto& s : sprites_)
        if (s->name == name) return s.get();
    return nullptr;
}

// A region is recorded only after Allocate succeeds, so a refused sprite leaves no trace. An empty
// picture is refused with the same message.
const Sprite* UIAtlas::Packed(const std::string& name, int w, int h, int pad, Vec4 border, const uint8_t* rgba,
                              Region region) {
    int x = 0, y = 0;
    if (w <= 0 || h <= 0 || !Allocate(w, h, pad, &x, &y)) {
        Log::Error(name + ": the UI atlas is full; the sprite is left out");
        return nullptr;
    }
    Place(x, y, w, h, pad, rgba, std::move(region));
    auto s = std::make_unique<Sprite>();
    s->name = name;
    float n = float(size_);
    // The corners leave out the pad: x = 10 and w = 32 in a 1024 atlas give u from 10/1024 to
    // 42/1024.
    s->uvMin = {x / n, y / n};
    s->uvMax = {(x + w) / n, (y + h) / n};
    s->size = {float(w), float(h)};
    s->border = border;
    sprites_.push_back(std::move(s));
    return sprites_.back().get();
}

// A name already present wins: the new picture and border are ignored.
const Sprite* UIAtlas::AddSprite(const std::string& name, const Image& image, Vec4 border) {
    if (const Sprite* s = FindSprite(name)) return s;
    Region r{};
    if (!image.empty()) r.rgba = image.pixels;
    return Packed(name, image.width, image.height, 2, border, image.pixels.data(), std::move(r));
}

// The painter runs now and again on each Redraw, so whatever it captures must live as long as the
// atlas. It must return the same size each time, or its region is redrawn transparent.
const Sprite* UIAtlas::AddSprite(const std::string& name, const std::function<Image()>& draw, Vec4 border) {
    if (const Sprite* s = FindSprite(name)) return s;
    const Image image = draw();
    Region r{};
    r.draw = draw;
    return Packed(name, image.width, image.height, 2, border, image.pixels.data(), std::move(r));
}

const Sprite* UIAtlas::LoadSprite(const std::string& relativePath, Vec4 border) {
    if (const Sprite* s = FindSprite(relativePath)) return s;
    // A path that failed to load is not tried or logged again.
    if (std::find(failed_.begin(), failed_.end(), relativePath) != failed_.end()) return nullptr;
    std::string error;
    auto image = LoadPng(AssetPath(relativePath), &error);
    if (!image) {
        Log::Error("UI sprite missing: " + error);
        failed_.push_back(relativePath);
        return nullptr;
    }
    Region r{};
    r.file = relativePath;
    return Packed(relativePath, image->width, image->height, 2, border, image->pixels.data(), std::move(r));
}

}  // namespace sq
