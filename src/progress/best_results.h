// The player's best result per level: fewest moves, then fewest pushes, kept in the preference store under
// "best.<levelIndex>.moves" and "best.<levelIndex>.pushes" (imported levels under "best.imported.<index>...",
// another level set's under "set.<id>.best..." as Levels::ProgressKey names them).
// The level-completed screen and the level select read it, with the level's par, for their marks.
#pragma once
#include <cstdint>
#include <string>

namespace sq {

struct BestResult {
    bool known = false;  // the level was won at least once since results were kept
    int32_t moves = 0;
    int32_t pushes = 0;
};

class BestResults {
public:
    static BestResult Get(int32_t levelIndex, bool imported = false);
    // Keeps the result when it beats the stored one (fewer moves, or as many with fewer pushes) and flushes.
    // True when it was kept.
    static bool Record(int32_t levelIndex, int32_t moves, int32_t pushes, bool imported = false);
    // Won in no more moves than the par (the optimal move count); false while the par is unknown (0).
    static bool IsAtPar(int32_t levelIndex, int32_t par, bool imported = false);
    static bool IsAtPar(const BestResult& best, int32_t par) { return best.known && par > 0 && best.moves <= par; }

    static std::string MovesKey(int32_t levelIndex, bool imported = false);
    static std::string PushesKey(int32_t levelIndex, bool imported = false);
};

}  // namespace sq
