// The board's framing: every board up to twelve cells wide fits a phone held either way, whole and centred in
// the part of the screen the HUD leaves free; only a board too big for that is framed around the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/play/board_framing.h"

namespace sq {
namespace {

const Vec3 kForward = glm::normalize(Vec3(0, -std::sin(glm::radians(58.0f)), -std::cos(glm::radians(58.0f))));
constexpr float kFov = 32;

// A board of w x h cells laid out as the play scene lays them (cell x at world -x, y at +z), jellies included.
void BoardBox(int w, int h, Vec3& lo, Vec3& hi) {
    lo = Vec3(-(w - 1) - 0.5f, -1.0f, -0.5f);
    hi = Vec3(0.5f, 1.0f, (h - 1) + 0.5f);
}

TEST(BoardFraming, BoardsThatFitAreWholeAndCentredInTheFreeArea) {
    struct Case {
        const char* name;
        int w, h;
        BoardScreen screen;
        bool fits;
    };
    const BoardScreen portrait{540.0f / 960.0f, 0.02f, 0.11f, 0.96f, 0.68f};
    const BoardScreen tallPhone{1080.0f / 2340.0f, 0.02f, 0.1f, 0.96f, 0.72f};
    const BoardScreen landscape{960.0f / 540.0f, 0.01f, 0.12f, 0.98f, 0.7f};
    const Case cases[] = {
        {"3x3 portrait", 3, 3, portrait, true},      {"5x3 portrait", 5, 3, portrait, true},
        {"10x8 portrait", 10, 8, portrait, true},    {"12x10 portrait", 12, 10, portrait, true},
        {"12x6 tall phone", 12, 6, tallPhone, true}, {"7x14 portrait", 7, 14, portrait, true},
        {"16x7 landscape", 16, 7, landscape, true}, {"30x30 portrait", 30, 30, portrait, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3 lo, hi;
        BoardBox(c.w, c.h, lo, hi);
        const Vec3 player(-1, 0.55f, 1);
        const BoardView view = FrameBoard(lo, hi, kForward, kFov, c.screen, player);
        EXPECT_EQ(view.fits, c.fits);
        if (!view.fits) {
            // Framed around the player, who is in the middle of the screen.
            const Vec2 at = ProjectToScreen(player, view.position, kForward, kFov, c.screen.aspect);
            EXPECT_NEAR(at.x, 0.5f, 0.01f);
            EXPECT_NEAR(at.y, 0.5f, 0.01f);
            continue;
        }
        Vec2 a(1e9f), b(-1e9f);
        for (int i = 0; i < 8; ++i) {
            const Vec3 corner(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
            const Vec2 p = ProjectToScreen(corner, view.position, kForward, kFov, c.screen.aspect);
            a = glm::min(a, p);
            b = glm::max(b, p);
        }
        const float x1 = c.screen.areaX + c.screen.areaWidth, y1 = c.screen.areaY + c.screen.areaHeight;
        EXPECT_GE(a.x, c.screen.areaX - 1e-3f);
        EXPECT_LE(b.x, x1 + 1e-3f);
        EXPECT_GE(a.y, c.screen.areaY - 1e-3f);
        EXPECT_LE(b.y, y1 + 1e-3f);
        EXPECT_NEAR((a.x + b.x) * 0.5f, c.screen.areaX + c.screen.areaWidth * 0.5f, 1e-3f);
        EXPECT_NEAR((a.y + b.y) * 0.5f, c.screen.areaY + c.screen.areaHeight * 0.5f, 1e-3f);
        // As near as the area allows: one side touches it, unless the board is so small it is capped.
        const bool touches = std::fabs((b.x - a.x) - c.screen.areaWidth) < 0.01f ||
                             std::fabs((b.y - a.y) - c.screen.areaHeight) < 0.01f;
        EXPECT_TRUE(touches || std::max(c.w, c.h) <= kFewestCellsAcross);
    }
}

}  // namespace
}  // namespace sq
