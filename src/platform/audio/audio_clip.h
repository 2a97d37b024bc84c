// Decoded sound clips: samples at the mixer's rate, loaded once from WAV or Ogg Vorbis. A 16-bit clip at the mixer's
// rate keeps its 16-bit samples (the mixer scales them as it reads), others hold floats. Long clips at another
// rate (the music) keep their source samples and are resampled a block at a time as they play; a long Ogg keeps
// only its compressed bytes and is decoded a block at a time too.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct stb_vorbis;

namespace sq {

inline constexpr int kMixRate = 48000;

// Clips needing resampling that are longer than this are streamed rather than resampled whole at load.
inline constexpr double kStreamedClipSeconds = 4.0;

// The windowed-sinc resampler's kernel for one pair of rates; Produce gives any range of output frames, the same
// values whether a clip is resampled whole or a block at a time.
class ResampleKernel {
public:
    ResampleKernel(int channels, int fromRate, int toRate, int64_t inFrames);
    int64_t outFrames() const { return outFrames_; }
    // Output frames [first, first + count) into out (interleaved); in holds inFrames source frames.
    void Produce(const float* in, int64_t first, int64_t count, float* out) const;
    void Produce(const int16_t* in, int64_t first, int64_t count, float* out) const;  // 16-bit PCM, full scale 32768
    // The same from part of the source: in holds source frames [base, ...), covering SourceSpan(first, count).
    void Produce(const int16_t* in, int64_t base, int64_t first, int64_t count, float* out) const;
    // The source frames [*lo, *hi) that output frames [first, first + count) read.
    void SourceSpan(int64_t first, int64_t count, int64_t* lo, int64_t* hi) const;
    int64_t inFrames() const { return inFrames_; }
    int channels() const { return channels_; }

private:
    template <typename T>
    void ProduceFrom(const T* in, int64_t base, int64_t first, int64_t count, float* out) const;
    int channels_, fromRate_, toRate_, half_, taps_;
    int64_t g_, inFrames_, outFrames_;
    std::vector<float> kernel_;
};

// Interleaved samples (1 or 2 channels) at kMixRate, as floats or 16-bit. An empty clip is valid and plays as silence.
class AudioClip {
public:
    static constexpr int kStreamBlock = 4096;  // frames resampled at a time for a streamed clip

    AudioClip() = default;
    AudioClip(std::string name, int channels, std::vector<float> samples);
    // A streamed clip over source samples (float or 16-bit, interleaved) at another rate.
    AudioClip(std::string name, int channels, int rate, std::vector<float> source);
    // The 16-bit source may sit inside a larger buffer (a whole file read in): count samples from first.
    AudioClip(std::string name, int channels, int rate, std::vector<int16_t> buffer, size_t first = 0,
              size_t count = SIZE_MAX);
    // A streamed clip over an Ogg Vorbis file's bytes (the first `bytes` bytes of file), decoded as it plays.
    // Empty when the bytes are not a readable stream of known length.
    AudioClip(std::string name, std::vector<int16_t> file, size_t bytes);
    // The same over a decoder already opened on file's bytes, which the clip takes over (and closes when empty);
    // length is the stream's frames when already known (0: found here).
    AudioClip(std::string name, std::vector<int16_t> file, stb_vorbis* opened, int64_t length = 0);
    ~AudioClip();

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int64_t frames() const { return frames_; }
    double length() const { return double(frames_) / kMixRate; }  // seconds
    // All samples as floats; null for a streamed clip, which is read through Window, and for a 16-bit one.
    const float* data() const { return stream_ || pcm16_ ? nullptr : samples_.data(); }
    // All samples of a clip held as 16-bit (full scale 32768), else null.
    const int16_t* pcm16() const { return pcm16_; }
    bool empty() const { return frames_ == 0; }
    bool streamed() const { return stream_ != nullptr; }

    // Samples of frames [*first, *end) around frame f (0 <= f < frames()), with f + 1 inside whenever it is inside
    // the clip. Not for a 16-bit clip (null; read pcm16()). A whole clip is one window; a streamed clip resamples the block of f on first use and keeps the
    // last few. The pointer stays valid until the next Window call. Called by one mixer thread at a time.
    const float* Window(int64_t f, int64_t* first, int64_t* end) const;
    // A copy of every sample, interleaved (a streamed clip resampled whole); for tools and tests.
    std::vector<float> Samples() const;

    // Builds a clip from samples at any rate; resamples to kMixRate when needed.
    static std::shared_ptr<const AudioClip> FromSamples(std::string name, int channels, int rate,
                                                        std::vector<float> samples);
    // A clip over 16-bit samples at kMixRate, count of them from first inside buffer (a whole file read in).
    static std::shared_ptr<const AudioClip> FromPcm16(std::string name, int channels, std::vector<int16_t> buffer,
                                                      size_t first = 0, size_t count = SIZE_MAX);

    // Decodes a .wav (16-bit or 32-bit float PCM) or .ogg file. On failure logs one error naming the file
    // and returns an empty clip carrying the file's name, so callers never test for null.
    static std::shared_ptr<const AudioClip> Load(const std::filesystem::path& path);
    // Load without logging: the error line it would log goes to errorLine (left empty on success; set also for
    // a clip that decodes but was cut short, which then plays the part there is).
    static std::shared_ptr<const AudioClip> LoadQuietly(const std::filesystem::path& path, std::string* errorLine);

