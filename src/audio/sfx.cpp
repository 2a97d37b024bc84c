// Sound-effect player.
#include "audio/sfx.h"

#include "audio/audio_source_behaviour.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/vibration.h"
#include "platform/base/files.h"
#include "platform/base/random.h"

namespace sq {

AudioSource* Sfx::Play(SfxID id) {
    Sfx* sfx = Instance();
    return sfx ? sfx->play(id) : nullptr;
}

void Sfx::Vibrate() { VibrationService::Current().Vibrate(int64_t(vibrationDuration)); }

void Sfx::OnManagerCreated() {
    if (!audioMixerGroup) {
        audioMixerGroup = AudioSystem::Current().CreateGroup("Sfx");
        if (audioMixerGroup && !audioMixerGroup->Exposes("SfxAttenuation")) audioMixerGroup->Expose("SfxAttenuation");
    }
    if (sfxSounds.empty() && !soundTable.empty())
        sfxSounds = LoadSoundTable(AssetPath(soundTable), AssetPath("audio"));

    const int64_t count = int64_t(kAllSfxIDs.size()) * maxPlayingSourcesPerClip;
    for (int64_t i = 0; i < count; ++i) {
        SceneObject* child = engine().CreateObject("SfxSource " + std::to_string(i), &object());
        auto* b = child->AddBehaviour<AudioSourceBehaviour>();
        AudioSource& s = b->source();
        s.SetOutputAudioMixerGroup(audioMixerGroup);
        s.spatialBlend = 0.0f;
        s.SetLoop(false);
        _audioSources.push_back(&s);
    }

    _sfxDict.emplace();
    for (SfxSound& row : sfxSounds) (*_sfxDict)[row.sfxID] = &row;
}

void Sfx::EachFrame() {
    // The first frame is the menu's; decoding waits until it is on screen.
    if (engine().frameCount() <= 1) return;
    // With nothing left to decode, the base version takes this behaviour out of the frame loop.
    if (!AudioClipCache::Shared().DecodeDeferred(decodeBudget)) Behaviour::EachFrame();
}

AudioSource* Sfx::play(SfxID id) {
    if (!_sfxDict) return nullptr;
    auto it = _sfxDict->find(id);
    if (it == _sfxDict->end()) return nullptr;
    SfxSound& row = *it->second;
    if (row.clips.empty()) return nullptr;
    const size_t pick = size_t(Random::Shared().Range(0, int32_t(row.clips.size())));
    AudioClipPtr& clip = row.clips[pick];
    // A cue played before its clip came off the deferred list decodes it now rather than going silent.
    if (!clip && pick < row.clipPaths.size()) clip = AudioClipCache::Shared().Get(row.clipPaths[pick]);
    if (!clip) return nullptr;
    AudioSource* source = findFreeAudioSource(clip);
    if (!source) return nullptr;
    source->SetClip(clip);
    source->SetVolume(row.volume);
    source->SetPitch(Random::Shared().Range(row.pitchStart, row.pitchEnd));
    source->Play();
    if (vibrationEnabled && row.vibrate) Vibrate();
    return source;
}

AudioSource* Sfx::findFreeAudioSource(const AudioClipPtr& clip) {
    for (AudioSource* s : _audioSources) {
        if (s->clip() != clip || !s->isPlaying()) continue;
        // Only the first source with this clip counts; one clip never sounds twice at once.
        if (s->time() > double(timeSameClipThreshold)) {
            s->Stop();
            return s;
        }
        return nullptr;
    }
    return findFreeAudioSource();
}

AudioSource* Sfx::findFreeAudioSource() {
    for (AudioSource* s : _audioSources)
        if (!s->isPlaying()) return s;
    return nullptr;
}

ObjectTemplate Sfx::Template() {
    return {kTypeName, [](SceneObject& root) {
                auto* sfx = root.AddBehaviour<Sfx>();
                sfx->survivesSceneLoads = true;
            }};
}

}  // namespace sq
