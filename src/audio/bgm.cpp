// Music player.
#include "audio/bgm.h"

#include "audio/audio_source_behaviour.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/base/files.h"
#include "platform/base/host_marks.h"

namespace sq {

// Starts the looping music once its clip is decoded, without holding up a frame. Template asks the
// clip cache once and sets waitingForClip_ when the source got no clip; EachFrame then asks again
// each frame until TryGet returns one. With the clip there from the start, playing is left to the
// source's own activation.
void Bgm::OnManagerCreated() {
    if (!audioMixerGroup) {
        audioMixerGroup = AudioSystem::Current().CreateGroup("Music");
        if (audioMixerGroup && !audioMixerGroup->Exposes("MusicAttenuation"))
            audioMixerGroup->Expose("MusicAttenuation");
    }
    if (!audioSource) audioSource = GetBehaviour<AudioSourceBehaviour>();
    if (audioSource) audioSource->source().SetOutputAudioMixerGroup(audioMixerGroup);
}

void Bgm::EachFrame() {
    if (!waitingForClip_ || !audioSource) {
        Behaviour::EachFrame();  // nothing more to do each frame
        return;
    }
    AudioClipPtr clip = AudioClipCache::Shared().TryGet(AssetPath(kMusicClip));
    if (!clip) return;
    waitingForClip_ = false;
    AudioSource& source = audioSource->source();
    source.SetClip(std::move(clip));
    // The source may have been activated before it had a clip, so the start is made here. An
    // inactive source is left alone, since its next OnActivated plays it.
    if (audioSource->playWhenActivated && audioSource->isActiveAndEnabled() && !source.isPlaying()) {
        source.Play();
        HostMarks::Mark("music");
    }
}

ObjectTemplate Bgm::Template() {
    return {kTypeName, [](SceneObject& root) {
                auto* source = root.AddBehaviour<AudioSourceBehaviour>();
                AudioClipPtr clip = AudioClipCache::Shared().TryGet(AssetPath(kMusicClip));
                if (clip) source->source().SetClip(std::move(clip));
                source->source().SetLoop(true);
                source->playWhenActivated = true;
                auto* bgm = root.AddBehaviour<Bgm>();
                bgm->survivesSceneLoads = true;
                bgm->audioSource = source;
                bgm->waitingForClip_ = !source->source().clip();
            }};
}

}  // namespace sq
