// Offline mixer: attenuation, ramps, pitch, stop, loop, soft clipping, clip loading and the frame clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_mixer.h"
#include "platform/base/log.h"
#include "support/scratch.h"

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>

namespace sq {
namespace {

// The sine starts at phase zero and is sampled at kMixRate, so at pitch 1 each output frame reads
// one stored sample. When hz * frames / kMixRate is whole, as with 1000 Hz over one second, the
// clip holds whole cycles and loops without a jump.
AudioClipPtr Tone(float amplitude, double hz, int frames) {
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) s[size_t(i)] = amplitude * float(std::sin(2 * M_PI * hz * i / kMixRate));
    return AudioClip::FromSamples("tone", 1, kMixRate, std::move(s));
}

// With a flat clip the output at any frame is simply the value times the gain in force there, so a
// test can read ramps, fades and end points straight from the samples.
AudioClipPtr Constant(float value, int frames) {
    return AudioClip::FromSamples("dc", 1, kMixRate, std::vector<float>(size_t(frames), value));
}

// The output is interleaved stereo: frame i has its left sample at 2 * i and its right at 2 * i +
// 1. Each call carries on where the last one left the mixer, so tests also call it and drop the
// result just to move time forward.
std::vector<float> Render(AudioMixer& m, int frames) {
    std::vector<float> out(size_t(frames) * 2);
    m.Render(out.data(), frames);
    return out;
}

// Takes the largest magnitude over both channels; an empty buffer gives 0.
float Peak(const std::vector<float>& v) {
    float p = 0;
    for (float x : v) p = std::max(p, std::fabs(x));
    return p;
}

std::string TempPath(const std::string& name) {
    return sq::testing::ProcessTempPath("squish_audio", "_" + name).string();
}

// Binary mode keeps newline translation away from the sample bytes. The stream is a temporary, so
// it is flushed and closed at the end of the statement and the file is complete when the caller
// loads it.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Builds a minimal RIFF file in memory: a 12-byte header, a 24-byte fmt chunk and then the data
// chunk. Nothing is validated, so tests can also ask for formats the loader must refuse, such as 8
// bits or six channels.
std::string Wav(int format, int channels, int rate, int bits, const std::string& data) {
    // RIFF numbers are little-endian, so the low byte goes first whatever the host's byte order.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint32_t v) { return std::string{char(v), char(v >> 8)}; };
    // The last three fields are bytes per second, bytes per frame and bits per sample. Two
    // channels of 16 bits at 48000 Hz give 192000, 4 and 16.
    std::string fmt = u16(uint32_t(format)) + u16(uint32_t(channels)) + u32(uint32_t(rate)) +
                      u32(uint32_t(rate * channels * bits / 8)) + u16(uint32_t(channels * bits / 8)) +
                      u16(uint32_t(bits));
    std::string body = "WAVE" + std::string("fmt ") + u32(uint32_t(fmt.size())) + fmt + "data" +
                       u32(uint32_t(data.size())) + data;
    // The RIFF size counts what follows the size field itself, so it is the body from "WAVE" on.
    // With no samples that is 4 + 24 + 8 = 36, in a file of 44 bytes.
    return "RIFF" + u32(uint32_t(body.size())) + body;
}

TEST(AudioMixer, AttenuationScalesAToneAndSilencesAtTheBottom) {
    struct Case { float dB; float expectedGain; };
    // Gain follows 10^(dB / 20), so -6.0206 dB is one half and -20 dB is one tenth. At -80 dB the
    // formula would still give 0.0001, but the mixer must treat that level and anything below it
    // as complete silence.
    const Case cases[] = {{0.0f, 1.0f}, {-6.0206f, 0.5f}, {-20.0f, 0.1f}, {-80.0f, 0.0f}, {-100.0f, 0.0f}};
    for (const Case& c : cases) {
        AudioMixer mixer;
        AudioMixerGroup* group = mixer.CreateGroup("Sfx");
        group->Expose("SfxAttenuation", 0.0f);
        auto source = mixer.CreateSource(group);
        source->SetClip(Tone(0.5f, 1000.0, kMixRate));
        // Looping keeps the tone sounding through the settling render and the measured one,
        // however long the ramp is.
        source->SetLoop(true);
        source->Play();
        ASSERT_TRUE(group->SetFloat("SfxAttenuation", c.dB));
        Render(mixer, 2 * AudioMixer::kGroupRampFrames);  // let the ramp settle
        // At 48 kHz a 1000 Hz tone has 48 samples a cycle, and the twelfth after a cycle's start
        // lands exactly on the crest. The measured peak is therefore the true amplitude, with no
        // sampling error for the tolerance to cover.
        const float peak = Peak(Render(mixer, 4800));
        // Silence is compared exactly: a tiny residue left over from the gain would fail here,
        // where the tolerance below would let it through.
        if (c.expectedGain == 0.0f) {
            EXPECT_EQ(peak, 0.0f) << "dB " << c.dB;
        } else {
            EXPECT_NEAR(peak, 0.5f * c.expectedGain, 0.002f) << "dB " << c.dB << " expected peak "
                                                             << 0.5f * c.expectedGain << " got " << peak;
        }
        // Starts at a value no case uses, so a GetFloat that returned true without writing would
        // be caught. The parameter was set through the group and is read through the mixer, and
        // -100 must come back as -100 although it sounds the same as -80.
        float read = 1;
        EXPECT_TRUE(mixer.GetFloat("SfxAttenuation", &read));
        EXPECT_EQ(read, c.dB);
    }
}

// A parameter exists only once a group has exposed its name. After that the mixer's own SetFloat
// reaches it without the caller holding the group.
TEST(AudioMixer, UnknownParameterIsRefused) {
    AudioMixer mixer;
    mixer.CreateGroup("Music")->Expose("MusicAttenuation");
    float v = 7;
    EXPECT_FALSE(mixer.SetFloat("SfxAttenuation", -100));
    EXPECT_FALSE(mixer.GetFloat("SfxAttenuation", &v));
    // A refused read must leave the caller's variable as it was, so a default placed there
    // beforehand survives.
    EXPECT_EQ(v, 7);
    EXPECT_TRUE(mixer.SetFloat("MusicAttenuation", -100));
}

// Renders a constant signal through a fall to silence and then a rise back, so that the difference
// between neighbouring output frames is the change in group gain and nothing else.
TEST(AudioMixer, ParameterChangesRampWithoutASteps) {
    AudioMixer mixer;
    AudioMixerGroup* group = mixer.CreateGroup("Music");
    group->Expose("MusicAttenuation", 0.0f);
    auto source = mixer.CreateSource(group);
    source->SetClip(Constant(0.5f, 1000));
    source->SetLoop(true);
    source->Play();
    // Brings the voice to its steady level of 0.5 first, so the fall starts from a known value.
    Render(mixer, 512);
    // The order matters: the rise back to 0 dB starts from the silence the fall has reached.
    for (float target : {-100.0f, 0.0f}) {
        group->SetFloat("MusicAttenuation", target);
        const auto out = Render(mixer, 1024);
        // A swing of 0.5 spread evenly over kGroupRampFrames moves by 0.5 / kGroupRampFrames a
        // frame; the extra one percent is for float rounding. A ramp that is shorter or uneven
        // goes over this limit.
        const float maxStep = 0.5f / AudioMixer::kGroupRampFrames * 1.01f;
        // Holds the level from before the change, so the first frame after SetFloat is checked for
        // a jump too.
        float prev = target < 0 ? 0.5f : 0.0f;
        for (int i = 0; i < 1024; ++i) {
            const float x = out[size_t(2 * i)];
            ASSERT_LE(std::fabs(x - prev), maxStep) << "to " << target << " dB, frame " << i << ": " << prev
                                                    << " -> " << x;
            prev = x;
        }
        const float settled = target < 0 ? 0.0f : 0.5f;
        // Frames take two samples, so this index is the left channel five frames past the end of
        // the ramp.
        EXPECT_NEAR(out[size_t(2 * AudioMixer::kGroupRampFrames + 10)], settled, 1e-5f)
            << "not settled within " << AudioMixer::kGroupRampFrames << " frames";
    }
}

// A clip lasts its frame count divided by the pitch: 4800 frames at pitch 1.5 end after 3200. The
// two renders bracket that point, so the end must fall within two frames either side of it.
TEST(AudioMixer, PitchScalesTheDuration) {
    struct Case { float pitch; int expectedFrames; };
    const Case cases[] = {{1.0f, 4800}, {2.0f, 2400}, {0.5f, 9600}, {1.5f, 3200}};
    for (const Case& c : cases) {
        AudioMixer mixer;
        auto source = mixer.CreateSource();
        source->SetClip(Constant(0.25f, 4800));
        source->SetPitch(c.pitch);
        source->Play();
        Render(mixer, c.expectedFrames - 2);
        EXPECT_TRUE(source->isPlaying()) << "pitch " << c.pitch << " ended before " << c.expectedFrames - 2;
        const auto tail = Render(mixer, 4);
        EXPECT_FALSE(source->isPlaying()) << "pitch " << c.pitch << " still playing after " << c.expectedFrames + 2;
        // Index 6 is the left sample of the last of the four frames, one that lies past the
        // expected end at each pitch.
        EXPECT_EQ(tail[6], 0.0f) << "pitch " << c.pitch << ": sound after the clip ended";
        // Running out resets the position to the start instead of leaving it at the clip's end.
        EXPECT_EQ(source->time(), 0.0);
    }
}

// At pitch 0.25 the read position moves a quarter of a source frame per output frame. Output frame
// 6 reads position 1.5, halfway between 1/200 and 2/200, and must give 0.0075. Picking the nearest
// frame would produce stairs instead of this line.
TEST(AudioMixer, ResamplingInterpolatesBetweenFrames) {
    AudioMixer mixer;
    auto source = mixer.CreateSource();
    std::vector<float> ramp(100);
    for (int i = 0; i < 100; ++i) ramp[size_t(i)] = float(i) / 200.0f;
    source->SetClip(AudioClip::FromSamples("ramp", 1, kMixRate, ramp));
    source->SetPitch(0.25f);
    source->Play();
    const auto out = Render(mixer, 40);
    for (int i = 0; i < 40; ++i)
        EXPECT_NEAR(out[size_t(2 * i)], float(i) * 0.25f / 200.0f, 1e-6f) << "frame " << i;
}

// Stop has two effects at different times: isPlaying turns false at once, while the sound still
// fades over the next kDeclickFrames rendered frames to avoid a click.
TEST(AudioMixer, StoppedSourceFadesOutQuicklyThenIsSilent) {
    AudioMixer mixer;
    auto source = mixer.CreateSource();
    // One second of sound, so the clip cannot run out during the test and any silence comes from
    // Stop.
    source->SetClip(Constant(0.5f, kMixRate));
    source->Play();
    Render(mixer, 100);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    const auto fade = Render(mixer, AudioMixer::kDeclickFrames);
    // The level before Stop, so a drop on the very first faded frame is caught as well.
    float prev = 0.5f;
    for (int i = 0; i < AudioMixer::kDeclickFrames; ++i) {
        ASSERT_LE(std::fabs(fade[size_t(2 * i)] - prev), 0.5f / AudioMixer::kDeclickFrames * 1.01f) << "frame " << i;
        prev = fade[size_t(2 * i)];
    }
    // Once the fade is over the output must be exactly zero, though most of the clip was still
    // unplayed.
    EXPECT_EQ(Peak(Render(mixer, 4800)), 0.0f);
    EXPECT_EQ(source->time(), 0.0);
}

TEST(AudioMixer, LoopWrapsAndKeepsPlaying) {
    AudioMixer mixer;
    auto source = mixer.CreateSource();
    std::vector<float> saw(1000);
    for (int i = 0; i < 1000; ++i) saw[size_t(i)] = float(i) / 2000.0f;
    source->SetClip(AudioClip::FromSamples("saw", 1, kMixRate, saw));
    source->SetLoop(true);
    source->Play();
    const auto out = Render(mixer, 2500);
    EXPECT_TRUE(source->isPlaying());
    // 2500 frames through a 1000-frame loop make two full passes and 500 frames of a third, and
    // time reports the position inside the clip, not the total played.
    EXPECT_DOUBLE_EQ(source->time(), 500.0 / kMixRate);
    // The chosen frames sit on both sides of the seam: frame 999 is the top of the saw at 0.4995
    // and frame 1000 must be 0 again. A wrap that lost or repeated a frame would shift the later
    // ones.
    for (int i : {0, 999, 1000, 1001, 2000, 2499})
        EXPECT_FLOAT_EQ(out[size_t(2 * i)], saw[size_t(i % 1000)]) << "frame " << i;
}

// With no device attached, AdvanceFrame is what moves voices, by the time passed in and not by a
// real clock, so the result is the same on a slow machine.
TEST(AudioMixer, FrameClockMovesPositionsDeterministically) {
    AudioMixer mixer;
    auto source = mixer.CreateSource();
    source->SetClip(Constant(0.1f, kMixRate / 2));  // 0.5 s
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0) << "time before any frame";
    // Each 60 Hz step is 800 mix frames, so 15 of them make 12000 frames, or 0.25 s.
    for (int i = 0; i < 15; ++i) mixer.AdvanceFrame(1.0 / 60.0);
    EXPECT_NEAR(source->time(), 0.25, 1.0 / kMixRate);
    EXPECT_TRUE(source->isPlaying());
    // The clip's 24000 frames are used up after 30 steps in all; the 31st leaves room for rounding
    // in 1.0 / 60.0.
    for (int i = 0; i < 16; ++i) mixer.AdvanceFrame(1.0 / 60.0);
    EXPECT_FALSE(source->isPlaying()) << "a 0.5 s clip after 31 frames at 60 Hz";
}

