// The frame loop, scenes, batches and object lifetime.
#include "platform/engine/engine.h"

#include <algorithm>

#include "platform/base/frame_parts.h"
#include "platform/base/log.h"

namespace sq {
namespace {
// Runs the game's frame in fixed steps and carries scene objects and behaviours from creation to
// release. New behaviours join the frame lists at once, but they need the flags set by
// UpdateActivation and the first-frame step before their handlers are due. Destroying marks things
// dead and queues them; FreeDestroyed releases the memory late in Frame, once the engine's
// behaviour lists have dropped their pointers. LoadScene waits for the start of the next Frame,
// while LoadSceneNow swaps at once.
Engine* g_current = nullptr;
}

Engine::Engine() : persistent_(std::make_unique<Scene>()), previous_(g_current) {
    persistent_->name_ = "persistent";
    persistent_->persistent_ = true;
    // The newest engine becomes the current one; previous_ keeps the one before it for the
    // destructor to restore.
    g_current = this;
    behaviours_.reserve(1024);
    destroyed_.reserve(256);
}

Engine::~Engine() {
    DestroyAll();
    tasks_.StopAll();
    // DestroyAll only queues the objects, so their memory is released here.
    FreeDestroyed();
    if (g_current == this) g_current = previous_;
}

Engine* Engine::Current() { return g_current; }

void Engine::Frame(double realDelta) {
    if (realDelta < 0) realDelta = 0;
    // 1. Clock.
    ++frame_;
    realDeltaTime_ = realDelta;
    deltaTime_ = realDelta * timeScale_;
    realTime_ += realDeltaTime_;
    scaledTime_ += deltaTime_;
    tasks_.SetClocks(frame_, scaledTime_, realTime_);

    // 2. A finished scene load.
    if (pendingLoad_ >= 0) {
        int32_t index = pendingLoad_;
        // Cleared before the swap, so a LoadScene called while the new scene is being built is
        // kept for the next frame.
        pendingLoad_ = -1;
        SwapInScene(index);
    }

    // 3. Input.
    input_.BeginFrame();
    {
        FrameParts::Scope part(FramePart::Input);
        onInputPhase.Raise();
    }

    // 4. Before the first frame (only for behaviours that are active now; the others wait).
    if (!firstFramePending_.empty()) {
        // The count is fixed first: behaviours added by a BeforeFirstFrame handler are appended
        // and wait for the next frame.
        size_t n = firstFramePending_.size();
        for (size_t i = 0; i < n; ++i) {
            Behaviour* b = firstFramePending_[i];
            if (!b || !b->IsAlive() || b->Has(Behaviour::kHadFirstFrame) || !b->isActiveAndEnabled()) continue;
            b->Set(Behaviour::kHadFirstFrame, true);
            b->BeforeFirstFrame();
        }
        // Packed in a separate pass over the full list, so entries appended above are kept, as are
        // living behaviours that are not active yet.
        size_t w = 0;
        for (size_t r = 0; r < firstFramePending_.size(); ++r) {
            Behaviour* b = firstFramePending_[r];
            if (b && b->IsAlive() && !b->Has(Behaviour::kHadFirstFrame)) firstFramePending_[w++] = b;
        }
        firstFramePending_.resize(w);
    }

    // 5. Each frame, in creation order. One byte decides: activated (created, enabled and active in the
    // hierarchy, kept by UpdateActivation), had its first frame, has the handler, alive. Behaviours added during
    // the pass are appended (the vector may move, so index it) and wait for their first frame.
    {
        FrameParts::Scope part(FramePart::Behaviours);
        eachFrame_.RunFirst(eachFrame_.items.size());
    }

    // 6. Frame tasks.
    {
        FrameParts::Scope part(FramePart::Tasks);
        tasks_.ResumeDue(frame_, scaledTime_, realTime_);
    }

    // 7. After the frame.
    {
        FrameParts::Scope part(FramePart::AfterFrame);
        afterFrame_.RunFirst(afterFrame_.items.size());
    }

    // 8. Render.
    {
        FrameParts::Scope part(FramePart::Render);
        onRender.Raise();
    }

    // 9. Free what was destroyed.
    {
        FrameParts::Scope part(FramePart::Free);
        FreeDestroyed();
    }
    // FreeDestroyed compacts the lists only when something died; this covers frames where a
    // handler merely turned out not to be needed.
    if (frameListsDirty_) CompactFrameLists();
}

// Neighbours with the same runner share a span, whose end is one past its last item. Adding items
// with runners A, A, B gives the spans {2, A} and {3, B}.
void Engine::FrameList::Add(Behaviour* b, FrameRunner runner) {
    items.push_back(b);
    runners.push_back(runner);
    if (!spans.empty() && spans.back().runner == runner) ++spans.back().end;
    else spans.push_back({items.size(), runner});
}

// Packs in place, keeping the order, and rebuilds the spans because a removal can join two of
// them: A, B, A without B becomes the single span {2, A}.
void Engine::FrameList::Compact(uint8_t skipFlag) {
    size_t w = 0;
    spans.clear();
    for (size_t r = 0; r < items.size(); ++r) {
        if (!items[r]->IsAlive() || items[r]->Has(skipFlag)) continue;
        items[w] = items[r];
        runners[w] = runners[r];
        ++w;
        if (!spans.empty() && spans.back().runner == runners[w - 1]) ++spans.back().end;
        else spans.push_back({w, runners[w - 1]});
    }
    items.resize(w);
    runners.resize(w);
}

void Engine::FrameList::RunFirst(size_t count) const {
    size_t begin = 0;
    for (size_t s = 0; begin < count; ++s) {
        Span span = spans[s];  // copied: a handler may add behaviours, growing the spans
        // Adding a behaviour may extend the last span during the pass. Cutting it at count keeps
        // the newcomer out: with count 3, a span that has grown to 4 still stops at 3.
        size_t end = span.end < count ? span.end : count;
        span.runner(items, begin, end);
        begin = end;
    }
}

void Engine::CompactFrameLists() {
    frameListsDirty_ = false;
    eachFrame_.Compact(Behaviour::kSkipEachFrame);
    afterFrame_.Compact(Behaviour::kSkipAfterFrame);
}

SceneObject* Engine::CreateObject(std::string name, SceneObject* parent) {
    // A dead parent counts as none: the object becomes a root of the active scene instead of
    // joining a tree that is due to be freed.
    if (parent && !parent->IsAlive()) parent = nullptr;
    Scene* scene = parent ? parent->scene_ : activeScene_;
    if (!scene) {
        // Before any scene is loaded, objects live in an unnamed scene that the first load replaces.
        auto s = std::make_unique<Scene>();
        s->name_ = "start";
        activeScene_ = s.get();
        scenes_.push_back(std::move(s));
        scene = activeScene_;
    }
    auto* o = new SceneObject(*this, scene, std::move(name));
    ++objectCount_;
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(o);
        o->activeInHierarchy_ = parent->activeInHierarchy_;
    } else {
        scene->roots_.push_back(o);
    }
    return o;
}

