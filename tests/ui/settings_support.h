// A headless world for the settings screen: an in-memory preference store whose writes of "settings.json" are
// counted, the offline mixer, a recording vibration service, Sfx and Bgm from small templates, and a panel
// canvas with its manager. A "restart" keeps only what was flushed.
#pragma once
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_source_behaviour.h"
#include "audio/bgm.h"
#include "audio/sfx.h"
#include "content/game_content.h"
#include "content/screens_settings.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/vibration.h"
#include "platform/base/json.h"
#include "platform/engine/engine.h"
#include "platform/store/memory_backend.h"
#include "platform/store/preference_store.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_system.h"
#include "progress/settings.h"
#include "ui/panel_manager.h"
#include "ui/screens/panel_settings.h"
#include "ui/settings_loader.h"
#include "ui/widgets/toggle_pin.h"

namespace sq::testing {

class RecordingVibration : public VibrationService {
public:
    // Reports success and keeps the length, so a test can tell from the number of calls whether an
    // effect vibrated.
    bool Vibrate(int64_t ms) override {
        calls.push_back(ms);
        return true;
    }
    std::vector<int64_t> calls;
};

// Counts the flushes that carry the settings record.
class CountingBackend final : public PreferenceBackend {
public:
    // The counter belongs to the caller and must outlive the backend. The data is shared, so it
    // stays when the backend goes.
    CountingBackend(std::shared_ptr<MemoryPreferenceData> data, int* settingsWrites)
        : inner_(std::move(data)), settingsWrites_(settingsWrites) {}
    PreferenceLoadResult Load(PreferenceMap& values) override { return inner_.Load(values); }
    bool Write(const PreferenceBatch& batch, std::string& error) override {
        // Batches that don't touch the settings key leave the counter alone. The count goes up
        // before the inner write, so it counts attempts.
        for (const auto& [key, value] : batch.changes)
            if (key == Settings::FILE_NAME) ++*settingsWrites_;
        return inner_.Write(batch, error);
    }
    bool ReadEvents(std::vector<EventRecord>& out, std::string& error) override {
        return inner_.ReadEvents(out, error);
    }
    std::string Describe() const override { return "counting memory"; }

private:
    MemoryPreferenceBackend inner_;
    int* settingsWrites_;
};

// A mono sine at 440 Hz whose peak is about `level`, so a test can tell sound from silence by the
// peak of the mix.
inline AudioClipPtr Tone(const std::string& name, double seconds, float level = 0.3f) {
    std::vector<float> s(size_t(seconds * kMixRate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = level * float(std::sin(2 * M_PI * 440.0 * double(i) / kMixRate));
    return AudioClip::FromSamples(name, 1, kMixRate, std::move(s));
}

// The stored data of one device: survives a SettingsWorld, like the disk survives an app run.
struct Device {
    std::shared_ptr<MemoryPreferenceData> data = std::make_shared<MemoryPreferenceData>();
    // Adds up over all the runs on this device. A test that wants one run's writes has to compare
    // with the value before.
    int settingsWrites = 0;

    // Bypasses the backend, so it doesn't count as a write. Call it before building the world that
    // is to read the text.
    void StoreSettingsText(const std::string& text) { data->values.insert_or_assign(Settings::FILE_NAME, text); }
    // nullopt when there is no entry, and also when the entry holds something other than a string.
    std::optional<std::string> SettingsText() const {
        auto it = data->values.find(Settings::FILE_NAME);
        if (it == data->values.end()) return std::nullopt;
        if (auto* s = std::get_if<std::string>(&it->second)) return *s;
        return std::nullopt;
    }
    // The flushed record, read back as the next run would.
    Settings Flushed() const {
        // Starts from the defaults, which is what comes back when nothing is stored.
        Settings s;
        if (auto text = SettingsText()) Settings::FromJson(*text, s);
        return s;
    }
};

// Keep one alive at a time: it installs a vibration service, a current store and an audio scope,
// and resets the shared settings. The device must outlive it.
class SettingsWorld {
public:
    // One app run on the device: a scene with a settings loader and, unless told not to, the settings panel.
    explicit SettingsWorld(Device& device, bool withPanel = true) : device_(device) {
        // The members are built before this body runs, so the new store is already current when
        // the old record is dropped and the next read comes from this device.
        Settings::ForgetShared();
        VibrationService::Install(&vibration);
        engine.input().SetScreenSize(1080, 1920);
        ui.SetRenderEachFrame(false);
        // The clips come before the templates, whose callbacks capture `this` and read them when
        // they run. The toggle sounds last 0.05 s, so they are over after the 0.2 s a test lets
        // pass.
        toggleOn = Tone("toggle_on", 0.05);
        toggleOff = Tone("toggle_off", 0.05);
        buzz = Tone("buzz", 0.5);
        music = Tone("music", 8.0, 0.25f);
        TemplateStore& t = engine.templates();
        t.Register({"Sfx", [this](SceneObject& root) {
                        auto* sfx = root.AddBehaviour<Sfx>();
                        sfx->maxPlayingSourcesPerClip = 1;
                        sfx->soundTable.clear();
                        auto row = [](SfxID id, AudioClipPtr clip, bool vibrate) {
                            SfxSound r;
                            r.sfxID = id;
                            r.clips = {std::move(clip)};
                            r.vibrate = vibrate;
                            return r;
                        };
                        // Only TargetLocked vibrates, so the toggles' own sounds add no calls to
                        // the recording.
                        sfx->sfxSounds = {row(SfxID::ToggleOn, toggleOn, false), row(SfxID::ToggleOff, toggleOff, false),
                                          row(SfxID::TargetLocked, buzz, true)};
                    }});
        t.Register({"Bgm", [this](SceneObject& root) {
                        auto* source = root.AddBehaviour<AudioSourceBehaviour>();
                        source->source().SetClip(music);
                        source->source().SetLoop(true);
                        source->playWhenActivated = true;
                        root.AddBehaviour<Bgm>()->audioSource = source;
                    }});
        t.Register({"PanelManager", [](SceneObject& root) { root.AddBehaviour<PanelManager>(); }});
        engine.CreateObject("SettingsLoader")->AddBehaviour<SettingsLoader>();
        // Leaves canvas, manager and panel null. Open, Close, Toggle, Pin and Tap must not be used
        // on such a world.
        if (!withPanel) return;
        // The manager and its overlay are set up in one batch, and the settings panel is built
        // only afterwards, under a finished canvas.
        engine.BeginBatch();
        canvas = &UIBuild::Canvas(engine, "Panels Canvas", 20)->object();
        manager = canvas->AddBehaviour<PanelManager>();
        UIImage* dim = UIBuild::Image(*canvas, "Overlay", {0.5f, 0.5f}, {0, 0}, {0, 0}, {0.1f, 0.05f, 0.2f, 0.5f});
        dim->object().GetBehaviour<UIRect>()->Stretch();
        manager->overlay = Handle<UIGroup>(dim->object().AddBehaviour<UIGroup>());
        engine.EndBatch();
        panel = BuildSettingsPanel(*canvas);
    }
    // Destroys the objects first, while the store, mixer and vibration service they may use still
    // exist. The service is a member about to go, so it is uninstalled here too.
    ~SettingsWorld() {
        engine.DestroyAll();
        VibrationService::Install(nullptr);
        Settings::ForgetShared();
    }

    // Returns once the panel is active, which can be before its opening animation ends. A failed
    // ASSERT leaves only this helper, and the calling test runs on.
    void Open() {
        ASSERT_NE(manager->showPanel(content_names::kPanelSettings), nullptr);
        ASSERT_TRUE(loop.RunUntil([&] { return !manager->openPanel() || PanelUp(); }, 120));
    }
    // Waits for the panel's object to be inactive, not just for the request to hide it, since the
    // closing takes some frames.
    void Close() {
        manager->hidePanels();
        ASSERT_TRUE(loop.RunUntil([&] { return !panel->object().activeSelf(); }, 120));
    }
    PreferenceStore& store() { return *store_; }
    // Marks the record's entry in memory: a later Save, even of the same text, replaces the mark.
    void MarkUnsaved() { store_->SetString(Settings::FILE_NAME, kUnsaved); }
    // Looks at the store in memory, not at the device, so it also notices a save that was never
    // flushed.
    bool SavedSinceMark() const { return store_->GetString(Settings::FILE_NAME, "") != kUnsaved; }
    static constexpr const char* kUnsaved = "<not saved since the mark>";
    bool PanelUp() const { return panel->object().activeInHierarchy() && manager->openPanel(); }

    UIToggle* Toggle(const char* name) const {
        SceneObject* o = canvas->FindDescendant(name);
        return o ? o->GetBehaviour<UIToggle>() : nullptr;
    }
    // Searches below the named toggle, because every toggle's pin has the same name.
    UIRect* Pin(const char* name) const {
        SceneObject* o = canvas->FindDescendant(name);
        SceneObject* p = o ? o->FindDescendant(settings_screen::kPin) : nullptr;
        return p ? p->GetBehaviour<UIRect>() : nullptr;
    }
    // A tap on the toggle's centre, as a finger makes it.
    void Tap(const char* name) {
        UIToggle* t = Toggle(name);
        ASSERT_NE(t, nullptr) << name;
        // Updates the layout first, so the tap lands where the toggle is now.
        ui.Refresh();
        const Vec2 p = t->GetBehaviour<UIRect>()->screenRect().center();
        // Down and up share the pointer id, the place and the time, so nothing reads as a drag,
        // and the one step below handles both.
        const double now = engine.realTime();
        engine.input().PushPointer({PointerEventType::Down, 0, p, now});
        engine.input().PushPointer({PointerEventType::Up, 0, p, now});
        loop.Step();
    }

    float Db(const char* parameter) const {
        float v = 12345;
        EXPECT_TRUE(mixer.GetFloat(parameter, &v)) << parameter;
        return v;
    }
    // Peak of the mix over the next `seconds`, after the group ramp.
    float RenderPeak(double seconds) {
        // Rendering also moves the playing sources on by this time. In the music test 1.0 + 0.1 +
        // 1.9 + 0.1 seconds add up to the expected position of 3.1.
        const int frames = int(seconds * kMixRate);
        std::vector<float> out(size_t(frames) * 2);
        mixer.Render(out.data(), frames);
        float peak = 0;
        // The buffer holds two samples per frame, so the ramp's frames are doubled to skip them. A
        // span no longer than the ramp gives 0.
        for (size_t i = size_t(AudioMixer::kGroupRampFrames) * 2; i < out.size(); ++i)
            peak = std::max(peak, std::fabs(out[i]));
        return peak;
    }
    // The pooled source now playing that clip, if any.
    AudioSource* PlayingClip(const AudioClipPtr& clip) const {
        // Without an Sfx the result is null, the same as when the clip isn't playing.
        Sfx* sfx = Sfx::Instance();
        if (!sfx) return nullptr;
        for (AudioSource* s : sfx->audioSources())
            if (s->clip() == clip && s->isPlaying()) return s;
        return nullptr;
    }

private:
    Device& device_;
    // Uses device_, and the scope below uses the store, so these three must stay in this order.
    std::unique_ptr<PreferenceStore> store_ =
        std::make_unique<PreferenceStore>(std::make_unique<CountingBackend>(device_.data, &device_.settingsWrites));
    CurrentPreferenceStoreScope storeScope_{*store_};

public:
    AudioMixer mixer;  // outlives the engine's sources
    AudioSystem::Scope audioScope{&mixer};
    RecordingVibration vibration;
    AudioClipPtr toggleOn, toggleOff, buzz, music;
    // Declared after the mixer, the vibration service and the clips, and before the UI and the
    // loop that refer to it, so destruction runs safely in reverse.
    Engine engine;
    UISystem ui{engine};
    HeadlessLoop loop{engine};
    // These three point to objects the engine owns and are null in a world built without the
    // panel.
    SceneObject* canvas = nullptr;
    PanelManager* manager = nullptr;
    PanelSettings* panel = nullptr;
};

}  // namespace sq::testing
