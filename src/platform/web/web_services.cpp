// The browser's vibration, clipboard and address opener.
#include <emscripten.h>

#include "platform/audio/vibration.h"
#include "platform/device/clipboard.h"
#include "platform/device/open_address.h"

namespace sq {

// The clamp is done in 64 bits before the narrowing to int, so 12000 asks for 10000 and -5 for 0.
bool BrowserVibration::Vibrate(int64_t ms) {
    const int length = int(ms < 0 ? 0 : ms > 10000 ? 10000 : ms);
    return EM_ASM_INT({
               if (!navigator.vibrate) return 0;
               try { return navigator.vibrate($0) ? 1 : 0; } catch (e) { return 0; }
           }, length) != 0;
}

bool BrowserClipboard::SetText(std::string_view text) {
    MemoryClipboard::SetText(text);
    // A string_view need not end in a null, and UTF8ToString reads up to one, so the text is
    // copied first.
    const std::string copy(text);
    EM_ASM({
        var t = UTF8ToString($0);
        if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(t).catch(function() {});
    }, copy.c_str());
    return true;
}

// With noopener a browser returns null even when the page opened, so null counts as success here
// and an exception as failure.
bool BrowserOpenAddress::Open(const std::string& address) {
    return EM_ASM_INT({
               try { return window.open(UTF8ToString($0), '_blank', 'noopener') !== undefined ? 1 : 0; } catch (e) { return 0; }
           }, address.c_str()) != 0;
}

}  // namespace sq
