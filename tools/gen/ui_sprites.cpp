// Generates the UI sprites (rounded panels, candy buttons, soft shadows, round icons) into assets/ui/.
// Usage: gen-ui_sprites [output folder]   (default: the source tree's assets/ui)
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Colour is kept apart from alpha, not multiplied by it. The default is fully transparent white,
// the same value Over leaves where nothing has been painted.
struct Pixel {
    float r = 1, g = 1, b = 1, a = 0;
};

// Pixels lie row by row from the top. at() does no bounds check, so x and y must stay inside w and
// h.
struct Picture {
    int w, h;
    std::vector<Pixel> px;
    Picture(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_)) {}
    Pixel& at(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// Signed distance from p to a rounded box centred at c with half size hs and corner radius r.
float RoundedBoxDistance(float px, float py, float cx, float cy, float hw, float hh, float r) {
    // q measures how far the point lies beyond the inner box that joins the four corner centres.
    // With hw 64 and r 44 that box reaches 20 from the centre, so a point 63.5 out gives qx =
    // 43.5.
    float qx = std::fabs(px - cx) - (hw - r);
    float qy = std::fabs(py - cy) - (hh - r);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    // The root handles points beyond the inner box, the min term those within it, where both q are
    // negative. The result is negative inside the shape: 43.5 - 44 = -0.5 near the edge, -20 - 44
    // = -64 at the centre.
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float Coverage(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

// Paints src over dst (straight alpha).
void Over(Pixel& dst, Pixel src) {
    float a = src.a + dst.a * (1 - src.a);
    // The colours below are divided by a, so a fully transparent result has to leave here.
    if (a <= 0) {
        dst = {1, 1, 1, 0};
        return;
    }
    dst.r = (src.r * src.a + dst.r * dst.a * (1 - src.a)) / a;
    dst.g = (src.g * src.a + dst.g * dst.a * (1 - src.a)) / a;
    dst.b = (src.b * src.a + dst.b * dst.a * (1 - src.a)) / a;
    dst.a = a;
}

// Samples at pixel centres and blends onto what is already there, so successive calls stack as
// layers, the last on top.
void ForEach(Picture& p, const std::function<Pixel(float x, float y)>& shade) {
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) Over(p.at(x, y), shade(x + 0.5f, y + 0.5f));
}

bool Save(const Picture& p, const std::filesystem::path& path) {
    std::vector<uint8_t> bytes(size_t(p.w) * size_t(p.h) * 4);
    for (size_t i = 0; i < p.px.size(); ++i) {
        const Pixel& q = p.px[i];
        // Clamping comes first because a value outside 0 to 255 would wrap in the uint8_t cast.
        bytes[i * 4 + 0] = uint8_t(std::lround(std::clamp(q.r, 0.0f, 1.0f) * 255));
        bytes[i * 4 + 1] = uint8_t(std::lround(std::clamp(q.g, 0.0f, 1.0f) * 255));
        bytes[i * 4 + 2] = uint8_t(std::lround(std::clamp(q.b, 0.0f, 1.0f) * 255));
        bytes[i * 4 + 3] = uint8_t(std::lround(std::clamp(q.a, 0.0f, 1.0f) * 255));
    }
    if (!stbi_write_png(path.string().c_str(), p.w, p.h, 4, bytes.data(), p.w * 4)) {
        std::fprintf(stderr, "%s: could not write the picture\n", path.string().c_str());
        return false;
    }
    std::printf("wrote %s (%dx%d)\n", path.string().c_str(), p.w, p.h);
    return true;
}

// A white rounded rectangle: the panel body, tinted by the image colour.
Picture Rounded(int size, float radius) {
    Picture p(size, size);
    float c = size * 0.5f;
    ForEach(p, [&](float x, float y) {
        return Pixel{1, 1, 1, Coverage(RoundedBoxDistance(x, y, c, c, c, c, radius))};
    });
    return p;
}

// A candy button: a darker lip along the bottom, a lighter face above it and a soft top highlight.
Picture CandyButton(int size, float radius, float lip) {
    Picture p(size, size);
    float c = size * 0.5f;
    ForEach(p, [&](float x, float y) {
        return Pixel{0.72f, 0.72f, 0.76f, Coverage(RoundedBoxDistance(x, y, c, c, c, c, radius))};
    });
    ForEach(p, [&](float x, float y) {
        // The face is lip pixels shorter than the base and flush with its top. For size 128 and
        // lip 14 it covers y 0 to 114, leaving the darker base visible below.
        float hh = c - lip * 0.5f;
        float d = RoundedBoxDistance(x, y, c, hh, c, hh, radius);
        // Darkens from 1 at y = radius to 0.94 at y = size - radius; size must exceed twice the
        // radius or the divisor is not positive.
        float shade = 1.0f - 0.06f * std::clamp((y - radius) / float(size - 2 * radius), 0.0f, 1.0f);
        return Pixel{shade, shade, shade, Coverage(d)};
    });
    // A glossy band in the upper part of the face.
    ForEach(p, [&](float x, float y) {
        float inset = radius * 0.45f;
        float top = inset, bottom = size * 0.42f;
        float hh = (bottom - top) * 0.5f;
        // The corner radius may not exceed the half height. At size 128 and radius 44, hh is
        // 16.98, below 26.4, so the band gets fully round ends.
        float d = RoundedBoxDistance(x, y, c, top + hh, c - inset, hh, std::min(radius * 0.6f, hh));
        float fade = 1.0f - std::clamp((y - top) / (bottom - top), 0.0f, 1.0f);
        return Pixel{1, 1, 1, Coverage(d) * 0.28f * fade};
    });
    return p;
}

// A blurred rounded rectangle in black: the soft shadow laid under panels and buttons.
Picture SoftShadow(int size, float radius, float blur) {
    Picture p(size, size);
    float c = size * 0.5f;
    // Shrinking the box by blur leaves room for the fade to reach zero right at the picture's
    // border.
    float body = c - blur;
    ForEach(p, [&](float x, float y) {
        float d = RoundedBoxDistance(x, y, c, c, body, body, radius);
        float t = std::clamp(0.5f - d / (2 * blur), 0.0f, 1.0f);
        // Smoothstep flattens both ends of the ramp. With blur 32, d = 16 gives t = 0.25 and alpha
        // of about 0.16.
        float a = t * t * (3 - 2 * t);
        return Pixel{0, 0, 0, a};
    });
    return p;
}

Picture Circle(int size) {
    Picture p(size, size);
    float c = size * 0.5f;
    ForEach(p, [&](float x, float y) {
        // The radius is one pixel short of the half size, so the soft edge is not cut off by the
        // border.
        float d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c)) - (c - 1);
        return Pixel{1, 1, 1, Coverage(d)};
    });
    return p;
}

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    float vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
    // Clamping the projection to the segment makes points past an end measure to that end point,
    // which gives the round caps. The end points must differ, as their squared distance is the
    // divisor.
    float t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    float dx = wx - vx * t, dy = wy - vy * t;
    return std::sqrt(dx * dx + dy * dy);
}

