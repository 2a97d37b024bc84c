// Shared value types: grid cells, vectors, colours and designer curves.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sq {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// A grid cell or a unit move direction.
struct Int2 {
    int32_t x = 0;
    int32_t y = 0;
    constexpr Int2() = default;
    constexpr Int2(int32_t x_, int32_t y_) : x(x_), y(y_) {}
    constexpr Int2 operator+(Int2 o) const { return {x + o.x, y + o.y}; }
    constexpr Int2 operator-(Int2 o) const { return {x - o.x, y - o.y}; }
    constexpr Int2 operator-() const { return {-x, -y}; }
    constexpr Int2 operator*(int32_t k) const { return {x * k, y * k}; }
    constexpr bool operator==(const Int2&) const = default;
};

struct Int2Hash {
    size_t operator()(Int2 v) const noexcept {
        // Each coordinate goes through uint32_t first, so a negative y cannot sign-extend over x's
        // half: {1, -1} packs to 0x00000001ffffffff. Distinct cells therefore get distinct 64-bit
        // keys.
        return std::hash<uint64_t>{}((uint64_t(uint32_t(v.x)) << 32) | uint32_t(v.y));
    }
};

// A colour as four floats in 0..1.
struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Rgba&) const = default;
    Vec4 ToVec4() const { return {r, g, b, a}; }
    static Rgba FromHex(uint32_t rgb, float alpha = 1.0f) {
        // Red is in bits 16 to 23 and higher bits are ignored: 0xff8000 gives r 1, g 128/255
        // (about 0.502), b 0.
        return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, alpha};
    }
};

// A designer-set float curve: piecewise-linear or smooth through keys, evaluated at t.
class Curve {
public:
    struct Key { float t; float value; };
    Curve() = default;
    // Keys are kept as given, neither sorted nor checked; Evaluate relies on their rising t.
    Curve(std::initializer_list<Key> keys, bool smooth = true) : keys_(keys), smooth_(smooth) {}
    static Curve Linear(float v0 = 0, float v1 = 1) { return Curve({{0, v0}, {1, v1}}, false); }
    static Curve EaseInOut(float v0 = 0, float v1 = 1) { return Curve({{0, v0}, {1, v1}}, true); }
    // With a single key, Evaluate returns v for every t.
    static Curve Constant(float v) { return Curve({{0, v}}, false); }
    float Evaluate(float t) const;
    bool empty() const { return keys_.empty(); }
    const std::vector<Key>& keys() const { return keys_; }

private:
    std::vector<Key> keys_;
    bool smooth_ = true;
};

inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// t is not clamped, so values outside 0..1 extrapolate: Lerp(2, 4, 1.5) is 5.
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// The slope is zero at u 0 and 1, so smooth segments meet without a kink. u must already be in
// 0..1: 2 would give -4.
inline float SmoothStep01(float u) { return u * u * (3 - 2 * u); }

}  // namespace sq
