// Fuzzes the skins file reader: any text gives a skin list or one error naming the file, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/log.h"
#include "progress/skin_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sq::Log::SetSink([](sq::LogLevel, std::string_view) {});
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto skins = sq::ParseSkins(text, "fuzz-skins.json", &error);
    if (skins.has_value() == !error.empty()) __builtin_trap();
    if (!skins && error.find("fuzz-skins.json") == std::string::npos) __builtin_trap();
    if (skins)
        for (const sq::Skin& s : *skins) (void)sq::ToHexColor(s.backgroundColor);
    (void)sq::ParseHexColor(text);
    return 0;
}
