// Clip decoding (WAV, Ogg Vorbis) and load-time resampling to the mixer's rate.
#include "platform/audio/audio_clip.h"
#include "platform/base/threads.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <chrono>
#include <numeric>
#include <utility>

#include "platform/base/frame_parts.h"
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
    const unsigned char* pcm16 = nullptr;  // 16-bit WAV data in the file's bytes; samples stays empty then
    size_t pcm16Count = 0;
    std::string warning;  // decoded, but something is wrong with the file (it was cut short)
    std::vector<int16_t> decoded16;  // an Ogg stream decoded to 16 bits; samples stays empty then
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
            if (avail < size)
                out->warning = "cut short: its data chunk says " + std::to_string(size) + " bytes, the file holds " +
                               std::to_string(avail) + "; the part there plays";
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
    if (pcm16) {
        out->pcm16 = data;
        out->pcm16Count = count;
        return true;
    }
    out->samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = data + i * bytesPerSample;
        float v;
        if (pcm24) {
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

// The frames of silence an encoded clip says it begins with (its LEAD_IN_FRAMES comment), else 0.
int64_t LeadInFrames(const stb_vorbis_comment& comments) {
    static constexpr std::string_view kKey = "LEAD_IN_FRAMES=";
    for (int i = 0; i < comments.comment_list_length; ++i) {
        const std::string_view c = comments.comment_list[i] ? comments.comment_list[i] : "";
        if (c.size() <= kKey.size() || c.size() > kKey.size() + 6) continue;
        bool upper = true;  // comment names are case-insensitive
        for (size_t k = 0; k < kKey.size() && upper; ++k)
            upper = std::toupper(static_cast<unsigned char>(c[k])) == kKey[k];
        if (!upper) continue;
        int64_t n = 0;
        for (char d : c.substr(kKey.size())) {
            if (d < '0' || d > '9') return 0;
            n = n * 10 + (d - '0');
        }
        return n;
    }
    return 0;
}

// An effect is encoded after a lead-in of silence: the encoder spreads a fast attack back over the frames before
// it, into the lead-in rather than onto the first frame. The lead-in is dropped here, so the clip starts on its
// attack exactly as the sound was made, and the first 0.5 ms fade in over what is left of the smear there (the
// sound's own first 0.5 ms rise from silence too), so it does not start with a jump.
void DropLeadIn(int64_t leadIn, int channels, int rate, std::vector<int16_t>* pcm) {
    const int64_t frames = int64_t(pcm->size()) / channels;
    const int64_t drop = std::min(leadIn, frames);
    if (drop == 0) return;
    pcm->erase(pcm->begin(), pcm->begin() + drop * channels);
    const int64_t fade = std::min<int64_t>(rate / 2000, frames - drop);
    for (int64_t f = 0; f < fade; ++f) {
        const double gain = 0.5 - 0.5 * std::cos(M_PI * double(f) / double(fade));
        for (int c = 0; c < channels; ++c) {
            int16_t& v = (*pcm)[size_t(f * channels + c)];
            v = int16_t(std::lround(v * gain));
        }
    }
}

// The decoder trusts the comment header's lengths: a count or length past the packet's end makes it allocate
// from garbage and then free what it never allocated. So the packet is walked here first, with every length
// checked against what is left of it.
bool VorbisCommentsFit(std::string_view bytes, std::string* error) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    std::string packet;  // the second packet, joined from its pages' segments
    int packetsDone = 0;
    for (size_t page = 0; page + 27 <= n;) {
        if (std::memcmp(b + page, "OggS", 4) != 0) break;
        const size_t segments = b[page + 26];
        size_t data = page + 27 + segments;
        if (data > n) break;
        for (size_t i = 0; i < segments; ++i) {
            const size_t len = b[page + 27 + i];
            if (data + len > n) break;
            if (packetsDone == 1) packet.append(reinterpret_cast<const char*>(b + data), len);
            data += len;
            if (len < 255 && ++packetsDone == 2) break;
        }
        if (packetsDone >= 2) break;
        page = data;
    }
    if (packetsDone < 2) {
        *error = "not a readable Ogg Vorbis stream (its headers are cut short)";
        return false;
    }
    const auto* c = reinterpret_cast<const unsigned char*>(packet.data());
    size_t at = 7, left = packet.size() >= 7 ? packet.size() - 7 : 0;  // after the packet type and "vorbis"
    auto take = [&](uint64_t count) {
        if (count > left) return false;
        at += size_t(count);
        left -= size_t(count);
        return true;
    };
    auto lengthThenBytes = [&] {
        if (left < 4) return false;
        const uint32_t len = ReadU32(c + at);
        return take(4) && take(len);
    };
    bool fits = packet.size() >= 7 && lengthThenBytes() && left >= 4;
    if (fits) {
        const uint32_t comments = ReadU32(c + at);
        fits = take(4) && uint64_t(comments) * 4 <= left;
        for (uint32_t i = 0; fits && i < comments; ++i) fits = lengthThenBytes();
    }
    if (!fits) *error = "not a readable Ogg Vorbis stream (its comment header's lengths run past its end)";
    return fits;
}

