// Camera arithmetic in the left-handed world: where world points land on the screen.
#include <gtest/gtest.h>

#include "platform/gfx/camera_view.h"

namespace sq {
namespace {

TEST(GfxCamera, CameraOnThePlusZSideSeesMinusXOnTheRight) {
    // The board's layout: cell (x, y) at (-x, 0, y), seen from +z looking toward -z and down.
    CameraView cam;
    cam.position = {0, 10, 10};
    cam.rotation = CameraView::LookRotation(Vec3(0, -1, -1));
    const Vec2 screen(500, 1000);
    const Vec3 centre = cam.WorldToScreen({0, 0, 0}, screen);
    EXPECT_NEAR(centre.x, 250, 1e-3);
    EXPECT_NEAR(centre.y, 500, 1e-3);
    EXPECT_NEAR(centre.z, std::sqrt(200.0f), 1e-3) << "z is the distance along the view";

    const Vec3 nextColumn = cam.WorldToScreen({-1, 0, 0}, screen);  // x + 1 on the grid
    const Vec3 nextRow = cam.WorldToScreen({0, 0, 1}, screen);      // y + 1 on the grid
    EXPECT_GT(nextColumn.x, centre.x) << "grid x + 1 goes right";
    EXPECT_LT(nextRow.y, centre.y) << "grid y + 1 goes down (screen y grows upward)";
    EXPECT_LT(cam.WorldToScreen({0, 10, 20}, screen).z, 0) << "behind the camera";
}

TEST(GfxCamera, LookRotationKeepsUpAndFacesForward) {
    for (Vec3 f : {Vec3(0, 0, 1), Vec3(0, 0, -1), Vec3(1, -2, 0.5f), Vec3(0, -1, 0)}) {
        const Quat q = CameraView::LookRotation(f);
        const Vec3 got = q * Vec3(0, 0, 1);
        EXPECT_NEAR(glm::distance(got, glm::normalize(f)), 0, 1e-4) << "forward " << f.x << "," << f.y << "," << f.z;
        EXPECT_NEAR(glm::dot(q * Vec3(1, 0, 0), Vec3(0, 1, 0)), 0, 1e-4) << "right stays level";
    }
}

TEST(GfxCamera, FieldOfViewSpansTheScreenHeight) {
    CameraView cam;  // at the origin looking along +z
    cam.fieldOfView = 90;
    const Vec2 screen(400, 400);
    EXPECT_NEAR(cam.WorldToScreen({0, 1, 1}, screen).y, 400, 1e-2) << "45 degrees up is the top edge";
    EXPECT_NEAR(cam.WorldToScreen({1, 0, 1}, screen).x, 400, 1e-2) << "x right is screen right when looking +z";
}

}  // namespace
}  // namespace sq
