// SDL event translation.
#include "platform/gfx/window_input.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "platform/gfx/window.h"

namespace sq {
namespace {

// Pulls events off the SDL queue and pushes them into the engine's input as pointer and key events
// stamped in seconds. Pump is the main path: it hands each event to Translate, merges the returned
// flags, then lets UpdateAxes sample held keys and pads. Translate leans on the mappers below,
// where Unknown means the press is dropped. Open pads sit in pads_ until they are unplugged or
// this object dies. The window and the input are held by reference, so both must outlive it.
KeyCode MapKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_LEFT: return KeyCode::Left;
        case SDLK_RIGHT: return KeyCode::Right;
        case SDLK_UP: return KeyCode::Up;
        case SDLK_DOWN: return KeyCode::Down;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Enter;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Back;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_a: return KeyCode::A;
        case SDLK_d: return KeyCode::D;
        case SDLK_s: return KeyCode::S;
        case SDLK_w: return KeyCode::W;
        case SDLK_y: return KeyCode::Y;
        case SDLK_z: return KeyCode::Z;
        case SDLK_F11: return KeyCode::F11;
        case SDLK_F12: return KeyCode::F12;
        default: return KeyCode::Unknown;
    }
}

KeyCode MapButton(uint8_t b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return KeyCode::GamepadA;
        case SDL_CONTROLLER_BUTTON_B: return KeyCode::GamepadB;
        case SDL_CONTROLLER_BUTTON_X: return KeyCode::GamepadX;
        case SDL_CONTROLLER_BUTTON_Y: return KeyCode::GamepadY;
        case SDL_CONTROLLER_BUTTON_BACK: return KeyCode::Back;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return KeyCode::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return KeyCode::Right;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return KeyCode::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return KeyCode::Down;
        default: return KeyCode::Unknown;
    }
}

double Seconds(uint32_t ms) { return double(ms) / 1000.0; }

}  // namespace

// The screen size is handed over at once because Translate passes it on only when a size event
// arrives.
WindowInput::WindowInput(Window& window, Input& input) : window_(window), input_(input) {
    const Int2 px = window_.drawableSize();
    input_.SetScreenSize(px.x, px.y);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i))
            if (SDL_GameController* c = SDL_GameControllerOpen(i)) pads_.push_back(c);
}

WindowInput::~WindowInput() {
    for (void* p : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(p));
}

// SDL gives mouse positions in points from the top-left, so this scales to pixels and flips y.
// With a 540x960 window drawn at 1080x1920, (100, 50) becomes (200, 1920 - 100) = (200, 1820). A
// zero window size falls back to a scale of 1 instead of dividing by zero.
Vec2 WindowInput::ToPixels(float x, float y) const {
    const Int2 pts = window_.size(), px = window_.drawableSize();
    const float sx = pts.x > 0 ? float(px.x) / float(pts.x) : 1.0f;
    const float sy = pts.y > 0 ? float(px.y) / float(pts.y) : 1.0f;
    return {x * sx, float(px.y) - y * sy};
}

