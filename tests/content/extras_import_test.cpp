// Bringing your own levels: text in the standard notation is checked like a level file, kept in imported.sok and
// played as a set of its own; a text with errors is refused with the level's number and rule, and nothing
// imported before is lost.
#include <gtest/gtest.h>

#include "core/level/level_file.h"
#include "core/rules/lurd.h"
#include "extras_support.h"
#include "platform/base/files.h"
#include "platform/device/file_picker.h"
#include "progress/best_results.h"
#include "progress/economy.h"
#include "content/screens.h"
#include "platform/ui/ui_rect.h"
#include "ui/widgets/ui_confetti.h"
#include "ui/panel_manager.h"
#include "hud_layout.h"

namespace sq {
namespace {

using test::ExtrasScene;
using test::FreshFolder;

// Two boards told apart by the gap before the obstacle: the first is won with "R", the second
// needs "rR". Tests rely on that to tell which of them is loaded.
const char* kTwoLevels =
    "Title: Pair\n"
    "#####\n#@$.#\n#####\n"
    "\n"
    "######\n#@ $.#\n######\n";

// The player stands one cell in from the corner of the floor with the obstacle below, so waiting
// for a player at (0, 0) cannot be satisfied by this board, and steps right and up push nothing.
const char* kMainSet = "#####\n#---#\n#-@-#\n#-$-#\n#-.-#\n#####\n";

// Gives a test its own import folder. The destructor points ImportedLevels elsewhere before it
// deletes the folder, so the class is not left with a path that is gone.
struct ImportFolder {
    std::filesystem::path dir = FreshFolder("import");
    ImportFolder() { ImportedLevels::SetFolder(dir); }
    ~ImportFolder() {
        ImportedLevels::SetFolder(".");
        std::filesystem::remove_all(dir);
    }
    std::string FileText() const { return ReadTextFile(dir / ImportedLevels::kFileName).value_or("<none>"); }
};

// Starts from two good levels, then feeds in bad texts and checks after each that neither the
// stored file nor the count has changed.
TEST(ImportedLevels, ATextWithErrorsIsRefusedByLevelNumberAndRuleAndLosesNothing) {
    ImportFolder f;
    ImportOutcome first = ImportedLevels::ImportText(kTwoLevels, "pasted text");
    ASSERT_TRUE(first.ok) << first.Summary();
    EXPECT_EQ(first.added, 2);
    EXPECT_EQ(first.firstIndex, 0);
    const std::string stored = f.FileText();

    struct Case {
        const char* text;
        const char* error;
    };
    // The first text has a good level before the bad one, and still nothing of it is added: a text
    // is taken whole or not at all. Levels are counted from 1 but rows and columns from 0, so the
    // 'x' in the second line, fourth character, is reported at row 1, column 3.
    const Case cases[] = {
        {"#####\n#@$.#\n#####\n\n#####\n# $.#\n#####\n", "pasted text: level 2: no player"},
        {"#####\n#@$x#\n#####", "pasted text: level 1: unknown character 'x' at row 1, column 3"},
        {"#####\n#@..#\n#$  #\n#####", "pasted text: level 1: fewer obstacles (1) than goals (2)"},
        {"", "pasted text: no level found"},
    };
    for (const Case& c : cases) {
        ImportOutcome out = ImportedLevels::ImportText(c.text, "pasted text");
        EXPECT_FALSE(out.ok) << c.text;
        ASSERT_FALSE(out.errors.empty()) << c.text;
        EXPECT_EQ(out.errors.front(), c.error) << c.text;
        EXPECT_EQ(out.Summary(), c.error);
        EXPECT_EQ(f.FileText(), stored) << "the file is untouched after refusing:\n" << c.text;
        EXPECT_EQ(ImportedLevels::Count(), 2);
    }
    // Read again from the file: the same two levels.
    ImportedLevels::ForgetLoaded();
    // With the loaded levels forgotten, this count has to come from the file, which proves that
    // the refused texts did no harm there either.
    ASSERT_EQ(ImportedLevels::Count(), 2);
    // Parsing the same text directly gives the reference for what the stored file must read back
    // as.
    LoadResult direct = ParseTextLevels(kTwoLevels, "direct");
    ASSERT_TRUE(direct.ok());
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(ImportedLevels::Set().levels[i].entities, direct.set->levels[i].entities) << "level " << i + 1;
}

// The lone board of a.xsb is also the first of the two in b.sok, so the second import adds only
// the other one, at index 1.
TEST(ImportedLevels, LaterImportsAppendAndTheSameBoardIsNotAddedTwice) {
    ImportFolder f;
    ASSERT_TRUE(ImportedLevels::ImportText("#####\n#@$.#\n#####", "a.xsb").ok);
    ImportOutcome again = ImportedLevels::ImportText(kTwoLevels, "b.sok");
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.added, 1);
    EXPECT_EQ(again.alreadyThere, 1);
    EXPECT_EQ(again.firstIndex, 1) << "the first new one";
    EXPECT_EQ(again.Summary(), "Imported 1 level (1 already there)");
    ImportOutcome same = ImportedLevels::ImportText("#####\n#@$.#\n#####", "a.xsb");
    // Importing nothing new still counts as success, and firstIndex points to the existing copy so
    // that there is a level to play.
    ASSERT_TRUE(same.ok);
    EXPECT_EQ(same.added, 0);
    EXPECT_EQ(same.firstIndex, 0) << "plays the one already there";
    ImportedLevels::ForgetLoaded();
    EXPECT_EQ(ImportedLevels::Count(), 2);
}

// The bad text is written straight to disk, past the import checks. The set then counts as empty,
// but a valid import must fail too, since saving it would replace levels the player may still want
// to repair.
TEST(ImportedLevels, ABrokenStoredFileIsNeitherOverwrittenNorLost) {
    ImportFolder f;
    const std::string broken = "#####\n#@$x#\n#####\n";
    ASSERT_TRUE(WriteFileAtomically(f.dir / ImportedLevels::kFileName, broken));
    ImportedLevels::ForgetLoaded();
    EXPECT_EQ(ImportedLevels::Count(), 0);
    ImportOutcome out = ImportedLevels::ImportText("#####\n#@$.#\n#####", "pasted text");
    EXPECT_FALSE(out.ok);
    ASSERT_FALSE(out.errors.empty());
    EXPECT_NE(out.errors.front().find("imported.sok could not be read"), std::string::npos) << out.errors.front();
    // The file must be identical to what was written, down to the last character.
    EXPECT_EQ(f.FileText(), broken);
}

// Covers the three outcomes for a dropped path: a good file, a wrong extension and an unreadable
// file. The upper-case .XSB shows that the extension's case does not matter.
TEST(ImportedLevels, DroppedFilesByName) {
    ImportFolder f;
    const std::filesystem::path level = f.dir / "mine.XSB";
    ASSERT_TRUE(WriteFileAtomically(level, "#####\n#@$.#\n#####"));
    EXPECT_TRUE(ImportFromInputText("file:" + level.string()).ok);
    // This file does not exist either, yet the message is about its type, so the name is judged
    // before the file is opened.
    ImportOutcome png = ImportFromInputText("file:" + (f.dir / "photo.png").string());
    EXPECT_FALSE(png.ok);
    EXPECT_EQ(png.Summary(), "photo.png: not a level file (.sok, .txt or .xsb)");
    ImportOutcome gone = ImportFromInputText("file:" + (f.dir / "gone.sok").string());
    EXPECT_FALSE(gone.ok);
    // Only the start is compared, because the text after the file name is the reason for the
    // failed read.
    EXPECT_EQ(gone.Summary().rfind("gone.sok: ", 0), 0u) << gone.Summary();
}

// Goes through a full round: paste, play, win, card, continue. At each stage the main set's keys,
// results and coins must stay as they were.
TEST(ImportedPlay, CtrlVInPlayImportsThePastedLevelAndItIsPlayedAndWonWithoutTheMainProgress) {
    ExtrasScene s(kMainSet);
    s.StartPlay();
    // Stored explicitly so that the later reads have something to find; their default of -5 would
    // show up if the key had been removed.
    s.store->SetInt(Levels::kLastLevelIndexKey, 0);
    s.clipboard.SetText("#####\n#@$.#\n#####\n");
    // The flags after the key are shift and control, so this is Ctrl+V.
    s.Key(KeyCode::V, false, true);
    // The scene is rebuilt for the pasted level, so the wait asks for the board itself: the player
    // at (0, 0), one goal and an obstacle at (1, 0).
    ASSERT_TRUE(s.loop->RunUntil([&] { return ImportedLevels::Playing() && s.game() && s.player() &&
                                              s.player()->cell() == Int2(0, 0) && s.grid()->GoalCount() == 1 &&
                                              s.grid()->GetEntity({1, 0}); }, 600));
    // Lets the entrance wave finish before the player is moved.
    s.loop->Step(150);
    EXPECT_EQ(ImportedLevels::Count(), 1);
    SceneObject* label = s.Find("LevelNumber");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetBehaviour<UILabel>()->text(), "IMPORTED 1");

