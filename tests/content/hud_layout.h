// What the layout tests ask of the play screen: the HUD's elements by name, and whether two screen rectangles
// share no area (edges within half a pixel count as apart).
#pragma once

#include "content/game_content.h"
#include "content/play_extras.h"
#include "platform/ui/ui_geometry.h"

namespace sq::test {

inline constexpr const char* kHudElementNames[] = {
    content_names::kRestartButton, content_names::kMenuButton, content_names::kSettingsButton,
    extras_names::kHudBalance,     extras_names::kCounter,     "LevelNumber",
    extras_names::kUndoButton,     extras_names::kHintButton,  extras_names::kRedoButton};

inline bool RectsApart(const Rect2& a, const Rect2& b) {
    return a.max.x <= b.min.x + 0.5f || b.max.x <= a.min.x + 0.5f || a.max.y <= b.min.y + 0.5f ||
           b.max.y <= a.min.y + 0.5f;
}

}  // namespace sq::test
