// CameraController: slides the camera over the ground so a target's on-screen box stays inside a central
// rectangle of the screen. Idle until SetTarget gives it a target.
#pragma once
#include "platform/engine/behaviour.h"
#include "platform/gfx/scene_rendering.h"
#include "platform/gfx/virtual_camera.h"

namespace sq {

// x, y, width, height; as fractions of the screen or in pixels from the bottom-left corner.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
};

class CameraController : public Behaviour {
public:
    float multiplier = 1;    // carried, not read
    float minWidth = 8;      // carried, not read
    float maxWidth = 16;     // carried, not read
    Handle<SceneObject> target;
    float positionMultiplier = 1;  // carried, not read
    float positionSpeed = 1;
    Vec3 offset{0};
    ScreenRect rectScreenRatio{0.2f, 0.4f, 0.6f, 0.3f};
    float smoothDampTime = 1;  // carried, not read

    void OnCreated() override;
    void AfterFrame() override;
    void SetTarget(SceneObject* t);

    // Pixels the camera should make up along screen x and y for a target box whose corners project to
    // a (minimum corner) and b (maximum corner); only one side per axis, left and bottom first.
    static Vec2 ScreenCorrection(Vec2 a, Vec2 b, Vec2 screen, ScreenRect ratio);
    // The goal after one keep-in test: camera position + (dx, 0, dy) x 0.01.
    static Vec3 GoalPosition(Vec3 cameraPosition, Vec2 correction) {
        return cameraPosition + Vec3(correction.x * 0.01f, 0, correction.y * 0.01f);
    }

    Vec3 targetPos() const { return _targetPos; }
    MeshRenderer* targetRenderer() const { return _targetRenderer.Get(); }

private:
    void ConstrainByScreen();
    CameraFraming* _followZoom = nullptr;
    Vec3 _oldTargetPos{0};
    Vec3 _targetPos{0};
    Handle<MeshRenderer> _targetRenderer;
    Vec3 _vel{0};
};

}  // namespace sq
