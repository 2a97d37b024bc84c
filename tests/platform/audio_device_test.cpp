// The device boundary: the dummy driver leaves the mixer on the frame clock, a renderer on another thread sees
// every command, and vibration without hardware is an ordinary "unsupported".
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/vibration.h"

namespace sq {
namespace {

AudioClipPtr Constant(float value, int frames) {
    return AudioClip::FromSamples("dc", 1, kMixRate, std::vector<float>(size_t(frames), value));
}

// Polls until the condition holds or a generous deadline passes.
template <class F>
bool WaitFor(F condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(AudioDevice, DummyDriverLeavesTheMixerOnTheFrameClock) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioMixer mixer;
    AudioDevice device;
    EXPECT_FALSE(device.Open(&mixer));
    EXPECT_NE(device.failure().find("dummy"), std::string::npos) << device.failure();
    EXPECT_FALSE(mixer.deviceDriven());
    auto s = mixer.CreateSource();
    s->SetClip(Constant(0.1f, 4800));
    s->Play();
    mixer.AdvanceFrame(0.05);
    EXPECT_NEAR(s->time(), 0.05, 1.0 / kMixRate) << "AdvanceFrame still moves voices";
}

TEST(AudioMixerThreads, RendererOnAnotherThreadSeesEveryCommand) {
    AudioMixer mixer(64);
    mixer.SetDeviceDriven(true);  // as the device would: AdvanceFrame now does nothing
    std::atomic<bool> stop{false};
    std::thread renderer([&] {
        std::vector<float> out(512 * 2);
        while (!stop.load()) mixer.Render(out.data(), 512);
    });

    auto clip = Constant(0.2f, 2400);  // 50 ms
    auto source = mixer.CreateSource();
    source->SetClip(clip);
    source->Play();
    EXPECT_TRUE(source->isPlaying()) << "playing from the moment Play returns";
    EXPECT_TRUE(WaitFor([&] { return !source->isPlaying(); })) << "the clip never ended on the render thread";

    // Flood the command ring far past its size while the renderer drains it.
    std::vector<std::unique_ptr<AudioSource>> many;
    for (int i = 0; i < 32; ++i) {
        many.push_back(mixer.CreateSource());
        many.back()->SetClip(clip);
    }
    for (int round = 0; round < 2000; ++round) {
        for (auto& s : many) {
            s->SetVolume(float(round % 7) / 7.0f);
            s->Play();
        }
        if (round % 3 == 0)
            for (auto& s : many) s->Stop();
    }
    for (auto& s : many) s->SetLoop(true);
    for (auto& s : many) s->Play();
    EXPECT_TRUE(WaitFor([&] { return mixer.playingVoiceCount() == 32; })) << "got " << mixer.playingVoiceCount();
    for (auto& s : many) s->Stop();
    EXPECT_TRUE(WaitFor([&] { return mixer.playingVoiceCount() == 0; })) << "got " << mixer.playingVoiceCount();
    stop = true;
    renderer.join();
}

TEST(Vibration, WithoutHardwareItIsUnsupportedNotAFailure) {
    NoVibration none;
    EXPECT_FALSE(none.Vibrate(125));
    EXPECT_FALSE(VibrationService::Current().Vibrate(125)) << "the default service is the no-op";
    SdlVibration sdl;
    const bool supported = sdl.Vibrate(125);  // must not crash either way
    if (SDL_NumJoysticks() <= 0) {
        EXPECT_FALSE(supported);
    }
}

}  // namespace
}  // namespace sq
