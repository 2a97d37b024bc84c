// The game's start-up, shared by the window and the headless runs.
#include "content/game_app.h"

#include <algorithm>
#include <cstdio>

#include <iostream>

#include "audio/bgm.h"
#include "content/autoplay.h"
#include "content/core_assets.h"
#include "content/daily_play.h"
#include "content/game_content.h"
#include "content/imported_levels.h"
#include "content/rest_probe.h"
#include "content/screens_looks.h"
#include "content/store_in_use.h"
#include "core/level/level_file.h"
#include "core/progression/levels.h"
#include "progress/coins_manager.h"
#include "progress/daily_results.h"
#include "progress/economy.h"
#include "progress/settings.h"
#include "platform/gfx/program_cache.h"
#include "platform/gfx/scene_rendering.h"
#include "platform/ui/ui_font.h"
#include "platform/ui/ui_renderer.h"
#include "platform/ui/ui_system.h"
#include "audio/sfx.h"
#include "audio/sound_table.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/vibration.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/version.h"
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

// The level set to play and whose progress it keeps: the shipped set under its own keys, another file's set
// under keys named by its LevelSetId (the shipped set's id when the file holds the same boards).
struct ChosenLevels {
    std::shared_ptr<const LevelSet> set;  // null: the shipped set, loaded by the content
    std::string progressId;
    std::string error;
};

ChosenLevels ChooseLevels(const std::string& file) {
    ChosenLevels out;
    if (file.empty()) {
        // A broken shipped file is the content's to replace with its built-in boards (and say so).
        if (LoadResult shipped = LoadLevelFile(AssetPath("levels/levels.json")); shipped.ok() && !shipped.set->levels.empty())
            out.set = std::make_shared<LevelSet>(std::move(*shipped.set));
        return out;
    }
    LoadResult r = LoadLevelFile(file);
    if (!r.ok()) {
        for (size_t i = 0; i < r.errors.size() && i < 5; ++i) out.error += (i ? "\n" : "") + r.errors[i];
        if (r.errors.size() > 5) out.error += "\n(" + std::to_string(r.errors.size() - 5) + " more)";
        return out;
    }
    if (r.set->levels.empty()) {
        out.error = file + ": no level found in it";
        return out;
    }
    out.progressId = LevelSetId(*r.set);
    LoadResult shipped = LoadLevelFile(AssetPath("levels/levels.json"));
    if (shipped.ok() && LevelSetId(*shipped.set) == out.progressId) out.progressId.clear();
    // Listed among the collections by its title, or by its file's name.
    if (r.set->title.empty()) r.set->title = std::filesystem::path(file).stem().string();
    out.set = std::make_shared<LevelSet>(std::move(*r.set));
    return out;
}

// The stored progress as the player would read it: levels counted from 1, clamped to the set.
void PrintProgress(const PreferenceStore& store, const ChosenLevels& chosen) {
    const int64_t count = chosen.set ? int64_t(chosen.set->levels.size()) : 0;
    auto report = [&](const char* key, int64_t stored, int64_t shown) {
        if (stored != shown)
            std::cerr << "squish: " << store.Backend().Describe() << ": \"" << key << "\" holds " << stored
                      << ", outside the " << count << " levels; shown as " << shown + 1 << "\n";
    };
    const std::string levelKey = Levels::ProgressKey(Levels::kLevelIndexKey);
    const std::string lastKey = Levels::ProgressKey(Levels::kLastLevelIndexKey);
    const int64_t level = store.GetInt(levelKey, 0), last = store.GetInt(lastKey, 0);
    const int64_t levelShown = count > 0 ? std::clamp<int64_t>(level, 0, count - 1) : std::max<int64_t>(level, 0);
    // "reached" may equal the count: every level finished.
    const int64_t lastShown = count > 0 ? std::clamp<int64_t>(last, 0, count) : std::max<int64_t>(last, 0);
    report(levelKey.c_str(), level, levelShown);
    report(lastKey.c_str(), last, lastShown);
    // Only the player's own progress: the store's settings may hold keys, which are never shown.
    std::cout << "coins " << Economy::Balance() << "\n";
    if (Economy::Owed() > 0) std::cout << "owed " << Economy::Owed() << "\n";
    std::cout << "level " << levelShown + 1 << "\n"
              << "reached " << std::min(lastShown + 1, std::max<int64_t>(count, 1)) << "\n";
    if (const DailyStreak daily = DailyResults::Streak(); daily.lastWonDay != DailyStreak::kNever)
        std::cout << "daily last won " << FormatDate(DateOfDayNumber(daily.lastWonDay)) << ", streak " << daily.streak
                  << ", best " << daily.best << "\n";
}

