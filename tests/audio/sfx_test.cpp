// Sound effects and music on the offline mixer: the pool, the same-clip rule, variants, pitch, vibration, Bgm mute.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_source_behaviour.h"
#include "audio/bgm.h"
#include "audio/sfx.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/vibration.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/engine/engine.h"
#include "support/scratch.h"

namespace sq {
namespace {

// Stands in for the device's vibrator: it stores the length of each request in milliseconds and
// reports success, so tests can check both how many pulses were asked for and how long they were.
class RecordingVibration : public VibrationService {
public:
    bool Vibrate(int64_t ms) override {
        calls.push_back(ms);
        return true;
    }
    std::vector<int64_t> calls;
};

// Makes a mono 600 Hz sine of amplitude 0.2 at the mixer's own rate, so at pitch 1 one second of
// clip takes one second of mixer time. Each call builds a separate clip, even when the name is
// repeated.
AudioClipPtr Beep(const std::string& name, double seconds = 1.0) {
    std::vector<float> s(size_t(seconds * kMixRate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.2f * float(std::sin(2 * M_PI * 600.0 * double(i) / kMixRate));
    return AudioClip::FromSamples(name, 1, kMixRate, std::move(s));
}

// Builds a table row in code. The default pitch range 1 to 1 leaves nothing to draw, so tests that
// measure time can rely on the clip's natural length; volume keeps whatever SfxSound starts with.
SfxSound Row(SfxID id, std::vector<AudioClipPtr> clips, float pitchStart = 1, float pitchEnd = 1, bool vibrate = false) {
    SfxSound r;
    r.sfxID = id;
    r.clips = std::move(clips);
    r.pitchStart = pitchStart;
    r.pitchEnd = pitchEnd;
    r.vibrate = vibrate;
    return r;
}

// Counts sounding sources over the whole pool, which shows up a second source started by mistake
// even when Play returned the expected one.
int Playing(const Sfx& sfx) {
    return int(std::count_if(sfx.audioSources().begin(), sfx.audioSources().end(),
                             [](AudioSource* s) { return s->isPlaying(); }));
}

// Common ground for the effect tests. Members are destroyed in reverse order, so the engine goes
// first, while the mixer, the scope that installs it and the vibration recorder still exist.
class SfxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Variant and pitch draws are random. A fixed seed makes them repeat from run to run,
        // which the checks for a changed pitch and for the spread of pitches depend on.
        Random::Shared().Seed(20240601);
        VibrationService::Install(&vibration);
    }
    // The service holds a pointer to a fixture member, so it must be taken out before the fixture
    // is destroyed.
    void TearDown() override { VibrationService::Install(nullptr); }

    // Registers a template that configures Sfx with the given rows and returns the resulting
    // instance. The lambda captures by value because the engine keeps it after this call has
    // returned.
    Sfx* Make(std::vector<SfxSound> rows, int perClip = 5, bool vibrationEnabled = false) {
        engine.templates().Register({"Sfx", [rows, perClip, vibrationEnabled](SceneObject& root) {
                                         auto* sfx = root.AddBehaviour<Sfx>();
                                         sfx->maxPlayingSourcesPerClip = perClip;
                                         sfx->vibrationEnabled = vibrationEnabled;
                                         sfx->sfxSounds = rows;
                                         // With no table path the rows set above are the whole
                                         // set, which the tests for a missing row rely on.
                                         sfx->soundTable.clear();
                                     }});
        return Sfx::Instance();
    }

    AudioMixer mixer;  // outlives the engine's sources
    AudioSystem::Scope scope{&mixer};
    RecordingVibration vibration;
    Engine engine;
};

// The pool size is 19 times maxPlayingSourcesPerClip: 0, 19 and 95 sources for the three cases,
// each on a child object of its own. The field is set after AddBehaviour, so the pool must not be
// sized before the template has finished.
TEST_F(SfxTest, PoolHoldsNineteenSourcesPerClipSlotAllIdle2dAndRouted) {
    for (int perClip : {0, 1, 5}) {
        Engine local;
        local.templates().Register({"Sfx", [perClip](SceneObject& root) {
                                        auto* sfx = root.AddBehaviour<Sfx>();
                                        sfx->maxPlayingSourcesPerClip = perClip;
                                        sfx->sfxSounds = {Row(SfxID::Button, {Beep("b")})};
                                        sfx->soundTable.clear();
                                    }});
        Sfx* sfx = Sfx::Instance();
        ASSERT_NE(sfx, nullptr);
        EXPECT_EQ(sfx->audioSources().size(), size_t(19 * perClip)) << "perClip " << perClip;
        EXPECT_EQ(sfx->object().children().size(), size_t(19 * perClip));
        ASSERT_NE(sfx->audioMixerGroup, nullptr);
        EXPECT_TRUE(sfx->audioMixerGroup->Exposes("SfxAttenuation"));
        for (AudioSource* s : sfx->audioSources()) {
            EXPECT_FALSE(s->isPlaying());
            EXPECT_FALSE(s->loop());
            EXPECT_EQ(s->spatialBlend, 0.0f);
            EXPECT_EQ(s->outputAudioMixerGroup(), sfx->audioMixerGroup);
        }
        if (perClip == 0) {
            EXPECT_EQ(Sfx::Play(SfxID::Button), nullptr) << "an empty pool plays nothing";
        }
        // Ends this case's instance, so that the next pass gets a pool built from its own
        // template.
        local.DestroyAll();
    }
}

// A second request for a clip that is still sounding is judged by how far that clip has played. Up
// to 0.249 s it is dropped and Play returns null; from 0.252 s the same source starts over. All
// positions lie inside the one second clip, so it is still playing in each case.
TEST_F(SfxTest, SameClipWithinThresholdIsDroppedAfterItRestartsOnTheSameSource) {
    struct Case { double after; bool restarts; };
    // "after" is the position into the clip, which runs at the drawn pitch.
    const Case cases[] = {{0.0, false}, {0.1, false}, {0.249, false}, {0.252, true}, {0.3, true}, {0.9, true}};
    for (const Case& c : cases) {
        Engine local;
        local.templates().Register({"Sfx", [](SceneObject& root) {
                                        auto* sfx = root.AddBehaviour<Sfx>();
                                        // The wide pitch range separates clip position from
                                        // elapsed time. At pitch 0.5 a position of 0.249 s is
                                        // reached after 0.498 s, so a threshold measured in
                                        // elapsed time would restart the clip and fail here.
                                        sfx->sfxSounds = {Row(SfxID::MovePerformed, {Beep("plop")}, 0.5f, 2.0f)};
                                        sfx->soundTable.clear();
                                    }});
        Sfx* sfx = Sfx::Instance();
        AudioSource* first = Sfx::Play(SfxID::MovePerformed);
        ASSERT_NE(first, nullptr);
        const float firstPitch = first->pitch();
        // Converts clip position to mixer time: at pitch 2.0, position 0.3 needs an advance of
        // 0.15 s.
        mixer.AdvanceFrame(c.after / double(firstPitch));
        AudioSource* again = Sfx::Play(SfxID::MovePerformed);
        if (c.restarts) {
            EXPECT_EQ(again, first) << "after " << c.after << " s the clip restarts on its own source";
            EXPECT_EQ(again->time(), 0.0) << "restarted from the beginning";
            EXPECT_NE(again->pitch(), firstPitch) << "a freshly drawn pitch";
        } else {
            EXPECT_EQ(again, nullptr) << "after " << c.after << " s the request is dropped";
            // A dropped request must leave the sounding clip alone, so its position is still where
            // the advance put it.
            EXPECT_NEAR(first->time(), c.after, 1e-3);
        }
        EXPECT_EQ(Playing(*sfx), 1) << "one clip never sounds on two sources; after " << c.after;
        local.DestroyAll();
    }
}

TEST_F(SfxTest, VariantsAndDifferentSoundsPlaySideBySide) {
    Sfx* sfx = Make({Row(SfxID::CoinsAdd, {Beep("clink1"), Beep("clink2")}), Row(SfxID::Button, {Beep("click")})});
    std::set<AudioSource*> used;
    // No mixer time passes in this loop, so once a variant sounds, further requests for it are at
    // position 0 and return null. Forty draws are plenty for both variants to come up.
    for (int i = 0; i < 40; ++i)
        if (AudioSource* s = Sfx::Play(SfxID::CoinsAdd)) used.insert(s);
    EXPECT_EQ(used.size(), 2u) << "each variant on its own source, each only once";
    AudioSource* click = Sfx::Play(SfxID::Button);
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(used.count(click), 0u);
    EXPECT_EQ(Playing(*sfx), 3);
}

TEST_F(SfxTest, PitchIsDrawnFromTheRowsRange) {
    Sfx* sfx = Make({Row(SfxID::Button, {Beep("a", 0.01)}), Row(SfxID::Write, {Beep("w", 0.01)}, 0.8f, 1.2f)});
    ASSERT_NE(sfx, nullptr);
    // Both start outside the possible range, so the first draw replaces them.
    float lo = 10, hi = 0;
    for (int i = 0; i < 200; ++i) {
        AudioSource* fixed = Sfx::Play(SfxID::Button);
        AudioSource* ranged = Sfx::Play(SfxID::Write);
        ASSERT_NE(fixed, nullptr);
        ASSERT_NE(ranged, nullptr);
        ASSERT_EQ(fixed->pitch(), 1.0f);
        lo = std::min(lo, ranged->pitch());
        hi = std::max(hi, ranged->pitch());
        // At the lowest pitch, 0.8, a 10 ms clip lasts 12.5 ms, so 20 ms is enough. Were a clip
        // still sounding, the next request would fall under the same-clip rule and return null.
        mixer.AdvanceFrame(0.02);  // both 10 ms clips have ended
    }
    EXPECT_GE(lo, 0.8f);
    EXPECT_LE(hi, 1.2f);
    // Each margin of 0.05 is an eighth of the 0.4 wide range. Two hundred draws should reach both
    // ends; a pitch stuck near the middle would pass the two checks above but fail these.
    EXPECT_LT(lo, 0.85f);
    EXPECT_GT(hi, 1.15f);
}

TEST_F(SfxTest, VibratesOnlyForMarkedSoundsThatPlayWhileEnabled) {
    // The requests of a case come back to back with no time between them, so the second and third
    // hit the same-clip rule. Three requests for Error therefore expect one pulse.
    struct Case { bool enabled; SfxID id; int requests; size_t expected; };
    const Case cases[] = {
        {true, SfxID::Error, 1, 1},                  // marked, enabled
        {true, SfxID::Error, 3, 1},                  // the dropped repeats do not vibrate
        {false, SfxID::Error, 1, 0},                 // disabled
        {true, SfxID::Button, 1, 0},                 // not marked
        {true, SfxID::Coins, 1, 0},                  // no row at all
    };
    for (const Case& c : cases) {
        Engine local;
        local.templates().Register({"Sfx", [&c](SceneObject& root) {
                                        auto* sfx = root.AddBehaviour<Sfx>();
                                        sfx->vibrationEnabled = c.enabled;
                                        sfx->sfxSounds = {Row(SfxID::Error, {Beep("thud")}, 1, 1, true),
                                                          Row(SfxID::Button, {Beep("click")})};
                                        sfx->soundTable.clear();
                                    }});
        // The recorder belongs to the fixture and is shared by all cases, so counts from the
        // previous one must go.
        vibration.calls.clear();
        for (int i = 0; i < c.requests; ++i) Sfx::Play(c.id);
        EXPECT_EQ(vibration.calls.size(), c.expected)
            << "enabled " << c.enabled << ", " << SfxIDName(c.id) << " x" << c.requests;
        for (int64_t ms : vibration.calls) EXPECT_EQ(ms, 125);
        local.DestroyAll();
    }
}

// Two different misses give the same result: Coins has no row, while Clap has a row with no clips
// to choose from. Both must return null and leave the pool idle.
TEST_F(SfxTest, MissingRowsAndEmptyRowsPlayNothing) {
    Sfx* sfx = Make({Row(SfxID::Clap, {})});
    EXPECT_EQ(Sfx::Play(SfxID::Coins), nullptr);
    EXPECT_EQ(Sfx::Play(SfxID::Clap), nullptr);
    EXPECT_EQ(Playing(*sfx), 0);
}

// Rows with the same identifier are not merged into variants; the last one wins. That makes the
// order of rows in a sound table significant.
TEST_F(SfxTest, LaterRowForAnIdentifierReplacesTheEarlierOne) {
    AudioClipPtr old = Beep("old"), replacement = Beep("new");
    Make({Row(SfxID::ToggleOn, {old}), Row(SfxID::ToggleOn, {replacement})});
    AudioSource* s = Sfx::Play(SfxID::ToggleOn);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->clip(), replacement);
}

// Forty different clips compete for 19 sources, so the pool is the limit and not the same-clip
// rule. The clips all share one name, which also shows that the rule compares clips and not names:
// by name, only one could play.
TEST_F(SfxTest, FullPoolDropsRequestsUntilASourceIsFree) {
    std::vector<AudioClipPtr> many;
    for (int i = 0; i < 40; ++i) many.push_back(Beep("variant", 0.5));
    Sfx* sfx = Make({Row(SfxID::Coins, many)}, 1);
    ASSERT_EQ(sfx->audioSources().size(), 19u);
    int played = 0;
    // Many draws repeat a clip that is already sounding and are dropped, so far more than 19
    // requests are made to be sure the pool fills.
    for (int i = 0; i < 400; ++i)
        if (Sfx::Play(SfxID::Coins)) ++played;
    EXPECT_EQ(played, 19);
    EXPECT_EQ(Playing(*sfx), 19);
    // The clips last 0.5 s at pitch 1, so this advance ends them all and frees their sources.
    mixer.AdvanceFrame(0.6);
    EXPECT_EQ(Playing(*sfx), 0);
    EXPECT_NE(Sfx::Play(SfxID::Coins), nullptr);
}

TEST_F(SfxTest, MutedEffectsAreSilentButStillVibrate) {
    Sfx* sfx = Make({Row(SfxID::Error, {Beep("thud")}, 1, 1, true)}, 5, true);
    ASSERT_TRUE(sfx->audioMixerGroup->audioMixer()->SetFloat("SfxAttenuation", -100));
    // Group levels change over a short ramp. Letting it finish before the cue starts keeps the
    // fading part out of the rendered buffer.
    mixer.AdvanceFrame(0.05);
    ASSERT_NE(Sfx::Play(SfxID::Error), nullptr);
    EXPECT_EQ(vibration.calls.size(), 1u);
    std::vector<float> out(4800 * 2);
    mixer.Render(out.data(), 4800);
    // Exactly zero is required, so -100 must cut the group off completely. A plain gain of -100 dB
    // would leave about 0.000002 of the 0.2 sine.
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
}

// With the clips deferred (the browser, which has no loading thread) the first frame decodes none; later frames
// decode within the effect player's budget, a long clip over several frames; the music stays silent until its clip
// is ready; a cue played before its clip is done decodes the rest then and sounds; and every clip is decoded once,
// ending up sample for sample what a whole decode of its file gives.
TEST_F(SfxTest, DeferredClipsDecodeWithinABudgetPerFrameAndAnEarlyCueStillSounds) {
    // The cache is shared beyond this test, so it is emptied here and again at the end; clips left
    // by another test would upset the decode counts.
    AudioClipCache& cache = AudioClipCache::Shared();
    cache.Clear();
    std::vector<std::filesystem::path> paths{AssetPath(Bgm::kMusicClip)};
    for (auto& p : SoundTableClipPaths(AssetPath(Sfx::kSoundTable), AssetPath("audio"))) paths.push_back(p);
    // Rows may name the same file, perhaps spelled differently. Normalising the paths and keeping
    // them in a set gives the number of decodes to expect.
    std::set<std::string> distinct;
    for (auto& p : paths) distinct.insert(p.lexically_normal().string());
    cache.Defer(paths);
    // The counter is a running total, so later checks compare against this starting value.
    const int64_t before = cache.decodes();
    // The longest effect (2.2 s) takes three frames of this.
    constexpr int64_t kBudget = 3 * SlicedDecode::kOpenCost;
    const auto peak = [](const std::vector<float>& out) {
        float p = 0;
        for (float v : out) p = std::max(p, std::fabs(v));
        return p;
    };
    const auto render = [&](int frames) {
        std::vector<float> out(size_t(frames) * 2);
        mixer.Render(out.data(), frames);
        return out;
    };

    engine.templates().Register(Sfx::Template());
    engine.templates().Register(Bgm::Template());
    HeadlessLoop loop(engine);
    loop.Step();
    EXPECT_EQ(cache.decodes(), before) << "the first frame decodes no clip";
    EXPECT_EQ(cache.deferredWork(), 0);
    ASSERT_NE(Sfx::Instance(), nullptr);
    // Set only after the first frame, which has to decode nothing under the default budget as
    // well.
    Sfx::Instance()->decodeBudget = {kBudget, 0.0};  // no clock: the same slices every run

    // Play cannot wait for later frames: it decodes the clip on the spot, so the returned source
    // already has samples and the count rises by exactly one.
    AudioSource* early = Sfx::Play(SfxID::Button);
    ASSERT_NE(early, nullptr);
    ASSERT_NE(early->clip(), nullptr);
    EXPECT_FALSE(early->clip()->empty());
    EXPECT_EQ(cache.decodes(), before + 1) << "only the clip the cue needed";
    EXPECT_GT(peak(render(kMixRate / 10)), 0.01f) << "the early cue sounds";

    const std::filesystem::path longest = AssetPath("audio/level_completed.ogg");
    AudioSource& music = Bgm::Instance()->audioSource->source();
    bool cuedMidway = false, musicHeard = false;
    int frames = 0;
    // Runs until each distinct file has been decoded. The cap of 200 frames turns a stalled
    // decoder into a failed check instead of an endless loop.
    for (; frames < 200 && (cache.decodes() - before < int64_t(distinct.size())); ++frames) {
        // Taken afresh before each step, so the difference is the work of that frame alone.
        // Decoding forced by the cue further down happens after the checks and is not charged to
        // the next frame.
        const int64_t work = cache.deferredWork();
        loop.Step();
        EXPECT_LE(cache.deferredWork() - work, kBudget) << "frame " << frames;
        EXPECT_GT(cache.deferredWork() - work, 0) << "frame " << frames;
        const std::vector<float> out = render(kMixRate / 60);
        // Exact silence also needs the button cue to have ended within the tenth of a second
        // rendered earlier, and the music to have its clip before the cue below is heard. A much
        // longer button sound would break this check.
        if (!music.clip()) EXPECT_EQ(peak(out), 0.0f) << "frame " << frames << ": nothing plays before the music";
        else musicHeard = musicHeard || peak(out) > 0.001f;
        // Catches the longest clip between slices, once. The cue must carry on from the finished
        // part: the frame count matches a whole load, and the decode counter rises by one because
        // a clip counts when it is complete.
        if (cache.PartlyDecoded(longest) && !cuedMidway) {
            cuedMidway = true;
            const int64_t done = cache.decodes();
            AudioSource* cue = Sfx::Play(SfxID::LevelCompleted);
            ASSERT_NE(cue, nullptr);
            EXPECT_EQ(cue->clip()->frames(), AudioClip::Load(longest)->frames());
            EXPECT_EQ(cache.decodes(), done + 1) << "the cue finishes the clip under way";
            EXPECT_FALSE(cache.PartlyDecoded(longest));
        }
    }
    EXPECT_TRUE(cuedMidway) << "the longest effect spans frames";
    // Shows that the work was spread out: on average fewer than four clips may finish per frame.
    // With 24 files, for example, more than 6 frames are needed.
    EXPECT_GT(frames, int(distinct.size()) / 4);
    EXPECT_EQ(cache.decodes() - before, int64_t(distinct.size())) << "every clip decoded once";
    EXPECT_TRUE(music.isPlaying()) << "the music starts once its clip is ready";
    EXPECT_TRUE(musicHeard);
    // Results are ignored because some cues may be dropped; what matters is that the decode count
    // stays put.
    for (SfxID id : kAllSfxIDs) Sfx::Play(id);
    EXPECT_EQ(cache.decodes() - before, int64_t(distinct.size())) << "played cues decode nothing more";
    for (const std::string& path : distinct) {
        // Get returns the clip put together from slices, while Load decodes the file again outside
        // the cache and leaves its counter alone. Samples are compared exactly, so a sample lost
        // or repeated where two slices meet would show.
        const AudioClipPtr sliced = cache.Get(path), whole = AudioClip::Load(path);
        ASSERT_EQ(sliced->frames(), whole->frames()) << path;
        EXPECT_EQ(sliced->channels(), whole->channels()) << path;
        EXPECT_EQ(sliced->streamed(), whole->streamed()) << path;
        EXPECT_TRUE(sliced->Samples() == whole->Samples()) << path;
    }
    EXPECT_EQ(cache.decodes() - before, int64_t(distinct.size()));
    engine.DestroyAll();
    cache.Clear();
}

// Rows are numbered from 0 in the messages. Rows 1 and 3 are rejected, so the results hold file
// rows 0 and 2. A clip that cannot be found is logged but does not cost the row its place.
TEST_F(SfxTest, SoundTableErrorsNameTheFileAndRowAndSkipOnlyBadRows) {
    const auto dir = sq::testing::ProcessTempPath("squish_sound_table");
    std::filesystem::create_directories(dir);
    const auto path = dir / "sounds.json";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before LoadSoundTable opens it.
    std::ofstream(path) << R"({"sounds": [
        {"sfxID": "Button", "clips": ["nowhere.wav"], "volume": 0.5},
        {"sfxID": "Nope", "clips": []},
        {"sfxID": 7, "clips": [], "pitchStart": 0.9, "pitchEnd": 1.1, "vibrate": true},
        {"sfxID": "Error", "volume": "loud"}
    ]})";
    LogCapture log;
    const auto rows = LoadSoundTable(path, dir);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].ToString(), "Button");
    EXPECT_EQ(rows[0].volume, 0.5f);
    ASSERT_EQ(rows[0].clips.size(), 1u);
    EXPECT_TRUE(rows[0].clips[0]->empty()) << "a missing clip plays as silence";
    // The third row gives its identifier as the number 7 instead of a name; both forms are
    // accepted.
    EXPECT_EQ(rows[1].sfxID, SfxID::TargetLocked);
    EXPECT_TRUE(rows[1].vibrate);
    EXPECT_FLOAT_EQ(rows[1].pitchEnd, 1.1f);
    EXPECT_TRUE(log.Contains((dir / "nowhere.wav").string(), LogLevel::Error));
    EXPECT_TRUE(log.Contains(path.string() + ", row 1: unknown sfxID \"Nope\"", LogLevel::Error));
    EXPECT_TRUE(log.Contains(path.string() + ", row 3 (Error): volume must be a number", LogLevel::Error));
    // Drops the messages of the first load, so the single line expected below belongs to the
    // broken file alone.
    log.Clear();
    std::ofstream(path) << "{ not json";
    EXPECT_TRUE(LoadSoundTable(path, dir).empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find(path.string()), std::string::npos) << log.lines()[0].text;
    std::filesystem::remove_all(dir);
}

