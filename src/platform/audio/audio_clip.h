// Decoded sound clips: float samples at the mixer's rate, loaded once from WAV or Ogg Vorbis.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sq {

inline constexpr int kMixRate = 48000;

// Interleaved float samples (1 or 2 channels) at kMixRate. An empty clip is valid and plays as silence.
class AudioClip {
public:
    AudioClip() = default;
    AudioClip(std::string name, int channels, std::vector<float> samples);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int64_t frames() const { return frames_; }
    double length() const { return double(frames_) / kMixRate; }  // seconds
    const float* data() const { return samples_.data(); }
    bool empty() const { return frames_ == 0; }

    // Builds a clip from samples at any rate; resamples to kMixRate when needed.
    static std::shared_ptr<const AudioClip> FromSamples(std::string name, int channels, int rate,
                                                        std::vector<float> samples);

    // Decodes a .wav (16-bit or 32-bit float PCM) or .ogg file. On failure logs one error naming the file
    // and returns an empty clip carrying the file's name, so callers never test for null.
    static std::shared_ptr<const AudioClip> Load(const std::filesystem::path& path);

    // Decodes from memory; on failure returns null and sets error to the reason (without the name).
    static std::shared_ptr<const AudioClip> Decode(std::string name, std::string_view bytes, std::string* error);

private:
    std::string name_;
    int channels_ = 1;
    int64_t frames_ = 0;
    std::vector<float> samples_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Interleaved resampling with a windowed-sinc kernel; edges repeat the outermost frame.
std::vector<float> ResampleInterleaved(const std::vector<float>& in, int channels, int fromRate, int toRate);

// Loads each path once per run; later requests share the decoded clip.
class AudioClipCache {
public:
    static AudioClipCache& Shared();
    AudioClipPtr Get(const std::filesystem::path& path);
    void Clear() { clips_.clear(); }

private:
    std::vector<std::pair<std::string, AudioClipPtr>> clips_;
};

}  // namespace sq
