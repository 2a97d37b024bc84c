// Scene object hierarchy, activation and transforms.
#include "platform/engine/scene_object.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "platform/engine/engine.h"

namespace sq {

// Stores a local transform for each object in a tree and works out world values on demand. A
// change marks the object and its descendants dirty, and LocalToWorld later rebuilds the matrix
// through the parents and caches it. Activation also flows downwards: an object is active when its
// own flag and its parent's resulting state both are, and each flip is reported to the engine.
// SetParent ties these together, moving the object between the engine's root list and a parent's
// children before refreshing both.
SceneObject::SceneObject(Engine& engine, Scene* scene, std::string name)
    : engine_(&engine), scene_(scene), name_(std::move(name)) {
    ++changes_;
}

SceneObject::~SceneObject() { ++changes_; }

void SceneObject::MarkWorldDirty() {
    worldDirty_ = true;
    for (SceneObject* c : children_)
        if (!c->worldDirty_) c->MarkWorldDirty();
}

void SceneObject::AttachBehaviour(Behaviour* b, FrameRunner eachFrame, FrameRunner afterFrame) {
    b->object_ = this;
    engine_->RegisterBehaviour(b, eachFrame, afterFrame);
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
    if (parent == parent_ || parent == this) return;
    // Read before unlinking, because both values are computed through the old parent.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else {
        engine_->RemoveRoot(this);
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        if (parent_->scene_ != scene_) SetSceneRecursive(parent_->scene_);
    } else {
        engine_->AddRoot(this);
    }
    ++changes_;
    MarkWorldDirty();
    // Runs once the new parent is linked, since the setters convert world values through it. World
    // scale is not carried over.
    if (keepWorld) {
        SetPosition(worldPos);
        SetRotation(worldRot);
    }
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::SetAsLastSibling() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    // Rotating keeps the other siblings in order: [a, this, b, c] becomes [a, b, c, this].
    if (it != siblings.end()) std::rotate(it, it + 1, siblings.end());
}

void SceneObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (SceneObject* c : children_) c->SetSceneRecursive(scene);
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
    for (SceneObject* c : children_)
        if (c->IsAlive() && c->name_ == name) return c;
    return nullptr;
}

SceneObject* SceneObject::FindDescendant(std::string_view name) {
    if (name_ == name) return this;
    for (SceneObject* c : children_)
        if (c->IsAlive())
            if (SceneObject* f = c->FindDescendant(name)) return f;
    return nullptr;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active || !IsAlive()) return;
    activeSelf_ = active;
    // Under an inactive parent this stores the flag but flips nothing; the object becomes active
    // when the parent does.
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // Children depend on this object's resulting state alone, so an unchanged state ends the walk
    // here.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    ++changes_;
    if (!now) {
        // The epoch stays changed after reactivation, so switching off and on between two passes
        // still ends the old tasks.
        ++activationEpoch_;  // ends the frame tasks running on this object
        engine_->tasks().RequestOwnerSweep();
    }
    engine_->OnObjectActivationChanged(this);
    // Parents are reported before children. The size is read again on each turn because the engine
    // call above may change the list.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy(now);
}

// A point is scaled, then rotated, then moved: with scale 2, no rotation and position (5,0,0),
// (1,0,0) maps to (7,0,0).
Mat4 SceneObject::LocalMatrix() const {
    Mat4 m = glm::translate(Mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

const Mat4& SceneObject::LocalToWorld() const {
    if (worldDirty_) {
        // The parent is brought up to date first, which keeps the rule that a clean matrix has
        // clean ancestors.
        world_ = parent_ ? parent_->LocalToWorld() * LocalMatrix() : LocalMatrix();
        worldDirty_ = false;
    }
    return world_;
}

Mat4 SceneObject::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

Vec3 SceneObject::position() const {
    if (!parent_) return localPosition_;
    return Vec3(parent_->LocalToWorld() * Vec4(localPosition_, 1.0f));
}

Quat SceneObject::rotation() const {
    Quat q = localRotation_;
    for (const SceneObject* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
    return q;
}

// Multiplies the scales axis by axis and ignores rotations between levels, so it is approximate
// when a rotated child sits under an unevenly scaled parent.
Vec3 SceneObject::lossyScale() const {
    Vec3 s = localScale_;
    for (const SceneObject* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

void SceneObject::SetPosition(Vec3 world) {
    SetLocalPosition(parent_ ? Vec3(parent_->WorldToLocal() * Vec4(world, 1.0f)) : world);
}

void SceneObject::SetRotation(Quat world) {
    // Solves parent rotation * local = world for the local part.
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

Vec3 SceneObject::TransformPoint(Vec3 local) const { return Vec3(LocalToWorld() * Vec4(local, 1.0f)); }
Vec3 SceneObject::TransformDirection(Vec3 local) const { return rotation() * local; }
Vec3 SceneObject::InverseTransformDirection(Vec3 world) const { return glm::inverse(rotation()) * world; }

Vec3 SceneObject::eulerAngles() const {
    // Rotation order z, then x, then y (applied to a vector): q = qy * qx * qz.
    Mat4 m = glm::mat4_cast(rotation());
    float x, y, z;
    // The angles come out in y, x, z order, matching the composition in SetEulerAngles.
    glm::extractEulerAngleYXZ(m, y, x, z);
    return glm::degrees(Vec3(x, y, z));
}

void SceneObject::SetEulerAngles(Vec3 degrees) {
    Vec3 r = glm::radians(degrees);
    Quat q = Quat(glm::eulerAngleYXZ(r.y, r.x, r.z));
    SetRotation(q);
}

void SceneObject::Destroy() { engine_->DestroyObject(this); }

}  // namespace sq
