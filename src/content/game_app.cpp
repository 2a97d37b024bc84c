// The game's start-up, shared by the window and the headless runs.
#include "content/game_app.h"

#include <cstdio>

#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/device/app_host.h"
#include "platform/engine/engine.h"
#include "platform/store/data_dir.h"
#include "platform/store/preference_store.h"

namespace sq {
namespace {

// Until the game's scenes are wired: a few spinning objects, so the loop has something to run.
class Spinner : public Behaviour {
public:
    void EachFrame() override {
        object().SetEulerAngles(object().eulerAngles() + Vec3(0, 90.0f * engine().deltaTime(), 0));
    }
};

void RegisterPlaceholderScenes(Engine& engine) {
    engine.RegisterScene({0, "menu", [](Engine& e) {
                              for (int i = 0; i < 8; ++i) e.CreateObject("spinner")->AddBehaviour<Spinner>();
                          }});
}

}  // namespace

int RunGame(const AppOptions& options) {
    if (options.seed) Random::Shared().Seed(*options.seed);
    std::filesystem::path dataDir = options.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(options.dataDir);
    std::unique_ptr<PreferenceStore> store = PreferenceStore::OpenInFolder(dataDir);
    PreferenceStore::SetCurrent(store.get());

    int code = 0;
    {
        Engine engine;
        RegisterPlaceholderScenes(engine);
        engine.LoadSceneNow(0);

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
        host.persist = [&] { store->Flush(); };
        host.settled = [&] { return engine.tasks().RunningCount() == 0; };
        code = RunHost(engine, host);
    }
    store->Flush();
    PreferenceStore::SetCurrent(nullptr);
    return code;
}

}  // namespace sq
