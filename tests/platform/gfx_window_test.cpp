// The window: the desktop GL fallback and one clear error line when no context can be made.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <filesystem>

#include <epoxy/gl.h>

#include "platform/gfx/image.h"
#include "platform/gfx/shader.h"
#include "platform/gfx/texture.h"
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

// A texture read from a file lets go of its pixels once uploaded: a second context (the first one gone) gets it
// from the file again, at its size; a file that changed size in between is reported, not uploaded. Prints the size
// the driver holds after each context's bind; returns the exit code.
int BindTextureInThreeContexts() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const auto path = std::filesystem::temp_directory_path() / ("sq-texture-" + std::to_string(getpid()) + ".png");
    Image picture(6, 4);
    for (size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = uint8_t(i * 7);
    if (!WritePng(path, picture)) return 2;
    Texture::Options nearest;
    nearest.linear = false;
    nearest.mipmaps = false;
    auto texture = Texture::Load(path, nearest, nullptr);
    if (!texture) return 3;
    WindowOptions o;
    o.hidden = true;
    std::string sizes;
    for (int context = 0; context < 3; ++context) {
        std::string error;
        auto w = Window::Create(o, &error);
        if (!w) return 4;
        if (context == 2 && !WritePng(path, Image(3, 3))) return 5;
        texture->Bind(0);
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        sizes += std::to_string(width) + "x" + std::to_string(height) + " ";
    }
    std::filesystem::remove(path);
    std::fprintf(stderr, "%s\n", sizes.c_str());
    return texture->width() == 6 && texture->height() == 4 ? 0 : 6;
}

TEST(GfxWindowDeathTest, TextureFromAFileIsReadAgainForANewContext) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(BindTextureInThreeContexts()), ::testing::ExitedWithCode(0), "6x4 6x4 0x0 \n");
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
