// Default log sink and the capture used by tests.
#include "platform/base/log.h"

#include <cstdio>

namespace sq {
namespace {

bool g_quiet = false;

void DefaultSink(LogLevel level, std::string_view line) {
    if (level == LogLevel::Error) {
        std::fprintf(stderr, "error: %.*s\n", int(line.size()), line.data());
    } else if (!g_quiet) {
        std::fprintf(stdout, "%.*s\n", int(line.size()), line.data());
        std::fflush(stdout);
    }
}

Log::Sink& CurrentSink() {
    static Log::Sink sink = DefaultSink;
    return sink;
}

}  // namespace

namespace Log {
void Info(std::string_view line) { CurrentSink()(LogLevel::Info, line); }
void Error(std::string_view line) { CurrentSink()(LogLevel::Error, line); }
void SetSink(Sink sink) { CurrentSink() = sink ? std::move(sink) : Sink(DefaultSink); }
void ResetSink() { CurrentSink() = DefaultSink; }
void SetQuiet(bool quiet) { g_quiet = quiet; }

std::string Format(std::string_view pattern, std::initializer_list<std::string> args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            size_t close = pattern.find('}', i);
            if (close != std::string_view::npos && close > i + 1) {
                bool digits = true;
                size_t index = 0;
                for (size_t k = i + 1; k < close; ++k) {
                    if (pattern[k] < '0' || pattern[k] > '9') { digits = false; break; }
                    index = index * 10 + size_t(pattern[k] - '0');
                }
                if (digits && index < args.size()) {
                    out += *(args.begin() + index);
                    i = close;
                    continue;
                }
            }
        }
        out += pattern[i];
    }
    return out;
}
}  // namespace Log

LogCapture::LogCapture() : previous_(CurrentSink()) {
    Log::SetSink([this](LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); });
}

LogCapture::~LogCapture() { Log::SetSink(previous_); }

bool LogCapture::Contains(std::string_view text, LogLevel level) const {
    for (const Line& l : lines_)
        if (l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(std::string_view text) const {
    for (const Line& l : lines_)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace sq
