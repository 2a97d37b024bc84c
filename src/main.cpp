// Squish: parses the command line and starts the game.
#include <cstdio>
#include <string>
#include <vector>

#include "content/app_options.h"
#include "content/game_app.h"
#include "platform/base/version.h"

// Turns the arguments into options and settles bad input, help and version in that order, each
// ending the process before the game starts; otherwise the game's own result becomes the exit
// status.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    sq::ParseOutcome parsed = sq::ParseAppOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "squish: %s\n%s", parsed.error.c_str(), sq::AppUsage().c_str());
        return 2;
    }
    // Help goes to stdout with status 0, unlike the error path's stderr and 2; it wins when
    // version is also set.
    if (parsed.options.help) {
        std::fputs(sq::AppUsage().c_str(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::printf("squish %s\n", sq::AppVersion());
        return 0;
    }
    return sq::RunGame(parsed.options);
}
