// The desktop build's placeholder video: a full-screen layer over everything while the local provider plays,
// with a countdown, a progress bar and a "Close" button. Closing before the end forfeits the reward.
#pragma once
#include <string>

#include "platform/engine/behaviour.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_rect.h"
#include "services/local_rewarded_video.h"

namespace sq {

class RewardedVideoView : public Behaviour {
public:
    static constexpr const char* TEXT_WATCHING = "Watch to the end for your reward";
    static constexpr const char* TEXT_EARNED = "Reward earned!";
    static constexpr const char* TEXT_CLOSE = "Close";

    // Null: the installed provider, if it is the local one.
    LocalRewardedVideoProvider* provider = nullptr;

    // Designer-set.
    Handle<SceneObject> screen;     // shown while a video is on
    Handle<UILabel> textCountdown;  // whole seconds left
    Handle<UILabel> textHint;
    Handle<UIRect> progressFill;    // stretched from the left by the video's progress
    float progressWidth = 0;        // the fill's width at the end
    Handle<UIButton> buttonClose;

    void OnCreated() override;
    void OnActivated() override { Sync(); }
    void EachFrame() override { Sync(); }

    LocalRewardedVideoProvider* source() const;

private:
    void Sync();
    void Close();
    LocalVideoState shown_ = LocalVideoState::Idle;
    int lastSeconds_ = -1;
};

}  // namespace sq
