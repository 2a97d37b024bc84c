// SDL window and GL context creation with fallbacks.
#include "platform/gfx/window.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <SDL.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// A named object, so the pause lasts until the end of the block that uses the macro; a temporary
// would end at its semicolon.
#define SQ_LEAK_CHECK_PAUSE() __lsan::ScopedDisabler leakCheckPause_
#else
#define SQ_LEAK_CHECK_PAUSE() (void)0
#endif

#include "platform/base/log.h"
#include "platform/gfx/gl.h"

namespace sq {
namespace {

// Opens an SDL window with a GL context and, where wanted and possible, has frames drawn into a
// multisampled framebuffer. Create tries the allowed APIs in turn and keeps the first that yields
// a context. After that, BeginFrame builds or resizes the framebuffer, and Present resolves it
// into the window's buffer, swaps, and binds it again for the next frame. A nonzero fbo_ means
// multisampling is in use; fboFailed_ ends further tries for the life of the window, and
// viaPlainBuffer_ records that resolving needs an intermediate buffer.
uint32_t g_nextGeneration = 1;

struct Attempt {
    const char* label;
    bool desktop;
};

}  // namespace

// Returns null with the reason in error when the video system or every attempt fails. On success
// the context is current on the calling thread and the window owns both it and the SDL window.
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
    auto add = [&](bool desktop) { attempts.push_back({desktop ? "OpenGL 3.3 core" : "OpenGL ES 3.0", desktop}); };
    // Unless api names one of the two, both are tried, GL ES first.
    if (options.api != GlApi::Desktop) add(false);
    if (options.api != GlApi::Gles) add(true);

    std::string tried;
    for (const Attempt& a : attempts) {
        // SDL reads these attributes while creating the window and context, so they are set before
        // either and cleared of the previous attempt's values. For the same reason each attempt
        // makes its own window.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.desktop ? SDL_GL_CONTEXT_PROFILE_CORE : SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.desktop ? 3 : 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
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
            if (!tried.empty()) tried += "; ";
            // Collects one reason per attempt, as in "OpenGL ES 3.0: reason; OpenGL 3.3 core:
            // reason".
            tried += std::string(a.label) + ": " + (why.empty() ? "unknown error" : why);
            continue;
        }
        std::unique_ptr<Window> win(new Window());
        win->window_ = w;
        win->context_ = ctx;
        win->offscreen_ = offscreen;
        win->desktop_ = a.desktop;
        win->samplesWanted_ = offscreen ? 0 : options.samples;  // offscreen pictures use multisampled targets
        SDL_GL_MakeCurrent(w, ctx);
        // Each new context gets a number of its own, starting at 1, by which textures notice that
        // their handles belong to an earlier one. The destructor sets 0.
        gl::SetContextGeneration(g_nextGeneration++);
        SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        win->description_ = std::string(version ? version : "?") + " (" + (renderer ? renderer : "?") + ")";
        Log::Info(std::string("GL context: ") + win->description_);
        return win;
    }
    if (error) *error = "Could not create an OpenGL context (tried " + tried + ")";
    // Balances the two SDL_InitSubSystem calls above; after a success the destructor does this
    // instead.
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
}

