// The play scene's screens: level completed (coin view, skin view, rate view) and level failed.
#include <memory>

#include "content/game_content.h"
#include "content/best_replay.h"
#include "content/daily_play.h"
#include "content/imported_levels.h"
#include "content/par_marks.h"
#include "content/screens.h"
#include "content/screens_looks.h"
#include "core/play/game.h"
#include "platform/engine/engine.h"
#include "progress/skin_data.h"
#include "services/ad_manager.h"
#include "ui/panel_manager.h"
#include "ui/panel_message.h"
#include "ui/screens/panel_level_completed.h"
#include "ui/screens/panel_level_failed.h"
#include "ui/screens/rewarded_video_view.h"

namespace sq {

using namespace screens;
using namespace screen_names;

namespace {

PanelManager* ManagerFor(SceneObject& canvas) {
    if (PanelManager* m = canvas.GetBehaviour<PanelManager>()) return m;
    return canvas.engine().FindActive<PanelManager>();
}

// A play mark on the left of a button's face, for the buttons that start a video.
void VideoMark(UIButton* button) {
    SceneObject* face = button->object().FindChild("Face");
    if (!face) return;
    UIImage* mark = UIBuild::Image(*face, "VideoMark", {0, 0.5f}, {34, 4}, {76, 76}, kWhite);
    mark->SetSprite(PlaySprite());
    mark->raycastTarget = false;
    if (SceneObject* text = face->FindChild("Text"))
        if (UIRect* r = text->GetBehaviour<UIRect>()) r->Stretch({110, 20, 40, 8});
}

UILabel* ButtonText(UIButton* button) {
    SceneObject* face = button->object().FindChild("Face");
    SceneObject* text = face ? face->FindChild("Text") : nullptr;
    return text ? text->GetBehaviour<UILabel>() : nullptr;
}

// A round jelly with a shine and two eyes: the stand-in picture of a skin reward.
SceneObject& JellyPicture(SceneObject& parent, Vec2 position, float size, Rgba color) {
    UIImage* body = UIBuild::Image(parent, "Jelly", {0.5f, 1}, position, {size, size * 0.9f}, color, UIBuild::kCircle);
    body->raycastTarget = false;
    SceneObject& o = body->object();
    UIBuild::Image(o, "Shine", {0.3f, 0.72f}, {0, 0}, {size * 0.2f, size * 0.14f}, {1, 1, 1, 0.7f}, UIBuild::kCircle)
        ->raycastTarget = false;
    for (float x : {-0.14f, 0.14f})
        UIBuild::Image(o, "Eye", {0.5f + x, 0.45f}, {0, 0}, {size * 0.09f, size * 0.13f}, kInk, UIBuild::kCircle)
            ->raycastTarget = false;
    return o;
}

// The card's views start under the title, "Complete!" and the result line.
constexpr float kViewTop = 345;
// The completed card's size, and the band of it a win with nothing to collect leaves out: the reward's row and the
// video's button, so continue follows the result line.
constexpr Vec2 kCompletedCard{920, 1080};
constexpr float kCompletedCardY = -167;
constexpr float kRewardBand = 345;
// The completed card's landscape content: the card, the stars over its top edge and the shadow under it.
Rect2 CompletedCardContent(float height) {
    return {{-560, kCompletedCardY - height * 0.5f - 70}, {560, kCompletedCardY + height * 0.5f + 175}};
}

// The parts of the completed card that follow what the screen chose when it opened: the stars, the video
// button naming the coins it pays, the reward filling the room of a video not offered, and the skin reward's
// picture showing the kind of skin offered in its own colours.
class CompletedCardLooks : public Behaviour {
public:
    Handle<PanelLevelCompleted> screen;
    Handle<UILabel> doubleText;
    Handle<UIRect> youGotRect, rewardRect, menuRect, continueRect, replayRect, cardRect, shadowRect;
    Handle<LandscapeFit> fit;
    Handle<UIImage> jellyPicture, tilePicture, tileJelly, boardPicture, boardTile;
    Handle<UIImage> stars[3];  // left to right

