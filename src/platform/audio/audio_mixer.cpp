// Mixer, groups and sources: the command ring, the voice loop with interpolating resampling, soft clipping.
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/base/log.h"

namespace sq {

namespace {

// The ring's head and tail are free-running uint32_t counters masked with kQueueSize - 1, so the
// size must stay a power of two: only then does the slot index stay continuous when a counter
// wraps past 2^32.
constexpr uint32_t kQueueSize = 4096;  // power of two
constexpr int kGenBits = 24;
constexpr uint64_t kGenMask = (uint64_t(1) << kGenBits) - 1;
constexpr int kFrameBits = 39;
constexpr uint64_t kFrameMask = (uint64_t(1) << kFrameBits) - 1;
constexpr uint64_t kPlayingBit = uint64_t(1) << kFrameBits;
constexpr float kMaxPitch = 8.0f;
constexpr float kMaxVolume = 4.0f;

// Packs a source's status into one word so that a single atomic load gives a matching set:
// generation in bits 40 to 63, the playing flag in bit 39, the frame in bits 0 to 38. Generation
// 3, playing, frame 48000 becomes 3 << 40 | 1 << 39 | 48000. The generation is cut to 24 bits, so
// readers must mask their own copy before comparing.
uint64_t PackStatus(uint32_t gen, bool playing, int64_t frame) {
    return (uint64_t(gen & kGenMask) << (kFrameBits + 1)) | (playing ? kPlayingBit : 0) |
           (uint64_t(std::max<int64_t>(frame, 0)) & kFrameMask);
}
uint32_t StatusGen(uint64_t s) { return uint32_t(s >> (kFrameBits + 1)) & uint32_t(kGenMask); }
bool StatusPlaying(uint64_t s) { return (s & kPlayingBit) != 0; }
int64_t StatusFrame(uint64_t s) { return int64_t(s & kFrameMask); }

// The step is source frames per output frame in 32.32 fixed point: pitch 1 gives 1 << 32, pitch
// 1.5 gives 6442450944. Pitch 0 gives a step of 0, which holds the position, so code that divides
// by the step must test for it first.
int64_t PitchStep(float pitch) { return int64_t(double(pitch) * 4294967296.0); }

// A gain of one below the knee, then a smooth bend that never exceeds full scale.
inline float SoftClip(float x) {
    constexpr float kKnee = 0.8f;
    const float a = std::fabs(x);
    if (a <= kKnee) return x;
    // The bend has slope one at the knee, so it joins the straight part without a corner. An input
    // of 1.0 gives 0.8 + 0.2 * tanh(1), about 0.952.
    const float y = kKnee + (1.0f - kKnee) * std::tanh((a - kKnee) / (1.0f - kKnee));
    return x < 0 ? -y : y;
}

// A clip's samples as the mixer reads them: float windows (a whole clip, or one block of a streamed one), or a
// 16-bit clip's samples scaled as they are read (the same values as converting them at load).
struct FloatSamples {
    const AudioClip& clip;
    const float* Window(int64_t f, int64_t* first, int64_t* end) const { return clip.Window(f, first, end); }
    static float Value(float v) { return v; }
};
struct Pcm16Samples {
    const int16_t* pcm;
    int64_t frames;
    // The whole clip is one window, so the requested frame is ignored and MixFrom splits its runs
    // only at the clip's end.
    const int16_t* Window(int64_t, int64_t* first, int64_t* end) const {
        *first = 0;
        *end = frames;
        return pcm;
    }
    static float Value(int16_t v) { return float(v) * (1.0f / 32768.0f); }
};

// Adds n frames of clip, starting at 32.32 position pos and stepping by step, into a stereo bus with a linear gain
// ramp. Returns how many frames it produced before a non-looping clip ran out. Reads the clip a window at a time.
template <typename Source>
int MixFrom(const Source& src, int64_t frames, bool stereo, bool loop, int64_t& pos, int64_t step, float gain,
            float gainStep, float* bus, int n) {
    const int64_t endFix = frames << 32;
    const int64_t lastSafe = (frames - 1) << 32;  // below this, idx + 1 is inside the clip
    constexpr float kFrac = 1.0f / 4294967296.0f;
    const auto V = [](auto v) { return Source::Value(v); };
    int i = 0;
    while (i < n) {
        if (pos >= endFix) {
            if (!loop) return i;
            // The modulo keeps the overshoot, so a loop stays in time: position 101.5 in a
            // 100-frame clip goes on at 1.5. It needs a clip with at least one frame, which Apply
            // ensures by not playing empty ones.
            pos %= endFix;
        }
        int run;
        if (pos < lastSafe) {
            int64_t first = 0, end = 0;
            const auto* d = src.Window(pos >> 32, &first, &end);
            // Frames idx and idx + 1 must both lie in the window.
            const int64_t safe = std::min(lastSafe, (end - 1) << 32);
            // Counts the output frames whose position is still below safe, rounding up. From 0 to
            // a safe limit of 10 with step 1.5 that is 7 frames, at 0 to 9.0; the next, 10.5, is
            // left to another pass. Window must return both the asked frame and the one after it,
            // or run would not be positive and the loop would not advance. With step 0 the
            // position never leaves the window, so the rest of the block is one run.
            run = step > 0 ? int(std::min<int64_t>(n - i, (safe - pos + step - 1) / step)) : n - i;
            const int64_t base = first << 32;
            float* o = bus + 2 * i;
            if (stereo) {
                for (int k = 0; k < run; ++k) {
                    const int64_t idx = ((pos - base) >> 32) * 2;
                    // The cast drops the whole frames and keeps the low 32 bits, the fraction
                    // between idx and idx + 1. Position 2.25 gives 0.25.
                    const float f = float(uint32_t(pos)) * kFrac;
                    const float d0 = V(d[idx]), d1 = V(d[idx + 1]), d2 = V(d[idx + 2]), d3 = V(d[idx + 3]);
                    const float l = d0 + (d2 - d0) * f;
                    const float r = d1 + (d3 - d1) * f;
                    o[2 * k] += l * gain;
                    o[2 * k + 1] += r * gain;
                    gain += gainStep;
                    pos += step;
                }
            } else {
                for (int k = 0; k < run; ++k) {
                    const int64_t idx = (pos - base) >> 32;
                    const float f = float(uint32_t(pos)) * kFrac;
                    const float d0 = V(d[idx]), d1 = V(d[idx + 1]);
                    const float s = (d0 + (d1 - d0) * f) * gain;
                    o[2 * k] += s;
                    o[2 * k + 1] += s;
                    gain += gainStep;
                    pos += step;
                }
            }
        } else {
            // The last frame: interpolate toward the loop's first frame, or toward silence.
            run = 1;
            const int stride = stereo ? 2 : 1;
            const int64_t idx = pos >> 32;
            const float f = float(uint32_t(pos)) * kFrac;
            int64_t first = 0, end = 0;
            const auto* d = src.Window(idx, &first, &end);
            float a[2], b[2] = {0.0f, 0.0f};
            // The values are copied out before the loop case asks for another window, so nothing
            // depends on the first pointer staying valid. A mono clip reads its one channel into
            // both entries.
            for (int c = 0; c < 2; ++c) a[c] = V(d[(idx - first) * stride + (stereo ? c : 0)]);
            if (loop) {
                const auto* d0 = src.Window(0, &first, &end);
                for (int c = 0; c < 2; ++c) b[c] = V(d0[stereo ? c : 0]);
            }
            for (int c = 0; c < 2; ++c) bus[2 * i + c] += (a[c] + (b[c] - a[c]) * f) * gain;
            gain += gainStep;
            pos += step;
        }
        i += run;
    }
    return n;
}

int MixClip(const AudioClip& clip, bool loop, int64_t& pos, int64_t step, float gain, float gainStep, float* bus,
            int n) {
    const bool stereo = clip.channels() == 2;
    // The sample format is chosen once per call, and MixFrom is compiled separately for each
    // source type, so the inner loops have no format test.
    if (const int16_t* pcm = clip.pcm16())
        return MixFrom(Pcm16Samples{pcm, clip.frames()}, clip.frames(), stereo, loop, pos, step, gain, gainStep, bus,
                       n);
    return MixFrom(FloatSamples{clip}, clip.frames(), stereo, loop, pos, step, gain, gainStep, bus, n);
}

// Moves a voice on by n frames without producing sound; same result as MixClip's position arithmetic.
int AdvanceClip(const AudioClip& clip, bool loop, int64_t& pos, int64_t step, int n) {
    const int64_t endFix = clip.frames() << 32;
    if (endFix == 0) return 0;
    if (loop) {
        // Wrapping first keeps the sum small, and the second modulo covers several passes through
        // a short clip in one block: 10 frames, position 8, step 1 and n = 25 gives 33, then 3.
        pos = (pos % endFix + step * n) % endFix;
        return n;
    }
    if (pos >= endFix) return 0;
    if (step <= 0) return n;
    const int64_t left = (endFix - pos + step - 1) / step;  // frames until the end is reached
    const int produced = int(std::min<int64_t>(n, left));
    pos += step * produced;
    return produced;
}

}  // namespace

float DecibelsToGain(float dB) {
    // The result must be exactly zero here, not merely tiny, because MixBlock skips mixing a group
    // only when its gain equals 0.
    if (!(dB > kSilentDb)) return 0.0f;  // also catches NaN
    return std::pow(10.0f, std::min(dB, 20.0f) / 20.0f);
}

// ---------------------------------------------------------------------------------------------------------------
// AudioMixerGroup

void AudioMixerGroup::Expose(std::string_view parameter, float dB) {
    for (auto& [name, value] : parameters_) {
        if (name == parameter) {
            value = dB;
            Publish();
            return;
        }
    }
    parameters_.emplace_back(std::string(parameter), dB);
    Publish();
}

bool AudioMixerGroup::SetFloat(std::string_view parameter, float dB) {
    for (auto& [name, value] : parameters_) {
        if (name == parameter) {
            value = dB;
            Publish();
            return true;
        }
    }
    return false;
}

bool AudioMixerGroup::GetFloat(std::string_view parameter, float* out) const {
    for (const auto& [name, value] : parameters_) {
        if (name == parameter) {
            if (out) *out = value;
            return true;
        }
    }
    return false;
}

bool AudioMixerGroup::Exposes(std::string_view parameter) const { return GetFloat(parameter, nullptr); }

// Multiplying gains adds decibels: two parameters at -6 dB give about 0.501 * 0.501 = 0.251, or
// -12 dB. One parameter at kSilentDb or below makes the whole product zero, whatever the others
// say. A group without parameters has a gain of one.
float AudioMixerGroup::targetGain() const {
    float g = 1.0f;
    for (const auto& p : parameters_) g *= DecibelsToGain(p.second);
    return g;
}

// Only the target crosses to the renderer, which never reads parameters_. MixBlock picks the
// target up at its next block and ramps to it, so several changes in between collapse into the
// last one.
void AudioMixerGroup::Publish() { mixer_->groupTargets_[index_].store(targetGain(), std::memory_order_release); }

// ---------------------------------------------------------------------------------------------------------------
// AudioSource

AudioSource::~AudioSource() {
    if (mixer_) mixer_->ReleaseSlot(slot_);
}

void AudioSource::SetClip(AudioClipPtr clip) {
    if (clip == clip_) return;
    const bool wasPlaying = isPlaying();
    clip_ = std::move(clip);
    // Commands carry a bare clip pointer, so the mixer must hold a reference before any command
    // can mention the clip. The old clip was retained in the same way, which lets its fade-out go
    // on after clip_ has changed.
    if (mixer_ && clip_) mixer_->Retain(clip_);
    if (wasPlaying) Stop();
}

void AudioSource::SetVolume(float volume) {
    // std::clamp passes NaN through, so values that are not finite are caught first. Here they
    // become silence; SetPitch falls back to normal speed.
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, kMaxVolume) : 0.0f;
    SendUpdate();
}

