// Shelf packing of sprites and glyphs into the UI atlas.
#include "platform/ui/ui_atlas.h"

#include <algorithm>
#include <cstring>

#include "platform/base/files.h"
#include "platform/base/log.h"

namespace sq {

UIAtlas::UIAtlas(int size) : size_(size), skyline_{{0, 0, size}} {
    image_.width = size;
    std::vector<uint8_t> white(8 * 8 * 4, 255);
    int x = 0, y = 0;
    Allocate(8, 8, 0, &x, &y);
    Blit(x, y, 8, 8, white.data(), 0);
    whiteUv_ = {(x + 4.0f) / float(size), (y + 4.0f) / float(size)};
}

// Skyline packing: each region goes where its bottom edge ends highest, leftmost on ties. Shelves lost the
// room beside short items in a tall row and refused sprites with most of the atlas still empty.
bool UIAtlas::Allocate(int w, int h, int pad, int* x, int* y) {
    const int size = size_;
    const int fw = w + 2 * pad, fh = h + 2 * pad;
    if (w <= 0 || h <= 0 || fw > size || fh > size) return false;
    size_t best = skyline_.size();
    int bestTop = 0, bestBottom = size + 1;
    for (size_t i = 0; i < skyline_.size() && skyline_[i].x + fw <= size; ++i) {
        int top = 0;
        for (size_t j = i; j < skyline_.size() && skyline_[j].x < skyline_[i].x + fw; ++j)
            top = std::max(top, skyline_[j].y);
        if (top + fh < bestBottom) {
            best = i;
            bestTop = top;
            bestBottom = top + fh;
        }
    }
    if (best == skyline_.size() || bestBottom > size) return false;
    const int left = skyline_[best].x, right = left + fw;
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

void UIAtlas::Blit(int x, int y, int w, int h, const uint8_t* rgba, int pad) {
    Reach(y + h + pad);
    for (int dy = -pad; dy < h + pad; ++dy) {
        int sy = std::clamp(dy, 0, h - 1);
        for (int dx = -pad; dx < w + pad; ++dx) {
            int sx = std::clamp(dx, 0, w - 1);
            std::memcpy(image_.At(x + dx, y + dy), rgba + (size_t(sy) * size_t(w) + size_t(sx)) * 4, 4);
        }
    }
    Touch(y - pad, y + h + pad);
}

// The picture holds the rows down to the lowest region, in steps of kRowStep; the rows below are transparent and
// never uploaded, so a half-empty atlas keeps half the memory.
void UIAtlas::Reach(int bottom) {
    bottom = std::min(size_, bottom);
    if (bottom <= image_.height) return;
    const int rows = std::min(size_, (bottom + kRowStep - 1) / kRowStep * kRowStep);
    image_.pixels.resize(size_t(rows) * size_t(size_) * 4, 0);
    image_.height = rows;
}

void UIAtlas::Touch(int top, int bottom) {
    ++version_;
    if (changes_.size() == kChangesKept) changes_.erase(changes_.begin());
    changes_.push_back({version_, std::max(top, 0), std::min(bottom, size_)});
}

bool UIAtlas::ChangedRowsSince(uint32_t since, int* top, int* bottom) const {
    *top = size_;
    *bottom = 0;
    if (since >= version_) return true;
    // Versions go up by one per change: the kept list reaches back far enough when it holds since + 1.
    if (changes_.empty() || changes_.front().version > since + 1) return false;
    for (const Change& c : changes_) {
        if (c.version <= since) continue;
        *top = std::min(*top, c.top);
        *bottom = std::max(*bottom, c.bottom);
    }
    return true;
}

const Sprite* UIAtlas::FindSprite(const std::string& name) const {
    for (const auto& s : sprites_)
        if (s->name == name) return s.get();
    return nullptr;
}

const Sprite* UIAtlas::AddSprite(const std::string& name, const Image& image, Vec4 border) {
    if (const Sprite* s = FindSprite(name)) return s;
    int x = 0, y = 0;
    const int pad = 2;
    if (image.empty() || !Allocate(image.width, image.height, pad, &x, &y)) {
        Log::Error(name + ": the UI atlas is full; the sprite is left out");
        return nullptr;
    }
    Blit(x, y, image.width, image.height, image.pixels.data(), pad);
    auto s = std::make_unique<Sprite>();
    s->name = name;
    float n = float(size_);
    s->uvMin = {x / n, y / n};
    s->uvMax = {(x + image.width) / n, (y + image.height) / n};
    s->size = {float(image.width), float(image.height)};
    s->border = border;
    sprites_.push_back(std::move(s));
    return sprites_.back().get();
}

const Sprite* UIAtlas::LoadSprite(const std::string& relativePath, Vec4 border) {
    if (const Sprite* s = FindSprite(relativePath)) return s;
    if (std::find(failed_.begin(), failed_.end(), relativePath) != failed_.end()) return nullptr;
    std::string error;
    auto image = LoadPng(AssetPath(relativePath), &error);
    if (!image) {
        Log::Error("UI sprite missing: " + error);
        failed_.push_back(relativePath);
        return nullptr;
    }
    return AddSprite(relativePath, *image, border);
}

}  // namespace sq
