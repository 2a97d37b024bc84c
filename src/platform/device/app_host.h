// Runs the engine's frame loop in a window (or offscreen): events, frame timing, presenting, screenshots,
// PNG frames, and flushing when the app goes to the background or is closed (window, Ctrl+C, SIGTERM).
#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "platform/gfx/window.h"

namespace sq {

class Engine;

struct HostConfig {
    WindowOptions window;
    bool headless = false;        // offscreen GL, no display
    std::string framesDir;        // write a PNG every framesEvery frames
    int framesEvery = 60;
    std::string screenshot;       // write once settled, then stop
    double maxSeconds = 0;        // stop after this much real time at the game's pace (0: until closed)
    bool fixedStep = false;       // advance by exactly 1/60 s per frame (headless runs)
    std::function<void()> ready;       // the window and its GL context exist: load the first scene here
    std::function<void()> shutdown;    // before the window goes: destroy what holds GL objects
    std::function<bool()> settled;     // for --screenshot: the scene has finished animating in
    std::function<void()> persist;     // flush what must not be lost
    // The window was minimised, hidden or lost focus (true), or came back (false); no frames run meanwhile.
    std::function<void(bool)> paused;
    std::function<void(const std::string&)> log;  // what the headless run did, one line each
    // Saving the battery: atRest says the frame just run showed nothing new and nothing is under way; after a
    // run of such frames the host stops drawing (setDrawing(false)), skips presenting and waits for events with a
    // timeout, still running a frame now and then so timed work goes on, until input arrives or a frame is not
    // at rest. Without both hooks, or when writing pictures or running headless, every frame is drawn.
    std::function<bool()> atRest;
    std::function<void(bool)> setDrawing;
    int restAfterFrames = 30;
    int restWaitMilliseconds = 100;
};

// Returns the process exit code: 0 normally, 1 when no window or GL context could be made.
int RunHost(Engine& engine, const HostConfig& config);

// The player's pictures folder: $XDG_PICTURES_DIR when set, else the desktop's setting in
// user-dirs.dirs (under configHome, else ~/.config), else ~/Pictures.
std::filesystem::path PicturesFolder(const char* home, const char* configHome, const char* picturesEnv);

// Where F12 screenshots go: Squish/ in the pictures folder; the next free squish-NNNN.png.
std::string NextScreenshotPath();

}  // namespace sq
