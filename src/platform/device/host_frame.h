// One frame of the host loop, the part both hosts share: the game clock, the engine's frame, rest (drawing
// paused while nothing moves), F12 and --screenshot pictures, PNG frames, the time limit and the first-frame
// figure. The host around it pumps events before and presents after; the desktop host calls it from its own
// loop, the browser host once per animation frame.
#pragma once
#include <string>

#include "platform/base/math.h"
#include "platform/device/app_host.h"

namespace sq {

class Engine;

class HostFrame {
public:
    // canRest: the host may stop drawing between frames (false for headless runs and picture writing).
    HostFrame(Engine& engine, const HostConfig& config, bool canRest);

    struct Outcome {
        bool present = false;  // something was drawn: show the back buffer
        bool stop = false;     // the run is over (time limit, --screenshot written or failed)
        bool failed = false;   // stop with exit code 1
    };
    // hadInput: events arrived since the last frame (wakes a resting host). delta: real seconds since the last
    // frame, clamped here so a stall never fast-forwards the game.
    Outcome Run(double delta, bool hadInput, Int2 drawSize);
    // Taken once the next frame is drawn: while resting the back buffer holds nothing.
    void RequestScreenshot(std::string path) { screenshotPending_ = std::move(path); }
    // Call right after presenting.
    void Presented();
    bool resting() const { return resting_; }
    // "Ran N frames ..." to config.log.
    void LogSummary() const;
    // Seconds the last Run took on this thread (the engine's frame, drawing commands included).
    double lastStepSeconds() const { return lastStep_; }
    // The same less the time inside the GL driver's draw calls: behaviours, tasks, UI and the draw lists built.
    double lastStepBeforeDriverSeconds() const { return lastOwn_; }

private:
    void SetResting(bool on);
    // The pieces of Run, in order: the game's delta from the real one, the engine's frame with its timing, rest
    // mode's count of quiet frames, F12 and --frames pictures, and --screenshot's end of the run.
    double GameDelta(double realDelta) const;
    void StepEngine(double delta);
    void UpdateRest();
    void WritePictures(bool drawn, Int2 drawSize);
    bool ScreenshotRunDone(Int2 drawSize, Outcome* out);  // true: the run ends with *out

    Engine& engine_;
    const HostConfig& config_;
    const bool canRest_;
    double ran_ = 0, lastStep_ = 0, lastOwn_ = 0;
    static constexpr int kSteps = 1024;  // the latest step times, for the median in the summary
    float steps_[kSteps] = {};
    float ownSteps_[kSteps] = {};
    int frames_ = 0, written_ = 0, settledFrames_ = 0, restFrames_ = 0;
    bool resting_ = false, restedBefore_ = false, presentedOnce_ = false;
    std::string screenshotPending_;
};

// Reads the back buffer and writes it as a PNG (making its folder); logs and returns false on failure.
bool SaveFramebuffer(Int2 size, const std::string& path);

// Milliseconds since the process started, the moment the first-frame figure counts from.
long long MillisecondsSinceStart();

}  // namespace sq
