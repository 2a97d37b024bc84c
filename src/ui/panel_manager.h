// The panel manager: shows one panel at a time by the name of its scene object, through each panel's
// animator parameter "visible", and fades a dimming overlay in behind the first panel and out after the last.
#pragma once
#include <functional>
#include <string_view>
#include <vector>

#include "core/managers/singleton_component.h"
#include "platform/engine/listener_list.h"
#include "platform/ui/panel_animator.h"
#include "platform/ui/ui_rect.h"

namespace sq {

class PanelManager : public SingletonComponent<PanelManager> {
public:
    static constexpr const char* kTypeName = "PanelManager";
    static constexpr const char* kPanelLevels = "Panel-Levels";
    static constexpr const char* kPanelSkins = "Panel-Skins";
    static constexpr const char* kPanelMessage = "Panel-Message";
    static constexpr const char* kPanelLevelCompleted = "Panel-LevelCompleted";
    static constexpr const char* kPanelLevelFailed = "Panel-LevelFailed";
    static constexpr const char* kPanelTemplate = "Panel-Template";  // the do-nothing model screen
    static constexpr float kHideDelay = 0.25f;  // real seconds between a hide and the panel's deactivation

    // Designer-set.
    Handle<UIGroup> overlay;  // full-screen layer behind the panels; its object is switched on and off
    std::vector<Handle<PanelAnimator>> panels;
    float overlayTime = 0.25f;
    bool animateOverlay = true;
    Callback onDialogsShown;
    Callback onDialogsHidden;
    Handle<PanelAnimator> startWithPanel;

    // Shows the panel with that title and returns its scene object; null (and no change) for an unknown title.
    SceneObject* showPanel(std::string_view title);
    template <class T>
    T* showPanel(std::string_view title) {
        SceneObject* o = showPanel(title);
        return o ? o->GetBehaviour<T>() : nullptr;
    }
    // Like showPanel, but with no panel open it always fades the overlay in.
    void simpleShowPanel(std::string_view title);
    // Hides the panel if it is active in the scene, else simpleShowPanel.
    void toggleShowPanel(std::string_view title);
    void hidePanels();
    void HideAllPAnels() { hidePanels(); }
    void ShowFirstPanel();
    SceneObject* findPanel(std::string_view title) const;
    template <class T>
    T* GetCurrentPanel() const {
        PanelAnimator* a = _animatorOld.Get();
        return a ? a->object().GetBehaviour<T>() : nullptr;
    }
    PanelAnimator* openPanel() const { return _animatorOld.Get(); }

    // A frame task on the manager: waits until the panel's scene object is inactive, then calls back.
    TaskHandle waitForPanelHiddenTask(PanelAnimator* a, std::function<void()> callback);

protected:
    void BeforeFirstFrame() override;

private:
    PanelAnimator* Find(std::string_view title) const;
    SceneObject* Show(std::string_view title, bool alwaysFade);
    void SetOverlay(float opacity, bool active);
    FrameTask showImmediately();
    FrameTask waitAndDisable(Handle<SceneObject> go, float t);
    FrameTask waitHidden(Handle<PanelAnimator> a, std::function<void()> callback);

    Handle<PanelAnimator> _animatorOld;
};

}  // namespace sq
