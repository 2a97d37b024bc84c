// SDL event translation.
#include "platform/device/sdl_input.h"

#include <SDL.h>

#include "platform/engine/input.h"

namespace sq {
namespace {

// Turns SDL events into pointer, key and text entries on the engine's Input, stamped on the
// engine's clock. The d-pad and the left stick share four direction keys: SetPad keeps a flag for
// each source and sends a key only when the two combined change. Handle should see a frame's
// events before UpdateAxes, which builds the axes from the flags and stick values they leave
// behind. Opened controllers stay in pads_, known by instance id, until they are unplugged or
// CloseGamepads runs.
KeyCode MapKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_LEFT: return KeyCode::Left;
        case SDLK_RIGHT: return KeyCode::Right;
        case SDLK_UP: return KeyCode::Up;
        case SDLK_DOWN: return KeyCode::Down;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Enter;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Escape;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_a: return KeyCode::A;
        case SDLK_d: return KeyCode::D;
        case SDLK_s: return KeyCode::S;
        case SDLK_w: return KeyCode::W;
        case SDLK_y: return KeyCode::Y;
        case SDLK_z: return KeyCode::Z;
        case SDLK_c: return KeyCode::C;
        case SDLK_v: return KeyCode::V;
        case SDLK_e: return KeyCode::E;
        case SDLK_l: return KeyCode::L;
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
        default: return KeyCode::Unknown;
    }
}

float Stick(int16_t v) {
    float f = float(v) / 32767.0f;
    return (f > -0.25f && f < 0.25f) ? 0.0f : (f < -1 ? -1 : f);  // dead zone
}

}  // namespace

void SdlInput::OpenGamepads() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenGamepad(i);
}

void SdlInput::OpenGamepad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    // The device index is only a position in SDL's current list; the instance id stays with the
    // pad while it is connected, and removal events carry it.
    const int32_t id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // SDL also announces the pads present at start-up, which OpenGamepads has opened already.
    for (const Pad& p : pads_)
        if (p.instanceId == id) return;
    if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) pads_.push_back({id, c});
}

void SdlInput::CloseGamepad(int32_t instanceId, Input& input, double now) {
    for (size_t i = 0; i < pads_.size(); ++i)
        if (pads_[i].instanceId == instanceId) {
            SDL_GameControllerClose(pads_[i].controller);
            pads_.erase(pads_.begin() + std::ptrdiff_t(i));
            break;
        }
    // Whatever it held is let go, or a d-pad held while unplugged would walk the jelly for ever.
    stickX_ = stickY_ = 0;
    // SetPad sends a release only for directions that were down.
    for (int d = 0; d < 4; ++d) SetPad(Dir(d), false, false, input, now);
    for (KeyCode k : {KeyCode::GamepadA, KeyCode::GamepadB, KeyCode::GamepadX, KeyCode::GamepadY, KeyCode::Back})
        if (input.KeyHeld(k)) input.PushKey({k, false, false, false, now});
}

void SdlInput::CloseGamepads() {
    for (const Pad& p : pads_) SDL_GameControllerClose(p.controller);
    pads_.clear();
}

void SdlInput::ReleaseAll(Input& input, double now) {
    mouseDown_ = false;
    stickX_ = stickY_ = 0;
    // The flags are cleared directly because ReleaseAllKeys deals with the keys. A flag left set
    // would make SetPad take the next press for no change and send nothing.
    for (int d = 0; d < 4; ++d) dpad_[d] = stick_[d] = false;
    input.ReleaseAllKeys(now);
}

double SdlInput::EventTime(uint32_t sdlTicks, double now) const {
    // The unsigned difference is read as signed, so events before the frame come out negative even
    // when SDL's counter wraps. With frameTicks_ at 5016, an event at 5000 gives -16 and lands at
    // now - 0.016.
    const double t = now + double(int32_t(sdlTicks - frameTicks_)) / 1000.0;
    // A clock that jumped (or an event stamped long ago) is taken as now.
    return t < now - 0.25 || t > now + 0.25 ? now : t;
}

void SdlInput::SetPad(Dir d, bool dpad, bool stick, Input& input, double time) {
    static constexpr KeyCode kKeys[4] = {KeyCode::PadLeft, KeyCode::PadRight, KeyCode::PadUp, KeyCode::PadDown};
    // Read before the flags are overwritten. If the d-pad and the stick both hold left, letting go
    // of the d-pad leaves the key down, and only the second release sends an up.
    const bool was = dpad_[d] || stick_[d];
    dpad_[d] = dpad;
    stick_[d] = stick;
    const bool is = dpad || stick;
    if (is != was) input.PushKey({kKeys[d], is, false, false, time});
}

