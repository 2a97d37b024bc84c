// Sound table loading, and the names of the sound effect identifiers.
#include "audio/sound_table.h"

#include <cmath>

#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace sq {

namespace {
// Turns the designer's JSON into SfxSound rows, and converts effect identifiers to and from names
// and numbers. LoadSoundTable resolves each row's sfxID, checks its fields and asks the shared
// cache for its clips, while SoundTableClipPaths walks the same JSON for file names alone. kNames
// is indexed by the enum's value, so the two empty entries fill the gap between Button (0) and
// LevelCompleted (3) and must stay.
constexpr std::string_view kNames[] = {
    "Button", "", "", "LevelCompleted", "Error", "TableClick", "MovePerformed", "TargetLocked", "TargetUnlocked",
    "VoiceCheer1", "Clap", "Write", "CoinsAdd", "AnimationOutro", "AnimationIntro", "ToggleOn", "ToggleOff",
    "MovePerformedReversed", "CoinsRemoved", "Coins", "ErrorTooManyObjects",
};
}  // namespace

std::string_view SfxIDName(SfxID id) {
    const auto v = int32_t(id);
    if (v < 0 || size_t(v) >= std::size(kNames)) return "";
    return kNames[v];
}

// Searches kAllSfxIDs rather than kNames, so an empty name finds nothing instead of matching a
// gap. An identifier left out of that list can't be loaded by name or by number.
std::optional<SfxID> SfxIDFromName(std::string_view name) {
    for (SfxID id : kAllSfxIDs)
        if (SfxIDName(id) == name) return id;
    return std::nullopt;
}

std::optional<SfxID> SfxIDFromValue(int64_t value) {
    for (SfxID id : kAllSfxIDs)
        if (int64_t(id) == value) return id;
    return std::nullopt;
}

// A failure before the row loop returns an empty list; inside the loop a problem costs one row or
// one clip. Rows keep the file's order and repeated sfxIDs stay, so in Sfx's dictionary the last
// one wins.
std::vector<SfxSound> LoadSoundTable(const std::filesystem::path& path, const std::filesystem::path& clipFolder) {
    std::vector<SfxSound> rows;
    const std::string file = path.string();
    std::string error;
    auto text = ReadTextFile(path, &error);
    if (!text) {
        Log::Error("Sound table " + error);
        return rows;
    }
    auto json = ParseJson(*text, &error);
    if (!json) {
        Log::Error("Sound table " + file + ": " + error);
        return rows;
    }
    if (!json->is_object() || !json->contains("sounds") || !(*json)["sounds"].is_array()) {
        Log::Error("Sound table " + file + ": expected an object with a \"sounds\" array");
        return rows;
    }
    const Json& sounds = (*json)["sounds"];
    for (size_t i = 0; i < sounds.size(); ++i) {
        const Json& r = sounds[i];
        const std::string where = "Sound table " + file + ", row " + std::to_string(i);
        if (!r.is_object()) {
            Log::Error(where + ": not an object");
            continue;
        }
        SfxSound row;
        std::optional<SfxID> id;
        // A missing sfxID becomes a null value, which is neither string nor integer, and so is
        // reported as unknown.
        const Json idField = r.value("sfxID", Json());
        if (idField.is_string()) id = SfxIDFromName(idField.get<std::string>());
        else if (idField.is_number_integer()) id = SfxIDFromValue(idField.get<int64_t>());
        if (!id) {
            Log::Error(where + ": unknown sfxID " + idField.dump());
            continue;
        }
        // Set before the other fields are checked, because their error messages name the row
        // through ToString().
        row.sfxID = *id;
        bool ok = true;
        // An absent key keeps the default from SfxSound. A bad value only clears ok, so the
        // remaining fields are still checked and one load reports all their errors.
        auto number = [&](const char* key, float* out, float lo, float hi) {
            if (!r.contains(key)) return;
            const Json& v = r[key];
            if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi) {
                Log::Error(where + " (" + row.ToString() + "): " + key + " must be a number in [" +
                           std::to_string(lo) + ", " + std::to_string(hi) + "], got " + v.dump());
                ok = false;
                return;
            }
            *out = v.get<float>();
        };
        number("volume", &row.volume, 0.0f, 4.0f);
        number("pitchStart", &row.pitchStart, 0.01f, 8.0f);
        number("pitchEnd", &row.pitchEnd, 0.01f, 8.0f);
        if (r.contains("vibrate")) {
            if (r["vibrate"].is_boolean()) {
                row.vibrate = r["vibrate"].get<bool>();
            } else {
                Log::Error(where + " (" + row.ToString() + "): vibrate must be true or false");
                ok = false;
            }
        }
        if (r.contains("clips")) {
            if (!r["clips"].is_array()) {
                Log::Error(where + " (" + row.ToString() + "): clips must be a list of file names");
                ok = false;
            } else {
                for (const Json& c : r["clips"]) {
                    if (!c.is_string()) {
                        Log::Error(where + " (" + row.ToString() + "): clip " + c.dump() + " is not a file name");
                        continue;
                    }
                    row.clipPaths.push_back(clipFolder / c.get<std::string>());
                    // Pushed in step with clipPaths, null clips included: Sfx::play uses one index
                    // for both lists to decode a deferred clip.
                    row.clips.push_back(AudioClipCache::Shared().GetUnlessDeferred(row.clipPaths.back()));
                }
            }
        }
        if (ok) rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::filesystem::path> SoundTableClipPaths(const std::filesystem::path& path,
                                                       const std::filesystem::path& clipFolder) {
    std::vector<std::filesystem::path> paths;
    auto text = ReadTextFile(path, nullptr);
    auto json = text ? ParseJson(*text, nullptr) : std::nullopt;
    if (!json || !json->is_object() || !json->contains("sounds") || !(*json)["sounds"].is_array()) return paths;
    for (const Json& r : (*json)["sounds"]) {
        // Checks less than LoadSoundTable does: a row with an unknown sfxID or a bad volume still
        // gives its paths, and repeated names are kept.
        if (!r.is_object() || !r.contains("clips") || !r["clips"].is_array()) continue;
        for (const Json& c : r["clips"])
            if (c.is_string()) paths.push_back(clipFolder / c.get<std::string>());
    }
    return paths;
}

}  // namespace sq
