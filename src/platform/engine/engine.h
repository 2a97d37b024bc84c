// The engine: scenes, the frame loop, time, templates, input and the frame-task scheduler.
//
// One frame (Frame), in this order: 1 clock; 2 a finished scene load is swapped in; 3 input (the queue
// becomes this frame's events, then onInputPhase lets the UI dispatch them); 4 before-first-frame handlers;
// 5 each-frame handlers of active behaviours in creation order; 6 due frame tasks in start order;
// 7 after-frame handlers; 8 onRender; 9 objects destroyed during the frame are freed.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/input.h"
#include "platform/engine/listener_list.h"
#include "platform/engine/object_template.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/task_scheduler.h"

namespace sq {

class Engine;

// A behaviour type that keeps the base handler (declared in Behaviour itself) never needs the per-frame call.
template <class T>
concept KeepsBaseEachFrame = requires { requires std::is_same_v<decltype(&T::EachFrame), void (Behaviour::*)()>; };
template <class T>
concept KeepsBaseAfterFrame = requires { requires std::is_same_v<decltype(&T::AfterFrame), void (Behaviour::*)()>; };
// The type's own handler can be named directly, so the loop calls it without going through the vtable.
template <class T>
concept DirectEachFrame = requires(Behaviour* b) { static_cast<T*>(b)->T::EachFrame(); };
template <class T>
concept DirectAfterFrame = requires(Behaviour* b) { static_cast<T*>(b)->T::AfterFrame(); };

// A loaded scene: its root objects. The persistent scene holds objects that survive scene loads.
class Scene {
public:
    const std::string& name() const { return name_; }
    int32_t buildIndex() const { return buildIndex_; }
    bool persistent() const { return persistent_; }
    const std::vector<SceneObject*>& roots() const { return roots_; }

private:
    friend class Engine;
    friend class SceneObject;
    std::string name_;
    int32_t buildIndex_ = -1;
    bool persistent_ = false;
    std::vector<SceneObject*> roots_;
};

// A scene the game can load by build index: its build function creates the root objects.
struct SceneDefinition {
    int32_t buildIndex = 0;
    std::string name;
    std::function<void(Engine&)> build;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine in use (the most recently constructed one that still lives).
    static Engine* Current();

    // One step of the frame contract; realDelta is the real time since the previous frame in seconds.
    void Frame(double realDelta);

