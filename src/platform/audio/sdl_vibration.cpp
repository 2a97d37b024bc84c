// Rumble through SDL: a gamepad's, else a haptic device's.
#include "platform/audio/vibration.h"

#include <SDL.h>

#include <algorithm>

#include "platform/base/log.h"

namespace sq {

// Finds one rumble device on the first Vibrate and keeps it until destruction. Open takes the
// first game controller with rumble and tries haptic device 0 only when there is none, so at most
// one of the two handles is set. The destructor closes that handle before it quits the subsystems
// the handle depends on.
SdlVibration::~SdlVibration() {
    if (controller_) SDL_GameControllerClose(static_cast<SDL_GameController*>(controller_));
    if (haptic_) SDL_HapticClose(static_cast<SDL_Haptic*>(haptic_));
    if (ownsSubsystems_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
}

void SdlVibration::Open() {
    // Set before anything can fail, so a search that finds no device is not repeated on every
    // call.
    opened_ = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) != 0) {
        Log::Info(std::string("Vibration unsupported: ") + SDL_GetError());
        return;
    }
    ownsSubsystems_ = true;
    for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (c && SDL_GameControllerHasRumble(c)) {
            controller_ = c;
        } else if (c) {
            SDL_GameControllerClose(c);
        }
    }
    if (!controller_ && SDL_NumHaptics() > 0) {
        SDL_Haptic* h = SDL_HapticOpen(0);
        if (h && SDL_HapticRumbleSupported(h) && SDL_HapticRumbleInit(h) == 0) {
            haptic_ = h;
        } else if (h) {
            SDL_HapticClose(h);
        }
    }
    if (!controller_ && !haptic_) Log::Info("Vibration unsupported: no rumble device");
}

bool SdlVibration::Vibrate(int64_t ms) {
    if (!opened_) Open();
    // Clamped before the cast to unsigned: -5 becomes 0 rather than a huge length, and 60000
    // becomes 10000.
    const auto length = uint32_t(std::clamp<int64_t>(ms, 0, 10000));
    if (controller_)
        return SDL_GameControllerRumble(static_cast<SDL_GameController*>(controller_), 0xC000, 0xC000, length) == 0;
    if (haptic_) return SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(haptic_), 0.75f, length) == 0;
    return false;
}

}  // namespace sq
