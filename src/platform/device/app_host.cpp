// The desktop host of the frame loop: the SDL window, its events, pausing and the real clock around the shared
// frame step (host_frame.cpp), which the browser host calls too.
#include "platform/device/app_host.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <string>

#include "platform/base/log.h"
#include "platform/device/host_frame.h"
#include "platform/device/sdl_input.h"
#include "platform/engine/engine.h"

namespace sq {
namespace {

std::atomic<bool> g_stopRequested{false};
void OnSignal(int) { g_stopRequested = true; }

// Minimised, hidden, unfocused or sent to the background: the game, its timers and its sound stop until the window
// is back. Fed every window and app event; says when the pause as a whole changes.
class WindowPause {
public:
    // True when this event changed whether the game is paused.
    bool Track(const SDL_Event& e) {
        if (e.type == SDL_APP_WILLENTERBACKGROUND || e.type == SDL_APP_DIDENTERBACKGROUND) background_ = true;
        if (e.type == SDL_APP_DIDENTERFOREGROUND) background_ = false;
        if (e.type == SDL_WINDOWEVENT) switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
                case SDL_WINDOWEVENT_RESTORED: case SDL_WINDOWEVENT_MAXIMIZED: minimised_ = false; break;
                case SDL_WINDOWEVENT_HIDDEN: hidden_ = true; break;
                case SDL_WINDOWEVENT_SHOWN: hidden_ = false; break;
                case SDL_WINDOWEVENT_FOCUS_LOST: unfocused_ = true; break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: unfocused_ = false; break;
                default: break;
            }
        const bool now = paused();
        if (now == was_) return false;
        was_ = now;
        return true;
    }
    bool paused() const { return background_ || minimised_ || hidden_ || unfocused_; }
    const char* reason() const {
        return background_ ? "in the background" : minimised_ ? "window minimised" : hidden_ ? "window hidden"
                                                                                    : "window lost focus";
    }

private:
    bool background_ = false, minimised_ = false, hidden_ = false, unfocused_ = false, was_ = false;
};

// The SDL window, its events and its clock around the shared frame step.
class DesktopHost {
public:
    DesktopHost(Engine& engine, const HostConfig& config)
        : engine_(engine),
          config_(config),
          frame_(engine, config,
                 config.atRest && config.setDrawing && !config.headless && !config.fixedStep &&
                     config.framesDir.empty() && config.screenshot.empty()) {}

    bool Open() {
        if (config_.headless) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");

        std::string error;
        WindowOptions wo = config_.window;
        if (config_.headless) wo.vsync = false;
        window_ = Window::Create(wo, &error);
        if (!window_) {
            Log::Error(error);
            return false;
        }
        Log::Info("Graphics: " + window_->glDescription() + (window_->offscreen() ? " (offscreen)" : ""));
        Log::Info("Start-up: window and context at " + std::to_string(MillisecondsSinceStart()) + " ms");
        KeepReadableMinimum();

        if (config_.ready) config_.ready();
        Log::Info("Start-up: menu built at " + std::to_string(MillisecondsSinceStart()) + " ms");
        g_stopRequested = false;
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        input_.OpenGamepads();
        last_ = SDL_GetPerformanceCounter();
        return true;
    }

    // Below 360 pixels across the short side and 540 along the long one the HUD's text gets too small to read. The
    // HUD turns with the window, so the minimum turns too: a 640x360 or 800x480 landscape window opens as asked.
    void KeepReadableMinimum() {
        const Int2 size = window_->size();
        landscape_ = size.x > size.y;
        if (SDL_Window* w = SDL_GL_GetCurrentWindow(); w && !config_.headless)
            SDL_SetWindowMinimumSize(w, landscape_ ? 540 : 360, landscape_ ? 360 : 540);
    }

    // One frame: wait while resting or paused, take the events, then the frame step and presenting. False once the
    // run is over.
    bool Step() {
        WaitForWork();
        const Int2 drawSize = window_->drawableSize();
        const Pumped events = PumpEvents(drawSize);
        if (events.quit || g_stopRequested) return false;
        if (paused_) {
            last_ = SDL_GetPerformanceCounter();  // the time away is not played on the return
            return true;
        }
        return Advance(events.any, drawSize);
    }