void AudioSource::SetPitch(float pitch) {
    pitch_ = std::isfinite(pitch) ? std::clamp(pitch, 0.0f, kMaxPitch) : 1.0f;
    SendUpdate();
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    SendUpdate();
}

void AudioSource::SetOutputAudioMixerGroup(AudioMixerGroup* group) {
    // A group of another mixer is refused because only its index travels in the commands, and the
    // same index here would name a different bus.
    output_ = group && group->audioMixer() == mixer_ ? group : nullptr;
    SendUpdate();
}

void AudioSource::Play() {
    const bool audible = mixer_ && clip_ && !clip_->empty();  // an empty clip ends at once
    // The seek position may have been set while a longer clip was assigned, so it is limited again
    // to the last frame of the current one.
    const int64_t start = audible ? std::min<int64_t>(seekFrame_, clip_->frames() - 1) : 0;
    seekFrame_ = 0;
    playing_ = audible;
    // This is sent even when there is nothing to play: a Start with playing false makes the
    // renderer fade out whatever the voice was still sounding.
    SendStart(audible, start);
}

void AudioSource::Stop() {
    seekFrame_ = 0;
    if (!playing_) return;
    playing_ = false;
    SendStart(false, 0);
}

bool AudioSource::isPlaying() const {
    if (!playing_ || !mixer_) return playing_;
    const uint64_t s = mixer_->Status(slot_);
    // The renderer's word counts only once it carries this source's latest generation. Until then
    // the Start is still in the ring and the status describes an earlier sound, so playing_
    // stands. A matching generation without the playing bit means the clip ended or was stopped,
    // and the cached flag is cleared.
    if (StatusGen(s) == (gen_ & kGenMask) && !StatusPlaying(s)) playing_ = false;
    return playing_;
}

