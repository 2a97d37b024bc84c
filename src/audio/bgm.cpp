// Music player.
#include "audio/bgm.h"

#include "audio/audio_source_behaviour.h"
#include "platform/audio/audio_system.h"
#include "platform/base/files.h"

namespace sq {

void Bgm::OnManagerCreated() {
    if (!audioMixerGroup) {
        audioMixerGroup = AudioSystem::Current().CreateGroup("Music");
        if (audioMixerGroup && !audioMixerGroup->Exposes("MusicAttenuation"))
            audioMixerGroup->Expose("MusicAttenuation");
    }
    if (!audioSource) audioSource = GetBehaviour<AudioSourceBehaviour>();
    if (audioSource) audioSource->source().SetOutputAudioMixerGroup(audioMixerGroup);
}

ObjectTemplate Bgm::Template() {
    return {kTypeName, [](SceneObject& root) {
                auto* source = root.AddBehaviour<AudioSourceBehaviour>();
                source->source().SetClip(AudioClipCache::Shared().Get(AssetPath(kMusicClip)));
                source->source().SetLoop(true);
                source->playWhenActivated = true;
                auto* bgm = root.AddBehaviour<Bgm>();
                bgm->survivesSceneLoads = true;
                bgm->audioSource = source;
            }};
}

}  // namespace sq
