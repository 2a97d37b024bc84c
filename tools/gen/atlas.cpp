// gen-atlas: draws the 5 x 5 tile face atlas (assets/atlas/tile_faces.png) from the neighbour tables.
// Red is the foreground mask of a face; alpha is coverage (overlay cells cover only their corner).
// Columns 0 to 3 hold the sixteen main faces, column 4 rows 1 to 4 the inner-corner overlays.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "board/tiles/tile_cousins.h"

namespace {

constexpr int kCell = 96;
constexpr int kGrid = 5;
constexpr float kBorder = 0.19f;  // face border where a side has no neighbour, in cell widths
constexpr float kRound = 0.12f;   // rounding of the inlay's corners

float RoundBox(float px, float py, float x0, float y0, float x1, float y1, float r) {
    const float cx = 0.5f * (x0 + x1), cy = 0.5f * (y0 + y1);
    const float hx = 0.5f * (x1 - x0) - r, hy = 0.5f * (y1 - y0) - r;
    const float qx = std::abs(px - cx) - hx, qy = std::abs(py - cy) - hy;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

struct Pixel {
    float mask, alpha;
};

// A 4 x 4 supersampled coverage of f over one pixel of a cell, with u, v in 0..1 across the cell.
template <class F>
Pixel Sample(int px, int py, F f) {
    float m = 0, a = 0;
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            const Pixel s = f((px + (i + 0.5f) / 4) / kCell, (py + (j + 0.5f) / 4) / kCell);
            m += s.mask;
            a += s.alpha;
        }
    }
    return {m / 16, a / 16};
}

}  // namespace

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : std::string(SQUISH_SOURCE_DIR) + "/assets/atlas/tile_faces.png";
    const int size = kCell * kGrid;
    std::vector<unsigned char> img(size_t(size) * size * 4, 0);
    auto put = [&](int cx, int cy, int px, int py, Pixel p) {
        unsigned char* d = &img[(size_t(cy * kCell + py) * size + size_t(cx * kCell + px)) * 4];
        const auto m = (unsigned char)std::lround(std::clamp(p.mask, 0.0f, 1.0f) * 255);
        d[0] = d[1] = d[2] = m;
        d[3] = (unsigned char)std::lround(std::clamp(p.alpha, 0.0f, 1.0f) * 255);
    };

    // Main faces: the inlay reaches the edge toward each neighbour and keeps a border elsewhere, so the
    // inlays of a group join into one shape outlined along the board's edge.
    for (int idx = 0; idx < 16; ++idx) {
        const bool l = idx & 8, r = idx & 4, u = idx & 2, d = idx & 1;
        const sq::Int2 cell = sq::tile_tables::kMainCells[size_t(idx)];
        const float x0 = l ? -1.0f : kBorder, x1 = r ? 2.0f : 1 - kBorder;
        const float y0 = u ? -1.0f : kBorder, y1 = d ? 2.0f : 1 - kBorder;
        for (int py = 0; py < kCell; ++py)
            for (int px = 0; px < kCell; ++px)
                put(cell.x, cell.y, px, py, Sample(px, py, [&](float fu, float fv) {
                        return Pixel{RoundBox(fu, fv, x0, y0, x1, y1, kRound) < 0 ? 1.0f : 0.0f, 1.0f};
                    }));
    }

    // Inner corners: a rounded notch of border where two neighbours meet around a missing diagonal.
    struct Overlay {
        sq::Int2 cell;
        float cu, cv;  // the cell corner it sits in
    };
    const Overlay overlays[] = {{sq::tile_tables::kCornerLeftDown, 0, 1},
                                {sq::tile_tables::kCornerLeftUp, 0, 0},
                                {sq::tile_tables::kCornerRightDown, 1, 1},
                                {sq::tile_tables::kCornerRightUp, 1, 0}};
    for (const Overlay& o : overlays) {
        for (int py = 0; py < kCell; ++py)
            for (int px = 0; px < kCell; ++px)
                put(o.cell.x, o.cell.y, px, py, Sample(px, py, [&](float fu, float fv) {
                        const float dist = RoundBox(fu, fv, o.cu - kBorder, o.cv - kBorder, o.cu + kBorder,
                                                    o.cv + kBorder, kRound * 0.5f);
                        const bool near = std::abs(fu - o.cu) < kBorder + kRound && std::abs(fv - o.cv) < kBorder + kRound;
                        return Pixel{dist < 0 ? 0.0f : 1.0f, near ? 1.0f : 0.0f};
                    }));
    }

    if (!stbi_write_png(out.c_str(), size, size, 4, img.data(), size * 4)) {
        std::fprintf(stderr, "gen-atlas: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("gen-atlas: wrote %s (%dx%d)\n", out.c_str(), size, size);
    return 0;
}