SceneObject* Engine::Instantiate(const ObjectTemplate& t, SceneObject* parent) {
    if (!t.build) return nullptr;
    // The batch holds back OnCreated until the whole tree is built. A handler run by EndBatch may
    // destroy the root, so the returned object can already be dead.
    BeginBatch();
    SceneObject* root = CreateObject(t.name, parent);
    t.build(*root);
    EndBatch();
    return root;
}

SceneObject* Engine::Instantiate(std::string_view templateName, SceneObject* parent) {
    const ObjectTemplate* t = templates_.Find(templateName);
    return t ? Instantiate(*t, parent) : nullptr;
}

void Engine::MarkSurvivesLoad(SceneObject* object) {
    if (!object || !object->IsAlive()) return;
    SceneObject* root = object;
    while (root->parent_) root = root->parent_;
    if (root->scene_ == persistent_.get()) return;
    // RemoveRoot finds the list through the root's scene_, so it must run before SetSceneRecursive
    // changes that. The whole tree moves, not just the object asked for.
    RemoveRoot(root);
    root->SetSceneRecursive(persistent_.get());
    persistent_->roots_.push_back(root);
}

void Engine::AddRoot(SceneObject* o) {
    Scene* s = o->scene_ ? o->scene_ : activeScene_;
    if (s) s->roots_.push_back(o);
}

