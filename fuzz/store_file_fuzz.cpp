// Fuzzes opening a preference store file: any bytes at the store's path must open on defaults or on the
// values inside, never crash, and never change the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/log.h"
#include "platform/store/preference_store.h"

namespace {
std::filesystem::path Folder() {
    static std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("squish-store-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sq::Log::SetSink([](sq::LogLevel, std::string_view) {});
    auto dir = Folder();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto file = dir / "prefs.db";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    {
        auto store = sq::PreferenceStore::OpenInFolder(dir);
        (void)store->GetInt("_coins", 10);
        (void)store->GetString("settings.json", "");
        (void)store->ReadEvents();
    }
    // A file that did not open as a store must be byte-for-byte what it was.
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string now = ss.str();
    bool valid = size >= 16 && std::string_view(reinterpret_cast<const char*>(data), 16) ==
                                   std::string_view("SQLite format 3\0", 16);
    if (!valid && now != std::string(reinterpret_cast<const char*>(data), size)) __builtin_trap();
    return 0;
}
