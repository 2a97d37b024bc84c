// Levels that arrive as text, and the file addresses file managers put on the clipboard.
#include "content/text_imports.h"

#include <cctype>
#include <filesystem>
#include <string_view>

namespace sq {

namespace {

// The path in a "file://" address as file managers copy it: an optional "localhost", then the path with
// %XX escapes; only the first address of a list counts.
std::string PathFromFileAddress(std::string_view address) {
    address.remove_prefix(std::string_view("file://").size());
    if (address.substr(0, 9) == "localhost") address.remove_prefix(9);
    address = address.substr(0, address.find_first_of("\r\n"));
    std::string out;
    for (size_t i = 0; i < address.size(); ++i) {
        auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
        if (address[i] == '%' && i + 2 < address.size() && hex(address[i + 1]) && hex(address[i + 2])) {
            out += char(std::stoi(std::string(address.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += address[i];
        }
    }
    return out;
}

}  // namespace

ImportOutcome ImportFromInputText(const std::string& text) {
    static constexpr std::string_view kFile = "file:";
    if (text.rfind(kFile, 0) == 0) {
        // A dropped file arrives as "file:" and its path; a pasted address as "file:///...".
        const std::filesystem::path path =
            text.rfind("file://", 0) == 0 ? PathFromFileAddress(text) : text.substr(kFile.size());
        if (!ImportedLevels::IsLevelFileName(path)) {
            ImportOutcome out;
            out.errors.push_back(path.filename().string() + ": not a level file (.sok, .txt or .xsb)");
            return out;
        }
        return ImportedLevels::ImportPath(path);
    }
    return ImportedLevels::Import(text, "pasted text");
}

}  // namespace sq
