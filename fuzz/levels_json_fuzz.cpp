// Fuzzes the levels.json reader: any bytes must give a level set or errors, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/level/level_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    sq::LoadResult r = sq::ParseLevelsJson(text, "fuzz.json");
    if (r.ok()) {
        // What we read must write back and read again the same way.
        std::string again = sq::WriteLevelsJson(*r.set);
        sq::LoadResult r2 = sq::ParseLevelsJson(again, "again.json");
        if (!r2.ok() || r2.set->levels.size() != r.set->levels.size()) __builtin_trap();
    }
    return 0;
}
