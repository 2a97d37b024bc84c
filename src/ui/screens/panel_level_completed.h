// The level-completed screen "Panel-LevelCompleted": shows the win the economy stored when it happened (the
// indices advanced, the reward owed), offers a video to multiply the reward and one to unlock the level's skin
// reward, may ask for a rating, then leads on to the next level or the menu. What is owed is paid when the
// player leaves, exactly once however the screen is left; a killed game pays it at its next start.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/level/level.h"
#include "platform/engine/behaviour.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_label.h"
#include "progress/economy.h"
#include "progress/you_got_animation.h"
#include "ui/widgets/small_widgets.h"
#include "ui/widgets/ui_pager.h"

namespace sq {

struct Skin;

class PanelLevelCompleted : public Behaviour {
public:
    static constexpr int32_t DOUBLE_COINS_MULTIPLIER = Economy::DOUBLE_COINS_MULTIPLIER;
    static constexpr int32_t REPEAT_COINS_PERCENT = Economy::REPEAT_COINS_PERCENT;
    static constexpr int32_t NG_COINS_MULT = Economy::NG_COINS_MULT;
    static constexpr const char* TEXT_WATCH_TO_UNLOCK = "Watch Video To Unlock";
    static constexpr const char* TEXT_SKIN_UNLOCKED = "Skin Unlocked";
    static constexpr const char* SKIN_NAME_FORMAT = "{0} : {1}";
    static constexpr float UNLOCK_PAUSE = 1.0f;  // scaled seconds between the check mark and the coin view

    // Designer-wired.
    Handle<UISwitcher> switcher;  // view 0: coins; view 1: skin reward
    Handle<UIButton> buttonContinue;
    Handle<UIButton> buttonMenu;
    Handle<SceneObject> rateUs;
    Handle<LevelName> levelName;
    Handle<YouGotAnimation> textYouGot;
    Handle<UIButton> buttonDouble;
    Handle<UIButton> buttonLose;
    Handle<UIButton> buttonUnlockSkin;
    Handle<UIImage> imageCheck;
    Handle<UILabel> textSkinName;
    Handle<UILabel> textUnlockSkin;
    Handle<UIButton> buttonReplay;  // shown when canReplay says there is something to replay

    // Where leaving goes; null: the play controller's MoveToNextLevel and MoveToMainMenu.
    std::function<void()> moveToNextLevel;
    std::function<void()> moveToMainMenu;
    // True while the daily puzzle is played: the screen shows its win (Economy::TakeDailyWin), never stores a
    // level win, and both ways out lead to the menu, since there is no next daily until tomorrow.
    std::function<bool()> playingDaily;
    // The replay of the player's best solution of the board just won: whether there is one, and starting it (the
    // screen is left as by continue, what is owed paid first).
    std::function<bool()> canReplay;
    std::function<void()> replayBest;
    static constexpr const char* TEXT_DAILY_TITLE = "Daily puzzle";

    // State of the current display.
    int32_t _coinsToGive = 0;
    bool _rateUsShown = false;
    Level level;
    bool isFirstTime = false;

    void OnCreated() override;
    void OnActivated() override;
    void OnDeactivated() override;

    void OnContinue();
    void OnMenu();
    void OnDouble();
    void OnLoseSkin();
    void OnUnlockSkin();
    void OnRated();
    void OnReplay();

    int32_t GetBaseReward(const Level& l) const;
    int32_t GetDoubleReward(const Level& l) const;

    // The skin a level offers: its type's skins in list order, at rewardSkinIndex clamped to the list.
    static const Skin* PickRewardSkin(const Level& l);

    // Coins credited by this display so far.
    int32_t creditedThisDisplay() const { return ledger_ ? ledger_->credited : 0; }
    bool showingDaily() const { return daily_.has_value(); }
    // A level outside the progression (an imported collection's): nothing to collect.
    bool showingOutsideWin() const { return !daily_ && win_.outside; }
    const std::optional<Economy::DailyWin>& dailyWin() const { return daily_; }
    bool leaving() const { return leaving_; }

    FrameTask UnlockSkinCo();

private:
    // What a display has paid, shared with the video callbacks, which may arrive after the screen was left.
    struct Ledger {
        int32_t credited = 0;
        bool over = false;
    };
    void CreditPending();
    void SetButtonsInteractable(bool on);
    void Leave(const std::function<void()>& hook, bool nextLevel);
    bool ShowDaily();

    std::shared_ptr<Ledger> ledger_;
    Economy::Win win_;
    std::optional<Economy::DailyWin> daily_;
    bool doubleUsed_ = false;
    bool leaving_ = false;
};

}  // namespace sq