double AudioSource::time() const {
    if (!isPlaying()) return double(seekFrame_) / kMixRate;
    const uint64_t s = mixer_->Status(slot_);
    if (StatusGen(s) != (gen_ & kGenMask)) return double(startedAt_) / kMixRate;  // not picked up yet
    return double(StatusFrame(s)) / kMixRate;
}

void AudioSource::SetTime(double seconds) {
    const int64_t maxFrame = clip_ ? std::max<int64_t>(clip_->frames() - 1, 0) : 0;
    const int64_t frame = std::isfinite(seconds) ? std::clamp<int64_t>(int64_t(seconds * kMixRate), 0, maxFrame) : 0;
    if (isPlaying()) {
        // Seeking while playing is a restart at the new frame, so the old position fades out as a
        // tail. At 48 kHz, 1.5 seconds is frame 72000; times past the end stop at the last frame,
        // for looping clips too.
        SendStart(true, frame);
    } else {
        seekFrame_ = frame;
    }
}

void AudioSource::SendStart(bool playing, int64_t startFrame) {
    if (!mixer_) return;
    // The counter belongs to the slot, not the source, so a later source in the same slot goes on
    // counting and does not mistake its predecessor's status for its own.
    gen_ = ++mixer_->slots_[size_t(slot_)].gen;
    AudioMixer::Command c;
    c.type = AudioMixer::Command::Start;
    c.playing = playing;
    c.loop = loop_;
    c.group = int16_t(output_ ? output_->index_ : 0);
    c.slot = slot_;
    c.gen = gen_;
    c.clip = clip_.get();
    c.volume = volume_;
    c.pitch = pitch_;
    c.startFrame = startFrame;
    startedAt_ = startFrame;
    mixer_->Push(c);
}

