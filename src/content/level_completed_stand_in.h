// A plain "Panel-LevelCompleted" until the full screen arrives: shows the level number, advances the progression
// when it opens (as the full screen does), and continues to the next level.
#pragma once
#include "platform/engine/behaviour.h"
#include "platform/ui/ui_label.h"

namespace sq {

class LevelCompletedStandIn : public Behaviour {
public:
    Handle<UILabel> levelText;  // "LEVEL {0}"

    void OnActivated() override;
    void OnContinue();
    int32_t shownLevelNumber() const { return shown_; }

private:
    int32_t shown_ = 0;
};

}  // namespace sq