    // Decodes from memory; on failure returns null and sets error to the reason (without the name). Clips longer
    // than kStreamedClipSeconds at another rate than kMixRate come back streamed.
    static std::shared_ptr<const AudioClip> Decode(std::string name, std::string_view bytes, std::string* error);

private:
    struct Stream;
    void OpenStream(std::vector<int16_t> file, stb_vorbis* opened, int64_t length);
    std::string name_;
    int channels_ = 1;
    int64_t frames_ = 0;
    std::vector<float> samples_;
    std::vector<int16_t> buffer16_;     // holds the 16-bit samples (and maybe the rest of their file)
    const int16_t* pcm16_ = nullptr;  // where they start in buffer16_
    std::unique_ptr<Stream> stream_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// One file (or buffer) decoded a piece at a time, so that no one call takes long: first the file read and its
// stream opened, then an Ogg stream's frames a slice at a time. The clip it ends with is what Load (or Decode) gives
// for the same bytes, sample for sample, however the slices fall; a long Ogg at another rate is streamed and done
// once opened.
class SlicedDecode {
public:
    // What reading and opening a file counts for against a budget of decoded frames.
    static constexpr int64_t kOpenCost = 16384;

    explicit SlicedDecode(std::filesystem::path path);
    SlicedDecode(std::string name, std::string_view bytes);  // the bytes must outlive the decode
    ~SlicedDecode();
    SlicedDecode(const SlicedDecode&) = delete;
    SlicedDecode& operator=(const SlicedDecode&) = delete;

    // The next piece, decoding at most maxFrames frames (at least 1): the frames decoded, or kOpenCost for the
    // piece that reads and opens. 0 once done.
    int64_t Step(int64_t maxFrames);
    bool opened() const;
    bool done() const;
    // Finishes what is left and hands the clip over. From a file: never null, with the line Load would log in
    // errorLine (empty when none). From bytes: null on failure, with the reason, as Decode.
    AudioClipPtr Finish(std::string* errorLine);

private:
    struct State;
    std::unique_ptr<State> s_;
};

// How much deferred decoding one frame does: at most `frames` decoded frames (a file's opening, which only ever
// comes first in a frame, counts as SlicedDecode::kOpenCost of them), and no slice that would likely end past
// `seconds` on the clock (0: no clock, so that tests cut the same slices every run).
struct DecodeBudget {
    int64_t frames = 65536;
    double seconds = 0.002;
};

// Interleaved resampling with a windowed-sinc kernel; edges repeat the outermost frame.
std::vector<float> ResampleInterleaved(const std::vector<float>& in, int channels, int fromRate, int toRate);

// Loads each path once per run; later requests share the decoded clip.
class AudioClipCache {
public:
    AudioClipCache() = default;
    ~AudioClipCache();
    static AudioClipCache& Shared();
    // Starts decoding these files, in order, on one background thread, which only reads and decodes. Get takes a
    // clip from there (waiting for it if need be) and logs its error then, as if it had loaded it itself.
    // Without threads it defers them instead.
    void Preload(std::vector<std::filesystem::path> paths);
    // Notes these files for DecodeDeferred, which decodes them in order within a budget, carrying a file it could
    // not finish over to the next call; false when nothing is left. Get decodes a noted file at once when it is
    // asked for first, going on from where a partly decoded one got to.
    void Defer(std::vector<std::filesystem::path> paths);
    bool DecodeDeferred(const DecodeBudget& budget = {});
    // Whether DecodeDeferred has begun this file and not finished it.
    bool PartlyDecoded(const std::filesystem::path& path) const;
    AudioClipPtr Get(const std::filesystem::path& path);
    // As Get, but null instead of waiting while the background thread has not finished this file yet, or while it
    // is deferred and not decoded.
    AudioClipPtr TryGet(const std::filesystem::path& path);
    // As Get, but null for a deferred file not decoded yet (a file on the background thread is waited for).
    AudioClipPtr GetUnlessDeferred(const std::filesystem::path& path);
    // How many files this cache has read and decoded (on any thread) since it was made.
    int64_t decodes() const { return decodes_.load(); }
    // The work DecodeDeferred has done, in decoded frames with each opening counted as SlicedDecode::kOpenCost.
    int64_t deferredWork() const { return deferredWork_; }
    void Clear();

private:
    struct Preloaded {
        std::string key;
        std::filesystem::path path;
        AudioClipPtr clip;
        std::string error;
        bool done = false;
    };
    void JoinPreload();
    const AudioClipPtr* Cached(const std::string& key) const;  // the clip kept for key (maybe null), or null
    bool Deferred(const std::string& key) const;
    AudioClipPtr FinishSliced();  // the file under way decoded to its end and kept

    std::vector<std::pair<std::string, AudioClipPtr>> clips_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<Preloaded> preloaded_;  // fixed while the thread runs; entries change under mutex_
    std::thread worker_;
    std::vector<std::pair<std::string, std::filesystem::path>> deferred_;
    size_t nextDeferred_ = 0;
    std::string slicedKey_;  // the deferred file under way, and its decode
    std::unique_ptr<SlicedDecode> sliced_;
    int64_t deferredWork_ = 0;
    double secondsPerFrame_ = 0;  // what the slices took so far, for judging the next
    std::atomic<int64_t> decodes_{0};
};

}  // namespace sq
