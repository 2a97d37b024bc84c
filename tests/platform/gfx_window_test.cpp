// The window: the desktop GL fallback and one clear error line when no context can be made.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

#include <filesystem>

#include <epoxy/gl.h>

#include "platform/gfx/image.h"
#include "platform/gfx/shader.h"
#include "platform/gfx/texture.h"
#include "platform/gfx_test_context.h"
#include "platform/ui/ui_atlas.h"
#include "platform/ui/ui_draw_list.h"
#include "platform/ui/ui_renderer.h"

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

// A grey picture is held in two channels, a coloured one in four; either samples as its very pixels (texel
// centres drawn one to one into a picture). Prints the channels and whether each matched; returns the exit code.
int SampleGreyAndColouredTextures() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowOptions o;
    o.hidden = true;
    o.samples = 0;
    std::string error;
    auto w = Window::Create(o, &error);
    if (!w) return 2;
    const char* vs = "#version 300 es\nvoid main() { vec2 p = vec2(float((gl_VertexID << 1) & 2), "
                     "float(gl_VertexID & 2)); gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0); }";
    const char* fs = "#version 300 es\nprecision highp float; uniform sampler2D t; out vec4 c; "
                     "void main() { c = texelFetch(t, ivec2(gl_FragCoord.xy), 0); }";
    const GLuint v = glCreateShader(GL_VERTEX_SHADER), f = glCreateShader(GL_FRAGMENT_SHADER), program = glCreateProgram();
    glShaderSource(v, 1, &vs, nullptr);
    glShaderSource(f, 1, &fs, nullptr);
    glCompileShader(v);
    glCompileShader(f);
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    GLuint vao = 0, target = 0, fbo = 0;
    glGenVertexArrays(1, &vao);
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 7, 5, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    std::string report;
    for (const bool grey : {true, false}) {
        Image picture(7, 5);
        for (size_t i = 0; i < picture.pixels.size(); i += 4) {
            const auto k = uint8_t(i * 5);
            picture.pixels[i] = k;
            picture.pixels[i + 1] = grey ? k : uint8_t(k + 60);
            picture.pixels[i + 2] = grey ? k : uint8_t(255 - k);
            picture.pixels[i + 3] = uint8_t(255 - i);
        }
        Texture texture("t", picture, {.linear = false, .mipmaps = false});
        texture.Bind(0);
        glViewport(0, 0, 7, 5);
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "t"), 0);
        glBindVertexArray(vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        Image got(7, 5);
        glReadPixels(0, 0, 7, 5, GL_RGBA, GL_UNSIGNED_BYTE, got.pixels.data());
        report += std::to_string(texture.uploadedChannels()) + (got.pixels == picture.pixels ? " same " : " differs ");
    }
    const bool clean = glGetError() == GL_NO_ERROR;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &target);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
    glDeleteShader(v);
    glDeleteShader(f);
    std::fprintf(stderr, "%s\n", report.c_str());
    return clean ? 0 : 3;
}

TEST(GfxWindowDeathTest, GreyTextureIsHeldInTwoChannelsAndSamplesTheSame) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(SampleGreyAndColouredTextures()), ::testing::ExitedWithCode(0), "2 same 4 same \n");
}

// The atlas texture the renderer last bound, row for row the atlas's picture, transparent below its rows.
bool TextureIsPicture(const UIAtlas& atlas, const UIRenderer& renderer) {
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLuint(texture), 0);
    const int rows = renderer.textureRows();
    Image got(atlas.size(), rows);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, atlas.size(), rows, GL_RGBA, GL_UNSIGNED_BYTE, got.pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    const Image want = atlas.Picture();
    if (rows < want.height) return false;
    const uint8_t zero[4] = {0, 0, 0, 0};
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < atlas.size(); ++col)
            if (std::memcmp(got.At(col, row), row < want.height ? want.At(col, row) : zero, 4) != 0) return false;
    return true;
}

// The UI atlas lets go of its new pixels once the renderer has uploaded them, keeping only what draws each region
// again (a file's name, a painter, a glyph's mask, a copy of a picture handed over bare). Each of three contexts in
// turn (the one before gone, regions added between them) must hold the very picture the atlas would draw. Prints,
// per context, whether the texture matched and the bytes the atlas held after the upload; returns the exit code.
// The texture is as tall as the packed rows: in the first context a tall region makes it grow, once, keeping
// what it held.
int DrawAtlasInThreeContexts() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    UIAtlas atlas(256);
    UIRenderer renderer;
    std::string report;
    size_t kept = 64;  // the white square's mask
    for (int context = 0; context < 3; ++context) {
        std::string error;
        WindowOptions o;
        o.hidden = true;
        o.samples = 0;
        auto w = Window::Create(o, &error);
        if (!w) return 2;
        // A file sprite, a painted one, a glyph-like mask and a bare picture, different in each context.
        if (!atlas.LoadSprite(context == 1 ? "ui/circle.png" : "ui/icon_check.png")) return 3;
        const uint8_t tint = uint8_t(40 + 70 * context);
        atlas.AddSprite("painted" + std::to_string(context), [tint] {
            Image i(9, 5);
            for (size_t k = 0; k < i.pixels.size(); ++k) i.pixels[k] = uint8_t(tint + k);
            return i;
        });
        std::vector<uint8_t> mask(7 * 11);
        for (size_t k = 0; k < mask.size(); ++k) mask[k] = uint8_t(k * 3 + context);
        int x = 0, y = 0;
        if (!atlas.Allocate(7, 11, 1, &x, &y)) return 4;
        atlas.BlitMask(x, y, 7, 11, mask.data(), 1);
        Image bare(4, 3);
        for (size_t k = 0; k < bare.pixels.size(); ++k) bare.pixels[k] = uint8_t(255 - k - context);
        atlas.AddSprite("bare" + std::to_string(context), bare);
        kept += mask.size() + bare.pixels.size();

        UIDrawList list;
        list.AddQuad({{0, 0}, {8, 8}}, {0, 0}, {1, 1}, {1, 1, 1, 1}, UIQuadMode::Sprite);
        renderer.Draw(list, atlas, {64, 64});
        if (!renderer.error().empty()) return 5;
        bool same = TextureIsPicture(atlas, renderer);
        if (context == 0) {
            const int rows = renderer.textureRows();
            if (rows >= atlas.size() || rows < atlas.packedRows()) return 6;
            atlas.AddSprite("tall", [] {
                Image i(20, 200);
                for (size_t k = 0; k < i.pixels.size(); ++k) i.pixels[k] = uint8_t(k * 7);
                return i;
            });
            if (atlas.packedRows() <= rows) return 7;
            renderer.Draw(list, atlas, {64, 64});
            same = same && renderer.regrowths() == 1 && renderer.textureRows() >= atlas.packedRows() &&
                   TextureIsPicture(atlas, renderer);
        }
        report += std::string(same ? "same" : "differs") + (atlas.heldBytes() == kept ? " kept-only " : " more-held ");
    }
    std::fprintf(stderr, "%s\n", report.c_str());
    return 0;
}

TEST(GfxWindowDeathTest, UiAtlasDropsItsPixelsAndIsDrawnAgainForANewContext) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(DrawAtlasInThreeContexts()), ::testing::ExitedWithCode(0),
                "same kept-only same kept-only same kept-only \n");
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
