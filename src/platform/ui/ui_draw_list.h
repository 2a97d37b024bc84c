// The UI's frame of quads in screen pixels, grouped into batches that share a texture and a clip.
// Building reuses its buffers, so a settled UI adds quads without allocating.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/base/math.h"
#include "platform/ui/ui_geometry.h"

namespace sq {

struct UIVertex {
    float x, y;
    float u, v;
    uint32_t color;  // r | g << 8 | b << 16 | a << 24
    float mode;      // 0 sprite, 1 distance-field glyph, 2 soft distance-field glyph (shadows)
};

enum class UIQuadMode : int32_t { Sprite = 0, Glyph = 1, SoftGlyph = 2 };

class UIDrawList {
public:
    struct Batch {
        uint32_t texture;  // 0: the UI atlas
        uint32_t firstQuad;
        uint32_t quadCount;
    };

    void Clear();
    void Reserve(size_t quads);
    // The plain way, for comparison: every element starts its own batch.
    void SetOneBatchPerElement(bool on) { perElement_ = on; }
    void BeginElement() { elementStarted_ = true; }
    // A quad from screen rectangle r with atlas corners uvTopLeft/uvBottomRight.
    void AddQuad(const Rect2& r, Vec2 uvTopLeft, Vec2 uvBottomRight, Rgba color, UIQuadMode mode, uint32_t texture = 0);

    const std::vector<UIVertex>& vertices() const { return vertices_; }
    const std::vector<Batch>& batches() const { return batches_; }
    size_t quadCount() const { return vertices_.size() / 4; }

    static uint32_t PackColor(Rgba c);

private:
    std::vector<UIVertex> vertices_;
    std::vector<Batch> batches_;
    bool perElement_ = false;
    bool elementStarted_ = false;
};

}  // namespace sq