// The run's services in their process-wide slots: put in when made, taken out in the reverse order when it goes,
// the audio device closed before the mixer leaves its slot.
class InstalledServices {
public:
    InstalledServices(AudioMixer& mixer, AudioDevice& device, DeviceVibration& vibration,
                      LocalRewardedVideoProvider& videos, DeviceClipboard& clipboard)
        : device_(device) {
        AudioSystem::Install(&mixer);
        VibrationService::Install(&vibration);
        RewardedVideoProvider::SetCurrent(&videos);
        Clipboard::Install(&clipboard);
    }
    ~InstalledServices() {
        Clipboard::Install(nullptr);
        RewardedVideoProvider::SetCurrent(nullptr);
        VibrationService::Install(nullptr);
        device_.Close();
        AudioSystem::Install(nullptr);
    }
    InstalledServices(const InstalledServices&) = delete;
    InstalledServices& operator=(const InstalledServices&) = delete;

private:
    AudioDevice& device_;
};

// Writes the store once more when the running game has gone (what it saved on the way out included).
struct FlushOnEnd {
    PreferenceStore* store = nullptr;
    ~FlushOnEnd() {
        if (store) store->Flush();
    }
};

// What a running game holds, destroyed in the reverse order of these lines: the running game first, then the
// store's last flush, then the services leave their slots. Audio outlives the engine: sources release their
// slots into the mixer when destroyed.
struct GameSession {
    GameSession(const AppOptions& o, std::unique_ptr<StoreInUse> s) : options(o), storeInUse(std::move(s)) {}
    AppOptions options;
    std::unique_ptr<DataDirLock> lock;  // let go last, after the store's final flush
    std::unique_ptr<StoreInUse> storeInUse;
    PreferenceStore* store = &storeInUse->store();
    AudioMixer mixer;
    AudioDevice device;
    DeviceVibration vibration;
    LocalRewardedVideoProvider videos;
    DeviceClipboard clipboard;
    InstalledServices services{mixer, device, vibration, videos, clipboard};
    FlushOnEnd flush{store};
    struct Running {
        Engine engine;
        GameContentOptions content;
        std::unique_ptr<SceneRenderer> sceneRenderer;
        std::unique_ptr<UISystem> ui;
        std::unique_ptr<UIRenderer> uiRenderer;
        std::unique_ptr<RestProbe> rest;
        HostConfig host;
    };
    std::unique_ptr<Running> running;
};

// The console gets the player's share of the log; the file in the data folder gets all of it, from the first
// line, which names the version.
void StartLog(const AppOptions& options, const std::filesystem::path& dataDir) {
    if (options.verbose) Log::SetConsoleLevel(LogLevel::Debug);
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    std::string error;
    const bool file = Log::OpenFile(dataDir / kLogFileName, &error);
    Log::Info(std::string("Squish ") + AppVersion() + ", data folder " + dataDir.string());
    if (!file) Log::Warning(error + "; the log goes to the console only");
}

}  // namespace

