// The settings record: sound, music and vibration switches, skin unlocks and selections, tutorial flag.
// One shared instance for the whole run, kept in the preference store as compact JSON under FILE_NAME.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sq {

class Settings {
public:
    static constexpr const char* DEFAULT_SKIN_LINE = "0,1,2";
    static constexpr const char* DEFAULT_SKIN_TYPES_LINE = "0,1,2";
    static constexpr const char* FILE_NAME = "settings.json";

    // Declaration order is the order of the keys in the stored text.
    bool audio = true;
    bool music = true;
    bool vibration = true;
    bool rated = false;
    std::array<int32_t, 3> activeIndex{0, 1, 2};  // list index of the selected skin per skin type
    std::string enabledSkins = DEFAULT_SKIN_LINE;
    std::string enabledSkinTypes = DEFAULT_SKIN_TYPES_LINE;
    bool tutorial1Complete = false;
    bool reducedMotion = false;  // shorter wobbles, entrance wave and outro

    // The shared record, loaded from the current preference store on first use. A missing entry is created
    // (written, not flushed). Stored text that can't be read logs one error and leaves the entry untouched;
    // the record then holds the defaults (or every field that could be read) until a Save.
    static Settings& Instance();

    // Writes the whole record under FILE_NAME and flushes the store.
    void Save() const;

    // Compact JSON with the keys in field order.
    std::string ToJson() const;

    // Reads stored text over the defaults. Unknown keys are ignored; a missing or null enabledSkins becomes
    // DEFAULT_SKIN_LINE. Returns false with a one-line reason when the text is not JSON or not an object
    // (record left at the defaults) or when some members had the wrong type (those keep their defaults).
    static bool FromJson(std::string_view text, Settings& out, std::string* problem = nullptr);

    // Drops the shared record so the next Instance() loads again: for tests, and for the start-up code
    // that switches to another preference store before anything reads the settings.
    static void ForgetShared();

    bool operator==(const Settings&) const = default;
};

}  // namespace sq
