// The shipped sounds: every identifier has a row, every clip decodes, levels and edges are clean, music loops.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "audio/sfx.h"
#include "audio/sound_table.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_system.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/engine/engine.h"

namespace sq {
namespace {

double WindowRmsDb(const AudioClip& c, double window = 0.05) {
    const auto w = int64_t(window * kMixRate);
    double sum = 0, best = 0;
    const int ch = c.channels();
    const std::vector<float> d = c.Samples();
    for (int64_t i = 0; i < c.frames(); ++i) {
        const double v = d[size_t(i * ch)];
        sum += v * v;
        if (i >= w) sum -= double(d[size_t((i - w) * ch)]) * d[size_t((i - w) * ch)];
        best = std::max(best, sum);
    }
    return 10 * std::log10(best / double(std::min<int64_t>(w, c.frames())));
}

TEST(AudioAssets, SoundTableCoversEveryIdentifierAndEveryClipDecodes) {
    LogCapture log;
    const auto rows = LoadSoundTable(AssetPath("sounds.json"), AssetPath("audio"));
    for (const auto& line : log.lines()) ADD_FAILURE() << "unexpected log line: " << line.text;
    std::set<SfxID> covered;
    for (const SfxSound& row : rows) {
        covered.insert(row.sfxID);
        EXPECT_GE(row.clips.size(), 1u) << row.ToString();
        EXPECT_LE(row.clips.size(), 3u) << row.ToString();
        EXPECT_LE(row.pitchStart, row.pitchEnd) << row.ToString();
        for (const auto& clip : row.clips) EXPECT_FALSE(clip->empty()) << row.ToString() << " " << clip->name();
    }
    for (SfxID id : kAllSfxIDs) EXPECT_TRUE(covered.count(id)) << "no row for " << SfxIDName(id);
}

TEST(AudioAssets, EveryFilePeaksBelowMinusOneDbAndStartsAndEndsQuietly) {
    const float kCeiling = std::pow(10.0f, -1.0f / 20.0f);
    uintmax_t total = 0;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(AssetPath("audio"))) {
        total += entry.file_size();
        if (entry.path().extension() != ".wav" && entry.path().extension() != ".ogg") continue;
        ++files;
        LogCapture log;
        const AudioClipPtr clip = AudioClip::Load(entry.path());
        const std::string name = entry.path().filename().string();
        ASSERT_FALSE(clip->empty()) << name;
        const std::vector<float> samples = clip->Samples();  // the music is streamed: no data() to read
        const float* d = samples.data();
        float peak = 0;
        double sum = 0;
        for (int64_t i = 0; i < clip->frames() * clip->channels(); ++i) {
            ASSERT_TRUE(std::isfinite(d[i])) << name;
            peak = std::max(peak, std::fabs(d[i]));
            sum += d[i];
        }
        EXPECT_LT(peak, kCeiling) << name << " peaks at " << 20 * std::log10(peak) << " dBFS";
        EXPECT_LT(std::fabs(sum / double(clip->frames())), 0.005) << name << " has a DC offset";
        if (name.rfind("music", 0) == 0) {
            EXPECT_GE(clip->length(), 60.0) << name;
            // Seamless loop: the jump from the last sample back to the first is no bigger than a normal step.
            const float seam = std::fabs(d[0] - d[(clip->frames() - 1) * clip->channels()]);
            EXPECT_LT(seam, 0.01f) << name << " loop seam jumps by " << seam;
            continue;
        }
        // Attacks may be fast, but nothing starts mid-waveform, and every tail is faded out.
        EXPECT_LT(std::fabs(d[0]), 0.005f) << name << " starts with a jump";
        for (int64_t i = 0; i < kMixRate / 4000; ++i)
            EXPECT_LT(std::fabs(d[i]), 0.1f) << name << " starts with a click at frame " << i;
        for (int64_t i = 0; i < kMixRate / 500; ++i)
            EXPECT_LT(std::fabs(d[clip->frames() - 1 - i]), 0.01f) << name << " ends with a click";
        const double loud = WindowRmsDb(*clip);
        EXPECT_GT(loud, -21.0) << name << " too quiet";
        EXPECT_LT(loud, -12.0) << name << " too loud";
    }
    EXPECT_GE(files, 20);
    // The music and the long clips are Ogg Vorbis: the whole folder is a small part of the download.
    EXPECT_LT(total, 2u * 1024 * 1024) << "assets/audio holds " << total << " bytes";
}

// The sounds a touch cues answer at once: played from the start of a device block, each clip is at -40 dBFS within
// 4 ms (its attack, not the silence the file was encoded after) and loud within that block.
TEST(AudioAssets, ClipsCuedByATouchSoundInTheBlockTheyStartIn) {
    const std::set<SfxID> touch = {SfxID::MovePerformed, SfxID::MovePerformedReversed, SfxID::Button,
                                   SfxID::TableClick,    SfxID::ToggleOn,              SfxID::ToggleOff,
                                   SfxID::Error,         SfxID::ErrorTooManyObjects};
    int clips = 0;
    for (const SfxSound& row : LoadSoundTable(AssetPath("sounds.json"), AssetPath("audio"))) {
        if (!touch.count(row.sfxID)) continue;
        for (const AudioClipPtr& clip : row.clips) {
            ++clips;
            AudioMixer mixer;
            auto source = mixer.CreateSource();
            source->SetClip(clip);
            source->Play();
            std::vector<float> out(size_t(2 * AudioDevice::kBlockFrames));
            mixer.Render(out.data(), AudioDevice::kBlockFrames);
            int onset = -1;
            float peak = 0;
            for (int i = 0; i < AudioDevice::kBlockFrames; ++i) {
                const float v = std::fabs(out[size_t(2 * i)]);
                if (onset < 0 && v >= 0.01f) onset = i;
                peak = std::max(peak, v);
            }
            EXPECT_GE(onset, 0) << row.ToString() << " " << clip->name() << ": silent in its first block";
            EXPECT_LE(onset, kMixRate / 250) << row.ToString() << " " << clip->name();
            EXPECT_GT(peak, 0.1f) << row.ToString() << " " << clip->name();
        }
    }
    EXPECT_GE(clips, 8);
}

TEST(AudioAssets, ShippedSfxTemplatePlaysEveryIdentifierWithoutErrors) {
    AudioMixer mixer;
    AudioSystem::Scope scope(&mixer);
    LogCapture log;
    Engine engine;
    engine.templates().Register(Sfx::Template());
    Sfx* sfx = Sfx::Instance();
    ASSERT_NE(sfx, nullptr);
    EXPECT_EQ(sfx->audioSources().size(), 95u);
    for (SfxID id : kAllSfxIDs) EXPECT_NE(Sfx::Play(id), nullptr) << SfxIDName(id);
    std::vector<float> out(size_t(kMixRate) * 2);
    mixer.Render(out.data(), kMixRate);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, 1.0f);
    for (const auto& line : log.lines()) ADD_FAILURE() << "unexpected log line: " << line.text;
    engine.DestroyAll();
}

}  // namespace
}  // namespace sq
