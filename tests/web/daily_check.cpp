// Prints the daily puzzle of each date given: par, solution, the counted work and the board. Built natively and
// for WebAssembly by tests/web/daily_same.sh, which checks that both print the same.
#include <cstdio>
#include <string>

#include "core/daily/daily_puzzle.h"
#include "core/level/board_text.h"

int main(int argc, char** argv) {
    using namespace sq;
    for (int i = 1; i < argc; ++i) {
        CalendarDate date;
        std::string error;
        if (!ParseDate(argv[i], &date, &error)) {
            std::fprintf(stderr, "daily-check: %s\n", error.c_str());
            return 2;
        }
        const DailyPuzzle p = GenerateDailyPuzzle(date, DailyBudget{});
        std::printf("%s: difficulty %d, par %d, %d candidates, %llu expansions, %s\n%s\n", argv[i],
                    int(p.difficulty.level), int(p.level.par), int(p.attempts),
                    static_cast<unsigned long long>(p.expansions), p.fallback ? "ran out" : p.level.solution.c_str(),
                    BoardText(p.level.entities).c_str());
    }
    return 0;
}
