// The settings screen: each switch saved and flushed at once with all three switches re-applied to the mixers and
// the sound-effect player, the toggles showing the stored switches without saving, muted sources kept playing,
// and the toggles' sounds and sliding pins.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/settings_support.h"
#include "ui/widgets/toggle_sound.h"

namespace sq {
namespace {

using namespace settings_screen;
using testing::Device;
using testing::SettingsWorld;

std::string SettingsText(bool audio, bool music, bool vibration) {
    Settings s;
    s.audio = audio;
    s.music = music;
    s.vibration = vibration;
    return s.ToJson();
}

std::string Flags(const Settings& s) {
    return std::string(s.audio ? "A" : "a") + (s.music ? "M" : "m") + (s.vibration ? "V" : "v");
}

TEST(SettingsPanel, EachSwitchIsFlushedAtOnceAndReappliesAllThree) {
    struct Case {
        const char* stored;  // A/a sound, M/m music, V/v vibration: upper case on
        const char* toggle;
        const char* after;
        float sfxDb, musicDb;
    };
    const Case cases[] = {
        {"AMV", kToggleSound, "aMV", -100, 0},
        {"AmV", kToggleSound, "amV", -100, -100},
        {"aMV", kToggleSound, "AMV", 0, 0},
        {"AMV", kToggleMusic, "AmV", 0, -100},
        {"amv", kToggleMusic, "aMv", -100, 0},
        {"AMV", kToggleVibration, "AMv", 0, 0},
        {"amv", kToggleVibration, "amV", -100, -100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("stored ") + c.stored + ", switching " + c.toggle);
        Device device;
        device.StoreSettingsText(SettingsText(c.stored[0] == 'A', c.stored[1] == 'M', c.stored[2] == 'V'));
        SettingsWorld w(device);
        w.loop.Step();
        w.Open();
        // Knock every output off what the record says, so the switch has to set all three again.
        ASSERT_TRUE(w.mixer.SetFloat("SfxAttenuation", -7));
        ASSERT_TRUE(w.mixer.SetFloat("MusicAttenuation", -7));
        Sfx::Instance()->vibrationEnabled = c.after[2] != 'V';
        const int writesBefore = device.settingsWrites;

        w.Tap(c.toggle);
        EXPECT_EQ(device.settingsWrites, writesBefore + 1) << "saved and flushed once";
        EXPECT_EQ(Flags(device.Flushed()), c.after) << "flushed text " << device.SettingsText().value_or("<none>");
        EXPECT_EQ(Flags(Settings::Instance()), c.after);
        EXPECT_EQ(w.Db("SfxAttenuation"), c.sfxDb);
        EXPECT_EQ(w.Db("MusicAttenuation"), c.musicDb);
        EXPECT_EQ(Sfx::Instance()->vibrationEnabled, c.after[2] == 'V');
    }
}

TEST(SettingsPanel, TogglesShowTheStoredSwitchesAndOpeningSavesNothing) {
    Device device;
    device.StoreSettingsText(SettingsText(true, false, true));
    SettingsWorld w(device);
    w.loop.Step();
    w.MarkUnsaved();
    for (int i = 0; i < 3; ++i) {
        w.Open();
        EXPECT_TRUE(w.Toggle(kToggleSound)->isOn());
        EXPECT_FALSE(w.Toggle(kToggleMusic)->isOn());
        EXPECT_TRUE(w.Toggle(kToggleVibration)->isOn());
        EXPECT_EQ(w.Pin(kToggleMusic)->anchoredPosition().x, -kPinTravel) << "opening " << i;
        EXPECT_EQ(w.Pin(kToggleSound)->anchoredPosition().x, kPinTravel) << "opening " << i;
        EXPECT_EQ(w.PlayingClip(w.toggleOn), nullptr) << "opening switched a toggle audibly";
        EXPECT_EQ(w.PlayingClip(w.toggleOff), nullptr) << "opening switched a toggle audibly";
        w.Close();
    }
    EXPECT_FALSE(w.SavedSinceMark()) << "opening and closing saves nothing";
    w.Open();
    w.Tap(kToggleMusic);
    EXPECT_EQ(device.settingsWrites, 1);
    EXPECT_TRUE(device.Flushed().music);
    // While hidden the handlers are off: a switch then is not saved.
    w.Close();
    w.Toggle(kToggleSound)->SetIsOn(false);
    EXPECT_EQ(device.settingsWrites, 1);
    EXPECT_TRUE(Settings::Instance().audio);
    // The next opening shows the stored switch again, and saves nothing.
    w.MarkUnsaved();
    w.Open();
    EXPECT_TRUE(w.Toggle(kToggleSound)->isOn());
    EXPECT_FALSE(w.SavedSinceMark());
}

TEST(SettingsPanel, SwitchesRoundTripThroughTheStoreAcrossRestarts) {
    Device device;
    {
        SettingsWorld w(device);
        w.loop.Step();
        EXPECT_EQ(Flags(Settings::Instance()), "AMV") << "a fresh install starts with everything on";
        w.Open();
        w.Tap(kToggleSound);
        w.Tap(kToggleVibration);
    }
    {
        SettingsWorld w(device);
        w.loop.Step();
        EXPECT_EQ(Flags(Settings::Instance()), "aMv");
        EXPECT_EQ(w.Db("SfxAttenuation"), -100) << "applied by the loader at start";
        w.Open();
        EXPECT_FALSE(w.Toggle(kToggleSound)->isOn());
        EXPECT_TRUE(w.Toggle(kToggleMusic)->isOn());
        EXPECT_FALSE(w.Toggle(kToggleVibration)->isOn());
        w.Tap(kToggleSound);
        EXPECT_EQ(w.Db("SfxAttenuation"), 0);
    }
    SettingsWorld w(device);
    w.loop.Step();
    EXPECT_EQ(Flags(Settings::Instance()), "AMv");
    // Everything else in the record came through untouched.
    Settings expected;
    expected.vibration = false;
    EXPECT_EQ(device.SettingsText(), expected.ToJson());
}

TEST(SettingsPanel, SoundAndVibrationSwitchOnlyTheirOwnOutput) {
    struct Case {
        const char* toggle;
        bool audible, vibrates;
    };
    for (const Case& c : {Case{kToggleSound, false, true}, Case{kToggleVibration, true, false}}) {
        SCOPED_TRACE(c.toggle);
        Device device;
        device.StoreSettingsText(SettingsText(true, false, true));  // no music in the mix
        SettingsWorld w(device);
        w.loop.Step();
        w.Open();
        w.Tap(c.toggle);
        w.mixer.AdvanceFrame(0.2);  // the toggle's own click is over
        AudioSource* s = Sfx::Play(SfxID::TargetLocked);
        ASSERT_NE(s, nullptr) << "a muted effect still plays";
        EXPECT_EQ(w.RenderPeak(0.1) > 0.1f, c.audible);
        EXPECT_TRUE(s->isPlaying()) << "muting never stops a source";
        EXPECT_EQ(w.vibration.calls.size(), c.vibrates ? 1u : 0u);
    }
}

TEST(SettingsPanel, MusicOffSilencesAtOnceAndOnResumesWhereItHasGot) {
    Device device;
    device.StoreSettingsText(SettingsText(false, true, true));  // effects off, so the toggle's click is silent
    SettingsWorld w(device);
    w.loop.Step();
    AudioSource& music = Bgm::Instance()->audioSource->source();
    ASSERT_TRUE(music.isPlaying());
    w.mixer.AdvanceFrame(1.0);
    w.Open();
    w.Tap(kToggleMusic);
    EXPECT_EQ(w.RenderPeak(0.1), 0.0f) << "silent within the group's ramp";
    w.mixer.AdvanceFrame(1.9);
    EXPECT_TRUE(music.isPlaying()) << "muting never stops the music";
    w.Tap(kToggleMusic);
    EXPECT_GT(w.RenderPeak(0.1), 0.2f) << "audible again";
    EXPECT_NEAR(music.time(), 3.1, 1e-3) << "at the place the music had got to";
}

TEST(SettingsPanel, ToggleSoundPlaysOnAndOffEffects) {
    Device device;
    SettingsWorld w(device);
    w.loop.Step();
    w.Open();
    w.Tap(kToggleVibration);
    EXPECT_NE(w.PlayingClip(w.toggleOff), nullptr) << "switched off";
    EXPECT_EQ(w.PlayingClip(w.toggleOn), nullptr);
    w.mixer.AdvanceFrame(0.3);
    w.Tap(kToggleVibration);
    EXPECT_NE(w.PlayingClip(w.toggleOn), nullptr) << "switched on";

    // The designer may pick other effects.
    UIToggle* bare = w.engine.CreateObject("Bare")->AddBehaviour<UIToggle>();
    auto* sound = bare->object().AddBehaviour<ToggleSound>();
    EXPECT_EQ(sound->sfxID_On, SfxID::ToggleOn);
    EXPECT_EQ(sound->sfxID_Off, SfxID::ToggleOff);
    sound->sfxID_On = SfxID::TargetLocked;
    bare->SetIsOn(true);
    EXPECT_NE(w.PlayingClip(w.buzz), nullptr);
}

// The switches' icons are painted again for a new GL context rather than kept in the atlas.
TEST(SettingsPanel, TheIconsArePaintedAgainNotKept) {
    Device device;
    SettingsWorld w(device);
    w.Open();
    for (const char* icon : {"settings/speaker", "settings/note", "settings/vibration"})
        EXPECT_NE(w.ui.atlas().FindSprite(icon), nullptr) << icon;
    EXPECT_EQ(w.ui.atlas().copiedBytes(), 0u);
}

}  // namespace
}  // namespace sq
