// Our own mixer: sources play clips into mixer groups whose exposed parameters attenuate in decibels.
//
// Index: AudioMixerGroup, AudioSource, AudioMixer.
//
// Threads. Everything but Render() belongs to the main thread. Render() runs on the audio device's thread, or on
// the main thread when there is no device (AdvanceFrame, tests). The two sides never share a lock:
//   - main -> audio: a single-producer single-consumer ring of plain commands (play, stop, settings), drained at
//     the start of each Render();
//   - audio -> main: one packed 64-bit atomic status word per source (command generation, playing, position);
//   - group gains: one atomic float target per group, ramped on the audio side.
// So the callback never allocates, never blocks and never waits for the main thread. Clips a source has held are
// kept alive by the mixer until it is destroyed, so the audio side never frees memory either. A streamed clip
// resamples its next block inside Render, into buffers it allocated when loaded.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace sq {

class AudioMixer;

// Below this many decibels a parameter silences its group completely.
inline constexpr float kSilentDb = -80.0f;

// Converts decibels of attenuation to a linear gain: 0 dB is 1, kSilentDb or lower is 0, at most +20 dB.
float DecibelsToGain(float dB);

// A named output bus. Its exposed parameters multiply into the bus gain; changes ramp over a few milliseconds.
class AudioMixerGroup {
public:
    const std::string& name() const { return name_; }
    AudioMixer* audioMixer() const { return mixer_; }

    // Adds a parameter (or resets an existing one) at the given value.
    void Expose(std::string_view parameter, float dB = 0.0f);
    // False when this group does not expose the parameter.
    bool SetFloat(std::string_view parameter, float dB);
    bool GetFloat(std::string_view parameter, float* out) const;
    bool Exposes(std::string_view parameter) const;
    float targetGain() const;  // the linear gain the bus is ramping to

private:
    friend class AudioMixer;
    friend class AudioSource;
    AudioMixerGroup(AudioMixer* mixer, int index, std::string name) : mixer_(mixer), index_(index), name_(name) {}
    void Publish();

    AudioMixer* mixer_;
    int index_;
    std::string name_;
    std::vector<std::pair<std::string, float>> parameters_;
};

// A voice: plays one clip at a volume and a pitch (by resampling), once or looped, into one mixer group.
// Playback is plain 2D; spatialBlend is kept for the designer's data and must stay 0.
class AudioSource {
public:
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    const AudioClipPtr& clip() const { return clip_; }
    void SetClip(AudioClipPtr clip);  // changing the clip stops playback
    float volume() const { return volume_; }
    void SetVolume(float volume);  // clamped to [0, 4]
    float pitch() const { return pitch_; }
    void SetPitch(float pitch);  // playback speed, clamped to [0, 8]; 2 plays an octave up in half the time
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    AudioMixerGroup* outputAudioMixerGroup() const { return output_; }
    void SetOutputAudioMixerGroup(AudioMixerGroup* group);  // null routes to the master group
    float spatialBlend = 0.0f;

    // Starts the clip from the beginning (or from the time set while stopped), restarting it if playing.
    void Play();
    void Stop();
    bool isPlaying() const;
    // Seconds into the clip; 0 when stopped or after the clip ended.
    double time() const;
    void SetTime(double seconds);

private:
    friend class AudioMixer;
    AudioSource(AudioMixer* mixer, int slot, AudioMixerGroup* output) : mixer_(mixer), slot_(slot), output_(output) {}
    void SendStart(bool playing, int64_t startFrame);
    void SendUpdate();

    AudioMixer* mixer_;  // null once the mixer is gone, or when no slot was free
    int slot_;
    AudioMixerGroup* output_;
    AudioClipPtr clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    mutable bool playing_ = false;
    int64_t seekFrame_ = 0;  // where the next Play starts
    int64_t startedAt_ = 0;  // reported as the time until the renderer picks the start up
    uint32_t gen_ = 0;
};

class AudioMixer {
public:
    static constexpr int kMaxGroups = 16;
    static constexpr int kBlock = 256;           // frames mixed per inner step
    static constexpr int kGroupRampFrames = 288;  // 6 ms: parameter changes never click
    static constexpr int kDeclickFrames = 240;    // 5 ms fade when a playing voice is stopped or restarted