    ASSERT_TRUE(s.player()->MoveTo(Direction::Right));
    ASSERT_TRUE(s.loop->RunUntil([&] { return s.game()->phase() == Game::Phase::Finished; }, 1200));
    EXPECT_EQ(s.store->GetInt(Levels::kLevelIndexKey, -5), 0) << "the main progress is untouched";
    EXPECT_EQ(s.store->GetInt(Levels::kLastLevelIndexKey, -5), 0);
    // The second argument selects the imported results; index 0 without it is the main set's first
    // level, which is checked below to have none.
    BestResult best = BestResults::Get(0, true);
    EXPECT_TRUE(best.known);
    EXPECT_EQ(best.moves, 1);
    EXPECT_EQ(best.lurd, "R");
    EXPECT_FALSE(BestResults::Get(0).known) << "kept apart from the main set's level 1";
    // The completed card, with nothing to collect; its continue goes on to the next imported level (here the
    // same one again), with a fresh board.
    const int32_t balance = Economy::Balance();
    ASSERT_TRUE(s.loop->RunUntil([&] {
        SceneObject* card = s.Find(PanelManager::kPanelLevelCompleted);
        return card && card->activeInHierarchy();
    }, 600));
    s.loop->Step(60);
    // Nothing may be waiting to be paid either; the balance alone would not show a reward that is
    // still owed.
    EXPECT_EQ(Economy::Owed(), 0);
    s.Press(content_names::kContinueButton);
    // The winning push left the player at (1, 0), so finding it at (0, 0) in the Playing phase
    // proves that the board was rebuilt.
    ASSERT_TRUE(s.loop->RunUntil([&] { return s.game() && s.game()->phase() == Game::Phase::Playing && s.player() &&
                                              s.player()->cell() == Int2(0, 0); }, 1200));
    EXPECT_EQ(Economy::Balance(), balance) << "imported levels pay no coins";
    EXPECT_EQ(s.store->GetInt(Levels::kLevelIndexKey, -5), 0);
}

