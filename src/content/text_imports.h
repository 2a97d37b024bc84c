// Levels that arrive as text: dropped files, pasted text or Ctrl+V, in either scene.
#pragma once
#include <string>

#include "content/imported_levels.h"

namespace sq {

// The text turned into imports: "file:" and a path for a dropped file, a "file://" address, or level text itself.
ImportOutcome ImportFromInputText(const std::string& text);

}  // namespace sq