// An Ogg Vorbis stream opened over a file's bytes, which must stay where they are while it is open.
struct OggStream {
    stb_vorbis* v = nullptr;
    stb_vorbis_info info{};
    int64_t length = 0;  // frames, as the stream's last page says
    int keep = 0;        // channels kept: the first two
    std::vector<short> chunk;         // one decoded Vorbis frame: at most 4096 frames of every channel
    int pendingAt = 0, pendingEnd = 0;  // what of it is still to be handed out
    OggStream() = default;
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;
    ~OggStream() {
        if (v) stb_vorbis_close(v);
    }
    stb_vorbis* Release() { return std::exchange(v, nullptr); }

    bool Open(std::string_view bytes, std::string* error) {
        if (!VorbisCommentsFit(bytes, error)) return false;
        int err = 0;
        v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()), &err,
                                   nullptr);
        if (!v) {
            *error = "not a readable Ogg Vorbis stream (stb_vorbis error " + std::to_string(err) + ")";
            return false;
        }
        info = stb_vorbis_get_info(v);
        if (info.channels < 1) {
            *error = "Ogg stream without channels";
            return false;
        }
        if (info.sample_rate < 4000 || info.sample_rate > 384000) {
            *error = "unsupported sample rate " + std::to_string(info.sample_rate);
            return false;
        }
        length = stb_vorbis_stream_length_in_samples(v);
        keep = std::min(info.channels, 2);
        return true;
    }
    // Long, and at another rate than the mixer's: decoded as it plays rather than whole (as a WAV would be streamed).
    bool StreamsAsItPlays() const {
        return length > 0 && int(info.sample_rate) != kMixRate && double(length) / info.sample_rate > kStreamedClipSeconds;
    }
    // Decoded whole to 16 bits, as a WAV would hold it: a streamed clip keeps half the memory of floats.
    void BeginWhole(size_t bytes, Decoded* out) {
        chunk.resize(size_t(4096 * info.channels));
        out->channels = keep;
        out->rate = int(info.sample_rate);
        // The length in the stream's header is only a hint (a damaged file may claim anything): bounded by what
        // the file's bytes could hold at a generous compression ratio.
        const uint64_t claimed = uint64_t(length) * uint64_t(keep);
        out->decoded16.reserve(size_t(std::min<uint64_t>(claimed, uint64_t(bytes) * 64)));
    }
    // Up to maxFrames more frames; 0 at the end of the stream. The stream is decoded a Vorbis frame at a time and
    // handed out from that frame, so how the frames are asked for does not change them, even where a damaged
    // frame ends the stream early.
    int64_t Pull(int64_t maxFrames, Decoded* out) {
        if (pendingAt == pendingEnd) {
            pendingAt = 0;
            pendingEnd = stb_vorbis_get_frame_short_interleaved(v, info.channels, chunk.data(), int(chunk.size()));
            if (pendingEnd <= 0) {
                pendingEnd = 0;
                return 0;
            }
        }
        const int got = int(std::min<int64_t>(std::max<int64_t>(maxFrames, 1), pendingEnd - pendingAt));
        for (int f = pendingAt; f < pendingAt + got; ++f)
            for (int c = 0; c < keep; ++c) out->decoded16.push_back(int16_t(chunk[size_t(f * info.channels + c)]));
        pendingAt += got;
        return got;
    }
    void FinishWhole(Decoded* out) {
        DropLeadIn(LeadInFrames(stb_vorbis_get_comment(v)), keep, int(info.sample_rate), &out->decoded16);
        stb_vorbis_close(Release());
    }
};

}  // namespace

