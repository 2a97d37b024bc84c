// Text from files (level titles, names) made safe to print or to put in a table: control characters become
// visible escapes, so a file can never drive the terminal that shows it.
#pragma once
#include <string>
#include <string_view>

namespace sq {

// Control characters (below 0x20, 0x7f, and the C1 range written as UTF-8) as "\xNN" (C1: "\u0080".."\u009f"),
// a backslash as "\\"; everything else, UTF-8 included, as it is.
std::string Printable(std::string_view text);

}  // namespace sq
