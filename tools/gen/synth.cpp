// gen-synth: renders every sound effect and the music loop into WAV files (usage: gen-synth OUTPUT_FOLDER).
//
// Index: effect recipes (plops, chimes, thuds, jingle, coins, clicks, scribble, whooshes, cheer, clap),
// the effect list, the music score and its renderer, main.
// Effects are 48 kHz mono, each levelled to the same loudness with peaks under -1 dBFS; the music is a 64 s
// loop at 32 kHz mono whose note and reverb tails wrap around into its start, so it loops without a seam.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "synth/dsp.h"

using namespace sq::synth;

namespace {

constexpr int kRate = 48000;
constexpr double kEffectLoudnessDb = -14.0;  // loudest 50 ms window
constexpr double kEffectCeilingDb = -1.5;    // peak
constexpr double kMusicRmsDb = -23.0;
// Silence before each effect's first sound (8 ms): the Ogg encoder spreads a fast attack back over up to about
// 3 ms before it, into this lead-in rather than onto the first frame. scripts/gen-audio.sh tags each Ogg with it
// and the game drops what stayed silent, so the clip still sounds as soon as it is played.
constexpr int kLeadInFrames = 384;
constexpr double kMusicCeilingDb = -3.0;

// ---- effect recipes ----------------------------------------------------------------------------------------------

// A jelly landing: a round sine that glides from `from` to `to` Hz, a wet band-passed noise squelch sweeping the
// same way, and a soft sub thump.
Signal Plop(double from, double to, double length, double squelch, uint64_t seed) {
    Signal x(kRate, length);
    Rng rng(seed);
    Osc body, sub;
    Biquad wet, soften;
    soften.LowPass(4500, 0.7, kRate);
    const bool rising = to > from;
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = x.Time(i);
        const double f = rising ? Glide(t, from, to, length * 0.22) : Glide(t, from, to, length * 0.16);
        double v = (body.Sine(f, kRate) + 0.12 * std::sin(4 * kPi * f * t)) * Strike(t, 0.003, length * 0.28);
        v += 0.35 * sub.Sine(f * 0.5, kRate) * Strike(t, 0.004, 0.035);
        const double centre = rising ? Glide(t, 600, 2400, length * 0.3) : Glide(t, 2400, 650, length * 0.25);
        wet.BandPass(centre, 5.0, kRate);
        v += squelch * 2.2 * wet.Process(rng.Noise()) * Strike(t, 0.006, length * 0.2);
        x[i] = soften.Process(float(v));
    }
    return x;
}

// One struck glockenspiel-like bar: free-bar partials, the upper ones dying first.
void AddBar(Signal& x, double at, double hz, double gain, double tau, double brightness) {
    static const double kRatio[] = {1.0, 2.756, 5.404};
    static const double kAmp[] = {1.0, 0.42, 0.16};
    static const double kLife[] = {1.0, 0.45, 0.2};
    for (int p = 0; p < 3; ++p) {
        const double a = kAmp[p] * (p == 0 ? 1.0 : brightness);
        const double f = hz * kRatio[p];
        if (f > kRate * 0.45) continue;
        for (size_t i = size_t(at * kRate); i < x.size(); ++i) {
            const double t = x.Time(i) - at;
            x[i] += float(gain * a * std::sin(2 * kPi * f * t) * Strike(t, 0.0015, tau * kLife[p]));
        }
    }
}

// A marimba-like mallet: fundamental, a fourth-harmonic overtone that fades fast, and a tiny knock.
void AddMallet(Signal& x, double at, double hz, double gain, double tau, bool wrap = false) {
    const double length = tau * 6;
    Signal n(x.rate, length);
    for (size_t i = 0; i < n.size(); ++i) {
        const double t = n.Time(i);
        double v = std::sin(2 * kPi * hz * t) * Strike(t, 0.002, tau);
        if (hz * 3.93 < x.rate * 0.45) v += 0.28 * std::sin(2 * kPi * hz * 3.93 * t) * Strike(t, 0.001, tau * 0.18);
        if (hz * 9.2 < x.rate * 0.45) v += 0.06 * std::sin(2 * kPi * hz * 9.2 * t) * Strike(t, 0.0008, tau * 0.05);
        n[i] = float(v);
    }
    AddAt(x, n, at, gain, wrap);
}

