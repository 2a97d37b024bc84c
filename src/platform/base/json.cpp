// JSON helpers.
#include "platform/base/json.h"

namespace sq {

// Parses without exceptions first; only a failed parse whose caller wants the reason runs again
// with exceptions on, since the exception carries the text.
std::optional<Json> ParseJson(std::string_view text, std::string* error) {
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        if (error) {
            try {
                Json ignored = Json::parse(text.begin(), text.end());
                (void)ignored;
            } catch (const Json::exception& e) {
                *error = e.what();
            }
        }
        return std::nullopt;
    }
    return value;
}

std::string ToCompactJson(const Json& value) {
    // Invalid UTF-8 becomes U+FFFD; the default handler would throw.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace sq
