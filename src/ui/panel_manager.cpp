// Panel showing and hiding, the overlay fades and the delayed close.
#include "ui/panel_manager.h"

#include "platform/base/log.h"

#include <algorithm>

namespace sq {

PanelAnimator* PanelManager::Find(std::string_view title) const {
    for (const auto& h : panels)
        if (PanelAnimator* a = h.Get(); a && a->object().name() == title) return a;
    return nullptr;
}

SceneObject* PanelManager::findPanel(std::string_view title) const {
    PanelAnimator* a = Find(title);
    return a ? &a->object() : nullptr;
}

void PanelManager::SetOverlay(float opacity, bool active) {
    if (UIGroup* g = overlay.Get()) {
        g->alpha = opacity;
        g->object().SetActive(active);
    }
}

void PanelManager::BeforeFirstFrame() {
    SetOverlay(0, false);
    PanelAnimator* start = startWithPanel.Get();
    for (const auto& h : panels) {
        PanelAnimator* a = h.Get();
        if (!a || a == start || !a->object().activeSelf()) continue;
        a->SetBool(PanelAnimator::kVisible, false);
        a->object().SetActive(false);
    }
    if (start) showPanel(start->object().name());
}

SceneObject* PanelManager::Show(std::string_view title, bool alwaysFade) {
    PanelAnimator* found = Find(title);
    if (!found) return nullptr;
    if (PanelAnimator* old = _animatorOld.Get()) {
        old->SetBool(PanelAnimator::kVisible, false);
    } else if (alwaysFade || animateOverlay) {
        StartTask(showImmediately());
    } else {
        SetOverlay(1, true);
    }
    _animatorOld = Handle<PanelAnimator>(found);
    // The panel shown is the one on top, whatever order the scene built its panels in: a message box built
    // before the screen it answers would otherwise be drawn under it and never get its taps.
    found->object().SetAsLastSibling();
    MarkUILayoutDirty();
    found->object().SetActive(true);
    found->SetBool(PanelAnimator::kVisible, true);
    Log::Info("Panel shown: " + found->object().name());
    onDialogsShown.Raise();
    return &found->object();
}

SceneObject* PanelManager::showPanel(std::string_view title) { return Show(title, false); }

void PanelManager::simpleShowPanel(std::string_view title) { Show(title, true); }

void PanelManager::toggleShowPanel(std::string_view title) {
    PanelAnimator* a = Find(title);
    if (!a) return;
    if (a->object().activeInHierarchy()) {
        hidePanels();
    } else {
        simpleShowPanel(title);
    }
}

void PanelManager::hidePanels() {
    PanelAnimator* open = _animatorOld.Get();
    if (!open) return;
    open->SetBool(PanelAnimator::kVisible, false);
    if (animateOverlay) {
        StartTask(waitAndDisable(Handle<SceneObject>(&open->object()), kHideDelay));
    } else {
        SetOverlay(0, false);
    }
    _animatorOld.Reset();
}

void PanelManager::ShowFirstPanel() {
    for (const auto& h : panels) {
        if (PanelAnimator* a = h.Get()) {
            showPanel(a->object().name());
            return;
        }
        return;  // the first entry is gone: nothing to show
    }
}

TaskHandle PanelManager::waitForPanelHiddenTask(PanelAnimator* a, std::function<void()> callback) {
    return StartTask(waitHidden(Handle<PanelAnimator>(a), std::move(callback)));
}

FrameTask PanelManager::showImmediately() {
    SetOverlay(0, true);
    float elapsed = 0;
    while (elapsed < overlayTime) {
        if (UIGroup* g = overlay.Get()) g->alpha = std::clamp(elapsed / overlayTime, 0.0f, 1.0f);
        co_await WaitFrame();
        elapsed += engine().realDeltaTime();
    }
    if (UIGroup* g = overlay.Get()) g->alpha = 1;
}

FrameTask PanelManager::waitAndDisable(Handle<SceneObject> go, float t) {
    co_await WaitRealSeconds(t);
    if (SceneObject* o = go.Get()) o->SetActive(false);
    float elapsed = 0;
    // A panel shown meanwhile (the screen a message box answered, shown again from its hidden-callback) keeps
    // the overlay: its own fade-in owns it from then on.
    while (elapsed < overlayTime) {
        if (_animatorOld.Get()) co_return;
        if (UIGroup* g = overlay.Get()) g->alpha = 1.0f - std::clamp(elapsed / overlayTime, 0.0f, 1.0f);
        co_await WaitFrame();
        elapsed += engine().deltaTime();
    }
    if (_animatorOld.Get()) co_return;
    SetOverlay(0, false);
    onDialogsHidden.Raise();
}

FrameTask PanelManager::waitHidden(Handle<PanelAnimator> a, std::function<void()> callback) {
    // A panel that is gone altogether counts as hidden.
    while (a.Exists() && a->object().activeSelf()) co_await WaitFrame();
    if (callback) callback();
}

}  // namespace sq
