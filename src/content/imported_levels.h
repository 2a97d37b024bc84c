// The player's own levels: pasted or dropped text in the standard notation, checked as the level tool checks a
// file, and kept as the "Imported" level set in imported.sok in the data folder. A failed import writes nothing,
// so what was imported before is never lost. Imported levels play in the play scene as a set of their own, with
// their own place ("imported.levelIndex"), and leave the main progression and coins alone.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/level/level.h"

namespace sq {

struct ImportOutcome {
    bool ok = false;
    int32_t added = 0;
    int32_t alreadyThere = 0;   // boards identical to one imported before, not added again
    int32_t firstIndex = -1;    // index of the first added (or, with none added, first matching) level
    std::vector<std::string> errors;  // "SOURCE: level N: what is wrong", or the file that could not be written
    std::string Summary() const;      // one line for the player
};

class ImportedLevels {
public:
    static constexpr const char* kFileName = "imported.sok";
    static constexpr const char* kSetTitle = "Imported";
    static constexpr const char* kIndexKey = "imported.levelIndex";
    static constexpr size_t kMaxTextBytes = size_t(8) << 20;

    // The data folder; until set, the current directory.
    static void SetFolder(std::filesystem::path folder);
    static std::filesystem::path File();

    // The set as stored, read on first use (a missing file is an empty set; a broken one logs its errors once
    // and reads as empty, and imports are then refused rather than overwrite it).
    static const LevelSet& Set();
    static std::shared_ptr<const LevelSet> Shared();
    static int32_t Count() { return int32_t(Set().levels.size()); }
    static void ForgetLoaded();

    // Adds the levels of a text (a board or a collection) after the stored ones and writes the file.
    static ImportOutcome ImportText(std::string_view text, std::string_view sourceName);
    // The same for a file, named in the messages by its file name.
    static ImportOutcome ImportFile(const std::filesystem::path& path);
    // Whether a dropped file's name looks like a level text.
    static bool IsLevelFileName(const std::filesystem::path& path);

    // Imported play.
    static bool Playing();
    static void Play(int32_t index);  // stores the index, clamped to the set
    static void Stop();
    static int32_t Index();
    static const Level* CurrentLevel();  // null when not playing or the set is empty
    static void Advance();               // the next imported level, wrapping to the first

    // The level in the standard notation, for the clipboard.
    static std::string LevelAsText(const Level& level, std::string_view title);
};

}  // namespace sq
