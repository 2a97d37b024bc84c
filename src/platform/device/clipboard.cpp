// Clipboard services.
#include "platform/device/clipboard.h"

namespace sq {
namespace {
Clipboard* g_installed = nullptr;
}

Clipboard& Clipboard::Current() {
    static MemoryClipboard memory;
    return g_installed ? *g_installed : memory;
}

// Only the pointer is kept, so a clipboard must stay alive until another one, or null, is
// installed.
Clipboard* Clipboard::Install(Clipboard* clipboard) {
    Clipboard* previous = g_installed;
    g_installed = clipboard;
    return previous;
}

}  // namespace sq
