// Left-handed view and projection matrices and world-to-screen projection.
#include "platform/gfx/camera_view.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

namespace sq {

// Builds left-handed view and projection matrices from the camera's fields, and combines them so
// that WorldToScreen can turn a world point into pixels; LookRotation separately makes a rotation
// from a direction.
Mat4 CameraView::ViewMatrix() const { return glm::lookAtLH(position, position + forward(), up()); }

Mat4 CameraView::ProjectionMatrix(float aspect) const {
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect > 0 ? aspect : 1.0f, nearClip, farClip);
}

Mat4 CameraView::ViewProjection(Vec2 screenSize) const {
    const float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
    return ProjectionMatrix(aspect) * ViewMatrix();
}

Vec3 CameraView::WorldToScreen(Vec3 world, Vec2 screenSize) const {
    const Vec4 clip = ViewProjection(screenSize) * Vec4(world, 1);
    const float w = clip.w != 0 ? clip.w : 1e-6f;
    const Vec2 ndc = Vec2(clip.x, clip.y) / w;
    // Maps -1..1 to 0..size, with y growing upwards: x = 0.5 on a width of 800 gives 600. The
    // third value is the depth along the view direction, negative behind the camera.
    return {(ndc.x * 0.5f + 0.5f) * screenSize.x, (ndc.y * 0.5f + 0.5f) * screenSize.y, clip.w};
}

Quat CameraView::LookRotation(Vec3 forward, Vec3 up) {
    const Vec3 f = glm::normalize(forward);
    Vec3 r = glm::cross(up, f);  // left-handed: right = up x forward
    // With up parallel to forward the cross product vanishes, so the z axis stands in for up.
    if (glm::dot(r, r) < 1e-8f) r = glm::cross(Vec3(0, 0, 1), f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: where x, y, z go
    return glm::normalize(glm::quat_cast(m));
}

}  // namespace sq