ResampleKernel::ResampleKernel(int channels, int fromRate, int toRate, int64_t inFrames)
    : channels_(channels), fromRate_(fromRate), toRate_(toRate), inFrames_(inFrames) {
    outFrames_ = std::max<int64_t>(1, (inFrames * toRate + fromRate / 2) / fromRate);
    const double ratio = double(fromRate) / toRate;           // input frames per output frame
    const double cutoff = std::min(1.0, 1.0 / ratio) * 0.95;  // keep below both Nyquists
    half_ = int(std::ceil(12.0 / cutoff));
    taps_ = (2 * half_ + 3) & ~3;  // a multiple of four, zero-padded, for four running sums
    // Output frame o sits at input position o * from / to; its fraction repeats with period to / gcd.
    g_ = std::gcd(int64_t(fromRate), int64_t(toRate));
    const int64_t phases = toRate / g_;
    kernel_.resize(size_t(phases * taps_));
    for (int64_t p = 0; p < phases; ++p) {
        const double frac = double(p * g_) / toRate;
        double sum = 0;
        for (int t = 0; t < taps_; ++t) {
            const double x = double(t - half_ + 1) - frac;
            const double w = std::abs(x) >= half_ ? 0.0 : cutoff * Sinc(cutoff * x) * Sinc(x / half_);  // Lanczos
            kernel_[size_t(p * taps_ + t)] = float(w);
            sum += w;
        }
        for (int t = 0; t < taps_; ++t) kernel_[size_t(p * taps_ + t)] = float(kernel_[size_t(p * taps_ + t)] / sum);
    }
}

namespace {
inline float SampleValue(float v) { return v; }
inline float SampleValue(int16_t v) { return float(v) / 32768.0f; }
}  // namespace

template <typename T>
void ResampleKernel::ProduceFrom(const T* in, int64_t base, int64_t firstOut, int64_t count, float* out) const {
    const int taps = taps_, half = half_, channels = channels_;
    for (int64_t o = firstOut; o < firstOut + count; ++o) {
        const int64_t num = o * fromRate_;
        const int64_t c0 = num / toRate_;
        const float* w = &kernel_[size_t((num % toRate_) / g_ * taps)];
        const int64_t first = c0 - half + 1;
        float acc[2] = {0, 0};
        if (first >= 0 && first + taps <= inFrames_) {
            const T* x = in + (first - base) * channels;
            if (channels == 1) {
                float a[4] = {0, 0, 0, 0};
                for (int t = 0; t < taps; t += 4)
                    for (int k = 0; k < 4; ++k) a[k] += w[t + k] * SampleValue(x[t + k]);
                acc[0] = (a[0] + a[1]) + (a[2] + a[3]);
            } else {
                for (int t = 0; t < taps; ++t) {
                    acc[0] += w[t] * SampleValue(x[2 * t]);
                    acc[1] += w[t] * SampleValue(x[2 * t + 1]);
                }
            }
        } else {
            for (int t = 0; t < taps; ++t) {
                const int64_t idx = std::clamp<int64_t>(first + t, 0, inFrames_ - 1) - base;
                for (int c = 0; c < channels; ++c) acc[c] += w[t] * SampleValue(in[size_t(idx * channels + c)]);
            }
        }
        for (int c = 0; c < channels; ++c) out[size_t((o - firstOut) * channels + c)] = acc[c];
    }
}

void ResampleKernel::SourceSpan(int64_t first, int64_t count, int64_t* lo, int64_t* hi) const {
    const int64_t a = first * fromRate_ / toRate_ - half_ + 1;
    const int64_t b = (first + std::max<int64_t>(count, 1) - 1) * fromRate_ / toRate_ - half_ + taps_;
    *lo = std::clamp<int64_t>(a, 0, inFrames_ - 1);
    *hi = std::clamp<int64_t>(b, 0, inFrames_);
}

void ResampleKernel::Produce(const float* in, int64_t first, int64_t count, float* out) const {
    ProduceFrom(in, 0, first, count, out);
}
void ResampleKernel::Produce(const int16_t* in, int64_t first, int64_t count, float* out) const {
    ProduceFrom(in, 0, first, count, out);
}
void ResampleKernel::Produce(const int16_t* in, int64_t base, int64_t first, int64_t count, float* out) const {
    ProduceFrom(in, base, first, count, out);
}

std::vector<float> ResampleInterleaved(const std::vector<float>& in, int channels, int fromRate, int toRate) {
    if (fromRate == toRate || in.empty() || fromRate <= 0 || toRate <= 0) return in;
    const ResampleKernel kernel(channels, fromRate, toRate, int64_t(in.size()) / channels);
    std::vector<float> out(size_t(kernel.outFrames() * channels));
    kernel.Produce(in.data(), 0, kernel.outFrames(), out.data());
    return out;
}

// The source samples of a streamed clip and the last few resampled blocks, least recently used first to go.
struct AudioClip::Stream {
    static constexpr int kSlots = 4;  // the playing block, the loop's first block and room for a second voice
    struct Slot {
        int64_t block = -1;
        uint64_t used = 0;
        std::vector<float> samples;
    };
    Stream(int channels, int rate, int64_t sourceFrames) : kernel(channels, rate, kMixRate, sourceFrames) {}
    ~Stream() {
        if (vorbis) stb_vorbis_close(vorbis);
    }
    ResampleKernel kernel;
    std::vector<float> sourceFloat;
    std::vector<int16_t> source16;
    size_t first16 = 0;  // where the samples start in source16
    Slot slots[kSlots];
    uint64_t clock = 0;

