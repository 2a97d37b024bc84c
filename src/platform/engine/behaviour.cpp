// Behaviour enabling and task start.
#include "platform/engine/behaviour.h"

#include <algorithm>

#include "platform/engine/engine.h"

namespace sq {
namespace {

// Size classes of 8 bytes up to 1 KiB; larger behaviours use the ordinary heap. A type's size is a multiple of its
// alignment and slabs are 16-byte aligned, so every slot is aligned for types up to 16.
constexpr size_t kStep = 8;
constexpr size_t kClassCount = 128;
// A class's first slab holds 16 slots and each next one twice as many, up to 64 KiB: most sizes have only a few
// behaviours, and a full slab for each of them held megabytes nothing used.
constexpr size_t kFirstSlabSlots = 16;
constexpr size_t kMaxSlabBytes = 64 * 1024;
struct FreeSlot { FreeSlot* next; };
struct SizeClass {
    FreeSlot* free = nullptr;
    char* bump = nullptr;
    char* end = nullptr;
    size_t nextSlab = 0;
};
SizeClass g_classes[kClassCount];

}  // namespace

void* AllocateBehaviourMemory(size_t size) {
    size_t cls = (size + kStep - 1) / kStep;
    if (cls >= kClassCount) return ::operator new(size);
    SizeClass& c = g_classes[cls];
    if (c.free) {
        FreeSlot* s = c.free;
        c.free = s->next;
        return s;
    }
    size_t bytes = cls * kStep;
    if (c.bump + bytes > c.end) {
        const size_t slab = c.nextSlab ? c.nextSlab : bytes * kFirstSlabSlots;
        c.nextSlab = std::max(bytes, std::min(kMaxSlabBytes, slab * 2));
        c.bump = static_cast<char*>(::operator new(slab));  // slabs live for the whole run
        c.end = c.bump + slab;
    }
    void* p = c.bump;
    c.bump += bytes;
    return p;
}

void FreeBehaviourMemory(void* p, size_t size) {
    size_t cls = (size + kStep - 1) / kStep;
    if (cls >= kClassCount) {
        ::operator delete(p);
        return;
    }
    auto* s = static_cast<FreeSlot*>(p);
    s->next = g_classes[cls].free;
    g_classes[cls].free = s;
}

void Behaviour::EachFrame() {
    Set(kSkipEachFrame, true);
    engine().frameListsDirty_ = true;
}

void Behaviour::AfterFrame() {
    Set(kSkipAfterFrame, true);
    engine().frameListsDirty_ = true;
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    engine().UpdateActivation(this);
}

TaskHandle Behaviour::StartTask(FrameTask task) {
    if (!IsAlive() || !object_->activeInHierarchy()) return {};  // like the object, a stopped task
    return engine().tasks().Start(std::move(task), *object_);
}

}  // namespace sq
