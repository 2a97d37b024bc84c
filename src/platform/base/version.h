// The game's version, set once in the build (the project's version) for the game, its tools and the package.
#pragma once
#include <string>

namespace sq {

const char* AppVersion();

}  // namespace sq