    // Time. Scaled delta = real delta x time scale.
    float deltaTime() const { return float(deltaTime_); }
    float realDeltaTime() const { return float(realDeltaTime_); }
    double time() const { return scaledTime_; }
    double realTime() const { return realTime_; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    uint64_t frameCount() const { return frame_; }

    // Objects. New objects go to the given parent, else to the root of the active scene.
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    SceneObject* Instantiate(const ObjectTemplate& t, SceneObject* parent = nullptr);
    SceneObject* Instantiate(std::string_view templateName, SceneObject* parent = nullptr);  // null if unknown
    void MarkSurvivesLoad(SceneObject* object);  // moves its root to the persistent scene
    void DestroyObject(SceneObject* object);

    // The first active behaviour of type T in the loaded scenes, in creation order; inactive ones are skipped.
    template <class T>
    T* FindActive() const {
        for (Behaviour* b : behaviours_)
            if (b->IsAlive() && b->object_->activeInHierarchy())
                if (T* t = dynamic_cast<T*>(b)) return t;
        return nullptr;
    }
    template <class T>
    void FindAll(std::vector<T*>& out, bool includeInactive = false) const {
        for (Behaviour* b : behaviours_)
            if (b->IsAlive() && (includeInactive || b->object_->activeInHierarchy()))
                if (T* t = dynamic_cast<T*>(b)) out.push_back(t);
    }

    // Scenes.
    void RegisterScene(SceneDefinition definition);
    bool LoadScene(int32_t buildIndex);      // finishes in a later frame; false for an unknown index
    bool LoadSceneNow(int32_t buildIndex);   // synchronous, for start-up and tests
    bool isLoadingScene() const { return pendingLoad_ >= 0; }
    Scene* activeScene() const { return activeScene_; }
    int32_t activeSceneIndex() const { return activeScene_ ? activeScene_->buildIndex() : -1; }
    Scene* persistentScene() const { return persistent_.get(); }
    ListenerList<int32_t> onSceneLoaded;  // after the new scene's handlers ran

    // Batches: objects created between Begin and End get their created handlers, then their activation
    // handlers, only at End. Scene loads and instantiation use them; builders may too.
    void BeginBatch();
    void EndBatch();

    TemplateStore& templates() { return templates_; }
    Input& input() { return input_; }
    TaskScheduler& tasks() { return tasks_; }

    // The app went to the background (window minimised, hidden or unfocused) or came back. The host stops
    // running frames while paused; listeners hear each change once, outside any frame.
    void SetApplicationPaused(bool paused) {
        if (paused == applicationPaused_) return;
        applicationPaused_ = paused;
        onApplicationPause.Raise(paused);
    }
    bool applicationPaused() const { return applicationPaused_; }
    ListenerList<bool> onApplicationPause;

    ListenerList<> onInputPhase;  // step 3
    ListenerList<> onRender;      // step 8

    size_t objectCount() const { return objectCount_; }
    size_t behaviourCount() const { return behaviours_.size(); }

    // Destroys every object, the persistent ones too, running their handlers.
    void DestroyAll();

    // State a module above the engine keeps per engine (the renderer's cameras, renderers and lights), so that
    // two engines in one process never see each other's. Made on first use; it outlives every object's handlers.
    struct Extension {
        virtual ~Extension() = default;
    };
    template <class T>
    T& Extend() {
        static_assert(std::is_base_of_v<Extension, T>);
        if (T* t = FindExtensionOf<T>()) return *t;
        extensions_.push_back({ExtensionTag<T>(), std::make_unique<T>()});
        return static_cast<T&>(*extensions_.back().value);
    }
    // Null until Extend<T>() made it.
    template <class T>
    const T* FindExtension() const {
        return const_cast<Engine*>(this)->FindExtensionOf<T>();
    }

private:
    template <class T>
    static const void* ExtensionTag() {
        static const char tag = 0;
        return &tag;
    }
    template <class T>
    T* FindExtensionOf() {
        for (ExtensionSlot& e : extensions_)
            if (e.tag == ExtensionTag<T>()) return static_cast<T*>(e.value.get());
        return nullptr;
    }
    struct ExtensionSlot {
        const void* tag;
        std::unique_ptr<Extension> value;
    };
    // First, so destroyed last: objects' handlers still reach it while the engine goes.
    std::vector<ExtensionSlot> extensions_;

    friend class SceneObject;
    friend class Behaviour;

    // Behaviours that have a per-frame handler, in creation order, cut into spans of one type. Each span is run
    // by its type's runner, which names the type's handler directly (no virtual call, often inlined), so a
    // thousand behaviours of one kind cost about what a plain loop over them costs.
    struct FrameList {
        struct Span {
            size_t end;
            FrameRunner runner;
        };
        std::vector<Behaviour*> items;
        std::vector<FrameRunner> runners;  // per item, to rebuild the spans
        std::vector<Span> spans;           // cover items exactly
        void Add(Behaviour* b, FrameRunner runner);
        void Compact(uint8_t skipFlag);
        // Runs items[0, count): those appended during the pass wait for the next one.
        void RunFirst(size_t count) const;
    };
    template <class T>
    static void RunEachFrame(const std::vector<Behaviour*>& list, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            Behaviour* b = list[i];  // indexed each time: a handler may add behaviours and move the vector
            if ((b->state_ & Behaviour::kEachFrameMask) != Behaviour::kFrameReady) continue;
            if constexpr (DirectEachFrame<T>) static_cast<T*>(b)->T::EachFrame();
            else b->EachFrame();
        }
    }
    template <class T>
    static void RunAfterFrame(const std::vector<Behaviour*>& list, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            Behaviour* b = list[i];
            if ((b->state_ & Behaviour::kAfterFrameMask) != Behaviour::kFrameReady) continue;
            if constexpr (DirectAfterFrame<T>) static_cast<T*>(b)->T::AfterFrame();
            else b->AfterFrame();
        }
    }
    template <class T>
    static FrameRunner EachFrameRunner() {
        if constexpr (KeepsBaseEachFrame<T>) return nullptr;
        else return &RunEachFrame<T>;
    }
    template <class T>
    static FrameRunner AfterFrameRunner() {
        if constexpr (KeepsBaseAfterFrame<T>) return nullptr;
        else return &RunAfterFrame<T>;
    }