// Muting must not pause: a track brought back later has to be where it would have been had it
// stayed audible.
TEST(AudioMixer, MutedGroupKeepsVoicesMoving) {
    AudioMixer mixer;
    AudioMixerGroup* group = mixer.CreateGroup("Music");
    group->Expose("MusicAttenuation");
    auto source = mixer.CreateSource(group);
    std::vector<float> saw(kMixRate);
    // Short teeth of 480 frames mean any 480-frame stretch holds loud samples, so silence in the
    // last check can come only from the group.
    for (int i = 0; i < kMixRate; ++i) saw[size_t(i)] = float(i % 480) / 1000.0f;
    source->SetClip(AudioClip::FromSamples("saw", 1, kMixRate, saw));
    source->SetLoop(true);
    source->Play();
    mixer.AdvanceFrame(0.1);
    group->SetFloat("MusicAttenuation", -100);
    mixer.AdvanceFrame(0.5);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.6, 1.0 / kMixRate);
    // The half second advanced after SetFloat is also what carries the gain ramp to its end;
    // rendering straight after the change would still catch the fade.
    EXPECT_EQ(Peak(Render(mixer, 480)), 0.0f);
}

// Eight tones of 0.9 in phase add up to 7.2. The output has to stay within 1.0 yet come close to
// it, which rules out both wrapping over and turning the whole mix down too far.
TEST(AudioMixer, LoudSumsAreSoftClippedBelowFullScale) {
    AudioMixer mixer;
    std::vector<std::unique_ptr<AudioSource>> sources;
    for (int i = 0; i < 8; ++i) {
        sources.push_back(mixer.CreateSource());
        sources.back()->SetClip(Tone(0.9f, 440.0, 4800));
        sources.back()->Play();
    }
    const auto out = Render(mixer, 4800);
    EXPECT_LE(Peak(out), 1.0f);
    EXPECT_GT(Peak(out), 0.95f);
    // Quiet material passes untouched.
    auto quiet = mixer.CreateSource();
    // The loud clips are as long as the render above and do not loop, so this tone is heard alone
    // and must keep its own peak of 0.5.
    quiet->SetClip(Tone(0.5f, 440.0, 4800));
    quiet->Play();
    EXPECT_NEAR(Peak(Render(mixer, 4800)), 0.5f, 1e-3f);
}

