// The click sound of a toggle: one effect for switching on, another for switching off.
#pragma once
#include "audio/sfx_id.h"
#include "platform/engine/behaviour.h"

namespace sq {

class ToggleSound : public Behaviour {
public:
    SfxID sfxID_On = SfxID::ToggleOn;
    SfxID sfxID_Off = SfxID::ToggleOff;

    void OnClick(bool value);
    void OnCreated() override;  // listens to the toggle on the same scene object
};

}  // namespace sq
