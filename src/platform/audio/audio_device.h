// The SDL2 audio device that pulls 48 kHz stereo float from an AudioMixer on SDL's audio thread.
#pragma once
#include <string>

namespace sq {

class AudioMixer;

class AudioDevice {
public:
    static constexpr int kBlockFrames = 512;  // mixed per callback; a sound started in a frame plays from the next

    AudioDevice() = default;
    ~AudioDevice() { Close(); }
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens the default output and starts pulling from mixer. Returns false (and leaves the mixer to the frame
    // clock) with the dummy or disk driver, or when no device opens; the reason is in failure().
    bool Open(AudioMixer* mixer);
    // Stops the callback; the mixer goes back to the frame clock. Call before destroying the mixer.
    void Close();
    bool isOpen() const { return device_ != 0; }
    // Silence while the app is in the background; the mixer's state is kept for the resume.
    void SetPaused(bool paused);
    const std::string& failure() const { return failure_; }

private:
    static void Callback(void* user, unsigned char* stream, int len);

    unsigned device_ = 0;
    AudioMixer* mixer_ = nullptr;
    [[maybe_unused]] bool ownsSubsystem_ = false;  // the desktop device's
    std::string failure_;
};

}  // namespace sq
