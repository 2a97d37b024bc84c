// Best results in the preference store.
#include "progress/best_results.h"

#include "core/progression/levels.h"
#include "platform/base/log.h"
#include "platform/store/preference_store.h"

namespace sq {
namespace {

// The function is built on first use and returned by reference, so SetImportedLookup assigns
// straight into it. It stays empty until then, which LevelAt checks before calling.
std::function<const Level*(int32_t)>& ImportedLookup() {
    static std::function<const Level*(int32_t)> lookup;
    return lookup;
}

std::string IndexPrefix(int32_t levelIndex, bool imported) {
    if (imported) return "best.imported." + std::to_string(levelIndex);
    return Levels::ProgressKey("best.") + std::to_string(levelIndex);
}

// Null means the index has no board to be found: it is negative or past the end, no lookup is set,
// or the levels are not spawned. Callers then fall back to the keys by position. The pointer is
// borrowed, not owned.
const Level* LevelAt(int32_t levelIndex, bool imported) {
    if (levelIndex < 0) return nullptr;
    if (imported) return ImportedLookup() ? ImportedLookup()(levelIndex) : nullptr;
    if (!Levels::Spawned()) return nullptr;
    const Levels* levels = Levels::Instance();
    if (levelIndex >= levels->LevelCount()) return nullptr;
    return &levels->GetLevelByIndex(levelIndex);
}

// The move count alone decides whether a result exists; without it the other keys are not read. An
// empty lurdKey is passed for results kept by position, which have no moves string.
BestResult Read(const std::string& movesKey, const std::string& pushesKey, const std::string& lurdKey) {
    const PreferenceStore& store = PreferenceStore::Current();
    BestResult r;
    const int32_t moves = store.GetInt(movesKey, 0);
    // A level is won in one move at the least; anything else stored there was not written by us.
    if (moves <= 0) return r;
    r.known = true;
    r.moves = moves;
    r.pushes = std::max(0, store.GetInt(pushesKey, 0));
    if (!lurdKey.empty()) r.lurd = store.GetString(lurdKey);
    return r;
}

// Moves come first and pushes break a tie. Against a stored 30 moves and 10 pushes, 30 and 9 is
// better, while 31 and 2 or an equal 30 and 10 is not.
bool Better(const BestResult& old, int32_t moves, int32_t pushes) {
    return !old.known || moves < old.moves || (moves == old.moves && pushes < old.pushes);
}

}  // namespace

std::string BestResults::RecordKey(const Level& level, std::string_view field) {
    return "record." + BoardId(level) + "." + std::string(field);
}

BestResult BestResults::Get(const Level& level) {
    return Read(RecordKey(level, "moves"), RecordKey(level, "pushes"), RecordKey(level, "lurd"));
}

bool BestResults::Record(const Level& level, int32_t moves, int32_t pushes, std::string_view lurd) {
    if (moves <= 0 || pushes < 0) return false;
    const BestResult old = Get(level);
    const bool better = Better(old, moves, pushes);
    // A result adopted from before moves were kept gets them from the first win that matches it.
    const bool givesMoves = !better && old.lurd.empty() && !lurd.empty() && moves == old.moves && pushes == old.pushes;
    if (!better && !givesMoves) return false;
    PreferenceStore& store = PreferenceStore::Current();
    store.SetInt(RecordKey(level, "moves"), moves);
    store.SetInt(RecordKey(level, "pushes"), pushes);
    // The stored moves string must belong to the counts beside it. A better result without one
    // therefore removes the old string, while a matching result reaches this point only when it
    // brings one.
    if (!lurd.empty()) store.SetString(RecordKey(level, "lurd"), lurd);
    else if (better) store.DeleteKey(RecordKey(level, "lurd"));  // the old moves are no longer the best
    store.Flush();
    return true;
}

std::string BestResults::MovesKey(int32_t levelIndex, bool imported) {
    if (const Level* level = LevelAt(levelIndex, imported)) return RecordKey(*level, "moves");
    return IndexPrefix(levelIndex, imported) + ".moves";
}

std::string BestResults::PushesKey(int32_t levelIndex, bool imported) {
    if (const Level* level = LevelAt(levelIndex, imported)) return RecordKey(*level, "pushes");
    return IndexPrefix(levelIndex, imported) + ".pushes";
}

// With a level, this gives the board's record including its moves string. Without one, MovesKey
// and PushesKey make the same failed lookup and yield the keys by position.
BestResult BestResults::Get(int32_t levelIndex, bool imported) {
    if (const Level* level = LevelAt(levelIndex, imported)) return Get(*level);
    return Read(MovesKey(levelIndex, imported), PushesKey(levelIndex, imported), {});
}

bool BestResults::Record(int32_t levelIndex, int32_t moves, int32_t pushes, bool imported) {
    if (levelIndex < 0) return false;
    // No moves string is passed on, so a better result recorded this way drops the one the board
    // had, and an equal result changes nothing.
    if (const Level* level = LevelAt(levelIndex, imported)) return Record(*level, moves, pushes);
    if (moves <= 0 || pushes < 0) return false;
    if (!Better(Get(levelIndex, imported), moves, pushes)) return false;
    PreferenceStore& store = PreferenceStore::Current();
    store.SetInt(MovesKey(levelIndex, imported), moves);
    store.SetInt(PushesKey(levelIndex, imported), pushes);
    store.Flush();
    return true;
}

bool BestResults::IsAtPar(int32_t levelIndex, int32_t par, bool imported) {
    return IsAtPar(Get(levelIndex, imported), par);
}

void BestResults::SetImportedLookup(std::function<const Level*(int32_t levelIndex)> lookup) {
    ImportedLookup() = std::move(lookup);
}

void BestResults::AdoptIndexed(const LevelSet& set, bool imported) {
    PreferenceStore& store = PreferenceStore::Current();
    // The flag shares the prefix of the keys it covers, such as "best.imported.adopted", so
    // shipped and imported results are adopted independently.
    const std::string flag = (imported ? std::string("best.imported.") : Levels::ProgressKey("best.")) + "adopted";
    if (store.GetInt(flag, 0) != 0) return;
    int32_t adopted = 0;
    {
        // Record flushes for each result it keeps; this scope holds those writes and the flag
        // together as one.
        PreferenceOneWrite one(store);
        for (size_t i = 0; i < set.levels.size(); ++i) {
            const std::string prefix = IndexPrefix(int32_t(i), imported);
            // The old keys are read directly, because Get by index would find the board and return
            // its new record instead.
            const BestResult old = Read(prefix + ".moves", prefix + ".pushes", {});
            // Record refuses a result that does not beat the board's own, so a better record
            // survives and the count covers just the boards that changed.
            if (old.known && Record(set.levels[i], old.moves, old.pushes)) ++adopted;
        }
        // Set even when nothing was adopted, so later calls stop at the check above.
        store.SetInt(flag, 1);
    }
    store.Flush();
    if (adopted > 0)
        Log::Info(Log::Format("Best results of {0} levels now kept by board", {std::to_string(adopted)}));
}

}  // namespace sq