// Sends all the settings but no clip, position or generation, so the voice carries on where it is.
// Start carries the same settings itself, so a Play does not depend on an earlier Update.
void AudioSource::SendUpdate() {
    if (!mixer_) return;
    AudioMixer::Command c;
    c.type = AudioMixer::Command::Update;
    c.loop = loop_;
    c.group = int16_t(output_ ? output_->index_ : 0);
    c.slot = slot_;
    c.volume = volume_;
    c.pitch = pitch_;
    mixer_->Push(c);
}

// ---------------------------------------------------------------------------------------------------------------
// AudioMixer: main-thread side

AudioMixer::AudioMixer(int maxSources)
    : slots_(size_t(std::max(maxSources, 0))),
      queue_(kQueueSize),
      status_(new std::atomic<uint64_t>[size_t(std::max(maxSources, 1))]),
      voices_(slots_.size()),
      tails_(32),
      buses_(size_t(kMaxGroups * kBlock * 2), 0.0f),
      scratch_(size_t(kBlock * 2), 0.0f) {
    for (size_t i = 0; i < slots_.size(); ++i) status_[i].store(0, std::memory_order_relaxed);
    for (auto& t : groupTargets_) t.store(1.0f, std::memory_order_relaxed);
    freeSlots_.reserve(slots_.size());
    // Pushed in descending order because slots are taken from the back, so slot 0 is handed out
    // first.
    for (int i = int(slots_.size()) - 1; i >= 0; --i) freeSlots_.push_back(i);
    // The master group must be created first: commands from a source without an output name index
    // 0.
    groups_.push_back(std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(this, 0, "Master")));
}

