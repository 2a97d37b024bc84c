// Shelf packing of sprites and glyphs into the UI atlas.
#include "platform/ui/ui_atlas.h"

#include <algorithm>
#include <cstring>

#include "platform/base/files.h"
#include "platform/base/log.h"

namespace sq {

UIAtlas::UIAtlas(int size) : image_(size, size) {
    std::vector<uint8_t> white(8 * 8 * 4, 255);
    int x = 0, y = 0;
    Allocate(8, 8, 0, &x, &y);
    Blit(x, y, 8, 8, white.data(), 0);
    whiteUv_ = {(x + 4.0f) / float(size), (y + 4.0f) / float(size)};
}

bool UIAtlas::Allocate(int w, int h, int pad, int* x, int* y) {
    const int size = image_.width;
    int fw = w + 2 * pad, fh = h + 2 * pad;
    if (fw > size || fh > size) return false;
    if (shelfX_ + fw > size) {
        shelfY_ += shelfH_;
        shelfX_ = 0;
        shelfH_ = 0;
    }
    if (shelfY_ + fh > size) return false;
    *x = shelfX_ + pad;
    *y = shelfY_ + pad;
    shelfX_ += fw;
    shelfH_ = std::max(shelfH_, fh);
    return true;
}

void UIAtlas::Blit(int x, int y, int w, int h, const uint8_t* rgba, int pad) {
    for (int dy = -pad; dy < h + pad; ++dy) {
        int sy = std::clamp(dy, 0, h - 1);
        for (int dx = -pad; dx < w + pad; ++dx) {
            int sx = std::clamp(dx, 0, w - 1);
            std::memcpy(image_.At(x + dx, y + dy), rgba + (size_t(sy) * size_t(w) + size_t(sx)) * 4, 4);
        }
    }
    Touch();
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
    float n = float(image_.width);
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
