// JSON reading and writing of plain records. Parsing never throws to the caller.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace sq {

using Json = nlohmann::json;

// Parses text; on failure returns nothing and, when error is given, a one-line reason.
std::optional<Json> ParseJson(std::string_view text, std::string* error = nullptr);

// Compact text, as the preference store keeps records.
std::string ToCompactJson(const Json& value);

}  // namespace sq