    int Close() {
        input_.CloseGamepads();
        persist();
        if (!failed_) frame_.LogSummary();
        engine_.DestroyAll();
        engine_.Frame(0);  // frees what was destroyed while the context still exists
        if (config_.shutdown) config_.shutdown();
        return failed_ ? 1 : 0;
    }

private:
    // Resting, the host sleeps until an event or the rest timeout; paused, until an event or a quarter second.
    void WaitForWork() {
        // Woken by an event, wait a moment more so that a burst (a key's press and release) is taken in one go,
        // as a frame boundary would take it.
        if (frame_.resting() && SDL_WaitEventTimeout(nullptr, config_.restWaitMilliseconds)) SDL_Delay(8);
        if (paused_) SDL_WaitEventTimeout(nullptr, 250);
    }

    struct Pumped {
        bool any = false;   // events arrived: they wake a resting host
        bool quit = false;  // the window was closed
    };
    // Every waiting SDL event: the host's own (quit, pause, F11 fullscreen, F12 screenshot), then into the
    // engine's input queue with its time.
    Pumped PumpEvents(Int2 drawSize) {
        const Int2 winSize = window_->size();
        if ((winSize.x > winSize.y) != landscape_) KeepReadableMinimum();
        Pumped out;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            out.any = true;
            switch (e.type) {
                case SDL_QUIT: out.quit = true; break;
                case SDL_APP_WILLENTERBACKGROUND:
                case SDL_APP_DIDENTERBACKGROUND:
                case SDL_APP_DIDENTERFOREGROUND:
                case SDL_WINDOWEVENT:
                    if (pause_.Track(e)) SetPaused(pause_.paused());
                    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) out.quit = true;
                    break;
                case SDL_KEYDOWN:
                    if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) window_->ToggleFullscreen();
                    if (e.key.keysym.sym == SDLK_F12 && !e.key.repeat) frame_.RequestScreenshot(NextScreenshotPath());
                    break;
                default: break;
            }
            input_.Handle(e, engine_.input(), winSize, drawSize, engine_.realTime());
        }
        return out;
    }

    // The real time since the last frame, the shared frame step, and presenting what it drew.
    bool Advance(bool hadEvents, Int2 drawSize) {
        input_.UpdateAxes(engine_.input());
        const uint64_t now = SDL_GetPerformanceCounter();
        const double delta = double(now - last_) / freq_;
        last_ = now;
        if (window_->BeginFrame()) hadEvents = true;  // the first multisampled frame is drawn even at rest
        const HostFrame::Outcome out = frame_.Run(delta, hadEvents, drawSize);
        if (out.failed) failed_ = true;
        if (out.present) {
            window_->Present();
            frame_.Presented();
        }
        return !out.stop;
    }

    void persist() {
        if (config_.persist) config_.persist();
    }

    // The pause changed: what must not be lost is flushed and held keys are let go on the way out.
    void SetPaused(bool paused) {
        paused_ = paused;
        if (paused) {
            Log::Info(std::string("Paused: ") + pause_.reason());
            input_.ReleaseAll(engine_.input(), engine_.realTime());
            persist();
        } else {
            Log::Info("Resumed");
        }
        engine_.SetApplicationPaused(paused);
        if (config_.paused) config_.paused(paused);
    }

    Engine& engine_;
    const HostConfig& config_;
    HostFrame frame_;
    std::unique_ptr<Window> window_;
    SdlInput input_;
    uint64_t last_ = 0;
    const double freq_ = double(SDL_GetPerformanceFrequency());
    bool failed_ = false;
    WindowPause pause_;
    bool paused_ = false;
    bool landscape_ = false;  // the orientation the window's minimum size was set for
};

}  // namespace

int RunHost(Engine& engine, const HostConfig& config) {
    DesktopHost host(engine, config);
    if (!host.Open()) return 1;
    while (host.Step()) {
    }
    return host.Close();
}

}  // namespace sq