// Notes given as names, one every `step` seconds.
Signal Chime(const std::vector<const char*>& notes, double step, double tau, double brightness, double length) {
    Signal x(kRate, length);
    for (size_t k = 0; k < notes.size(); ++k)
        AddBar(x, double(k) * step, MidiToHz(NoteToMidi(notes[k])), k == 0 ? 1.0 : 0.8, tau, brightness);
    return x;
}

// A dull refusal (kept above 100 Hz so phone speakers still carry it): a low sine dropping fast, a muffled knock of noise, gently saturated.
Signal Thud(double hz, double length, const std::vector<double>& hits, uint64_t seed) {
    Signal x(kRate, length);
    Rng rng(seed);
    for (size_t h = 0; h < hits.size(); ++h) {
        Osc o;
        OnePole knock;
        knock.LowPass(650, kRate);
        const double f0 = hz * (h == 0 ? 1.0 : 0.82);
        for (size_t i = size_t(hits[h] * kRate); i < x.size(); ++i) {
            const double t = x.Time(i) - hits[h];
            double v = o.Sine(Glide(t, f0 * 2.2, f0, 0.018), kRate) * Strike(t, 0.002, 0.075);
            v += 3.0 * knock.Low(rng.Noise()) * Strike(t, 0.001, 0.012);
            x[i] += float(std::tanh(1.8 * v) / std::tanh(1.8) * (h == 0 ? 1.0 : 0.85));
        }
    }
    Biquad dull;
    dull.LowPass(1400, 0.7, kRate);
    for (float& v : x.s) v = dull.Process(v);
    return x;
}

// The level-completed jingle: a rising arpeggio of mallets with a glockenspiel sparkle, then the chord rings.
Signal Jingle() {
    Signal x(kRate, 2.2);
    const char* notes[] = {"C5", "E5", "G5", "C6", "E6"};
    for (int k = 0; k < 5; ++k) {
        const double at = 0.1 * k;
        const double hz = MidiToHz(NoteToMidi(notes[k]));
        AddMallet(x, at, hz, 0.8, 0.35);
        AddBar(x, at + 0.004, hz * 2, 0.18, 0.5, 0.5);
    }
    for (const char* n : {"C5", "G5", "C6", "E6", "G6"}) {
        AddMallet(x, 0.55, MidiToHz(NoteToMidi(n)), 0.45, 0.6);
        AddBar(x, 0.56, MidiToHz(NoteToMidi(n)) * 2, 0.12, 0.9, 0.4);
    }
    Reverb room(kRate, 0.8, 0.3);
    for (float& v : x.s) v += 0.35f * room.Process(v);
    FadeOut(x, 0.4);
    return x;
}

// A coin's ring: a few inharmonic partials around `hz`, short and bright.
void AddClink(Signal& x, double at, double hz, double gain, uint64_t seed) {
    Rng rng(seed);
    static const double kRatio[] = {1.0, 1.47, 2.09, 2.56, 3.23};
    for (int p = 0; p < 5; ++p) {
        const double f = hz * kRatio[p] * rng.Range(0.985, 1.015);
        if (f > kRate * 0.45) continue;
        const double a = gain / (1.0 + p * 0.7);
        const double tau = rng.Range(0.06, 0.16) / (1.0 + p * 0.3);
        for (size_t i = size_t(at * kRate); i < x.size(); ++i) {
            const double t = x.Time(i) - at;
            x[i] += float(a * std::sin(2 * kPi * f * t) * Strike(t, 0.0007, tau));
        }
    }
}

Signal Coins(const std::vector<std::pair<double, double>>& clinks, double length, uint64_t seed) {
    Signal x(kRate, length);
    for (size_t k = 0; k < clinks.size(); ++k)
        AddClink(x, clinks[k].first, clinks[k].second, k == 0 ? 1.0 : 0.8, seed + k);
    return x;
}

