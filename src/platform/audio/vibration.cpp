// Vibration services: the installed one and the no-op.
#include "platform/audio/vibration.h"

namespace sq {

namespace {
VibrationService* g_current = nullptr;
}

VibrationService& VibrationService::Current() {
    static NoVibration none;
    return g_current ? *g_current : none;
}

void VibrationService::Install(VibrationService* service) { g_current = service; }

}  // namespace sq
