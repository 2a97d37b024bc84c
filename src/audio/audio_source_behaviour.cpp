// Audio source behaviour.
#include "audio/audio_source_behaviour.h"

#include "platform/audio/audio_system.h"

namespace sq {

// Creates its source up front, so activation can start it when flagged and not already playing,
// and deactivation stops it.
AudioSourceBehaviour::AudioSourceBehaviour() : source_(AudioSystem::Current().CreateSource()) {}

void AudioSourceBehaviour::OnActivated() {
    if (playWhenActivated && !source_->isPlaying()) source_->Play();
}

void AudioSourceBehaviour::OnDeactivated() { source_->Stop(); }

}  // namespace sq
