// Imported levels and their file.
#include "content/imported_levels.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>

#include "core/level/level_file.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/store/preference_store.h"
#include "progress/best_results.h"

namespace sq {
namespace {

// Keeps the player's imported levels in memory and on disk: one file that gathers single levels,
// and a folder with one file per collection. Everything shares one State, which Load and
// ListCollections fill on first use and ForgetLoaded empties again. Imported text is parsed,
// compared with what is held, written out, parsed once more, and put in State only after the disk
// write succeeded. Play works through playingId: the set is looked up by that id, and its position
// lives in the preference store under a key of its own.
struct State {
    // Root of the level file, the collections folder and the exports; the working directory until
    // SetFolder is called.
    std::filesystem::path folder = ".";
    // Null means not loaded yet. After Load it is non-null, with an empty set standing for a
    // missing or unreadable file.
    std::shared_ptr<const LevelSet> set;
    bool broken = false;  // the stored file could not be read: never write over it
    std::vector<std::string> loadErrors;
    // Set by Play; cleared by Stop, Browse and SetFolder. It is not stored, so a new run starts
    // with it off.
    bool playing = false;
    // Index of the last level won in the collection named by playingId, or -1. It must be reset
    // whenever playingId changes, since an index means nothing in another collection.
    int32_t wonIndex = -1;
    std::string playingId = ImportedLevels::kImportedId;
    // The collections of the collections folder, read on first use: id to set (null: broken, reported once).
    bool listed = false;
    // The transparent comparison lets Collection look up a string_view without building a string.
    std::map<std::string, std::shared_ptr<const LevelSet>, std::less<>> collections;
};
// The static is built on the first call, so other files' static initialisation cannot reach it too
// early.
State& S() {
    static State s;
    return s;
}

// Takes a copy and orders it by x, then y, then type, so two levels that list the same entities in
// a different order compare equal. This is the key ImportText uses to find duplicates.
std::vector<LevelEntity> Sorted(std::vector<LevelEntity> e) {
    std::sort(e.begin(), e.end(), [](const LevelEntity& a, const LevelEntity& b) {
        return std::tie(a.position.x, a.position.y, a.type) < std::tie(b.position.x, b.position.y, b.type);
    });
    return e;
}

void Load() {
    State& s = S();
    if (s.set) return;
    s.broken = false;
    s.loadErrors.clear();
    const std::filesystem::path file = ImportedLevels::File();
    std::error_code ec;
    // A missing file is not an error: broken stays false, so the first import may create the file.
    if (!std::filesystem::exists(file, ec)) {
        s.set = std::make_shared<LevelSet>();
        return;
    }
    LoadResult r = LoadLevelFile(file);
    if (r.ok()) {
        s.set = std::make_shared<LevelSet>(std::move(*r.set));
        // The set is assigned before this call, so anything in it that comes back through Load
        // returns at once.
        BestResults::AdoptIndexed(*s.set, true);
        return;
    }
    // Readers still get a valid, empty set, while this flag makes ImportText refuse. The read is
    // not tried again until ForgetLoaded.
    s.broken = true;
    s.loadErrors = r.errors;
    for (const std::string& e : r.errors) Log::Error(e);
    s.set = std::make_shared<LevelSet>();
}

std::filesystem::path CollectionsFolder() { return S().folder / ImportedLevels::kFolderName; }

// A collection's id is the hash of its boards, 16 hex digits; nothing else names a file in the folder.
bool IsCollectionId(std::string_view id) {
    // Lower-case digits only, so 00ff00ff00ff00ff passes and 00FF00FF00FF00FF does not.
    return id.size() == 16 && id.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

void ListCollections() {
    State& s = S();
    if (s.listed) return;
    // Marked before reading, so a missing folder or a broken file is not looked at again on each
    // call, only after ForgetLoaded.
    s.listed = true;
    s.collections.clear();
    std::error_code ec;
    // A missing folder sets ec, and the loop then runs zero times. An error while stepping ends
    // the loop the same way and keeps what was read so far.
    std::filesystem::directory_iterator it(CollectionsFolder(), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path p = it->path();
        const std::string id = p.stem().string();
        if (p.extension() != ".sok" || !IsCollectionId(id)) continue;
        // Only collections that loaded count towards the limit; foreign names and broken files do
        // not. Directory order is unspecified, so which ones fall beyond the limit is too.
        if (s.collections.size() >= ImportedLevels::kMaxCollections) {
            Log::Warning(Log::Format("More than {0} collections in {1}; the rest are not shown",
                                     {std::to_string(ImportedLevels::kMaxCollections), CollectionsFolder().string()}));
            break;
        }
        LoadResult r = LoadLevelFile(p);
        if (!r.ok()) {
            for (const std::string& e : r.errors) Log::Error(e);
            // One unreadable file costs only itself; the rest of the folder still loads.
            continue;
        }
        // The key is the file's stem as found, not a hash computed again from the boards.
        s.collections.emplace(id, std::make_shared<LevelSet>(std::move(*r.set)));
    }
}

// Drops the folder and the last extension only: "packs/my.levels.txt" gives "my.levels".
std::string Stem(std::string_view sourceName) {
    std::string name = std::filesystem::path(std::string(sourceName)).stem().string();
    return name;
}

}  // namespace

// One line for the player. With added 3, alreadyThere 2 and two warnings it reads "Imported 3
// levels (2 already there); 2 wrong solutions dropped". A failure shows only its first error, and
// when nothing was added the warnings are left out.
std::string ImportOutcome::Summary() const {
    if (!ok) return errors.empty() ? "Nothing to import" : errors.front();
    if (added == 0) return alreadyThere == 1 ? "That level is imported already" : "Those levels are imported already";
    std::string line = added == 1 ? "Imported 1 level" : "Imported " + std::to_string(added) + " levels";
    if (alreadyThere > 0) line += " (" + std::to_string(alreadyThere) + " already there)";
    if (!warnings.empty())
        line += warnings.size() == 1 ? "; 1 wrong solution dropped"
                                     : "; " + std::to_string(warnings.size()) + " wrong solutions dropped";
    return line;
}

// Moves everything to another folder and resets the play state with it, because the old id and
// indexes belong to the old folder. Nothing is read here; the next access loads.
void ImportedLevels::SetFolder(std::filesystem::path folder) {
    S().folder = std::move(folder);
    S().playingId = kImportedId;
    S().playing = false;
    S().wonIndex = -1;
    ForgetLoaded();
    // Best results by index, for the collection being played.
    BestResults::SetImportedLookup([](int32_t index) -> const Level* {
        std::shared_ptr<const LevelSet> set = PlayingSet();
        if (!set || index < 0 || index >= int32_t(set->levels.size())) return nullptr;
        // The local shared_ptr ends here, but State still owns the set. The pointer holds until
        // ForgetLoaded or an import replaces that set, so it should not be kept.
        return &set->levels[size_t(index)];
    });
}

std::filesystem::path ImportedLevels::File() { return S().folder / kFileName; }

// The reference lasts only as long as State keeps this set; a later import or ForgetLoaded can end
// it. Shared gives a pointer that outlives both.
const LevelSet& ImportedLevels::Set() {
    Load();
    return *S().set;
}

std::shared_ptr<const LevelSet> ImportedLevels::Shared() {
    Load();
    return S().set;
}

// Sets already handed out as shared pointers live on with their holders. The broken flag and the
// load errors stay until the next Load resets them.
void ImportedLevels::ForgetLoaded() {
    S().set.reset();
    S().listed = false;
    S().collections.clear();
}

bool ImportedLevels::IsLevelFileName(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    // Through unsigned char, because tolower is undefined for negative values. "Level.SOK" is
    // accepted like "level.sok".
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".sok" || ext == ".txt" || ext == ".xsb";
}

// Adds the boards of the text to the single imported file, skipping those it already holds. It is
// all or nothing: each failure returns before State's set or the file changes.
ImportOutcome ImportedLevels::ImportText(std::string_view text, std::string_view sourceName) {
    ImportOutcome out;
    if (text.size() > kMaxTextBytes) {
        out.errors.push_back(std::string(sourceName) + ": too long for a level collection (" +
                             std::to_string(text.size()) + " bytes)");
        return out;
    }
    LoadResult parsed = ParseTextLevels(text, sourceName);
    if (!parsed.ok()) {
        out.errors = parsed.errors;
        return out;
    }
    if (parsed.set->levels.empty()) {
        out.errors.push_back(std::string(sourceName) + ": no level in the text");
        return out;
    }
    // Read again from disk: the file may have changed since it was loaded, and what is there now is kept.
    ForgetLoaded();
    Load();
    State& s = S();
    // Writing now would replace the unreadable file with the new levels alone and lose what it
    // holds.
    if (s.broken) {
        out.errors.push_back(File().string() + " could not be read, so nothing was added to it: " +
                             (s.loadErrors.empty() ? std::string("unknown error") : s.loadErrors.front()));
        return out;
    }
    // Work on a copy, so that a failed write leaves memory and disk in agreement.
    LevelSet next = *s.set;
    std::vector<std::vector<LevelEntity>> known;
    // known[i] is the key of next.levels[i]. The loop below pushes to both together, which is what
    // lets a position in known serve as a level index.
    for (const Level& l : next.levels) known.push_back(Sorted(l.entities));
    for (Level& level : parsed.set->levels) {
        std::vector<LevelEntity> key = Sorted(level.entities);
        auto same = std::find(known.begin(), known.end(), key);
        if (same != known.end()) {
            ++out.alreadyThere;
            // Provisional: the first duplicate's place counts only if no new level follows. With 5
            // levels stored and a text holding a copy of index 2 and then two new boards,
            // firstIndex is 2 here, then becomes 5 at the first new board.
            if (out.firstIndex < 0) out.firstIndex = int32_t(same - known.begin());
            continue;
        }
        if (out.added == 0) out.firstIndex = int32_t(next.levels.size());
        // Added at once, so a board repeated within the same text is also counted as already
        // there.
        known.push_back(std::move(key));
        next.levels.push_back(std::move(level));
        ++out.added;
    }
    if (out.added > 0) {
        std::string written = WriteTextLevels(next, kSetTitle);
        // Read back before replacing the file: what cannot be read again must not take the old file's place.
        LoadResult check = ParseTextLevels(written, kFileName);
        if (!check.ok() || check.set->levels.size() != next.levels.size()) {
            out.errors.push_back(std::string(sourceName) + ": the levels could not be written in the text notation");
            return out;
        }
        std::string error;
        if (!WriteFileAtomically(File(), written, &error)) {
            out.errors.push_back(error);
            return out;
        }
        // Keeps the set that was read back rather than next, so memory holds what the written text
        // parses to.
        s.set = std::make_shared<LevelSet>(std::move(*check.set));
    }
    // Also reached when every board was a duplicate: that counts as success, and the file is not
    // touched.
    out.ok = true;
    Log::Notice(Log::Format("Imported levels from {0}: {1}", {std::string(sourceName), out.Summary()}));
    return out;
}

ImportOutcome ImportedLevels::ImportFile(const std::filesystem::path& path) {
    std::string error;
    std::optional<std::string> text = ReadTextFile(path, &error, kMaxTextBytes);
    if (!text) {
        ImportOutcome out;
        // The player sees the file's name; the reason follows it.
        const std::string full = path.string() + ": ";
        // A prefix test: rfind from position 0 matches only at the start. "/a/b.txt: reason" is
        // cut to "reason", and the line below makes it "b.txt: reason".
        if (error.rfind(full, 0) == 0) error = error.substr(full.size());
        out.errors.push_back(path.filename().string() + ": " + (error.empty() ? "could not be read" : error));
        return out;
    }
    return ImportText(*text, path.filename().string());
}

ImportOutcome ImportedLevels::Import(std::string_view text, std::string_view sourceName) {
    if (text.size() > kMaxTextBytes) return ImportText(text, sourceName);  // refused there, with the size
    LoadResult parsed = ParseTextLevels(text, sourceName);
    // Several levels, or a set with notes, become a collection of their own; one plain level joins
    // the imported file. A failed parse takes the second path too, where ImportText parses again
    // and reports the errors.
    const bool collection = parsed.ok() && (parsed.set->levels.size() > 1 || !parsed.set->notes.empty());
    if (!collection) {
        ImportOutcome out = ImportText(text, sourceName);
        if (out.ok) {
            out.warnings = parsed.warnings;
            out.collection = kImportedId;
        }
        for (const std::string& w : out.warnings) Log::Warning(w);
        return out;
    }
    ImportOutcome out;
    out.warnings = parsed.warnings;
    for (const std::string& w : out.warnings) Log::Warning(w);
    LevelSet set = std::move(*parsed.set);
    if (set.title.empty()) set.title = sourceName == "pasted text" ? std::string("Pasted collection") : Stem(sourceName);
    const std::string id = LevelSetId(set);
    out.collection = id;
    out.firstIndex = 0;
    // The stored collections must be known before the id is looked up, or a collection already on
    // disk would seem new.
    ListCollections();
    State& s = S();
    if (s.collections.count(id)) {
        // The stored copy stays as it is, title included; nothing is written.
        out.alreadyThere = int32_t(set.levels.size());
        out.ok = true;
        Log::Notice(Log::Format("Imported levels from {0}: {1}", {std::string(sourceName), out.Summary()}));
        return out;
    }
    std::error_code ec;
    // ec is tested together with the write below. If the folder could not be made, no write is
    // tried, error stays empty and the message comes from ec.
    std::filesystem::create_directories(CollectionsFolder(), ec);
    const std::string written = WriteTextLevels(set, "");
    // Read back before it counts: what cannot be read again must not be kept as the player's collection.
    LoadResult check = ParseTextLevels(written, kFileName);
    if (!check.ok() || check.set->levels.size() != set.levels.size()) {
        out.errors.push_back(std::string(sourceName) + ": the levels could not be written in the text notation");
        return out;
    }
    std::string error;
    if (ec || !WriteFileAtomically(CollectionsFolder() / (id + ".sok"), written, &error)) {
        out.errors.push_back(error.empty() ? CollectionsFolder().string() + ": " + ec.message() : error);
        return out;
    }
    s.collections.emplace(id, std::make_shared<LevelSet>(std::move(*check.set)));
    // Set before Summary is called, which builds its words from added.
    out.added = int32_t(set.levels.size());
    out.ok = true;
    Log::Notice(Log::Format("Imported collection \"{0}\" from {1}: {2}", {set.title, std::string(sourceName), out.Summary()}));
    return out;
}

ImportOutcome ImportedLevels::ImportPath(const std::filesystem::path& path) {
    std::string error;
    std::optional<std::string> text = ReadTextFile(path, &error, kMaxTextBytes);
    if (!text) return ImportFile(path);  // the same refusal, named by the file
    return Import(*text, path.filename().string());
}

// The imported levels come first, then the collections by title, compared by character code. The
// map is ordered by id and the sort is stable, so equal titles stay in id order. Empty sets are
// left out.
std::vector<CollectionInfo> ImportedLevels::Collections() {
    std::vector<CollectionInfo> out;
    if (Count() > 0) out.push_back({kImportedId, kSetTitle, "", Count()});
    ListCollections();
    std::vector<CollectionInfo> others;
    for (const auto& [id, set] : S().collections)
        if (set && !set->levels.empty()) others.push_back({id, set->title, set->author, int32_t(set->levels.size())});
    std::stable_sort(others.begin(), others.end(),
                     [](const CollectionInfo& a, const CollectionInfo& b) { return a.title < b.title; });
    out.insert(out.end(), others.begin(), others.end());
    return out;
}

bool ImportedLevels::AnyCollection() { return !Collections().empty(); }

std::shared_ptr<const LevelSet> ImportedLevels::Collection(std::string_view id) {
    if (id == kImportedId) return Shared();
    ListCollections();
    auto it = S().collections.find(id);
    return it == S().collections.end() ? nullptr : it->second;
}

// Each collection keeps its own place, so switching between them loses none.
std::string ImportedLevels::IndexKey(std::string_view id) {
    if (id == kImportedId) return kIndexKey;
    return "collection." + std::string(id) + ".levelIndex";
}

std::string ImportedLevels::ExportText(std::string_view id) {
    std::shared_ptr<const LevelSet> set = Collection(id);
    if (!set) return "";
    return ExportSet(*set, id == kImportedId ? kSetTitle : std::string(id));
}

// Works on a copy, so the solutions filled in here reach the exported text and not the loaded set.
std::string ImportedLevels::ExportSet(const LevelSet& set, std::string_view fallbackTitle) {
    LevelSet out = set;
    if (out.title.empty()) out.title = std::string(fallbackTitle);
    for (Level& level : out.levels) {
        const BestResult best = BestResults::Get(level);
        if (best.lurd.empty()) continue;
        // If the file's solution replays in 40 moves, a best of 38 replaces it and a best of 40
        // does not: a tie keeps the file's.
        size_t fileMoves = 0;
        // The player's own solution, after the file's, where the file has none or only longer ones; both replayed
        // before they count.
        if (!level.solution.empty() && SolutionProblem(level, level.solution, &fileMoves).empty() &&
            fileMoves <= size_t(best.moves))
            continue;
        // If the player's moves do not replay on this board, the level keeps whatever solution it
        // had.
        if (SolutionProblem(level, best.lurd).empty()) level.solution = best.lurd;
    }
    return WriteTextLevels(out, "");
}

// Solved levels are counted afresh from the best results, while moves, pushes and seconds are
// running totals that AddPlayed stores under the same prefix. A negative stored total reads as 0.
CollectionStats ImportedLevels::Stats(std::string_view id, const LevelSet& set) {
    CollectionStats st;
    st.levels = int32_t(set.levels.size());
    for (const Level& level : set.levels)
        if (BestResults::Get(level).known) ++st.solved;
    const PreferenceStore& store = PreferenceStore::Current();
    const std::string prefix = "stats." + std::string(id) + ".";
    st.moves = std::max(0, store.GetInt(prefix + "moves", 0));
    st.pushes = std::max(0, store.GetInt(prefix + "pushes", 0));
    st.seconds = std::max(0, store.GetInt(prefix + "seconds", 0));
    return st;
}

void ImportedLevels::AddPlayed(std::string_view id, int32_t moves, int32_t pushes, int32_t seconds) {
    // Pushes alone are not recorded: without moves or seconds there is nothing to add.
    if (moves <= 0 && seconds <= 0) return;
    PreferenceStore& store = PreferenceStore::Current();
    const std::string prefix = "stats." + std::string(id) + ".";
    auto add = [&](const char* name, int32_t v) {
        // Summed in 64 bits and capped: 2147483000 plus 1000 would overflow an int32_t, so
        // 2147483647 is stored instead.
        const int64_t sum = int64_t(std::max(0, store.GetInt(prefix + name, 0))) + std::max(0, v);
        store.SetInt(prefix + name, int32_t(std::min<int64_t>(sum, INT32_MAX)));
    };
    add("moves", moves);
    add("pushes", pushes);
    add("seconds", seconds);
    store.Flush();
}

// Selects a collection without starting play. An unknown id changes nothing, and choosing the same
// collection again keeps its last won index.
void ImportedLevels::Browse(std::string_view id) {
    if (!Collection(id)) return;
    if (S().playingId != id) S().wonIndex = -1;
    S().playingId = std::string(id);
    S().playing = false;
}

std::filesystem::path ImportedLevels::ExportToFile(std::string_view id, const LevelSet* shipped, std::string* error) {
    std::string text;
    std::string title;
    if (id == kShippedId) {
        if (!shipped) return {};
        text = ExportSet(*shipped, "Squish");
        title = shipped->title.empty() ? "Squish" : shipped->title;
    } else {
        std::shared_ptr<const LevelSet> set = Collection(id);
        if (!set) return {};
        text = ExportText(id);
        title = set->title.empty() ? std::string(id) : set->title;
    }
    // The title comes from a file the player imported: it names nothing but itself.
    std::string name;
    // Letters, digits, hyphens and underscores stay, a space becomes a single hyphen, the rest is
    // dropped. "My Levels: Vol. 2" gives "My-Levels-Vol-2". With no separators or dots left, the
    // name cannot lead out of the exports folder.
    for (char c : title) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') name += c;
        else if (c == ' ' && !name.empty() && name.back() != '-') name += '-';
        if (name.size() >= 60) break;
    }
    while (!name.empty() && name.back() == '-') name.pop_back();
    if (name.empty()) name = "collection";
    const std::filesystem::path folder = S().folder / "exports";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path file = folder / (name + ".sok");
    if (ec || !WriteFileAtomically(file, text, error)) {
        if (error && error->empty()) *error = folder.string() + ": " + ec.message();
        return {};
    }
    Log::Notice("Exported " + title + " to " + file.string());
    return file;
}

// The flag alone is not enough: the set may have gone or become empty after a reload. CurrentLevel
// relies on this check before it indexes into the set.
bool ImportedLevels::Playing() { return S().playing && PlayingSet() && !PlayingSet()->levels.empty(); }

void ImportedLevels::PlayCollection(std::string_view id, int32_t index) {
    std::shared_ptr<const LevelSet> set = Collection(id);
    if (!set || set->levels.empty()) return;
    // Must come before playingId changes, while the old id can still be compared.
    if (S().playingId != id) S().wonIndex = -1;
    S().playingId = std::string(id);
    Play(index);
}

const std::string& ImportedLevels::PlayingId() { return S().playingId; }

// Looked up by id on each call, so a set replaced by an import is seen at once.
std::shared_ptr<const LevelSet> ImportedLevels::PlayingSet() { return Collection(S().playingId); }

// Starts play at the given index, clamped into the set: with 5 levels, 7 becomes 4 and -1 becomes
// 0. The position is flushed at once; an empty or missing set leaves everything as it was.
void ImportedLevels::Play(int32_t index) {
    std::shared_ptr<const LevelSet> set = PlayingSet();
    const int32_t n = set ? int32_t(set->levels.size()) : 0;
    if (n == 0) return;
    S().playing = true;
    PreferenceStore& store = PreferenceStore::Current();
    store.SetInt(IndexKey(S().playingId), std::clamp(index, 0, n - 1));
    store.Flush();
}

void ImportedLevels::Stop() { S().playing = false; }

int32_t ImportedLevels::Index() {
    std::shared_ptr<const LevelSet> set = PlayingSet();
    const int32_t n = set ? int32_t(set->levels.size()) : 0;
    if (n == 0) return 0;
    // Clamped again on reading, because the set may have shrunk since the index was stored: a
    // stored 9 with 4 levels left gives 3.
    return std::clamp(PreferenceStore::Current().GetInt(IndexKey(S().playingId), 0), 0, n - 1);
}

const Level* ImportedLevels::CurrentLevel() {
    if (!Playing()) return nullptr;
    return &PlayingSet()->levels[size_t(Index())];
}

void ImportedLevels::Won() {
    // Recorded before Advance moves the stored position. After winning index 2 of 5, WonIndex
    // gives 2 and Index gives 3.
    S().wonIndex = Index();
    Advance();
}

int32_t ImportedLevels::WonIndex() { return S().wonIndex; }

void ImportedLevels::Advance() {
    std::shared_ptr<const LevelSet> set = PlayingSet();
    const int32_t n = set ? int32_t(set->levels.size()) : 0;
    if (n == 0) return;
    // Wraps around: after index 4 of 5 comes 0. Since it goes through Play, it also switches play
    // on.
    Play((Index() + 1) % n);
}

std::string ImportedLevels::PlayLabel(std::string_view title, int32_t index) {
    // Characters, not bytes: a cut never splits a UTF-8 sequence.
    std::vector<std::string> chars;
    for (size_t i = 0; i < title.size();) {
        size_t n = 1;
        while (i + n < title.size() && (static_cast<unsigned char>(title[i + n]) & 0xC0) == 0x80) ++n;
        std::string c(title.substr(i, n));
        // Only single-byte characters are upper-cased; a longer UTF-8 sequence stays as written.
        if (c.size() == 1) c[0] = char(std::toupper(static_cast<unsigned char>(c[0])));
        chars.push_back(c == "\t" ? std::string(" ") : c);
        i += n;
    }
    auto trim = [&chars] {
        while (!chars.empty() && chars.back() == " ") chars.pop_back();
        while (!chars.empty() && chars.front() == " ") chars.erase(chars.begin());
    };
    trim();
    const bool cut = chars.size() > kLabelTitleChars;
    if (cut) {
        // Inside a word, back to the space or hyphen before it while that keeps a few letters ("ALPHA." rather
        // than "ALPHA TRIAL."); a first word too long for the room is cut as it is.
        constexpr size_t kKeepAtLeast = 4;
        // One place is kept for the closing dot, so a cut title with its dot still fits the limit.
        const size_t room = kLabelTitleChars - 1;
        auto boundary = [](const std::string& c) { return c == " " || c == "-"; };
        // Suppose a limit of 12, so room is 11. "ALPHA TRIALS ONE" has S at 11 and L at 10, so the
        // cut falls inside a word; the search goes back to the space at 5 and leaves "ALPHA". If
        // either place held a space or hyphen, the cut would already be at a word's edge.
        size_t keep = room;
        if (!boundary(chars[room]) && !boundary(chars[room - 1]))
            for (size_t i = room - 1; i >= kKeepAtLeast; --i)
                if (boundary(chars[i])) {
                    keep = i;
                    break;
                }
        chars.resize(keep);
        // Trailing punctuation goes, so that the dot added below follows a word.
        while (!chars.empty() && (chars.back() == " " || chars.back() == "," || chars.back() == ";" ||
                                  chars.back() == ":" || chars.back() == "-"))
            chars.pop_back();
    }
    std::string out;
    for (const std::string& c : chars) out += c;
    if (cut && out.back() != '.') out += '.';
    if (out.empty()) out = "IMPORTED";
    // Indexes count from 0 and the label from 1: a blank title at index 0 reads "IMPORTED 1".
    return out + " " + std::to_string(index + 1);
}

std::string ImportedLevels::PlayLabel() {
    std::shared_ptr<const LevelSet> set = PlayingSet();
    const std::string title = set && !set->title.empty() ? set->title : std::string(kSetTitle);
    return PlayLabel(title, Index());
}

std::string ImportedLevels::LevelAsText(const Level& level, std::string_view title) {
    LevelSet one;
    one.levels.push_back(level);
    // The level's own title wins; the given one only fills a gap, and only in this copy.
    if (!title.empty() && one.levels[0].title.empty()) one.levels[0].title = std::string(title);
    return WriteTextLevels(one, "");
}

}  // namespace sq