// A UI click: a short band-passed tick and a tiny tone.
Signal Click(double tone, double band, double length, uint64_t seed) {
    Signal x(kRate, length);
    Rng rng(seed);
    Biquad bp;
    bp.BandPass(band, 2.0, kRate);
    Osc o;
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = x.Time(i);
        double v = 1.6 * bp.Process(rng.Noise()) * Strike(t, 0.0005, 0.004);
        v += 0.5 * o.Sine(tone, kRate) * Strike(t, 0.001, 0.012);
        x[i] = float(v);
    }
    return x;
}

// A toggle: a click then two quick tones, upward for on, downward for off.
Signal Toggle(double first, double second, uint64_t seed) {
    Signal x = Click(first, 3000, 0.16, seed);
    Osc a, b;
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = x.Time(i);
        x[i] += float(0.35 * a.Sine(first, kRate) * Strike(t, 0.002, 0.025));
        x[i] += float(0.35 * b.Sine(second, kRate) * Strike(t - 0.045, 0.002, 0.035));
    }
    return x;
}

// Pen on paper: band-passed noise in a few strokes, with a rough, flickering pressure.
Signal Scribble(const std::vector<std::pair<double, double>>& strokes, double length, uint64_t seed) {
    Signal x(kRate, length);
    Rng rng(seed);
    Biquad bp, grain;
    bp.BandPass(4200, 1.4, kRate);
    OnePole flicker;
    flicker.LowPass(45, kRate);
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = x.Time(i);
        double env = 0;
        for (auto [start, dur] : strokes) env += Hold(t - start, 0.015, dur, 0.03);
        const double pressure = 0.6 + 2.5 * std::fabs(flicker.Low(rng.Noise()));
        x[i] = float(bp.Process(rng.Noise()) * env * pressure);
    }
    return x;
}

// Air moving past: noise through a band-pass sweeping between two frequencies, swelling to its peak at `peakAt`.
Signal Whoosh(double from, double to, double length, double peakAt, uint64_t seed) {
    Signal x(kRate, length);
    Rng rng(seed);
    Biquad bp, lp;
    lp.LowPass(6000, 0.7, kRate);
    for (size_t i = 0; i < x.size(); ++i) {
        const double u = double(i) / double(x.size());
        const double f = from * std::pow(to / from, u);
        bp.BandPass(f, 1.3, kRate);
        const double env = u < peakAt ? std::pow(std::sin(0.5 * kPi * u / peakAt), 2)
                                      : std::pow(std::cos(0.5 * kPi * (u - peakAt) / (1 - peakAt)), 2);
        x[i] = lp.Process(float(bp.Process(rng.Noise()) * env));
    }
    return x;
}

// A small crowd's "yay": sawtooth voices at scattered pitches through moving vowel formants, plus breath.
Signal Cheer(uint64_t seed) {
    const double length = 1.3;
    Signal x(kRate, length);
    Rng rng(seed);
    const int voices = 11;
    for (int v = 0; v < voices; ++v) {
        const double base = rng.Range(185, 330);
        const double onset = rng.Range(0.0, 0.09);
        const double dur = rng.Range(0.55, 0.85);
        const double vibRate = rng.Range(4.5, 6.5);
        const double gain = rng.Range(0.6, 1.0);
        Osc saw;
        Biquad f1, f2, f3;
        for (size_t i = 0; i < x.size(); ++i) {
            const double t = x.Time(i) - onset;
            if (t < 0) continue;
            const double env = Hold(t, 0.07, dur, 0.3);
            if (env <= 0 && t > dur) break;
            const double contour = 1.0 + 0.09 * std::sin(kPi * std::min(t / (dur + 0.2), 1.0));  // up, then down
            const double hz = base * contour * (1.0 + 0.012 * std::sin(2 * kPi * vibRate * t));
            const double u = std::min(t / dur, 1.0);
            f1.BandPass(720 - 220 * u, 4.0, kRate);   // "ah" opening into "ay"
            f2.BandPass(1150 + 750 * u, 6.0, kRate);
            f3.BandPass(2650, 8.0, kRate);
            const double src = saw.Saw(hz, kRate) + 0.25 * rng.Noise();
            const double vowel = f1.Process(float(src)) + 0.6 * f2.Process(float(src)) + 0.25 * f3.Process(float(src));
            x[i] += float(gain * env * vowel);
        }
    }
    Reverb room(kRate, 0.75, 0.35);
    for (float& s : x.s) s += 0.4f * room.Process(s);
    FadeOut(x, 0.15);
    return x;
}

