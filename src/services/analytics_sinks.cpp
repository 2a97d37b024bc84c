// Analytics parameter helpers and the sinks in use.
#include "services/analytics_sinks.h"

#include "platform/base/json.h"
#include "services/local_analytics_sinks.h"

namespace sq {
namespace {

// Turns event parameters into text or JSON and holds the set of sinks that reports go to. Both
// helpers share this conversion, which keeps numbers as JSON numbers. An installed set replaces
// the local one as a whole, so a null member in it stays null.
nlohmann::ordered_json ToJsonValue(const AnalyticsValue& value) {
    if (auto* i = std::get_if<int64_t>(&value)) return *i;
    if (auto* d = std::get_if<double>(&value)) return *d;
    return std::get<std::string>(value);
}

struct LocalSinks {
    LocalEngineAnalytics engine;
    LocalSocialSink social;
    LocalAttributionSink attribution;
};

LocalSinks& Locals() {
    static LocalSinks sinks;
    return sinks;
}

std::optional<AnalyticsSinks>& Installed() {
    static std::optional<AnalyticsSinks> sinks;
    return sinks;
}

}  // namespace

std::string AnalyticsValueText(const AnalyticsValue& value) {
    // Strings are returned directly because dump() would add quotes and escapes.
    if (auto* s = std::get_if<std::string>(&value)) return *s;
    return ToJsonValue(value).dump();
}

std::string AnalyticsParamsJson(const AnalyticsParams& params) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    // A repeated key keeps its first position but takes the later value.
    for (const auto& [key, value] : params) j[key] = ToJsonValue(value);
    // Invalid UTF-8 is replaced, where the default handler would throw.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string_view EventResultName(EventResult result) {
    switch (result) {
        case EventResult::Ok: return "Ok";
        case EventResult::NotInitialised: return "NotInitialised";
        case EventResult::Disabled: return "Disabled";
        case EventResult::InvalidData: return "InvalidData";
        case EventResult::StorageFailed: return "StorageFailed";
    }
    return "Unknown";
}

const AnalyticsSinks& AnalyticsSinks::Current() {
    static AnalyticsSinks local{&Locals().engine, &Locals().social, &Locals().attribution};
    return Installed() ? *Installed() : local;
}

AnalyticsSinks AnalyticsSinks::SetCurrent(std::optional<AnalyticsSinks> sinks) {
    // Copied before the assignment, since Current() may refer to the very object being
    // overwritten.
    AnalyticsSinks previous = Current();
    Installed() = sinks;
    return previous;
}

}  // namespace sq