// An imported level's win has no reward to show: its card closes up, continue right under the result line and
// the card ending under the menu button, at phone and landscape sizes; the card stays clear of the HUD and
// continue is hit where it is drawn.
TEST(ImportedPlay, TheCompletedCardClosesUpOverTheRewardItHasNot) {
    using namespace content_names;
    const auto& hudNames = test::kHudElementNames;
    const auto apart = test::RectsApart;
    // Runs the whole import and win once for each screen size, from narrow portrait to very wide
    // landscape, each in a new scene.
    for (auto [w, h] : {std::pair{540, 960}, {360, 640}, {720, 1600}, {768, 1024}, {960, 540}, {640, 360},
                        {1920, 1080}, {2560, 720}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        ExtrasScene s(kMainSet);
        // Set before the play scene starts, so that its layout is made for this size from the
        // beginning.
        s.engine->input().SetScreenSize(w, h);
        s.StartPlay();
        s.clipboard.SetText("#####\n#@$.#\n#####\n");
        s.Key(KeyCode::V, false, true);
        ASSERT_TRUE(s.loop->RunUntil([&] { return ImportedLevels::Playing() && s.player() &&
                                                  s.grid()->GetEntity({1, 0}) && s.player()->cell() == Int2(0, 0); },
                                     600)) << size;
        s.loop->Step(150);
        ASSERT_TRUE(s.player()->MoveTo(Direction::Right));
        SceneObject* panel = nullptr;
        ASSERT_TRUE(s.loop->RunUntil([&] {
            panel = s.Find(PanelManager::kPanelLevelCompleted);
            return panel && panel->activeInHierarchy();
        }, 1200)) << size;
        // The loop alone does not lay out the UI, so Refresh is called after each step; without it
        // the rectangles read below would be out of date.
        for (int i = 0; i < 120; ++i) {  // the panel's entrance, laid out each frame as drawing does
            s.loop->Step();
            s.ui->Refresh();
        }
        SceneObject* card = panel->FindChild("Card");
        ASSERT_NE(card, nullptr);
        auto rectOf = [&](SceneObject* o) { return o->GetBehaviour<UIRect>()->screenRect(); };
        const Rect2 c = rectOf(card);
        const Rect2 result = rectOf(card->FindChild("Result"));
        const Rect2 cont = rectOf(s.Find(content_names::kContinueButton));
        const Rect2 menu = rectOf(s.Find(screen_names::kCompletedMenuButton));
        // Screen y grows upwards, so the gap is the result's lower edge minus the top of the
        // continue button. It is measured against the card's width so that one limit fits all
        // sizes.
        EXPECT_LT(result.min.y - cont.max.y, 0.1f * c.width()) << size << ": a band between the result and continue";
        EXPECT_LT(menu.min.y - c.min.y, 0.1f * c.width()) << size << ": a band under the menu button";
        // The stars are tested along with the card because they are separate rectangles that may
        // reach beyond it. The card and three stars make the four parts.
        std::vector<Rect2> parts{c};
        for (SceneObject* child : card->children())
            if (child->name() == "Star") parts.push_back(rectOf(child));
        ASSERT_EQ(parts.size(), 4u);
        // The confetti came from the big star (built last) where the closed-up card draws it.
        SceneObject* confettiObject = s.game()->confetti.Get();
        const UIConfetti* confetti = confettiObject->GetBehaviour<UIConfetti>();
        ASSERT_FALSE(confetti->waiting()) << size;
        const UIRect* sky = confettiObject->GetBehaviour<UIRect>();
        // The confetti's origin is relative to the middle of the screen and in the units of its
        // own rectangle. The ratio of the two widths turns it into pixels: with a rectangle 1080
        // units wide on a 540 pixel screen, an origin of 100 lies 50 pixels from the centre.
        const Vec2 from = Vec2{w * 0.5f, h * 0.5f} + confetti->origin * (sky->screenRect().width() / sky->rect().width());
        EXPECT_NEAR(glm::distance(from, parts.back().center()), 0.0f, 2.0f) << size << ": the confetti's start";
        for (const Rect2& r : parts) {
            // Each part has to lie fully on the screen and keep clear of each HUD element.
            EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max.x <= w && r.max.y <= h) << size;
            for (const char* n : hudNames) EXPECT_TRUE(apart(r, rectOf(s.Find(n)))) << size << ": overlaps " << n;
        }
        // Taps the drawn position rather than pressing the button by name, so a hit area that did
        // not follow the closed-up layout would fail here.
        s.Tap(cont.center());
        ASSERT_TRUE(s.loop->RunUntil([&] { return s.game() && s.game()->phase() == Game::Phase::Playing &&
                                                  s.player() && s.player()->cell() == Int2(0, 0); }, 1200))
            << size << ": continue is not hit where it is drawn";
    }
}

