// Mixing cost: 32 resampled voices for one second of audio, next to a plain sum of 32 buffers, and the heap
// allocations made while mixing (counted through a replaced global operator new). Also decoding every shipped
// effect (what the loading thread does while the window opens), next to only reading the same files; and the
// browser's way without a loading thread, frame by frame within the decode budget, next to one whole clip a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <memory>
#include <new>
#include <vector>

#include "audio/bgm.h"
#include "audio/sfx.h"
#include "audio/sound_table.h"
#include "platform/audio/audio_mixer.h"
#include "platform/base/files.h"

namespace {
std::atomic<long> g_allocations{0};
}

// Not inlined: g++ would otherwise pair a new expression with the free() inside delete and warn of a
// mismatch that cannot happen, since every allocation here comes from malloc.
[[gnu::noinline]] void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t n) { return operator new(n); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace sq {
namespace {

constexpr int kVoices = 32;
constexpr int kCallback = 512;  // frames per device callback

std::vector<float> ToneSamples(double hz, int frames, int channels) {
    std::vector<float> s(size_t(frames) * size_t(channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[size_t(i * channels + c)] = 0.02f * float(std::sin(2 * M_PI * hz * (i + c * 7) / kMixRate));
    return s;
}

void BM_Mix32ResampledVoicesOneSecond(benchmark::State& state) {
    AudioMixer mixer;
    AudioMixerGroup* sfx = mixer.CreateGroup("Sfx");
    sfx->Expose("SfxAttenuation");
    AudioMixerGroup* music = mixer.CreateGroup("Music");
    music->Expose("MusicAttenuation");
    std::vector<std::unique_ptr<AudioSource>> sources;
    std::vector<std::vector<float>> plainBuffers;
    for (int v = 0; v < kVoices; ++v) {
        const int channels = v % 4 == 0 ? 2 : 1;  // a few stereo clips among mono effects
        auto clip = AudioClip::FromSamples("v", channels, kMixRate, ToneSamples(200.0 + 37 * v, kMixRate, channels));
        auto s = mixer.CreateSource(v == 0 ? music : sfx);
        s->SetClip(clip);
        s->SetLoop(true);
        s->SetPitch(0.8f + 0.4f * float(v) / kVoices);  // every voice resamples
        s->SetVolume(0.8f);
        s->Play();
        sources.push_back(std::move(s));
        plainBuffers.push_back(ToneSamples(200.0 + 37 * v, kMixRate, 2));
    }
    std::vector<float> out(size_t(kCallback) * 2);
    mixer.Render(out.data(), kCallback);  // warm up

    using Clock = std::chrono::steady_clock;
    double mixSeconds = 0, plainSeconds = 0;
    long allocations = 0;
    int64_t audioSeconds = 0;
    for (auto _ : state) {
        const long before = g_allocations.load();
        const auto t0 = Clock::now();
        for (int f = 0; f < kMixRate; f += kCallback) mixer.Render(out.data(), std::min(kCallback, kMixRate - f));
        const auto t1 = Clock::now();
        allocations += g_allocations.load() - before;
        benchmark::DoNotOptimize(out.data());

        // The plainest way to do the same job: add 32 stereo buffers at their own rate, no gains, no resampling.
        for (int f = 0; f < kMixRate; f += kCallback) {
            const int n = std::min(kCallback, kMixRate - f);
            for (int i = 0; i < 2 * n; ++i) out[size_t(i)] = 0;
            for (const auto& b : plainBuffers)
                for (int i = 0; i < 2 * n; ++i) out[size_t(i)] += b[size_t(2 * f + i)];
            benchmark::DoNotOptimize(out.data());
        }
        const auto t2 = Clock::now();
        mixSeconds += std::chrono::duration<double>(t1 - t0).count();
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
        ++audioSeconds;
    }
    const double n = double(audioSeconds);
    state.counters["mix_core_fraction"] = mixSeconds / n;      // seconds of CPU per second of audio
    state.counters["plain_core_fraction"] = plainSeconds / n;
    state.counters["mix_over_plain"] = plainSeconds > 0 ? mixSeconds / plainSeconds : 0;
    state.counters["allocations_per_audio_second"] = double(allocations) / n;
    state.counters["playing_voices"] = mixer.playingVoiceCount();
}
BENCHMARK(BM_Mix32ResampledVoicesOneSecond)->Unit(benchmark::kMillisecond);

void BM_DecodeShippedEffects(benchmark::State& state) {
    const auto paths = SoundTableClipPaths(AssetPath(Sfx::kSoundTable), AssetPath("audio"));
    using Clock = std::chrono::steady_clock;
    double decodeSeconds = 0, readSeconds = 0, audio = 0;
    size_t bytes = 0;
    int64_t passes = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        audio = 0;
        for (const auto& p : paths) {
            const AudioClipPtr clip = AudioClip::Load(p);
            audio += clip->length();
            benchmark::DoNotOptimize(clip.get());
        }
        const auto t1 = Clock::now();
        bytes = 0;
        for (const auto& p : paths) {
            std::ifstream in(p, std::ios::binary);
            const std::string b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            bytes += b.size();
            benchmark::DoNotOptimize(b.data());
        }
        const auto t2 = Clock::now();
        decodeSeconds += std::chrono::duration<double>(t1 - t0).count();
        readSeconds += std::chrono::duration<double>(t2 - t1).count();
        ++passes;
    }
    const double n = double(passes);
    state.counters["clips"] = double(paths.size());
    state.counters["audio_seconds"] = audio;
    state.counters["file_kib"] = double(bytes) / 1024;
    state.counters["decode_ms"] = 1000 * decodeSeconds / n;
    state.counters["read_only_ms"] = 1000 * readSeconds / n;
    state.counters["decode_over_read"] = readSeconds > 0 ? decodeSeconds / readSeconds : 0;
}
BENCHMARK(BM_DecodeShippedEffects)->Unit(benchmark::kMillisecond);

// The music and every effect deferred, as in the browser: the longest frame's decoding and the frames it takes,
// sliced within the default budget, next to the plainest way, one whole clip a frame. Times are the median pass's.
void BM_DeferredClipsLongestFrame(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    std::vector<std::filesystem::path> paths{AssetPath(Bgm::kMusicClip)};
    for (auto& p : SoundTableClipPaths(AssetPath(Sfx::kSoundTable), AssetPath("audio"))) paths.push_back(p);
    std::vector<double> wholeLongest, slicedLongest, wholeTotal, slicedTotal;
    int64_t slicedFrames = 0, wholeFrames = 0;
    AudioClipCache cache;
    for (auto _ : state) {
        double longest = 0, total = 0;
        cache.Clear();
        std::vector<std::string> seen;
        wholeFrames = 0;
        for (const auto& path : paths) {
            const std::string key = path.lexically_normal().string();
            if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
            seen.push_back(key);
            const auto t0 = Clock::now();
            benchmark::DoNotOptimize(AudioClip::Load(path));
            const double t = std::chrono::duration<double>(Clock::now() - t0).count();
            longest = std::max(longest, t);
            total += t;
            ++wholeFrames;
        }
        wholeLongest.push_back(longest);
        wholeTotal.push_back(total);
        longest = total = 0;
        cache.Defer(paths);
        slicedFrames = 0;
        for (bool more = true; more; ++slicedFrames) {
            const auto t0 = Clock::now();
            more = cache.DecodeDeferred(DecodeBudget{});
            const double t = std::chrono::duration<double>(Clock::now() - t0).count();
            longest = std::max(longest, t);
            total += t;
        }
        slicedLongest.push_back(longest);
        slicedTotal.push_back(total);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["whole_longest_ms"] = 1000 * median(wholeLongest);
    state.counters["sliced_longest_ms"] = 1000 * median(slicedLongest);
    state.counters["longest_ratio"] = median(slicedLongest) / std::max(median(wholeLongest), 1e-9);
    state.counters["whole_total_ms"] = 1000 * median(wholeTotal);
    state.counters["sliced_total_ms"] = 1000 * median(slicedTotal);
    state.counters["whole_frames"] = double(wholeFrames);
    state.counters["sliced_frames"] = double(slicedFrames);
}
BENCHMARK(BM_DeferredClipsLongestFrame)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
}  // namespace sq

BENCHMARK_MAIN();
