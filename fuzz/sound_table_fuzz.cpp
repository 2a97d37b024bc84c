// Fuzzes the sound table reader. It reads a file, so each input is written to a temporary one; clip names
// point into an empty folder, so every clip is a missing file that plays as silence.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "audio/sound_table.h"
#include "platform/base/log.h"

namespace {
const std::filesystem::path& Folder() {
    static std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("squish-sounds-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(d / "clips");
        return d;
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sq::Log::SetSink([](sq::LogLevel, std::string_view) {});
    auto file = Folder() / "sounds.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    auto rows = sq::LoadSoundTable(file, Folder() / "clips");
    for (const sq::SfxSound& r : rows) {
        if (r.ToString().empty()) __builtin_trap();
        if (!(r.volume >= 0 && r.pitchStart > 0 && r.pitchEnd > 0)) __builtin_trap();
        for (const auto& c : r.clips)
            if (!c) __builtin_trap();
    }
    // Clip names are fuzzed too; the cache would otherwise grow with every input.
    sq::AudioClipCache::Shared().Clear();
    return 0;
}