// When the pool is used up CreateSource still returns an object, so callers need no null check;
// that source just refuses to play, and the error is logged.
TEST(AudioMixer, RunningOutOfSourcesIsAnErrorAndSilence) {
    LogCapture log;
    AudioMixer mixer(2);
    auto a = mixer.CreateSource();
    auto b = mixer.CreateSource();
    auto c = mixer.CreateSource();
    EXPECT_TRUE(log.Contains("all 2 sources are taken", LogLevel::Error));
    c->SetClip(Constant(0.5f, 100));
    c->Play();
    EXPECT_FALSE(c->isPlaying());
    EXPECT_EQ(Peak(Render(mixer, 200)), 0.0f);
    b.reset();  // a freed slot is reused
    // The source c is still alive and holds no slot, so d can only get the one that b gave back.
    auto d = mixer.CreateSource();
    d->SetClip(Constant(0.5f, 100));
    d->Play();
    EXPECT_TRUE(d->isPlaying());
}

namespace {

// An Ogg page holding one whole packet (under 255 bytes).
std::string OggPage(int type, int sequence, const std::string& packet) {
    std::string page = "OggS";
    // The stream structure version, which is 0 in Ogg.
    page += '\0';
    // The header type flags; 2 marks the first page of a stream and 0 an ordinary page.
    page += char(type);
    page += std::string(8 + 4, '\0');  // granule position, stream serial
    page += char(sequence) + std::string(3, '\0') + std::string(4, '\0');  // sequence, checksum
    // One entry in the segment table, followed by that entry. A length below 255 says the packet
    // ends in this page; 255 would mean it goes on, hence the limit on the packet's size.
    page += char(1);
    page += char(packet.size());
    return page + packet;
}

std::string Le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

}  // namespace

