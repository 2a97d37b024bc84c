// The skins screen: pages and cells, selecting through the page's skin list, the random purchase (locked skins
// only, the price spent once), the three refusals that change nothing, and the coin video.
#include <gtest/gtest.h>

#include <set>

#include "platform/base/random.h"
#include "ui/skins_support.h"

namespace sq {
namespace {

using test::SkinsScreenTest;

// Drives the skins screen through its buttons and checks the outcome in several places at once:
// the cell string of the open page, the settings in memory, and the settings and balance flushed
// to the store. The usual order is Build once, then Open, then SetBalance or presses. Selection
// and unlocks are kept as indices into the whole skin list, while cells count within one page, so
// the tests keep translating between the two. Tests that reopen the screen hide the panels first
// and step the loop before the next Open.
Skin MakeSkin(SkinType type, int n) {
    Skin s;
    s.type = type;
    s.title = std::string(SkinTypeName(type)) + std::to_string(n);
    return s;
}

// Puts a comma before each item but the first, so {3, 5} gives "3,5" and an empty list gives "".
// Used for failure messages.
std::string Join(const std::vector<int32_t>& v) {
    std::string out;
    for (int32_t i : v) out += (out.empty() ? "" : ",") + std::to_string(i);
    return out;
}

TEST_F(SkinsScreenTest, PagesShowTheirTypesSkinsInWholeRowsOfThree) {
    // The shipped list interleaves the types: tiles 0, 3-7; jellies 1, 8-12; boards 2, 13-17.
    Build();
    Open();
    ASSERT_TRUE(SkinsShown());
    EXPECT_EQ(panel->pager->textValue->text(), "Tiles");
    // Six tile skins, the first one unlocked and selected, and three fillers that bring the page
    // up to nine cells.
    EXPECT_EQ(Cells(), "a-----...");
    EXPECT_FALSE(panel->pager->buttonPrev->object().activeSelf()) << "the first page has no previous button";
    panel->pager->OnButtonNextClicked();
    EXPECT_EQ(panel->pager->textValue->text(), "Jellies");
    EXPECT_EQ(Cells(), "a-----...");
    panel->pager->OnButtonNextClicked();
    EXPECT_EQ(panel->pager->textValue->text(), "Boards");
    EXPECT_EQ(Cells(), "a-----...");
    EXPECT_FALSE(panel->pager->buttonNext->object().activeSelf());
    // The cells are reused from page to page, so the parent still has as many children as there
    // are slots after three pages.
    EXPECT_EQ(panel->skinsParent->children().size(), panel->slots.size()) << "page changes do not pile up cells";

    // Every opening starts on the first page again.
    manager->hidePanels();
    loop.Step(40);
    Open();
    EXPECT_EQ(panel->pager->textValue->text(), "Tiles");
}

TEST_F(SkinsScreenTest, CellCountIsAtLeastNineAndRoundsUpToWholeRows) {
    std::vector<Skin> list;
    for (int i = 0; i < 10; ++i) list.push_back(MakeSkin(SkinType::Tiles, i));
    // After both inserts the list is tile, jelly, jelly, then nine tiles. Ten tile skins need four
    // rows of three, hence 12 cells with two fillers; two jellies stay at the minimum of nine.
    list.insert(list.begin() + 1, MakeSkin(SkinType::Jellies, 0));
    list.insert(list.begin() + 2, MakeSkin(SkinType::Jellies, 1));  // 0 tile, 1 and 2 jellies: the fresh defaults
    // No board skins at all.
    Build(list);
    // These are list entries, one for each type: 0 is the first tile and 1 the first jelly.
    // Without a board skin the last value matches no cell.
    Settings::Instance().activeIndex = {0, 1, 1};
    Open();
    EXPECT_EQ(Cells(), "a---------..") << "10 tile skins";
    panel->pager->OnButtonNextClicked();
    EXPECT_EQ(Cells(), "aA.......") << "2 jelly skins";
    panel->pager->OnButtonNextClicked();
    EXPECT_EQ(Cells(), ".........") << "no board skins";
    for (const auto& s : panel->slots) EXPECT_FALSE(s->button->enabled()) << "fillers take no taps";
}

TEST_F(SkinsScreenTest, SelectingACellSelectsItsSkinFromThePageNotByPosition) {
    Build();
    // The tiles page holds entries 0, 3, 4 and the jellies page 1, 8, 9, so both unlocked skins
    // sit in cell 2. Taking the cell number for a list index would select entry 2, a board skin.
    skins->EnableSkin(&skins->skins[4]);  // Lemon Drop, the third tile skin
    skins->EnableSkin(&skins->skins[9]);  // Lime, the third jelly skin
    Open();
    EXPECT_EQ(Cells(), "a-A---...");
    Tap(CenterOf(*panel->slots[2]));
    EXPECT_EQ(Cells(), "A-a---...");
    EXPECT_EQ(skins->ActiveTileIndex(), 4) << "cell 2 of the tiles page is list entry 4";
    ASSERT_TRUE(store.FlushedString(Settings::FILE_NAME).has_value());
    EXPECT_NE(store.FlushedString(Settings::FILE_NAME)->find("\"activeIndex\":[4,1,2]"), std::string::npos)
        << *store.FlushedString(Settings::FILE_NAME);

    panel->pager->OnButtonNextClicked();
    EXPECT_EQ(Cells(), "a-A---...");
    panel->slots[2]->button->Press();
    EXPECT_EQ(Cells(), "A-a---...");
    EXPECT_EQ(Settings::Instance().activeIndex, (std::array<int32_t, 3>{4, 9, 2}))
        << "a jelly cell selects the jelly skin and leaves the tile selection alone";
    EXPECT_NE(store.FlushedString(Settings::FILE_NAME)->find("\"activeIndex\":[4,9,2]"), std::string::npos);

    // A locked cell does nothing.
    const std::string before = Settings::Instance().ToJson();
    panel->slots[1]->button->Press();
    EXPECT_EQ(Cells(), "A-a---...");
    EXPECT_EQ(Settings::Instance().ToJson(), before);
}

TEST_F(SkinsScreenTest, RandomPurchasePicksOnlyLockedSkinsOfThePageAndSpendsThePriceOnce) {
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        // Seeding the shared generator makes the picks of a pass repeatable, so a failure can be
        // replayed from the seed in its message.
        Random::Shared().Seed(seed);
        // Settings is a singleton that still holds the unlocks of the previous seed. It is reset
        // and saved, so memory and store both start from the defaults.
        Settings::Instance() = Settings{};
        Settings::Instance().Save();
        // The scene is built on the first pass only; later seeds reuse it, and coins doubles as
        // the mark that it exists.
        if (!coins) Build();
        else loop.Step();
        Open();
        // Enough for the five locked tile skins with 7 left over: 507 falls to 407, 307 and so on
        // down to 7.
        const int32_t start = kPrice * 5 + 7;
        SetBalance(start);
        // Cleared after SetBalance, so the count at the end covers the purchases alone.
        announced.clear();
        const std::vector<int32_t> first = Enabled();
        std::set<int32_t> unlocked(first.begin(), first.end());
        for (int buy = 1; buy <= 5; ++buy) {
            panel->buttonUnlock->Press();
            const std::vector<int32_t> now = Enabled();
            ASSERT_EQ(now.size(), unlocked.size() + 1) << "seed " << seed << ", buy " << buy << ": " << Join(now);
            // Relies on a new unlock being appended to the end of the enabled list.
            const int32_t bought = now.back();
            EXPECT_FALSE(unlocked.count(bought)) << "seed " << seed << ": skin " << bought << " was unlocked already";
            EXPECT_EQ(skins->skins[size_t(bought)].type, SkinType::Tiles) << "seed " << seed << ": skin " << bought;
            unlocked.insert(bought);
            EXPECT_EQ(Balance(), start - kPrice * buy) << "seed " << seed << ", buy " << buy;
            EXPECT_EQ(skins->ActiveTileIndex(), bought) << "the bought skin is selected";
            // Turns the list index into a cell: entry 6 is the fifth tile skin, so its cell is 4.
            const int32_t cell = panel->PositionOf(SkinType::Tiles, &skins->skins[size_t(bought)]);
            EXPECT_TRUE(panel->slots[size_t(cell)]->isSelected());
            const std::string cells = Cells();
            EXPECT_EQ(std::count(cells.begin(), cells.end(), 'a'), 1) << cells;
        }
        EXPECT_EQ(Cells().find('-'), std::string::npos) << "every tile skin unlocked: " << Cells();
        EXPECT_EQ(announced.size(), 5u) << "one balance change per purchase";
        // The selection of the last purchase reached storage with it.
        Settings stored;
        // Reads back what was flushed, not the live singleton, so a purchase that changed memory
        // alone would fail here.
        ASSERT_TRUE(Settings::FromJson(*store.FlushedString(Settings::FILE_NAME), stored));
        EXPECT_EQ(stored.activeIndex[0], skins->ActiveTileIndex());
        EXPECT_EQ(stored.enabledSkins, Settings::Instance().enabledSkins);
        EXPECT_EQ(store.FlushedInt(CoinsManager::COINS_KEY), start - kPrice * 5);
        manager->hidePanels();
        loop.Step(40);
    }
}

TEST_F(SkinsScreenTest, RefusalsChangeNothingSayWhyAndBringTheScreenBack) {
    // Where the reason is not money, the balance is ten times the price, so a coin shortage cannot
    // explain the refusal. The third row enables entries 0 to 7, which include all six tile skins;
    // the last opens page 2, whose type 2 is missing from the enabled types.
    struct Case {
        const char* name;
        int32_t page;
        int32_t balance;
        const char* enabledSkins;
        const char* enabledTypes;
        const char* message;
    } cases[] = {
        {"one coin short", 0, kPrice - 1, "0,1,2", "0,1,2", "You don't have enogh coins"},
        {"no coins", 1, 0, "0,1,2", "0,1,2", "You don't have enogh coins"},
        {"every tile skin unlocked", 0, kPrice * 10, "0,1,2,3,4,5,6,7", "0,1,2", "Seems you unlocked all skins"},
        {"boards locked", 2, kPrice * 10, "0,1,2", "0,1", "Progress through the game\nto unlock this customization"},
    };
    Build();
    for (const Case& c : cases) {
        Settings& s = Settings::Instance();
        s = Settings{};
        s.enabledSkins = c.enabledSkins;
        s.enabledSkinTypes = c.enabledTypes;
        s.Save();
        SetBalance(c.balance);
        Open();
        for (int i = 0; i < c.page; ++i) panel->pager->OnButtonNextClicked();
        const std::string cells = Cells();
        // Taken after opening and paging, so the comparison below covers the press alone.
        const std::string settingsBefore = *store.FlushedString(Settings::FILE_NAME);
        announced.clear();

        panel->buttonUnlock->Press();
        loop.Step();
        EXPECT_EQ(Balance(), c.balance) << c.name;
        EXPECT_EQ(store.FlushedInt(CoinsManager::COINS_KEY), c.balance) << c.name;
        EXPECT_EQ(*store.FlushedString(Settings::FILE_NAME), settingsBefore) << c.name;
        // Memory and store are held against the same snapshot: a change that was made but not
        // saved shows up here, a saved one in the check above.
        EXPECT_EQ(Settings::Instance().ToJson(), settingsBefore) << c.name;
        EXPECT_TRUE(announced.empty()) << c.name;
        EXPECT_EQ(Cells(), cells) << c.name;
        EXPECT_EQ(message->textMessage->text(), c.message) << c.name;
        EXPECT_TRUE(message->object().activeSelf()) << c.name;
        EXPECT_FALSE(SkinsShown()) << c.name;

        message->buttonOk->Press();
        EXPECT_TRUE(loop.RunUntil([&] { return SkinsShown(); }, 120)) << c.name << ": the screen comes back";
        // Opening the screen anew would start on page 0, so for the cases on pages 1 and 2 this
        // tells a return from a fresh opening.
        EXPECT_EQ(panel->currentPage(), c.page) << c.name << ": on the same page, not rebuilt";
        loop.Step(30);
        manager->hidePanels();
        loop.Step(40);
    }
}

TEST_F(SkinsScreenTest, ABalanceOfExactlyThePriceBuysAndLeavesZero) {
    Build();
    Open();
    SetBalance(kPrice);
    panel->buttonUnlock->Press();
    EXPECT_EQ(Balance(), 0);
    // The three default unlocks plus the one just bought.
    EXPECT_EQ(Enabled().size(), 4u);
    EXPECT_TRUE(SkinsShown()) << "no message after a purchase";
    panel->buttonUnlock->Press();
    loop.Step();
    EXPECT_EQ(Balance(), 0) << "never below zero";
    EXPECT_EQ(message->textMessage->text(), "You don't have enogh coins");
}

TEST_F(SkinsScreenTest, CoinVideoPaysWhenWatchedAndNothingWhenClosedEarly) {
    Build();
    // The ad manager attaches its handlers some frames after the scene is built, and the video is
    // not pressed before that.
    ASSERT_TRUE(loop.RunUntil([&] { return ads->handlersAttached(); }, 200));
    Open();
    SetBalance(50);
    UIButton* video = Button("ButtonVideo");
    ASSERT_NE(video, nullptr);

    video->Press();
    EXPECT_FALSE(panel->buttonUnlock->interactable) << "while the video runs";
    provider.PressClose();  // closed early
    ASSERT_TRUE(loop.RunUntil([&] { return panel->buttonUnlock->interactable; }, 300));
    // Steps on after the button is back, so a reward that came late would still be seen.
    loop.Step(60);
    EXPECT_EQ(Balance(), 50);

    video->Press();
    EXPECT_FALSE(panel->buttonUnlock->interactable);
    ASSERT_TRUE(loop.RunUntil([&] { return panel->buttonUnlock->interactable; }, 600));
    EXPECT_EQ(Balance(), 50 + kReward);
    EXPECT_EQ(store.FlushedInt(CoinsManager::COINS_KEY), 50 + kReward);
    // Two more seconds of frames leave time for a second payment to show.
    loop.Step(120);
    EXPECT_EQ(Balance(), 50 + kReward) << "paid once";
}

// The selection ring is painted again for a new GL context rather than kept in the atlas.
TEST_F(SkinsScreenTest, TheRingIsPaintedAgainNotKept) {
    Build();
    Open();
    ASSERT_TRUE(SkinsShown());
    ASSERT_NE(ui.atlas().FindSprite("skins/ring"), nullptr);
    EXPECT_EQ(ui.atlas().copiedBytes(), 0u);
}

}  // namespace
}  // namespace sq