// Sound tables can refer to identifiers by number, so the values are part of the file format and
// renumbering would change what existing rows play. Gaps must map to no identifier rather than to
// a neighbour.
TEST(SfxIDNames, NamesRoundTripAndUnassignedValuesHaveNone) {
    for (SfxID id : kAllSfxIDs) {
        ASSERT_FALSE(SfxIDName(id).empty()) << int(id);
        EXPECT_EQ(SfxIDFromName(SfxIDName(id)), id);
        EXPECT_EQ(SfxIDFromValue(int64_t(id)), id);
    }
    EXPECT_EQ(SfxIDFromValue(1), std::nullopt);
    EXPECT_EQ(SfxIDFromValue(2), std::nullopt);
    EXPECT_EQ(SfxIDFromValue(21), std::nullopt);
    EXPECT_EQ(int(SfxID::ErrorTooManyObjects), 20);
}

// Keeps the engine last for the same reason as the effect fixture: its sources must go before the
// mixer they play on.
class BgmTest : public ::testing::Test {
protected:
    AudioMixer mixer;
    AudioSystem::Scope scope{&mixer};
    Engine engine;
};

// Muting works on the mixer group's level and leaves the source running. Position is followed
// throughout: 1.0 s, then 0.1 s rendered and 1.9 s advanced make 3.0 s, and the last render makes
// 3.1 s. The clip lasts 4 s, so it does not loop and wrap the position.
TEST_F(BgmTest, MuteSilencesAtOnceAndUnmuteResumesWhereTheMusicHasGot) {
    std::vector<float> saw(size_t(4 * kMixRate));
    // A sawtooth rising from 0 to just under 0.3 every 480 samples. Any tenth of a second holds
    // several peaks, so the level measured does not depend on where playback stands.
    for (size_t i = 0; i < saw.size(); ++i) saw[i] = 0.3f * float(i % 480) / 480.0f;
    AudioClipPtr music = AudioClip::FromSamples("music", 1, kMixRate, saw);
    engine.templates().Register({"Bgm", [music](SceneObject& root) {
                                     auto* source = root.AddBehaviour<AudioSourceBehaviour>();
                                     source->source().SetClip(music);
                                     source->source().SetLoop(true);
                                     source->playWhenActivated = true;
                                     root.AddBehaviour<Bgm>();
                                 }});
    Bgm* bgm = Bgm::Instance();
    ASSERT_NE(bgm, nullptr);
    ASSERT_NE(bgm->audioSource, nullptr);
    AudioSource& source = bgm->audioSource->source();
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(source.outputAudioMixerGroup(), bgm->audioMixerGroup);
    mixer.AdvanceFrame(1.0);

    ASSERT_TRUE(bgm->audioMixerGroup->audioMixer()->SetFloat("MusicAttenuation", -100));
    std::vector<float> out(size_t(kMixRate / 10) * 2);
    mixer.Render(out.data(), kMixRate / 10);
    // Peak from the given frame to the end of the buffer, leaving out the ramp before it. Samples
    // are interleaved stereo, hence the doubled index. The buffer is captured by reference, so the
    // same lambda measures the second render too.
    const auto loudAfter = [&](int frame) {
        float p = 0;
        for (size_t i = size_t(frame) * 2; i < out.size(); ++i) p = std::max(p, std::fabs(out[i]));
        return p;
    };
    EXPECT_EQ(loudAfter(AudioMixer::kGroupRampFrames), 0.0f) << "silent within the ramp";
    mixer.AdvanceFrame(1.9);
    EXPECT_TRUE(source.isPlaying()) << "muting never stops the source";
    EXPECT_NEAR(source.time(), 3.0, 1e-3);

    bgm->audioMixerGroup->audioMixer()->SetFloat("MusicAttenuation", 0);
    mixer.Render(out.data(), kMixRate / 10);
    // Close to the sawtooth's peak of 0.3, so a level only partly restored would fail.
    EXPECT_GT(loudAfter(AudioMixer::kGroupRampFrames), 0.25f) << "audible again";
    EXPECT_NEAR(source.time(), 3.1, 1e-3) << "where the music had got to";
}