TEST(AudioClip, MissingOrBrokenFilesAreOneErrorAndPlayAsSilence) {
    struct Case { std::string name; std::string bytes; std::string reason; };
    const std::string pcm(400, '\x10');
    // A sound identification header, then a comment header that promises 41 comments and holds none.
    const std::string oggHead = OggPage(2, 0,
                                        "\x01vorbis" + Le32(0) + char(1) + Le32(48000) + std::string(12, '\0') +
                                            "\xb8\x01");
    // The vendor length of 4 matches "test", so a reader gets as far as the count of 41 before the
    // packet's bytes run out.
    const std::string liarComments = oggHead + OggPage(0, 1, "\x03vorbis" + Le32(4) + "test" + Le32(41));
    // The reason is a fragment that must appear in the logged line. For nodata.wav, the cut at 36
    // keeps the 12-byte RIFF header and the 24-byte fmt chunk and takes off the data chunk's
    // header.
    const Case cases[] = {
        {"missing.wav", "", "No such file"},
        {"garbage.wav", "hello, not audio", "neither WAV nor Ogg Vorbis"},
        {"nodata.wav", Wav(1, 1, 48000, 16, "").substr(0, 36), "missing data chunk"},
        {"eightbit.wav", Wav(1, 1, 48000, 8, pcm), "unsupported sample format 1 with 8 bits"},
        {"sixchannels.wav", Wav(1, 6, 48000, 16, pcm), "unsupported channel count 6"},
        {"broken.ogg", "OggS" + std::string(60, '\0'), "not a readable Ogg Vorbis stream"},
        {"comments.ogg", liarComments, "comment header's lengths run past its end"},
        {"headonly.ogg", oggHead, "headers are cut short"},
    };
    for (const Case& c : cases) {
        const std::string path = TempPath(c.name);
        // A file left by an earlier run would turn the missing case into a different one. Removing
        // a path that does not exist is not an error.
        std::filesystem::remove(path);
        if (c.name != "missing.wav") WriteBytes(path, c.bytes);
        // A fresh capture for each case, so the count of one below covers this load alone.
        LogCapture log;
        AudioClipPtr clip = AudioClip::Load(path);
        // Load answers failure with an empty clip, never with null, so a game with a broken sound
        // can go on and stay silent.
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(clip->empty()) << c.name;
        // Asserted, not just expected, because the lines after it index the first entry.
        ASSERT_EQ(log.lines().size(), 1u) << c.name;
        EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
        EXPECT_NE(log.lines()[0].text.find(path), std::string::npos) << "expected the path in: " << log.lines()[0].text;
        EXPECT_NE(log.lines()[0].text.find(c.reason), std::string::npos)
            << c.name << ": expected \"" << c.reason << "\" in: " << log.lines()[0].text;

        AudioMixer mixer;
        auto source = mixer.CreateSource();
        source->SetClip(clip);
        source->Play();
        // Play on an empty clip must not leave the source marked as playing; code waiting for the
        // sound to end would otherwise wait on nothing.
        EXPECT_FALSE(source->isPlaying()) << c.name;
        EXPECT_EQ(Peak(Render(mixer, 480)), 0.0f) << c.name;
        std::filesystem::remove(path);
    }
}

TEST(AudioClip, DecodesWavFormatsAndResamplesToTheMixRate) {
    auto s16 = [](int16_t v) { return std::string{char(v & 0xff), char((v >> 8) & 0xff)}; };
    // Copies the float's bytes in host order, which is the WAV order on a little-endian machine.
    auto f32 = [](float v) {
        std::string b(4, '\0');
        std::memcpy(b.data(), &v, 4);
        return b;
    };
    {
        // Samples alternate left and right, so 8192 is the right channel of the second frame and
        // ends up at index 3. Dividing by 32768 gives 0.5, -1, 0 and 0.25.
        const auto clip = AudioClip::Decode("a", Wav(1, 2, 48000, 16, s16(16384) + s16(-32768) + s16(0) + s16(8192)),
                                            nullptr);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->channels(), 2);
        ASSERT_EQ(clip->frames(), 2);
        ASSERT_NE(clip->pcm16(), nullptr) << "16-bit at the mixer's rate stays 16-bit";
        const std::vector<float> s = clip->Samples();
        EXPECT_FLOAT_EQ(s[0], 0.5f);
        EXPECT_FLOAT_EQ(s[1], -1.0f);
        EXPECT_FLOAT_EQ(s[3], 0.25f);
    }
    {
        // Format 3 is IEEE float, whose samples are taken as they are with no scaling.
        const auto clip = AudioClip::Decode("b", Wav(3, 1, 48000, 32, f32(0.125f) + f32(-0.75f)), nullptr);
        ASSERT_NE(clip, nullptr);
        ASSERT_EQ(clip->frames(), 2);
        EXPECT_FLOAT_EQ(clip->data()[1], -0.75f);
    }
    {
        // 0.1 s of a 440 Hz tone at 24 kHz and 32 kHz comes out as 0.1 s at 48 kHz with the same tone.
        for (int rate : {24000, 32000, 44100}) {
            std::string data;
            // A tenth of a second at each rate: 4410 input frames at 44100 Hz must become 4800.
            for (int i = 0; i < rate / 10; ++i) data += s16(int16_t(16000 * std::sin(2 * M_PI * 440.0 * i / rate)));
            const auto clip = AudioClip::Decode("c", Wav(1, 1, rate, 16, data), nullptr);
            ASSERT_NE(clip, nullptr);
            EXPECT_EQ(clip->frames(), 4800) << "from " << rate;
            ASSERT_NE(clip->data(), nullptr) << "resampled clips hold floats";
            float worst = 0;
            // The outer 100 frames are skipped, since near the clip's ends the resampler has input
            // on one side only.
            for (int i = 100; i < 4700; ++i) {
                // The expected wave is computed at the mix rate from the same frame index, so an
                // error in level, pitch or timing shows up as a difference.
                const float expected = 16000.0f / 32768.0f * float(std::sin(2 * M_PI * 440.0 * i / kMixRate));
                worst = std::max(worst, std::fabs(clip->data()[i] - expected));
            }
            EXPECT_LT(worst, 2e-3f) << "resampled from " << rate;
        }
    }
}