    // An Ogg source: its file (source16 holds the bytes), the decoder over it and the decoded frames
    // [windowFirst, decodedTo) that the latest block read, kept for the next one.
    stb_vorbis* vorbis = nullptr;
    int vorbisChannels = 0;
    std::vector<int16_t> window, chunk;
    int64_t windowFirst = 0, decodedTo = 0;

    // Source frames [lo, hi) from the decoder, with the frames at lo first in the returned buffer. Decodes forward
    // from the last block and seeks only when asked for frames behind it (the loop's wrap, a seek back) or far
    // ahead. Past the end of what the stream holds (a damaged file) the frames are silent.
    const int16_t* Decoded(int64_t lo, int64_t hi);
};

const int16_t* AudioClip::Stream::Decoded(int64_t lo, int64_t hi) {
    const int ch = kernel.channels();
    if (lo < windowFirst || lo > decodedTo + kStreamBlock) {
        decodedTo = 0;
        if (lo == 0 || !stb_vorbis_seek(vorbis, unsigned(lo))) stb_vorbis_seek_start(vorbis);
        else decodedTo = lo;
        window.clear();
    } else {
        const int64_t drop = std::min<int64_t>(lo - windowFirst, int64_t(window.size()) / ch);
        window.erase(window.begin(), window.begin() + drop * ch);
    }
    windowFirst = lo;
    // Frames before lo (after a seek to the start, or a short skip ahead) are decoded and passed over.
    while (decodedTo < hi) {
        int got = stb_vorbis_get_samples_short_interleaved(vorbis, vorbisChannels, chunk.data(), int(chunk.size()));
        if (got <= 0) {
            got = int(std::min<int64_t>(hi - decodedTo, int64_t(chunk.size()) / vorbisChannels));
            std::fill(chunk.begin(), chunk.begin() + got * vorbisChannels, int16_t(0));
        }
        for (int f = std::max<int>(0, int(std::min<int64_t>(lo - decodedTo, got))); f < got; ++f)
            for (int c = 0; c < ch; ++c) window.push_back(chunk[size_t(f * vorbisChannels + c)]);
        decodedTo += got;
    }
    return window.data();
}

AudioClip::AudioClip(std::string name, std::vector<int16_t> file, size_t bytes) : name_(std::move(name)) {
    bytes = std::min(bytes, file.size() * 2);
    std::string ignored;
    if (!VorbisCommentsFit(std::string_view(reinterpret_cast<const char*>(file.data()), bytes), &ignored)) return;
    int err = 0;
    stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(file.data()), int(bytes), &err,
                                           nullptr);
    if (v) OpenStream(std::move(file), v, 0);
}

AudioClip::AudioClip(std::string name, std::vector<int16_t> file, stb_vorbis* opened, int64_t length)
    : name_(std::move(name)) {
    if (opened) OpenStream(std::move(file), opened, length);
}

void AudioClip::OpenStream(std::vector<int16_t> file, stb_vorbis* v, int64_t length) {
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    const int64_t sourceFrames = length > 0 ? length : int64_t(stb_vorbis_stream_length_in_samples(v));
    if (info.channels < 1 || sourceFrames <= 0 || info.sample_rate < 4000 || info.sample_rate > 384000) {
        stb_vorbis_close(v);
        return;
    }
    channels_ = std::min(info.channels, 2);
    stream_ = std::make_unique<Stream>(channels_, int(info.sample_rate), sourceFrames);
    Stream& s = *stream_;
    s.source16 = std::move(file);  // the decoder reads these bytes in place: moving the vector keeps them there
    s.vorbis = v;
    s.vorbisChannels = info.channels;
    s.chunk.resize(size_t(1024 * info.channels));
    int64_t lo = 0, hi = 0;
    s.kernel.SourceSpan(0, kStreamBlock + 1, &lo, &hi);
    // Room for one block's source and a decoder chunk past it, so playing never allocates.
    s.window.reserve(size_t((hi - lo + 2048) * 2 + 1024 * channels_));
    frames_ = s.kernel.outFrames();
    for (auto& slot : s.slots) slot.samples.resize(size_t((kStreamBlock + 1) * channels_));
}

AudioClip::AudioClip(std::string name, int channels, int rate, std::vector<float> source)
    : name_(std::move(name)), channels_(channels == 2 ? 2 : 1) {
    const int64_t sourceFrames = int64_t(source.size()) / channels_;
    if (sourceFrames == 0 || rate <= 0) return;
    stream_ = std::make_unique<Stream>(channels_, rate, sourceFrames);
    source.resize(size_t(sourceFrames * channels_));
    stream_->sourceFloat = std::move(source);
    frames_ = stream_->kernel.outFrames();
    for (auto& slot : stream_->slots) slot.samples.resize(size_t((kStreamBlock + 1) * channels_));
}

