// Small widgets that carry state: the pager (a label stepped through a list by previous and next buttons)
// and the switcher (exactly one of several views shown).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/listener_list.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_label.h"

namespace sq {

class UIPager : public Behaviour {
public:
    // Designer-set, in this order; every reference may be absent (spaceNext/spacePrev go with their buttons).
    Handle<UILabel> textValue;
    Handle<UIButton> buttonNext;
    Handle<UIButton> buttonPrev;
    Handle<SceneObject> spaceNext;
    Handle<SceneObject> spacePrev;
    int32_t selected = 0;
    std::vector<std::string> items;
    std::function<void(int32_t)> onValueChanged;

    // Takes a copy of the items and the callback, then SetValue(selected, true).
    void Setup(const std::vector<std::string>& newItems, int32_t newSelected, std::function<void(int32_t)> callback);
    void SetValue(int32_t value, bool sendEvent);
    void UpdateState();
    void OnButtonNextClicked();
    void OnButtonPrevClicked();

    void OnCreated() override;
};

class UISwitcher : public Behaviour {
public:
    std::vector<Handle<SceneObject>> views;
    int32_t value = 0;  // -1: none shown
    ListenerList<int32_t> onValueChanged;

    // Shows the view at index (clamped to [-1, views - 1]) and, if sendEvent, reports the clamped index.
    void SetView(int32_t index, bool sendEvent);
    void UpdateValue();
    bool didInitialize() const { return _didInitialize; }

    void OnCreated() override;

private:
    bool _didInitialize = false;
};

}  // namespace sq