TEST(AudioClip, DecodesOggVorbisAndResamplesIt) {
    // 0.1 s of 440 Hz at 44.1 kHz, left at 12000/32768 and right at half that (made with oggenc -q 4).
    LogCapture log;
    const auto clip = AudioClip::Load(std::string(SQUISH_SOURCE_DIR) + "/tests/audio/data/tone_440_stereo_44k.ogg");
    // The message is evaluated only if the expectation fails, so lines()[0] is not touched while
    // the log is empty.
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
    ASSERT_EQ(clip->channels(), 2);
    EXPECT_NEAR(double(clip->frames()), 4800.0, 48.0);
    float left = 0, right = 0;
    int crossings = 0;
    const std::vector<float> d = clip->Samples();
    // The margin also keeps the look at the next frame, at 2 * i + 2, inside the buffer.
    for (int64_t i = 100; i < clip->frames() - 100; ++i) {
        left = std::max(left, std::fabs(d[size_t(2 * i)]));
        right = std::max(right, std::fabs(d[size_t(2 * i + 1)]));
        // Counts sign changes on the left channel, two to a cycle.
        if ((d[size_t(2 * i)] < 0) != (d[size_t(2 * i + 2)] < 0)) ++crossings;
    }
    EXPECT_NEAR(left, 12000.0f / 32768.0f, 0.02f);
    EXPECT_NEAR(right, 6000.0f / 32768.0f, 0.02f);
    const double seconds = double(clip->frames() - 200) / kMixRate;
    // For 4800 frames the span is 4600 frames, about 0.096 s, and 440 Hz crosses zero about 84
    // times in it. One crossing more or less moves the result by about 5 Hz, so the margin of 10
    // allows for that.
    EXPECT_NEAR(crossings / 2.0 / seconds, 440.0, 10.0) << "pitch kept through resampling";
}

// A file decoded a slice at a time gives the clip a whole decode gives, sample for sample, however the slices fall,
// and no slice decodes more than it was allowed.
TEST(AudioClip, SlicedDecodeEqualsTheWholeDecodeForAnySliceSize) {
    const std::string root = SQUISH_SOURCE_DIR;
    for (const std::string& path : {root + "/tests/audio/data/tone_440_stereo_44k.ogg",
                                   root + "/tests/audio/data/strike_lead_in_48k.ogg",
                                   root + "/tests/audio/data/strike_48k.wav", root + "/assets/audio/level_completed.ogg",
                                   root + "/assets/audio/music_calm.ogg", root + "/tests/audio/data/missing.ogg",
                                   // a frame the decoder gives up on: the stream ends there however it is asked
                                   root + "/tests/audio/data/damaged_frame_48k.ogg"}) {
        std::string wholeError;
        // The error comes back as a string rather than in the log, so it can be compared with the
        // one from the sliced decode. The clip is not null even for the missing file, as the next
        // line relies on.
        const AudioClipPtr whole = AudioClip::LoadQuietly(path, &wholeError);
        const std::vector<float> wholeSamples = whole->Samples();
        // From a single unit up to far more than any of these files holds; 37 keeps the slice
        // edges from lining up with power-of-two blocks.
        for (const int64_t slice : {int64_t(1), int64_t(37), int64_t(1000), int64_t(4096), int64_t(1) << 40}) {
            const std::string where = path + ", slices of " + std::to_string(slice);
            SlicedDecode decode{std::filesystem::path(path)};
            // The first Step only opens the file and returns a fixed cost, whatever slice was
            // asked for; this holds for the missing file as well.
            EXPECT_EQ(decode.Step(slice), SlicedDecode::kOpenCost) << where;
            EXPECT_TRUE(decode.opened()) << where;
            int steps = 0;
            // The cap on steps turns a decode that never reports done into a failure instead of a
            // hang.
            for (; !decode.done() && steps < 1000000; ++steps) {
                const int64_t n = decode.Step(slice);
                // Each step before the end has to make progress, and even a huge slice is limited
                // to 4096 so that one step stays short.
                ASSERT_GE(n, 1) << where;
                ASSERT_LE(n, std::min<int64_t>(slice, 4096)) << where;
            }
            // Shows that slices of one are honoured and not quietly batched. Half the frame count
            // is enough, because resampling can leave a clip with more frames than its source, as
            // when 4410 become 4800.
            if (slice == 1 && whole->frames() > 4096 && !whole->streamed()) {
                EXPECT_GT(steps, whole->frames() / 2) << where;
            }
            std::string error;
            const AudioClipPtr sliced = decode.Finish(&error);
            // Holds on success too, where neither way of decoding may report an error the other
            // does not.
            EXPECT_EQ(error, wholeError) << where;
            ASSERT_EQ(sliced->frames(), whole->frames()) << where;
            EXPECT_EQ(sliced->channels(), whole->channels()) << where;
            EXPECT_EQ(sliced->streamed(), whole->streamed()) << where;
            // Comparing inside EXPECT_TRUE keeps a failure from printing two long sample vectors.
            EXPECT_TRUE(sliced->Samples() == wholeSamples) << where;
        }
    }
}