AudioClip::AudioClip(std::string name, int channels, int rate, std::vector<int16_t> buffer, size_t first,
                     size_t count)
    : name_(std::move(name)), channels_(channels == 2 ? 2 : 1) {
    first = std::min(first, buffer.size());
    count = std::min(count, buffer.size() - first);
    const int64_t sourceFrames = int64_t(count) / channels_;
    if (sourceFrames == 0 || rate <= 0) return;
    stream_ = std::make_unique<Stream>(channels_, rate, sourceFrames);
    stream_->source16 = std::move(buffer);
    stream_->first16 = first;
    frames_ = stream_->kernel.outFrames();
    for (auto& slot : stream_->slots) slot.samples.resize(size_t((kStreamBlock + 1) * channels_));
}

AudioClip::~AudioClip() = default;

std::vector<float> AudioClip::Samples() const {
    if (pcm16_) {
        std::vector<float> out(size_t(frames_ * channels_));
        for (size_t i = 0; i < out.size(); ++i) out[i] = SampleValue(pcm16_[i]);
        return out;
    }
    if (!stream_) return samples_;
    std::vector<float> out(size_t(frames_ * channels_));
    if (stream_->vorbis) {
        for (int64_t f = 0; f < frames_; f += kStreamBlock) {
            int64_t first = 0, end = 0;
            const float* w = Window(f, &first, &end);
            const int64_t n = std::min<int64_t>(kStreamBlock, frames_ - f);
            std::copy(w, w + n * channels_, out.begin() + f * channels_);
        }
        return out;
    }
    if (stream_->source16.empty()) stream_->kernel.Produce(stream_->sourceFloat.data(), 0, frames_, out.data());
    else stream_->kernel.Produce(stream_->source16.data() + stream_->first16, 0, frames_, out.data());
    return out;
}

const float* AudioClip::Window(int64_t f, int64_t* first, int64_t* end) const {
    if (!stream_) {
        *first = 0;
        *end = pcm16_ ? 0 : frames_;
        return data();
    }
    Stream& s = *stream_;
    const int64_t block = f / kStreamBlock;
    *first = block * kStreamBlock;
    *end = std::min(*first + kStreamBlock + 1, frames_);
    Stream::Slot* pick = &s.slots[0];
    for (auto& slot : s.slots) {
        if (slot.block == block) {
            slot.used = ++s.clock;
            return slot.samples.data();
        }
        if (slot.used < pick->used) pick = &slot;
    }
    if (s.vorbis) {
        int64_t lo = 0, hi = 0;
        s.kernel.SourceSpan(*first, *end - *first, &lo, &hi);
        s.kernel.Produce(s.Decoded(lo, hi), lo, *first, *end - *first, pick->samples.data());
    } else if (s.source16.empty()) {
        s.kernel.Produce(s.sourceFloat.data(), *first, *end - *first, pick->samples.data());
    } else {
        s.kernel.Produce(s.source16.data() + s.first16, *first, *end - *first, pick->samples.data());
    }
    pick->block = block;
    pick->used = ++s.clock;
    return pick->samples.data();
}

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::string name, int channels, int rate,
                                                        std::vector<float> samples) {
    channels = channels == 2 ? 2 : 1;
    if (rate != kMixRate && rate > 0) samples = ResampleInterleaved(samples, channels, rate, kMixRate);
    return std::make_shared<const AudioClip>(std::move(name), channels, std::move(samples));
}

std::shared_ptr<const AudioClip> AudioClip::FromPcm16(std::string name, int channels, std::vector<int16_t> buffer,
                                                      size_t first, size_t count) {
    auto clip = std::make_shared<AudioClip>(std::move(name), channels, std::vector<float>{});
    first = std::min(first, buffer.size());
    count = std::min(count, buffer.size() - first);
    clip->frames_ = int64_t(count) / clip->channels_;
    if (clip->frames_ == 0) return clip;
    // Moving the vector keeps its elements where they are.
    clip->buffer16_ = std::move(buffer);
    clip->pcm16_ = clip->buffer16_.data() + first;
    return clip;
}

