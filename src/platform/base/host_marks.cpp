// Host marks: handed to the page in the browser.
#include "platform/base/host_marks.h"

#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace sq::HostMarks {

void Mark([[maybe_unused]] std::string_view name) {
#ifdef __EMSCRIPTEN__
    const std::string text(name);
    EM_ASM({ if (Module.squishMark) Module.squishMark(UTF8ToString($0)); }, text.c_str());
#endif
}

}  // namespace sq::HostMarks
