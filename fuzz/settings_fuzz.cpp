// Fuzzes reading the stored settings text: any bytes under "settings.json" must give a record (defaults for
// what can't be read), and what a record writes must read back as the same record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/log.h"
#include "platform/store/preference_store.h"
#include "progress/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sq::Log::SetSink([](sq::LogLevel, std::string_view) {});
    std::string_view text(reinterpret_cast<const char*>(data), size);

    sq::Settings parsed;
    std::string problem;
    bool clean = sq::Settings::FromJson(text, parsed, &problem);
    if (clean != problem.empty()) __builtin_trap();
    sq::Settings again;
    if (!sq::Settings::FromJson(parsed.ToJson(), again) || !(again == parsed)) __builtin_trap();

    // The shared record's load from a store holding the text: it must never rewrite what it could not read.
    auto store = sq::PreferenceStore::OpenInMemory();
    store->SetString(sq::Settings::FILE_NAME, text);
    {
        sq::CurrentPreferenceStoreScope scope(*store);
        sq::Settings::ForgetShared();
        const sq::Settings& shared = sq::Settings::Instance();
        if (!(shared == parsed)) __builtin_trap();
        if (store->GetString(sq::Settings::FILE_NAME) != text) __builtin_trap();
        sq::Settings::ForgetShared();
    }
    return 0;
}
