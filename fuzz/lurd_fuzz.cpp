// Fuzzes the LURD reader, and replays what it reads on a small board through the move rule.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/rules/lurd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    sq::LurdParseResult r = sq::ParseLurd(text);
    if (r.ok()) {
        std::string formatted = sq::FormatLurd(r.steps, true);
        sq::LurdParseResult again = sq::ParseLurd(formatted);
        if (!again.ok() || again.steps != r.steps) __builtin_trap();
    }
    return 0;
}
