// The game window and its GL context: GL ES 3.0 first, desktop GL 3.3 core as the fallback.
// With SDL_VIDEODRIVER=offscreen there is no display but still a real context (for tests and screenshots).
#pragma once
#include <memory>
#include <string>

#include "platform/base/math.h"

struct SDL_Window;

namespace sq {

enum class GlApi : int32_t { Auto = 0, Gles = 1, Desktop = 2 };

struct WindowOptions {
    std::string title = "Squish";
    int width = 540;  // portrait by default
    int height = 960;
    bool fullscreen = false;
    bool resizable = true;
    bool vsync = true;
    bool hidden = false;
    int samples = 4;  // multisampling of what the window shows, dropped if unavailable
    GlApi api = GlApi::Auto;
};

class Window {
public:
    // On failure returns null and error is one line naming every context that was tried.
    static std::unique_ptr<Window> Create(const WindowOptions& options, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    Int2 size() const;          // in screen points
    Int2 drawableSize() const;  // in pixels (larger than size() on high-DPI screens)
    bool offscreen() const { return offscreen_; }
    bool desktopGl() const { return desktop_; }
    const std::string& glDescription() const { return description_; }  // "OpenGL ES 3.0 (vendor, renderer)"

    bool fullscreen() const;
    void SetFullscreen(bool on);
    void ToggleFullscreen() { SetFullscreen(!fullscreen()); }
    void SetTitle(const std::string& title);
    // Before drawing a frame: makes the multisampled buffers after the first frame and again when the size
    // changes. True when it just made them, so the frame is drawn even if nothing moved.
    bool BeginFrame();
    void Present();
    int samples() const { return fboSamples_; }  // of the buffers drawn into now (0 before they are made)

    SDL_Window* sdl() const { return window_; }

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool offscreen_ = false;
    bool desktop_ = false;
    std::string description_;
    // Multisampling is a framebuffer of our own rather than the window's: a multisampled window costs its
    // first frame a few hundred milliseconds under X, so the first frame is drawn plain and these come after.
    int samplesWanted_ = 0, fboSamples_ = 0;
    bool presented_ = false, fboFailed_ = false, blitChecked_ = false, viaPlainBuffer_ = false;
    int colorFormat_ = 0;  // the multisampled colour buffer's: the window's own, RGB or RGBA
    uint32_t fbo_ = 0, colorRb_ = 0, depthRb_ = 0, resolveFbo_ = 0, resolveRb_ = 0;
    Int2 fboSize_{0, 0};
    void DropFramebuffer();
    bool MakeResolveBuffer(Int2 size);
};

}  // namespace sq
