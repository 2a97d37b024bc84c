// Fuzzes the standard text notation reader (XSB boards, SOK/TXT collections, pasted text).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/level/level_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    sq::LoadResult r = sq::ParseTextLevels(text, "fuzz.sok");
    if (r.ok()) {
        std::string written = sq::WriteTextLevels(*r.set, "fuzz");
        sq::LoadResult r2 = sq::ParseTextLevels(written, "again.sok");
        if (!r2.ok() || r2.set->levels.size() != r.set->levels.size()) __builtin_trap();
    }
    return 0;
}
