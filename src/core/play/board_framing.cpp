// The board's framing: bisection on the camera distance, and on the sideways and upward shifts that centre
// the projected box in the free area (each shift moves one screen axis only, so they are found apart).
#include "core/play/board_framing.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sq {
namespace {

struct Basis {
    Vec3 right, up, forward;
};

Basis BasisFor(Vec3 forward) {
    Basis b;
    b.forward = glm::normalize(forward);
    Vec3 r = glm::cross(Vec3(0, 1, 0), b.forward);  // left-handed: right = up x forward
    if (glm::dot(r, r) < 1e-8f) r = glm::cross(Vec3(0, 0, 1), b.forward);
    b.right = glm::normalize(r);
    b.up = glm::cross(b.forward, b.right);
    return b;
}

// The box's corners in the camera's axes, relative to the box centre.
struct Corners {
    std::array<Vec3, 8> p;  // x along right, y along up, z along forward
};

Corners CornersOf(Vec3 lo, Vec3 hi, const Basis& b) {
    Corners c;
    const Vec3 centre = (lo + hi) * 0.5f;
    for (int i = 0; i < 8; ++i) {
        const Vec3 v = Vec3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z) - centre;
        c.p[i] = {glm::dot(v, b.right), glm::dot(v, b.up), glm::dot(v, b.forward)};
    }
    return c;
}

// The smallest and largest screen coordinate (tangent units) of the corners along one axis, shifted by s.
void Span(const Corners& c, int axis, float s, float d, float& lo, float& hi) {
    lo = 1e30f;
    hi = -1e30f;
    for (const Vec3& p : c.p) {
        const float v = (p[axis] - s) / (p.z + d);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
}

// The shift along one axis that puts the middle of the span at `mid` (tangent units) at distance d.
float CentringShift(const Corners& c, int axis, float mid, float d, float reach) {
    float a = -reach, b = reach;
    for (int i = 0; i < 60; ++i) {
        const float s = (a + b) * 0.5f;
        float lo, hi;
        Span(c, axis, s, d, lo, hi);
        if ((lo + hi) * 0.5f > mid) a = s;  // a larger shift moves everything the other way
        else b = s;
    }
    return (a + b) * 0.5f;
}

struct Fit {
    float tx, ty;          // tangents of the half fields of view
    float midX, midY;      // the area's middle, in tangent units
    float halfX, halfY;    // the area's half size, in tangent units
};

bool FitsAt(const Corners& c, const Fit& f, float d, float reach, float* sx, float* sy) {
    const float x = CentringShift(c, 0, f.midX, d, reach), y = CentringShift(c, 1, f.midY, d, reach);
    float lo, hi;
    Span(c, 0, x, d, lo, hi);
    const bool wide = (hi - lo) * 0.5f <= f.halfX;
    Span(c, 1, y, d, lo, hi);
    const bool tall = (hi - lo) * 0.5f <= f.halfY;
    if (sx) *sx = x;
    if (sy) *sy = y;
    return wide && tall;
}

}  // namespace

BoardView FrameBoard(Vec3 lo, Vec3 hi, Vec3 forward, float fovDegrees, const BoardScreen& screen, Vec3 focus) {
    const Basis b = BasisFor(forward);
    const Corners c = CornersOf(lo, hi, b);
    Fit f;
    f.ty = std::tan(glm::radians(std::clamp(fovDegrees, 1.0f, 170.0f)) * 0.5f);
    f.tx = f.ty * screen.aspect;
    f.midX = (2 * screen.areaX + screen.areaWidth - 1) * f.tx;
    f.midY = (2 * screen.areaY + screen.areaHeight - 1) * f.ty;
    f.halfX = screen.areaWidth * f.tx;
    f.halfY = screen.areaHeight * f.ty;

    float nearest = 0.2f;  // every corner stays in front of the camera
    for (const Vec3& p : c.p) nearest = std::max(nearest, 0.2f - p.z);
    const float radius = glm::length(hi - lo) * 0.5f;
    float near = nearest, far = std::max(nearest * 2, 1.0f);
    while (!FitsAt(c, f, far, (far + radius) * 4, nullptr, nullptr) && far < 1e5f) far *= 2;
    for (int i = 0; i < 50; ++i) {
        const float mid = (near + far) * 0.5f;
        if (FitsAt(c, f, mid, (mid + radius) * 4, nullptr, nullptr)) far = mid;
        else near = mid;
    }

    const float shortSide = 2 * f.ty * std::min(screen.aspect, 1.0f);  // across the short side at distance 1
    const float closest = kFewestCellsAcross / shortSide, farthest = kMostCellsAcross / shortSide;
    BoardView view;
    if (far > farthest) {
        view.fits = false;
        view.distance = farthest;
        view.position = focus - b.forward * farthest;
        return view;
    }
    view.distance = std::max(far, closest);
    float sx = 0, sy = 0;
    FitsAt(c, f, view.distance, (view.distance + radius) * 4, &sx, &sy);
    view.position = (lo + hi) * 0.5f - b.forward * view.distance + b.right * sx + b.up * sy;
    return view;
}

Vec2 ProjectToScreen(Vec3 point, Vec3 position, Vec3 forward, float fovDegrees, float aspect) {
    const Basis b = BasisFor(forward);
    const Vec3 v = point - position;
    const float ty = std::tan(glm::radians(fovDegrees) * 0.5f), tx = ty * aspect;
    const float z = std::max(glm::dot(v, b.forward), 1e-6f);
    return {(glm::dot(v, b.right) / (z * tx) + 1) * 0.5f, (glm::dot(v, b.up) / (z * ty) + 1) * 0.5f};
}

}  // namespace sq
