// Base of the game's scene-wide managers: one reachable instance per type, found in the loaded scenes or
// created on first use from the object template named after the type (T::kTypeName).
#pragma once
#include "platform/base/log.h"
#include "platform/engine/engine.h"

namespace sq {

template <class T>
class SingletonComponent : public Behaviour {
public:
    // Designer flag on the manager's template: its scene object survives scene loads.
    bool survivesSceneLoads = false;

    // The manager if one exists: the live slot, else an active one in the loaded scenes (which then fills the
    // slot). Never creates one; null when there is none.
    static T* Find() {
        if (T* t = _instance.Get()) return t;
        Engine* engine = Engine::Current();
        if (!engine) return nullptr;
        if (T* found = engine->FindActive<T>()) {
            _instance = Handle<T>(found);
            return found;
        }
        return nullptr;
    }

    // A new manager from the object template named after the type; null without an engine or a template.
    // Callers that may already have one ask Instance.
    static T* Create() {
        Engine* engine = Engine::Current();
        if (!engine) return nullptr;
        const ObjectTemplate* tpl = engine->templates().Find(T::kTypeName);
        if (!tpl) return nullptr;
        SceneObject* root = engine->Instantiate(*tpl);
        if (!root) return nullptr;
        root->SetName(T::kTypeName);
        T* created = root->GetBehaviour<T>();
        if (!created) return nullptr;
        _instance = Handle<T>(created);
        return created;
    }

    // The manager: the one Find gives, else a new one from its template.
    static T* Instance() {
        if (T* t = Find()) return t;
        return Create();
    }

    // True exactly while the slot holds a live instance; never looks anything up.
    static bool Spawned() { return _instance.Exists(); }
    static bool HasInstance() { return _instance.Exists(); }

    static void WarmUp() {
        if (!Instance()) Log::Error(Log::Format("COuldn't find instance {0}", {T::kTypeName}));
    }

    // Registration happens here, before anything else runs on the manager; derived managers use the hooks.
    void OnCreated() final {
        _instance = Handle<T>(static_cast<T*>(this));
        if (survivesSceneLoads) engine().MarkSurvivesLoad(&object());
        OnManagerCreated();
    }
    void OnDestroyed() final {
        OnManagerDestroyed();
        _instance.Reset();  // whether or not it held this instance
    }

protected:
    virtual void OnManagerCreated() {}
    virtual void OnManagerDestroyed() {}

private:
    static inline Handle<T> _instance;
};

}  // namespace sq
