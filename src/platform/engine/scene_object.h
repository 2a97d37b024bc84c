// Scene objects: named nodes of the scene graph with a local transform, an active flag and behaviours.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/math.h"
#include "platform/engine/handle.h"

namespace sq {

class Behaviour;
class Engine;
class Scene;

// Calls one handler on list[begin, end), all behaviours of one type; see Engine::FrameList.
using FrameRunner = void (*)(const std::vector<Behaviour*>& list, size_t begin, size_t end);

class SceneObject : public Lifetime {
public:
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Hierarchy. A child keeps its local transform when reparented unless keepWorld is set.
    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    void SetParent(SceneObject* parent, bool keepWorld = false);
    // Moves this object after its siblings; UI is drawn and hit in child order, so it ends up on top.
    void SetAsLastSibling();
    SceneObject* FindChild(std::string_view name) const;  // direct children only
    SceneObject* FindDescendant(std::string_view name);   // depth first, including this
    Scene* scene() const { return scene_; }
    Engine& engine() const { return *engine_; }

    // Activation.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_ && IsAlive(); }
    void SetActive(bool active);
    uint32_t activationEpoch() const { return activationEpoch_; }

    // Transform, local and world.
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    // Writing the value already held changes nothing (and counts as no change).
    void SetLocalPosition(Vec3 p) {
        if (p == localPosition_) return;
        localPosition_ = p;
        TransformChanged();
    }
    void SetLocalRotation(Quat q) {
        if (q == localRotation_) return;
        localRotation_ = q;
        TransformChanged();
    }
    void SetLocalScale(Vec3 s) {
        if (s == localScale_) return;
        localScale_ = s;
        TransformChanged();
    }
    Mat4 LocalMatrix() const;
    // Kept from the last call until this object's or an ancestor's transform or parent changes.
    const Mat4& LocalToWorld() const;
    Mat4 WorldToLocal() const;
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void SetPosition(Vec3 world);
    void SetRotation(Quat world);
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 TransformDirection(Vec3 local) const;       // rotation only
    Vec3 InverseTransformDirection(Vec3 world) const;  // rotation only
    // Euler angles in degrees (x, then y, then z), as designers type them.
    Vec3 eulerAngles() const;
    void SetEulerAngles(Vec3 degrees);

    // Counts every change anywhere to what a frame could show: a transform, a parent, activation, an object
    // made or destroyed, and what renderers report (MarkSceneChanged). Equal counts, nothing moved in between.
    static uint64_t ChangeCount() { return changes_; }
    static void MarkSceneChanged() { ++changes_; }

    // Behaviours.
    template <class T, class... A>
    T* AddBehaviour(A&&... args);
    template <class T>
    T* GetBehaviour() const;
    template <class T>
    T* GetBehaviourInChildren(bool includeInactive = false) const;
    template <class T>
    void GetBehavioursInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

    // Destroys this object, its children and their behaviours: gone at once for every "exists" test,
    // freed at the end of the frame.
    void Destroy();

    ~SceneObject() override;

private:
    friend class Engine;
    friend class Scene;
    SceneObject(Engine& engine, Scene* scene, std::string name);
    void AttachBehaviour(Behaviour* b, FrameRunner eachFrame, FrameRunner afterFrame);
    void UpdateActiveInHierarchy(bool parentActive);
    void TransformChanged() {
        ++changes_;
        if (!worldDirty_) MarkWorldDirty();
    }
    // A dirty object's descendants are all dirty too (a clean world matrix needs clean ancestors), so marking
    // stops at the first one already marked.
    void MarkWorldDirty();
    void SetSceneRecursive(Scene* scene);

    Engine* engine_;
    Scene* scene_;
    std::string name_;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    mutable Mat4 world_{1.0f};
    mutable bool worldDirty_ = true;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyQueued_ = false;
    uint32_t activationEpoch_ = 0;
    static inline uint64_t changes_ = 0;
};

}  // namespace sq
