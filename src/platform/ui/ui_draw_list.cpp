// Quad batching for the UI.
#include "platform/ui/ui_draw_list.h"

#include <algorithm>
#include <cmath>

namespace sq {

// Collects textured quads as four vertices each and groups consecutive ones into batches. A frame
// starts with Clear, which keeps the buffers' capacity; AddQuad then extends the last batch while
// the texture stays the same. Draw order is therefore call order.
void UIDrawList::Clear() {
    vertices_.clear();
    batches_.clear();
    elementStarted_ = false;
}

void UIDrawList::Reserve(size_t quads) {
    vertices_.reserve(quads * 4);
    batches_.reserve(std::max<size_t>(64, quads));
}

uint32_t UIDrawList::PackColor(Rgba c) {
    auto b = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

void UIDrawList::AddQuad(const Rect2& r, Vec2 uv0, Vec2 uv1, Rgba color, UIQuadMode mode, uint32_t texture) {
    bool split = batches_.empty() || batches_.back().texture != texture || (perElement_ && elementStarted_);
    elementStarted_ = false;
    // Must run before the vertices are appended, since quadCount() is derived from them: after
    // three quads of texture 0, texture 5 opens {5, 3, 0}.
    if (split) batches_.push_back({texture, uint32_t(quadCount()), 0});
    ++batches_.back().quadCount;
    uint32_t c = PackColor(color);
    float m = float(int32_t(mode));
    // Bottom-left, bottom-right, top-right, top-left; v grows downward in the atlas.
    vertices_.push_back({r.min.x, r.min.y, uv0.x, uv1.y, c, m});
    vertices_.push_back({r.max.x, r.min.y, uv1.x, uv1.y, c, m});
    vertices_.push_back({r.max.x, r.max.y, uv1.x, uv0.y, c, m});
    vertices_.push_back({r.min.x, r.max.y, uv0.x, uv0.y, c, m});
}

}  // namespace sq
