// Keep-in rectangle test and the camera's ease toward its goal.
#include "board/camera_controller.h"

#include "platform/engine/engine.h"

namespace sq {

// Shifts the camera frame by frame until its target's projected box fits the keep-in rectangle.
// SetTarget caches the target's renderer; AfterFrame then lets ConstrainByScreen turn the pixel
// overshoot into a goal and eases toward it. The goal is rebuilt from the current position each
// time, so the camera stops once the box fits.
void CameraController::OnCreated() { _followZoom = GetBehaviour<CameraFraming>(); }

void CameraController::SetTarget(SceneObject* t) {
    target = t;
    if (!t) {
        _targetRenderer.Reset();
        return;
    }
    offset = t->position() - object().position();
    _oldTargetPos = t->position();
    _targetPos = object().position();
    _targetRenderer = t->GetBehaviourInChildren<MeshRenderer>(true);
}

Vec2 CameraController::ScreenCorrection(Vec2 a, Vec2 b, Vec2 screen, ScreenRect ratio) {
    const float left = b.x, right = a.x, bottom = b.y, top = a.y;
    // On a 1000 x 1000 screen the default ratio allows x from 200 to 800 and y from 400 to 700; a
    // left edge at 150 gives d.x = 50, a goal 0.5 units away.
    const float rl = ratio.x * screen.x, rb = ratio.y * screen.y;
    const float rr = rl + ratio.width * screen.x, rt = rb + ratio.height * screen.y;
    Vec2 d(0);
    if (left < rl)
        d.x = rl - left;
    else if (right > rr)
        d.x = -(right - rr);
    if (bottom < rb)
        d.y = rb - bottom;
    else if (top > rt)
        d.y = -(top - rt);
    return d;
}

void CameraController::ConstrainByScreen() {
    Camera* cam = Camera::Main(engine());
    MeshRenderer* r = _targetRenderer.Get();
    if (!cam || !r) return;
    const Bounds box = r->worldBounds();
    const Vec3 a = cam->WorldToScreenPoint(box.min);
    const Vec3 b = cam->WorldToScreenPoint(box.max);
    const Vec2 d = ScreenCorrection(Vec2(a), Vec2(b), cam->screenSize(), rectScreenRatio);
    _targetPos = GoalPosition(object().position(), d);
}

void CameraController::AfterFrame() {
    if (!target || !_targetRenderer) return;
    ConstrainByScreen();
    // Clamped to 1 so that a long frame lands on the goal instead of passing it.
    const float t = Clamp01(engine().deltaTime() * positionSpeed);
    object().SetPosition(glm::mix(object().position(), _targetPos, t));
}

}  // namespace sq
