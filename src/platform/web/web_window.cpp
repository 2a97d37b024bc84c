// The page's canvas as the game window, with a WebGL 2 context (GL ES 3.0).
#include <emscripten/html5.h>

#include "platform/base/log.h"
#include "platform/gfx/gl.h"
#include "platform/gfx/window.h"

namespace sq {
namespace {

constexpr const char* kCanvas = "#canvas";
// Counts from 1 because ~Window sets generation 0 once its context is going away.
uint32_t g_nextGeneration = 1;

}  // namespace

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string* error) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = false;
    attrs.depth = true;
    attrs.stencil = true;
    // Multisampling is asked for from two samples up; WebGL takes no sample count here, so 4 and 8
    // request the same thing.
    attrs.antialias = options.samples > 1;
    attrs.premultipliedAlpha = false;
    attrs.preserveDrawingBuffer = false;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
    attrs.failIfMajorPerformanceCaveat = false;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(kCanvas, &attrs);
    // A context without multisampling is better than no window, so one more attempt is made
    // without it. The changed attribute also keeps the log line below in step with what was asked
    // for.
    if (ctx <= 0 && attrs.antialias) {
        attrs.antialias = false;
        ctx = emscripten_webgl_create_context(kCanvas, &attrs);
    }
    // Valid handles are positive; zero or a negative value is an error code, which goes into the
    // message.
    if (ctx <= 0) {
        if (error) *error = "Could not create a WebGL 2 context (error " + std::to_string(int(ctx)) + ")";
        return nullptr;
    }
    // The context must be current before glGetString below can answer for it.
    emscripten_webgl_make_context_current(ctx);
    std::unique_ptr<Window> win(new Window());
    // The handle is an integer carried in a pointer-sized member, with no memory behind it. The
    // destructor casts it back the same way and must not free it.
    win->context_ = reinterpret_cast<void*>(static_cast<intptr_t>(ctx));
    gl::SetContextGeneration(g_nextGeneration++);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    win->description_ = std::string(version ? version : "?") + " (" + (renderer ? renderer : "?") + ")";
    Log::Info("GL context: " + win->description_ + (attrs.antialias ? ", multisampled" : ""));
    return win;
}

Window::~Window() {
    gl::SetContextGeneration(0);
    if (context_)
        emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<intptr_t>(context_)));
}

Int2 Window::size() const {
    double w = 0, h = 0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    // The CSS size can be fractional, so adding a half rounds it to the nearest pixel: 360.6
    // becomes 361. These are layout pixels, while drawableSize gives the canvas's own buffer, and
    // the two can differ on dense screens.
    return {int(w + 0.5), int(h + 0.5)};
}

Int2 Window::drawableSize() const {
    int w = 0, h = 0;
    emscripten_get_canvas_element_size(kCanvas, &w, &h);
    return {w, h};
}

bool Window::fullscreen() const {
    EmscriptenFullscreenChangeEvent status;
    // A failed query reads as not fullscreen; status is looked at after success alone, since it
    // starts uninitialised.
    return emscripten_get_fullscreen_status(&status) == EMSCRIPTEN_RESULT_SUCCESS && status.isFullscreen;
}

void Window::SetFullscreen(bool on) {
    if (on) {
        // The page lays the canvas out itself (safe areas included); the browser only hides its own bars.
        emscripten_request_fullscreen("#page", false);
    } else {
        emscripten_exit_fullscreen();
    }
}

void Window::SetTitle(const std::string& title) {
    EM_ASM({ document.title = UTF8ToString($0); }, title.c_str());
}

// The browser shows what was drawn when the animation frame's callback returns.
bool Window::BeginFrame() { return false; }  // the page's canvas multisamples on its own
void Window::Present() {}

}  // namespace sq
