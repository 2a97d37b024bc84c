// Behaviours: the game's code attached to scene objects, called by the engine at fixed moments.
//
// Handlers, in the order the engine calls them over a behaviour's life: OnCreated, OnActivated, then each
// frame BeforeFirstFrame (once), EachFrame, AfterFrame; OnDeactivated whenever it stops being active and
// enabled; OnDestroyed last. A behaviour is "active" while its object is active in the hierarchy and it is enabled.
#pragma once
#include "platform/engine/frame_task.h"
#include "platform/engine/handle.h"
#include "platform/engine/scene_object.h"

namespace sq {

class Engine;

// Behaviours are packed into slabs by size, so the frame loop walks memory that sits together.
void* AllocateBehaviourMemory(size_t size);
void FreeBehaviourMemory(void* p, size_t size);

class Behaviour : public Lifetime {
public:
    ~Behaviour() override = default;

    static void* operator new(size_t size) { return AllocateBehaviourMemory(size); }
    static void operator delete(void* p, size_t size) { FreeBehaviourMemory(p, size); }

    virtual void OnCreated() {}
    virtual void OnActivated() {}
    virtual void OnDeactivated() {}
    virtual void BeforeFirstFrame() {}
    // The base versions mark the behaviour as not needing the call, so the loop skips it from then on.
    virtual void EachFrame() { skipEachFrame_ = true; }
    virtual void AfterFrame() { skipAfterFrame_ = true; }
    virtual void OnDestroyed() {}

    SceneObject& object() const { return *object_; }
    Engine& engine() const { return object_->engine(); }
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

    // Runs the task on this behaviour's scene object; see frame_task.h.
    TaskHandle StartTask(FrameTask task);

    template <class T>
    T* GetBehaviour() const { return object_->GetBehaviour<T>(); }

private:
    friend class Engine;
    friend class SceneObject;
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;          // OnCreated has run
    bool activeNotified_ = false;   // OnActivated has run without a matching OnDeactivated
    bool hadFirstFrame_ = false;
    bool skipEachFrame_ = false;
    bool skipAfterFrame_ = false;
};

}  // namespace sq
