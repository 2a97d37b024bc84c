// Starts the game from parsed options: store, engine, content, and the host loop.
#pragma once
#include "content/app_options.h"

namespace sq {

// The game's whole log, in the data folder; the previous run's is kept beside it with ".1" appended.
inline constexpr const char* kLogFileName = "squish.log";

// Returns the process exit code.
int RunGame(const AppOptions& options);

}  // namespace sq