    void OnActivated() override { pending_ = true; }
    void EachFrame() override {
        PanelLevelCompleted* s = screen.Get();
        if (!pending_ || !s) return;
        pending_ = false;
        // The stars of the stored best result, as the level select shows them.
        const bool imported = ImportedLevels::Playing();
        const Game* game = Game::Find();
        int32_t earned = 0;
        if (s->showingDaily()) earned = StarsFor(s->dailyWin()->moves > 0, s->dailyWin()->moves, s->dailyWin()->par);
        else
            earned = StarsOfLevel(imported ? std::max(0, ImportedLevels::WonIndex()) : game ? game->levelIndex() : 0,
                                  imported);
        if (earned == 0) earned = 3;  // won, with nothing stored to judge it by
        for (int i = 0; i < 3; ++i)
            if (UIImage* star = stars[i].Get()) star->color = i < earned ? kGold : Rgba{1, 1, 1, 0.55f};
        UIButton* dbl = s->buttonDouble.Get();
        const bool offered = dbl && dbl->object().activeSelf();
        if (UILabel* t = doubleText.Get(); t && offered) t->SetText("GET " + std::to_string(s->GetDoubleReward(s->level)));
        // Continue and menu keep their places on every card; without the video the reward moves down into the
        // room it leaves.
        if (UIRect* r = youGotRect.Get()) r->SetAnchoredPosition({0, offered ? 0.0f : -70.0f});
        if (UIRect* r = rewardRect.Get()) r->SetAnchoredPosition({0, offered ? -65.0f : -135.0f});
        // Menu and replay share the bottom row; alone, the menu keeps the middle.
        const UIButton* replay = s->buttonReplay.Get();
        const bool replayShown = replay && replay->object().activeSelf();
        // Nothing to collect on an imported level: no "You got" over an empty row, and the card closes up over
        // the band the reward takes.
        const bool outside = s->showingOutsideWin();
        const float up = outside ? kRewardBand : 0.0f;
        if (UIRect* r = menuRect.Get()) {
            r->SetAnchoredPosition({replayShown ? -215.0f : 0.0f, -565 + up});
            r->SetSizeDelta({replayShown ? 400.0f : 420.0f, 120});
        }
        if (UIRect* r = replayRect.Get()) r->SetAnchoredPosition({215, -565 + up});
        if (UIRect* r = continueRect.Get()) r->SetAnchoredPosition({0, -385 + up});
        if (UIRect* r = cardRect.Get()) r->SetSizeDelta({kCompletedCard.x, kCompletedCard.y - up});
        if (UIRect* r = shadowRect.Get()) r->SetSizeDelta(Vec2{kCompletedCard.x, kCompletedCard.y - up} + Vec2{90, 90});
        if (LandscapeFit* f = fit.Get()) f->SetContent(CompletedCardContent(kCompletedCard.y - up));
        for (const Handle<UIRect>* r : {&youGotRect, &rewardRect})
            if (UIRect* rect = r->Get()) rect->object().SetActive(!outside);
        const Skin* skin = s->level.rewardType == RewardType::CoinsAndSkin ? PanelLevelCompleted::PickRewardSkin(s->level)
                                                                             : nullptr;
        if (!skin) return;
        auto show = [](const Handle<UIImage>& h, bool on) {
            if (UIImage* i = h.Get()) i->object().SetActive(on);
        };
        show(jellyPicture, skin->type == SkinType::Jellies);
        show(tilePicture, skin->type == SkinType::Tiles);
        show(boardPicture, skin->type == SkinType::Boards);
        if (UIImage* i = jellyPicture.Get()) i->color = skin->jelly.player;
        if (UIImage* i = tilePicture.Get()) i->color = skin->tile.body;
        if (UIImage* i = tileJelly.Get()) i->color = skin->jelly.player;
        if (UIImage* i = boardPicture.Get()) i->color = skin->board.gradientBottom;
        if (UIImage* i = boardTile.Get()) i->color = skin->board.gradientTop;
    }

private:
    bool pending_ = false;
};

}  // namespace

PanelLevelCompleted* BuildLevelCompletedPanel(SceneObject& canvas) {
    Engine& e = canvas.engine();
    e.BeginBatch();
    SceneObject& root = PanelRoot(canvas, PanelManager::kPanelLevelCompleted, ManagerFor(canvas));

    // The balance first, so the coins flying into it are drawn over it. It is built where the HUD shows its own
    // balance, and in play it is kept over that one (BuildPlayScene), lit above the dimming.
    CoinPill pill = BalancePill(root, kBalance, {0, 1}, {150, -255}, 0.8f);
    auto* balance = pill.object->AddBehaviour<Coins>();
    balance->textCoins = LabelSink(pill.label);

    UILabel* title = nullptr;
    // Between the HUD's top rows (down to its counter) and its bottom row, the stars included, so nothing of the
    // dimmed HUD is half hidden behind the card.
    SceneObject& card = Card(root, {0, kCompletedCardY}, kCompletedCard, kGreen, "Level 1", &title);
    // In landscape, the card with the stars over its top edge (the room beside the HUD is set in play).
    LandscapeFit* fit = root.AddBehaviour<LandscapeFit>();
    fit->content = CompletedCardContent(kCompletedCard.y);
    // The stars sit on the card's top edge; the title moves down the band to leave them room.
    title->GetBehaviour<UIRect>()->Place({0.5f, 1}, {0, -72}, {680, 94});
    title->SetBestFit(true, 30, 76);
    // Left, right, middle (the big one in front); earned left to right.
    UIImage* stars[3] = {};
    int starIndex = 0;
    for (auto [x, y, s] : {std::tuple{-168.0f, 52.0f, 116.0f}, {168.0f, 52.0f, 116.0f}, {0.0f, 90.0f, 160.0f}}) {
        UIImage* star = UIBuild::Image(card, "Star", {0.5f, 1}, {x, y}, {s, s}, kGold);
        star->SetSprite(StarSprite());
        star->raycastTarget = false;
        stars[starIndex == 0 ? 0 : starIndex == 1 ? 2 : 1] = star;
        ++starIndex;
    }
    auto* levelName = title->object().AddBehaviour<LevelName>();
    levelName->textLevel = Handle<UILabel>(title);
    levelName->format = "Level {0}";
    levelName->autoSet = false;  // the screen sets the completed level's number before advancing
    UIBuild::Label(card, "Subtitle", {0.5f, 1}, {0, -185}, {800, 110}, "Complete!", 84, kInk);
    AddResultLine(card);  // moves, best and par of this win

    // View 0: the coins.
    UIRect* coinsView = UIBuild::Fill(card, "ViewCoins", {0, 0, 0, kViewTop});
    SceneObject& cv = coinsView->object();
    UILabel* youGotLabel = UIBuild::Label(cv, "YouGot", {0.5f, 1}, {0, 0}, {600, 70}, "You got", 54, kInkSoft);
    UIButton* dbl = CandyButton(cv, kDoubleButton, {0.5f, 1}, {0, -225}, {660, 140}, "x10 COINS", kGold);
    VideoMark(dbl);
    UIButton* cont = CandyButton(cv, content_names::kContinueButton, {0.5f, 1}, {0, -385}, {660, 160}, "CONTINUE",
                                 kGreen);
    UIButton* menu = CandyButton(cv, kCompletedMenuButton, {0.5f, 1}, {0, -565}, {420, 120}, "MENU", kPurple);
    menu->cancel = true;  // back from the card: the reward is still paid on the way out
    // Beside the menu button when there is a best solution to watch (CompletedCardLooks moves the menu over).
    UIButton* replay = CandyButton(cv, BestReplay::kButton, {0.5f, 1}, {215, -565}, {400, 120}, "REPLAY", kPink);
    replay->object().SetActive(false);
    UIRect* row = UIBuild::Rect(cv, "Reward", {0.5f, 1}, {0, -65}, {560, 150});
    UIImage* coin = UIBuild::Image(row->object(), "Coin", {0, 0.5f}, {50, 0}, {130, 130}, kWhite);
    coin->SetSprite(CoinSprite());
    coin->raycastTarget = false;
    UILabel* amount = UIBuild::Label(row->object(), "Amount", {0, 0.5f}, {205, 6}, {320, 150}, "0", 120, kInk);
    amount->SetAlignment(UILabel::HAlign::Left, UILabel::VAlign::Middle);
    amount->SetBestFit(true, 40, 120);
    auto* youGot = row->object().AddBehaviour<YouGotAnimation>();
    youGot->textCoins = LabelSink(amount);
    youGot->coin = Handle<SceneObject>(&coin->object());
    youGot->target = Handle<SceneObject>(&pill.coin->object());
    youGot->coinsTextOther = Handle<CoinsText>(balance);
    youGot->hooks = UICoinShowHooks();

    // View 1: the skin reward.
    UIRect* skinView = UIBuild::Fill(card, "ViewSkin", {0, 0, 0, kViewTop});
    SceneObject& sv = skinView->object();
    UIBuild::Label(sv, "NewSkin", {0.5f, 1}, {0, 0}, {700, 80}, "A new skin for you!", 54, kInkSoft);
    // One picture per kind of skin; the one offered is shown in the skin's colours.
    UIRect* picture = UIBuild::Rect(sv, "Picture", {0.5f, 1}, {0, -80}, {200, 200});
    SceneObject& jelly = JellyPicture(picture->object(), {0, 0}, 200, kPink);
    UIImage* tile = UIBuild::Image(picture->object(), "TileSkin", {0.5f, 0.5f}, {0, 0}, {184, 184}, kPink,
                                   UIBuild::kRounded, UIBuild::kRoundedBorder);
    tile->raycastTarget = false;
    UIImage* tileJelly = UIBuild::Image(tile->object(), "Jelly", {0.5f, 0.5f}, {0, 8}, {100, 90}, kPink,
                                        UIBuild::kCircle);
    tileJelly->raycastTarget = false;
    UIImage* board = UIBuild::Image(picture->object(), "BoardSkin", {0.5f, 0.5f}, {0, 0}, {200, 184}, kPink,
                                    UIBuild::kRounded, UIBuild::kRoundedBorder);
    board->raycastTarget = false;
    UIImage* boardTile = UIBuild::Image(board->object(), "Board", {0.5f, 0.5f}, {0, -25}, {125, 75}, kWhite,
                                        UIBuild::kRounded, UIBuild::kRoundedBorder);
    boardTile->raycastTarget = false;
    tile->object().SetActive(false);
    board->object().SetActive(false);
    UIImage* check = UIBuild::Image(picture->object(), "Check", {1, 0}, {20, -10}, {96, 96}, kGreen,
                                    UIBuild::kCircle);
    check->raycastTarget = false;
    UIBuild::Image(check->object(), "Icon", {0.5f, 0.5f}, {0, 0}, {70, 70}, kWhite, UIBuild::kIconCheck)->raycastTarget =
        false;
    UILabel* skinName = UIBuild::Label(sv, "SkinName", {0.5f, 1}, {0, -285}, {820, 90}, "", 62, kInk);
    skinName->SetBestFit(true, 24, 62);
    UIButton* unlock = CandyButton(sv, kUnlockSkinButton, {0.5f, 1}, {0, -390}, {760, 160},
                                   PanelLevelCompleted::TEXT_WATCH_TO_UNLOCK, Rgba::FromHex(0xff9e4d));
    VideoMark(unlock);
    if (UILabel* t = ButtonText(unlock)) {  // one line, however long the text
        t->SetWrap(false);
        t->SetBestFit(true, 24, 62);
    }
    UIButton* lose = UIBuild::Button(sv, kLoseSkinButton, {0.5f, 1}, {0, -570}, {420, 120}, "No, thanks", kLilac, kInk);
    lose->object().AddBehaviour<ButtonSound>();
    lose->cancel = true;

    // The rate view, over the upper part of the coin view; continue stays in reach below it.
    UIImage* rateBody = UIBuild::Panel(card, "RateUs", {0.5f, 1}, {0, -300}, {840, 420}, kWhite);
    SceneObject& rate = *rateBody->object().parent();
    UIBuild::Label(rate, "Question", {0.5f, 1}, {0, -30}, {760, 100}, "Enjoying Squish?", 70, kInk);
    UIBuild::Label(rate, "Ask", {0.5f, 1}, {0, -120}, {760, 70}, "Your stars help us make more puzzles", 42, kInkSoft)
        ->SetBestFit(true, 20, 42);
    UIButton* rateButton = CandyButton(rate, kRateButton, {0.5f, 1}, {0, -205}, {440, 130}, "RATE", kPink);
    auto* rateUs = rateButton->object().AddBehaviour<ButtonRateUs>();
    UIButton* later = UIBuild::Button(rate, kLaterButton, {0.5f, 1}, {0, -340}, {260, 70}, "Later", kCard, kInkSoft);
    later->cancel = true;

    auto* screen = root.AddBehaviour<PanelLevelCompleted>();
    screen->playingDaily = [] { return DailyPlay::Playing(); };
    screen->canReplay = [] { return BestReplay::Available(); };
    screen->replayBest = [] {
        // The play scene loaded again plays the replay (its level and number come from BestReplay).
        if (!BestReplay::Start()) return;
        if (Game* game = Game::Instance()) game->MoveToNextLevel();
    };
    screen->buttonReplay = Handle<UIButton>(replay);
    auto* switcher = root.AddBehaviour<UISwitcher>();
    switcher->views = {Handle<SceneObject>(&cv), Handle<SceneObject>(&sv)};
    screen->switcher = Handle<UISwitcher>(switcher);
    screen->buttonContinue = Handle<UIButton>(cont);
    screen->buttonMenu = Handle<UIButton>(menu);
    screen->rateUs = Handle<SceneObject>(&rate);
    screen->levelName = Handle<LevelName>(levelName);
    screen->textYouGot = Handle<YouGotAnimation>(youGot);
    screen->buttonDouble = Handle<UIButton>(dbl);
    screen->buttonLose = Handle<UIButton>(lose);
    screen->buttonUnlockSkin = Handle<UIButton>(unlock);
    screen->imageCheck = Handle<UIImage>(check);
    screen->textSkinName = Handle<UILabel>(skinName);
    screen->textUnlockSkin = Handle<UILabel>(ButtonText(unlock));
    rateUs->onRated.AddDesigner(screen, &PanelLevelCompleted::OnRated);
    later->onClick.AddDesigner(screen, &PanelLevelCompleted::OnRated);
    rate.SetActive(false);
    auto* looks = root.AddBehaviour<CompletedCardLooks>();
    looks->screen = Handle<PanelLevelCompleted>(screen);
    looks->doubleText = Handle<UILabel>(ButtonText(dbl));
    looks->menuRect = Handle<UIRect>(menu->GetBehaviour<UIRect>());
    looks->continueRect = Handle<UIRect>(cont->GetBehaviour<UIRect>());
    looks->replayRect = Handle<UIRect>(replay->GetBehaviour<UIRect>());
    looks->cardRect = Handle<UIRect>(card.GetBehaviour<UIRect>());
    if (SceneObject* shadow = card.FindChild("Shadow")) looks->shadowRect = Handle<UIRect>(shadow->GetBehaviour<UIRect>());
    looks->fit = Handle<LandscapeFit>(fit);
    looks->youGotRect = Handle<UIRect>(youGotLabel->GetBehaviour<UIRect>());
    looks->rewardRect = Handle<UIRect>(row);
    looks->jellyPicture = Handle<UIImage>(jelly.GetBehaviour<UIImage>());
    looks->tilePicture = Handle<UIImage>(tile);
    looks->tileJelly = Handle<UIImage>(tileJelly);
    looks->boardPicture = Handle<UIImage>(board);
    looks->boardTile = Handle<UIImage>(boardTile);
    for (int i = 0; i < 3; ++i) looks->stars[i] = Handle<UIImage>(stars[i]);
    e.EndBatch();
    return screen;
}

PanelLevelFailed* BuildLevelFailedPanel(SceneObject& canvas) {
    Engine& e = canvas.engine();
    e.BeginBatch();
    SceneObject& root = PanelRoot(canvas, PanelManager::kPanelLevelFailed, ManagerFor(canvas));
    SceneObject& card = Card(root, {0, 0}, {880, 980}, Rgba::FromHex(0xff9e4d), "Oops!", nullptr);
    FitCardInLandscape(root, card);
    UIBuild::Label(card, "Subtitle", {0.5f, 1}, {0, -200}, {780, 100}, "Level failed", 74, kInk);
    UIRect* row = UIBuild::Rect(card, "Reward", {0.5f, 1}, {0, -330}, {440, 140});
    UIImage* coin = UIBuild::Image(row->object(), "Coin", {0, 0.5f}, {30, 0}, {124, 124}, kWhite);
    coin->SetSprite(CoinSprite());
    coin->raycastTarget = false;
    UILabel* amount = UIBuild::Label(row->object(), "Amount", {0, 0.5f}, {175, 4}, {250, 140}, "0", 110, kInk);
    amount->SetAlignment(UILabel::HAlign::Left, UILabel::VAlign::Middle);
    auto* youGot = row->object().AddBehaviour<CoinsText>();
    youGot->textCoins = LabelSink(amount);
    UIButton* restart = CandyButton(card, kFailedRestartButton, {0.5f, 1}, {0, -540}, {620, 170}, "RETRY", kGreen);
    UIButton* menu = CandyButton(card, kFailedMenuButton, {0.5f, 1}, {0, -740}, {420, 124}, "MENU", kPurple);
    menu->cancel = true;
    auto* screen = root.AddBehaviour<PanelLevelFailed>();
    screen->buttonRestart = Handle<UIButton>(restart);
    screen->buttonMenu = Handle<UIButton>(menu);
    screen->textYouGot = Handle<CoinsText>(youGot);
    e.EndBatch();
    return screen;
}

void BuildPlayPanels(SceneObject& canvas) {
    // The ad manager attaches to its provider a second after it starts, so it is made with the scene rather than
    // at the first request, which would then find no video.
    AdManager::Instance();
    BuildLevelCompletedPanel(canvas);
    BuildLevelFailedPanel(canvas);
    if (!canvas.FindChild(PanelManager::kPanelMessage)) {
        PanelMessage* box = PanelMessage::Build(canvas);
        FitMessageBoxInLandscape(*box);
        if (PanelManager* m = ManagerFor(canvas)) m->panels.emplace_back(box->GetBehaviour<PanelAnimator>());
    }
    BuildVideoView(canvas.engine());
}

}  // namespace sq
