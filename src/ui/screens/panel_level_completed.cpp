// The level-completed screen: reward rules, set-up, the two videos and leaving.
#include "ui/screens/panel_level_completed.h"

#include <algorithm>

#include "audio/sfx.h"
#include "core/play/game.h"
#include "core/progression/levels.h"
#include "core/skin_type.h"
#include "platform/base/log.h"
#include "progress/coins_manager.h"
#include "progress/economy.h"
#include "progress/skin_manager.h"
#include "services/ad_manager.h"

namespace sq {

namespace {

// Turns a won level or daily puzzle into a screen whose coins are paid once. OnActivated resets
// the display, takes a daily win or else a level win, and fills labels and views from it. The
// amount not yet credited sits in _coinsToGive; CreditPending empties it and has the economy pay,
// and it runs on continue, menu, replay and deactivation. Video callbacks may come late, so they
// hold their display's Ledger and compare it with the current one before they touch the screen.
bool AllLevelsFinished() {
    Levels* levels = Levels::Instance();
    return levels && levels->DidFinishAllLevels();
}

void SetInteractable(const Handle<UIButton>& b, bool on) {
    if (UIButton* button = b.Get()) button->interactable = on;
}

}  // namespace

// Reads isFirstTime, which is set for the win being shown, so the result belongs to the current
// display; before the first one it is false.
int32_t PanelLevelCompleted::GetBaseReward(const Level& l) const {
    return Economy::BaseReward(l.rewardData, isFirstTime, AllLevelsFinished());
}

int32_t PanelLevelCompleted::GetDoubleReward(const Level& l) const {
    return Economy::DoubleReward(l.rewardData, isFirstTime, AllLevelsFinished());
}

const Skin* PanelLevelCompleted::PickRewardSkin(const Level& l) {
    SkinManager* skins = SkinManager::Instance();
    if (!skins) return nullptr;
    SkinManager::SkinList list = skins->GetAllSkinsByType(l.rewardSkinType);
    if (list.empty()) {
        Log::Error(Log::Format("No skin of type {0} for the level's reward", {std::string(SkinTypeName(l.rewardSkinType))}));
        return nullptr;
    }
    // The clamp makes an index outside the list usable: with 4 skins, 9 gives entry 3 and -2 gives
    // entry 0. The empty list has to be ruled out before, as its upper bound would be -1.
    return list[size_t(std::clamp(l.rewardSkinIndex, 0, int32_t(list.size()) - 1))];
}

void PanelLevelCompleted::OnCreated() {
    // Registered here and not in OnActivated, which runs for each display and would repeat the
    // registration.
    auto wire = [this](const Handle<UIButton>& b, void (PanelLevelCompleted::*handler)()) {
        if (UIButton* button = b.Get()) button->onClick.Add(this, handler);
    };
    wire(buttonContinue, &PanelLevelCompleted::OnContinue);
    wire(buttonMenu, &PanelLevelCompleted::OnMenu);
    wire(buttonDouble, &PanelLevelCompleted::OnDouble);
    wire(buttonLose, &PanelLevelCompleted::OnLoseSkin);
    wire(buttonUnlockSkin, &PanelLevelCompleted::OnUnlockSkin);
    wire(buttonReplay, &PanelLevelCompleted::OnReplay);
}

bool PanelLevelCompleted::ShowDaily() {
    // Assigned even when there is no daily win, which clears the one of an earlier display;
    // OnContinue later picks its way out by daily_.
    daily_ = Economy::TakeDailyWin();
    const bool playing = playingDaily && playingDaily();
    if (!daily_ && !playing) return false;
    Economy::ForgetWin();
    if (!daily_) daily_ = Economy::DailyWin{};  // shown with no win stored (a preview): nothing is owed
    // The defaults drop what an earlier level display left behind: OnContinue reads
    // level.showRateUs and OnDouble reads win_.
    level = Level{};
    isFirstTime = daily_->firstTime;
    win_ = Economy::Win{};
    win_.reward = win_.doubled = daily_->reward;
    if (LevelName* name = levelName.Get())
        if (UILabel* l = name->textLevel.Get()) l->SetText(TEXT_DAILY_TITLE);
    _coinsToGive = daily_->reward;
    if (YouGotAnimation* label = textYouGot.Get()) label->SetValue(_coinsToGive);
    if (UISwitcher* s = switcher.Get()) s->SetView(0, true);
    if (UIButton* d = buttonDouble.Get()) d->object().SetActive(false);
    return true;
}

void PanelLevelCompleted::OnActivated() {
    _coinsToGive = 0;
    _rateUsShown = false;
    // The new ledger is the identity of this display. A callback from an earlier one still holds
    // the old pointer, fails the comparison and leaves these buttons and coins alone.
    ledger_ = std::make_shared<Ledger>();
    doubleUsed_ = false;
    leaving_ = false;
    if (SceneObject* r = rateUs.Get()) r->SetActive(false);
    // Undoes the locking that Leave, OnDouble or UnlockSkinCo did in an earlier display of the
    // same object.
    SetButtonsInteractable(true);
    SetInteractable(buttonDouble, true);
    if (YouGotAnimation* got = textYouGot.Get()) got->object().SetActive(true);  // a win outside hid it
    if (UIButton* r = buttonReplay.Get()) r->object().SetActive(replayBest && canReplay && canReplay());
    if (ShowDaily()) {
        Sfx::Play(SfxID::LevelCompleted);
        return;
    }
    Levels* levels = Levels::Instance();
    // The win was stored when it happened (the indices advanced, the reward owed); shown without one (a preview,
    // a test), the screen stores it now.
    std::optional<Economy::Win> won = Economy::TakeWin();
    if (!won) {
        won = Economy::RecordWin(levels ? levels->CurrentLevel() : Level{}, 0, 0);
        Economy::ForgetWin();
    }
    win_ = *won;
    // A level outside the progression shows its number and nothing to collect.
    level = levels && !win_.outside ? levels->GetLevelByIndex(win_.levelIndex) : Level{};
    isFirstTime = win_.firstTime;
    // Indices count from 0 and the label from 1, so index 0 reads as level 1.
    if (LevelName* name = levelName.Get()) name->SetLevel(win_.levelIndex + 1);

    if (SceneObject* got = textYouGot.Get() ? &textYouGot.Get()->object() : nullptr) got->SetActive(!win_.outside);
    // Not an alternative to the skin branch below: when both apply, view 1 is set last and shown
    // first, while the coins wait in _coinsToGive.
    if (Economy::PaysCoins(level)) {
        _coinsToGive = win_.reward;
        if (YouGotAnimation* label = textYouGot.Get()) label->SetValue(_coinsToGive);
        if (UISwitcher* s = switcher.Get()) s->SetView(0, true);
    }
    if (level.rewardType == RewardType::CoinsAndSkin) {
        if (UILabel* t = textUnlockSkin.Get()) t->SetText(TEXT_WATCH_TO_UNLOCK);
        // May be null; the name part of the label is then left empty.
        const Skin* skin = PickRewardSkin(level);
        if (UILabel* t = textSkinName.Get())
            t->SetText(Log::Format(SKIN_NAME_FORMAT, {std::string(SkinTypeName(level.rewardSkinType)),
                                                      skin ? skin->title : std::string()}));
        if (UIImage* check = imageCheck.Get()) check->object().SetActive(false);
        if (UISwitcher* s = switcher.Get()) s->SetView(1, true);
    }
    if (UIButton* d = buttonDouble.Get()) d->object().SetActive(level.doubleValue);
    Sfx::Play(SfxID::LevelCompleted);
}

void PanelLevelCompleted::OnDeactivated() {
    // However the screen goes away (a scene load, a hide), what is owed is paid now, once.
    CreditPending();
    // Set after the payment, so a video that ends from here on pays its extra itself instead of
    // adding to a screen that has closed.
    if (ledger_) ledger_->over = true;
}

// May run several times in one display: the first call moves the amount to the ledger and zeroes
// it, so a continue followed by OnDeactivated counts it once. PayOwed is called even at zero,
// because the debt is kept by the economy and not here.
void PanelLevelCompleted::CreditPending() {
    if (_coinsToGive > 0 && ledger_) ledger_->credited += _coinsToGive;
    _coinsToGive = 0;
    Economy::PayOwed();
}

void PanelLevelCompleted::SetButtonsInteractable(bool on) {
    // buttonDouble is left out because it works once per display: the restore step after a video
    // turns this group on again, and the double button has to stay off.
    for (const Handle<UIButton>* b : {&buttonContinue, &buttonMenu, &buttonLose, &buttonUnlockSkin, &buttonReplay})
        SetInteractable(*b, on);
}

void PanelLevelCompleted::Leave(const std::function<void()>& hook, bool nextLevel) {
    // One way out per display: a second press would start a second scene load.
    leaving_ = true;
    SetButtonsInteractable(false);
    SetInteractable(buttonDouble, false);
    // A hook replaces the game controller's move, and nextLevel matters only without one.
    if (hook) {
        hook();
    } else if (Game* game = Game::Instance()) {
        if (nextLevel) game->MoveToNextLevel();
        else game->MoveToMainMenu();
    }
}

// With a level that asks for a rating, the first press pays and shows the request, and the second
// one leaves.
void PanelLevelCompleted::OnContinue() {
    if (leaving_ || !isActiveAndEnabled()) return;
    CreditPending();
    if (level.showRateUs && !_rateUsShown) {
        _rateUsShown = true;
        if (UISwitcher* s = switcher.Get()) s->SetView(0, true);
        if (SceneObject* r = rateUs.Get()) r->SetActive(true);
        return;
    }
    if (daily_) Leave(moveToMainMenu, false);
    else Leave(moveToNextLevel, true);
}

void PanelLevelCompleted::OnMenu() {
    if (leaving_ || !isActiveAndEnabled()) return;
    CreditPending();
    Leave(moveToMainMenu, false);
}

void PanelLevelCompleted::OnReplay() {
    if (leaving_ || !isActiveAndEnabled() || !replayBest) return;
    CreditPending();
    Leave(replayBest, false);
}

void PanelLevelCompleted::OnRated() {
    if (SceneObject* r = rateUs.Get()) r->SetActive(false);
}

// With a reward of 50 and 100 doubled, extra is 50. After the video _coinsToGive goes from 50 to
// 100, or from 0 to 50 if the rate-us press has already paid the base.
void PanelLevelCompleted::OnDouble() {
    if (doubleUsed_ || leaving_) return;
    doubleUsed_ = true;
    SetInteractable(buttonDouble, false);
    SetButtonsInteractable(false);
    Handle<PanelLevelCompleted> self(this);
    std::shared_ptr<Ledger> ledger = ledger_;
    const int32_t doubled = win_.doubled;
    // The lower bound keeps a doubled amount smaller than the base from taking coins away.
    const int32_t extra = std::max(0, win_.doubled - win_.reward);
    // Turns on only the buttons of the display that started the video, and not once Leave has
    // begun.
    auto restore = [self, ledger] {
        PanelLevelCompleted* p = self.Get();
        if (p && p->ledger_ == ledger && !p->leaving_) p->SetButtonsInteractable(true);
    };
    AdManager* ads = AdManager::Instance();
    if (!ads) {
        restore();
        return;
    }
    ads->ShowRewardedAd(
        [self, ledger, doubled, extra, restore] {
            // The doubled amount replaces the base one, including any part already paid (the rate-us continue):
            // what it adds is owed at once, durably, and paid with the rest.
            Economy::Owe(extra);
            PanelLevelCompleted* p = self.Get();
            if (p && p->ledger_ == ledger && !ledger->over) {
                p->_coinsToGive += extra;
                if (YouGotAnimation* label = p->textYouGot.Get()) label->StartAnimation(doubled, p->_coinsToGive);
                restore();
            } else {
                // The screen was left while the video ran: pay it now.
                ledger->credited += extra;
                Economy::PayOwed();
            }
        },
        restore);
}

// Declining the skin costs no coins; they stay in _coinsToGive until the player moves on.
void PanelLevelCompleted::OnLoseSkin() {
    if (UISwitcher* s = switcher.Get()) s->SetView(0, true);
}

void PanelLevelCompleted::OnUnlockSkin() {
    if (leaving_) return;
    Handle<PanelLevelCompleted> self(this);
    std::shared_ptr<Ledger> ledger = ledger_;
    // A copy, since level may describe another win by the time the video ends.
    const Level offered = level;
    AdManager* ads = AdManager::Instance();
    if (!ads) return;
    ads->ShowRewardedAd(
        [self, ledger, offered] {
            // The unlock is the player's even if the screen has gone in the meantime.
            if (SkinManager* skins = SkinManager::Instance()) skins->EnableSkin(PickRewardSkin(offered));
            PanelLevelCompleted* p = self.Get();
            if (p && p->ledger_ == ledger && !ledger->over && p->isActiveAndEnabled()) p->StartTask(p->UnlockSkinCo());
        },
        nullptr);
}

FrameTask PanelLevelCompleted::UnlockSkinCo() {
    if (UILabel* t = textUnlockSkin.Get()) t->SetText(TEXT_SKIN_UNLOCKED);
    // Both stay off during the pause, when a press would turn the view early or start another
    // video. The next OnActivated turns them on again.
    SetInteractable(buttonLose, false);
    SetInteractable(buttonUnlockSkin, false);
    if (UIImage* check = imageCheck.Get()) check->object().SetActive(true);
    co_await WaitSeconds(UNLOCK_PAUSE);
    if (UISwitcher* s = switcher.Get()) s->SetView(0, true);
}

}  // namespace sq
