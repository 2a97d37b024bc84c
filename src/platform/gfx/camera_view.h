// A perspective camera's view of the left-handed world (x right, y up, z forward), independent of scenes.
#pragma once
#include "platform/base/math.h"

namespace sq {

struct CameraView {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};  // looks along rotation * +z, up is rotation * +y
    float fieldOfView = 60;     // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 500;
    Rgba background{0.55f, 0.75f, 0.95f, 1};
    bool gradientBackground = true;  // a soft vertical gradient around the background colour
    bool clear = true;

    Vec3 forward() const { return rotation * Vec3(0, 0, 1); }
    Vec3 up() const { return rotation * Vec3(0, 1, 0); }
    Vec3 right() const { return rotation * Vec3(1, 0, 0); }
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix(float aspect) const;
    Mat4 ViewProjection(Vec2 screenSize) const;

    // Screen point of a world point: x, y in pixels from the bottom-left corner, z the distance in
    // front of the camera in world units (negative behind it).
    Vec3 WorldToScreen(Vec3 world, Vec2 screenSize) const;

    // A rotation that looks along forward with world up as near +y as it can be.
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));
};

}  // namespace sq