    explicit AudioMixer(int maxSources = 512);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    AudioMixerGroup* master() { return groups_[0].get(); }
    // Returns the group of that name, creating it if needed; null (with an error) when all groups are taken.
    AudioMixerGroup* CreateGroup(std::string_view name);
    AudioMixerGroup* FindGroup(std::string_view name);
    // Set or read a parameter on whichever group exposes it; false when none does.
    bool SetFloat(std::string_view parameter, float dB);
    bool GetFloat(std::string_view parameter, float* out) const;

    // A new stopped source routed to output (or master). When every slot is taken it logs an error and the source
    // stays silent.
    std::unique_ptr<AudioSource> CreateSource(AudioMixerGroup* output = nullptr);

    // Mixes frames of 48 kHz interleaved stereo into out (overwriting it). One thread at a time: the device's, or
    // the main thread when no device runs.
    void Render(float* interleavedStereo, int frames);
    // Without a device, moves every voice on by this much time (rendering into a scratch buffer). No-op while a
    // device renders.
    void AdvanceFrame(double seconds);

    bool deviceDriven() const { return deviceDriven_.load(std::memory_order_relaxed); }
    void SetDeviceDriven(bool driven) { deviceDriven_.store(driven, std::memory_order_relaxed); }
    int playingVoiceCount() const { return playingVoices_.load(std::memory_order_relaxed); }
    int maxSources() const { return int(slots_.size()); }

private:
    friend class AudioSource;
    friend class AudioMixerGroup;

    struct Command {
        enum Type : uint8_t { Start, Update, Release };
        Type type = Update;
        bool playing = false;
        bool loop = false;
        int16_t group = 0;
        int32_t slot = 0;
        uint32_t gen = 0;
        const AudioClip* clip = nullptr;
        float volume = 1.0f;
        float pitch = 1.0f;
        int64_t startFrame = 0;
    };
    // Audio-side state of one source slot. Positions are 32.32 fixed point in clip frames.
    struct Voice {
        const AudioClip* clip = nullptr;
        int64_t pos = 0;
        int64_t step = int64_t(1) << 32;
        float volume = 1.0f;
        float gain = 1.0f;  // applied gain, ramps to volume
        int group = 0;
        bool loop = false;
        bool playing = false;
        bool dirty = false;
        uint32_t gen = 0;
    };
    struct Tail {
        const AudioClip* clip = nullptr;
        int64_t pos = 0;
        int64_t step = 0;
        float gain = 0.0f;
        int group = 0;
        bool loop = false;
        int remaining = 0;
    };
    struct GroupState {
        float current = 1.0f;
        float rampTarget = 1.0f;
        float rampStep = 0.0f;
    };
    struct Slot {
        AudioSource* owner = nullptr;
        uint32_t gen = 0;
    };

    void Push(const Command& c);
    void Drain();
    void Apply(const Command& c);
    void StartTail(const Voice& v);
    void MixBlock(float* out, int frames);
    void ReleaseSlot(int slot);
    void Retain(const AudioClipPtr& clip);
    uint64_t Status(int slot) const { return status_[size_t(slot)].load(std::memory_order_acquire); }

    // Main-thread side.
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
    std::vector<Slot> slots_;
    std::vector<int> freeSlots_;
    std::vector<AudioClipPtr> retained_;
    std::unordered_set<const AudioClip*> retainedSet_;
    double pendingFrames_ = 0;
    bool queueFullReported_ = false;

    // Shared.
    std::vector<Command> queue_;
    std::atomic<uint32_t> queueHead_{0};  // written by the main thread
    std::atomic<uint32_t> queueTail_{0};  // written by the renderer
    std::unique_ptr<std::atomic<uint64_t>[]> status_;
    std::atomic<float> groupTargets_[kMaxGroups];
    std::atomic<bool> deviceDriven_{false};
    std::atomic<int> playingVoices_{0};

    // Renderer side.
    std::vector<Voice> voices_;
    std::vector<Tail> tails_;
    GroupState groupStates_[kMaxGroups];
    std::vector<float> buses_;    // kMaxGroups x kBlock stereo frames
    std::vector<float> scratch_;  // AdvanceFrame's discarded output
};

}  // namespace sq
