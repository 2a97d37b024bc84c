// Small offline DSP kit for the sound generator: oscillators, envelopes, filters, reverb, loudness and WAV output.
// Header-only so that gen-synth stays one program that links nothing but sq_base.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace sq::synth {

constexpr double kPi = 3.14159265358979323846;

// Deterministic noise, so a regenerated file is byte-for-byte the same.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ULL + 0x1234567ULL) {}
    uint64_t Next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return s_;
    }
    double Uniform() { return double(Next() >> 11) / double(1ULL << 53); }  // [0, 1)
    double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
    float Noise() { return float(Uniform() * 2.0 - 1.0); }  // [-1, 1)

private:
    uint64_t s_;
};

inline double MidiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// "C4" is 60, "F#3" 54, "Bb4" 70; -1 for anything else.
inline int NoteToMidi(std::string_view name) {
    static const int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return -1;
    int midi = kSteps[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') midi += 1, ++i;
    else if (name[i] == 'b') midi -= 1, ++i;
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return -1;
    return midi + 12 * (name[i] - '0' + 1);
}

struct Signal {
    int rate = 48000;
    std::vector<float> s;
    Signal() = default;
    Signal(int r, double seconds) : rate(r), s(size_t(std::max(0.0, seconds) * r + 0.5), 0.0f) {}
    size_t size() const { return s.size(); }
    double seconds() const { return double(s.size()) / rate; }
    double Time(size_t i) const { return double(i) / rate; }
    float& operator[](size_t i) { return s[i]; }
    float operator[](size_t i) const { return s[i]; }
};

// ---- envelopes --------------------------------------------------------------------------------------------------

// Smooth rise from 0 to 1 over a seconds (raised cosine): no corner, so no click.
inline double Rise(double t, double a) {
    if (t <= 0) return 0;
    if (t >= a) return 1;
    return 0.5 - 0.5 * std::cos(kPi * t / a);
}
inline double Decay(double t, double tau) { return t < 0 ? 0 : std::exp(-t / tau); }
// A percussive strike: quick smooth attack, exponential decay.
inline double Strike(double t, double attack, double tau) { return Rise(t, attack) * Decay(t - attack, tau); }
// Rise, hold, smooth release; a note of given length that releases over release seconds after it.
inline double Hold(double t, double attack, double length, double release) {
    if (t < 0) return 0;
    if (t < length) return Rise(t, attack);
    const double r = t - length;
    const double at = Rise(length, attack);
    return r >= release ? 0 : at * (0.5 + 0.5 * std::cos(kPi * r / release));
}
// Exponential glide from a to b with time constant tau.
inline double Glide(double t, double a, double b, double tau) { return b + (a - b) * std::exp(-std::max(t, 0.0) / tau); }

// ---- oscillators -------------------------------------------------------------------------------------------------

class Osc {
public:
    // Each call advances by one sample at frequency hz.
    float Sine(double hz, int rate) {
        const double v = std::sin(2 * kPi * phase_);
        Advance(hz, rate);
        return float(v);
    }
    float Triangle(double hz, int rate) {
        const double v = 1.0 - 4.0 * std::abs(phase_ - 0.5);
        Advance(hz, rate);
        return float(v);
    }
    // Band-limited saw (polyBLEP), so high notes do not alias.
    float Saw(double hz, int rate) {
        const double dt = hz / rate;
        double v = 2.0 * phase_ - 1.0;
        v -= Blep(phase_, dt);
        Advance(hz, rate);
        return float(v);
    }
    void SetPhase(double p) { phase_ = p - std::floor(p); }

private:
    static double Blep(double t, double dt) {
        if (t < dt) {
            t /= dt;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - dt) {
            t = (t - 1.0) / dt;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }
    void Advance(double hz, int rate) {
        phase_ += hz / rate;
        phase_ -= std::floor(phase_);
    }
    double phase_ = 0;
};

// ---- filters -----------------------------------------------------------------------------------------------------

class OnePole {
public:
    void LowPass(double hz, int rate) { a_ = 1.0 - std::exp(-2 * kPi * hz / rate); }
    float Low(float x) {
        z_ += a_ * (x - z_);
        return float(z_);
    }
    float High(float x) { return x - Low(x); }

private:
    double a_ = 1, z_ = 0;
};

// RBJ biquads; coefficients can be reset every sample for sweeps (the state carries over).
class Biquad {
public:
    void LowPass(double hz, double q, int rate) { Design(0, hz, q, rate); }
    void HighPass(double hz, double q, int rate) { Design(1, hz, q, rate); }
    void BandPass(double hz, double q, int rate) { Design(2, hz, q, rate); }  // 0 dB at the centre
    float Process(float in) {
        const double x = in;
        const double y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return float(y);
    }

private:
    void Design(int kind, double hz, double q, int rate) {
        hz = std::clamp(hz, 10.0, rate * 0.45);
        const double w = 2 * kPi * hz / rate, c = std::cos(w), al = std::sin(w) / (2 * q);
        double b0, b1, b2;
        if (kind == 0) b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2;
        else if (kind == 1) b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2;
        else b0 = al, b1 = 0, b2 = -al;
        const double a0 = 1 + al;
        b0_ = b0 / a0, b1_ = b1 / a0, b2_ = b2 / a0, a1_ = -2 * c / a0, a2_ = (1 - al) / a0;
    }
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

// A plain mono room: eight damped combs into four allpasses.
class Reverb {
public:
    Reverb(int rate, double roomSize = 0.84, double damping = 0.25) : feedback_(roomSize), damp_(damping) {
        static const int kComb[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        static const int kAll[] = {556, 441, 341, 225};
        for (int d : kComb) combs_.push_back(Line(size_t(d * rate / 44100)));
        for (int d : kAll) alls_.push_back(Line(size_t(d * rate / 44100)));
    }
    float Process(float x) {
        const double in = x * 0.015;
        double out = 0;
        for (Line& c : combs_) {
            const double y = c.buf[c.pos];
            c.store = y * (1 - damp_) + c.store * damp_;
            c.buf[c.pos] = float(in + c.store * feedback_);
            c.pos = (c.pos + 1) % c.buf.size();
            out += y;
        }
        for (Line& a : alls_) {
            const double b = a.buf[a.pos];
            a.buf[a.pos] = float(out + b * 0.5);
            a.pos = (a.pos + 1) % a.buf.size();
            out = b - out;
        }
        return float(out);
    }

private:
    struct Line {
        explicit Line(size_t n) : buf(std::max<size_t>(n, 1), 0.0f) {}
        std::vector<float> buf;
        size_t pos = 0;
        double store = 0;
    };
    std::vector<Line> combs_, alls_;
    double feedback_, damp_;
};

// ---- buffers -----------------------------------------------------------------------------------------------------

// Adds src into dst starting at atSeconds; with wrap, whatever runs past the end comes back in at the start.
inline void AddAt(Signal& dst, const Signal& src, double atSeconds, double gain, bool wrap = false) {
    if (dst.s.empty()) return;
    const auto start = int64_t(std::llround(atSeconds * dst.rate));
    const auto n = int64_t(dst.size());
    for (size_t i = 0; i < src.size(); ++i) {
        int64_t j = start + int64_t(i);
        if (wrap) j = ((j % n) + n) % n;
        else if (j < 0 || j >= n) continue;
        dst.s[size_t(j)] += float(src.s[i] * gain);
    }
}

inline void FadeIn(Signal& x, double seconds) {
    const auto n = std::min(x.size(), size_t(seconds * x.rate));
    for (size_t i = 0; i < n; ++i) x.s[i] *= float(Rise(double(i), double(n)));
}

inline void FadeOut(Signal& x, double seconds) {
    const auto n = std::min(x.size(), size_t(seconds * x.rate));
    for (size_t i = 0; i < n; ++i) x.s[x.size() - 1 - i] *= float(Rise(double(i), double(n)));
}

// Cuts trailing samples below threshold (linear), keeping a short margin.
inline void TrimTail(Signal& x, float threshold) {
    size_t last = x.size();
    while (last > 0 && std::fabs(x.s[last - 1]) < threshold) --last;
    x.s.resize(std::min(x.size(), last + size_t(0.01 * x.rate)));
}

inline float Peak(const Signal& x) {
    float p = 0;
    for (float v : x.s) p = std::max(p, std::fabs(v));
    return p;
}

inline double Rms(const Signal& x) {
    double sum = 0;
    for (float v : x.s) sum += double(v) * v;
    return x.s.empty() ? 0 : std::sqrt(sum / double(x.size()));
}

// Loudness of a short effect: the loudest 50 ms window's RMS.
inline double WindowRms(const Signal& x, double window = 0.05) {
    const size_t w = std::max<size_t>(1, size_t(window * x.rate));
    double sum = 0, best = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sum += double(x.s[i]) * x.s[i];
        if (i >= w) sum -= double(x.s[i - w]) * x.s[i - w];
        best = std::max(best, sum);
    }
    return std::sqrt(best / double(std::min(w, std::max<size_t>(x.size(), 1))));
}

inline double ToDb(double v) { return v > 0 ? 20.0 * std::log10(v) : -200.0; }
inline double FromDb(double dB) { return std::pow(10.0, dB / 20.0); }

// Scales to the target loudness (dB of the measure), but never above the peak ceiling (dBFS).
inline void Normalize(Signal& x, double loudness, double targetDb, double ceilingDb) {
    const float peak = Peak(x);
    if (peak <= 0 || loudness <= 0) return;
    const double gain = std::min(FromDb(targetDb) / loudness, FromDb(ceilingDb) / peak);
    for (float& v : x.s) v = float(v * gain);
}

// 16-bit mono PCM with triangular dither.
inline bool WriteWav16(const std::string& path, const Signal& x, uint64_t ditherSeed, std::string* error) {
    std::string out;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff)); };
    auto u16 = [&](uint32_t v) { for (int i = 0; i < 2; ++i) out.push_back(char((v >> (8 * i)) & 0xff)); };
    const auto dataBytes = uint32_t(x.size() * 2);
    out += "RIFF";
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(uint32_t(x.rate));
    u32(uint32_t(x.rate * 2));
    u16(2);
    u16(16);
    out += "data";
    u32(dataBytes);
    Rng dither(ditherSeed);
    for (float v : x.s) {
        const double d = (dither.Uniform() - dither.Uniform());  // +-1 LSB triangular
        const auto q = int32_t(std::lround(std::clamp(double(v) * 32767.0 + d, -32768.0, 32767.0)));
        u16(uint32_t(uint16_t(int16_t(q))));
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = path + ": cannot open for writing";
        return false;
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (std::fclose(f) != 0 || !ok) {
        if (error) *error = path + ": write failed";
        return false;
    }
    return true;
}

}  // namespace sq::synth
