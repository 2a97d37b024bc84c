// SDL's clipboard.
#include "platform/device/clipboard.h"

#include <SDL.h>

#include "platform/base/log.h"

namespace sq {

// Wraps SDL's clipboard, reporting empty text as no text and freeing SDL's copy once it is in a
// std::string.
std::optional<std::string> SdlClipboard::GetText() {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string out(text);
    SDL_free(text);
    if (out.empty()) return std::nullopt;
    return out;
}

bool SdlClipboard::HasText() { return SDL_HasClipboardText() == SDL_TRUE; }

bool SdlClipboard::SetText(std::string_view text) {
    // SDL wants a zero-terminated string, which a view need not be.
    const std::string copy(text);
    if (SDL_SetClipboardText(copy.c_str()) != 0) {
        Log::Error(std::string("Clipboard: ") + SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace sq