WindowInput::Result WindowInput::Translate(const SDL_Event& e) {
    Result r;
    switch (e.type) {
        case SDL_QUIT: r.quit = true; break;
        case SDL_WINDOWEVENT:
            // SDL can send both events for one resize; handling both only sets the same size
            // twice.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                const Int2 px = window_.drawableSize();
                input_.SetScreenSize(px.x, px.y);
                r.resized = true;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND: r.background = true; break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL also makes mouse events out of touches. Without this test one finger would
            // arrive twice, as pointer 0 and as a touch.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;  // touches come below
            mouseDown_ = e.type == SDL_MOUSEBUTTONDOWN;
            input_.PushPointer({mouseDown_ ? PointerEventType::Down : PointerEventType::Up, 0,
                                ToPixels(float(e.button.x), float(e.button.y)), Seconds(e.button.timestamp)});
            break;
        case SDL_MOUSEMOTION:
            // Only drags count as moves: hovering with the button up pushes nothing.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            input_.PushPointer({PointerEventType::Move, 0, ToPixels(float(e.motion.x), float(e.motion.y)),
                                Seconds(e.motion.timestamp)});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            const Int2 px = window_.drawableSize();
            const PointerEventType t = e.type == SDL_FINGERDOWN ? PointerEventType::Down
                                       : e.type == SDL_FINGERUP ? PointerEventType::Up
                                                                : PointerEventType::Move;
            // SDL's finger ids are 64-bit and may be 0, so they are folded into 1 to 1000, clear
            // of the mouse's 0. Finger 0 becomes 1 and finger 1002 becomes 3.
            const auto id = int32_t(1 + (uint64_t(e.tfinger.fingerId) % 1000));
            // Touch positions are fractions of the window, so they scale by pixels directly and
            // skip ToPixels. At 1080x1920, (0.5, 0.25) becomes (540, 1440).
            input_.PushPointer({t, id, Vec2(e.tfinger.x * float(px.x), float(px.y) - e.tfinger.y * float(px.y)),
                                Seconds(e.tfinger.timestamp)});
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is skipped, so a held key gives a single press, and F11 can't flicker
            // between modes.
            if (e.key.repeat) break;
            const KeyCode k = MapKey(e.key.keysym.sym);
            if (k == KeyCode::Unknown) break;
            if (k == KeyCode::F11 && e.type == SDL_KEYDOWN) window_.ToggleFullscreen();
            const uint16_t mod = e.key.keysym.mod;
            input_.PushKey({k, e.type == SDL_KEYDOWN, (mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0,
                            Seconds(e.key.timestamp)});
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const KeyCode k = MapButton(e.cbutton.button);
            if (k != KeyCode::Unknown)
                input_.PushKey({k, e.type == SDL_CONTROLLERBUTTONDOWN, false, false, Seconds(e.cbutton.timestamp)});
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) pads_.push_back(c);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (size_t i = 0; i < pads_.size(); ++i) {
                auto* c = static_cast<SDL_GameController*>(pads_[i]);
                // A removal event carries the joystick's instance id, not a device index, so it is
                // compared with the id of each open pad.
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == e.cdevice.which) {
                    SDL_GameControllerClose(c);
                    pads_.erase(pads_.begin() + long(i));
                    // The erase shifts the later pads down, so the loop must stop here; this
                    // leaves the loop, not the switch.
                    break;
                }
            }
            break;
        default: break;
    }
    return r;
}

void WindowInput::UpdateAxes() {
    const uint8_t* keys = SDL_GetKeyboardState(nullptr);
    float h = 0, v = 0;
    if (keys) {
        // Scancodes name physical positions, while MapKey goes by the layout's letters, so the
        // axes keep the WASD shape on other keyboards. Opposite keys cancel to 0, which lets a pad
        // decide below.
        h = float((keys[SDL_SCANCODE_RIGHT] || keys[SDL_SCANCODE_D]) - (keys[SDL_SCANCODE_LEFT] || keys[SDL_SCANCODE_A]));
        v = float((keys[SDL_SCANCODE_UP] || keys[SDL_SCANCODE_W]) - (keys[SDL_SCANCODE_DOWN] || keys[SDL_SCANCODE_S]));
    }
    for (void* p : pads_) {
        auto* c = static_cast<SDL_GameController*>(p);
        auto stick = [&](SDL_GameControllerAxis a) {
            const float x = float(SDL_GameControllerGetAxis(c, a)) / 32767.0f;
            // Dead zone: a raw 8000 is about 0.24 and reads as 0, while 16384 gives about 0.5. The
            // clamp is for -32768, which would land just below -1.
            return std::abs(x) < 0.25f ? 0.0f : std::clamp(x, -1.0f, 1.0f);
        };
        const float dh = float(SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) -
                               SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
        const float dv = float(SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP) -
                               SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN));
        // Each axis is settled separately by the first source that isn't 0: keys, then each pad in
        // turn, its d-pad before its stick.
        if (h == 0) h = dh != 0 ? dh : stick(SDL_CONTROLLER_AXIS_LEFTX);
        if (v == 0) v = dv != 0 ? dv : -stick(SDL_CONTROLLER_AXIS_LEFTY);  // stick y grows downward
    }
    input_.SetAxis("Horizontal", h);
    input_.SetAxis("Vertical", v);
}

WindowInput::Result WindowInput::Pump() {
    Result total;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        const Result r = Translate(e);
        // Flags are gathered with OR so that a later event can't wipe out an earlier quit or
        // resize.
        total.quit |= r.quit;
        total.resized |= r.resized;
        total.background |= r.background;
    }
    // Runs after the drain because polling is what refreshes the key and pad state read here.
    UpdateAxes();
    return total;
}

}  // namespace sq