// The comment lines ahead of the title make this text a collection. It is kept in a file of its
// own, apart from the lone boards, and winning one level leads to the next.
TEST(ImportedPlay, ACollectionIsKeptWholeAndItsWinGoesOnToItsNextLevel) {
    ExtrasScene s(kMainSet);
    s.StartPlay();
    const std::string text = std::string("; Pair of two\n; Copyright: Someone\n\n") + kTwoLevels;
    s.clipboard.SetText(text);
    s.Key(KeyCode::V, false, true);
    // The obstacle right beside the player at (1, 0) identifies the first level; in the second it
    // is at (2, 0).
    ASSERT_TRUE(s.loop->RunUntil([&] { return ImportedLevels::Playing() && s.player() &&
                                              s.grid()->GetEntity({1, 0}) && s.player()->cell() == Int2(0, 0); }, 600));
    s.loop->Step(150);
    EXPECT_EQ(ImportedLevels::Count(), 0) << "a collection is not mixed into the lone boards";
    std::vector<CollectionInfo> all = ImportedLevels::Collections();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].title, "Pair");
    EXPECT_EQ(all[0].levels, 2);
    EXPECT_EQ(ImportedLevels::PlayingId(), all[0].id);
    // Kept with its header; importing it again finds it.
    const std::string file = ReadTextFile(ImportedLevels::File().parent_path() / ImportedLevels::kFolderName /
                                          (all[0].id + ".sok")).value_or("");
    EXPECT_NE(file.find("; Copyright: Someone"), std::string::npos) << file;
    // The same text under another file name gives back the same id and adds nothing, so the
    // collection is recognised by more than the name it arrives under.
    ImportOutcome again = ImportedLevels::Import(text, "again.sok");
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(again.collection, all[0].id);

    ASSERT_TRUE(s.player()->MoveTo(Direction::Right));
    ASSERT_TRUE(s.loop->RunUntil([&] {
        SceneObject* card = s.Find(PanelManager::kPanelLevelCompleted);
        return card && card->activeInHierarchy();
    }, 1200));
    s.loop->Step(60);
    s.Press(content_names::kContinueButton);
    // Level 2 of the pair: the player two cells left of the obstacle.
    ASSERT_TRUE(s.loop->RunUntil([&] { return s.game() && s.game()->phase() == Game::Phase::Playing && s.player() &&
                                              s.grid()->GetEntity({2, 0}); }, 1200));
    // The index counts from 0, so 1 is the second level. It is also written to the store under a
    // key made from the collection's id, which gives each collection its own place.
    EXPECT_EQ(ImportedLevels::Index(), 1);
    EXPECT_EQ(s.store->GetInt(ImportedLevels::IndexKey(all[0].id), -1), 1) << "stored for the next start";
    // Its statistics: the level won, and the move played there.
    const CollectionStats st = ImportedLevels::Stats(all[0].id, *ImportedLevels::Collection(all[0].id));
    // One of two levels is solved, with the single pushing step counted both as a move and as a
    // push.
    EXPECT_EQ(st.solved, 1);
    EXPECT_EQ(st.levels, 2);
    EXPECT_EQ(st.moves, 1);
    EXPECT_EQ(st.pushes, 1);
    EXPECT_EQ(ImportedLevels::Stats(ImportedLevels::kShippedId, *Levels::Instance()->levels).moves, 0)
        << "the shipped levels' totals are their own";
}

