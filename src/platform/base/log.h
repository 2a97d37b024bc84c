// The diagnostic log: plain text lines, each with a level. Tests capture lines through a sink.
//
// The console shows notices, warnings and errors (a player sees a level started or won, and what went
// wrong); SetConsoleLevel(LogLevel::Debug) shows every line. A log file, once opened, gets every line of
// every level whatever the console shows.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sq {

// In rising order of importance.
enum class LogLevel : int32_t { Debug, Info, Notice, Warning, Error };

namespace Log {
void Debug(std::string_view line);    // per step or per cell: only in the file and with --verbose
void Info(std::string_view line);     // what the game is doing: scenes, panels, devices, services
void Notice(std::string_view line);   // what a player wants on the console: a level started or won, a file written
void Warning(std::string_view line);  // something is missing or degraded, and the game goes on
void Error(std::string_view line);
void Write(LogLevel level, std::string_view line);

// Replaces "{0}", "{1}", ... in pattern with the given texts, as the game's quoted messages use them.
std::string Format(std::string_view pattern, std::initializer_list<std::string> args);

// A sink receives every line of every level; the default one prints the console's share to stdout
// (debug, info, notice) and stderr (warnings, errors).
using Sink = std::function<void(LogLevel, std::string_view)>;
void SetSink(Sink sink);
void ResetSink();
void SetConsoleLevel(LogLevel lowest);  // the default sink's threshold; Notice unless changed
LogLevel ConsoleLevel();
void SetQuiet(bool quiet);  // the default sink prints warnings and errors only, whatever the threshold

// Every line from now on also goes to path, with its time and level. The file of the previous run is kept
// beside it as path + ".1"; when the file grows past maxBytes it becomes the ".1" and a new one starts, so
// the two stay within twice that size.
constexpr uintmax_t kDefaultFileBytes = 1u << 20;
bool OpenFile(const std::filesystem::path& path, std::string* error, uintmax_t maxBytes = kDefaultFileBytes);
void CloseFile();
const char* LevelName(LogLevel level);
}  // namespace Log

// Records every line while alive and restores the previous sink afterwards.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    struct Line { LogLevel level; std::string text; };
    const std::vector<Line>& lines() const { return lines_; }
    bool Contains(std::string_view text, LogLevel level) const;
    bool Contains(std::string_view text) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    Log::Sink previous_;
};

}  // namespace sq
