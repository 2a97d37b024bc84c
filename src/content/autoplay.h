// The attract mode (--autoplay): plays each level's stored solution through the same input path as a swipe,
// presses play on the menu and the plain continue on the completed screen, level after level. A level without
// a stored solution is solved first; one that cannot be solved is skipped with a note.
#pragma once
#include <string>

#include "platform/engine/behaviour.h"

namespace sq {

class Autoplay : public Behaviour {
public:
    float startDelay = 1.6f;   // seconds of game time for the board to grow in
    float swipePixels = 140;   // finger travel of one swipe
    int levelsPlayed = 0;      // levels won so far
    int lapLimit = 0;          // stop the process after this many levels (0: never)
    bool finished = false;

    void EachFrame() override;

private:
    enum class Stage { Idle, Down, Move, Up, Wait };  // Down and Move are kept for clarity of the cycle
    void BeginLevel(int32_t levelIndex);
    bool PressButtonNamed(const char* name);

    int32_t level_ = -1;
    std::string moves_;
    size_t next_ = 0;
    float waited_ = 0;
    Stage stage_ = Stage::Idle;
    char letter_ = 0;
    size_t historyBefore_ = 0;
    int waitFrames_ = 0;
    bool wonCounted_ = false;
};

}  // namespace sq
