// Toggle sound.
#include "ui/widgets/toggle_sound.h"

#include "audio/sfx.h"
#include "platform/ui/ui_button.h"

namespace sq {

// Plays one of two effects whenever the toggle on its object changes, picked by the new value.
void ToggleSound::OnCreated() {
    if (UIToggle* t = GetBehaviour<UIToggle>()) t->onValueChanged.Add(this, &ToggleSound::OnClick);
}

void ToggleSound::OnClick(bool value) { Sfx::Play(value ? sfxID_On : sfxID_Off); }

}  // namespace sq
