// Where the tests' own data lives: inside the repository, so a clone with nothing beside it has it all.
#pragma once

#include <string>

namespace sq::testing {

// The published sample collections and their solutions (see tests/data/levels/README.md).
inline std::string SampleLevelsDir() { return std::string(SQUISH_SOURCE_DIR) + "/tests/data/levels"; }

}  // namespace sq::testing
