// Web Audio output: a script processor node pulls 48 kHz stereo from the mixer on the page's thread, between
// frames. Browsers start audio only after a gesture, so the node is made on the first touch, click or key; until
// it runs, the mixer follows the frame clock.
#include <emscripten.h>

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_mixer.h"
#include "platform/base/log.h"

namespace sq {
namespace {

constexpr int kFramesPerCallback = 2048;
AudioMixer* g_mixer = nullptr;
std::vector<float> g_buffer(size_t(kFramesPerCallback) * 2);

}  // namespace

extern "C" {

// Called by the page for each block: the mixer's interleaved samples, returned by address.
EMSCRIPTEN_KEEPALIVE float* squish_audio_render(int frames) {
    if (size_t(frames) * 2 > g_buffer.size()) g_buffer.resize(size_t(frames) * 2);
    if (g_mixer) {
        g_mixer->Render(g_buffer.data(), frames);
    } else {
        std::fill(g_buffer.begin(), g_buffer.end(), 0.0f);
    }
    return g_buffer.data();
}

EMSCRIPTEN_KEEPALIVE void squish_audio_running(int running) {
    if (g_mixer) g_mixer->SetDeviceDriven(running != 0);
}

}  // extern "C"

bool AudioDevice::Open(AudioMixer* mixer) {
    Close();
    failure_.clear();
    if (!mixer) {
        failure_ = "no mixer";
        return false;
    }
    const int ok = EM_ASM_INT({ return Module.squishAudio && Module.squishAudio.open($0, $1) ? 1 : 0; }, kMixRate,
                              kFramesPerCallback);
    if (!ok) {
        failure_ = "Web Audio is not available";
        return false;
    }
    g_mixer = mixer;
    mixer_ = mixer;
    device_ = 1;
    Log::Info("Audio: Web Audio at 48000 Hz stereo, " + std::to_string(kFramesPerCallback) +
              " frames per callback, starting on the first touch");
    return true;
}

void AudioDevice::SetPaused(bool paused) {
    if (device_ == 0) return;
    if (paused) {
        EM_ASM({ if (Module.squishAudio) Module.squishAudio.pause(); });
    } else {
        EM_ASM({ if (Module.squishAudio) Module.squishAudio.resume(); });
    }
}

void AudioDevice::Close() {
    if (device_ != 0) {
        EM_ASM({ if (Module.squishAudio) Module.squishAudio.close(); });
        device_ = 0;
    }
    if (mixer_) mixer_->SetDeviceDriven(false);
    g_mixer = nullptr;
    mixer_ = nullptr;
}

void AudioDevice::Callback(void*, unsigned char*, int) {}

}  // namespace sq
