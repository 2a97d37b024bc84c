// Pager and switcher.
#include "ui/widgets/ui_pager.h"

#include <algorithm>

namespace sq {

// Steps a label through a list with two buttons, and shows one of several views by index. In both
// classes one setter stores the index, refreshes what is shown and then reports it, so a listener
// sees the new state.
void UIPager::OnCreated() {
    if (UIButton* b = buttonPrev.Get()) {
        // Removing first keeps a repeated call from subscribing twice.
        b->onClick.Remove(this, &UIPager::OnButtonPrevClicked);
        b->onClick.Add(this, &UIPager::OnButtonPrevClicked);
    }
    if (UIButton* b = buttonNext.Get()) {
        b->onClick.Remove(this, &UIPager::OnButtonNextClicked);
        b->onClick.Add(this, &UIPager::OnButtonNextClicked);
    }
}

void UIPager::Setup(const std::vector<std::string>& newItems, int32_t newSelected,
                    std::function<void(int32_t)> callback) {
    items = newItems;
    onValueChanged = std::move(callback);
    SetValue(newSelected, true);
}

// The value is not clamped; outside the list, the label is empty.
void UIPager::SetValue(int32_t value, bool sendEvent) {
    selected = value;
    UpdateState();
    if (sendEvent && onValueChanged) onValueChanged(value);
}

void UIPager::UpdateState() {
    const int32_t n = int32_t(items.size());
    if (UIButton* b = buttonPrev.Get()) {
        // At either end the button gives way to its spacer: with three items and 2 selected, next
        // is hidden and spaceNext shown.
        b->object().SetActive(selected > 0);
        if (SceneObject* s = spacePrev.Get()) s->SetActive(selected < 1);
    }
    if (UIButton* b = buttonNext.Get()) {
        b->object().SetActive(selected < n - 1);
        if (SceneObject* s = spaceNext.Get()) s->SetActive(selected >= n - 1);
    }
    if (UILabel* l = textValue.Get()) l->SetText(selected >= 0 && selected < n ? items[size_t(selected)] : std::string());
}

void UIPager::OnButtonNextClicked() {
    if (selected < int32_t(items.size()) - 1) SetValue(selected + 1, true);
}

void UIPager::OnButtonPrevClicked() {
    if (selected > 0) SetValue(selected - 1, true);
}

void UISwitcher::OnCreated() {
    // A view chosen before creation is kept.
    if (!_didInitialize) SetView(0, true);
}

void UISwitcher::SetView(int32_t index, bool sendEvent) {
    _didInitialize = true;
    // With no views the upper bound is -1, so the value becomes -1.
    value = std::clamp(index, -1, int32_t(views.size()) - 1);
    UpdateValue();
    if (sendEvent) onValueChanged.Raise(value);
}

void UISwitcher::UpdateValue() {
    for (size_t i = 0; i < views.size(); ++i)
        if (SceneObject* v = views[i].Get()) v->SetActive(int32_t(i) == value);
}

}  // namespace sq
