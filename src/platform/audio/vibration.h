// The device vibration service: one vibration of a given length; "unsupported" is an ordinary answer.
#pragma once
#include <cstdint>
#include <memory>

namespace sq {

class VibrationService {
public:
    virtual ~VibrationService() = default;
    // Vibrates once for ms milliseconds. False when this device cannot vibrate.
    virtual bool Vibrate(int64_t ms) = 0;

    // The installed service (a no-op until one is installed); Install(nullptr) restores the no-op.
    static VibrationService& Current();
    static void Install(VibrationService* service);
};

class NoVibration final : public VibrationService {
public:
    bool Vibrate(int64_t) override { return false; }
};

// Gamepad rumble through SDL, else an SDL haptic device. Opens them on first use, as a phone's service would be
// reached once.
class SdlVibration final : public VibrationService {
public:
    SdlVibration() = default;
    ~SdlVibration() override;
    bool Vibrate(int64_t ms) override;

private:
    void Open();
    bool opened_ = false;
    bool ownsSubsystems_ = false;
    void* controller_ = nullptr;
    void* haptic_ = nullptr;
};

// navigator.vibrate, where the browser has it.
class BrowserVibration final : public VibrationService {
public:
    bool Vibrate(int64_t ms) override;
};

// The device's own service, whichever host the game runs in.
#ifdef __EMSCRIPTEN__
using DeviceVibration = BrowserVibration;
#else
using DeviceVibration = SdlVibration;
#endif

}  // namespace sq