// Both copies are checked by reading them back with the game's own parsers, so the clipboard text
// is known to be usable for a later import.
TEST(ImportedPlay, CtrlCCopiesTheLevelAndCtrlShiftCTheMovesAndBothReadBack) {
    ExtrasScene s(kMainSet);
    s.StartPlay();
    s.Key(KeyCode::C, false, true);
    std::optional<std::string> text = s.clipboard.GetText();
    ASSERT_TRUE(text);
    LoadResult back = ParseTextLevels(*text, "clipboard");
    ASSERT_TRUE(back.ok()) << *text;
    ASSERT_EQ(back.set->levels.size(), 1u);
    // Compares the number of entities only, enough to notice a tile, goal or jelly lost on the
    // way.
    EXPECT_EQ(back.set->levels[0].entities.size(), Levels::Instance()->GetLevelByIndex(0).entities.size());

    ASSERT_TRUE(s.player()->MoveTo(Direction::Right));
    // Each move must come to rest before the next is asked for, or the second could be refused
    // while the first still runs.
    ASSERT_TRUE(s.WaitIdle());
    ASSERT_TRUE(s.player()->MoveTo(Direction::Up));
    ASSERT_TRUE(s.WaitIdle());
    // With shift held as well, the moves replace the level text on the clipboard. Both letters are
    // lower case because neither step pushed the obstacle.
    s.Key(KeyCode::C, true, true);
    EXPECT_EQ(s.clipboard.GetText().value_or(""), "ru");
    EXPECT_TRUE(ParseLurd(*s.clipboard.GetText()).ok());
}

// On the menu the pasted text arrives through the input queue rather than by a key press, and it
// has to switch to the play scene by itself.
TEST(ImportedPlay, APasteOnTheMenuStartsTheImportedLevelAndTheMenuButtonComesBack) {
    ExtrasScene s(kMainSet);
    s.engine->LoadSceneNow(Game::kMenuScene);
    s.loop->Step(5);
    SceneObject* button = s.Find(extras_names::kImportedButton);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->activeSelf()) << "nothing imported yet";
    s.engine->input().PushText("#######\n#@ $ .#\n#######\n");
    ASSERT_TRUE(s.loop->RunUntil([&] { return s.engine->activeSceneIndex() == Game::kPlayScene && s.player(); }, 600));
    EXPECT_TRUE(ImportedLevels::Playing());
    EXPECT_EQ(s.grid()->GoalCount(), 1);
    // Going back to the menu ends imported play, while the levels stay stored; that is why the
    // button, hidden at first, is now shown.
    s.engine->LoadSceneNow(Game::kMenuScene);
    s.loop->Step(2);
    EXPECT_FALSE(ImportedLevels::Playing()) << "the menu's play button is the level set's again";
    button = s.Find(extras_names::kImportedButton);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->activeSelf());
}

