// Escaping control characters for printing.
#include "platform/base/printable.h"

#include <cstdio>

namespace sq {

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    char buf[8];
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            // Doubling it keeps the output unambiguous: a typed \x1b prints as \\x1b, unlike an
            // escaped ESC byte.
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7f) {
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            // After 0xc2 the second byte equals the code point: c2 85 is U+0085.
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(text[i + 1]));
            out += buf;
            // Skips the second byte, which the last branch would otherwise copy out raw.
            ++i;
        } else {
            out += char(c);
        }
    }
    return out;
}

}  // namespace sq
