// The player's own levels: pasted or dropped text in the standard notation, checked as the level tool checks a
// file. A single board without a header joins the "Imported" collection in imported.sok in the data folder; a
// collection (a text with a header, or more than one board) is kept whole, header and all, as
// collections/<LevelSetId>.sok, so importing it again finds it there. A failed import writes nothing, so what was
// imported before is never lost. Each collection plays in the play scene as a set of its own, with its own place
// ("imported.levelIndex", "collection.<id>.levelIndex"), and leaves the main progression and coins alone.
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
    std::vector<std::string> warnings;  // what was dropped on the way: "SOURCE: level N: the solution ..."
    std::string collection;           // the id of the collection the levels are in
    std::string Summary() const;      // one line for the player
};

// What a collection's player has done in it: levels won (a best result kept for the board) and, summed over
// every level played there, moves, pushes and seconds.
struct CollectionStats {
    int32_t solved = 0;
    int32_t levels = 0;
    int64_t moves = 0, pushes = 0, seconds = 0;
};

// One collection as the collections screen lists it.
struct CollectionInfo {
    std::string id;
    std::string title;
    std::string author;
    int32_t levels = 0;
};

class ImportedLevels {
public:
    static constexpr const char* kFileName = "imported.sok";
    static constexpr const char* kSetTitle = "Imported";
    static constexpr const char* kIndexKey = "imported.levelIndex";
    static constexpr const char* kImportedId = "imported";       // the collection of imported.sok
    static constexpr const char* kFolderName = "collections";    // beside imported.sok
    static constexpr size_t kMaxCollections = 500;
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

    // Imports the way a player does: a collection as one of its own, a lone board into "Imported".
    static ImportOutcome Import(std::string_view text, std::string_view sourceName);
    static ImportOutcome ImportPath(const std::filesystem::path& path);

    // Every collection with a level: "Imported" first, then the others by title. Each is read on first use.
    static std::vector<CollectionInfo> Collections();
    static bool AnyCollection();
    static std::shared_ptr<const LevelSet> Collection(std::string_view id);  // null when there is none
    // The collection in the text notation with the player's best solutions (the file's own where it is better).
    static std::string ExportText(std::string_view id);
    static std::string ExportSet(const LevelSet& set, std::string_view fallbackTitle);
    // Writes ExportText (or, for kShippedId, the given set's) to exports/<title>.sok in the data folder; the
    // file's name is the title with only letters, digits, '-' and '_' kept. Returns the path, or empty with error.
    static std::filesystem::path ExportToFile(std::string_view id, const LevelSet* shipped, std::string* error);
    // Where an index key of a collection lives.
    static std::string IndexKey(std::string_view id);
    // The shipped levels count as the collection kShippedId.
    static constexpr const char* kShippedId = "shipped";
    static CollectionStats Stats(std::string_view id, const LevelSet& set);
    // Adds a level's play (kept when the play scene ends) to its collection's totals.
    static void AddPlayed(std::string_view id, int32_t moves, int32_t pushes, int32_t seconds);
    // The collection the level select shows, not played yet: the best results by index read from it.
    static void Browse(std::string_view id);

    // Imported play, in the collection chosen last (at first "Imported").
    static bool Playing();
    static void PlayCollection(std::string_view id, int32_t index);
    static const std::string& PlayingId();
    static std::shared_ptr<const LevelSet> PlayingSet();
    static void Play(int32_t index);  // stores the index, clamped to the set
    static void Stop();
    static int32_t Index();
    static const Level* CurrentLevel();  // null when not playing or the set is empty
    static void Advance();               // the next imported level, wrapping to the first
    // A win of the current level: remembered for the completed card (WonIndex), and the collection moves on to
    // its next level at once, so a game closed on the card starts there.
    static void Won();
    static int32_t WonIndex();  // -1 until a level is won in this collection

    // The play screen's name for a collection's level: its title in capitals, cut to kLabelTitleChars characters
    // (a cut one ends in '.') so the number stays readable, then the 1-based number: "MICROBAN 12".
    static constexpr size_t kLabelTitleChars = 12;
    static std::string PlayLabel(std::string_view title, int32_t index);
    // The collection being played, labelled so (an untitled one by the "Imported" name).
    static std::string PlayLabel();

    // The level in the standard notation, for the clipboard.
    static std::string LevelAsText(const Level& level, std::string_view title);
};

}  // namespace sq
