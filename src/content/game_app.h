// Starts the game from parsed options: store, engine, content, and the host loop.
#pragma once
#include "content/app_options.h"

namespace sq {

// Returns the process exit code.
int RunGame(const AppOptions& options);

}  // namespace sq
