// The settings loader: the stored switches reach the mixers and the sound-effect player before the first frame of
// its scene, stored text that can't be read runs on the defaults and stays as it is until the player switches
// something, and both of the game's scenes carry a loader and the settings screen.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/play/game.h"
#include "core/progression/levels.h"
#include "platform/base/log.h"
#include "ui/settings_support.h"

namespace sq {
namespace {

using namespace settings_screen;
using testing::CountingBackend;
using testing::Device;
using testing::SettingsWorld;

// Records what the audio outputs held when the frame loop first reached it.
class FirstFrameProbe : public Behaviour {
public:
    // Not owned. Set it before the first loop step, because EachFrame uses it without a null
    // check.
    AudioMixer* mixer = nullptr;
    bool seen = false;
    // The cases expect only 0 or -100, so a 1 left here can't pass for a reading.
    float sfxDb = 1, musicDb = 1;
    bool vibration = false;
    void EachFrame() override {
        // Keeps the first frame's reading. The later steps of a test must not replace it, or a
        // switch applied late would look as if it had been in time.
        if (seen) return;
        seen = true;
        mixer->GetFloat("SfxAttenuation", &sfxDb);
        mixer->GetFloat("MusicAttenuation", &musicDb);
        if (Sfx* sfx = Sfx::Instance()) vibration = sfx->vibrationEnabled;
    }
};

TEST(SettingsLoader, StoredSwitchesReachTheAudioBeforeTheFirstFrame) {
    struct Case {
        const char* name;
        // nullopt means no entry at all, which is a fresh install. An empty string is an entry
        // that exists but can't be read, and it has to log an error.
        std::optional<std::string> stored;
        float sfxDb, musicDb;
        bool vibration;
        bool error;  // one error naming the entry; the stored text is kept
    };
    // Each switch falls back by itself when only its own member is bad. In the last row "audio" is
    // a string, so sound runs on its default (0 dB) and one error is logged, while "music":false
    // still gives -100.
    const Case cases[] = {
        {"fresh install", std::nullopt, 0, 0, true, false},
        {"all on", R"({"audio":true,"music":true,"vibration":true})", 0, 0, true, false},
        {"sound off", R"({"audio":false,"music":true,"vibration":true})", -100, 0, true, false},
        {"music off", R"({"audio":true,"music":false,"vibration":true})", 0, -100, true, false},
        {"vibration off", R"({"audio":true,"music":true,"vibration":false})", 0, 0, false, false},
        {"all off", R"({"audio":false,"music":false,"vibration":false})", -100, -100, false, false},
        {"empty object", "{}", 0, 0, true, false},
        {"member from another build", R"({"audio":false,"ambience":3})", -100, 0, true, false},
        {"not JSON", R"({"audio":false,)", 0, 0, true, true},
        {"not an object", "[false,false,false]", 0, 0, true, true},
        {"empty text", "", 0, 0, true, true},
        {"wrong type", R"({"audio":"off","music":false})", 0, -100, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device device;
        // Without stored text the key stays absent, so the closing comparison of SettingsText()
        // with c.stored is nullopt against nullopt.
        if (c.stored) device.StoreSettingsText(*c.stored);
        // Declared before the world, so an error logged while the world is being built is counted
        // too.
        LogCapture log;
        // No panel here: the loader alone has to set the outputs, and the world's canvas, manager
        // and panel stay null.
        SettingsWorld w(device, false);
        // Groups left at a value the record never calls for, so the loader has to set both.
        w.mixer.CreateGroup("Sfx")->Expose("SfxAttenuation", -7);
        w.mixer.CreateGroup("Music")->Expose("MusicAttenuation", -7);
        auto* probe = w.engine.CreateObject("Probe")->AddBehaviour<FirstFrameProbe>();
        probe->mixer = &w.mixer;
        w.loop.Step();
        ASSERT_TRUE(probe->seen);
        EXPECT_EQ(probe->sfxDb, c.sfxDb);
        EXPECT_EQ(probe->musicDb, c.musicDb);
        EXPECT_EQ(probe->vibration, c.vibration);
        // Ten more frames give a late save the chance to show up before the writes are counted.
        w.loop.Step(10);
        EXPECT_EQ(device.settingsWrites, 0) << "the loader saves nothing";
        EXPECT_EQ(device.SettingsText(), c.stored) << "stored text left as it was";
        int errors = 0;
        for (const auto& line : log.lines())
            if (line.level == LogLevel::Error) {
                ++errors;
                EXPECT_NE(line.text.find("settings.json"), std::string::npos) << line.text;
            }
        // Exactly one error for each unreadable text, not one per switch or per frame. An empty
        // object or an unknown member is no error.
        EXPECT_EQ(errors, c.error ? 1 : 0);
    }
}

TEST(SettingsLoader, UnreadableTextIsReplacedOnlyByThePlayersFirstSwitch) {
    // The device outlives the worlds below, so each new SettingsWorld acts as a restart on the
    // same stored data.
    Device device;
    // Cut off after a readable "audio":false. The sound toggle must still show on, so nothing is
    // picked out of text that doesn't parse as a whole.
    const std::string broken = R"({"audio":false,"music")";
    device.StoreSettingsText(broken);
    // The second run would reveal a first run that had quietly written defaults over the text.
    for (int run = 0; run < 2; ++run) {
        SettingsWorld w(device);
        w.loop.Step();
        w.Open();
        EXPECT_TRUE(w.Toggle(kToggleSound)->isOn()) << "run " << run << " shows the defaults";
        w.Close();
    }
    EXPECT_EQ(device.SettingsText(), broken) << "starting, opening and closing lose nothing already stored";
    {
        // The block ends this run before the text is compared, so the check sees what a restart
        // would find.
        SettingsWorld w(device);
        w.loop.Step();
        w.Open();
        w.Tap(kToggleMusic);
        EXPECT_EQ(w.Db("MusicAttenuation"), -100);
    }
    // Built from the defaults with only music changed. The sound value in the broken text was
    // false, so this also shows that it was not carried over.
    Settings expected;
    expected.music = false;
    EXPECT_EQ(device.SettingsText(), expected.ToJson()) << "the whole record, defaults and the switch";
}

// The game's own scenes, headless.
class SceneSettings : public ::testing::Test {
protected:
    void SetUp() override {
        // The shared record outlives a single test. It is dropped here so that this one reads its
        // own device, and again in TearDown so that the next one does.
        Settings::ForgetShared();
        Settings start;
        start.audio = false;
        start.tutorial1Complete = true;  // level 1 without its tutorial
        // The text goes straight into the device's data before the store and the scenes exist, so
        // the first scene already starts with sound off.
        device.StoreSettingsText(start.ToJson());
        store = std::make_unique<PreferenceStore>(std::make_unique<CountingBackend>(device.data, &device.settingsWrites));
        // In force before the engine is created, so that whatever the scenes load goes to this
        // test's store.
        scope = std::make_unique<CurrentPreferenceStoreScope>(*store);
        engine = std::make_unique<Engine>();
        ui = std::make_unique<UISystem>(*engine);
        ui->SetRenderEachFrame(false);
        loop = std::make_unique<HeadlessLoop>(*engine);
        engine->input().SetScreenSize(1080, 1920);
        RegisterGameContent(*engine);
    }
    // Takes things down in the reverse of SetUp. The loop and the UI refer to the engine and go
    // first, and the store scope stays until the engine's objects are gone.
    void TearDown() override {
        loop.reset();
        ui.reset();
        engine.reset();
        scope.reset();
        store.reset();
        Settings::ForgetShared();
    }
    // Looks in the active scene before the persistent one and returns the first match, or null if
    // neither has the name.
    SceneObject* Find(const char* name) const {
        for (Scene* s : {engine->activeScene(), engine->persistentScene()})
            if (s)
                for (SceneObject* root : s->roots())
                    if (SceneObject* o = root->FindDescendant(name)) return o;
        return nullptr;
    }
    float Db(const char* parameter) const {
        // No test expects this number, so a failed lookup can't pass for 0 or -100.
        float v = 12345;
        EXPECT_TRUE(mixer.GetFloat(parameter, &v)) << parameter;
        return v;
    }
    std::string OpenPanel() const {
        PanelManager* m = PanelManager::Instance();
        PanelAnimator* a = m ? m->openPanel() : nullptr;
        return a ? a->object().name() : "<none>";
    }

    Device device;
    std::unique_ptr<PreferenceStore> store;
    std::unique_ptr<CurrentPreferenceStoreScope> scope;
    // Declared ahead of the engine, so the mixer and its scope are destroyed after it.
    AudioMixer mixer;
    AudioSystem::Scope audioScope{&mixer};
    std::unique_ptr<Engine> engine;
    std::unique_ptr<UISystem> ui;
    std::unique_ptr<HeadlessLoop> loop;
};

TEST_F(SceneSettings, MenuAndPlaySceneEachApplyTheSwitchesAndOpenTheScreen) {
    struct Step {
        int32_t scene;
        const char* name;
    };
    // The order matters because the record carries over. The menu starts with sound off (-100) and
    // switches it on, so the play scene must start at 0, and there it is switched off again.
    for (Step s : {Step{Game::kMenuScene, "menu"}, Step{Game::kPlayScene, "play"}}) {
        SCOPED_TRACE(s.name);
        // Whatever the last scene left, this scene's own loader sets it again.
        mixer.SetFloat("SfxAttenuation", -7);
        mixer.SetFloat("MusicAttenuation", -7);
        ASSERT_TRUE(engine->LoadSceneNow(s.scene));
        // A new probe for each scene, as a used one has seen set and would record nothing.
        auto* probe = engine->CreateObject("Probe")->AddBehaviour<FirstFrameProbe>();
        probe->mixer = &mixer;
        loop->Step();
        ASSERT_NE(Find("SettingsLoader"), nullptr);
        // Read from the record instead of fixed per step, so the same checks serve both scenes:
        // false in the menu, true in the play scene.
        const bool soundOn = Settings::Instance().audio;
        EXPECT_EQ(probe->sfxDb, soundOn ? 0 : -100);
        EXPECT_EQ(probe->musicDb, 0);
        EXPECT_TRUE(probe->vibration);
        loop->Step(150);  // the play scene's entrance wave

        SceneObject* opener = Find(content_names::kSettingsButton);
        ASSERT_NE(opener, nullptr);
        opener->GetBehaviour<UIButton>()->Press();
        loop->Step(30);
        EXPECT_EQ(OpenPanel(), content_names::kPanelSettings);
        SceneObject* toggle = Find(kToggleSound);
        ASSERT_NE(toggle, nullptr);
        EXPECT_TRUE(toggle->activeInHierarchy());
        EXPECT_EQ(toggle->GetBehaviour<UIToggle>()->isOn(), soundOn);
        // The switch the player makes here is what the next scene starts with.
        toggle->GetBehaviour<UIToggle>()->SetIsOn(!soundOn);
        EXPECT_EQ(Db("SfxAttenuation"), soundOn ? -100 : 0);
        // Flushed() reads the device's data, so a switch held only in memory would fail here.
        EXPECT_EQ(device.Flushed().audio, !soundOn);
        Find(kCloseButton)->GetBehaviour<UIButton>()->Press();
        loop->Step(30);
        EXPECT_EQ(OpenPanel(), "<none>");
        // The manager having no open panel is not enough: the panel's own object must have been
        // switched off as well.
        EXPECT_FALSE(Find(content_names::kPanelSettings)->activeSelf());
    }
}

}  // namespace
}  // namespace sq
