// Clip decoding (WAV, Ogg Vorbis) and load-time resampling to the mixer's rate.
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "platform/base/files.h"
#include "platform/base/log.h"

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>

namespace sq {

AudioClip::AudioClip(std::string name, int channels, std::vector<float> samples)
    : name_(std::move(name)), channels_(channels == 2 ? 2 : 1), samples_(std::move(samples)) {
    frames_ = int64_t(samples_.size()) / channels_;
    samples_.resize(size_t(frames_ * channels_));
}

namespace {

double Sinc(double x) {
    if (std::abs(x) < 1e-9) return 1.0;
    const double px = M_PI * x;
    return std::sin(px) / px;
}

uint32_t ReadU32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t ReadU16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }

struct Decoded {
    int channels = 0;
    int rate = 0;
    std::vector<float> samples;
};

bool DecodeWav(std::string_view bytes, Decoded* out, std::string* error) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
        *error = "not a RIFF/WAVE file";
        return false;
    }
    int format = 0, channels = 0, rate = 0, bits = 0;
    const unsigned char* data = nullptr;
    size_t dataSize = 0;
    for (size_t pos = 12; pos + 8 <= n;) {
        const uint32_t size = ReadU32(b + pos + 4);
        const unsigned char* body = b + pos + 8;
        const size_t avail = std::min<size_t>(size, n - pos - 8);
        if (std::memcmp(b + pos, "fmt ", 4) == 0) {
            if (avail < 16) {
                *error = "fmt chunk too short";
                return false;
            }
            format = ReadU16(body);
            channels = ReadU16(body + 2);
            rate = int(ReadU32(body + 4));
            bits = ReadU16(body + 14);
            if (format == 0xFFFE && avail >= 26) format = ReadU16(body + 24);  // extensible: sub-format GUID
        } else if (std::memcmp(b + pos, "data", 4) == 0) {
            data = body;
            dataSize = avail;
        }
        pos += 8 + size_t(size) + (size & 1);
    }
    if (format == 0) {
        *error = "missing fmt chunk";
        return false;
    }
    if (!data) {
        *error = "missing data chunk";
        return false;
    }
    if (channels < 1 || channels > 2) {
        *error = "unsupported channel count " + std::to_string(channels) + " (1 or 2)";
        return false;
    }
    if (rate < 4000 || rate > 384000) {
        *error = "unsupported sample rate " + std::to_string(rate);
        return false;
    }
    const bool pcm16 = format == 1 && bits == 16, pcm24 = format == 1 && bits == 24, f32 = format == 3 && bits == 32;
    if (!pcm16 && !pcm24 && !f32) {
        *error = "unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) +
                 " bits (16-bit PCM, 24-bit PCM or 32-bit float)";
        return false;
    }
    const size_t bytesPerSample = size_t(bits / 8);
    const size_t count = dataSize / bytesPerSample / size_t(channels) * size_t(channels);
    out->channels = channels;
    out->rate = rate;
    out->samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = data + i * bytesPerSample;
        float v;
        if (pcm16) {
            v = float(int16_t(ReadU16(p))) / 32768.0f;
        } else if (pcm24) {
            const int32_t s = int32_t((uint32_t(p[0]) << 8) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 24)) >> 8;
            v = float(s) / 8388608.0f;
        } else {
            uint32_t u = ReadU32(p);
            std::memcpy(&v, &u, 4);
            // Full scale is the most the device plays; anything larger would overflow the resampler into inf.
            v = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
        }
        out->samples[i] = v;
    }
    return true;
}

bool DecodeOgg(std::string_view bytes, Decoded* out, std::string* error) {
    int err = 0;
    stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()),
                                           &err, nullptr);
    if (!v) {
        *error = "not a readable Ogg Vorbis stream (stb_vorbis error " + std::to_string(err) + ")";
        return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    if (info.channels < 1) {
        stb_vorbis_close(v);
        *error = "Ogg stream without channels";
        return false;
    }
    const int keep = std::min(info.channels, 2);
    std::vector<float> chunk(size_t(4096 * info.channels));
    out->channels = keep;
    out->rate = int(info.sample_rate);
    for (;;) {
        const int got = stb_vorbis_get_samples_float_interleaved(v, info.channels, chunk.data(), int(chunk.size()));
        if (got <= 0) break;
        for (int f = 0; f < got; ++f)
            for (int c = 0; c < keep; ++c) out->samples.push_back(chunk[size_t(f * info.channels + c)]);
    }
    stb_vorbis_close(v);
    if (out->rate < 4000 || out->rate > 384000) {
        *error = "unsupported sample rate " + std::to_string(out->rate);
        return false;
    }
    return true;
}

}  // namespace