// One clap: a few noise bursts a handful of milliseconds apart, then a short body decay.
Signal Clap(const std::vector<double>& bursts, double centre, uint64_t seed) {
    Signal x(kRate, 0.3);
    Rng rng(seed);
    Biquad bp, hp;
    bp.BandPass(centre, 1.1, kRate);
    hp.HighPass(450, 0.7, kRate);
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = x.Time(i);
        double env = 0;
        for (size_t b = 0; b + 1 < bursts.size(); ++b) env += Strike(t - bursts[b], 0.0004, 0.0028);
        env += 0.9 * Strike(t - bursts.back(), 0.0005, 0.045);
        x[i] = hp.Process(bp.Process(rng.Noise())) * float(env);
    }
    return x;
}

// ---- the effects -------------------------------------------------------------------------------------------------

struct Effect {
    const char* file;
    std::function<Signal()> render;
};

const std::vector<Effect>& Effects() {
    static const std::vector<Effect> list = {
        {"move_plop_1", [] { return Plop(460, 170, 0.20, 0.35, 11); }},
        {"move_plop_2", [] { return Plop(520, 200, 0.18, 0.45, 12); }},
        {"move_plop_3", [] { return Plop(420, 155, 0.22, 0.30, 13); }},
        {"move_bloop_1", [] { return Plop(170, 380, 0.20, 0.35, 21); }},
        {"move_bloop_2", [] { return Plop(190, 430, 0.18, 0.45, 22); }},
        {"move_bloop_3", [] { return Plop(155, 350, 0.22, 0.30, 23); }},
        {"target_locked_1", [] { return Chime({"E6", "B6"}, 0.085, 0.45, 1.0, 1.1); }},
        {"target_locked_2", [] { return Chime({"D6", "A6"}, 0.085, 0.45, 1.0, 1.1); }},
        {"target_unlocked", [] { return Chime({"A5", "E5"}, 0.09, 0.32, 0.5, 0.9); }},
        {"error_thud_1", [] { return Thud(125, 0.32, {0.0}, 31); }},
        {"error_thud_2", [] { return Thud(112, 0.32, {0.0}, 32); }},
        {"error_too_many", [] { return Thud(120, 0.45, {0.0, 0.11}, 33); }},
        {"level_completed", [] { return Jingle(); }},
        {"coins_add_1", [] { return Coins({{0.0, 2350}}, 0.35, 41); }},
        {"coins_add_2", [] { return Coins({{0.0, 2600}}, 0.35, 42); }},
        {"coins_add_3", [] { return Coins({{0.0, 2150}}, 0.35, 43); }},
        {"coins_1", [] { return Coins({{0.0, 2400}, {0.07, 2900}, {0.16, 2250}, {0.22, 2700}}, 0.55, 51); }},
        {"coins_2", [] { return Coins({{0.0, 2550}, {0.09, 2200}, {0.15, 3000}}, 0.5, 52); }},
        {"coins_removed", [] { return Coins({{0.0, 2900}, {0.08, 2300}, {0.17, 1800}}, 0.5, 61); }},
        {"button_1", [] { return Click(1500, 3200, 0.07, 71); }},
        {"button_2", [] { return Click(1650, 3500, 0.07, 72); }},
        {"table_click_1", [] { return Click(700, 1300, 0.08, 81); }},
        {"table_click_2", [] { return Click(760, 1450, 0.08, 82); }},
        {"toggle_on", [] { return Toggle(880, 1320, 91); }},
        {"toggle_off", [] { return Toggle(1320, 880, 92); }},
        {"write_1", [] { return Scribble({{0.0, 0.08}, {0.12, 0.06}, {0.22, 0.11}}, 0.42, 101); }},
        {"write_2", [] { return Scribble({{0.0, 0.12}, {0.17, 0.09}}, 0.36, 102); }},
        {"intro_whoosh", [] { return Whoosh(260, 2600, 0.7, 0.72, 111); }},
        {"outro_whoosh", [] { return Whoosh(2600, 240, 0.7, 0.3, 112); }},
        {"voice_cheer", [] { return Cheer(121); }},
        {"clap_1", [] { return Clap({0.0, 0.009, 0.017, 0.027}, 1150, 131); }},
        {"clap_2", [] { return Clap({0.0, 0.007, 0.019, 0.024}, 1350, 132); }},
    };
    return list;
}