// The order matters: framebuffers are deleted while the context still exists, the generation is
// cleared before the context goes, and the context goes before its window.
Window::~Window() {
    DropFramebuffer();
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

// In pixels, whereas size() is in screen coordinates: on a high-DPI display an 800x600 window can
// have a 1600x1200 drawable. Framebuffers must use this one.
Int2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

// SDL_WINDOW_FULLSCREEN_DESKTOP contains this bit, so the test also holds for the mode
// SetFullscreen sets.
bool Window::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void Window::SetFullscreen(bool on) { SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void Window::DropFramebuffer() {
    if (fbo_) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const GLuint fbos[] = {fbo_, resolveFbo_};
        // The resolve objects stand last in both arrays, so a smaller count leaves them out when
        // they were not made.
        glDeleteFramebuffers(resolveFbo_ ? 2 : 1, fbos);
        const GLuint rbs[] = {colorRb_, depthRb_, resolveRb_};
        glDeleteRenderbuffers(resolveRb_ ? 3 : 2, rbs);
    }
    fbo_ = colorRb_ = depthRb_ = resolveFbo_ = resolveRb_ = 0;
    fboSamples_ = 0;
    gl::SetScreenFramebuffer(0);
}

// Returns true only when it has just built a new framebuffer; false means either that the present
// one still fits or that drawing goes straight to the window. Needs the context current.
bool Window::BeginFrame() {
    const Int2 size = drawableSize();
    // Nothing is built before the first Present, so the first frame goes directly into the
    // window's buffer. After that a rebuild happens only when the drawable size changes.
    if (samplesWanted_ <= 1 || !presented_ || fboFailed_ || (fbo_ && size == fboSize_)) return false;
    DropFramebuffer();
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const int samples = std::min(samplesWanted_, int(maxSamples));
    if (samples <= 1 || size.x <= 0 || size.y <= 0) {
        // Too few samples is final for this context, but an empty drawable is not: a later frame
        // tries again once it has a size.
        fboFailed_ = samples <= 1;
        return false;
    }
    // The window's own format: a multisampled picture resolves straight into a buffer only of its very format.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint alphaBits = 8;
#if defined(GL_BACK_LEFT)
    const GLenum back = gl::IsDesktop() ? GL_BACK_LEFT : GL_BACK;  // a desktop profile names the left buffer
#else
    const GLenum back = GL_BACK;
#endif
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, back, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alphaBits);
    // Clears any error the query raised. In that case alphaBits keeps its 8 and the format becomes
    // GL_RGBA8.
    while (glGetError() != GL_NO_ERROR) {}
    colorFormat_ = alphaBits > 0 ? GL_RGBA8 : GL_RGB8;
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenRenderbuffers(1, &colorRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GLenum(colorFormat_), size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
    glGenRenderbuffers(1, &depthRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    // Must use the same sample count as the colour buffer, or the framebuffer is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Where the window's buffer took no resolved picture before, resolve into a plain buffer of the same format
    // first, which then copies into the window's with any conversion.
    if (complete && viaPlainBuffer_) complete = MakeResolveBuffer(size);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    if (!complete) {
        DropFramebuffer();
        fboFailed_ = true;
        Log::Warning("Multisampling unavailable: " + std::to_string(samples) + " samples at " +
                     std::to_string(size.x) + "x" + std::to_string(size.y) + " make no complete framebuffer");
        return false;
    }
    fboSize_ = size;
    fboSamples_ = samples;
    gl::SetScreenFramebuffer(fbo_);
    Log::Info("Multisampling: " + std::to_string(samples) + " samples at " + std::to_string(size.x) + "x" +
              std::to_string(size.y));
    return true;
}

// Makes the single-sampled buffer in colorFormat_, so colorFormat_ must be set first. On failure
// the half-made objects stay in their fields, and both callers then free them through
// DropFramebuffer.
bool Window::MakeResolveBuffer(Int2 size) {
    glGenFramebuffers(1, &resolveFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    glGenRenderbuffers(1, &resolveRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GLenum(colorFormat_), size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveRb_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return complete;
}

void Window::Present() {
    if (fbo_) {
        // Resolve into the window's own buffer (the same size, so a plain blit does it): straight into it, unless
        // that failed once, then through the plain buffer.
        const int w = fboSize_.x, h = fboSize_.y;
        // Errors are looked at only until one resolve path has been settled; later frames skip
        // glGetError, which can make the driver wait.
        const bool checking = !blitChecked_;
        if (checking)
            while (glGetError() != GL_NO_ERROR) {}  // only the resolve's own errors count below
        bool failed = false;
        if (!viaPlainBuffer_) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            if (checking && glGetError() != GL_NO_ERROR) {
                // Falls through to the block below, so this same frame still reaches the window by
                // way of the plain buffer. BeginFrame also reads the flag and makes that buffer
                // with every later framebuffer.
                viaPlainBuffer_ = true;
                if (!MakeResolveBuffer(fboSize_)) failed = true;
            } else if (checking) {
                blitChecked_ = true;
                Log::Info("Multisampling: resolved straight into the window's buffer");
            }
        }
        if (viaPlainBuffer_ && !failed) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
            // This blit does the resolve between equal formats; the next one copies single
            // samples, where formats may differ.
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            if (checking) {
                blitChecked_ = true;
                failed = glGetError() != GL_NO_ERROR;
                if (!failed) Log::Info("Multisampling: resolved through a plain buffer into the window's");
            }
        }
        // The window's own buffer has to be bound for the swap, as some platforms present nothing
        // otherwise.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (failed) {
            // Drawn into the window's buffer directly from the next frame on.
            Log::Warning("Multisampling off: the window's buffer took no resolved picture");
            DropFramebuffer();
            // Stops BeginFrame from building the framebuffer again on the next frame.
            fboFailed_ = true;
        }
    }
    // Set on every call, with or without multisampling, and opens the way for BeginFrame to build
    // its framebuffer.
    presented_ = true;
    SDL_GL_SwapWindow(window_);
    // An offscreen surface's swap neither waits nor flushes: without this the driver queues frame after frame
    // and its memory grows without bound (1.5 GB after 20 s of headless play).
    if (offscreen_) glFinish();
    if (fbo_) glBindFramebuffer(GL_FRAMEBUFFER, fbo_);  // the next frame draws into it, whatever draws first
}

}  // namespace sq
