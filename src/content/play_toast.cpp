// The play scene's toast: one short message at a time over the bottom buttons, hidden after a while.
#include <string>

#include "content/play_extras.h"
#include "content/play_hud_style.h"
#include "platform/base/frame_parts.h"
#include "platform/base/log.h"

namespace sq {

void PlayExtras::ShowToast(const std::string& text, float seconds) {
    FrameParts::Scope part(FramePart::Toast);
    if (UILabel* l = toast.Get()) l->SetText(text);
    if (SceneObject* o = toastObject.Get()) o->SetActive(true);
    Log::Info("Toast: " + text);
    StartTask(HideToastLater(seconds, ++toastSerial_));
}

FrameTask PlayExtras::HideToastLater(float seconds, uint32_t serial) {
    co_await WaitRealSeconds(seconds);
    if (serial == toastSerial_)
        if (SceneObject* o = toastObject.Get()) o->SetActive(false);
}

void AddToast(SceneObject& root, PlayExtras& extras) {
    using namespace play_hud;
    // The card's shadow is its sibling, so the pair sits in a holder that is shown and hidden as one.
    UIRect* toastHolder = UIBuild::Rect(root, extras_names::kToast, {0.5f, 0}, {0, 290}, {980, 150});
    UIImage* toastCard = UIBuild::Panel(toastHolder->object(), "Card", {0.5f, 0.5f}, {0, 0}, {980, 150}, kToastColor);
    toastCard->raycastTarget = false;
    UILabel* toast = UIBuild::Label(toastHolder->object(), "Text", {0.5f, 0.5f}, {0, 0}, {920, 130}, "", 50,
                                    kTextColor);
    toast->SetBestFit(true, 40, 50);  // still readable in the smallest window
    toastHolder->object().SetActive(false);
    extras.toast = Handle<UILabel>(toast);
    extras.toastObject = Handle<SceneObject>(&toastHolder->object());
}

}  // namespace sq
