// The menu scene's screens: the level select with its cell template, the balance and the play button's wiring.
#include <algorithm>
#include <cmath>

#include "content/collections_screen.h"
#include "content/game_content.h"
#include "content/par_marks.h"
#include "content/screens.h"
#include "content/screens_looks.h"
#include "platform/engine/engine.h"
#include "services/ad_manager.h"
#include "ui/panel_manager.h"
#include "ui/panel_message.h"
#include "ui/screens/main_menu.h"
#include "ui/screens/missions_list.h"
#include "ui/widgets/small_widgets.h"

namespace sq {

using namespace screens;
using namespace screen_names;

namespace {

constexpr float kGridWidth = 880, kGridHeight = 1080, kCell = 150, kSpacing = 32;
// The grid's top below the card's, clear of the status line with the cells' rings, and the status line's; both
// move up into the chapter pager's place when it is hidden. The margin under the grid.
constexpr float kGridTop = 400, kStatusTop = 320, kPagerHeight = 120, kGridBottomMargin = 80;

PanelManager* ManagerFor(SceneObject& canvas) {
    if (PanelManager* m = canvas.GetBehaviour<PanelManager>()) return m;
    return canvas.engine().FindActive<PanelManager>();
}

// Five columns of large cells while they fit; more, smaller ones for long level sets. Gives the height the
// cells take.
float FitGrid(UIGridLayout* grid, int32_t cells) {
    for (int32_t columns = 5;; ++columns) {
        const float cell = std::min(kCell, (kGridWidth - (columns - 1) * kSpacing * 0.6f) / columns);
        const float spacing = columns == 5 ? kSpacing : kSpacing * 0.6f;
        const int32_t rows = (cells + columns - 1) / columns;
        if (rows * (cell + spacing) - spacing <= kGridHeight || cell < 40) {
            grid->SetColumns(std::clamp(cells, 1, columns));  // a single short row stands in the middle
            grid->SetCellSize({cell, cell});
            grid->SetSpacing({spacing, spacing});
            return std::max(cell, rows * (cell + spacing) - spacing);
        }
    }
}


void BuildCell(SceneObject& root) {
    UIRect* rect = root.AddBehaviour<UIRect>();
    rect->SetSizeDelta({kCell, kCell});
    root.AddBehaviour<UIImage>()->color = {1, 1, 1, 0};  // the hit area
    UIImage* marker = UIBuild::Image(root, "Current", {0.5f, 0.5f}, {0, 0}, {0, 0}, kGold, UIBuild::kRounded,
                                     UIBuild::kRoundedBorder);
    marker->object().GetBehaviour<UIRect>()->Stretch({-12, -12, -12, -12});
    marker->pixelsPerUnitMultiplier = 1.1f;
    marker->raycastTarget = false;
    // A finished level's frame: a green ring just outside the cell, under it, clear of the neighbours.
    UIImage* frame = UIBuild::Image(root, "Done", {0.5f, 0.5f}, {0, 0}, {0, 0}, kGreen, UIBuild::kRounded,
                                    UIBuild::kRoundedBorder);
    frame->object().GetBehaviour<UIRect>()->Stretch({-7, -7, -7, -7});
    frame->pixelsPerUnitMultiplier = 1.1f;
    frame->raycastTarget = false;
    UIImage* bg = UIBuild::Image(root, "Background", {0.5f, 0.5f}, {0, 0}, {0, 0}, kWhite);
    bg->object().GetBehaviour<UIRect>()->Stretch();
    bg->type = UIImage::Type::Sliced;
    bg->pixelsPerUnitMultiplier = 1.4f;
    bg->raycastTarget = false;
    // The number above the band where the stars go.
    UILabel* number = UIBuild::Label(bg->object(), "Number", {0.5f, 0.5f}, {0, 0}, {0, 0}, "", 72, kWhite);
    number->object().GetBehaviour<UIRect>()->Stretch({6, 6, 6, 4});
    number->object().GetBehaviour<UIRect>()->SetAnchors({0, 0.26f}, {1, 1});
    number->SetBestFit(true, 14, 72);
    number->shadowColor = {0.45f, 0.1f, 0.25f, 0.35f};
    UIImage* lock = UIBuild::Image(bg->object(), "Lock", {0.5f, 0.5f}, {0, 0}, {0, 0}, {1, 1, 1, 0.95f});
    lock->object().GetBehaviour<UIRect>()->Stretch({36, 36, 36, 36});
    lock->SetSprite(LockSprite());
    lock->preserveAspect = true;
    lock->raycastTarget = false;
    UIButton* button = root.AddBehaviour<UIButton>();
    button->SetTargetGraphic(bg);
    root.AddBehaviour<ButtonSound>();
    auto* slot = root.AddBehaviour<MissionSlot>();
    slot->button = Handle<UIButton>(button);
    slot->textNumber = Handle<UILabel>(number);
    slot->bg = Handle<UIImage>(bg);
    slot->bgFrame = Handle<UIImage>(frame);
    slot->spriteActive = CellActiveSprite();
    slot->spriteInactive = CellInactiveSprite();
    slot->lockIcon = Handle<SceneObject>(&lock->object());
    slot->currentMarker = Handle<SceneObject>(&marker->object());
    AddParMark(root);  // the gold star of a level won at par
}

}  // namespace

void RegisterScreenTemplates(Engine& engine) { engine.templates().Register({kSlotTemplate, BuildCell}); }

MissionsList* BuildLevelsPanel(SceneObject& canvas) {
    Engine& e = canvas.engine();
    e.BeginBatch();
    SceneObject& root = PanelRoot(canvas, PanelManager::kPanelLevels, ManagerFor(canvas));
    UILabel* title = nullptr;
    SceneObject& card = Card(root, {0, -30}, {980, 1580}, kPurple, "Levels", &title);
    FitCardInLandscape(root, card);
    UIButton* close = CloseButton(card, kLevelsCloseButton, {1, 1}, {24, 24});
    // The chapter pager: its name between the arrows, hidden for a set without chapters.
    SceneObject* pagerObject = e.CreateObject(kChapterPager, &card);
    pagerObject->AddBehaviour<UIRect>()->Place({0.5f, 1}, {0, -215}, {880, 120});
    UILabel* chapterName = UIBuild::Label(*pagerObject, "Title", {0.5f, 0.5f}, {0, 0}, {600, 110}, "", 64, kInk);
    chapterName->SetBestFit(true, 30, 64);
    UIButton* prev = RoundButton(*pagerObject, kChapterPrev, {-380, 0}, "<", kPurple);
    UIButton* next = RoundButton(*pagerObject, kChapterNext, {380, 0}, ">", kPurple);
    auto* pager = pagerObject->AddBehaviour<UIPager>();
    pager->textValue = Handle<UILabel>(chapterName);
    pager->buttonPrev = Handle<UIButton>(prev);
    pager->buttonNext = Handle<UIButton>(next);
    UILabel* status = UIBuild::Label(card, "Hint", {0.5f, 1}, {0, -kStatusTop}, {800, 70}, MissionsList::PICK_TEXT, 50,
                                     kInkSoft);
    status->SetBestFit(true, 24, 50);
    UIRect* slots = UIBuild::Rect(card, "Slots", {0.5f, 1}, {0, -kGridTop}, {kGridWidth, kGridHeight});
    // Clear, but hit: a swipe that starts between cells still turns the page.
    slots->object().AddBehaviour<UIImage>()->color = {1, 1, 1, 0};
    UIGridLayout* grid = slots->object().AddBehaviour<UIGridLayout>();
    grid->SetAlignment(UIGridLayout::Alignment::UpperCenter);
    FitGrid(grid, 10);

    // The final entry: a gold cell with a star, whose button shows the end-of-game note.
    SceneObject* finalObj = e.CreateObject(kFinalItem, &slots->object());
    finalObj->AddBehaviour<UIRect>();
    UIImage* finalBg = finalObj->AddBehaviour<UIImage>();
    finalBg->SetSprite(CellFinalSprite());
    finalBg->type = UIImage::Type::Sliced;
    finalBg->pixelsPerUnitMultiplier = 1.4f;
    UIImage* star = UIBuild::Image(*finalObj, "Star", {0.5f, 0.5f}, {0, 0}, {0, 0}, kWhite);
    star->object().GetBehaviour<UIRect>()->Stretch({28, 34, 28, 22});
    star->SetSprite(StarSprite());
    star->preserveAspect = true;
    star->raycastTarget = false;
    UIButton* finalButton = finalObj->AddBehaviour<UIButton>();
    finalObj->AddBehaviour<ButtonSound>();

    auto* list = root.AddBehaviour<MissionsList>();
    list->slotsTransform = Handle<SceneObject>(&slots->object());
    if (const ObjectTemplate* t = e.templates().Find(kSlotTemplate)) list->slotTemplate = *t;
    else list->slotTemplate = {kSlotTemplate, BuildCell};
    list->finalItem = Handle<SceneObject>(finalObj);
    list->chapterPager = Handle<UIPager>(pager);
    list->chapterStatus = Handle<UILabel>(status);
    list->cellNamePrefix = kCellPrefix;
    slots->object().AddBehaviour<ChapterSwipe>()->list = Handle<MissionsList>(list);
    list->titleLabel = Handle<UILabel>(title);
    // Closing a collection's level select goes back to the collections; the level set's, to the menu.
    Handle<MissionsList> listRef(list);
    close->onClick.AddDesigner([listRef] {
        MissionsList* l = listRef.Get();
        if (l && l->collection) ShowCollections();
        else if (PanelManager* m = PanelManager::Instance()) m->hidePanels();
    });
    Handle<UIGridLayout> gridRef(grid);
    Handle<SceneObject> cardRef(&card), pagerRef(pagerObject);
    Handle<UIRect> statusRef(status->object().GetBehaviour<UIRect>());
    list->onCellsBuilt = [gridRef, cardRef, pagerRef, statusRef](int32_t cells) {
        UIGridLayout* g = gridRef.Get();
        if (!g) return;
        const float used = FitGrid(g, cells);
        const SceneObject* pagerShown = pagerRef.Get();
        const float up = pagerShown && pagerShown->activeSelf() ? 0 : kPagerHeight;
        if (UIRect* r = statusRef.Get()) r->SetAnchoredPosition({0, up - kStatusTop});
        // The clear area that takes swipes between cells ends with them, inside the card.
        if (UIRect* r = g->object().GetBehaviour<UIRect>()) {
            r->SetAnchoredPosition({0, up - kGridTop});
            r->SetSizeDelta({kGridWidth, used});
        }
        if (SceneObject* c = cardRef.Get()) SetCardHeight(*c, kGridTop - up + used + kGridBottomMargin);
    };
    finalButton->onClick.AddDesigner(list, &MissionsList::OnHintClicked);
    finalObj->SetActive(false);
    e.EndBatch();
    return list;
}

void BuildMenuPanels(SceneObject& canvas) {
    Engine& e = canvas.engine();
    e.BeginBatch();
    PanelManager* manager = ManagerFor(canvas);
    // The balance before the overlay, so that an open panel dims it with the rest of the menu.
    CoinPill pill = BalancePill(canvas, kBalance, {1, 1}, {-40, -60});
    pill.object->AddBehaviour<Coins>()->textCoins = LabelSink(pill.label);
    if (manager && !manager->overlay) {
        UIImage* dim = UIBuild::Image(canvas, "Overlay", {0.5f, 0.5f}, {0, 0}, {0, 0}, Rgba::FromHex(0x2b1b45, 0.55f));
        dim->object().GetBehaviour<UIRect>()->Stretch();
        manager->overlay = Handle<UIGroup>(dim->object().AddBehaviour<UIGroup>());
        dim->object().SetActive(false);
    }
    BuildLevelsPanel(canvas);
    BuildCollectionsPanel(canvas);
    if (!canvas.FindChild(PanelManager::kPanelMessage)) {
        PanelMessage* box = PanelMessage::Build(canvas);
        FitMessageBoxInLandscape(*box);
        if (manager) manager->panels.emplace_back(box->GetBehaviour<PanelAnimator>());
    }
    if (SceneObject* play = canvas.FindDescendant(content_names::kPlayButton)) {
        auto* menu = canvas.AddBehaviour<PanelMainMenu>();
        menu->buttonPlay = Handle<UIButton>(play->GetBehaviour<UIButton>());
    }
    AdManager::Instance();  // ready before a screen asks for a video (see BuildPlayPanels)
    e.EndBatch();
    BuildVideoView(e);
}

}  // namespace sq
