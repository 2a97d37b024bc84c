// The frame step both hosts share.
#include "platform/device/host_frame.h"

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/base/log.h"
#include "platform/engine/engine.h"
#include "platform/gfx/driver_time.h"
#include "platform/gfx/image.h"
#include "platform/gfx/render_target.h"

namespace sq {
namespace {

// Taken while the program is loaded, before main: the start-up figure counts everything up to the first frame.
const std::chrono::steady_clock::time_point g_programStart = std::chrono::steady_clock::now();

}  // namespace

bool SaveFramebuffer(Int2 size, const std::string& path) {
    Image image = ReadFramebuffer(size.x, size.y);
    std::string error;
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (!WritePng(path, image, &error)) {
        Log::Error("could not write screenshot: " + error);
        return false;
    }
    return true;
}

HostFrame::HostFrame(Engine& engine, const HostConfig& config, bool canRest)
    : engine_(engine), config_(config), canRest_(canRest) {}

void HostFrame::SetResting(bool on) {
    if (on == resting_) return;
    if (on && !restedBefore_) Log::Info("At rest: drawing paused until something moves");
    restedBefore_ = restedBefore_ || on;
    resting_ = on;
    restFrames_ = 0;
    config_.setDrawing(!on);
}

HostFrame::Outcome HostFrame::Run(double delta, bool hadInput, Int2 drawSize) {
    if (canRest_ && (hadInput || engine_.input().HasPendingEvents())) SetResting(false);
    engine_.input().SetScreenSize(drawSize.x, drawSize.y);
    const bool drawn = !resting_;  // resting, the frame runs but draws nothing
    StepEngine(GameDelta(delta));
    if (canRest_) UpdateRest();
    WritePictures(drawn, drawSize);
    Outcome out;
    if (!config_.screenshot.empty() && ScreenshotRunDone(drawSize, &out)) return out;
    out.present = drawn;
    if (config_.maxSeconds > 0 && ran_ >= config_.maxSeconds) out.stop = true;
    return out;
}

double HostFrame::GameDelta(double realDelta) const {
    double delta = config_.fixedStep ? 1.0 / 60.0 : realDelta;
    if (delta > 0.1) delta = 0.1;  // a stall (debugger, window drag, a hidden tab) must not fast-forward the game
    if (delta < 0) delta = 0;
    return delta;
}

void HostFrame::StepEngine(double delta) {
    const auto stepStart = std::chrono::steady_clock::now();
    const double driverBefore = DriverTime::Total();
    engine_.Frame(delta);
    lastStep_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - stepStart).count();
    lastOwn_ = std::max(0.0, lastStep_ - (DriverTime::Total() - driverBefore));
    steps_[frames_ % kSteps] = float(lastStep_);
    ownSteps_[frames_ % kSteps] = float(lastOwn_);
    ++frames_;
    ran_ += delta;
}

void HostFrame::UpdateRest() {
    if (!config_.atRest()) {
        SetResting(false);
    } else if (!resting_ && ++restFrames_ >= config_.restAfterFrames) {
        SetResting(true);
    }
}

void HostFrame::WritePictures(bool drawn, Int2 drawSize) {
    if (drawn && !screenshotPending_.empty()) {
        if (SaveFramebuffer(drawSize, screenshotPending_)) Log::Notice("Screenshot saved to " + screenshotPending_);
        screenshotPending_.clear();
    }
    if (!config_.framesDir.empty() && frames_ % config_.framesEvery == 0) {
        char name[32];
        std::snprintf(name, sizeof(name), "frame-%05d.png", frames_);
        if (SaveFramebuffer(drawSize, (std::filesystem::path(config_.framesDir) / name).string())) ++written_;
    }
}

bool HostFrame::ScreenshotRunDone(Int2 drawSize, Outcome* out) {
    const bool settled = !config_.settled || config_.settled();
    settledFrames_ = settled ? settledFrames_ + 1 : 0;
    // A few quiet frames in a row, or a generous limit, then the picture; a time limit that comes first
    // takes it as the scene stands, so a picture asked for is always written (or the run fails).
    const bool outOfTime = config_.maxSeconds > 0 && ran_ >= config_.maxSeconds;
    if (settledFrames_ < 10 && ran_ <= 20.0 && !outOfTime) return false;
    if (outOfTime && settledFrames_ < 10) Log::Info("The time limit came before the scene settled");
    out->stop = true;
    if (!SaveFramebuffer(drawSize, config_.screenshot)) {
        out->failed = true;
        return true;
    }
    Log::Notice("Screenshot written to " + config_.screenshot);
    return true;
}

long long MillisecondsSinceStart() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_programStart)
        .count();
}

void HostFrame::Presented() {
    if (presentedOnce_) return;
    presentedOnce_ = true;
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_programStart);
    Log::Info("First frame presented after " + std::to_string(ms.count()) + " ms");
}

void HostFrame::LogSummary() const {
    if (!config_.log) return;
    char line[200];
    std::snprintf(line, sizeof(line), "Ran %d frames (%.1f s of game time)%s", frames_, ran_,
                  written_ ? (", wrote " + std::to_string(written_) + " PNG frames to " + config_.framesDir).c_str()
                           : "");
    config_.log(line);
    // The median of the latest frames' engine step, and of the part before the GL driver (the same work on
    // every host), for comparing hosts on the same board.
    const int n = std::min(frames_, kSteps);
    if (n > 0) {
        auto median = [n](const float* values) {
            std::vector<float> sorted(values, values + n);
            std::nth_element(sorted.begin(), sorted.begin() + n / 2, sorted.end());
            return sorted[size_t(n / 2)] * 1000.0;
        };
        std::snprintf(line, sizeof(line), "Frame step median %.2f ms over the last %d frames", median(steps_), n);
        config_.log(line);
        std::snprintf(line, sizeof(line), "Frame step before the driver median %.3f ms over the last %d frames",
                      median(ownSteps_), n);
        config_.log(line);
    }
}

}  // namespace sq
