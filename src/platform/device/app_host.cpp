// The desktop host of the frame loop.
#include "platform/device/app_host.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/base/log.h"
#include "platform/device/sdl_input.h"
#include "platform/engine/engine.h"
#include "platform/gfx/image.h"
#include "platform/gfx/render_target.h"

namespace sq {
namespace {

std::atomic<bool> g_stopRequested{false};
// Taken while the program is loaded, before main: the start-up figure counts everything up to the first frame.
const std::chrono::steady_clock::time_point g_programStart = std::chrono::steady_clock::now();

void OnSignal(int) { g_stopRequested = true; }

bool SaveFramebuffer(Int2 size, const std::string& path) {
    Image image = ReadFramebuffer(size.x, size.y);
    std::string error;
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (!WritePng(path, image, &error)) {
        Log::Error("could not write screenshot: " + error);
        return false;
    }
    return true;
}

}  // namespace

std::string NextScreenshotPath() {
    namespace fs = std::filesystem;
    fs::path dir;
    if (const char* p = std::getenv("XDG_PICTURES_DIR"); p && *p) {
        dir = p;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        dir = fs::path(home) / "Pictures";
    } else {
        dir = fs::current_path();
    }
    dir /= "Squish";
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (int i = 1; i < 100000; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "squish-%04d.png", i);
        fs::path candidate = dir / name;
        if (!fs::exists(candidate, ec)) return candidate.string();
    }
    return (dir / "squish-overflow.png").string();
}

int RunHost(Engine& engine, const HostConfig& config) {
    if (config.headless) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");

    std::string error;
    WindowOptions wo = config.window;
    if (config.headless) wo.vsync = false;
    std::unique_ptr<Window> window = Window::Create(wo, &error);
    if (!window) {
        Log::Error(error);
        return 1;
    }
    Log::Info("Graphics: " + window->glDescription() + (window->offscreen() ? " (offscreen)" : ""));
    // Below this the HUD's text gets too small to read; 540 high still lets a 960x540 landscape window open.
    if (SDL_Window* w = SDL_GL_GetCurrentWindow(); w && !config.headless) SDL_SetWindowMinimumSize(w, 360, 540);

    if (config.ready) config.ready();
    g_stopRequested = false;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    SdlInput input;
    input.OpenGamepads();
    const double fixed = 1.0 / 60.0;
    uint64_t last = SDL_GetPerformanceCounter();
    const double freq = double(SDL_GetPerformanceFrequency());
    double ran = 0;
    int frames = 0, written = 0, settledFrames = 0;
    bool quit = false;
    auto persist = [&] {
        if (config.persist) config.persist();
    };
    const bool canRest = config.atRest && config.setDrawing && !config.headless && !config.fixedStep &&
                         config.framesDir.empty() && config.screenshot.empty();
    int restFrames = 0;
    bool resting = false;
    bool restedBefore = false;
    auto setResting = [&](bool on) {
        if (on == resting) return;
        if (on && !restedBefore) Log::Info("At rest: drawing paused until something moves");
        restedBefore = restedBefore || on;
        resting = on;
        restFrames = 0;
        config.setDrawing(!on);
    };
    std::string screenshotPending;
    bool presentedOnce = false;

    while (!quit) {
        SDL_Event e;
        // Woken by an event, wait a moment more so that a burst (a key's press and release) is taken in one go,
        // as a frame boundary would take it.
        if (resting && SDL_WaitEventTimeout(nullptr, config.restWaitMilliseconds)) SDL_Delay(8);
        Int2 winSize = window->size();
        Int2 drawSize = window->drawableSize();
        bool hadEvents = false;
        while (SDL_PollEvent(&e)) {
            hadEvents = true;
            switch (e.type) {
                case SDL_QUIT: quit = true; break;
                case SDL_APP_WILLENTERBACKGROUND:
                case SDL_APP_DIDENTERBACKGROUND: persist(); break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN)
                        persist();
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
                    break;
                case SDL_KEYDOWN:
                    if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) window->ToggleFullscreen();
                    // Taken once the next frame is drawn: while resting the back buffer holds nothing.
                    if (e.key.keysym.sym == SDLK_F12 && !e.key.repeat) screenshotPending = NextScreenshotPath();
                    break;
                default: break;
            }
            input.Handle(e, engine.input(), winSize, drawSize, engine.realTime());
        }
        if (g_stopRequested) quit = true;
        if (quit) break;
        if (canRest && (hadEvents || engine.input().HasPendingEvents())) setResting(false);
        input.UpdateAxes(engine.input());
        engine.input().SetScreenSize(drawSize.x, drawSize.y);

        uint64_t now = SDL_GetPerformanceCounter();
        double delta = double(now - last) / freq;
        last = now;
        if (config.fixedStep) delta = fixed;
        if (delta > 0.1) delta = 0.1;  // a stall (debugger, window drag) must not fast-forward the game
        engine.Frame(delta);
        ++frames;
        ran += delta;
        const bool drawn = !resting;
        if (canRest) {
            if (!config.atRest()) {
                setResting(false);
            } else if (!resting && ++restFrames >= config.restAfterFrames) {
                setResting(true);
            }
        }
        if (drawn && !screenshotPending.empty()) {
            if (SaveFramebuffer(drawSize, screenshotPending)) Log::Info("Screenshot saved to " + screenshotPending);
            screenshotPending.clear();
        }

        if (!config.framesDir.empty() && frames % config.framesEvery == 0) {
            char name[32];
            std::snprintf(name, sizeof(name), "frame-%05d.png", frames);
            if (SaveFramebuffer(drawSize, (std::filesystem::path(config.framesDir) / name).string())) ++written;
        }
        if (!config.screenshot.empty()) {
            bool settled = !config.settled || config.settled();
            settledFrames = settled ? settledFrames + 1 : 0;
            // A few quiet frames in a row, or a generous limit, then the picture.
            if (settledFrames >= 10 || ran > 20.0) {
                if (!SaveFramebuffer(drawSize, config.screenshot)) {
                    persist();
                    engine.DestroyAll();
                    engine.Frame(0);
                    if (config.shutdown) config.shutdown();
                    return 1;
                }
                Log::Info("Screenshot written to " + config.screenshot);
                break;
            }
        }
        if (drawn) {
            window->Present();
            if (!presentedOnce) {
                presentedOnce = true;
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                      g_programStart);
                Log::Info("First frame presented after " + std::to_string(ms.count()) + " ms");
            }
        }
        if (config.maxSeconds > 0 && ran >= config.maxSeconds) break;
    }
    persist();
    if (config.log) {
        char line[160];
        std::snprintf(line, sizeof(line), "Ran %d frames (%.1f s of game time)%s", frames, ran,
                      written ? (", wrote " + std::to_string(written) + " PNG frames to " + config.framesDir).c_str() : "");
        config.log(line);
    }
    engine.DestroyAll();
    engine.Frame(0);  // frees what was destroyed while the context still exists
    if (config.shutdown) config.shutdown();
    return 0;
}

}  // namespace sq
