// Listener lists: designer-wired listeners first, then run-time ones in the order added.
//
// Contract while a list is being raised: a listener added during raising is not called in that pass; one
// removed before it is reached is not called. Listeners whose target has been destroyed are skipped, and dropped
// after the outermost raise that meets them (or at the next removal). Raising allocates nothing; adding does.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/handle.h"

namespace sq {

using ListenerId = uint64_t;

template <class... Args>
class ListenerList {
public:
    ListenerList() = default;
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;

    // A run-time listener: a method of a target. Removed by the same target and method.
    template <class T>
    void Add(T* target, void (T::*method)(Args...)) { Insert(false, target, method); }
    template <class T>
    void Remove(T* target, void (T::*method)(Args...)) { RemoveWhere(MakeKey(target, method)); }

    // Designer wiring: called before every run-time listener.
    template <class T>
    void AddDesigner(T* target, void (T::*method)(Args...)) { Insert(true, target, method); }

    // A function listener, optionally owned by a target whose destruction silences it.
    ListenerId Add(std::function<void(Args...)> fn, const Lifetime* owner = nullptr) {
        return Push(false, std::move(fn), owner, Key{});
    }
    ListenerId AddDesigner(std::function<void(Args...)> fn, const Lifetime* owner = nullptr) {
        return Push(true, std::move(fn), owner, Key{});
    }
    void Remove(ListenerId id) {
        for (auto* list : {&designer_, &runtime_})
            for (auto& e : *list)
                if (e->id == id) Kill(*e);
        Compact();
    }

    void Raise(Args... args) {
        // Both sizes first: a designer listener may add a run-time one, which waits for the next raise too.
        const size_t designerCount = designer_.size(), runtimeCount = runtime_.size();
        ++raising_;
        RaiseGroup(designer_, designerCount, args...);
        RaiseGroup(runtime_, runtimeCount, args...);
        --raising_;
        if (dirty_) Compact();  // only when a raise met, or saw made, something to drop
    }

    size_t Count() const {
        size_t n = 0;
        for (auto* list : {&designer_, &runtime_})
            for (auto& e : *list)
                if (!e->removed && (!e->life || e->life->alive)) ++n;
        return n;
    }
    // Removes every run-time listener; designer-wired ones stay.
    void ClearRuntime() {
        for (auto& e : runtime_) Kill(*e);
        Compact();
    }
    void Clear() {
        for (auto* list : {&designer_, &runtime_})
            for (auto& e : *list) Kill(*e);
        Compact();
    }
    ~ListenerList() {
        for (auto* list : {&designer_, &runtime_})
            for (auto& e : *list) ReleaseLife(e->life);
    }

private:
    struct Key {
        const void* target = nullptr;
        unsigned char method[2 * sizeof(void*)] = {};
        bool valid = false;
        bool operator==(const Key& o) const {
            return valid && o.valid && target == o.target && std::memcmp(method, o.method, sizeof(method)) == 0;
        }
    };
    struct Entry;
    using Invoke = void (*)(const Entry&, Args&...);
    // What raising reads comes first. A method listener is called through a thunk of its target's type with the
    // method pointer kept in its key, one indirect call; fn is used by function listeners only.
    struct Entry {
        Invoke invoke;
        LifeBlock* life;
        bool removed = false;
        Key key;
        ListenerId id;
        std::function<void(Args...)> fn;
    };
    using Group = std::vector<std::unique_ptr<Entry>>;

    template <class T>
    static Key MakeKey(T* target, void (T::*method)(Args...)) {
        static_assert(sizeof(method) <= sizeof(Key::method), "method pointer too large");
        Key k;
        k.target = target;
        std::memcpy(k.method, &method, sizeof(method));
        k.valid = true;
        return k;
    }

    template <class T>
    static void CallMethod(const Entry& e, Args&... args) {
        void (T::*method)(Args...);
        std::memcpy(&method, e.key.method, sizeof(method));
        (static_cast<T*>(const_cast<void*>(e.key.target))->*method)(args...);
    }
    static void CallFunction(const Entry& e, Args&... args) { e.fn(args...); }

    template <class T>
    void Insert(bool designer, T* target, void (T::*method)(Args...)) {
        Push(designer, nullptr, target, MakeKey(target, method), &CallMethod<T>);
    }

    ListenerId Push(bool designer, std::function<void(Args...)> fn, const Lifetime* owner, Key key,
                    Invoke invoke = &CallFunction) {
        auto e = std::make_unique<Entry>();
        e->invoke = invoke;
        e->id = ++nextId_;
        e->fn = std::move(fn);
        e->life = owner ? owner->lifeBlock() : nullptr;
        RetainLife(e->life);
        e->key = key;
        ListenerId id = e->id;
        (designer ? designer_ : runtime_).push_back(std::move(e));
        if (raising_ > 0) dirty_ = true;  // not met by this raise; checked by the compaction after it
        return id;
    }

    void RemoveWhere(const Key& key) {
        for (auto* list : {&designer_, &runtime_})
            for (auto& e : *list)
                if (!e->removed && e->key == key) {
                    Kill(*e);
                    Compact();
                    return;  // one registration per removal, like adding
                }
    }

    void Kill(Entry& e) {
        e.removed = true;
        dirty_ = true;
    }

    void RaiseGroup(const Group& group, size_t n, Args&... args) {
        for (size_t i = 0; i < n; ++i) {
            const Entry* e = group[i].get();  // stable even if the vector grows during the call
            if (e->removed || (e->life && !e->life->alive)) {
                dirty_ = true;
                continue;
            }
            e->invoke(*e, args...);
        }
    }

    void Compact() {
        if (raising_ > 0) return;
        dirty_ = false;
        for (auto* list : {&designer_, &runtime_}) {
            auto& g = *list;
            size_t w = 0;
            for (size_t r = 0; r < g.size(); ++r) {
                // Listeners whose owner is gone are never called again; dropping them keeps long-lived lists
                // (the event hub's) from growing by one entry per destroyed listener.
                if (g[r]->removed || (g[r]->life && !g[r]->life->alive)) {
                    ReleaseLife(g[r]->life);
                    continue;
                }
                if (w != r) g[w] = std::move(g[r]);
                ++w;
            }
            g.resize(w);
        }
    }

    Group designer_;
    Group runtime_;
    ListenerId nextId_ = 0;
    int raising_ = 0;
    bool dirty_ = false;  // an entry may be removed or dead
};

// The no-argument list used for plain callbacks.
using Callback = ListenerList<>;

}  // namespace sq