// The encoder spreads a fast attack back over the frames before it: an effect is stored after a lead-in of silence
// that takes the smear, and says so in its LEAD_IN_FRAMES comment. The lead-in is dropped and the first 0.5 ms fade in
// over the smear left there, so the clip has no jump at frame 0 and, started at a device block's start, sounds on the
// same frame as the strike stored without a lead-in, wave for wave. An untagged file keeps its silence. Fixtures: a
// 1 kHz stereo strike (0.5 ms rise) as 16-bit WAV, and the same after 384 silent frames through oggenc -q 5, with
// and without the comment.
TEST(AudioClip, OggLeadInOfSilenceIsDroppedSoTheAttackSoundsAtOnce) {
    const std::string data = std::string(SQUISH_SOURCE_DIR) + "/tests/audio/data/";
    constexpr int kLeadIn = 384;
    // The first output frame at -40 dBFS or louder, playing the clip from the start of a device block.
    auto onset = [](const AudioClipPtr& clip) {
        // A new mixer for each call, so the rendered block starts exactly at the clip's first
        // frame with nothing else sounding.
        AudioMixer mixer;
        auto source = mixer.CreateSource();
        source->SetClip(clip);
        source->Play();
        const std::vector<float> out = Render(mixer, AudioDevice::kBlockFrames);
        for (int i = 0; i < AudioDevice::kBlockFrames; ++i)
            if (std::fabs(out[size_t(2 * i)]) >= 0.01f) return i;
        return AudioDevice::kBlockFrames;  // not in the first block
    };
    const AudioClipPtr plain = AudioClip::Load(data + "strike_48k.wav");
    ASSERT_EQ(plain->frames(), 2400);
    const int plainOnset = onset(plain);
    // Within the first millisecond; a reference that itself started late would make the
    // comparisons below mean little.
    ASSERT_LT(plainOnset, 48);
    struct Case { const char* file; bool dropped; };
    for (const Case c : {Case{"strike_lead_in_48k.ogg", true}, Case{"strike_untagged_48k.ogg", false}}) {
        LogCapture log;
        const AudioClipPtr clip = AudioClip::Load(data + c.file);
        EXPECT_TRUE(log.lines().empty()) << c.file;
        ASSERT_EQ(clip->channels(), 2) << c.file;
        const std::vector<float> d = clip->Samples();
        if (!c.dropped) {
            EXPECT_EQ(clip->frames(), plain->frames() + kLeadIn) << c.file;
            // Only half the lead-in is required, since the smear before the attack may already
            // pass the -40 dB threshold.
            EXPECT_GT(onset(clip), plainOnset + kLeadIn / 2) << c.file;
            continue;
        }
        EXPECT_EQ(clip->frames(), plain->frames()) << c.file;
        EXPECT_LT(std::fabs(d[0]), 0.005f) << c.file << " starts with a jump";
        EXPECT_LT(std::fabs(d[1]), 0.005f) << c.file << " starts with a jump on the right";
        // The fade may hold the first audible frame back by a frame or two, never by a block's share.
        EXPECT_NEAR(onset(clip), plainOnset, 2) << c.file;
        // Aligned to the frame: one frame off would put the 1 kHz strike 0.08 out at its peak.
        const std::vector<float> p = plain->Samples();
        float worst = 0;
        // Skips 24 frames of two samples each, the 0.5 ms at 48 kHz in which the fade makes the
        // clip differ on purpose.
        for (size_t i = 2 * 24; i < d.size(); ++i) worst = std::max(worst, std::fabs(d[i] - p[i]));
        EXPECT_LT(worst, 0.05f) << c.file;
    }
}