// ---- the music ---------------------------------------------------------------------------------------------------

constexpr int kMusicRate = 32000;
constexpr double kBeat = 60.0 / 90.0;  // 90 BPM
constexpr double kBar = 4 * kBeat;
constexpr double kEighth = kBeat / 2;

// Two bars per chord, four chords, three times over: 24 bars, 64 seconds.
struct Chord {
    const char* name;
    std::vector<const char*> notes;
    const char* bass;
};
const Chord kChords[] = {
    {"Fmaj7", {"F3", "A3", "C4", "E4"}, "F2"},
    {"Em7", {"E3", "G3", "B3", "D4"}, "E2"},
    {"Dm7", {"D3", "F3", "A3", "C4"}, "D2"},
    {"Cmaj7", {"C3", "E3", "G3", "B3"}, "C2"},
};

// The melody, one bar per line: NOTE/eighths, "-" rests. Each bar adds up to eight eighths.
const char* const kMelody[] = {
    // First pass: simple arpeggios.
    "A4/2 C5/2 E5/2 C5/2", "F5/3 E5/1 C5/4",
    "G4/2 B4/2 D5/2 B4/2", "E5/3 D5/1 B4/4",
    "F4/2 A4/2 C5/2 A4/2", "D5/3 C5/1 A4/2 F4/2",
    "E4/2 G4/2 B4/2 C5/2", "D5/2 B4/2 G4/4",
    // Second pass: more movement, a little higher.
    "C5/1 E5/1 A5/2 G5/1 E5/1 C5/2", "E5/2 F5/2 A5/4",
    "B4/1 D5/1 G5/2 F5/1 D5/1 B4/2", "D5/2 E5/2 G5/4",
    "A4/1 C5/1 F5/2 E5/1 C5/1 A4/2", "C5/2 D5/2 F5/4",
    "G4/1 B4/1 E5/2 D5/1 B4/1 G4/2", "B4/2 C5/2 D5/2 -/2",
    // Third pass: sparse and calm, leading back to the start.
    "C6/4 A5/4", "G5/2 E5/2 C5/4",
    "B5/4 G5/4", "D5/2 E5/2 B4/4",
    "A5/4 F5/4", "E5/2 D5/2 A4/4",
    "G5/4 E5/2 D5/2", "C5/2 B4/2 G4/2 -/2",
};

struct Note {
    double at;
    double hz;
    double eighths;
};

bool ParseMelody(std::vector<Note>* out, std::string* error) {
    int bar = 0;
    for (const char* line : kMelody) {
        std::istringstream in(line);
        std::string token;
        double pos = 0;
        while (in >> token) {
            const auto slash = token.find('/');
            const double len = slash == std::string::npos ? 0 : std::atof(token.c_str() + slash + 1);
            const std::string name = token.substr(0, slash);
            if (len <= 0) {
                *error = "bar " + std::to_string(bar + 1) + ": bad token " + token;
                return false;
            }
            if (name != "-") {
                const int midi = NoteToMidi(name);
                if (midi < 0) {
                    *error = "bar " + std::to_string(bar + 1) + ": bad note " + name;
                    return false;
                }
                out->push_back({bar * kBar + pos * kEighth, MidiToHz(midi), len});
            }
            pos += len;
        }
        if (pos != 8) {
            *error = "bar " + std::to_string(bar + 1) + " has " + std::to_string(pos) + " eighths, not 8";
            return false;
        }
        ++bar;
    }
    return true;
}