// Round-capped strokes for the close cross and the check mark.
Picture Strokes(int size, float width, const std::vector<float>& segments) {
    Picture p(size, size);
    ForEach(p, [&](float x, float y) {
        // Each group of four numbers is x, y, x, y as fractions of size. Taking the nearest
        // segment merges strokes into one shape, so crossings are not blended twice. An empty list
        // leaves d huge and the picture transparent.
        float d = 1e9f;
        for (size_t i = 0; i + 3 < segments.size(); i += 4)
            d = std::min(d, SegmentDistance(x, y, segments[i] * size, segments[i + 1] * size, segments[i + 2] * size,
                                             segments[i + 3] * size));
        return Pixel{1, 1, 1, Coverage(d - width * 0.5f)};
    });
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path out = argc > 1 ? std::filesystem::path(argv[1])
                                         : std::filesystem::path(SQUISH_SOURCE_DIR) / "assets" / "ui";
    std::error_code ec;
    // With an error code this call does not throw for a folder it cannot create; the failed writes
    // in Save then set the exit code.
    std::filesystem::create_directories(out, ec);
    bool ok = true;
    // &= does not short-circuit, so a failed sprite does not stop the later ones from being
    // written.
    ok &= Save(Rounded(128, 44), out / "rounded.png");
    ok &= Save(CandyButton(128, 44, 14), out / "button.png");
    ok &= Save(SoftShadow(192, 56, 32), out / "shadow.png");
    ok &= Save(Circle(128), out / "circle.png");
    ok &= Save(Strokes(96, 14, {0.28f, 0.28f, 0.72f, 0.72f, 0.72f, 0.28f, 0.28f, 0.72f}), out / "icon_close.png");
    ok &= Save(Strokes(96, 14, {0.22f, 0.52f, 0.42f, 0.72f, 0.42f, 0.72f, 0.80f, 0.30f}), out / "icon_check.png");
    return ok ? 0 : 1;
}