// A 16-bit clip at the mixer's rate keeps its 16-bit samples; the mixer scales them as it reads, so it plays
// sample for sample like the same clip converted to floats at load, mono and stereo, at any pitch, looped or not,
// through the last frame's interpolation and the loop's wrap.
TEST(AudioClip, SixteenBitClipMixesExactlyLikeItsFloatSamples) {
    struct Case { int channels; float pitch; bool loop; double seekSeconds; };
    const Case cases[] = {{1, 1.0f, false, 0.0}, {1, 1.37f, true, 0.05}, {2, 0.61f, true, 0.0},
                          {2, 2.5f, false, 0.01}, {1, 8.0f, true, 0.0}};
    for (const Case& c : cases) {
        const std::string where = std::to_string(c.channels) + " ch, pitch " + std::to_string(c.pitch) +
                                  (c.loop ? ", looped" : "");
        std::vector<int16_t> pcm;
        std::string data;
        // A fixed seed gives the same noise on each run, and unsigned overflow wraps by
        // definition.
        uint32_t noise = 777;
        for (int i = 0; i < 5000 * c.channels; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const int16_t v = i % 97 == 0 ? int16_t(-32768) : int16_t(noise >> 16);  // full scale too
            pcm.push_back(v);
            data += std::string{char(v & 0xff), char((v >> 8) & 0xff)};
        }
        std::vector<float> floats;
        // A 16-bit value divided by a power of two fits a float without rounding, which is why the
        // test can demand exact equality.
        for (int16_t v : pcm) floats.push_back(float(v) / 32768.0f);
        const std::string path = TempPath("pcm16.wav");
        WriteBytes(path, Wav(1, c.channels, kMixRate, 16, data));
        const AudioClipPtr loaded = AudioClip::Load(path), fromMemory = AudioClip::Decode("m", Wav(1, c.channels,
                                                                                kMixRate, 16, data), nullptr);
        // From here on nothing can reopen the path, so the loaded clip has to play from what it
        // already holds.
        std::filesystem::remove(path);
        const auto whole = std::make_shared<const AudioClip>("f", c.channels, floats);
        for (const AudioClipPtr& clip : {loaded, fromMemory}) {
            ASSERT_NE(clip, nullptr) << where;
            ASSERT_NE(clip->pcm16(), nullptr) << where;
            EXPECT_EQ(clip->data(), nullptr) << where;
            ASSERT_EQ(clip->frames(), whole->frames()) << where;
            EXPECT_EQ(clip->Samples(), whole->Samples()) << where;
            // Two mixers get identical calls and differ only in the clip, so any difference in
            // output comes from how the samples are stored.
            AudioMixer a, b;
            auto sa = a.CreateSource(), sb = b.CreateSource();
            for (auto* s : {sa.get(), sb.get()}) {
                s->SetClip(s == sa.get() ? clip : whole);
                s->SetPitch(c.pitch);
                s->SetLoop(c.loop);
                s->SetTime(c.seekSeconds);
                s->Play();
            }
            // Chunk lengths grow from 700 to 1773 frames so that block edges fall at shifting
            // positions. The total is 37095 frames: at pitch 1.37 the looped 5000-frame clip wraps
            // about ten times, and unlooped clips run out, so the silence after them is compared
            // too.
            for (int chunk = 0; chunk < 30; ++chunk) {
                const std::vector<float> ra = Render(a, 700 + 37 * chunk), rb = Render(b, 700 + 37 * chunk);
                for (size_t i = 0; i < ra.size(); ++i)
                    ASSERT_EQ(ra[i], rb[i]) << where << ", chunk " << chunk << ", sample " << i;
            }
        }
    }
}

// A long clip at another rate is streamed; what the mixer plays from it must equal the clip resampled whole, sample
// for sample, across blocks, pitches, seeks and the loop's wrap.
TEST(AudioClip, StreamedClipPlaysExactlyLikeTheWholeResampledClip) {
    struct Case { int channels; int rate; int bits; float pitch; double seekSeconds; bool loop; };
    const Case cases[] = {{1, 32000, 16, 1.0f, 0.0, true},  {1, 32000, 16, 1.37f, 4.9, true},
                          {2, 44100, 16, 0.61f, 2.0, false}, {2, 24000, 32, 2.5f, 4.7, true},
                          {1, 22050, 16, 8.0f, 0.3, false}};
    for (const Case& c : cases) {
        const std::string where = std::to_string(c.channels) + " ch, " + std::to_string(c.rate) + " Hz, " +
                                  std::to_string(c.bits) + " bit, pitch " + std::to_string(c.pitch);
        // Long enough for these clips to be streamed instead of resampled at load, as asserted
        // below.
        const int frames = int(5.2 * c.rate);
        std::string data;
        std::vector<float> values;
        uint32_t noise = 12345;
        for (int i = 0; i < frames * c.channels; ++i) {
            noise = noise * 1664525u + 1013904223u;
            // Dividing i by the channel count gives the frame number, so the channels share the
            // tone while the noise differs for each sample. That makes a slip of one frame or a
            // swap of channels visible. The value stays between -0.6 and 0.8, so 20000 times it
            // fits 16 bits.
            const double v = 0.6 * std::sin(2 * M_PI * 330.0 * (i / c.channels) / c.rate) + double(noise >> 9) / 4.2e7;
            if (c.bits == 16) {
                const int16_t s = int16_t(std::lround(v * 20000));
                data += std::string{char(s & 0xff), char((s >> 8) & 0xff)};
                // Stores the value after rounding to 16 bits, which is what the decoder will see,
                // and not the ideal one.
                values.push_back(float(s) / 32768.0f);
            } else {
                const float f = float(v * 0.5);
                data += std::string(reinterpret_cast<const char*>(&f), 4);
                values.push_back(f);
            }
        }
        const auto streamed = AudioClip::Decode("s", Wav(c.bits == 16 ? 1 : 3, c.channels, c.rate, c.bits, data),
                                                nullptr);
        ASSERT_NE(streamed, nullptr) << where;
        ASSERT_TRUE(streamed->streamed()) << where;
        // The reference is resampled in one pass over the entire input, so it has no block edges
        // at which state could be lost.
        const auto whole = std::make_shared<const AudioClip>(
            "w", c.channels, ResampleInterleaved(values, c.channels, c.rate, kMixRate));
        // A streamed clip must know its exact length before it has been played through, because
        // the loop's wrap and the end of the sound depend on it.
        ASSERT_EQ(streamed->frames(), whole->frames()) << where;
        EXPECT_EQ(streamed->Samples(), whole->Samples()) << where;
        // Loaded from a file, a 16-bit clip keeps the file's words as its source.
        const std::string path = TempPath("streamed.wav");
        WriteBytes(path, Wav(c.bits == 16 ? 1 : 3, c.channels, c.rate, c.bits, data));
        const AudioClipPtr loaded = AudioClip::Load(path);
        std::filesystem::remove(path);
        ASSERT_TRUE(loaded->streamed()) << where;
        EXPECT_EQ(loaded->Samples(), whole->Samples()) << where << " (loaded from a file)";

        AudioMixer a, b;
        auto sa = a.CreateSource(), sb = b.CreateSource();
        for (auto* s : {sa.get(), sb.get()}) {
            s->SetClip(s == sa.get() ? streamed : whole);
            s->SetPitch(c.pitch);
            s->SetLoop(c.loop);
            s->SetTime(c.seekSeconds);
            s->Play();
        }
        // A start at 4.7 s leaves 0.5 s, or 24000 mix frames, which pitch 2.5 uses up in 9600
        // output frames; the wrap then falls in the ninth chunk.
        for (int chunk = 0; chunk < 40; ++chunk) {
            const std::vector<float> ra = Render(a, 1000 + 37 * chunk), rb = Render(b, 1000 + 37 * chunk);
            for (size_t i = 0; i < ra.size(); ++i)
                ASSERT_EQ(ra[i], rb[i]) << where << ", chunk " << chunk << ", sample " << i;
        }
    }
}

