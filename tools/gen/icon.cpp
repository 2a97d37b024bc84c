// Draws the application icon, the player jelly, at the hicolor theme's sizes.
// Usage: gen-icon OUTPUT_FOLDER ICON_NAME   writes OUTPUT_FOLDER/NxN/apps/ICON_NAME.png for each size.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Straight alpha: the colour isn't multiplied by a. Channels run from 0 to 1.
struct Rgba {
    float r, g, b, a;
};

float RoundedBoxDistance(float px, float py, float cx, float cy, float hw, float hh, float r) {
    const float qx = std::fabs(px - cx) - (hw - r), qy = std::fabs(py - cy) - (hh - r);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float CircleDistance(float px, float py, float cx, float cy, float r) { return std::hypot(px - cx, py - cy) - r; }

// Paints src with coverage c over dst (straight alpha).
void Over(Rgba& dst, Rgba src, float c) {
    const float a = src.a * c, out = a + dst.a * (1 - a);
    // Nothing visible in either layer, and the lines below would divide by zero.
    if (out <= 0) return;
    dst.r = (src.r * a + dst.r * dst.a * (1 - a)) / out;
    dst.g = (src.g * a + dst.g * dst.a * (1 - a)) / out;
    dst.b = (src.b * a + dst.b * dst.a * (1 - a)) / out;
    dst.a = out;
}

// One sample of the jelly in a unit square (0..1, y down): a soft shadow, the orange body shaded from top to
// bottom, a gloss, and two eyes looking ahead.
Rgba Sample(float x, float y, float px) {
    Rgba c{0, 0, 0, 0};
    // Turns a distance into coverage with a ramp one output pixel wide: 0.5 on the edge, 1 from
    // half a pixel inside, 0 from half a pixel outside. px is a pixel's width in the unit square,
    // so edges stay equally crisp at each size.
    auto cover = [px](float d) { return std::clamp(0.5f - d / px, 0.0f, 1.0f); };
    const float shadow = RoundedBoxDistance(x, y, 0.5f, 0.86f, 0.36f, 0.06f, 0.06f);
    // The shadow's ramp has a fixed width of 0.04 instead, so its blur scales with the icon. The
    // body painted next hides its upper part.
    Over(c, {0.1f, 0.05f, 0.15f, 0.30f}, std::clamp(0.5f - shadow / 0.04f, 0.0f, 1.0f));
    const float body = RoundedBoxDistance(x, y, 0.5f, 0.52f, 0.40f, 0.34f, 0.17f);
    // 0 at the body's top edge (0.52 - 0.34) and 1 at its bottom edge (0.52 + 0.34).
    const float t = std::clamp((y - 0.18f) / 0.68f, 0.0f, 1.0f);
    Over(c, {1.0f, 0.66f - 0.14f * t, 0.24f - 0.08f * t, 1}, cover(body));
    const float gloss = RoundedBoxDistance(x, y, 0.34f, 0.29f, 0.13f, 0.045f, 0.045f);
    // Multiplying by the body's coverage keeps the gloss from spilling over the body's edge.
    Over(c, {1, 1, 1, 0.45f}, cover(gloss) * cover(body));
    for (float ex : {0.40f, 0.62f}) {
        Over(c, {1, 1, 1, 1}, cover(CircleDistance(x, y, ex, 0.50f, 0.075f)));
        // The pupil goes over the white, shifted right for the gaze, and is small enough to stay
        // inside it.
        Over(c, {0.16f, 0.10f, 0.26f, 1}, cover(CircleDistance(x, y, ex + 0.02f, 0.505f, 0.037f)));
    }
    return c;
}

bool Write(const std::filesystem::path& path, int size) {
    constexpr int kSub = 4;  // samples per pixel per axis
    std::vector<uint8_t> rgba(size_t(size) * size_t(size) * 4);
    const float px = 1.0f / float(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const Rgba s = Sample((float(x) + (float(sx) + 0.5f) / kSub) * px,
                                          (float(y) + (float(sy) + 0.5f) / kSub) * px, px);
                    // Colours are weighted by alpha, so empty samples, which are black, don't
                    // darken the rim. With 8 of 16 samples opaque orange, red stays 255 and alpha
                    // becomes 128.
                    r += s.r * s.a, g += s.g * s.a, b += s.b * s.a, a += s.a;
                }
            uint8_t* p = &rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
            const float n = float(kSub * kSub);
            p[0] = uint8_t(std::lround(255 * (a > 0 ? r / a : 0)));
            p[1] = uint8_t(std::lround(255 * (a > 0 ? g / a : 0)));
            p[2] = uint8_t(std::lround(255 * (a > 0 ? b / a : 0)));
            p[3] = uint8_t(std::lround(255 * a / n));
        }
    std::error_code ec;
    // The error code is only there to prevent an exception. If the folder can't be made, writing
    // the PNG fails and the caller reports it.
    std::filesystem::create_directories(path.parent_path(), ec);
    return stbi_write_png(path.c_str(), size, size, 4, rgba.data(), size * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen-icon OUTPUT_FOLDER ICON_NAME\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    // Each size is drawn afresh rather than scaled from a larger one. The first failure ends the
    // run and leaves the sizes already written in place.
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string dim = std::to_string(size) + "x" + std::to_string(size);
        // The extension is appended to the string, so a name that contains dots stays whole.
        const auto path = out / dim / "apps" / (std::string(argv[2]) + ".png");
        if (!Write(path, size)) {
            std::fprintf(stderr, "gen-icon: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