// The menu offers only the ways the device has; where the host can open a file, a tap on the line opens it and
// the chosen file is imported and played like a dropped one.
TEST(ImportedPlay, TheMenuSaysHowThisDeviceImportsAndATapOpensTheHostsFileChooser) {
    // Stands in for the host's file chooser: it reports the chosen kind of device and counts how
    // often it is opened, but delivers no file itself.
    struct Picker : FilePicker {
        bool touch = false;
        int opened = 0;
        bool TouchFirst() const override { return touch; }
        void Open() override { ++opened; }
    };
    struct Case {
        bool installed, touch;
        const char* text;
    };
    // The line names clicking or tapping only when a chooser is installed, and a touch-first
    // device gets no mention of the keyboard or of dropping files.
    const Case cases[] = {
        {false, false, "Ctrl+V or drop a file to import levels"},
        {true, false, "Ctrl+V, drop a file or click here to import levels"},
        {true, true, "Tap here to import a level file"},
    };
    for (const Case& c : cases) {
        Picker picker;
        picker.touch = c.touch;
        // Installed before the scene is built, so the menu finds it when it makes its text. The
        // previous chooser is kept so it can be put back.
        FilePicker* previous = FilePicker::Install(c.installed ? &picker : nullptr);
        {
            // The scene lives in an inner block so that it is gone before the chooser is
            // uninstalled and the local picker it may use is destroyed.
            ExtrasScene s(kMainSet);
            s.engine->LoadSceneNow(Game::kMenuScene);
            s.loop->Step(60);
            SceneObject* line = s.Find("ImportMessage");
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->GetBehaviour<UILabel>()->text(), c.text);
            s.ui->Refresh();  // the test draws no frames, so lay out before reading where the line is
            s.Tap(line->GetBehaviour<UIRect>()->screenRect().center());
            // Without a chooser the tap must do nothing; with one it opens exactly once.
            EXPECT_EQ(picker.opened, c.installed ? 1 : 0) << c.text;
            if (c.installed) {
                const std::filesystem::path file = s.folder / "chosen.sok";
                // The temporary stream is closed at the end of this statement, so the file is
                // complete before its path is sent.
                std::ofstream(file) << "#######\n#@ $ .#\n#######\n";
                // The chosen file comes in as "file:" text, the same route a dropped file takes.
                s.engine->input().PushText("file:" + file.string());
                ASSERT_TRUE(s.loop->RunUntil(
                    [&] { return s.engine->activeSceneIndex() == Game::kPlayScene && s.player(); }, 600));
                EXPECT_TRUE(ImportedLevels::Playing());
                EXPECT_EQ(s.grid()->GoalCount(), 1);
            }
        }
        FilePicker::Install(previous);
    }
}

