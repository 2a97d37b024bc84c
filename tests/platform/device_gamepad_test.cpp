// Gamepads plugged in and out while the game runs, driven through SDL's virtual joysticks: a pad unplugged while
// a direction is held lets it go, and a pad plugged in again steers as the first one did.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/device/sdl_input.h"
#include "platform/engine/input.h"

namespace sq {
namespace {

struct GamepadTest : ::testing::Test {
    void SetUp() override {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    void TearDown() override {
        sdl.CloseGamepads();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
    }
    int Plug() {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        return SDL_JoystickAttachVirtualEx(&d);
    }
    // One frame: SDL's queue into the input queue, then the queue into the frame.
    void Frame() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) sdl.Handle(e, input, {100, 100}, {100, 100}, now);
        input.BeginFrame();
        now += 1.0 / 60.0;
    }
    SDL_Joystick* Pad(int index) { return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index)); }
    bool Pressed(KeyCode k) {
        for (const KeyEvent& e : input.keyEvents())
            if (e.key == k && e.down) return true;
        return false;
    }

    Input input;
    SdlInput sdl;
    double now = 1;
};

TEST_F(GamepadTest, UnpluggedWhileHeldLetsGoAndPluggedInAgainSteers) {
    for (int round = 1; round <= 2; ++round) {
        const int index = Plug();
        ASSERT_GE(index, 0) << SDL_GetError();
        Frame();
        ASSERT_EQ(sdl.gamepadCount(), 1u) << "round " << round << ": opened when plugged in";
        SDL_Joystick* pad = Pad(index);
        ASSERT_NE(pad, nullptr);
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
        Frame();
        EXPECT_TRUE(Pressed(KeyCode::PadRight)) << "round " << round;
        EXPECT_TRUE(input.KeyHeld(KeyCode::PadRight));
        // Pushed past half-way the stick presses too, and a wobble back to 0.4 is not a second press.
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0);
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 30000);  // down
        Frame();
        EXPECT_TRUE(Pressed(KeyCode::PadDown));
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 13000);
        Frame();
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 30000);
        Frame();
        EXPECT_FALSE(Pressed(KeyCode::PadDown)) << "a wobble above 0.3 keeps the press";
        EXPECT_TRUE(input.KeyHeld(KeyCode::PadDown));

        ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
        Frame();
        EXPECT_EQ(sdl.gamepadCount(), 0u) << "round " << round << ": closed when unplugged";
        EXPECT_FALSE(input.KeyHeld(KeyCode::PadDown)) << "round " << round << ": let go with the pad";
    }
}

}  // namespace
}  // namespace sq
