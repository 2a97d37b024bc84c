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
    int samples = 4;  // multisampling of the window's framebuffer, dropped if unavailable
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
    void Present();

    SDL_Window* sdl() const { return window_; }

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool offscreen_ = false;
    bool desktop_ = false;
    std::string description_;
};

}  // namespace sq