// A pad voice: two detuned saws and a sine, through a low-pass whose cutoff breathes with a 16 s cycle
// (a whole number of cycles per loop, so the loop point matches).
Signal PadNote(double hz, double start, double length, double release) {
    Signal x(kMusicRate, length + release);
    Osc a, b, c;
    a.SetPhase(0.0), b.SetPhase(0.37), c.SetPhase(0.71);
    Biquad lp1, lp2;
    const double detune = std::pow(2.0, 7.0 / 1200.0);
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = x.Time(i);
        if (i % 32 == 0) {
            const double cutoff = 850 + 300 * std::sin(2 * kPi * (start + t) / 16.0);
            lp1.LowPass(cutoff, 0.6, kMusicRate);
            lp2.LowPass(cutoff * 1.3, 0.6, kMusicRate);
        }
        const double v = 0.5 * a.Saw(hz * detune, kMusicRate) + 0.5 * b.Saw(hz / detune, kMusicRate) +
                         0.6 * c.Sine(hz, kMusicRate);
        x[i] = float(lp2.Process(lp1.Process(float(v))) * Hold(t, 1.4, length, release));
    }
    return x;
}

Signal BassNote(double hz, double length) {
    Signal x(kMusicRate, length);
    Osc a;
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = x.Time(i);
        const double v = a.Sine(hz, kMusicRate) + 0.25 * std::sin(4 * kPi * hz * t);
        x[i] = float(v * Strike(t, 0.012, 0.7) * Hold(t, 0.001, length - 0.25, 0.25));
    }
    return x;
}

