// SDL window and GL context creation with fallbacks.
#include "platform/gfx/window.h"

#include <cstring>
#include <vector>

#include <SDL.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define SQ_LEAK_CHECK_PAUSE() __lsan::ScopedDisabler leakCheckPause_
#else
#define SQ_LEAK_CHECK_PAUSE() (void)0
#endif

#include "platform/base/log.h"
#include "platform/gfx/gl.h"

namespace sq {
namespace {

uint32_t g_nextGeneration = 1;

struct Attempt {
    const char* label;
    bool desktop;
    int samples;
};

}  // namespace

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string* error) {
    // Mesa's EGL, libepoxy and the driver keep what they make here for the life of the process; the sanitizer
    // build would report it as leaks of every program that opens a window.
    SQ_LEAK_CHECK_PAUSE();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("Could not start the video system: ") + SDL_GetError();
        return nullptr;
    }
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // optional; input works without it
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool offscreen = driver && std::strcmp(driver, "offscreen") == 0;

    std::vector<Attempt> attempts;
    const int samples = offscreen ? 0 : options.samples;  // offscreen pictures use multisampled targets instead
    auto add = [&](bool desktop) {
        const char* label = desktop ? "OpenGL 3.3 core" : "OpenGL ES 3.0";
        if (samples > 1) attempts.push_back({label, desktop, samples});
        attempts.push_back({label, desktop, 0});
    };
    if (options.api != GlApi::Desktop) add(false);
    if (options.api != GlApi::Gles) add(true);

    std::string tried;
    for (const Attempt& a : attempts) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.desktop ? SDL_GL_CONTEXT_PROFILE_CORE : SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.desktop ? 3 : 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.samples > 1 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.samples > 1 ? a.samples : 0);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
        if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
        SDL_Window* w = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         options.width, options.height, flags);
        std::string why;
        SDL_GLContext ctx = nullptr;
        if (!w) {
            why = SDL_GetError();
        } else {
            ctx = SDL_GL_CreateContext(w);
            if (!ctx) why = SDL_GetError();
        }
        if (!ctx) {
            if (w) SDL_DestroyWindow(w);
            if (a.samples > 1) continue;  // the same API without multisampling comes next
            if (!tried.empty()) tried += "; ";
            tried += std::string(a.label) + ": " + (why.empty() ? "unknown error" : why);
            continue;
        }
        std::unique_ptr<Window> win(new Window());
        win->window_ = w;
        win->context_ = ctx;
        win->offscreen_ = offscreen;
        win->desktop_ = a.desktop;
        SDL_GL_MakeCurrent(w, ctx);
        gl::SetContextGeneration(g_nextGeneration++);
        SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        win->description_ = std::string(version ? version : "?") + " (" + (renderer ? renderer : "?") + ")";
        Log::Info(std::string("GL context: ") + win->description_ + (a.samples > 1 ? ", multisampled" : ""));
        return win;
    }
    if (error) *error = "Could not create an OpenGL context (tried " + tried + ")";
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
}

Window::~Window() {
    gl::SetContextGeneration(0);
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Int2 Window::size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

Int2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

bool Window::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void Window::SetFullscreen(bool on) { SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void Window::Present() {
    SDL_GL_SwapWindow(window_);
    // An offscreen surface's swap neither waits nor flushes: without this the driver queues frame after frame
    // and its memory grows without bound (1.5 GB after 20 s of headless play).
    if (offscreen_) glFinish();
}

}  // namespace sq