namespace {

// The clip for what a decode gave: kept as 16-bit, resampled, or streamed (a long clip at another rate). When file
// holds the bytes (a file read in whole), a clip over 16-bit samples keeps it rather than copying them out.
std::shared_ptr<const AudioClip> ClipFromDecoded(std::string name, std::string_view bytes, std::vector<int16_t>* file,
                                                 Decoded& d) {
    const size_t count = d.pcm16 ? d.pcm16Count : !d.decoded16.empty() ? d.decoded16.size() : d.samples.size();
    const double seconds = double(count / size_t(d.channels)) / d.rate;
    if (d.rate != kMixRate && seconds > kStreamedClipSeconds) {
        // Resampled as it plays: start-up skips the work and only the source samples stay in memory.
        if (!d.decoded16.empty())
            return std::make_shared<const AudioClip>(std::move(name), d.channels, d.rate, std::move(d.decoded16));
        if (!d.pcm16)
            return std::make_shared<const AudioClip>(std::move(name), d.channels, d.rate, std::move(d.samples));
        const size_t at = size_t(d.pcm16 - reinterpret_cast<const unsigned char*>(bytes.data()));
        if (file && std::endian::native == std::endian::little && at % 2 == 0)
            return std::make_shared<const AudioClip>(std::move(name), d.channels, d.rate, std::move(*file), at / 2,
                                                     count);
        std::vector<int16_t> pcm(count);
        for (size_t i = 0; i < count; ++i) pcm[i] = int16_t(ReadU16(d.pcm16 + i * 2));
        return std::make_shared<const AudioClip>(std::move(name), d.channels, d.rate, std::move(pcm));
    }
    if (d.rate == kMixRate) {
        // Already at the mixer's rate: kept as 16-bit, half the memory of floats and the same sound.
        if (!d.decoded16.empty()) return AudioClip::FromPcm16(std::move(name), d.channels, std::move(d.decoded16));
        if (d.pcm16) {
            const size_t at = size_t(d.pcm16 - reinterpret_cast<const unsigned char*>(bytes.data()));
            if (file && std::endian::native == std::endian::little && at % 2 == 0)
                return AudioClip::FromPcm16(std::move(name), d.channels, std::move(*file), at / 2, count);
            std::vector<int16_t> pcm(count);
            for (size_t i = 0; i < count; ++i) pcm[i] = int16_t(ReadU16(d.pcm16 + i * 2));
            return AudioClip::FromPcm16(std::move(name), d.channels, std::move(pcm));
        }
    }
    if (d.pcm16) {
        d.samples.resize(count);
        for (size_t i = 0; i < count; ++i) d.samples[i] = SampleValue(int16_t(ReadU16(d.pcm16 + i * 2)));
    } else if (!d.decoded16.empty()) {
        d.samples.resize(count);
        for (size_t i = 0; i < count; ++i) d.samples[i] = SampleValue(d.decoded16[i]);
        d.decoded16 = {};
    }
    return AudioClip::FromSamples(std::move(name), d.channels, d.rate, std::move(d.samples));
}


// The whole file in one read, into 16-bit words so that a WAV's samples can stay where they are.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<int16_t>* words, size_t* size, std::string* error) {
    // Only a regular file of a sensible size: a folder or a pipe in the sound's place must not hang start-up.
    std::error_code ec;
    const auto st = std::filesystem::status(path, ec);
    if (!ec && st.type() != std::filesystem::file_type::regular) {
        *error = path.string() + ": not a regular file";
        return false;
    }
    if (!ec && std::filesystem::file_size(path, ec) > (size_t(256) << 20) && !ec) {
        *error = path.string() + ": too large for a sound clip (over 256 MB)";
        return false;
    }
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        *error = path.string() + ": " + std::strerror(errno);
        return false;
    }
    const std::streamoff end = in.tellg();
    in.seekg(0);
    if (end < 0 || !in) {
        *error = path.string() + ": read failed";
        return false;
    }
    *size = size_t(end);
    words->resize((*size + 1) / 2);
    if (!in.read(reinterpret_cast<char*>(words->data()), std::streamsize(*size))) {
        *error = path.string() + ": read failed";
        return false;
    }
    return true;
}


}  // namespace

// What a decode under way holds: the bytes (read from the file, or the caller's), an Ogg stream being decoded whole,
// and in the end the clip or the reason there is none.
struct SlicedDecode::State {
    std::string name;
    std::filesystem::path path;  // empty for bytes in memory
    std::vector<int16_t> file;
    std::string_view bytes;
    OggStream ogg;
    Decoded d;
    bool opened = false, pulling = false, done = false, unread = false;
    AudioClipPtr clip;
    std::string error, warning;

