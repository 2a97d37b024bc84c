// The window: context fallbacks, one clear error line, and SDL events turned into the engine's input.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <SDL.h>

#include "platform/gfx/shader.h"
#include "platform/gfx/window_input.h"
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

SDL_Event MouseButton(bool down, int x, int y, uint32_t which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

TEST(GfxWindowInput, PointersAreBottomLeftPixelsAndTouchMiceAreDropped) {
    SQ_REQUIRE_GL();
    Window& w = *testing::GfxTestWindow();
    const Int2 px = w.drawableSize();
    Input input;
    WindowInput wi(w, input);
    wi.Translate(MouseButton(true, 10, 20));
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 12;
    move.motion.y = 21;
    wi.Translate(move);
    wi.Translate(MouseButton(false, 12, 21));
    wi.Translate(MouseButton(true, 5, 5, SDL_TOUCH_MOUSEID));  // the same touch again, as a mouse
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.25f;
    wi.Translate(finger);
    input.BeginFrame();
    const auto& ev = input.pointerEvents();
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0].type, PointerEventType::Down);
    EXPECT_EQ(ev[0].position, Vec2(10, float(px.y) - 20)) << "y grows upward from the bottom";
    EXPECT_EQ(ev[1].type, PointerEventType::Move);
    EXPECT_EQ(ev[2].type, PointerEventType::Up);
    EXPECT_EQ(ev[3].pointerId, 1 + 0) << "touches are pointers 1 and up";
    EXPECT_EQ(ev[3].position, Vec2(0.25f * float(px.x), 0.75f * float(px.y)));
}

TEST(GfxWindowInput, EscapeAndGamepadBackAreTheBackAction) {
    SQ_REQUIRE_GL();
    Input input;
    WindowInput wi(*testing::GfxTestWindow(), input);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    wi.Translate(key);
    SDL_Event pad{};
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    pad.cbutton.button = SDL_CONTROLLER_BUTTON_BACK;
    wi.Translate(pad);
    key.key.keysym.sym = SDLK_a;
    key.key.repeat = 1;  // held-key repeats are not new presses
    wi.Translate(key);
    input.BeginFrame();
    ASSERT_EQ(input.keyEvents().size(), 2u);
    EXPECT_EQ(input.keyEvents()[0].key, KeyCode::Back);
    EXPECT_EQ(input.keyEvents()[1].key, KeyCode::Back);
}

}  // namespace
}  // namespace sq
