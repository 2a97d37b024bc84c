// The skins screen's opener and its look.
#include "ui/screens/button_skins.h"

#include "platform/engine/engine.h"
#include "platform/ui/ui_builder.h"
#include "ui/panel_manager.h"
#include "ui/widgets/small_widgets.h"

namespace sq {

// Opens the skins panel from a button and also builds that button. When no button handle was set,
// OnCreated takes the one on its own object, then subscribes OnClick, which does nothing without a
// panel manager. Build layers tinted images on the button's face to draw the icon, then adds the
// click behaviours within the same batch.
void ButtonSkins::OnCreated() {
    if (!button) button = Handle<UIButton>(GetBehaviour<UIButton>());
    if (UIButton* b = button.Get()) b->onClick.Add(this, &ButtonSkins::OnClick);
}

void ButtonSkins::OnClick() {
    if (PanelManager* panels = PanelManager::Instance()) panels->showPanel(PanelManager::kPanelSkins);
}

ButtonSkins* ButtonSkins::Build(SceneObject& parent, Vec2 anchor, Vec2 position) {
    Engine& engine = parent.engine();
    engine.BeginBatch();
    UIButton* b = UIBuild::Button(parent, "Button-Skins", anchor, position, {200, 200}, "", Rgba::FromHex(0x9a7cf4));
    // Without a "Face" child the button goes without its picture and caption but still gets its
    // behaviours.
    if (SceneObject* face = b->object().FindChild("Face")) {
        // A jelly on a tile: what the button changes.
        UIImage* tile = UIBuild::Image(*face, "Tile", {0.5f, 0.5f}, {0, -8}, {120, 56}, Rgba::FromHex(0xf7c6d6),
                                       UIBuild::kRounded, UIBuild::kRoundedBorder);
        tile->pixelsPerUnitMultiplier = 2.2f;
        // The picture's parts must not take taps meant for the button.
        tile->raycastTarget = false;
        UIImage* jelly = UIBuild::Image(*face, "Jelly", {0.5f, 0.5f}, {0, 42}, {96, 86}, Rgba::FromHex(0xff7aa8),
                                        UIBuild::kCircle);
        jelly->raycastTarget = false;
        UIImage* gloss = UIBuild::Image(jelly->object(), "Gloss", {0.5f, 0.5f}, {-18, 16}, {26, 20},
                                        {1, 1, 1, 0.75f}, UIBuild::kCircle);
        gloss->raycastTarget = false;
        UILabel* label = UIBuild::Label(*face, "Caption", {0.5f, 0}, {0, 14}, {190, 50}, "SKINS", 40, {1, 1, 1, 1});
        label->shadowColor = {0, 0, 0, 0.18f};
        // The button was built with an empty text; the caption takes its place.
        if (SceneObject* t = face->FindChild("Text")) t->SetActive(false);
    }
    b->object().AddBehaviour<ButtonSound>();
    // No handle is set here, so OnCreated finds the UIButton on this same object.
    auto* opener = b->object().AddBehaviour<ButtonSkins>();
    engine.EndBatch();
    return opener;
}

}  // namespace sq
