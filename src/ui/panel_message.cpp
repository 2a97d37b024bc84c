// Message box wiring, its two button modes and its look.
#include "ui/panel_message.h"

#include "platform/engine/engine.h"
#include "platform/ui/panel_animator.h"
#include "platform/ui/ui_builder.h"
#include "ui/panel_manager.h"

namespace sq {
namespace {

// Builds a message box and wires its buttons for two modes. By default both buttons hide whatever
// panel the manager has open. While the box is shown without the manager, those listeners are
// swapped for ones that close only this box, and closing swaps the defaults back in. Each swap
// clears the old set first, since otherwise one click would run both.
void HideThroughManager() {
    if (PanelManager* pm = PanelManager::Instance()) pm->hidePanels();
}

}  // namespace

void PanelMessage::OnCreated() { AddDefaultListeners(); }

void PanelMessage::AddDefaultListeners() {
    if (UIButton* b = buttonClose.Get()) b->onClick.Add(&HideThroughManager, this);
    if (UIButton* b = buttonOk.Get()) b->onClick.Add(&HideThroughManager, this);
}

void PanelMessage::ClearRuntimeListeners() {
    if (UIButton* b = buttonClose.Get()) b->onClick.ClearRuntime();
    if (UIButton* b = buttonOk.Get()) b->onClick.ClearRuntime();
}

// The wait polls the box's active flag, so it works in both modes. Call this after showing the
// box: on an inactive one the wait is already over and the callback runs early. Without a manager
// the callback is dropped.
PanelMessage* PanelMessage::SetOnHiddenCallback(std::function<void()> callback) {
    if (PanelManager* pm = PanelManager::Instance())
        pm->waitForPanelHiddenTask(GetBehaviour<PanelAnimator>(), std::move(callback));
    return this;
}

void PanelMessage::ShowNoManager(const std::string& text) {
    object().SetAsLastSibling();  // over whatever is open, in drawing and in taps
    MarkUILayoutDirty();
    object().SetActive(true);
    // Clearing comes after activation, so defaults added by an OnCreated that runs during it go
    // too; left in, they would hide the manager's open panel on the same click.
    ClearRuntimeListeners();
    if (PanelAnimator* a = GetBehaviour<PanelAnimator>()) a->SetBool(PanelAnimator::kVisible, true);
    if (UILabel* l = textMessage.Get()) l->SetText(text);
    if (UIButton* b = buttonClose.Get()) b->onClick.Add([this] { CloseNoManager(); }, this);
    if (UIButton* b = buttonOk.Get()) b->onClick.Add([this] { CloseNoManager(); }, this);
}

// Deactivates the box directly, with no hide delay or overlay fade, after making it ready for its
// next showing through the manager.
void PanelMessage::CloseNoManager() {
    ClearRuntimeListeners();
    AddDefaultListeners();
    object().SetActive(false);
}

PanelMessage* PanelMessage::Build(SceneObject& parent) {
    Engine& engine = parent.engine();
    engine.BeginBatch();
    UIRect* root = UIBuild::Fill(parent, "Panel-Message");
    SceneObject& o = root->object();
    // Clear, full screen: a box shown without the manager's overlay still keeps taps off what lies beneath.
    o.AddBehaviour<UIImage>()->color = {0, 0, 0, 0};
    UIImage* body = UIBuild::Panel(o, "Box", {0.5f, 0.5f}, {0, 40}, {880, 860}, {1, 0.98f, 0.96f, 1});
    // The header, texts and buttons hang from the parent of the image that Panel returns, not from
    // the image itself.
    SceneObject& box = *body->object().parent();
    UIImage* band = UIBuild::Image(box, "Header", {0.5f, 1}, {0, 0}, {880, 140}, {1, 0.62f, 0.3f, 1},
                                   UIBuild::kRounded, UIBuild::kRoundedBorder);
    band->raycastTarget = false;
    band->pixelsPerUnitMultiplier = 0.75f;
    // Same colour and width as the band: 80 down plus 60 high ends at the band's 140, so its
    // rounded lower corners come out square.
    UIImage* bandFill = UIBuild::Image(box, "HeaderFill", {0.5f, 1}, {0, -80}, {880, 60}, {1, 0.62f, 0.3f, 1});
    bandFill->raycastTarget = false;
    UILabel* title = UIBuild::Label(box, "Title", {0.5f, 1}, {0, -15}, {640, 110}, "Squish", 72, {1, 1, 1, 1});
    title->shadowColor = {0.55f, 0.2f, 0, 0.35f};
    UILabel* text = UIBuild::Label(box, "Text", {0.5f, 0.5f}, {0, 20}, {740, 400}, "", 58, {0.27f, 0.2f, 0.38f, 1});
    text->SetBestFit(true, 24, 64);
    UIButton* ok = UIBuild::Button(box, "ButtonOk", {0.5f, 0}, {0, 130}, {420, 150}, "OK", {0.3f, 0.78f, 0.42f, 1});
    UIRect* closeRect = UIBuild::Rect(box, "ButtonClose", {1, 1}, {-20, -20}, {120, 120});
    SceneObject& closeObj = closeRect->object();
    UIImage* closeShadow = UIBuild::Image(closeObj, "Shadow", {0.5f, 0.5f}, {0, -6}, {150, 150}, {0, 0, 0, 0.25f},
                                          UIBuild::kShadow);
    closeShadow->raycastTarget = false;
    UIImage* closeHit = closeObj.AddBehaviour<UIImage>();
    // Alpha 0, yet this image is what takes the taps: the shadow, face and cross all let them
    // through.
    closeHit->color = {1, 1, 1, 0};
    UIImage* closeFace = UIBuild::Image(closeObj, "Face", {0.5f, 0.5f}, {0, 0}, {120, 120}, {0.95f, 0.36f, 0.42f, 1},
                                        UIBuild::kCircle);
    closeFace->raycastTarget = false;
    UIImage* cross = UIBuild::Image(closeFace->object(), "Icon", {0.5f, 0.5f}, {0, 0}, {84, 84}, {1, 1, 1, 1},
                                    UIBuild::kIconClose);
    cross->raycastTarget = false;
    UIButton* close = closeObj.AddBehaviour<UIButton>();
    close->SetTargetGraphic(closeFace);
    close->cancel = true;
    o.AddBehaviour<PanelAnimator>();
    PanelMessage* m = o.AddBehaviour<PanelMessage>();
    // The handles are set before the batch ends, because AddDefaultListeners skips a button whose
    // handle is still empty.
    m->textMessage = Handle<UILabel>(text);
    m->buttonOk = Handle<UIButton>(ok);
    m->buttonClose = Handle<UIButton>(close);
    o.SetActive(false);
    engine.EndBatch();
    return m;
}

}  // namespace sq
