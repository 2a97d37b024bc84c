// Command-line parsing for build/squish.
#include "content/app_options.h"

#include <charconv>
#include <cmath>

#include "core/daily/calendar_date.h"
#include "platform/base/printable.h"

namespace sq {
namespace {

// Turns the argument list into an AppOptions, or into an error message at the first argument it
// can't accept. ParseAppOptions walks the list once from left to right; an option that takes a
// value pulls in the next argument, and number texts go through ParseInt or ParseDouble, which
// accept a text only as a whole. Nothing is printed or acted on here, so the caller has to look at
// the error before using the options. AppUsage states option names and defaults by hand, so a
// change to either has to be made there too.
constexpr int64_t kMaxLevelOption = 100000;
// The side limit alone would let 8192x8192 through, which is 67,108,864 pixels. The area limit is
// 33,177,600, so at width 8192 the tallest window accepted is 4050.
constexpr int64_t kMinWindowSide = 64, kMaxWindowSide = 8192, kMaxWindowPixels = int64_t(7680) * 4320;
constexpr double kMaxSeconds = 1e6;

// An argument quoted back in a message, short and with its control characters escaped.
std::string Shown(const std::string& v) { return Printable(v.substr(0, 80)); }

// True only if the whole text is one decimal integer that fits int64_t. from_chars skips no spaces
// and takes no plus sign, so ' 5', '+5', '5x' and an empty text all fail, while '-5' passes and is
// left to the caller's range check.
bool ParseInt(const std::string& s, int64_t& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool ParseDouble(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        // stod stops at the first character it can't use: '1.5s' gives used = 3 against a size of
        // 4, so it is refused, though out already holds 1.5.
        return used == s.size();
    } catch (...) {
        // stod throws when there is no number at all or when it is out of double's range; both
        // become a plain false.
        return false;
    }
}

}  // namespace

std::string AppUsage() {
    return "Usage: squish [options]\n"
           "  --level N          start the play scene on level N (1-based)\n"
           "  --levels FILE      play a level file (levels.json, .xsb, .sok or .txt) in the shipped levels' place, listed first among the collections\n"
           "  --daily            start on today's daily puzzle\n"
           "  --date YYYY-MM-DD  play as if today were that date (the daily puzzle and its streak)\n"
           "  --data-dir DIR     keep progress and settings in DIR\n"
           "  --window WxH       window size in pixels (default 540x960)\n"
           "  --fullscreen       start in fullscreen (F11 toggles)\n"
           "  --mute             no audio device; sound is mixed silently\n"
           "  --seed N           seed the game's random numbers\n"
           "  --screenshot FILE  render the scene once it has settled, write FILE (PNG), exit\n"
           "  --autoplay         play each level's stored solution, level after level\n"
           "  --headless         no window: render offscreen\n"
           "  --frames DIR       with --headless, write PNG frames into DIR\n"
           "  --seconds S        stop after S seconds\n"
           "  --events           print the recorded analytics events and exit\n"
           "  --progress         print the stored coins and level progress and exit\n"
           "  --no-ads           rewarded videos are unavailable\n"
           "  --verbose          print every log line (the log file in the data folder always has them)\n"
           "  --version          print the version and exit\n"
           "  --help             print this help\n";
}

ParseOutcome ParseAppOptions(const std::vector<std::string>& args) {
    ParseOutcome out;
    AppOptions& o = out.options;
    // Returns a copy of out, so what was parsed before the bad argument comes back along with the
    // error.
    auto fail = [&](std::string message) {
        out.error = std::move(message);
        return out;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps i past the value so that the loop doesn't read it as an option. The next argument
        // is taken whatever it looks like: '--levels --mute' names a file '--mute' and mutes
        // nothing. Without a next argument, i and dest stay as they were.
        auto value = [&](std::string& dest) -> bool {
            if (i + 1 >= args.size()) return false;
            dest = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad argument later in the list still ends in an
            // error.
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--level") {
            int64_t n = 0;
            if (!value(v)) return fail("--level needs a level number");
            if (!ParseInt(v, n)) return fail("--level needs a level number (1, 2, ...), got '" + Shown(v) + "'");
            // Checked while n is still 64 bits wide, so the narrowing to int32_t below can't lose
            // anything.
            if (n < 1 || n > kMaxLevelOption)
                return fail("--level needs a level number from 1 to " + std::to_string(kMaxLevelOption) + ", got " + v);
            o.level = int32_t(n);
        } else if (a == "--levels") {
            if (!value(o.levelsFile)) return fail("--levels needs a file");
            if (o.levelsFile.empty()) return fail("--levels needs a file, got an empty name");
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return fail("--data-dir needs a folder");
            if (o.dataDir.empty()) return fail("--data-dir needs a folder, got an empty name");
        } else if (a == "--window") {
            if (!value(v)) return fail("--window needs a size like 540x960");
            // The split is at the first x: '800x600x2' leaves '600x2' as the height and '800x' an
            // empty one, and ParseInt refuses both.
            size_t x = v.find('x');
            int64_t w = 0, h = 0;
            if (x == std::string::npos || !ParseInt(v.substr(0, x), w) || !ParseInt(v.substr(x + 1), h))
                return fail("--window needs a size like 540x960, got '" + Shown(v) + "'");
            // Each buffer of the window is width x height x 4 bytes, and there are several.
            if (w < kMinWindowSide || h < kMinWindowSide || w > kMaxWindowSide || h > kMaxWindowSide ||
                w * h > kMaxWindowPixels)
                return fail("--window " + v + " is outside 64x64 to 8192 on a side and 7680x4320 in all");
            o.windowWidth = int32_t(w);
            o.windowHeight = int32_t(h);
        } else if (a == "--daily") {
            o.daily = true;
        } else if (a == "--date") {
            CalendarDate date;
            std::string why;
            if (!value(v)) return fail("--date needs a date, YYYY-MM-DD");
            if (!ParseDate(v, &date, &why)) return fail("--date: " + Shown(why));
            o.date = v;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--mute") {
            o.mute = true;
        } else if (a == "--seed") {
            int64_t n = 0;
            if (!value(v) || !ParseInt(v, n) || n < 0) return fail("--seed needs a non-negative number");
            // n came through int64_t, so seeds end at 9223372036854775807. Since seed is an
            // optional, 0 counts as a given seed.
            o.seed = uint64_t(n);
        } else if (a == "--screenshot") {
            if (!value(o.screenshot) || o.screenshot.empty()) return fail("--screenshot needs a file");
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            if (!value(o.framesDir) || o.framesDir.empty()) return fail("--frames needs a folder");
        } else if (a == "--seconds") {
            if (!value(v)) return fail("--seconds needs a number");
            // Not a number, infinite, or so large that adding a frame's time no longer moves it: never ends.
            if (!ParseDouble(v, o.seconds) || !std::isfinite(o.seconds) || o.seconds < 0 || o.seconds > kMaxSeconds)
                return fail("--seconds needs a number of seconds from 0 to " + std::to_string(int64_t(kMaxSeconds)) +
                            ", got '" + Shown(v) + "'");
        } else if (a == "--events") {
            o.events = true;
        } else if (a == "--progress") {
            o.progress = true;
        } else if (a == "--no-ads") {
            o.noAds = true;
        } else {
            return fail("unknown option '" + Shown(a) + "'");
        }
    }
    return out;
}

}  // namespace sq
