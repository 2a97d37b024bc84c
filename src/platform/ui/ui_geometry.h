// Plain 2D geometry of the UI: axis-aligned rectangles and the scale-and-offset maps between UI spaces.
#pragma once
#include "platform/base/math.h"

namespace sq {

// An axis-aligned rectangle, y up.
struct Rect2 {
    Vec2 min{0, 0};
    Vec2 max{0, 0};
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
    bool operator==(const Rect2&) const = default;
};

// x -> x * scale + offset. UI elements only scale (no rotation), so this is all a UI transform needs.
struct Affine2 {
    Vec2 scale{1, 1};
    Vec2 offset{0, 0};
    Vec2 Apply(Vec2 p) const { return p * scale + offset; }
    Rect2 Apply(const Rect2& r) const {
        Vec2 a = Apply(r.min), b = Apply(r.max);
        return {glm::min(a, b), glm::max(a, b)};
    }
    // this after inner: x -> this(inner(x)).
    Affine2 After(const Affine2& inner) const { return {inner.scale * scale, inner.offset * scale + offset}; }
    // Scaling by s about the point p.
    static Affine2 ScaleAbout(Vec2 p, Vec2 s) { return {s, p * (Vec2(1, 1) - s)}; }
};

}  // namespace sq
