// The daily puzzle in the game: today's date (the device's, or --date), today's puzzle made once and kept, and
// whether the play scene is playing it. Like imported levels, the daily plays in place of the set's level and
// leaves the level sets' progress alone; its wins go to Economy::RecordDailyWin.
#pragma once
#include <optional>

#include "core/daily/daily_puzzle.h"

namespace sq {

class SceneObject;

class DailyPlay {
public:
    static constexpr const char* kMenuButton = "Button-Daily";
    static constexpr const char* kMenuCaption = "DailyCaption";

    // Play as if today were date (the --date option; tests).
    static void SetToday(std::optional<CalendarDate> date);
    // The date given, else the device's local date; 2000-01-01 if the device's clock reads no date we accept.
    static CalendarDate Today();
    // Today's puzzle, made on first use for each date (from assets/levels/daily.json when the budget runs out).
    static const DailyPuzzle& Puzzle();

    static void Play();  // the play scene builds today's puzzle from now on
    static void Stop();  // back to the level set (the menu calls it)
    static bool Playing();
    // The puzzle's level while playing and it could be made; null otherwise.
    static const Level* CurrentLevel();
    // The date of the puzzle being played.
    static CalendarDate PlayingDate();
    // A move-history key apart from every level's.
    static int32_t LevelKey();
};

// On the menu canvas: the daily puzzle's button, with today's weekday and difficulty, or today's result, and the
// streak.
void AddDailyEntry(SceneObject& canvas);

}  // namespace sq