// A long Ogg at another rate keeps only its compressed bytes and decodes as it plays: what the mixer plays from it
// equals the stream decoded whole and resampled, across blocks, pitches, seeks back and forth and the loop's wrap.
TEST(AudioClip, OggDecodedAsItPlaysEqualsTheStreamDecodedWhole) {
    const std::string path = std::string(SQUISH_SOURCE_DIR) + "/assets/audio/music_calm.ogg";
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << path;
    int channels = 0, rate = 0;
    short* pcm = nullptr;
    // Returns frames per channel, not total samples, and a negative number on failure. The buffer
    // it allocates belongs to the caller, so it is copied into the vector and then freed.
    const int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()),
                                                &channels, &rate, &pcm);
    ASSERT_GT(frames, 0);
    ASSERT_LE(channels, 2) << "the reference keeps every channel";
    std::vector<int16_t> decoded(pcm, pcm + size_t(frames) * size_t(channels));
    std::free(pcm);
    const auto whole = std::make_shared<const AudioClip>("w", channels, rate, std::move(decoded));
    const AudioClipPtr loaded = AudioClip::Load(path), fromMemory = AudioClip::Decode("m", bytes, nullptr);
    for (const AudioClipPtr& clip : {loaded, fromMemory}) {
        ASSERT_NE(clip, nullptr);
        ASSERT_TRUE(clip->streamed());
        ASSERT_EQ(clip->frames(), whole->frames());
    }
    EXPECT_EQ(loaded->Samples(), whole->Samples());
    struct Case { float pitch; double seekSeconds; double thenSeconds; };
    // Three cases jump back and one jumps ahead, so the decoder has to find its place again in
    // both directions.
    for (const Case c : {Case{1.0f, 63.9, 10.0}, Case{1.37f, 20.0, 3.0}, Case{0.61f, 0.0, 40.0}, Case{8.0f, 62.0, 1.0}}) {
        const std::string where = "pitch " + std::to_string(c.pitch) + " from " + std::to_string(c.seekSeconds) + " s";
        AudioMixer a, b;
        auto sa = a.CreateSource(), sb = b.CreateSource();
        for (auto* s : {sa.get(), sb.get()}) {
            s->SetClip(s == sa.get() ? fromMemory : whole);
            s->SetPitch(c.pitch);
            s->SetLoop(true);
            s->SetTime(c.seekSeconds);
            s->Play();
        }
        for (int chunk = 0; chunk < 60; ++chunk) {
            // Moves both sources while they are playing, after 46095 output frames. A stream that
            // went on with samples decoded for the old position would differ from the reference
            // straight away.
            if (chunk == 30)
                for (auto* s : {sa.get(), sb.get()}) s->SetTime(c.thenSeconds);
            const std::vector<float> ra = Render(a, 1000 + 37 * chunk), rb = Render(b, 1000 + 37 * chunk);
            for (size_t i = 0; i < ra.size(); ++i)
                ASSERT_EQ(ra[i], rb[i]) << where << ", chunk " << chunk << ", sample " << i;
        }
    }
}

// Clips loaded ahead on another thread are the ones Get would load, and a missing one is reported by Get, naming
// the file, on the thread that asked (the log is not shared with the loading thread).
TEST(AudioClipCache, PreloadedClipsMatchLoadingThemAndReportErrorsWhenTaken) {
    auto s16 = [](int16_t v) { return std::string{char(v & 0xff), char((v >> 8) & 0xff)}; };
    std::string data;
    for (int i = 0; i < 9000; ++i) data += s16(int16_t(12000 * std::sin(i * 0.05)));
    const std::string good = TempPath("preload_good.wav"), missing = TempPath("preload_missing.wav");
    // At 22050 Hz the file has to be resampled, so the preloaded clip goes through more than a
    // plain copy of its samples.
    WriteBytes(good, Wav(1, 1, 22050, 16, data));
    std::filesystem::remove(missing);
    {
        AudioClipCache cache;
        LogCapture log;
        // The repeated path must be harmless, and the missing one must stay unreported until
        // somebody asks for it.
        cache.Preload({good, missing, good});
        const AudioClipPtr a = cache.Get(good);
        // Compared with a separate load that does not go through the cache.
        EXPECT_EQ(a->Samples(), AudioClip::Load(good)->Samples());
        EXPECT_EQ(cache.Get(good), a) << "the same path shares one clip";
        EXPECT_TRUE(log.lines().empty());
        const AudioClipPtr m = cache.Get(missing);
        EXPECT_TRUE(m->empty());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].text.find(missing), std::string::npos) << log.lines()[0].text;
        // The failure is remembered like a clip: asking again gives an empty clip and no second
        // log line.
        EXPECT_TRUE(cache.Get(missing)->empty());
        EXPECT_EQ(log.lines().size(), 1u) << "reported once";
    }
    {
        // Dropping the cache or clearing it while the thread still works waits for it.
        AudioClipCache cache;
        cache.Preload({good, good, missing});
        cache.Clear();
        // The cache must accept new work after Clear. This load may still be running when the
        // scope ends, which puts the destructor to the test as well.
        cache.Preload({good});
    }
    // Comes after the cache's scope, when the loading thread can no longer be reading the file.
    std::filesystem::remove(good);
}

}  // namespace
}  // namespace sq
