// The game's start-up, shared by the window and the headless runs.
#include "content/game_app.h"

#include <cstdio>

#include <iostream>

#include "audio/bgm.h"
#include "content/autoplay.h"
#include "content/game_content.h"
#include "content/imported_levels.h"
#include "content/rest_probe.h"
#include "content/screens_looks.h"
#include "core/progression/levels.h"
#include "progress/coins_manager.h"
#include "progress/settings.h"
#include "platform/gfx/scene_rendering.h"
#include "platform/ui/ui_renderer.h"
#include "platform/ui/ui_system.h"
#include "audio/sfx.h"
#include "audio/sound_table.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/vibration.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "services/local_analytics_sinks.h"
#include "services/local_rewarded_video.h"
#include "services/rewarded_video_provider.h"
#include "services/service_settings.h"
#include "platform/base/random.h"
#include "platform/device/app_host.h"
#include "platform/device/clipboard.h"
#include "platform/engine/engine.h"
#include "platform/store/data_dir.h"
#include "platform/store/preference_store.h"

namespace sq {
namespace {

// Moves the mixer on with the frame clock when no audio device drives it; survives scene loads.
class AudioClock : public Behaviour {
public:
    void EachFrame() override { AudioSystem::AdvanceFrame(engine().realDeltaTime()); }
};

}  // namespace

int RunGame(const AppOptions& options) {
    if (options.seed) Random::Shared().Seed(*options.seed);
    std::filesystem::path dataDir = options.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(options.dataDir);
    // The store is current before anything reads settings, coins or progress.
    std::unique_ptr<PreferenceStore> store = PreferenceStore::OpenInFolder(dataDir);
    ImportedLevels::SetFolder(dataDir);
    PreferenceStore::SetCurrent(store.get());
    if (options.progress) {
        // Only the player's own progress: the store's settings may hold keys, which are never shown.
        std::cout << "coins " << store->GetInt(CoinsManager::COINS_KEY, 10) << "\n"
                  << "level " << store->GetInt(Levels::kLevelIndexKey, 0) + 1 << "\n"
                  << "reached " << store->GetInt(Levels::kLastLevelIndexKey, 0) + 1 << "\n";
        PreferenceStore::SetCurrent(nullptr);
        return 0;
    }
    if (options.events) {
        size_t n = PrintRecordedEvents(*store, std::cout);
        if (n == 0) std::cout << "No events recorded in " << dataDir.string() << "\n";
        PreferenceStore::SetCurrent(nullptr);
        return 0;
    }

    // The music and the effects are read and decoded on another thread while the window and the menu are made.
    std::vector<std::filesystem::path> clips{AssetPath(Bgm::kMusicClip)};
    for (auto& path : SoundTableClipPaths(AssetPath(Sfx::kSoundTable), AssetPath("audio"))) clips.push_back(path);
    AudioClipCache::Shared().Preload(std::move(clips));
    // So are the menu's sprites.
    screens::PaintSpritesAhead();

    // Audio outlives the engine: sources release their slots into the mixer when destroyed.
    AudioMixer mixer;
    AudioDevice device;
    if (!options.mute && !options.headless && !device.Open(&mixer))
        Log::Info("Audio: " + device.failure() + "; following the frame clock");
    AudioSystem::Install(&mixer);
    SdlVibration vibration;
    VibrationService::Install(&vibration);

    LocalRewardedVideoProvider videos;
    RewardedVideoProvider::SetCurrent(&videos);
    if (options.noAds) ServiceSettings::SetRewardedVideosForcedOff(true);

    SdlClipboard clipboard;
    Clipboard::Install(&clipboard);

    int code = 0;
    {
        Engine engine;
        GameContentOptions content;
        content.levelsFile = options.levelsFile;
        RegisterGameContent(engine, content);
        std::unique_ptr<SceneRenderer> sceneRenderer;
        std::unique_ptr<UISystem> ui;
        std::unique_ptr<UIRenderer> uiRenderer;
        std::unique_ptr<RestProbe> rest;

        HostConfig host;
        host.window.width = options.windowWidth;
        host.window.height = options.windowHeight;
        host.window.fullscreen = options.fullscreen;
        host.headless = options.headless;
        host.framesDir = options.framesDir;
        host.screenshot = options.screenshot;
        host.maxSeconds = options.seconds;
        if (options.headless) {
            host.fixedStep = true;
            if (host.maxSeconds <= 0 && host.screenshot.empty()) host.maxSeconds = 5;
            host.log = [](const std::string& line) { std::printf("%s\n", line.c_str()); };
        }
        host.ready = [&] {
            // Drawn in this order each frame: the 3D scene, then the UI over it.
            sceneRenderer = std::make_unique<SceneRenderer>(engine);
            ui = std::make_unique<UISystem>(engine);
            ui->defaultFont();  // its glyphs are rasterised on other threads while the menu is built
            uiRenderer = std::make_unique<UIRenderer>();
            ui->SetRenderer(uiRenderer.get());
            rest = std::make_unique<RestProbe>(engine, *sceneRenderer, *ui);
            SceneObject* services = engine.CreateObject("Services");
            services->AddBehaviour<AudioClock>();
            services->AddBehaviour<LocalRewardedVideoClock>()->provider = &videos;
            if (options.autoplay) {
                services->AddBehaviour<Autoplay>();
                // The attract mode plays by itself: no tutorial, and nothing about it is stored.
                Settings::Instance().tutorial1Complete = true;
            }
            engine.MarkSurvivesLoad(services);
            // A level past the set's end starts its last level (and unlocks no more than that).
            if (options.level > 0) {
                const Levels* levels = Levels::Instance();
                Levels::SetLevelIndex(levels ? levels->ClampIndex(options.level - 1) : options.level - 1);
            }
            engine.LoadSceneNow(options.level > 0 ? 1 : 0);
        };
        host.atRest = [&] { return rest && rest->AtRest(); };
        host.setDrawing = [&](bool on) {
            if (sceneRenderer) sceneRenderer->SetHeadless(!on);
            if (ui) ui->SetRenderEachFrame(on);
        };
        host.shutdown = [&] {
            rest.reset();
            ui.reset();
            uiRenderer.reset();
            sceneRenderer.reset();
        };
        host.persist = [&] { store->Flush(); };
        host.settled = [&] { return engine.tasks().RunningCount() == 0; };
        code = RunHost(engine, host);
    }
    store->Flush();
    Clipboard::Install(nullptr);
    RewardedVideoProvider::SetCurrent(nullptr);
    VibrationService::Install(nullptr);
    device.Close();
    AudioSystem::Install(nullptr);
    PreferenceStore::SetCurrent(nullptr);
    return code;
}

}  // namespace sq
