// The template screen: its close button hides it.
#include "ui/screens/panel_template.h"

#include "ui/panel_manager.h"

namespace sq {

void PanelTemplate::BeforeFirstFrame() {
    if (UIButton* b = buttonClose.Get()) b->onClick.Add(this, &PanelTemplate::OnClose);
}

void PanelTemplate::OnClose() {
    ++closes_;
    if (PanelManager* panels = PanelManager::Instance()) panels->hidePanels();
}

}  // namespace sq
