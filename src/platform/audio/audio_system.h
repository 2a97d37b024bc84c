// Where the game finds its mixer: the one main installs (device-driven or not), else a built-in offline mixer.
#pragma once
#include "platform/audio/audio_mixer.h"

namespace sq {

class AudioSystem {
public:
    // The installed mixer, or a built-in one that only advances with AdvanceFrame.
    static AudioMixer& Current();
    // Installs a mixer that outlives every source and group taken from it; null restores the built-in one.
    static void Install(AudioMixer* mixer);
    // Once per frame with the real (unscaled) frame time: moves the mixer on when no device drives it.
    static void AdvanceFrame(double realSeconds) { Current().AdvanceFrame(realSeconds); }

    // Installs a mixer for a scope, restoring the previous one afterwards (tests).
    class Scope {
    public:
        explicit Scope(AudioMixer* mixer);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        AudioMixer* previous_;
    };

private:
    static AudioMixer*& Installed();
};

}  // namespace sq
