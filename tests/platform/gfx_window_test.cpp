// The window: the desktop GL fallback and one clear error line when no context can be made.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/gfx/shader.h"
#include "platform/gfx_test_context.h"

namespace sq {
namespace {

// Each runs in a fresh process, since a process holds one video system.
TEST(GfxWindowDeathTest, DesktopGlFallbackRunsTheSameShaders) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            WindowOptions o;
            o.hidden = true;
            o.api = GlApi::Desktop;
            std::string error;
            auto w = Window::Create(o, &error);
            if (!w) {
                std::fprintf(stderr, "no desktop context: %s\n", error.c_str());
                std::exit(3);
            }
            ShaderProgram p({"lit", "void main() { SQ_COPY_INSTANCE(); gl_Position = u_ViewProj * i_Model * vec4(a_Position, 1.0); }",
                             "out vec4 o;\nvoid main() { o = _Color; }", {{"_Color", 4}}});
            std::exit(w->desktopGl() && p.Compile(&error) ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(GfxWindowDeathTest, NoVideoGivesOneErrorLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
            std::string error;
            auto w = Window::Create({}, &error);
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(w ? 0 : 1);
        },
        ::testing::ExitedWithCode(1), "^Could not [^\n]+\n$");
}

}  // namespace
}  // namespace sq
