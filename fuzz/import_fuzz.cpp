// Fuzzes importing pasted or dropped text into the player's own levels: each input is pasted into a folder that
// already holds one imported level. An import either adds levels that read back from imported.sok, or fails and
// leaves the file byte for byte as it was.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "content/imported_levels.h"
#include "core/level/level_file.h"
#include "platform/base/log.h"
#include "platform/store/preference_store.h"

namespace {
const std::filesystem::path& Folder() {
    static std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("squish-import-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

std::string Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

constexpr const char* kStored = "; Imported\n\n; One\n#####\n#@$.#\n#####\n";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sq::Log::SetSink([](sq::LogLevel, std::string_view) {});
    static auto store = sq::PreferenceStore::OpenInMemory();
    static sq::CurrentPreferenceStoreScope scope(*store);
    const auto file = Folder() / sq::ImportedLevels::kFileName;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << kStored;
    sq::ImportedLevels::SetFolder(Folder());
    sq::ImportedLevels::ForgetLoaded();
    const int32_t before = sq::ImportedLevels::Count();
    if (before != 1) __builtin_trap();
    const std::string was = Bytes(file);

    std::string_view text(reinterpret_cast<const char*>(data), size);
    sq::ImportOutcome r = sq::ImportedLevels::ImportText(text, "pasted text");
    if (!r.ok) {
        if (r.errors.empty() || Bytes(file) != was) __builtin_trap();
        return 0;
    }
    // What was written must read back as the old levels plus the new ones.
    sq::LoadResult again = sq::LoadLevelFile(file);
    if (!again.ok() || int32_t(again.set->levels.size()) != before + r.added) __builtin_trap();
    (void)r.Summary();
    return 0;
}