    void Open() {
        opened = true;
        if (!path.empty()) {
            size_t size = 0;
            if (!ReadWholeFile(path, &file, &size, &error)) {
                done = unread = true;
                return;
            }
            bytes = std::string_view(reinterpret_cast<const char*>(file.data()), size);
        }
        std::vector<int16_t>* words = path.empty() ? nullptr : &file;
        if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
            if (!ogg.Open(bytes, &error)) {
                done = true;
                return;
            }
            if (ogg.StreamsAsItPlays()) {
                done = true;
                if (words) {
                    clip = std::make_shared<const AudioClip>(name, std::move(file), ogg.Release(), ogg.length);
                } else {
                    // The stream must read bytes of its own.
                    std::vector<int16_t> own((bytes.size() + 1) / 2);
                    std::memcpy(own.data(), bytes.data(), bytes.size());
                    clip = std::make_shared<const AudioClip>(name, std::move(own), bytes.size());
                }
                if (clip->empty()) {
                    clip = nullptr;
                    error = "not a readable Ogg Vorbis stream";
                }
                return;
            }
            ogg.BeginWhole(bytes.size(), &d);
            pulling = true;
            return;
        }
        done = true;
        bool ok;
        if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
            ok = DecodeWav(bytes, &d, &error);
        } else {
            ok = false;
            error = bytes.empty() ? "empty file" : "neither WAV nor Ogg Vorbis";
        }
        if (!ok) return;
        warning = d.warning;
        clip = ClipFromDecoded(name, bytes, words, d);
    }

    int64_t Pull(int64_t maxFrames) {
        const int64_t got = ogg.Pull(maxFrames, &d);
        if (got > 0) return got;
        ogg.FinishWhole(&d);
        pulling = false;
        done = true;
        warning = d.warning;
        clip = ClipFromDecoded(name, bytes, path.empty() ? nullptr : &file, d);
        return 0;
    }
};

SlicedDecode::SlicedDecode(std::filesystem::path path) : s_(std::make_unique<State>()) {
    s_->name = path.stem().string();
    s_->path = std::move(path);
}

SlicedDecode::SlicedDecode(std::string name, std::string_view bytes) : s_(std::make_unique<State>()) {
    s_->name = std::move(name);
    s_->bytes = bytes;
}

SlicedDecode::~SlicedDecode() = default;

bool SlicedDecode::opened() const { return s_->opened; }
bool SlicedDecode::done() const { return s_->done; }

int64_t SlicedDecode::Step(int64_t maxFrames) {
    FrameParts::Scope part(FramePart::Sounds);
    State& s = *s_;
    if (s.done) return 0;
    if (!s.opened) {
        s.Open();
        return kOpenCost;
    }
    // The stream's end is found by asking for more: that last ask decodes nothing, and costs a frame.
    return std::max<int64_t>(s.Pull(std::max<int64_t>(maxFrames, 1)), 1);
}

AudioClipPtr SlicedDecode::Finish(std::string* errorLine) {
    while (!done()) Step(INT64_MAX);
    State& s = *s_;
    if (s.path.empty()) {
        if (errorLine) *errorLine = s.clip ? "" : s.error;
        return std::move(s.clip);
    }
    const std::string file = s.path.string();
    if (!s.clip) {
        // A file that cannot be read names itself in its reason.
        *errorLine = "Audio clip " + (s.unread ? s.error : file + ": " + s.error) + "; it plays as silence";
        return std::make_shared<const AudioClip>(s.name, 1, std::vector<float>{});
    }
    errorLine->clear();
    if (!s.warning.empty()) *errorLine = "Audio clip " + file + ": " + s.warning;
    return std::move(s.clip);
}

std::shared_ptr<const AudioClip> AudioClip::Decode(std::string name, std::string_view bytes, std::string* error) {
    std::string reason;
    auto clip = SlicedDecode(std::move(name), bytes).Finish(&reason);
    if (!clip && error) *error = reason;
    return clip;
}

std::shared_ptr<const AudioClip> AudioClip::LoadQuietly(const std::filesystem::path& path, std::string* errorLine) {
    return SlicedDecode(path).Finish(errorLine);
}

std::shared_ptr<const AudioClip> AudioClip::Load(const std::filesystem::path& path) {
    std::string errorLine;
    auto clip = LoadQuietly(path, &errorLine);
    if (!errorLine.empty()) Log::Error(errorLine);
    return clip;
}

AudioClipCache& AudioClipCache::Shared() {
    static AudioClipCache cache;
    return cache;
}

AudioClipCache::~AudioClipCache() { JoinPreload(); }

void AudioClipCache::JoinPreload() {
    if (worker_.joinable()) worker_.join();
}

void AudioClipCache::Clear() {
    JoinPreload();
    preloaded_.clear();
    clips_.clear();
    deferred_.clear();
    nextDeferred_ = 0;
    sliced_.reset();
    slicedKey_.clear();
}

