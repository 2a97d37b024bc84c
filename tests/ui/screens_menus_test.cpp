// The level select (cell states for fresh, mid-game and finished stores, clicks, the end-of-game note), the main
// menu's play button, the level-failed screen and the placeholder video's view.
#include <gtest/gtest.h>

#include "content/game_content.h"
#include "platform/base/log.h"
#include "ui/panel_message.h"
#include "ui/screens/main_menu.h"
#include "ui/screens/missions_list.h"
#include "ui/screens/panel_level_failed.h"
#include "ui/screens/rewarded_video_view.h"
#include "ui/screens_world.h"

namespace sq {
namespace {

using testing::LevelSpec;
using testing::ScreensWorld;
using namespace screen_names;

// Opens the menu screens headlessly, presses their buttons and reads back cells, labels and stored
// values. MenuWorld puts the play button and the menu panels on the base world's canvas, swaps the
// level list's scene loading for a recorder and starts the managers. A test then writes progress,
// calls OpenLevels and looks at list->slots; progress goes in first, because the cells are built
// from it when the panel opens. The failed-panel and video tests build their screens on a plain
// ScreensWorld instead.
struct MenuWorld : ScreensWorld {
    explicit MenuWorld(int levels = 20, std::vector<Chapter> chapters = {})
        : ScreensWorld(std::vector<LevelSpec>(size_t(levels))) {
        // The base constructor has already handed this same shared set to the Levels template, so
        // chapters added here are seen by the Levels that Start brings up.
        levelSet->chapters = std::move(chapters);
        engine.BeginBatch();
        UIBuild::Button(*canvas, content_names::kPlayButton, {0.5f, 0.5f}, {0, -160}, {560, 200}, "PLAY",
                        {1, 0.5f, 0.6f, 1});
        BuildMenuPanels(*canvas);
        engine.EndBatch();
        list = canvas->FindDescendant(PanelManager::kPanelLevels)->GetBehaviour<MissionsList>();
        // A click leaves its scene index in loads instead of changing scenes. The lambda holds
        // this, so a MenuWorld must stay where it was built.
        list->loadScene = [this](int32_t i) { loads.push_back(i); };
        Start();
    }
    void OpenLevels() {
        Press(content_names::kPlayButton);
        loop.Step();
    }
    MissionsList* list = nullptr;
    std::vector<int32_t> loads;
};

// One letter per cell: F finished (number, clickable, framed), C current (number, clickable, no frame),
// L locked (no number, not clickable, inactive background).
std::string Cells(MissionsList& list) {
    std::string out;
    for (const Handle<MissionSlot>& h : list.slots) {
        MissionSlot* s = h.Get();
        const bool number = s->textNumber->object().activeSelf();
        const bool click = s->button->interactable;
        const bool frame = s->bgFrame->object().activeSelf();
        const bool on = s->bg->sprite() == s->spriteActive;
        // A mix outside the three known states stays '?', so a cell that was half updated fails
        // the comparison instead of passing for another state.
        char c = '?';
        if (number && click && on && frame) c = 'F';
        else if (number && click && on && !frame) c = 'C';
        else if (!number && !click && !on && !frame) c = 'L';
        out += c;
    }
    return out;
}

TEST(LevelSelect, CellStatesForFreshMidGameAndFinishedStores) {
    struct Case {
        const char* what;
        int32_t highest;
        std::string cells;
        bool finalItem;
    };
    // highest counts the finished levels, which also makes it the index of the current one. With
    // 5, indexes 0 to 4 are F, 5 is C and the other 14 are L; with 20 no index is left to be
    // current, so there is no C.
    const Case cases[] = {
        {"fresh install", 0, "C" + std::string(19, 'L'), false},
        {"levels 1 to 5 finished", 5, "FFFFFC" + std::string(14, 'L'), false},
        {"all finished", 20, std::string(20, 'F'), true},
    };
    for (const Case& c : cases) {
        MenuWorld w;
        w.SetProgress(0, c.highest);
        LogCapture log;
        w.OpenLevels();
        ASSERT_EQ(w.manager->openPanel(), w.list->GetBehaviour<PanelAnimator>()) << c.what;
        EXPECT_EQ(Cells(*w.list), c.cells) << c.what;
        EXPECT_EQ(w.list->slots[0]->textNumber->text(), "1");
        EXPECT_EQ(w.list->slots[19]->textNumber->text(), "20");
        SceneObject* final = w.Find(kFinalItem);
        EXPECT_EQ(final->activeSelf(), c.finalItem) << c.what;
        if (c.finalItem) {
            EXPECT_EQ(final->parent()->children().back(), final) << c.what << ": after the last cell";
        }
        // The logged completed flag is not the F state: level 0 logs True for the fresh store,
        // where it is the current level, and False at 5 and 20, where its cell is F. Level 19 logs
        // False in all three cases.
        const bool f = c.highest == 0;
        EXPECT_TRUE(log.Contains(std::string("Level: 0; active: True; completed: ") + (f ? "True" : "False")))
            << c.what;
        EXPECT_TRUE(log.Contains("Level: 19; active: " + std::string(c.highest >= 19 ? "True" : "False") +
                                 "; completed: False"))
            << c.what;
    }
}

TEST(LevelSelect, ReopeningRebuildsTheCellsAndKeepsTheOldOnesOff) {
    MenuWorld w(6);
    w.SetProgress(0, 2);
    w.OpenLevels();
    // These pointers are read again after the reopening, so the test depends on the old objects
    // outliving the rebuild in an inactive state.
    std::vector<SceneObject*> first;
    for (auto& h : w.list->slots) first.push_back(&h->object());
    w.manager->hidePanels();
    w.loop.Step(40);
    w.SetProgress(0, 6);
    w.OpenLevels();
    EXPECT_EQ(Cells(*w.list), "FFFFFF");
    for (SceneObject* o : first) EXPECT_FALSE(o->activeSelf()) << "old cells are switched off, not reused";
    SceneObject* slots = w.Find("Slots");
    EXPECT_EQ(slots->children().back(), w.Find(kFinalItem));
}

TEST(LevelSelect, ClickingACellStoresItAndLoadsThePlaySceneOnce) {
    MenuWorld w;
    w.SetProgress(0, 5);
    w.OpenLevels();
    w.list->slots[2]->button->Press();
    w.list->slots[4]->button->Press();  // the scene is on its way: ignored
    w.list->slots[12]->button->Press();  // locked
    EXPECT_EQ(Levels::StoredLevelIndex(), 2);
    EXPECT_EQ(Levels::StoredLastLevelIndex(), 5) << "the highest reached stays";
    EXPECT_EQ(w.loads, std::vector<int32_t>{1});
    // The -1 tells a value that was not flushed from a real index, which starts at 0.
    EXPECT_EQ(w.store.FlushedInt(Levels::kLevelIndexKey).value_or(-1), 2) << "stored at once";
}

TEST(LevelSelect, FinalItemShowsTheEndOfGameNoteOverTheLevels) {
    MenuWorld w(4);
    w.SetProgress(0, 4);
    w.OpenLevels();
    UIButton* final = w.Find(kFinalItem)->GetBehaviour<UIButton>();
    // No frame is stepped after this press, so the box has to be active by the time Press returns.
    final->Press();
    SceneObject* box = w.Find(PanelManager::kPanelMessage);
    ASSERT_TRUE(box->activeSelf());
    EXPECT_EQ(box->GetBehaviour<PanelMessage>()->textMessage->text(),
              "Congratulations on finishing all the puzzles.\nMore levels willl come soon.\nCheers!");
    EXPECT_EQ(w.manager->openPanel(), w.list->GetBehaviour<PanelAnimator>()) << "shown without the manager";
}

// Three chapters of four levels.
std::vector<Chapter> Abc() { return {{"Alpha", "Sorbet", 0, 4}, {"Beta", "", 4, 4}, {"Gamma", "", 8, 4}}; }

TEST(LevelSelect, ChaptersShowOnePageWithItsProgressOrItsLock) {
    MenuWorld w(12, Abc());
    w.SetProgress(5, 5);  // levels 1 to 5 solved, level 6 next
    w.OpenLevels();
    UIPager* pager = w.Find(kChapterPager)->GetBehaviour<UIPager>();
    struct Page {
        const char* title;
        std::string cells, status;
        int32_t firstNumber;
    };
    auto page = [&] {
        // title points into the pager's own string, so a Page is meant for comparing at once, not
        // for keeping. Without cells firstNumber is 0, which no level has.
        return Page{pager->items[size_t(pager->selected)].c_str(), Cells(*w.list), w.list->chapterStatus->text(),
                    w.list->slots.empty() ? 0 : w.list->slots[0]->levelIndex + 1};
    };
    auto expect = [&](const Page& want, const char* step) {
        Page got = page();
        EXPECT_STREQ(got.title, want.title) << step;
        EXPECT_EQ(got.cells, want.cells) << step;
        EXPECT_EQ(got.status, want.status) << step;
        EXPECT_EQ(got.firstNumber, want.firstNumber) << step;
        EXPECT_EQ(pager->textValue->text(), want.title) << step << ": the pager's label";
    };
    // The next level, index 5, falls in Beta, which covers indexes 4 to 7: 4 is finished, 5
    // current, 6 and 7 locked, hence FCLL and 1 / 4.
    expect({"Beta", "FCLL", "1 / 4 solved", 5}, "opens on the chapter of the next level");
    w.Press(kChapterNext);
    // Gamma starts at index 8, beyond the highest 5, so no cell is open and the status names the
    // chapter to finish instead of a count.
    expect({"Gamma", "LLLL", "Locked: finish Beta first", 9}, "the arrow to the next chapter");
    EXPECT_FALSE(w.Find(kChapterNext)->activeSelf()) << "no page after the last";
    w.Press(kChapterPrev);
    w.Press(kChapterPrev);
    expect({"Alpha", "FFFF", "4 / 4 solved", 1}, "back twice");
    EXPECT_FALSE(w.Find(kChapterPrev)->activeSelf()) << "no page before the first";
    EXPECT_FALSE(w.Find(kFinalItem)->activeSelf());
    // slots is refilled per page: slots[1] was level index 5 on Beta and is index 1 here, so the
    // stored value shows which page the cell belongs to.
    w.list->slots[1]->button->Press();
    EXPECT_EQ(Levels::StoredLevelIndex(), 1) << "a cell of another page plays its own level";
}

TEST(LevelSelect, FinishedSetShowsTheFinalEntryOnTheLastChapterOnly) {
    MenuWorld w(12, Abc());
    w.SetProgress(0, 12);
    w.OpenLevels();
    // With 12 levels finished each chapter reads 4 / 4 solved, so this text cannot tell the pages
    // apart; the hidden final entry does.
    EXPECT_EQ(w.list->chapterStatus->text(), "4 / 4 solved");
    EXPECT_FALSE(w.Find(kFinalItem)->activeSelf()) << "the first chapter";
    w.Press(kChapterNext);
    w.Press(kChapterNext);
    EXPECT_TRUE(w.Find(kFinalItem)->activeSelf()) << "after the last level";
    EXPECT_EQ(w.Find("Slots")->children().back(), w.Find(kFinalItem));
}

TEST(LevelSelect, SwipingAcrossTheCellsTurnsThePage) {
    MenuWorld w(12, Abc());
    w.SetProgress(0, 0);
    w.OpenLevels();
    w.loop.Step(40);  // the panel has opened
    w.ui.Refresh();
    // Copied after the layout is brought up to date, so later swipes start at the same point
    // although the cells there have been replaced.
    const Vec2 c = w.list->slots[1]->GetBehaviour<UIRect>()->screenRect().center();
    // Queues a whole gesture for a single frame: Down, six Moves 10 ms apart and Up at 80 ms. For
    // {-300, 10} the Moves go sideways in steps of 50, from -50 to -300.
    auto swipe = [&](Vec2 by) {
        double t = w.engine.realTime();
        w.engine.input().PushPointer({PointerEventType::Down, 0, c, t});
        for (int i = 1; i <= 6; ++i)
            w.engine.input().PushPointer({PointerEventType::Move, 0, c + by * (float(i) / 6), t + 0.01 * i});
        w.engine.input().PushPointer({PointerEventType::Up, 0, c + by, t + 0.08});
        w.loop.Step();
    };
    swipe({-300, 10});
    EXPECT_EQ(w.list->chapter, 1) << "a swipe toward the left: the next chapter";
    EXPECT_TRUE(w.loads.empty()) << "a swipe that starts on a cell does not play it";
    swipe({20, 300});
    EXPECT_EQ(w.list->chapter, 1) << "a swipe down does not turn the page";
    swipe({300, 0});
    EXPECT_EQ(w.list->chapter, 0);
    EXPECT_TRUE(w.loads.empty());
    EXPECT_EQ(w.Find("Slots")->children().size(), 5u) << "pages turned drop their cells (4 cells and the final entry)";
}

TEST(LevelSelect, ASetWithoutChaptersShowsEveryLevelAndNoPager) {
    MenuWorld w(7);
    w.OpenLevels();
    EXPECT_EQ(w.list->slots.size(), 7u);
    EXPECT_FALSE(w.Find(kChapterPager)->activeSelf());
    EXPECT_EQ(w.list->chapterStatus->text(), "Pick a puzzle");
}

TEST(MainMenu, PlayOpensTheLevelSelectAndShowsTheBalance) {
    MenuWorld w(3);
    w.loop.Step();
    EXPECT_EQ(w.Text("Amount"), "10") << "the balance label on a fresh install";
    int shown = 0;
    w.manager->onDialogsShown.Add([&] { ++shown; });
    w.OpenLevels();
    EXPECT_EQ(shown, 1) << "one show per press";
    EXPECT_EQ(w.list->slots.size(), 3u);
    // 10 + 7 = 17, read with no frame in between, so the label has to change within AddCoins.
    CoinsManager::Instance()->AddCoins(7);
    EXPECT_EQ(w.Text("Amount"), "17") << "the label follows the balance";
}

TEST(LevelFailed, ShowsTheNumberPaysNothingAndRestarts) {
    ScreensWorld w;
    PanelLevelFailed* failed = BuildLevelFailedPanel(*w.canvas);
    std::vector<int32_t> loads;
    failed->loadScene = [&](int32_t i) { loads.push_back(i); };
    w.Start();
    w.manager->showPanel(PanelManager::kPanelLevelFailed);
    w.loop.Step(30);
    // Looked up under Reward because the balance label is also named Amount. The 7 is the world's
    // rewardCoinsForFailed, displayed here while the balance stays at its starting 10.
    EXPECT_EQ(w.Find("Reward")->FindChild("Amount")->GetBehaviour<UILabel>()->text(), "7");
    EXPECT_EQ(w.Balance(), 10);
    w.Press(kFailedRestartButton);
    EXPECT_EQ(loads, std::vector<int32_t>{1});
    EXPECT_EQ(w.manager->openPanel(), nullptr) << "the panel hides";
    // Gives the hide animation time to finish before the second show; openPanel is null before
    // that.
    w.loop.Step(60);
    w.manager->showPanel(PanelManager::kPanelLevelFailed);
    w.loop.Step(30);
    w.Press(kFailedMenuButton);
    EXPECT_EQ(loads, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(w.Balance(), 10);
}

TEST(VideoView, CountdownCloseAndReward) {
    struct Case {
        const char* what;
        double watch;  // real seconds before Close
        bool rewarded;
    };
    for (Case c : {Case{"closed early", 2.0, false}, Case{"watched", 5.2, true}}) {
        ScreensWorld w({LevelSpec{}}, true);
        w.local.autoCloseSeconds = -1;
        RewardedVideoView* view = BuildVideoView(w.engine);
        w.Start();
        SceneObject* screen = view->screen.Get();
        EXPECT_FALSE(screen->activeSelf());
        // The second callback is not the opposite of the first: it runs on each close, so a
        // watched video ends with both counts at 1.
        int rewarded = 0, notRewarded = 0;
        AdManager::Instance()->ShowRewardedAd([&] { ++rewarded; }, [&] { ++notRewarded; });
        w.loop.Step();
        ASSERT_TRUE(screen->activeSelf()) << c.what << ": full screen while it plays";
        auto label = [&](const char* n) { return screen->FindDescendant(n)->GetBehaviour<UILabel>()->text(); };
        EXPECT_EQ(label("Countdown"), "5") << c.what;
        EXPECT_EQ(label("Hint"), RewardedVideoView::TEXT_WATCHING);
        // About one second and a frame pass before the ad handlers are attached and the video
        // starts, so that offset is added to the watching time: 2.0 becomes about 3.02.
        w.loop.RunUntil([&] { return w.engine.realTime() >= 1.0 + 1.0 / 60 + c.watch; });
        if (c.rewarded) {
            EXPECT_EQ(label("Hint"), RewardedVideoView::TEXT_EARNED) << c.what;
            EXPECT_EQ(view->progressFill->sizeDelta().x, 860) << c.what;
        } else {
            EXPECT_EQ(label("Countdown"), "3") << c.what;
            // The bar grows 860 / 5 = 172 per second, giving 344 after 2 seconds; the tolerance of
            // 20 allows roughly 0.12 seconds of frame timing.
            EXPECT_NEAR(view->progressFill->sizeDelta().x, 860 * 2.0 / 5, 20) << c.what;
        }
        EXPECT_EQ(screen->FindDescendant(kVideoCloseButton)->FindDescendant("Text")->GetBehaviour<UILabel>()->text(),
                  "Close");
        screen->FindDescendant(kVideoCloseButton)->GetBehaviour<UIButton>()->Press();
        w.loop.Step();
        EXPECT_FALSE(screen->activeSelf()) << c.what;
        EXPECT_EQ(rewarded, c.rewarded ? 1 : 0) << c.what;
        EXPECT_EQ(notRewarded, 1) << c.what << ": a close always restores the caller";
    }
}

}  // namespace
}  // namespace sq
