// Tile footprints as rounded rectangles swept through a quarter-round bevel; the jelly as a superellipsoid.
#include "board/tiles/tile_meshes.h"

#include <cmath>
#include <vector>

namespace sq {
namespace {

constexpr float kPi = 3.14159265f;
constexpr int kArcSteps = 5;
constexpr int kBevelSteps = 4;
constexpr float kGap = 0.035f;     // between neighbouring tiles, so each reads as its own chunky block
constexpr float kBevel = 0.075f;   // radius of the rounded top edge

// Outline corners in order left-up, right-up, right-down, left-down. Grid left is local +x, grid up is -z.
struct Corner {
    float sx, sz;    // signs of the corner's x and z
    float angle0;    // start of its arc, radians in the xz plane
};
constexpr Corner kCorners[4] = {
    {+1, -1, 0.0f},         // left-up: from +x round to -z
    {-1, -1, -0.5f * kPi},  // right-up: from -z round to -x
    {-1, +1, kPi},          // right-down: from -x round to +z
    {+1, +1, 0.5f * kPi},   // left-down: from +z round to +x
};

struct RingPoint {
    Vec2 p;    // x, z
    Vec2 dir;  // outward direction
};

// A rounded rectangle shrunk by `inset`, as 4 * (kArcSteps + 1) points with outward directions.
std::vector<RingPoint> Ring(float half, const std::array<float, 4>& radii, float inset) {
    std::vector<RingPoint> out;
    out.reserve(4 * (kArcSteps + 1));
    const float h = half - inset;
    for (int c = 0; c < 4; ++c) {
        const float r = std::max(radii[size_t(c)] - inset, 0.0f);
        const Vec2 centre(kCorners[c].sx * (h - r), kCorners[c].sz * (h - r));
        for (int i = 0; i <= kArcSteps; ++i) {
            // Arcs run against the usual sense so the points go around in one direction.
            const float a = kCorners[c].angle0 - (float(i) / kArcSteps) * 0.5f * kPi;
            const Vec2 dir(std::cos(a), std::sin(a));
            out.push_back({centre + dir * r, dir});
        }
    }
    return out;
}

Vec2 CellUv(Vec2 xz, float size) { return {0.5f - xz.x / size, 0.5f + xz.y / size}; }

void Strip(MeshData& m, uint32_t a0, uint32_t b0, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t j = (i + 1) % n;
        m.AddTriangle(a0 + i, b0 + i, b0 + j);
        m.AddTriangle(a0 + i, b0 + j, a0 + j);
    }
}

}  // namespace

std::array<float, 4> TileCornerRadii(TileShape shape, float size) {
    const float small = 0.1f * size, big = 0.32f * size;
    // left-up, right-up, right-down, left-down
    switch (shape) {
        case TileShape::tileM: return {small, small, small, small};
        case TileShape::tileU: return {big, big, small, small};
        case TileShape::tileD: return {small, small, big, big};
        case TileShape::tileL: return {big, small, small, big};
        case TileShape::tileR: return {small, big, big, small};
        case TileShape::tileUL: return {big, small, small, small};
        case TileShape::tileUR: return {small, big, small, small};
        case TileShape::tileDL: return {small, small, small, big};
        case TileShape::tileDR: return {small, small, big, small};
    }
    return {small, small, small, small};
}

MeshData BuildTileTopMesh(TileShape shape, float size) {
    MeshData m;
    const float half = 0.5f * size - 0.5f * kGap;
    const auto radii = TileCornerRadii(shape, size);
    const float bevel = kBevel * size;

    // Flat top: a fan around the centre.
    const uint32_t centre = m.AddVertex({Vec3(0, kTileTopY, 0), Vec3(0, 1, 0), CellUv({0, 0}, size), Vec4(1)});
    const auto top = Ring(half, radii, bevel);
    const auto n = uint32_t(top.size());
    const uint32_t first = uint32_t(m.vertices.size());
    for (const auto& rp : top)
        m.AddVertex({Vec3(rp.p.x, kTileTopY, rp.p.y), Vec3(0, 1, 0), CellUv(rp.p, size), Vec4(1)});
    for (uint32_t i = 0; i < n; ++i) m.AddTriangle(centre, first + i, first + (i + 1) % n);

    // Bevel: a quarter round from the top down to the sides, darkening a touch as it turns.
    uint32_t prev = first;
    for (int k = 1; k <= kBevelSteps; ++k) {
        const float phi = (float(k) / kBevelSteps) * 0.5f * kPi;
        const float inset = bevel * (1.0f - std::sin(phi));
        const float y = kTileTopY - bevel + bevel * std::cos(phi);
        const auto ring = Ring(half, radii, inset);
        const uint32_t base = uint32_t(m.vertices.size());
        const float shade = 1.0f - 0.12f * float(k) / kBevelSteps;
        for (const auto& rp : ring) {
            const Vec3 normal = glm::normalize(Vec3(rp.dir.x * std::sin(phi), std::cos(phi), rp.dir.y * std::sin(phi)));
            m.AddVertex({Vec3(rp.p.x, y, rp.p.y), normal, CellUv(rp.p, size), Vec4(shade, shade, shade, 1)});
        }
        Strip(m, prev, base, n);
        prev = base;
    }
    m.FixWinding();
    return m;
}