void Engine::RemoveRoot(SceneObject* o) {
    if (!o->scene_) return;
    auto& roots = o->scene_->roots_;
    roots.erase(std::remove(roots.begin(), roots.end(), o), roots.end());
}

void Engine::RegisterBehaviour(Behaviour* b, FrameRunner eachFrame, FrameRunner afterFrame) {
    behaviours_.push_back(b);
    if (eachFrame) eachFrame_.Add(b, eachFrame);
    if (afterFrame) afterFrame_.Add(b, afterFrame);
    firstFramePending_.push_back(b);
    // Inside a batch the behaviour is only noted, in the innermost one; EndBatch runs its
    // OnCreated and activation.
    if (!batches_.empty()) {
        batches_.back().push_back(b);
        return;
    }
    b->created_ = true;
    b->OnCreated();
    // Does nothing if OnCreated has destroyed the behaviour.
    UpdateActivation(b);
}

void Engine::BeginBatch() { batches_.emplace_back(); }

void Engine::EndBatch() {
    if (batches_.empty()) return;
    // Taken off the stack before any handler runs, so behaviours added by handlers join the
    // enclosing batch, or start at once if there is none, and never grow the list being walked.
    std::vector<Behaviour*> batch = std::move(batches_.back());
    batches_.pop_back();
    for (Behaviour* b : batch) {
        if (!b->IsAlive() || b->created_) continue;
        b->created_ = true;
        b->OnCreated();
    }
    // A second pass, so that an OnActivated called from here finds the living behaviours of its
    // batch already created.
    for (Behaviour* b : batch)
        if (b->IsAlive()) UpdateActivation(b);
}

// Compares the wanted state with the one last announced, so repeated calls are harmless and the
// two handlers alternate. The flag changes before the handler runs: if OnActivated disables its
// own behaviour, the nested call sees it as announced and sends OnDeactivated once.
void Engine::UpdateActivation(Behaviour* b) {
    if (!b->created_ || !b->IsAlive()) return;
    bool want = b->isActiveAndEnabled();
    bool notified = b->Has(Behaviour::kActiveNotified);
    if (want && !notified) {
        b->Set(Behaviour::kActiveNotified, true);
        b->OnActivated();
    } else if (!want && notified) {
        b->Set(Behaviour::kActiveNotified, false);
        b->OnDeactivated();
    }
}

void Engine::OnObjectActivationChanged(SceneObject* o) {
    // Walked by index because a handler may add behaviours to this object and move the vector.
    for (size_t i = 0; i < o->behaviours_.size(); ++i) UpdateActivation(o->behaviours_[i].get());
}

void Engine::DestroyObject(SceneObject* object) {
    if (!object || !object->IsAlive()) return;
    if (object->parent_) {
        auto& siblings = object->parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), object), siblings.end());
        object->parent_ = nullptr;
    } else {
        RemoveRoot(object);
    }
    DestroyRecursive(object);
}

void Engine::DestroyRecursive(SceneObject* o) {
    // Deactivation handlers first (the object stops being active), then destroyed handlers.
    bool wasActive = o->activeInHierarchy_;
    // With this off, isActiveAndEnabled turns false, and the UpdateActivation calls below send
    // OnDeactivated to behaviours that had been activated.
    o->activeInHierarchy_ = false;
    if (wasActive) {
        ++o->activationEpoch_;
        tasks_.RequestOwnerSweep();
    }
    for (size_t i = 0; i < o->behaviours_.size(); ++i) UpdateActivation(o->behaviours_[i].get());
    // The children are moved out so that the loop does not walk a list handlers can reach. They
    // are destroyed before this object's own OnDestroyed calls, so deactivation runs from parent
    // to child and destruction from child to parent.
    std::vector<SceneObject*> kids = std::move(o->children_);
    o->children_.clear();
    for (SceneObject* c : kids) {
        c->parent_ = nullptr;
        DestroyRecursive(c);
    }
    for (size_t i = 0; i < o->behaviours_.size(); ++i) {
        Behaviour* b = o->behaviours_[i].get();
        if (!b->IsAlive()) continue;
        // A behaviour destroyed before its batch ended never had OnCreated, so it gets no
        // OnDestroyed either.
        if (b->created_) b->OnDestroyed();
        b->MarkDead();
        // Repeats the dead mark in the state byte, where the frame loop's masks test it.
        b->Set(Behaviour::kDead, true);
    }
    o->MarkDead();
    o->destroyQueued_ = true;
    destroyed_.push_back(o);
}

