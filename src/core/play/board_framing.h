// Where the play camera stands so that the whole board shows, centred, in the part of the screen the HUD
// leaves free, and whether the board is too big for that (then the camera follows the player instead).
#pragma once
#include "platform/base/math.h"

namespace sq {

// The screen as the camera rig sees it: width over height, and the part of it the board may use, as
// fractions of the width and height from the bottom-left corner. An aspect of 0 means unknown.
struct BoardScreen {
    float aspect = 0;
    float areaX = 0, areaY = 0, areaWidth = 1, areaHeight = 1;
    bool known() const { return aspect > 0 && areaWidth > 0 && areaHeight > 0; }
    bool operator==(const BoardScreen&) const = default;
};

struct BoardView {
    Vec3 position{0};    // where the camera stands
    float distance = 0;  // from the camera to its look point along its forward
    bool fits = true;    // false: the board is larger than the screen allows, the camera follows the player
};

// Fewest and most cells across the screen's shorter side: smaller boards are not blown up past the first,
// larger ones are not shrunk past the second (cells stay big enough to read and touch).
inline constexpr float kFewestCellsAcross = 5.0f;
inline constexpr float kMostCellsAcross = 16.0f;

// The camera looks along `forward` (world up stays up on screen) with vertical field of view `fovDegrees`.
// Finds the nearest distance at which the box [lo, hi] projects inside the screen's area, and the position
// that centres it there. A board too big for kMostCellsAcross is framed around `focus` instead.
BoardView FrameBoard(Vec3 lo, Vec3 hi, Vec3 forward, float fovDegrees, const BoardScreen& screen, Vec3 focus);

// Where a world point lands, in fractions of the screen from the bottom-left, for a camera at `position`.
Vec2 ProjectToScreen(Vec3 point, Vec3 position, Vec3 forward, float fovDegrees, float aspect);

}  // namespace sq