void AudioClipCache::Preload(std::vector<std::filesystem::path> paths) {
    JoinPreload();
    preloaded_.clear();
    if (!kThreadsAvailable) {
        Defer(std::move(paths));
        return;
    }
    for (auto& path : paths) {
        std::string key = path.lexically_normal().string();
        bool known = Cached(key) != nullptr;
        for (auto& p : preloaded_) known = known || p.key == key;
        if (!known) preloaded_.push_back({std::move(key), std::move(path), nullptr, "", false});
    }
    if (preloaded_.empty()) return;
    worker_ = std::thread([this] {
        for (Preloaded& p : preloaded_) {
            std::string error;
            AudioClipPtr clip = AudioClip::LoadQuietly(p.path, &error);
            ++decodes_;
            std::lock_guard lock(mutex_);
            p.clip = std::move(clip);
            p.error = std::move(error);
            p.done = true;
            ready_.notify_all();
        }
    });
}

void AudioClipCache::Defer(std::vector<std::filesystem::path> paths) {
    for (auto& path : paths) {
        std::string key = path.lexically_normal().string();
        if (!Deferred(key)) deferred_.emplace_back(std::move(key), std::move(path));
    }
}

const AudioClipPtr* AudioClipCache::Cached(const std::string& key) const {
    for (auto& [k, clip] : clips_)
        if (k == key) return &clip;
    return nullptr;
}

bool AudioClipCache::Deferred(const std::string& key) const {
    for (auto& [k, path] : deferred_)
        if (k == key) return true;
    return false;
}

bool AudioClipCache::DecodeDeferred(const DecodeBudget& budget) {
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point since) {
        return std::chrono::duration<double>(Clock::now() - since).count();
    };
    const auto start = Clock::now();
    int64_t used = 0;
    while (used < budget.frames) {
        if (!sliced_) {
            while (nextDeferred_ < deferred_.size() && Cached(deferred_[nextDeferred_].first)) ++nextDeferred_;
            if (nextDeferred_ == deferred_.size()) return false;
            // Opening a file is the one piece that cannot be cut (about as long as a frame's budget in the
            // browser): it only ever comes first in a frame.
            if (used > 0) break;
            const auto& [key, path] = deferred_[nextDeferred_++];
            slicedKey_ = key;
            sliced_ = std::make_unique<SlicedDecode>(path);
        }
        // With a clock, a slice that would likely end past the budget waits for the next frame, judged by what
        // slices took so far (the first piece of a frame always runs).
        const bool opening = !sliced_->opened();
        const int64_t maxFrames = budget.frames - used;
        if (budget.seconds > 0 && used > 0 &&
            seconds(start) + secondsPerFrame_ * double(std::min<int64_t>(maxFrames, 4096)) > budget.seconds)
            break;
        const auto pieceStart = Clock::now();
        const int64_t work = sliced_->Step(maxFrames);
        const double took = seconds(pieceStart);
        if (!opening && !sliced_->done()) secondsPerFrame_ = 0.75 * secondsPerFrame_ + 0.25 * took / double(work);
        used += work;
        deferredWork_ += work;
        if (sliced_->done()) FinishSliced();
        if (budget.seconds > 0 && seconds(start) >= budget.seconds) break;
    }
    return sliced_ || nextDeferred_ < deferred_.size();
}

AudioClipPtr AudioClipCache::FinishSliced() {
    std::string error;
    AudioClipPtr clip = sliced_->Finish(&error);
    sliced_.reset();
    if (!error.empty()) Log::Error(error);
    ++decodes_;
    clips_.emplace_back(std::move(slicedKey_), clip);
    slicedKey_.clear();
    return clip;
}

bool AudioClipCache::PartlyDecoded(const std::filesystem::path& path) const {
    return sliced_ && slicedKey_ == path.lexically_normal().string();
}

AudioClipPtr AudioClipCache::GetUnlessDeferred(const std::filesystem::path& path) {
    const std::string key = path.lexically_normal().string();
    if (!Cached(key) && Deferred(key)) return nullptr;
    return Get(path);
}

AudioClipPtr AudioClipCache::TryGet(const std::filesystem::path& path) {
    const std::string key = path.lexically_normal().string();
    if (const AudioClipPtr* clip = Cached(key)) return *clip;
    if (Deferred(key)) return nullptr;
    for (Preloaded& p : preloaded_) {
        if (p.key != key) continue;
        std::lock_guard lock(mutex_);
        if (!p.done) return nullptr;
        break;
    }
    return Get(path);
}

AudioClipPtr AudioClipCache::Get(const std::filesystem::path& path) {
    const std::string key = path.lexically_normal().string();
    if (const AudioClipPtr* clip = Cached(key)) return *clip;
    for (Preloaded& p : preloaded_) {
        if (p.key != key) continue;
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return p.done; });
        if (!p.error.empty()) Log::Error(p.error);
        clips_.emplace_back(key, p.clip);
        return p.clip;
    }
    if (sliced_ && slicedKey_ == key) return FinishSliced();  // goes on from where the slices got to
    auto clip = AudioClip::Load(path);
    ++decodes_;
    clips_.emplace_back(key, clip);
    return clip;
}

}  // namespace sq
