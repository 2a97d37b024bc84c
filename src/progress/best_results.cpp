// Best results in the preference store.
#include "progress/best_results.h"

#include "core/progression/levels.h"
#include "platform/store/preference_store.h"

namespace sq {
namespace {
std::string Prefix(int32_t levelIndex, bool imported) {
    if (imported) return "best.imported." + std::to_string(levelIndex);
    return Levels::ProgressKey("best.") + std::to_string(levelIndex);
}
}  // namespace

std::string BestResults::MovesKey(int32_t levelIndex, bool imported) { return Prefix(levelIndex, imported) + ".moves"; }
std::string BestResults::PushesKey(int32_t levelIndex, bool imported) {
    return Prefix(levelIndex, imported) + ".pushes";
}

BestResult BestResults::Get(int32_t levelIndex, bool imported) {
    const PreferenceStore& store = PreferenceStore::Current();
    BestResult r;
    const int32_t moves = store.GetInt(MovesKey(levelIndex, imported), 0);
    // A level is won in one move at the least; anything else stored there was not written by us.
    if (moves <= 0) return r;
    r.known = true;
    r.moves = moves;
    r.pushes = store.GetInt(PushesKey(levelIndex, imported), 0);
    if (r.pushes < 0) r.pushes = 0;
    return r;
}

bool BestResults::Record(int32_t levelIndex, int32_t moves, int32_t pushes, bool imported) {
    if (moves <= 0 || pushes < 0 || levelIndex < 0) return false;
    const BestResult old = Get(levelIndex, imported);
    if (old.known && (old.moves < moves || (old.moves == moves && old.pushes <= pushes))) return false;
    PreferenceStore& store = PreferenceStore::Current();
    store.SetInt(MovesKey(levelIndex, imported), moves);
    store.SetInt(PushesKey(levelIndex, imported), pushes);
    store.Flush();
    return true;
}

bool BestResults::IsAtPar(int32_t levelIndex, int32_t par, bool imported) {
    return IsAtPar(Get(levelIndex, imported), par);
}

}  // namespace sq