    // A null runner: the type has no handler of that kind and stays out of that list.
    void RegisterBehaviour(Behaviour* b, FrameRunner eachFrame, FrameRunner afterFrame);
    void UpdateActivation(Behaviour* b);
    void OnObjectActivationChanged(SceneObject* o);
    void AddRoot(SceneObject* o);
    void RemoveRoot(SceneObject* o);
    void SwapInScene(int32_t buildIndex);
    void DestroyRecursive(SceneObject* o);
    void FreeDestroyed();
    const SceneDefinition* FindScene(int32_t buildIndex) const;

    std::vector<SceneDefinition> sceneDefinitions_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    Scene* activeScene_ = nullptr;
    int32_t pendingLoad_ = -1;

    std::vector<Behaviour*> behaviours_;        // creation order
    FrameList eachFrame_;   // creation order, without those that need no call
    FrameList afterFrame_;
    bool frameListsDirty_ = false;
    void CompactFrameLists();
    std::vector<Behaviour*> firstFramePending_;
    std::vector<std::vector<Behaviour*>> batches_;
    std::vector<SceneObject*> destroyed_;
    size_t objectCount_ = 0;

    TemplateStore templates_;
    Input input_;
    TaskScheduler tasks_;

    double deltaTime_ = 0, realDeltaTime_ = 0, scaledTime_ = 0, realTime_ = 0;
    float timeScale_ = 1;
    uint64_t frame_ = 0;
    bool applicationPaused_ = false;
    Engine* previous_ = nullptr;
};

// ---- SceneObject templates that need the engine ----

template <class T, class... A>
T* SceneObject::AddBehaviour(A&&... args) {
    auto owned = std::make_unique<T>(std::forward<A>(args)...);
    T* b = owned.get();
    behaviours_.push_back(std::move(owned));
    AttachBehaviour(b, Engine::EachFrameRunner<T>(), Engine::AfterFrameRunner<T>());
    return b;
}

template <class T>
T* SceneObject::GetBehaviour() const {
    for (const auto& b : behaviours_)
        if (b->IsAlive())
            if (T* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
}

template <class T>
T* SceneObject::GetBehaviourInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetBehaviour<T>()) return t;
    for (SceneObject* c : children_)
        if (c->IsAlive())
            if (T* t = c->GetBehaviourInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void SceneObject::GetBehavioursInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (const auto& b : behaviours_)
        if (b->IsAlive())
            if (T* t = dynamic_cast<T*>(b.get())) out.push_back(t);
    for (SceneObject* c : children_)
        if (c->IsAlive()) c->GetBehavioursInChildren<T>(out, includeInactive);
}

// Drives the loop with a fixed step: tests, tools and the headless game.
class HeadlessLoop {
public:
    explicit HeadlessLoop(Engine& engine, double step = 1.0 / 60.0) : engine_(engine), step_(step) {}
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine_.Frame(step_);
    }
    // Steps until the condition holds; false if it did not within maxFrames.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames = 100000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (condition()) return true;
            engine_.Frame(step_);
        }
        return condition();
    }
    double step() const { return step_; }

private:
    Engine& engine_;
    double step_;
};

}  // namespace sq
