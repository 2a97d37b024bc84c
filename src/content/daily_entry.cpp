// The menu's daily puzzle entry: a button under play with the day and the streak on it.
#include "content/daily_play.h"
#include "content/screens_looks.h"
#include "core/play/game.h"
#include "platform/base/log.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_label.h"
#include "progress/daily_results.h"
#include "ui/scene_manager.h"
#include "ui/widgets/small_widgets.h"

namespace sq {

namespace {

// What the entry's second line says: today's result, else the streak to keep.
std::string DailyCaption(const CalendarDate& today) {
    const DailyResult result = DailyResults::Get(today);
    const int32_t streak = DailyResults::ShownStreak(today);
    std::string text = result.won ? "Solved in " + std::to_string(result.moves) + ", par " + std::to_string(result.par)
                                  : std::string(WeekdayName(Weekday(today))) + " · " +
                                        DailyDifficultyOf(Weekday(today)).name;
    if (streak > 0) text += "   Streak " + std::to_string(streak);
    return text;
}

}  // namespace

void AddDailyEntry(SceneObject& canvas) {
    UIButton* button = UIBuild::Button(canvas, DailyPlay::kMenuButton, {0.5f, 0.5f}, {0, -365}, {560, 170}, "DAILY",
                                       screens::kPurple);
    button->object().AddBehaviour<ButtonSound>();
    // The title in the upper part of the face, the caption under it.
    if (SceneObject* face = button->object().FindChild("Face")) {
        if (SceneObject* text = face->FindChild("Text")) {
            UIRect* r = text->GetBehaviour<UIRect>();
            r->SetAnchors({0, 0.38f}, {1, 1});
            r->SetSizeDelta({-48, -16});
            r->SetAnchoredPosition({0, -4});
            if (UILabel* l = text->GetBehaviour<UILabel>()) l->SetBestFit(true, 16, 64);
        }
        const std::string text = DailyCaption(DailyPlay::Today());
        Log::Info("Daily entry: " + text);
        UILabel* caption = UIBuild::Label(*face, DailyPlay::kMenuCaption, {0.5f, 0}, {0, 0}, {0, 0}, text, 36,
                                          screens::kWhite);
        UIRect* r = caption->GetBehaviour<UIRect>();
        r->SetAnchors({0, 0.06f}, {1, 0.42f});
        r->SetSizeDelta({-40, 0});
        caption->SetBestFit(true, 16, 36);
        caption->SetWrap(false);
    }
    button->onClick.AddDesigner(std::function<void()>([] {
        DailyPlay::Play();
        if (!DailyPlay::Playing()) return;  // no puzzle could be made; the log says why
        Log::Notice("Daily puzzle " + FormatDate(DailyPlay::PlayingDate()) + " opened");
        if (SceneManager* scenes = SceneManager::Instance()) scenes->LoadScene(Game::kPlayScene);
    }), button);
}

}  // namespace sq
