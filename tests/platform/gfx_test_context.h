// One offscreen GL context shared by a test binary's render tests; tests skip when none can be made.
#pragma once
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/gfx/window.h"

namespace sq::testing {

// The context lives until the process ends, so GL objects made by tests never outlive it.
inline Window* GfxTestWindow(std::string* why = nullptr) {
    static std::string error;
    static std::unique_ptr<Window> window = [] {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions o;
        o.width = 64;
        o.height = 64;
        o.hidden = true;
        o.vsync = false;
        o.samples = 0;
        return Window::Create(o, &error);
    }();
    if (why) *why = error;
    return window.get();
}

}  // namespace sq::testing

#define SQ_REQUIRE_GL()                                                                  \
    do {                                                                                 \
        std::string why_;                                                                \
        if (!::sq::testing::GfxTestWindow(&why_)) GTEST_SKIP() << "no GL context: " << why_; \
    } while (0)
