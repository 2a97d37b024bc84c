// The settings screen "Panel-Settings": sound, music and vibration toggles. Each switch is saved at once and
// then all three stored switches are applied to the mixers and the sound-effect player.
#pragma once
#include "platform/engine/behaviour.h"
#include "platform/ui/ui_button.h"

namespace sq {

class PanelSettings : public Behaviour {
public:
    static constexpr const char* SFX_ATTENUATION = "SfxAttenuation";
    static constexpr const char* MUSIC_ATTENUATION = "MusicAttenuation";
    static constexpr float ATTENUATION_ON = 0;      // dB: full level
    static constexpr float ATTENUATION_OFF = -100;  // dB: silent

    // Designer-set, in this order.
    Handle<UIToggle> toggleSound;
    Handle<UIToggle> toggleMusic;
    Handle<UIToggle> toggleVibration;

    void OnSoundChanged(bool isOn);
    void OnMusicChanged(bool isOn);
    void OnVibrationChanged(bool isOn);

    // Pushes the stored audio, music and vibration switches into the sound-effect and music mixers and the
    // sound-effect player. Muting leaves every source playing.
    static void UpdateSettings();

    void OnActivated() override;
    void OnDeactivated() override;
};

}  // namespace sq
