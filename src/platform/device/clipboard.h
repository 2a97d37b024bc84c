// The system clipboard as plain UTF-8 text. The window's SDL clipboard in the game; a text in memory in tests
// and when no clipboard was installed.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace sq {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Nothing when the clipboard holds no text (or cannot be read).
    virtual std::optional<std::string> GetText() = 0;
    virtual bool SetText(std::string_view text) = 0;
    // Whether the clipboard says it holds text, even when GetText can't read it (a very large text).
    virtual bool HasText() { return GetText().has_value(); }

    // The installed clipboard, else a process-wide one in memory.
    static Clipboard& Current();
    // Null goes back to the one in memory; returns the previous one (null for the one in memory).
    static Clipboard* Install(Clipboard* clipboard);
};

class MemoryClipboard : public Clipboard {
public:
    std::optional<std::string> GetText() override { return text_; }
    bool SetText(std::string_view text) override {
        text_ = std::string(text);
        return true;
    }

private:
    std::optional<std::string> text_;
};

// SDL's clipboard; works once SDL's video subsystem is up (the window exists).
class SdlClipboard : public Clipboard {
public:
    std::optional<std::string> GetText() override;
    bool HasText() override;
    bool SetText(std::string_view text) override;
};

// The page's clipboard: writes go to the browser's (asynchronously, so they may be refused); reads answer the
// last text written or pasted into the page, since a browser reads its clipboard only on a paste.
class BrowserClipboard : public MemoryClipboard {
public:
    bool SetText(std::string_view text) override;
    // A paste into the page: what the next read answers.
    void Pasted(std::string_view text) { MemoryClipboard::SetText(text); }
};

#ifdef __EMSCRIPTEN__
using DeviceClipboard = BrowserClipboard;
#else
using DeviceClipboard = SdlClipboard;
#endif

}  // namespace sq
