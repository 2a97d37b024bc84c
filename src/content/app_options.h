// The game's command-line options. Parsing reports errors instead of exiting, so it can be tested.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sq {

struct AppOptions {
    int32_t level = 0;              // 1-based as players see it; 0 = the stored current level
    std::string levelsFile;         // another level file (ours, XSB or SOK)
    std::string date;               // "YYYY-MM-DD": play as if today were this date (the daily puzzle)
    bool daily = false;             // start the play scene on today's daily puzzle
    std::string dataDir;            // preference store folder
    int32_t windowWidth = 540;
    int32_t windowHeight = 960;
    bool fullscreen = false;
    bool mute = false;
    std::optional<uint64_t> seed;
    std::string screenshot;         // render once settled, write this PNG, exit
    bool autoplay = false;
    bool headless = false;          // no window: offscreen rendering
    std::string framesDir;          // headless: write PNG frames here
    double seconds = 0;             // stop after this much game time (0 = until closed)
    bool events = false;            // print the recorded analytics events and exit
    bool progress = false;          // print the stored coins and level progress and exit
    bool noAds = false;
    bool verbose = false;           // the console shows every log line, not only notices, warnings and errors
    bool help = false;
    bool version = false;
};

struct ParseOutcome {
    AppOptions options;
    std::string error;  // empty on success
};

ParseOutcome ParseAppOptions(const std::vector<std::string>& args);
std::string AppUsage();

}  // namespace sq