void SdlInput::Handle(const SDL_Event& e, Input& input, Int2 windowSize, Int2 drawableSize, double frameNow) {
    // SDL's clock is read once for each new frameNow, so all events handled under that value are
    // measured from the same pair of readings.
    if (frameNow != frameNow_) {
        frameNow_ = frameNow;
        frameTicks_ = SDL_GetTicks();
    }
    const double now = EventTime(e.common.timestamp, frameNow);
    float sx = windowSize.x > 0 ? float(drawableSize.x) / float(windowSize.x) : 1.0f;
    float sy = windowSize.y > 0 ? float(drawableSize.y) / float(windowSize.y) : 1.0f;
    // SDL counts y down from the top, the engine up from the bottom. With an 800x600 window and a
    // 1600x1200 drawable, the point (100, 50) becomes (200, 1100).
    auto toScreen = [&](float x, float y) { return Vec2(x * sx, float(drawableSize.y) - y * sy); };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL also makes mouse events out of touches; these are skipped because the finger
            // events below already report them.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = true;
            input.PushPointer({PointerEventType::Down, 0, toScreen(float(e.button.x), float(e.button.y)), now});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = false;
            input.PushPointer({PointerEventType::Up, 0, toScreen(float(e.button.x), float(e.button.y)), now});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            input.PushPointer({PointerEventType::Move, 0, toScreen(float(e.motion.x), float(e.motion.y)), now});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // Touch (and pens that report as touch) come normalised to the window.
            Vec2 p(e.tfinger.x * float(drawableSize.x), (1.0f - e.tfinger.y) * float(drawableSize.y));
            PointerEventType t = e.type == SDL_FINGERDOWN ? PointerEventType::Down
                                 : e.type == SDL_FINGERUP ? PointerEventType::Up
                                                          : PointerEventType::Move;
            // Pointer 0 is the mouse, so fingers start at 1: the low 16 bits of the id plus one
            // give 1 to 65536.
            input.PushPointer({t, int32_t(1 + (e.tfinger.fingerId & 0xffff)), p, now});
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            KeyCode k = MapKey(e.key.keysym.sym);
            if (k == KeyCode::Unknown) break;
            bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
            bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
            // Auto-repeat is dropped, so a held key is one press.
            if (e.type == SDL_KEYDOWN && e.key.repeat) break;
            input.PushKey({k, e.type == SDL_KEYDOWN, shift, ctrl, now});
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            switch (e.cbutton.button) {
                // The stick's flag is passed back unchanged, so a button event alters only the
                // d-pad's half.
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT: SetPad(kLeft, down, stick_[kLeft], input, now); break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: SetPad(kRight, down, stick_[kRight], input, now); break;
                case SDL_CONTROLLER_BUTTON_DPAD_UP: SetPad(kUp, down, stick_[kUp], input, now); break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN: SetPad(kDown, down, stick_[kDown], input, now); break;
                default: {
                    KeyCode k = MapButton(e.cbutton.button);
                    if (k != KeyCode::Unknown) input.PushKey({k, down, false, false, now});
                    // Back goes out as itself and as Escape, so it also works wherever Escape is
                    // handled.
                    if (k == KeyCode::Back) input.PushKey({KeyCode::Escape, down, false, false, now});
                }
            }
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stickX_ = Stick(e.caxis.value);
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stickY_ = -Stick(e.caxis.value);  // up is positive
            else break;
            // The stick presses a d-pad key past 0.5 and lets go below 0.3, so a wobble is not a second press.
            auto pushed = [](float v, bool was) { return was ? v > 0.3f : v > 0.5f; };
            const bool horizontal = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX;
            const float v = horizontal ? stickX_ : stickY_;
            const Dir neg = horizontal ? kLeft : kDown, pos = horizontal ? kRight : kUp;
            // Both directions are updated on each event, because a stick can swing across without
            // stopping in the middle. Going from -0.6 to 0.6, the negative key is released first,
            // then the positive one is pressed.
            SetPad(neg, dpad_[neg], pushed(-v, stick_[neg]), input, now);
            SetPad(pos, dpad_[pos], pushed(v, stick_[pos]), input, now);
            break;
        }
        // SDL puts a device index in the added event but an instance id in the removed one.
        case SDL_CONTROLLERDEVICEADDED: OpenGamepad(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: CloseGamepad(e.cdevice.which, input, now); break;
        case SDL_DROPFILE:
            if (e.drop.file) {
                input.PushText(std::string("file:") + e.drop.file);
                // With SDL 2 the receiver of a drop event owns the path and must free it.
                SDL_free(e.drop.file);
            }
            break;
        default: break;
    }
}

void SdlInput::UpdateAxes(Input& input) {
    // Scancodes name key positions, so WASD movement follows the physical layout, while MapKey
    // goes by the letter.
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    float h = 0, v = 0;
    if (keys[SDL_SCANCODE_RIGHT] || keys[SDL_SCANCODE_D] || dpad_[kRight]) h += 1;
    if (keys[SDL_SCANCODE_LEFT] || keys[SDL_SCANCODE_A] || dpad_[kLeft]) h -= 1;
    if (keys[SDL_SCANCODE_UP] || keys[SDL_SCANCODE_W] || dpad_[kUp]) v += 1;
    if (keys[SDL_SCANCODE_DOWN] || keys[SDL_SCANCODE_S] || dpad_[kDown]) v -= 1;
    // Keys and d-pad win over the stick, which counts only when they sum to 0, as they also do
    // when opposite directions are held together.
    if (h == 0) h = stickX_;
    if (v == 0) v = stickY_;
    input.SetAxis("Horizontal", h);
    input.SetAxis("Vertical", v);
}

}  // namespace sq