std::vector<float> ResampleInterleaved(const std::vector<float>& in, int channels, int fromRate, int toRate) {
    if (fromRate == toRate || in.empty() || fromRate <= 0 || toRate <= 0) return in;
    const int64_t inFrames = int64_t(in.size()) / channels;
    const int64_t outFrames = std::max<int64_t>(1, (inFrames * toRate + fromRate / 2) / fromRate);
    const double ratio = double(fromRate) / toRate;           // input frames per output frame
    const double cutoff = std::min(1.0, 1.0 / ratio) * 0.95;  // keep below both Nyquists
    const int half = int(std::ceil(12.0 / cutoff));
    const int taps = (2 * half + 3) & ~3;  // a multiple of four, zero-padded, for four running sums
    // Output frame o sits at input position o * from / to; its fraction repeats with period to / gcd.
    const int64_t g = std::gcd(int64_t(fromRate), int64_t(toRate));
    const int64_t phases = toRate / g;
    std::vector<float> kernel(size_t(phases * taps));
    for (int64_t p = 0; p < phases; ++p) {
        const double frac = double(p * g) / toRate;
        double sum = 0;
        for (int t = 0; t < taps; ++t) {
            const double x = double(t - half + 1) - frac;
            const double w = std::abs(x) >= half ? 0.0 : cutoff * Sinc(cutoff * x) * Sinc(x / half);  // Lanczos
            kernel[size_t(p * taps + t)] = float(w);
            sum += w;
        }
        for (int t = 0; t < taps; ++t) kernel[size_t(p * taps + t)] = float(kernel[size_t(p * taps + t)] / sum);
    }
    std::vector<float> out(size_t(outFrames * channels));
    for (int64_t o = 0; o < outFrames; ++o) {
        const int64_t num = o * fromRate;
        const int64_t c0 = num / toRate;
        const float* w = &kernel[size_t((num % toRate) / g * taps)];
        const int64_t first = c0 - half + 1;
        float acc[2] = {0, 0};
        if (first >= 0 && first + taps <= inFrames) {
            const float* x = in.data() + first * channels;
            if (channels == 1) {
                float a[4] = {0, 0, 0, 0};
                for (int t = 0; t < taps; t += 4)
                    for (int k = 0; k < 4; ++k) a[k] += w[t + k] * x[t + k];
                acc[0] = (a[0] + a[1]) + (a[2] + a[3]);
            } else {
                for (int t = 0; t < taps; ++t) {
                    acc[0] += w[t] * x[2 * t];
                    acc[1] += w[t] * x[2 * t + 1];
                }
            }
        } else {
            for (int t = 0; t < taps; ++t) {
                const int64_t idx = std::clamp<int64_t>(first + t, 0, inFrames - 1);
                for (int c = 0; c < channels; ++c) acc[c] += w[t] * in[size_t(idx * channels + c)];
            }
        }
        for (int c = 0; c < channels; ++c) out[size_t(o * channels + c)] = acc[c];
    }
    return out;
}

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::string name, int channels, int rate,
                                                        std::vector<float> samples) {
    channels = channels == 2 ? 2 : 1;
    if (rate != kMixRate && rate > 0) samples = ResampleInterleaved(samples, channels, rate, kMixRate);
    return std::make_shared<const AudioClip>(std::move(name), channels, std::move(samples));
}

std::shared_ptr<const AudioClip> AudioClip::Decode(std::string name, std::string_view bytes, std::string* error) {
    Decoded d;
    std::string reason;
    bool ok;
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        ok = DecodeOgg(bytes, &d, &reason);
    } else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
        ok = DecodeWav(bytes, &d, &reason);
    } else {
        ok = false;
        reason = bytes.empty() ? "empty file" : "neither WAV nor Ogg Vorbis";
    }
    if (!ok) {
        if (error) *error = reason;
        return nullptr;
    }
    return FromSamples(std::move(name), d.channels, d.rate, std::move(d.samples));
}

std::shared_ptr<const AudioClip> AudioClip::Load(const std::filesystem::path& path) {
    const std::string name = path.stem().string();
    std::string error;
    auto bytes = ReadTextFile(path, &error);
    if (!bytes) {
        Log::Error("Audio clip " + error + "; it plays as silence");
        return std::make_shared<const AudioClip>(name, 1, std::vector<float>{});
    }
    auto clip = Decode(name, *bytes, &error);
    if (!clip) {
        Log::Error("Audio clip " + path.string() + ": " + error + "; it plays as silence");
        return std::make_shared<const AudioClip>(name, 1, std::vector<float>{});
    }
    return clip;
}

AudioClipCache& AudioClipCache::Shared() {
    static AudioClipCache cache;
    return cache;
}

AudioClipPtr AudioClipCache::Get(const std::filesystem::path& path) {
    const std::string key = path.lexically_normal().string();
    for (auto& [k, clip] : clips_)
        if (k == key) return clip;
    auto clip = AudioClip::Load(path);
    clips_.emplace_back(key, clip);
    return clip;
}

}  // namespace sq
