// The settings screen.
#include "ui/screens/panel_settings.h"

#include "audio/bgm.h"
#include "audio/sfx.h"
#include "platform/base/log.h"
#include "progress/settings.h"

namespace sq {
namespace {

// Carries the stored sound, music and vibration switches to the audio side, and the toggles back
// into storage. Opening the screen loads the toggles and then subscribes to them. Each handler
// writes its one setting, saves, and calls UpdateSettings, which applies all three again from the
// stored values. A handler therefore has to write its setting before that call, or the old value
// would be applied.
void SetAttenuation(AudioMixerGroup* group, const char* parameter, bool on) {
    AudioMixer* mixer = group ? group->audioMixer() : nullptr;
    // A missing group or mixer is passed over silently; only a parameter the mixer refuses is
    // logged.
    if (!mixer) return;
    if (!mixer->SetFloat(parameter, on ? PanelSettings::ATTENUATION_ON : PanelSettings::ATTENUATION_OFF))
        Log::Error(Log::Format("Settings: no mixer group exposes \"{0}\"; the switch has no effect", {parameter}));
}

}  // namespace

void PanelSettings::UpdateSettings() {
    const Settings& settings = Settings::Instance();
    Sfx* sfx = Sfx::Instance();
    if (sfx) SetAttenuation(sfx->audioMixerGroup, SFX_ATTENUATION, settings.audio);
    if (Bgm* bgm = Bgm::Instance()) SetAttenuation(bgm->audioMixerGroup, MUSIC_ATTENUATION, settings.music);
    // Vibration has no mixer parameter, so the player object carries it as a flag.
    if (sfx) sfx->vibrationEnabled = settings.vibration;
}

void PanelSettings::OnActivated() {
    const Settings& settings = Settings::Instance();
    // The stored state first (listeners hear it only if it changes), then our handler, so opening saves nothing.
    if (UIToggle* t = toggleSound.Get()) {
        t->SetIsOn(settings.audio);
        t->onValueChanged.Add(this, &PanelSettings::OnSoundChanged);
    }
    if (UIToggle* t = toggleMusic.Get()) {
        t->SetIsOn(settings.music);
        t->onValueChanged.Add(this, &PanelSettings::OnMusicChanged);
    }
    if (UIToggle* t = toggleVibration.Get()) {
        t->SetIsOn(settings.vibration);
        t->onValueChanged.Add(this, &PanelSettings::OnVibrationChanged);
    }
}

// Mirrors OnActivated, which subscribes at each opening; without the removal the next opening
// would register the handlers again, and its SetIsOn calls could reach them and save.
void PanelSettings::OnDeactivated() {
    if (UIToggle* t = toggleSound.Get()) t->onValueChanged.Remove(this, &PanelSettings::OnSoundChanged);
    if (UIToggle* t = toggleMusic.Get()) t->onValueChanged.Remove(this, &PanelSettings::OnMusicChanged);
    if (UIToggle* t = toggleVibration.Get()) t->onValueChanged.Remove(this, &PanelSettings::OnVibrationChanged);
}

void PanelSettings::OnSoundChanged(bool isOn) {
    Settings& settings = Settings::Instance();
    settings.audio = isOn;
    settings.Save();
    UpdateSettings();
}

void PanelSettings::OnMusicChanged(bool isOn) {
    Settings& settings = Settings::Instance();
    settings.music = isOn;
    settings.Save();
    UpdateSettings();
}

void PanelSettings::OnVibrationChanged(bool isOn) {
    Settings& settings = Settings::Instance();
    settings.vibration = isOn;
    settings.Save();
    UpdateSettings();
}

}  // namespace sq
