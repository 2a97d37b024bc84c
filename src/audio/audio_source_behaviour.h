// A scene object's audio source: owns one source of the current mixer for as long as the behaviour lives.
#pragma once
#include <memory>

#include "platform/audio/audio_mixer.h"
#include "platform/engine/behaviour.h"

namespace sq {

class AudioSourceBehaviour : public Behaviour {
public:
    // Takes a source from AudioSystem::Current(), which must outlive this behaviour.
    AudioSourceBehaviour();

    // Designer flag: start the clip whenever the behaviour becomes active.
    bool playWhenActivated = false;

    AudioSource& source() { return *source_; }
    const AudioSource& source() const { return *source_; }

    void OnActivated() override;
    void OnDeactivated() override;  // a deactivated source falls silent

private:
    std::unique_ptr<AudioSource> source_;
};

}  // namespace sq