int RunGame(const AppOptions& options) {
    if (options.seed) Random::Shared().Seed(*options.seed);
    std::filesystem::path dataDir = options.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(options.dataDir);
    // The level file first: a file that can't be played is an error, not a quiet switch to other levels.
    ChosenLevels chosen = ChooseLevels(options.levelsFile);
    if (!chosen.error.empty()) {
        std::cerr << "squish: " << chosen.error << "\n";
        return 1;
    }
    if (options.level > 0 && chosen.set && size_t(options.level) > chosen.set->levels.size()) {
        std::cerr << "squish: --level " << options.level << " is past the last level; "
                  << (options.levelsFile.empty() ? std::string("the game has ") : options.levelsFile + " has ")
                  << chosen.set->levels.size() << "\n";
        return 2;
    }
    std::string problem;
    if (!PrepareDataDir(dataDir, &problem)) {
        std::cerr << "squish: " << problem << "\n";
        return 1;
    }
    // One game per data folder: a second one would write the same store from a stale copy. Printing what is
    // stored writes nothing and may run beside a game.
    const bool query = options.progress || options.events;
    std::unique_ptr<DataDirLock> lock = query ? nullptr : DataDirLock::Acquire(dataDir, &problem);
    if (!lock && !query) {
        std::cerr << "squish: " << problem << "\n";
        return 1;
    }
    // Only the folder's holder writes its log.
    if (!query) StartLog(options, dataDir);
    ImportedLevels::SetFolder(dataDir);
    // Linked programs are kept as the driver's binaries: every start after the first links them without compiling.
    if (!query) gl::SetProgramCacheFolder(dataDir / "shader-cache");
    // So are the font's rasterised glyphs.
    if (!query) UIFont::SetCacheFolder(dataDir / "glyph-cache");
    // For the whole run, which may go on after this function returns (the browser's host): the session takes
    // it over below, so this function's way out never lets it go.
    auto inUse = std::make_unique<StoreInUse>(dataDir, chosen.progressId);
    if (options.progress) {
        PrintProgress(inUse->store(), chosen);
        return 0;
    }
    if (options.events) {
        size_t n = PrintRecordedEvents(inUse->store(), std::cout);
        if (n == 0) std::cout << "No events recorded in " << dataDir.string() << "\n";
        return 0;
    }

    if (!CheckAssetsForStart()) {
        inUse.reset();
        Log::CloseFile();
        return 1;
    }

    if (!options.date.empty()) {
        CalendarDate date;
        if (ParseDate(options.date, &date, nullptr)) DailyPlay::SetToday(date);
    }

    // A game killed after a win still owed its reward.
    Economy::PayOwed();

    // The music and the effects are read and decoded on another thread while the window and the menu are made.
    std::vector<std::filesystem::path> clips{AssetPath(Bgm::kMusicClip)};
    for (auto& path : SoundTableClipPaths(AssetPath(Sfx::kSoundTable), AssetPath("audio"))) clips.push_back(path);
    AudioClipCache::Shared().Preload(std::move(clips));
    // So are the menu's sprites.
    screens::PaintSpritesAhead();

    // Held by a plain pointer, never by a local that cleans up: the browser's host leaves this function for the
    // page's event loop while the game goes on, and the way out runs the destructors of what it leaves.
    auto* s = new GameSession(options, std::move(inUse));
    if (!options.mute && !options.headless && !s->device.Open(&s->mixer))
        Log::Warning("Audio: " + s->device.failure() + "; following the frame clock");
    if (options.noAds) ServiceSettings::SetRewardedVideosForcedOff(true);

    s->lock = std::move(lock);
    s->running = std::make_unique<GameSession::Running>();
    GameSession::Running* r = s->running.get();
    r->content.levelsFile = options.levelsFile;
    RegisterGameContent(r->engine, r->content, chosen.set);

    HostConfig& host = r->host;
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
    host.ready = [s, r] {
        const AppOptions& options = s->options;
        Engine& engine = r->engine;
        // Drawn in this order each frame: the 3D scene, then the UI over it.
        r->sceneRenderer = std::make_unique<SceneRenderer>(engine);
        r->ui = std::make_unique<UISystem>(engine);
        r->ui->defaultFont();  // its glyphs are rasterised on other threads while the menu is built
        r->uiRenderer = std::make_unique<UIRenderer>();
        r->ui->SetRenderer(r->uiRenderer.get());
        r->rest = std::make_unique<RestProbe>(engine, *r->sceneRenderer, *r->ui);
        SceneObject* services = engine.CreateObject("Services");
        services->AddBehaviour<AudioClock>();
        services->AddBehaviour<LocalRewardedVideoClock>()->provider = &s->videos;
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
        if (options.daily) DailyPlay::Play();
        engine.LoadSceneNow(options.level > 0 || DailyPlay::Playing() ? 1 : 0);
    };
    host.atRest = [r] { return r->rest && r->rest->AtRest(); };
    host.setDrawing = [r](bool on) {
        if (r->sceneRenderer) r->sceneRenderer->SetHeadless(!on);
        if (r->ui) r->ui->SetRenderEachFrame(on);
    };
    host.shutdown = [r] {
        r->rest.reset();
        r->ui.reset();
        r->uiRenderer.reset();
        r->sceneRenderer.reset();
    };
    host.persist = [s] { s->store->Flush(); };
    host.paused = [s](bool paused) { s->device.SetPaused(paused); };  // the music stops with the game
    host.settled = [r] { return r->engine.tasks().RunningCount() == 0; };
    const int code = RunHost(r->engine, host);

    delete s;
    Log::CloseFile();
    return code;
}

}  // namespace sq