// The shipped music is decoded on another thread while the game starts: the manager does not wait for it, and
// the music starts by itself once it is ready.
TEST_F(BgmTest, ShippedMusicStartsOnceDecodedWithoutHoldingUpTheFrames) {
    // Without this, music decoded by an earlier test could be ready at once and the wait would not
    // be exercised.
    AudioClipCache::Shared().Clear();
    AudioClipCache::Shared().Preload({AssetPath(Bgm::kMusicClip)});
    engine.templates().Register(Bgm::Template());
    Bgm* bgm = Bgm::Instance();
    ASSERT_NE(bgm, nullptr);
    ASSERT_NE(bgm->audioSource, nullptr);
    AudioSource& source = bgm->audioSource->source();
    HeadlessLoop loop(engine);
    // Decoding takes real time on another thread, so the limit is by the clock and not by frames.
    // If it runs out, the assertion after the loop fails instead of the test hanging.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!source.isPlaying() && std::chrono::steady_clock::now() < limit) {
        loop.Step();
        // Headless frames pass quickly, so the loop offers its processor time to the decoding
        // thread.
        std::this_thread::yield();
    }
    ASSERT_TRUE(source.isPlaying());
    ASSERT_NE(source.clip(), nullptr);
    EXPECT_GE(source.clip()->length(), 60.0);
    EXPECT_TRUE(source.loop());
    AudioClipCache::Shared().Clear();
}

}  // namespace
}  // namespace sq
