// How the board's behaviours ask for a sound effect. The templates point it at the sound-effect player; left
// empty (tools, tests) it stays quiet.
#pragma once
#include <functional>

#include "audio/sfx_id.h"

namespace sq {

using SoundHook = std::function<void(SfxID)>;

inline void PlaySound(const SoundHook& hook, SfxID id) {
    if (hook) hook(id);
}

}  // namespace sq