AudioMixer::~AudioMixer() {
    // Sources may outlive the mixer. Clearing their pointer turns their later calls into local
    // changes and stops their destructor from releasing a slot in a mixer that no longer exists.
    for (auto& s : slots_) {
        if (!s.owner) continue;
        s.owner->mixer_ = nullptr;
        s.owner->playing_ = false;
    }
}

AudioMixerGroup* AudioMixer::CreateGroup(std::string_view name) {
    if (auto* g = FindGroup(name)) return g;
    if (int(groups_.size()) >= kMaxGroups) {
        Log::Error("Audio mixer: no room for group " + std::string(name) + " (at most " +
                   std::to_string(kMaxGroups) + ")");
        return nullptr;
    }
    const int index = int(groups_.size());
    groups_.push_back(std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(this, index, std::string(name))));
    groups_.back()->Publish();
    return groups_.back().get();
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) {
    for (auto& g : groups_)
        if (g->name() == name) return g.get();
    return nullptr;
}

bool AudioMixer::SetFloat(std::string_view parameter, float dB) {
    for (auto& g : groups_)
        if (g->SetFloat(parameter, dB)) return true;
    return false;
}

bool AudioMixer::GetFloat(std::string_view parameter, float* out) const {
    for (const auto& g : groups_)
        if (g->GetFloat(parameter, out)) return true;
    return false;
}

std::unique_ptr<AudioSource> AudioMixer::CreateSource(AudioMixerGroup* output) {
    if (output && output->audioMixer() != this) output = nullptr;
    if (freeSlots_.empty()) {
        Log::Error("Audio mixer: all " + std::to_string(slots_.size()) + " sources are taken; this one stays silent");
        return std::unique_ptr<AudioSource>(new AudioSource(nullptr, -1, output));
    }
    const int slot = freeSlots_.back();
    freeSlots_.pop_back();
    auto source = std::unique_ptr<AudioSource>(new AudioSource(this, slot, output));
    slots_[size_t(slot)].owner = source.get();
    source->gen_ = slots_[size_t(slot)].gen;
    source->SendUpdate();
    return source;
}

void AudioMixer::ReleaseSlot(int slot) {
    Slot& s = slots_[size_t(slot)];
    s.owner = nullptr;
    Command c;
    c.type = Command::Release;
    c.slot = slot;
    c.gen = ++s.gen;
    // The slot can be handed out again at once, because the ring keeps its order: the renderer
    // applies this Release before any command from the next owner.
    Push(c);
    freeSlots_.push_back(slot);
}

void AudioMixer::Retain(const AudioClipPtr& clip) {
    // The set lets each clip be stored only once, however often it is assigned. As retained_ keeps
    // the clip alive, its address cannot come back as a different clip and confuse the set.
    if (retainedSet_.insert(clip.get()).second) retained_.push_back(clip);
}

void AudioMixer::Push(const Command& c) {
    for (int attempt = 0;; ++attempt) {
        const uint32_t head = queueHead_.load(std::memory_order_relaxed);
        const uint32_t tail = queueTail_.load(std::memory_order_acquire);
        // Unsigned subtraction gives the fill level even after head has wrapped: head 5 and tail
        // 4294967290 give 11.
        if (head - tail < kQueueSize) {
            queue_[head & (kQueueSize - 1)] = c;
            // The release store comes after the command is written, and Drain's acquire load pairs
            // with it, so the renderer never reads a half-written entry.
            queueHead_.store(head + 1, std::memory_order_release);
            return;
        }
        if (!deviceDriven()) {
            Drain();  // we are the renderer too
            continue;
        }
        // The device has stalled; the main thread may wait a little for it, never the other way round.
        if (attempt > 2000) {
            if (!queueFullReported_) Log::Error("Audio mixer: command queue full; dropping commands");
            queueFullReported_ = true;
            return;
        }
        std::this_thread::yield();
    }
}

