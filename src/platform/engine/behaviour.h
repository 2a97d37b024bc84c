// Behaviours: the game's code attached to scene objects, called by the engine at fixed moments.
//
// Handlers, in the order the engine calls them over a behaviour's life: OnCreated, OnActivated, then each
// frame BeforeFirstFrame (once), EachFrame, AfterFrame; OnDeactivated whenever it stops being active and
// enabled; OnDestroyed last. A behaviour is "active" while its object is active in the hierarchy and it is enabled.
#pragma once
#include <cstddef>
#include <cstdint>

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
    // The base versions mark the behaviour as not needing the call, so the loop drops it from then on.
    virtual void EachFrame();
    virtual void AfterFrame();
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
    // What the frame loop reads, in one byte: it calls a handler when (state & mask) == kFrameReady.
    enum : uint8_t {
        kActiveNotified = 1,  // OnActivated has run without a matching OnDeactivated
        kHadFirstFrame = 2,
        kSkipEachFrame = 4,
        kSkipAfterFrame = 8,
        kDead = 16,
    };
    static constexpr uint8_t kFrameReady = kActiveNotified | kHadFirstFrame;
    static constexpr uint8_t kEachFrameMask = kFrameReady | kSkipEachFrame | kDead;
    static constexpr uint8_t kAfterFrameMask = kFrameReady | kSkipAfterFrame | kDead;
    bool Has(uint8_t flag) const { return (state_ & flag) != 0; }
    void Set(uint8_t flag, bool on) { state_ = on ? uint8_t(state_ | flag) : uint8_t(state_ & ~flag); }

    // The flags come first so they sit in the tail padding of Lifetime: a small behaviour stays within 40 bytes.
    bool enabled_ = true;
    bool created_ = false;  // OnCreated has run
    uint8_t state_ = 0;
    SceneObject* object_ = nullptr;
};

}  // namespace sq
