// The diagnostic log: plain text lines, normal or error. Tests capture lines through a sink.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sq {

enum class LogLevel : int32_t { Info = 0, Error = 1 };

namespace Log {
void Info(std::string_view line);
void Error(std::string_view line);

// Replaces "{0}", "{1}", ... in pattern with the given texts, as the game's quoted messages use them.
std::string Format(std::string_view pattern, std::initializer_list<std::string> args);

// A sink receives every line; the default one prints to stdout (info) and stderr (error).
using Sink = std::function<void(LogLevel, std::string_view)>;
void SetSink(Sink sink);
void ResetSink();
void SetQuiet(bool quiet);  // info lines are dropped by the default sink (errors still print)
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
