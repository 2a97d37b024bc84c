// The sound-effect player: a fixed pool of 2D sources, a random variant and pitch per play, no stacking of one
// clip on itself, and vibration for the sounds marked so.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "audio/sfx_id.h"
#include "audio/sound_table.h"
#include "core/managers/singleton_component.h"
#include "platform/audio/audio_mixer.h"

namespace sq {

class Sfx : public SingletonComponent<Sfx> {
public:
    static constexpr const char* kTypeName = "Sfx";

    float timeSameClipThreshold = 0.25f;   // seconds
    int32_t maxPlayingSourcesPerClip = 5;  // pool size = 19 x this
    int32_t vibrationDuration = 125;       // milliseconds
    bool vibrationEnabled = false;         // set from the settings
    AudioMixerGroup* audioMixerGroup = nullptr;  // null: the mixer's "Sfx" group, exposing "SfxAttenuation"
    std::vector<SfxSound> sfxSounds;
    // When sfxSounds is empty at creation, the table is read from this asset (clips from assets/audio/).
    static constexpr const char* kSoundTable = "sounds.json";
    std::string soundTable = kSoundTable;
    // How much of the deferred clips (the browser's, which has no loading thread) one frame decodes.
    DecodeBudget decodeBudget;

    // Plays the effect on the scene-wide instance; the source now playing it, or null when nothing played.
    static AudioSource* Play(SfxID id);
    // One vibration of vibrationDuration, whatever vibrationEnabled says.
    void Vibrate();

    const std::vector<AudioSource*>& audioSources() const { return _audioSources; }

    // The manager as the game ships it: pool wired to "Sfx", table from assets/sounds.json.
    static ObjectTemplate Template();

protected:
    void OnManagerCreated() override;
    // Frames after the first decode deferred clips within decodeBudget each.
    void EachFrame() override;

private:
    AudioSource* play(SfxID id);
    AudioSource* findFreeAudioSource();
    AudioSource* findFreeAudioSource(const AudioClipPtr& clip);

    std::vector<AudioSource*> _audioSources;
    std::optional<std::map<SfxID, SfxSound*>> _sfxDict;
};

}  // namespace sq
