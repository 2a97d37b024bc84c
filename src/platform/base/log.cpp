// The default sink, the log file and the capture used by tests.
#include "platform/base/log.h"
#include "platform/base/frame_parts.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <system_error>

namespace sq {
namespace {

// Sends each log line to two places: Write passes it to the log file, if one is open, then to the
// current sink, which is the console by default. The console level and the quiet flag are applied
// inside DefaultSink, so the file and a replacement sink receive lines of every level. LogFile's
// mutex guards the file state only. LogCapture swaps the sink for its own lifetime and collects
// the lines.
LogLevel g_consoleLevel = LogLevel::Notice;
bool g_quiet = false;

void DefaultSink(LogLevel level, std::string_view line) {
    // Quiet can only raise the threshold: Notice becomes Warning, while a console level of Error
    // stays at Error.
    const LogLevel lowest = g_quiet && g_consoleLevel < LogLevel::Warning ? LogLevel::Warning : g_consoleLevel;
    if (level < lowest) return;
    if (level == LogLevel::Error) {
        // A string_view need not end in a null, so its length is passed as the precision.
        std::fprintf(stderr, "error: %.*s\n", int(line.size()), line.data());
    } else if (level == LogLevel::Warning) {
        std::fprintf(stderr, "warning: %.*s\n", int(line.size()), line.data());
    } else {
        std::fprintf(stdout, "%.*s\n", int(line.size()), line.data());
        std::fflush(stdout);
    }
}

Log::Sink& CurrentSink() {
    // Built on first use, so a line logged during static initialisation still finds a sink.
    static Log::Sink sink = DefaultSink;
    return sink;
}

// The file is written from any thread (the audio thread reports too), so it has a lock of its own. Writing a
// line allocates nothing: the per-step lines must not touch the heap.
struct LogFile {
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::filesystem::path path;
    uintmax_t maxBytes = Log::kDefaultFileBytes;
    uintmax_t written = 0;
};

LogFile& File() {
    static LogFile f;
    return f;
}

std::filesystem::path Previous(const std::filesystem::path& path) {
    std::filesystem::path p = path;
    // Appended after the extension: game.log becomes game.log.1.
    p += ".1";
    return p;
}

// Keeps what is at path as the previous file and starts an empty one.
bool StartFile(LogFile& f, std::string* error) {
    std::error_code ec;
    // The rename replaces an earlier .1 file, so just one previous log is kept.
    if (std::filesystem::exists(f.path, ec)) std::filesystem::rename(f.path, Previous(f.path), ec);
    f.file = std::fopen(f.path.c_str(), "w");
    f.written = 0;
    if (!f.file) {
        if (error) *error = f.path.string() + ": cannot write the log file";
        return false;
    }
    return true;
}

void WriteToFile(LogLevel level, std::string_view line) {
    LogFile& f = File();
    std::lock_guard<std::mutex> lock(f.mutex);
    if (!f.file) return;
    // Checked before the write, so a line is never split between files: with a limit of 100 and 90
    // written, a 30-byte line still goes in and the next one starts a new file.
    if (f.written >= f.maxBytes) {
        std::fclose(f.file);
        f.file = nullptr;
        // On failure file stays null, and later lines skip the file until OpenFile succeeds.
        // Logging the failure from here would lock the mutex already held.
        if (!StartFile(f, nullptr)) return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    const size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    const int w = std::fprintf(f.file, "%.*s %-7s %.*s\n", int(n), stamp, Log::LevelName(level), int(line.size()),
                               line.data());
    // A negative result means the write failed and must not reach the unsigned count.
    if (w > 0) f.written += uintmax_t(w);
    // Warnings and errors reach the disk at once, in case what follows is a crash.
    if (level >= LogLevel::Warning) std::fflush(f.file);
}

}  // namespace

namespace Log {
void Write(LogLevel level, std::string_view line) {
    FrameParts::Scope part(FramePart::Log);
    WriteToFile(level, line);
    CurrentSink()(level, line);
}
void Debug(std::string_view line) { Write(LogLevel::Debug, line); }
void Info(std::string_view line) { Write(LogLevel::Info, line); }
void Notice(std::string_view line) { Write(LogLevel::Notice, line); }
void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
void Error(std::string_view line) { Write(LogLevel::Error, line); }
// An empty function selects the default sink, since calling an empty one would throw.
void SetSink(Sink sink) { CurrentSink() = sink ? std::move(sink) : Sink(DefaultSink); }
void ResetSink() { CurrentSink() = DefaultSink; }
void SetConsoleLevel(LogLevel lowest) { g_consoleLevel = lowest; }
LogLevel ConsoleLevel() { return g_consoleLevel; }
void SetQuiet(bool quiet) { g_quiet = quiet; }

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Notice: return "notice";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

bool OpenFile(const std::filesystem::path& path, std::string* error, uintmax_t maxBytes) {
    // Must come before the lock below: CloseFile takes the same mutex, which is not recursive.
    CloseFile();
    LogFile& f = File();
    std::lock_guard<std::mutex> lock(f.mutex);
    f.path = path;
    f.maxBytes = maxBytes;
    return StartFile(f, error);
}

void CloseFile() {
    LogFile& f = File();
    std::lock_guard<std::mutex> lock(f.mutex);
    if (f.file) std::fclose(f.file);
    f.file = nullptr;
}

// Replaces {0}, {1} and so on by position in a single pass, so inserted text is not scanned for
// placeholders. Braces that are empty, hold a non-digit or name an argument that was not given are
// copied as they stand: with the one argument "a", "{0} {1} {x}" gives "a {1} {x}".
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
                    // Lands on the closing brace; the loop's increment then steps past it.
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

// The old sink is copied before it is replaced, so captures can nest as long as they end in
// reverse order. The lambda holds this, so the object must stay at its address while installed.
LogCapture::LogCapture() : previous_(CurrentSink()) {
    Log::SetSink([this](LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); });
}

LogCapture::~LogCapture() { Log::SetSink(previous_); }

// The level must match exactly: a Warning holding the text does not count when Error is asked for.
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
