// The settings record: JSON form and the shared instance in the preference store.
#include "progress/settings.h"

#include <limits>
#include <memory>
#include <variant>
#include <vector>

#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/store/preference_store.h"

namespace sq {
namespace {

// Converts the settings record to JSON text and back, and holds one shared record in a heap slot
// filled from the current preference store on first access. Instance() either creates the entry
// from the defaults or passes the stored text through FromJson, and callers change fields through
// the reference it returns. Those changes stay in memory until a Save serialises the whole record
// and flushes the store. FromJson resets its output before reading, so bad input leaves defaults
// plus the fields that could be read.
std::unique_ptr<Settings>& SharedSlot() {
    static std::unique_ptr<Settings> slot;
    return slot;
}

// Leaves out untouched on failure. A number written as 3.0 is a float to the JSON library and is
// refused.
bool ReadInt32(const Json& v, int32_t& out) {
    if (!v.is_number_integer()) return false;
    // Unsigned values are checked in their own type, because 18446744073709551615 read as int64_t
    // would turn into -1 and pass the range test below.
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        if (u > uint64_t(std::numeric_limits<int32_t>::max())) return false;
        out = int32_t(u);
        return true;
    }
    auto i = v.get<int64_t>();
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) return false;
    out = int32_t(i);
    return true;
}

}  // namespace

std::string Settings::ToJson() const {
    // The ordered type keeps insertion order, so the sequence of assignments below is the sequence
    // of keys in the text.
    nlohmann::ordered_json j;
    j["audio"] = audio;
    j["music"] = music;
    j["vibration"] = vibration;
    j["rated"] = rated;
    j["activeIndex"] = {activeIndex[0], activeIndex[1], activeIndex[2]};
    j["enabledSkins"] = enabledSkins;
    j["enabledSkinTypes"] = enabledSkinTypes;
    j["tutorial1Complete"] = tutorial1Complete;
    // Our own addition, written only when switched on so the stored record keeps its usual text.
    if (reducedMotion) j["reducedMotion"] = true;
    // An indent of -1 puts everything on one line. The replace handler substitutes a marker for
    // invalid UTF-8 in the text fields, where the default handler would throw.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool Settings::FromJson(std::string_view text, Settings& out, std::string* problem) {
    // Resetting first means each early return leaves plain defaults and nothing of the caller's
    // earlier contents survives.
    out = Settings{};
    std::string parseError;
    std::optional<Json> parsed = ParseJson(text, &parseError);
    if (!parsed) {
        if (problem) *problem = "not valid JSON (" + parseError + "); running on the default settings";
        return false;
    }
    const Json& j = *parsed;
    if (!j.is_object()) {
        if (problem)
            *problem = std::string("not a JSON object but ") + j.type_name() + "; running on the default settings";
        return false;
    }

    std::vector<std::string> bad;
    // A missing key passes silently and a wrong type is noted in bad; both leave the field at its
    // default. A 0 or 1 is a number here, not a boolean, so it is noted.
    auto readBool = [&](const char* key, bool& field) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (it->is_boolean()) field = it->get<bool>();
        else bad.push_back(std::string("\"") + key + "\" (not true or false)");
    };
    auto readText = [&](const char* key, std::string& field, bool nullMeansDefault) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (it->is_string()) field = it->get<std::string>();
        else if (!(it->is_null() && nullMeansDefault)) bad.push_back(std::string("\"") + key + "\" (not a string)");
    };

    readBool("audio", out.audio);
    readBool("music", out.music);
    readBool("vibration", out.vibration);
    readBool("rated", out.rated);
    if (auto it = j.find("activeIndex"); it != j.end()) {
        // Read into a temporary so the three indices change together: [4, 5, "x"] fails on the
        // third element and leaves 0, 1, 2 in place.
        std::array<int32_t, 3> values{};
        bool ok = it->is_array() && it->size() == 3;
        for (size_t i = 0; ok && i < 3; ++i) ok = ReadInt32((*it)[i], values[i]);
        if (ok) out.activeIndex = values;
        else bad.push_back("\"activeIndex\" (not an array of three 32-bit integers)");
    }
    // A missing or null list means the default unlocks; an empty string stays empty.
    readText("enabledSkins", out.enabledSkins, true);
    readText("enabledSkinTypes", out.enabledSkinTypes, false);
    readBool("tutorial1Complete", out.tutorial1Complete);
    readBool("reducedMotion", out.reducedMotion);

    // False here doesn't mean out is useless: the members that had the right type have already
    // been stored in it.
    if (!bad.empty()) {
        if (problem) {
            std::string line = "ignoring ";
            for (size_t i = 0; i < bad.size(); ++i) line += (i ? ", " : "") + bad[i];
            line += "; those settings use their defaults";
            *problem = line;
        }
        return false;
    }
    return true;
}

Settings& Settings::Instance() {
    auto& slot = SharedSlot();
    if (slot) return *slot;

    PreferenceStore& store = PreferenceStore::Current();
    // The slot is filled before the store is examined, so each path below returns a usable record
    // and later calls stop at the check above.
    slot = std::make_unique<Settings>();
    const auto& values = store.Values();
    auto it = values.find(FILE_NAME);
    if (it == values.end()) {
        // Written now, stored with the next flush of anything.
        store.SetString(FILE_NAME, slot->ToJson());
        return *slot;
    }
    // The stored text is never rewritten here: only a Save (a change the player made) replaces it.
    if (!std::holds_alternative<std::string>(it->second)) {
        Log::Error(Log::Format("{0}: stored value is a number, not the settings text; running on the default "
                               "settings (the stored value is kept until a setting is changed)",
                               {FILE_NAME}));
        return *slot;
    }
    std::string problem;
    // The result decides only whether to log; the record is used either way.
    if (!FromJson(store.GetString(FILE_NAME, "{}"), *slot, &problem))
        Log::Error(Log::Format("{0}: {1} (the stored text is kept until a setting is changed)",
                               {FILE_NAME, problem}));
    return *slot;
}

// Saves the object it is called on. Saving a separate Settings replaces the stored text but
// doesn't update the shared record.
void Settings::Save() const {
    PreferenceStore& store = PreferenceStore::Current();
    store.SetString(FILE_NAME, ToJson());
    store.Flush();
}

// References obtained earlier from Instance() dangle after this, and field changes that were not
// saved are lost.
void Settings::ForgetShared() { SharedSlot().reset(); }

}  // namespace sq
