// SDL2 output device; the callback only hands SDL's buffer to the mixer, which neither allocates nor locks.
#include "platform/audio/audio_device.h"

#include <SDL.h>

#include <cstring>

#include "platform/audio/audio_mixer.h"
#include "platform/base/log.h"

namespace sq {

bool AudioDevice::Open(AudioMixer* mixer) {
    Close();
    failure_.clear();
    if (!mixer) {
        failure_ = "no mixer";
        return false;
    }
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            failure_ = std::string("SDL audio: ") + SDL_GetError();
            return false;
        }
        ownsSubsystem_ = true;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    if (!driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0) {
        // These drivers run on their own clock; tests want the frame clock instead.
        failure_ = std::string("audio driver ") + (driver ? driver : "(none)") + " has no output";
        Close();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBlockFrames;
    want.callback = &AudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    mixer_ = mixer;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // no allowed changes: SDL converts for us
    if (device_ == 0) {
        failure_ = std::string("SDL_OpenAudioDevice: ") + SDL_GetError();
        mixer_ = nullptr;
        Close();
        return false;
    }
    mixer->SetDeviceDriven(true);
    SDL_PauseAudioDevice(device_, 0);
    Log::Info(std::string("Audio: ") + driver + " at 48000 Hz stereo, " + std::to_string(have.samples) +
              " frames per callback");
    return true;
}

void AudioDevice::SetPaused(bool paused) {
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void AudioDevice::Close() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // waits for a running callback to return
        device_ = 0;
    }
    if (mixer_) mixer_->SetDeviceDriven(false);
    mixer_ = nullptr;
    if (ownsSubsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsSubsystem_ = false;
    }
}

void AudioDevice::Callback(void* user, unsigned char* stream, int len) {
    auto* self = static_cast<AudioDevice*>(user);
    self->mixer_->Render(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
}

}  // namespace sq
