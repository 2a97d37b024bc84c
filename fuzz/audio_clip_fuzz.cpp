// Fuzzes decoding a sound clip from bytes (WAV or Ogg Vorbis, told apart by their magic), whole and a slice at a
// time: both give the same clip.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto clip = sq::AudioClip::Decode("fuzz", bytes, &error);
    // Slices of a size taken from the input, so that they fall differently from file to file.
    sq::SlicedDecode sliced("fuzz", bytes);
    const int64_t slice = 1 + (size ? data[size - 1] : 0) * 7;
    while (!sliced.done())
        if (sliced.Step(slice) > std::max(slice, sq::SlicedDecode::kOpenCost)) __builtin_trap();
    std::string slicedError;
    auto slicedClip = sliced.Finish(&slicedError);
    if (!clip) {
        if (error.empty() || slicedClip || slicedError != error) __builtin_trap();
        return 0;
    }
    if (!slicedClip || slicedClip->frames() != clip->frames() || slicedClip->channels() != clip->channels())
        __builtin_trap();
    if (clip->channels() < 1 || clip->channels() > 2 || clip->frames() < 0) __builtin_trap();
    // Every sample the mixer will read must be there and finite.
    const std::vector<float> s = clip->Samples();  // long clips at another rate are streamed
    if (int64_t(s.size()) != clip->frames() * clip->channels()) __builtin_trap();
    for (float v : s)
        if (!std::isfinite(v)) __builtin_trap();
    if (slicedClip->Samples() != s) __builtin_trap();
    return 0;
}
