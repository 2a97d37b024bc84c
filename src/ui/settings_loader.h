// Placed in a scene: pushes the stored sound, music and vibration switches into the audio system before the
// scene's first frame, the same steps as a switch on the settings screen.
#pragma once
#include "platform/engine/behaviour.h"

namespace sq {

class SettingsLoader : public Behaviour {
public:
    void BeforeFirstFrame() override;
};

}  // namespace sq
