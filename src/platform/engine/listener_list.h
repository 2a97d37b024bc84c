// Listener lists: designer-wired listeners first, then run-time ones in the order added.
//
// Contract while a list is being raised: a listener added during raising is not called in that pass; one
// removed before it is reached is not called. Listeners whose target has been destroyed are skipped.
// Raising allocates nothing; adding does.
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
        ++raising_;
        RaiseGroup(designer_, args...);
        RaiseGroup(runtime_, args...);
        --raising_;
        Compact();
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
    struct Entry {
        ListenerId id;
        std::function<void(Args...)> fn;
        LifeBlock* life;
        Key key;
        bool removed = false;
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
    void Insert(bool designer, T* target, void (T::*method)(Args...)) {
        Push(designer, [target, method](Args... a) { (target->*method)(a...); }, target, MakeKey(target, method));
    }

    ListenerId Push(bool designer, std::function<void(Args...)> fn, const Lifetime* owner, Key key) {
        auto e = std::make_unique<Entry>();
        e->id = ++nextId_;
        e->fn = std::move(fn);
        e->life = owner ? owner->lifeBlock() : nullptr;
        RetainLife(e->life);
        e->key = key;
        ListenerId id = e->id;
        (designer ? designer_ : runtime_).push_back(std::move(e));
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

    static void Kill(Entry& e) { e.removed = true; }

    void RaiseGroup(Group& group, Args&... args) {
        const size_t n = group.size();  // later additions wait for the next raise
        for (size_t i = 0; i < n; ++i) {
            Entry* e = group[i].get();  // stable even if the vector grows during the call
            if (e->removed || (e->life && !e->life->alive)) continue;
            e->fn(args...);
        }
    }

    void Compact() {
        if (raising_ > 0) return;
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
};

// The no-argument list used for plain callbacks.
using Callback = ListenerList<>;

}  // namespace sq
