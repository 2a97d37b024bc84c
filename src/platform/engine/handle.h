// Weak handles: an object's "exists" test turns false the moment it is destroyed, while its memory is
// freed at the end of the frame. The life block outlives the object for as long as handles point at it.
#pragma once
#include <cstdint>
#include <utility>

namespace sq {

struct LifeBlock {
    uint32_t refs = 1;  // the object itself holds one
    bool alive = true;
};

inline void RetainLife(LifeBlock* b) {
    if (b) ++b->refs;
}
// Out of line on purpose: with the delete inlined into every handle's destructor, g++ 12 cannot see that
// another handle still holds a reference and reports a use after free on the next copy.
[[gnu::noinline]] inline void FreeLife(LifeBlock* b) { delete b; }
inline void ReleaseLife(LifeBlock* b) {
    if (b && --b->refs == 0) FreeLife(b);
}

// Base of everything a handle can point at (scene objects and behaviours).
class Lifetime {
public:
    Lifetime() : life_(new LifeBlock) {}
    virtual ~Lifetime() {
        life_->alive = false;
        ReleaseLife(life_);
    }
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    bool IsAlive() const { return !dead_; }
    LifeBlock* lifeBlock() const { return life_; }

protected:
    void MarkDead() {
        dead_ = true;
        life_->alive = false;
    }

private:
    LifeBlock* life_;
    bool dead_ = false;  // mirrors life_->alive without the indirection, for the frame loop
};

// A weak reference. Get() is null once the target is destroyed.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : ptr_(target), life_(target ? target->lifeBlock() : nullptr) { RetainLife(life_); }
    Handle(const Handle& o) : ptr_(o.ptr_), life_(o.life_) { RetainLife(life_); }
    Handle(Handle&& o) noexcept : ptr_(o.ptr_), life_(o.life_) {
        o.ptr_ = nullptr;
        o.life_ = nullptr;
    }
    template <class U>
    Handle(const Handle<U>& o) : Handle(static_cast<T*>(o.Get())) {}
    ~Handle() { ReleaseLife(life_); }
    Handle& operator=(Handle o) noexcept {
        std::swap(ptr_, o.ptr_);
        std::swap(life_, o.life_);
        return *this;
    }

    bool Exists() const { return life_ && life_->alive; }
    explicit operator bool() const { return Exists(); }
    T* Get() const { return Exists() ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    // Identity comparison, valid even after the target is gone.
    bool Is(const T* p) const { return ptr_ == p && life_ != nullptr; }
    bool operator==(const Handle& o) const { return ptr_ == o.ptr_; }
    void Reset() { *this = Handle(); }

private:
    T* ptr_ = nullptr;
    LifeBlock* life_ = nullptr;
};

}  // namespace sq
