// Virtual camera poses, framing with a dead zone, and the smooth blend of the real camera.
#include "platform/gfx/virtual_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"

namespace sq {
namespace {
// One engine's active virtual cameras, kept on that engine.
struct VirtualCameras : Engine::Extension {
    // Not owned: cameras add themselves on activation and take themselves out on deactivation.
    std::vector<VirtualCamera*> active;
    // Only counts up, so a later activation always has the larger order number.
    uint64_t activations = 0;
};
}  // namespace

void VirtualCamera::OnCreated() { framing_ = GetBehaviour<CameraFraming>(); }

void VirtualCamera::OnActivated() {
    VirtualCameras& cams = engine().Extend<VirtualCameras>();
    activationOrder_ = ++cams.activations;
    cams.active.push_back(this);
    if (!framing_) framing_ = GetBehaviour<CameraFraming>();
}

void VirtualCamera::OnDeactivated() {
    std::vector<VirtualCamera*>& active = engine().Extend<VirtualCameras>().active;
    auto it = std::find(active.begin(), active.end(), this);
    if (it != active.end()) active.erase(it);
}

void VirtualCamera::SetForward(Vec3 f) {
    // Lengths below about 1e-6 give no usable direction, so the rotation stays as it was.
    if (glm::dot(f, f) < 1e-12f) return;
    object().SetRotation(CameraView::LookRotation(f));
}

CameraFraming* VirtualCamera::framing() const {
    if (!framing_ || !framing_->IsAlive()) framing_ = GetBehaviour<CameraFraming>();
    return framing_;
}

CameraPose VirtualCamera::Pose() const {
    CameraPose p;
    p.rotation = object().rotation();
    p.fieldOfView = fieldOfView;
    p.position = object().position();  // the framing component moves the object itself
    return p;
}

// Scans all active cameras and returns null when none qualifies. With priorities 10, 10 and 5
// activated in that order, the second wins: it ties with the first but is newer.
VirtualCamera* VirtualCamera::Live(const Engine& engine) {
    const VirtualCameras* cams = engine.FindExtension<VirtualCameras>();
    if (!cams) return nullptr;
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : cams->active) {
        if (!v->isActiveAndEnabled()) continue;
        if (!best || v->priority > best->priority ||
            (v->priority == best->priority && v->activationOrder_ > best->activationOrder_))
            best = v;
    }
    return best;
}

Vec3 CameraFraming::lookPoint() const {
    if (hasLook_) return look_;
    const SceneObject& o = object();
    return o.position() + o.rotation() * Vec3(0, 0, 1) * cameraDistance;
}

// Keeps a look point on the ground plane near the target and derives the camera position from it,
// so following changes only x and z of the look point.
void CameraFraming::AfterFrame() {
    auto* vcam = GetBehaviour<VirtualCamera>();
    SceneObject* target = vcam ? vcam->follow.Get() : nullptr;
    const Vec3 forward = object().rotation() * Vec3(0, 0, 1);
    // Someone placed the camera or changed the distance (a new level): look from there again.
    const bool moved = hasLook_ && (glm::distance(object().position(), lastPosition_) > 1e-4f ||
                                    std::abs(cameraDistance - lastDistance_) > 1e-4f);
    if (!hasLook_ || moved) {
        look_ = object().position() + forward * cameraDistance;
        hasLook_ = true;
    }
    if (target) {
        // Compare in the ground plane: height changes (hops, dips) must not shake the view.
        const Vec3 t = target->position();
        Vec2 d(t.x - look_.x, t.z - look_.z);
        const float len = glm::length(d);
        if (len > deadZone) {
            // Only the part beyond the dead zone counts: with a zone of 1.5 and the target 2 away,
            // the look point heads 0.5 toward it, which leaves the target on the edge.
            const Vec2 want = d * ((len - deadZone) / len);
            const float dt = engine().deltaTime();
            // The exponential makes the easing independent of frame rate. With dampingTime 0.4,
            // about 95% of a fixed gap is closed after 0.4 s, since e^-3 is about 0.05.
            const float k = dampingTime <= 0 ? 1.0f : 1.0f - std::exp(-dt * 3.0f / dampingTime);
            look_.x += want.x * k;
            look_.z += want.y * k;
        }
    }
    // Stepping back from the look point means a changed rotation swings the camera around that
    // point while a target is followed.
    lastPosition_ = look_ - forward * cameraDistance;
    lastDistance_ = cameraDistance;
    // Remembering the position set here keeps the next frame from taking the component's own move
    // for someone else placing the camera.
    if (target && vcam) object().SetPosition(lastPosition_);
    else lastPosition_ = object().position();
}

void VirtualCameraBlend::OnCreated() { camera_ = GetBehaviour<Camera>(); }

// Moves each value by the fraction t of what remains: at t = 0.25 a field of view of 60 heading
// for 40 becomes 55, and t = 1 lands on the pose.
void VirtualCameraBlend::Apply(const CameraPose& pose, float t) {
    SceneObject& o = object();
    o.SetPosition(glm::mix(o.position(), pose.position, t));
    o.SetRotation(glm::slerp(o.rotation(), pose.rotation, t));
    if (camera_) camera_->fieldOfView = camera_->fieldOfView + (pose.fieldOfView - camera_->fieldOfView) * t;
}

void VirtualCameraBlend::Snap() {
    if (VirtualCamera* v = VirtualCamera::Live(engine())) {
        Apply(v->Pose(), 1);
        // Set only once a live camera was found, so the first one to appear is jumped to rather
        // than blended to.
        placed_ = true;
    }
}

void VirtualCameraBlend::AfterFrame() {
    VirtualCamera* v = VirtualCamera::Live(engine());
    if (!v) return;
    if (!placed_ || blendTime <= 0) {
        Snap();
        return;
    }
    const float dt = engine().realDeltaTime();
    // With blendTime 0.6, about 98% of the gap to a still pose is gone after 0.6 s.
    Apply(v->Pose(), 1.0f - std::exp(-dt * 4.0f / blendTime));
}

}  // namespace sq