void Engine::FreeDestroyed() {
    if (destroyed_.empty()) return;
    // Drop dead behaviours from the frame lists first, keeping creation order.
    size_t w = 0;
    for (size_t r = 0; r < behaviours_.size(); ++r)
        if (behaviours_[r]->IsAlive()) behaviours_[w++] = behaviours_[r];
    behaviours_.resize(w);
    CompactFrameLists();  // before the memory goes: the lists still point at the dead
    w = 0;
    for (size_t r = 0; r < firstFramePending_.size(); ++r)
        if (firstFramePending_[r]->IsAlive()) firstFramePending_[w++] = firstFramePending_[r];
    firstFramePending_.resize(w);
    // Batches still open hold plain pointers too, which EndBatch would follow after the delete.
    for (auto& batch : batches_) {
        size_t bw = 0;
        for (size_t r = 0; r < batch.size(); ++r)
            if (batch[r]->IsAlive()) batch[bw++] = batch[r];
        batch.resize(bw);
    }
    std::vector<SceneObject*> doomed;
    doomed.swap(destroyed_);
    for (SceneObject* o : doomed) {
        delete o;
        --objectCount_;
    }
    destroyed_.swap(doomed);
    destroyed_.clear();
}

void Engine::RegisterScene(SceneDefinition definition) {
    for (auto& d : sceneDefinitions_)
        if (d.buildIndex == definition.buildIndex) {
            d = std::move(definition);
            return;
        }
    sceneDefinitions_.push_back(std::move(definition));
}

// The result points into sceneDefinitions_, so it is good only until the next RegisterScene.
const SceneDefinition* Engine::FindScene(int32_t buildIndex) const {
    for (const auto& d : sceneDefinitions_)
        if (d.buildIndex == buildIndex) return &d;
    return nullptr;
}

bool Engine::LoadScene(int32_t buildIndex) {
    if (!FindScene(buildIndex)) {
        Log::Error(Log::Format("Scene with build index {0} does not exist", {std::to_string(buildIndex)}));
        return false;
    }
    // A later request before the swap replaces this one.
    pendingLoad_ = buildIndex;
    return true;
}

bool Engine::LoadSceneNow(int32_t buildIndex) {
    if (!FindScene(buildIndex)) {
        Log::Error(Log::Format("Scene with build index {0} does not exist", {std::to_string(buildIndex)}));
        return false;
    }
    // Drops a waiting load, which would otherwise replace this scene at the next Frame.
    pendingLoad_ = -1;
    SwapInScene(buildIndex);
    return true;
}

void Engine::SwapInScene(int32_t buildIndex) {
    const SceneDefinition* def = FindScene(buildIndex);
    if (!def) return;
    // Unload every loaded scene but the persistent one.
    for (auto& s : scenes_) {
        // A copy, because DestroyObject takes each root out of the scene's own list.
        std::vector<SceneObject*> roots = s->roots_;
        for (SceneObject* r : roots) DestroyObject(r);
    }
    scenes_.clear();
    auto scene = std::make_unique<Scene>();
    scene->name_ = def->name;
    scene->buildIndex_ = def->buildIndex;
    activeScene_ = scene.get();
    scenes_.push_back(std::move(scene));
    BeginBatch();
    def->build(*this);
    EndBatch();
    Log::Info("Scene loaded: " + def->name);
    // Raised after EndBatch, so listeners find the scene's creation and activation handlers
    // already run.
    onSceneLoaded.Raise(buildIndex);
}

void Engine::DestroyAll() {
    for (auto& s : scenes_) {
        std::vector<SceneObject*> roots = s->roots_;
        for (SceneObject* r : roots) DestroyObject(r);
    }
    // Persistent objects go last, so they are still alive while the scenes' handlers run.
    std::vector<SceneObject*> roots = persistent_->roots_;
    for (SceneObject* r : roots) DestroyObject(r);
}

}  // namespace sq