void AudioMixer::AdvanceFrame(double seconds) {
    if (deviceDriven() || !(seconds > 0)) return;
    pendingFrames_ += seconds * kMixRate;
    auto frames = int64_t(pendingFrames_);
    // The fraction is carried to the next call, so frame times that are not whole numbers of
    // samples do not drift. Three steps of 333.33 frames render 333, 333 and 334.
    pendingFrames_ -= double(frames);
    while (frames > 0) {
        const int n = int(std::min<int64_t>(frames, kBlock));
        Render(scratch_.data(), n);
        frames -= n;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// AudioMixer: renderer side

void AudioMixer::Drain() {
    const uint32_t head = queueHead_.load(std::memory_order_acquire);
    uint32_t tail = queueTail_.load(std::memory_order_relaxed);
    for (; tail != head; ++tail) Apply(queue_[tail & (kQueueSize - 1)]);
    // Publishing the tail hands the entries back to Push, so it must come after they have been
    // applied.
    queueTail_.store(tail, std::memory_order_release);
}

// Copies a sounding voice into a free tail, which MixBlock fades to zero while the voice itself is
// reused. It must run before the voice's fields are overwritten. When every tail is busy, the old
// sound ends without a fade.
void AudioMixer::StartTail(const Voice& v) {
    if (!v.playing || !v.clip || v.gain <= 0.0f) return;
    for (auto& t : tails_) {
        if (t.remaining > 0) continue;
        t.clip = v.clip;
        t.pos = v.pos;
        t.step = v.step;
        t.gain = v.gain;
        t.group = v.group;
        t.loop = v.loop;
        t.remaining = kDeclickFrames;
        return;
    }
}

void AudioMixer::Apply(const Command& c) {
    if (c.slot < 0 || size_t(c.slot) >= voices_.size()) return;
    Voice& v = voices_[size_t(c.slot)];
    const int group = std::clamp<int>(c.group, 0, kMaxGroups - 1);
    switch (c.type) {
        case Command::Start:
            StartTail(v);
            v.clip = c.clip;
            v.gen = c.gen;
            v.pos = c.startFrame << 32;
            v.step = PitchStep(c.pitch);
            v.volume = c.volume;
            // The gain starts at the new volume rather than ramping from the last sound's, so the
            // attack is not softened. Update leaves gain alone, and MixBlock ramps it to the new
            // volume over the next block.
            v.gain = c.volume;
            v.group = group;
            v.loop = c.loop;
            v.playing = c.playing && c.clip && !c.clip->empty();
            // Makes Render publish the new generation even if the voice does not play; without it
            // the main thread could not see that a stop has been carried out.
            v.dirty = true;
            break;
        case Command::Update:
            v.step = PitchStep(c.pitch);
            v.volume = c.volume;
            v.loop = c.loop;
            if (v.group != group) {
                StartTail(v);  // moving buses mid-sound: fade out of the old one, carry on in the new one
                v.group = group;
            }
            break;
        case Command::Release:
            StartTail(v);
            v = Voice{};
            v.gen = c.gen;
            v.dirty = true;
            break;
    }
}

void AudioMixer::Render(float* out, int frames) {
    Drain();
    int done = 0;
    while (done < frames) {
        const int n = std::min(frames - done, kBlock);
        MixBlock(out + 2 * done, n);
        done += n;
    }
    int playing = 0;
    for (size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        if (v.playing) ++playing;
        if (v.playing || v.dirty) {
            // Status is written once per Render, after all its blocks, so the reported position is
            // where the whole buffer ends. A stopped voice is written once, with frame 0, and then
            // skipped until something changes it.
            status_[i].store(PackStatus(v.gen, v.playing, v.playing ? (v.pos >> 32) : 0), std::memory_order_release);
            v.dirty = false;
        }
    }
    playingVoices_.store(playing, std::memory_order_relaxed);
}

void AudioMixer::MixBlock(float* out, int n) {
    bool used[kMaxGroups] = {};
    bool silent[kMaxGroups];
    for (int g = 0; g < kMaxGroups; ++g) {
        GroupState& gs = groupStates_[g];
        const float target = groupTargets_[g].load(std::memory_order_acquire);
        if (target != gs.rampTarget) {
            gs.rampTarget = target;
            // The ramp starts from the current gain, even in the middle of an earlier ramp. Going
            // from 1 to 0.5 changes the gain by about 0.0017 per frame over 288 frames.
            gs.rampStep = (target - gs.current) / float(kGroupRampFrames);
        }
        // A group still fading to zero is not silent yet and must be mixed until its current gain
        // gets there.
        silent[g] = gs.current == 0.0f && gs.rampTarget == 0.0f;
    }
    auto bus = [&](int g) {
        float* b = buses_.data() + size_t(g) * kBlock * 2;
        // Buses are cleared on first use in a block, so groups without sound cost neither a clear
        // nor a mix. Every write to a bus must go through this lambda, or it would add to the
        // previous block's samples.
        if (!used[g]) {
            std::memset(b, 0, sizeof(float) * size_t(n) * 2);
            used[g] = true;
        }
        return b;
    };

    for (Voice& v : voices_) {
        if (!v.playing) continue;
        const float gainStep = (v.volume - v.gain) / float(n);
        int produced;
        if (silent[v.group]) {
            // Muted groups still move their voices on, so unmuting resumes where the sound has got to.
            produced = AdvanceClip(*v.clip, v.loop, v.pos, v.step, n);
        } else {
            produced = MixClip(*v.clip, v.loop, v.pos, v.step, v.gain, gainStep, bus(v.group), n);
        }
        v.gain = v.volume;
        // MixFrom wraps only when it needs another frame, so a block can end with the position
        // just past the loop. Wrapping here keeps the published frame inside the clip.
        if (v.loop && v.pos >= (v.clip->frames() << 32)) v.pos %= (v.clip->frames() << 32);
        // Looping voices always produce n frames, so only one-shot clips end here. A clip that
        // finishes exactly on a block boundary is noticed in the next block, which produces 0
        // frames.
        if (produced < n) {
            v.playing = false;
            v.pos = 0;
            v.dirty = true;
        }
    }
    for (Tail& t : tails_) {
        if (t.remaining <= 0) continue;
        const int m = std::min(n, t.remaining);
        // Recomputing the step from what is left keeps the fade straight across blocks of any
        // size. A gain of 1 over 240 frames falls by 1/240 per frame; after 100 frames it is
        // 140/240 with 140 left, which is the same step.
        const float gainStep = -t.gain / float(t.remaining);
        if (!silent[t.group]) MixClip(*t.clip, t.loop, t.pos, t.step, t.gain, gainStep, bus(t.group), m);
        t.gain += gainStep * float(m);
        t.remaining -= m;
    }

    std::memset(out, 0, sizeof(float) * size_t(n) * 2);
    for (int g = 0; g < kMaxGroups; ++g) {
        GroupState& gs = groupStates_[g];
        if (!used[g]) {
            // Keep ramps moving even when nothing plays on the bus.
            if (gs.current != gs.rampTarget) {
                gs.current += gs.rampStep * float(n);
                // Snaps to the target once the ramp has passed it in its own direction. The exact
                // value matters: it ends the ramp, and a muted group counts as silent only at
                // exactly 0.
                if ((gs.rampStep > 0) == (gs.current > gs.rampTarget)) gs.current = gs.rampTarget;
            }
            continue;
        }
        const float* b = buses_.data() + size_t(g) * kBlock * 2;
        for (int i = 0; i < n; ++i) {
            if (gs.current != gs.rampTarget) {
                gs.current += gs.rampStep;
                if ((gs.rampStep > 0) == (gs.current > gs.rampTarget)) gs.current = gs.rampTarget;
            }
            out[2 * i] += b[2 * i] * gs.current;
            out[2 * i + 1] += b[2 * i + 1] * gs.current;
        }
    }
    // Clipping comes after all the buses are summed, because groups that are each in range can
    // exceed full scale together.
    for (int i = 0; i < 2 * n; ++i) out[i] = SoftClip(out[i]);
}

}  // namespace sq
