// The virtual-camera rig: virtual cameras say where the view should be; the real camera's blend follows
// the live one smoothly. A framing component keeps a follow target in view from a camera distance.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/handle.h"
#include "platform/gfx/scene_rendering.h"

namespace sq {

class CameraFraming;

struct CameraPose {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    float fieldOfView = 60;
};

class VirtualCamera : public Behaviour {
public:
    float fieldOfView = 40;  // vertical, degrees
    int32_t priority = 10;   // the active one with the highest priority is live; the newest wins a tie
    Handle<SceneObject> follow;

    void OnCreated() override;
    void OnActivated() override;
    void OnDeactivated() override;
    Vec3 forward() const { return object().rotation() * Vec3(0, 0, 1); }
    void SetForward(Vec3 forward);
    Vec3 position() const { return object().position(); }
    void SetPosition(Vec3 p) { object().SetPosition(p); }
    void SetFollow(SceneObject* target) { follow = target; }
    CameraFraming* framing() const;

    // Where this camera wants the view now (a framing component keeps the object's position up to date).
    CameraPose Pose() const;
    static VirtualCamera* Live(const Engine& engine);

private:
    mutable CameraFraming* framing_ = nullptr;  // found lazily: it may be added after this
    uint64_t activationOrder_ = 0;
};

// Keeps the follow target near the middle of the view from `cameraDistance` along the camera's forward.
// The look point moves only when the target leaves a dead zone around it, and then eases after it.
class CameraFraming : public Behaviour {
public:
    float cameraDistance = 10;
    float deadZone = 1.5f;     // world units around the look point in the ground plane
    float dampingTime = 0.4f;  // seconds to cover most of the way

    void AfterFrame() override;
    // The point the camera looks at, on the line of sight at cameraDistance.
    Vec3 lookPoint() const;
    void ResetLookPoint() { hasLook_ = false; }

private:
    friend class VirtualCamera;
    Vec3 look_{0};
    bool hasLook_ = false;
    Vec3 lastPosition_{0};
    float lastDistance_ = -1;
};

// On the real camera's object: moves the camera toward the live virtual camera each frame.
class VirtualCameraBlend : public Behaviour {
public:
    float blendTime = 0.6f;  // 0 snaps

    void OnCreated() override;
    void AfterFrame() override;
    void Snap();  // jump to the live pose now

private:
    Camera* camera_ = nullptr;
    bool placed_ = false;
    void Apply(const CameraPose& pose, float t);
};

}  // namespace sq
