// The completed card's replay of the best solution, through the real scenes: the card's button plays the stored
// moves on the board with the player's own moves off, the card comes back, and nothing is paid or advanced twice.
#include <gtest/gtest.h>

#include <functional>

#include "content/best_replay.h"
#include "content/screens.h"
#include "extras_support.h"
#include "platform/base/log.h"
#include "progress/best_results.h"
#include "progress/economy.h"
#include "ui/panel_manager.h"
#include "ui/screens/panel_level_completed.h"

namespace sq {
namespace {

using test::ExtrasScene;

// Two shipped levels: a push down wins the first.
const char* kShipped = "#####\n#---#\n#-@-#\n#-$-#\n#-.-#\n#####\n\n######\n#@-$.#\n######\n";
const char* kPair = "Title: Pair\n#####\n#@$.#\n#####\n\n######\n#@ $.#\n######\n";

PanelLevelCompleted* OpenCard(ExtrasScene& s) {
    if (!s.loop->RunUntil([&] {
            SceneObject* card = s.Find(PanelManager::kPanelLevelCompleted);
            return card && card->activeInHierarchy() && s.engine->FindActive<PanelLevelCompleted>();
        }, 1500))
        return nullptr;
    s.loop->Step(60);
    return s.engine->FindActive<PanelLevelCompleted>();
}

std::string Label(ExtrasScene& s, const char* name) {
    SceneObject* o = s.Find(name);
    UILabel* l = o ? o->GetBehaviour<UILabel>() : nullptr;
    return l ? l->text() : "<none>";
}

TEST(BestReplay, TheCardReplaysTheBestSolutionAndTheReplayedWinPaysAndAdvancesNothing) {
    struct Case {
        const char* name;
        std::function<void(ExtrasScene&)> start;  // the first level on the board, the player's
        Direction win;
        int32_t shipIndexAfter;  // the main progression once the first win is stored
        const char* label;       // the HUD's before the replay
        std::string set;         // what the level events say of where the level comes from
    };
    const Case cases[] = {
        {"shipped", [](ExtrasScene& s) { s.StartPlay(0); }, Direction::Down, 1, "LEVEL 1", ""},
        {"collection",
         [](ExtrasScene& s) {
             s.StartPlay(0);
             s.clipboard.SetText(kPair);
             s.Key(KeyCode::V, false, true);
             ASSERT_TRUE(s.loop->RunUntil([&] { return ImportedLevels::Playing() && s.player() && s.grid()->GetEntity({1, 0}) &&
                                                       s.player()->cell() == Int2(0, 0); }, 600));
             s.loop->Step(150);
         },
         Direction::Right, 0, "PAIR 1", "collection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtrasScene s(kShipped);
        LogCapture log;
        BestReplay::Stop();
        c.start(s);
        ASSERT_NE(s.player(), nullptr);
        EXPECT_EQ(Label(s, "LevelNumber"), c.label);
        const Int2 start = s.player()->cell();
        ASSERT_TRUE(s.player()->MoveTo(c.win));
        PanelLevelCompleted* card = OpenCard(s);
        ASSERT_NE(card, nullptr);
        SceneObject* replay = s.Find(BestReplay::kButton);
        ASSERT_NE(replay, nullptr);
        ASSERT_TRUE(replay->activeInHierarchy()) << "a best solution is stored: the card offers its replay";
        EXPECT_EQ(s.store->GetInt(Levels::kLevelIndexKey, -5), c.shipIndexAfter);

        s.Press(BestReplay::kButton);
        // The board again, replayed: the player's keys do not move the jelly meanwhile.
        ASSERT_TRUE(s.loop->RunUntil([&] { return BestReplay::Playing() && s.game() && s.player() &&
                                                  s.game()->phase() == Game::Phase::Playing && Label(s, "LevelNumber") == "REPLAY"; },
                                     1200));
        EXPECT_EQ(s.player()->cell(), start);
        const int32_t balance = Economy::Balance();
        s.Key(KeyCode::Up);
        s.Key(KeyCode::Left);
        EXPECT_EQ(s.player()->cell(), start) << "the player's keys move nothing during the replay";
        EXPECT_EQ(s.undo()->Moves(), 0u);
        card = OpenCard(s);
        ASSERT_NE(card, nullptr);
        EXPECT_FALSE(BestReplay::Playing());
        EXPECT_TRUE(card->showingOutsideWin()) << "nothing to collect for a replayed win";
        EXPECT_EQ(card->_coinsToGive, 0);
        EXPECT_EQ(Economy::Owed(), 0);
        EXPECT_EQ(Label(s, "MoveCounter"), "MOVES 1   PUSHES 1") << "the replay's own move, counted";
        EXPECT_EQ(s.store->GetInt(Levels::kLevelIndexKey, -5), c.shipIndexAfter) << "not advanced a second time";
        EXPECT_TRUE(s.Find(BestReplay::kButton)->activeInHierarchy()) << "it can be watched again";

        // Continue goes on to the level after the one won, as it did the first time.
        s.Press(content_names::kContinueButton);
        ASSERT_TRUE(s.loop->RunUntil([&] { return s.game() && s.game()->phase() == Game::Phase::Playing && s.player() &&
                                                  s.game()->levelIndex() == 1; }, 1200));
        s.loop->Step(150);
        EXPECT_EQ(Economy::Balance(), balance) << "the replay paid nothing";
        EXPECT_EQ(s.store->GetInt(Levels::kLevelIndexKey, -5), c.shipIndexAfter);
        // Every start by the number its level has where it comes from; the replay's apart from both.
        const std::string set = c.set.empty() ? "" : c.set + "." + ImportedLevels::PlayingId();
        const std::string suffix = set.empty() ? "" : " (" + set + ")";
        EXPECT_TRUE(log.Contains("Level 1 started" + suffix));
        EXPECT_TRUE(log.Contains("Level 1 started (replay)"));
        EXPECT_TRUE(log.Contains("Level 2 started" + suffix));
        std::vector<std::string> starts;
        for (const EventRecord& e : s.store->ReadEvents())
            if (e.sink == "engine" && e.name == "level_start") starts.push_back(e.paramsJson);
        const std::string tail = set.empty() ? "}" : R"(,"level_set":")" + set + "\"}";
        // (The very first start of a scene loaded straight into play comes before the analytics start.)
        ASSERT_GE(starts.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(starts.end() - 2, starts.end()),
                  (std::vector<std::string>{R"({"level":1,"level_set":"replay"})", R"({"level":2)" + tail}));
        if (ImportedLevels::Playing()) {
            EXPECT_EQ(ImportedLevels::Index(), 1) << "the collection moved on once";
            const CollectionStats st = ImportedLevels::Stats(ImportedLevels::PlayingId(), *ImportedLevels::PlayingSet());
            EXPECT_EQ(st.moves, 1) << "the replay's moves are not the player's";
        }
        BestReplay::Stop();
    }
}

}  // namespace
}  // namespace sq