// Imports a collection, adds the player's own wins, exports it with Ctrl+E and parses the result.
// The four levels cover each way in which the file's solutions and the player's can meet.
TEST(ImportedPlay, CtrlEExportsTheCollectionWithItsHeaderAndTheBestSolutions) {
    ExtrasScene s(kMainSet);
    const std::string text =
        "; Trio\n; Copyright: Someone\n\n"
        "; One\n######\n#@ $.#\n######\nComment: the long way\nSolution: rRl\nSolution: rR\n\n"
        "; Two\n#####\n#.$@#\n#####\n\n"
        "; Three\n######\n#@$ .#\n######\nSolution: RR\n\n"
        "; Four\n#####\n#@$.#\n#   #\n#####\nSolution: duR\n";
    ImportOutcome in = ImportedLevels::Import(text, "trio.sok");
    ASSERT_TRUE(in.ok) << in.Summary();
    // In level 1, "rRl" wins at its second step and then goes on, so it is dropped with a warning.
    // The import still succeeds and keeps "rR".
    ASSERT_EQ(in.warnings.size(), 1u);
    EXPECT_EQ(in.warnings[0], "trio.sok: level 1: the solution does not solve it (step 3 ('l') comes after the win); dropped");
    EXPECT_EQ(in.Summary(), "Imported 4 levels; 1 wrong solution dropped");
    std::shared_ptr<const LevelSet> set = ImportedLevels::Collection(in.collection);
    ASSERT_TRUE(set);
    // The player's own: level 2 won, level 3 won in a worse way than the file's, level 4 in a better one.
    BestResults::Record(set->levels[1], 1, 1, "L");
    // Four moves against the file's two ("RR"), so this one must not be exported.
    BestResults::Record(set->levels[2], 4, 2, "RlrR");
    // One move against the file's three ("duR"), so this one is added.
    BestResults::Record(set->levels[3], 1, 1, "R");
    // Chosen before the scene starts, so the export works on this collection and not on the main
    // set.
    ImportedLevels::PlayCollection(in.collection, 0);
    s.StartPlay();
    s.Key(KeyCode::E, false, true);
    // The exported file is named after the title, "Trio", not after the imported trio.sok.
    const std::filesystem::path file = s.folder / "exports" / "Trio.sok";
    std::optional<std::string> exported = ReadTextFile(file);
    ASSERT_TRUE(exported) << file;
    LoadResult back = ParseTextLevels(*exported, "Trio.sok");
    ASSERT_TRUE(back.ok()) << *exported;
    // No warnings on reading back means that each exported solution really solves its level.
    EXPECT_TRUE(back.warnings.empty());
    EXPECT_EQ(back.set->title, "Trio");
    EXPECT_EQ(back.set->author, "Someone");
    EXPECT_EQ(back.set->notes, set->notes);
    ASSERT_EQ(back.set->levels.size(), 4u);
    EXPECT_EQ(back.set->levels[0].comment, "the long way");
    // The file's valid solutions stay; the player's is added where the file has none or only longer ones.
    struct Case { size_t level; const char* title; const char* solution; std::vector<std::string> solutions; };
    // In level 4 the file's "duR" keeps its place in the list and "R" follows it, yet solution is
    // "R": it holds the shortest, not the first.
    for (const Case& c : {Case{0, "One", "rR", {"rR"}}, Case{1, "Two", "L", {"L"}}, Case{2, "Three", "RR", {"RR"}},
                          Case{3, "Four", "R", {"duR", "R"}}}) {
        EXPECT_EQ(back.set->levels[c.level].title, c.title);
        EXPECT_EQ(back.set->levels[c.level].solution, c.solution) << c.title;
        EXPECT_EQ(back.set->levels[c.level].solutions, c.solutions) << c.title;
    }
}

}  // namespace
}  // namespace sq

namespace sq {
namespace {

// Up to 12 characters fit. A longer title is cut to 11 plus a full stop: "Thirteen char" becomes
// "Thirteen ch", then goes back to the space and gives "THIRTEEN.". A hyphen also ends a word, and
// a comma at the cut is dropped. Surrounding spaces are removed first, and the level number is the
// index plus one.
TEST(ImportedLevels, ThePlayLabelNamesTheCollectionCutToFitWithTheLevelNumber) {
    const struct {
        const char* title;
        int32_t index;
        const char* label;
    } cases[] = {
        {"Imported", 0, "IMPORTED 1"},
        {"Microban", 11, "MICROBAN 12"},
        {"Twelve chars", 2, "TWELVE CHARS 3"},
        {"Thirteen char", 0, "THIRTEEN. 1"},  // back to the word's start, not inside it
        {"Alpha Trials Two", 0, "ALPHA. 1"},
        {"Ultra-Sokobanish", 0, "ULTRA. 1"},
        {"Supercalifragilistic", 0, "SUPERCALIFR. 1"},  // one word: cut as it stands
        {"A Wonderfully long", 0, "A WONDERFUL. 1"},    // the space before it would leave one letter
        {"Grand Pushes", 0, "GRAND PUSHES 1"},
        {"Sokoban Jr. and friends", 99, "SOKOBAN JR. 100"},  // a cut at a full stop adds none
        {"Long words, cut here", 0, "LONG WORDS. 1"},
        {"  padded  ", 0, "PADDED 1"},
        {"Été à Paris au soleil", 4, "ÉTé à PARIS. 5"},  // characters, not bytes; only ASCII changes case
        {"", 0, "IMPORTED 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(ImportedLevels::PlayLabel(c.title, c.index), c.label) << c.title;
}

}  // namespace
}  // namespace sq
