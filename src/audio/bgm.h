// The music player: one source playing the designer's clip through a group whose "MusicAttenuation" the settings
// set. Nothing here starts, stops or fades the music.
#pragma once
#include <string>

#include "core/managers/singleton_component.h"
#include "platform/audio/audio_mixer.h"

namespace sq {

class AudioSourceBehaviour;

class Bgm : public SingletonComponent<Bgm> {
public:
    static constexpr const char* kTypeName = "Bgm";
    static constexpr const char* kMusicClip = "audio/music_calm.ogg";  // under the assets folder

    AudioMixerGroup* audioMixerGroup = nullptr;   // null: the mixer's "Music" group, exposing "MusicAttenuation"
    AudioSourceBehaviour* audioSource = nullptr;  // null: the one on this manager's own object
    float fadeTime = 0.0f;                        // designer-tunable; nothing reads it

    // The manager as the game ships it: assets/audio/music_calm.ogg looping from the start.
    static ObjectTemplate Template();

    // The music is decoded on another thread while the game starts: it begins once decoded, and the first frame
    // never waits for it.
    void EachFrame() override;

protected:
    void OnManagerCreated() override;

private:
    bool waitingForClip_ = false;
};

}  // namespace sq