bool RenderMusic(Signal* out, std::string* error) {
    std::vector<Note> melody;
    if (!ParseMelody(&melody, error)) return false;
    const int bars = int(std::size(kMelody));
    const double loop = bars * kBar;
    Signal pads(kMusicRate, loop), bass(kMusicRate, loop), mallets(kMusicRate, loop), shaker(kMusicRate, loop);

    for (int bar = 0; bar < bars; bar += 2) {
        const Chord& chord = kChords[(bar / 2) % 4];
        const double at = bar * kBar;
        for (const char* n : chord.notes) AddAt(pads, PadNote(MidiToHz(NoteToMidi(n)), at, 2 * kBar, 2.0), at, 0.16, true);
        // The chord's third an octave up, faintly, for air.
        AddAt(pads, PadNote(MidiToHz(NoteToMidi(chord.notes[1]) + 12), at, 2 * kBar, 2.0), at, 0.06, true);
        for (int half = 0; half < 4; ++half) {
            const double bhz = MidiToHz(NoteToMidi(chord.bass)) * (half == 3 ? 1.5 : 1.0);  // the fifth on the last
            AddAt(bass, BassNote(bhz, 2 * kBeat), at + half * 2 * kBeat, half % 2 == 0 ? 0.5 : 0.38, true);
        }
    }

    Rng human(7);
    for (const Note& n : melody) {
        const double beatInBar = std::fmod(n.at, kBar) / kBeat;
        const double accent = beatInBar < 0.01 ? 1.0 : (std::fmod(beatInBar, 1.0) < 0.01 ? 0.85 : 0.72);
        const double at = n.at + human.Range(-0.004, 0.004);
        const double gain = 0.5 * accent * human.Range(0.93, 1.05);
        const double tau = std::clamp(0.5 * 440.0 / n.hz, 0.22, 0.6);
        AddMallet(mallets, at, n.hz, gain, tau, true);
        // A soft echo three eighths later makes the line float.
        AddMallet(mallets, at + 3 * kEighth, n.hz, gain * 0.22, tau, true);
        AddMallet(mallets, at + 6 * kEighth, n.hz, gain * 0.08, tau, true);
    }

    // A quiet shaker on the off-beats, only in the second pass, easing in and out.
    Rng shake(9);
    for (int e = 0; e < bars * 8; ++e) {
        const double at = e * kEighth;
        const double pass = at / (8 * kBar);
        if (pass < 1.0 || pass >= 2.0) continue;
        const double swell = std::sin(kPi * (pass - 1.0));
        Signal hit(kMusicRate, 0.12);
        Biquad hp;
        hp.HighPass(5500, 0.7, kMusicRate);
        for (size_t i = 0; i < hit.size(); ++i) hit[i] = hp.Process(shake.Noise()) * float(Strike(hit.Time(i), 0.004, 0.025));
        AddAt(shaker, hit, at, (e % 2 ? 0.10 : 0.05) * swell, true);
    }

    Signal dry(kMusicRate, loop);
    for (size_t i = 0; i < dry.size(); ++i) dry[i] = pads[i] + bass[i] + mallets[i] + shaker[i];

    // The reverb runs over the loop twice and keeps the second pass, so its tail is already in the loop's start.
    Reverb room(kMusicRate, 0.86, 0.3);
    Signal wet(kMusicRate, loop);
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < dry.size(); ++i) wet[i] = room.Process(pads[i] * 0.5f + mallets[i] + shaker[i] * 0.5f);
    for (size_t i = 0; i < dry.size(); ++i) dry[i] += 0.3f * wet[i];

    // Take the low rumble out without disturbing the loop: a high-pass run twice around as well.
    Biquad hp;
    hp.HighPass(45, 0.7, kMusicRate);
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < dry.size(); ++i) {
            const float y = hp.Process(dry[i]);
            if (pass == 1) wet[i] = y;
        }
    Normalize(wet, Rms(wet), kMusicRmsDb, kMusicCeilingDb);
    *out = std::move(wet);
    return true;
}

bool Write(const std::filesystem::path& folder, const std::string& name, const Signal& x, uint64_t seed,
           double loudnessDb) {
    std::string error;
    const auto path = (folder / (name + ".wav")).string();
    if (!WriteWav16(path, x, seed, &error)) {
        std::fprintf(stderr, "gen-synth: %s\n", error.c_str());
        return false;
    }
    std::printf("%-20s %6.2f s  peak %6.1f dBFS  loudness %6.1f dB\n", name.c_str(), x.seconds(), ToDb(Peak(x)),
                loudnessDb);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--lead-in") {
        std::printf("%d\n", kLeadInFrames);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: gen-synth OUTPUT_FOLDER   (writes the game's sound effects and music as WAV)\n"
                     "       gen-synth --lead-in       (prints the frames of silence before each effect)\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "gen-synth: %s: %s\n", folder.string().c_str(), ec.message().c_str());
        return 1;
    }
    uint64_t seed = 1;
    for (const Effect& e : Effects()) {
        Signal x = e.render();
        Biquad dcBlock;  // no offset or sub-sonic rumble
        dcBlock.HighPass(40, 0.7, kRate);
        for (float& v : x.s) v = dcBlock.Process(v);
        TrimTail(x, 1e-4f);
        FadeIn(x, 0.0005);
        FadeOut(x, 0.012);
        Normalize(x, WindowRms(x), kEffectLoudnessDb, kEffectCeilingDb);
        x.s.insert(x.s.begin(), size_t(kLeadInFrames), 0.0f);
        if (!Write(folder, e.file, x, seed++, ToDb(WindowRms(x)))) return 1;
    }
    Signal music;
    std::string error;
    if (!RenderMusic(&music, &error)) {
        std::fprintf(stderr, "gen-synth: music score: %s\n", error.c_str());
        return 1;
    }
    if (!Write(folder, "music_calm", music, seed, ToDb(Rms(music)))) return 1;
    return 0;
}
