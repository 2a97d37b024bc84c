// The template screen's layout: a card with a title and a close button, the smallest panel the recipe makes.
#include "content/screens.h"
#include "content/screens_looks.h"
#include "platform/engine/engine.h"
#include "ui/panel_manager.h"
#include "ui/screens/panel_template.h"

namespace sq {

using namespace screens;
using namespace screen_names;

PanelTemplate* BuildTemplatePanel(SceneObject& canvas) {
    Engine& e = canvas.engine();
    e.BeginBatch();
    PanelManager* manager = canvas.GetBehaviour<PanelManager>();
    if (!manager) manager = e.FindActive<PanelManager>();
    SceneObject& root = PanelRoot(canvas, PanelManager::kPanelTemplate, manager);
    SceneObject& card = Card(root, {0, 0}, {880, 700}, kPurple, "Template", nullptr);
    UIButton* close = CandyButton(card, kTemplateCloseButton, {0.5f, 0}, {0, 140}, {420, 124}, "CLOSE", kPurple);
    close->cancel = true;  // Escape, B and the phone's back press it
    auto* screen = root.AddBehaviour<PanelTemplate>();
    screen->buttonClose = Handle<UIButton>(close);
    e.EndBatch();
    return screen;
}

}  // namespace sq
