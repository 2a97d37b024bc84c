// Settings loader.
#include "ui/settings_loader.h"

#include "ui/screens/panel_settings.h"

namespace sq {

void SettingsLoader::BeforeFirstFrame() { PanelSettings::UpdateSettings(); }

}  // namespace sq