MeshData BuildTileBodyMesh(TileShape shape, float size) {
    MeshData m;
    const float half = 0.5f * size - 0.5f * kGap;
    const auto radii = TileCornerRadii(shape, size);
    const float y0 = kTileTopY - kBevel * size;
    const auto ring = Ring(half, radii, 0);
    const auto n = uint32_t(ring.size());
    constexpr int kRows = 4;
    uint32_t prev = 0;
    for (int k = 0; k <= kRows; ++k) {
        const float t = float(k) / kRows;
        const float y = y0 + (kTileBottomY - y0) * t;
        const float shade = 1.0f - 0.45f * t * t;  // darker toward the bottom, like light that doesn't reach
        const uint32_t base = uint32_t(m.vertices.size());
        for (const auto& rp : ring)
            m.AddVertex({Vec3(rp.p.x, y, rp.p.y), Vec3(rp.dir.x, 0, rp.dir.y), Vec2(0, t), Vec4(shade, shade, shade, 1)});
        if (k > 0) Strip(m, prev, base, n);
        prev = base;
    }
    // A bottom cap, so a tile shrinking away never shows its inside.
    const uint32_t bottom = m.AddVertex({Vec3(0, kTileBottomY, 0), Vec3(0, -1, 0), Vec2(0.5f), Vec4(0.5f)});
    const uint32_t capFirst = uint32_t(m.vertices.size());
    for (const auto& rp : ring) m.AddVertex({Vec3(rp.p.x, kTileBottomY, rp.p.y), Vec3(0, -1, 0), Vec2(0.5f), Vec4(0.5f)});
    for (uint32_t i = 0; i < n; ++i) m.AddTriangle(bottom, capFirst + i, capFirst + (i + 1) % n);
    m.FixWinding();
    return m;
}

MeshData BuildShadowQuad(float h, float y) {
    MeshData m;
    const Vec3 up(0, 1, 0);
    m.AddVertex({Vec3(-h, y, -h), up, Vec2(0, 0), Vec4(1)});
    m.AddVertex({Vec3(h, y, -h), up, Vec2(1, 0), Vec4(1)});
    m.AddVertex({Vec3(h, y, h), up, Vec2(1, 1), Vec4(1)});
    m.AddVertex({Vec3(-h, y, h), up, Vec2(0, 1), Vec4(1)});
    m.AddTriangle(0, 1, 2);
    m.AddTriangle(0, 2, 3);
    m.FixWinding();
    return m;
}

MeshData BuildJellyMesh(int subdivisions, float halfWidth, float roundness, float taper) {
    MeshData m;
    const int s = std::max(subdivisions, 2);
    const float k = std::max(roundness, 2.0f);
    const Vec3 scale(halfWidth, 0.5f * kJellyHeight, halfWidth);
    // Six faces of a cube, each a grid pushed out onto the superellipsoid |x|^k + |y|^k + |z|^k = 1.
    const Vec3 axes[6][3] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& face : axes) {
        const auto base = uint32_t(m.vertices.size());
        for (int j = 0; j <= s; ++j) {
            for (int i = 0; i <= s; ++i) {
                // Spread the grid toward the edges a little (tan mapping) so the rounded rims get more vertices.
                const float a = std::tan((float(i) / s * 2 - 1) * 0.25f * kPi);
                const float b = std::tan((float(j) / s * 2 - 1) * 0.25f * kPi);
                const Vec3 cube = face[0] + face[1] * a + face[2] * b;
                const float len = std::pow(std::pow(std::abs(cube.x), k) + std::pow(std::abs(cube.y), k) +
                                               std::pow(std::abs(cube.z), k),
                                           1.0f / k);
                const Vec3 q = cube / len;
                Vec3 grad(std::copysign(std::pow(std::abs(q.x), k - 1), q.x),
                          std::copysign(std::pow(std::abs(q.y), k - 1), q.y),
                          std::copysign(std::pow(std::abs(q.z), k - 1), q.z));
                grad /= scale;
                Vec3 p = q * scale + Vec3(0, 0.5f * kJellyHeight - 0.5f, 0);
                // Narrower toward the top: x and z shrink with height; the normal tips up to match.
                const float h = q.y * 0.5f + 0.5f;
                const float w = 1.0f - taper * h;
                p.x *= w;
                p.z *= w;
                Vec3 n(grad.x / w, grad.y, grad.z / w);
                n.y += taper * 0.5f * (std::abs(p.x * n.x) + std::abs(p.z * n.z)) / std::max(w * halfWidth, 1e-3f);
                m.AddVertex({p, glm::normalize(n), Vec2(float(i) / s, float(j) / s), Vec4(1)});
            }
        }
        for (int j = 0; j < s; ++j) {
            for (int i = 0; i < s; ++i) {
                const uint32_t v00 = base + uint32_t(j * (s + 1) + i);
                const uint32_t v10 = v00 + 1, v01 = v00 + uint32_t(s + 1), v11 = v01 + 1;
                m.AddTriangle(v00, v10, v11);
                m.AddTriangle(v00, v11, v01);
            }
        }
    }
    m.FixWinding();
    return m;
}

}  // namespace sq
