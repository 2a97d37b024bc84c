// The panel animator: plays a panel's show and hide animations, driven by its boolean parameter "visible".
//
// Showing pops the panel in (scale up with a small overshoot, fade in); hiding shrinks and fades it out.
// While hidden or hiding the panel's opacity group is not interactable, so a closing panel takes no taps.
// It runs on real time by default, so panels still animate while the game's time is paused.
#pragma once
#include <string_view>

#include "platform/engine/behaviour.h"

namespace sq {

class UIGroup;

class PanelAnimator : public Behaviour {
public:
    static constexpr std::string_view kVisible = "visible";

    float showDuration = 0.25f;
    float hideDuration = 0.25f;
    float hiddenScale = 0.8f;
    bool useRealTime = true;

    // Only "visible" drives anything; other names are ignored.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    bool visible() const { return visible_; }
    // 0 fully hidden, 1 fully shown.
    float progress() const { return progress_; }
    // The size the panel is shown at, the animation's scale on top (a layout may enlarge a panel).
    void SetBaseScale(float s);
    float baseScale() const { return baseScale_; }
    bool animating() const { return visible_ ? progress_ < 1 : progress_ > 0; }

    void OnCreated() override;
    void OnActivated() override;
    void OnDeactivated() override;
    void EachFrame() override;

private:
    void Apply();
    UIGroup* group_ = nullptr;
    bool visible_ = false;
    float progress_ = 0;
    float baseScale_ = 1;
};

}  // namespace sq
