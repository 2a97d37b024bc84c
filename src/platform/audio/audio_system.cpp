// The audio service locator.
#include "platform/audio/audio_system.h"

namespace sq {

// Keeps one mixer pointer in a function-local static that Install and Scope overwrite; Current
// reads it and, while it is null, returns a mixer built on first need.
AudioMixer*& AudioSystem::Installed() {
    static AudioMixer* installed = nullptr;
    return installed;
}

AudioMixer& AudioSystem::Current() {
    if (AudioMixer* m = Installed()) return *m;
    static AudioMixer builtIn;
    return builtIn;
}

void AudioSystem::Install(AudioMixer* mixer) { Installed() = mixer; }

AudioSystem::Scope::Scope(AudioMixer* mixer) : previous_(Installed()) { Installed() = mixer; }
AudioSystem::Scope::~Scope() { Installed() = previous_; }

}  // namespace sq
