// Skins: unlocks and selection over the settings record, the random locked pick, the purchase, the skins file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/base/files.h"
#include "platform/base/random.h"
#include "progress/progress_fixture.h"

namespace sq {
namespace {

using testing::ProgressWorld;

// Tests which skins are unlocked, which one is active per type, how one is bought, and how the
// skins file is read. SkinManager holds the list, while the unlocks and the selection are indices
// into that list kept in the Settings record, so tests set up a state by editing
// Settings::Instance() and then ask the manager. A purchase also passes through the coins manager,
// whose store, announcements and sound come from ProgressWorld. The last tests use the shipped
// file and hand-written texts, where the first three entries must be a tile, a jelly and a board
// skin.
Skin Make(const char* title, SkinType type) {
    Skin s;
    s.title = title;
    s.type = type;
    return s;
}

// The list [T0, T1, T2, T3, J0, B0]: tile skins at the front.
struct SkinWorld : ProgressWorld {
    // The object stays off until the short list is in place, because a manager enabled with an
    // empty list loads the shipped skins instead.
    SkinWorld() {
        SceneObject* o = engine.CreateObject("SkinManager");
        o->SetActive(false);
        skins = o->AddBehaviour<SkinManager>();
        skins->skins = {Make("T0", SkinType::Tiles), Make("T1", SkinType::Tiles),   Make("T2", SkinType::Tiles),
                        Make("T3", SkinType::Tiles), Make("J0", SkinType::Jellies), Make("B0", SkinType::Boards)};
        o->SetActive(true);
    }
    // The pointer leads into the manager's vector, so it holds only until that list is replaced or
    // cleared.
    const Skin* S(int i) const { return &skins->skins[size_t(i)]; }
    SkinManager* skins = nullptr;
};

std::string Titles(const std::vector<const Skin*>& list) {
    std::string s;
    for (const Skin* k : list) s += (s.empty() ? "" : ",") + (k ? k->title : std::string("null"));
    return "[" + s + "]";
}

// Parses the text in the store rather than reading Settings::Instance(), so a change made only in
// memory does not show. A write that is not yet flushed does.
std::string Stored() {
    auto text = PreferenceStore::Current().GetString(Settings::FILE_NAME);
    Settings s;
    Settings::FromJson(text, s);
    return s.enabledSkins;
}

TEST(SkinsTest, CommaListsSkipWhatIsNotANumber) {
    // An entry counts only if all of it is one int32_t: "1.5", "2x" and "0x3" are dropped whole,
    // not cut to their leading digits. Spaces around a number and a single plus sign are accepted,
    // and negatives and duplicates stay in, so callers must check the range themselves.
    const std::pair<const char*, std::vector<int32_t>> cases[] = {
        {"0,1,2", {0, 1, 2}},
        {"0,,x,2", {0, 2}},
        {"", {}},
        {" 3 ,+4,-1,1,1", {3, 4, -1, 1, 1}},
        {"1.5,2x,0x3,++1,99999999999,2147483647", {2147483647}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseCommaList(text), expected) << "\"" << text << "\"";
}

TEST(SkinsTest, FreshInstallUnlocksTheFirstThreeEntries) {
    SkinWorld w;
    // The default list "0,1,2" means positions, not one skin per type. On this list all three are
    // tile skins, so J0 and B0 start locked.
    EXPECT_EQ(Titles(w.skins->GetEnabledSkins()), "[T0,T1,T2]");
    EXPECT_EQ(w.skins->ActiveTileSkin(), w.S(0));
    EXPECT_EQ(Titles(w.skins->GetDisabledSkins(SkinType::Tiles)), "[T3]");
    EXPECT_EQ(Titles(w.skins->GetDisabledSkins(SkinType::Jellies)), "[J0]");
    EXPECT_EQ(Titles(w.skins->GetAllSkinsByType(SkinType::Tiles)), "[T0,T1,T2,T3]");
    EXPECT_TRUE(w.skins->IsSkinTypeUnlocked(SkinType::Boards));
    EXPECT_TRUE(w.skins->IsSkinEnabled(w.S(2)));
    EXPECT_FALSE(w.skins->IsSkinEnabled(w.S(3)));
}

TEST(SkinsTest, EnableSkinMovesToNewestAndSavesAtOnce) {
    SkinWorld w;
    w.skins->EnableSkin(w.S(1));
    EXPECT_EQ(w.store.FlushedString(Settings::FILE_NAME).has_value(), true);
    // Enabling a skin that is already unlocked moves its index to the end: "0,1,2" becomes "0,2,1"
    // without a second 1.
    EXPECT_EQ(Stored(), "0,2,1");
    w.skins->EnableSkin(w.S(3));
    EXPECT_EQ(Stored(), "0,2,1,3");
    w.store.KillAndReopen();
    EXPECT_EQ(Titles(w.skins->GetEnabledSkins()), "[T0,T2,T1,T3]") << "saved before the kill";

    // It has a valid type but is not an element of the manager's list, so there is no index to
    // store.
    Skin stranger = Make("X", SkinType::Tiles);
    w.skins->EnableSkin(&stranger);
    EXPECT_EQ(Stored(), "0,2,1,3") << "a skin that is not in the list is ignored";
}

TEST(SkinsTest, StoredListsAreReadAgainOnEveryQuery) {
    SkinWorld w;
    // Changed in memory without a save, and the next query must already see it. The text parses to
    // 0, 2, 42 and -1, of which only the first two lie within the six entries.
    Settings::Instance().enabledSkins = "0,,x,2,42,-1";
    EXPECT_EQ(Titles(w.skins->GetEnabledSkins()), "[T0,T2]") << "junk and indices outside the list are skipped";
    Settings::Instance().enabledSkinTypes = "0,1";
    EXPECT_FALSE(w.skins->IsSkinTypeUnlocked(SkinType::Boards));
    Settings::Instance().enabledSkins = "";
    EXPECT_EQ(Titles(w.skins->GetDisabledSkins(SkinType::Tiles)), "[T0,T1,T2,T3]");
}

TEST(SkinsTest, RandomPickIsUniformOverLockedSkinsOnly) {
    SkinWorld w;
    // Unlocks T1 and J0, leaving T0, T2 and T3 to draw from and no locked jelly.
    Settings::Instance().enabledSkins = "1,4";
    // A fixed seed makes the 3000 picks the same on each run, so the tolerance below cannot fail
    // by chance.
    Random::Shared().Seed(7);
    std::map<std::string, int> counts;
    for (int i = 0; i < 3000; ++i) counts[w.skins->GetRandomSkin(SkinType::Tiles)->title]++;
    EXPECT_EQ(counts.size(), 3u) << "only T0, T2, T3 are locked";
    // 3000 picks over three skins average 1000 each with a standard deviation of about 26, so 120
    // leaves wide room for a fair pick and still catches a skewed one.
    for (const char* t : {"T0", "T2", "T3"}) EXPECT_NEAR(counts[t], 1000, 120) << t;
    EXPECT_EQ(w.skins->GetRandomSkin(SkinType::Jellies), nullptr) << "every jelly skin is unlocked";
}

TEST(SkinsTest, SelectionOnlyTheTileIndexSavesAtOnce) {
    SkinWorld w;
    w.skins->SetActiveSkin(SkinType::Tiles, 3);
    EXPECT_EQ(w.skins->ActiveTileSkin(), w.S(3));
    // The selection above was not saved, so the kill brings index 0 back.
    w.store.KillAndReopen();
    EXPECT_EQ(w.skins->ActiveTileIndex(), 0) << "SetActiveSkin waits for the next save";
    w.skins->SetActiveTileIndex(3);
    w.store.KillAndReopen();
    EXPECT_EQ(w.skins->ActiveTileIndex(), 3);
    // The list has six entries, so 6 is the first index past its end.
    w.skins->SetActiveTileIndex(6);
    w.skins->SetActiveSkin(SkinType::Boards, -1);
    EXPECT_EQ(w.skins->ActiveTileIndex(), 3) << "indices outside the list are ignored";
    // The stored Boards index is still the default 2, which names the tile skin T2 here, so the
    // first board skin is returned.
    EXPECT_EQ(w.skins->GetActiveSkin(SkinType::Boards), w.S(5));
}

TEST(SkinsTest, ActiveSkinFallsBackToTheTypesFirstSkin) {
    SkinWorld w;
    // activeIndex holds one list position per type. A position that is out of range or names a
    // skin of another type gives way to the first skin of the wanted type: {0, 4, 5} fits
    // throughout, while 0 for Boards in the last row is in range but names T0.
    const std::pair<std::array<int32_t, 3>, std::string> cases[] = {
        {{0, 4, 5}, "[T0,J0,B0]"},
        {{3, 1, 2}, "[T3,J0,B0]"},    // the defaults on this list name tile skins for Jellies and Boards
        {{99, -5, 0}, "[T0,J0,B0]"},  // outside the list
    };
    for (const auto& [active, expected] : cases) {
        Settings::Instance().activeIndex = active;
        std::vector<const Skin*> got;
        for (int t = 0; t < kSkinTypeCount; ++t) got.push_back(w.skins->GetActiveSkin(SkinType(t)));
        EXPECT_EQ(Titles(got), expected) << active[0] << "," << active[1] << "," << active[2];
    }
    // With no skin of the type left there is nothing to fall back to.
    w.skins->skins.clear();
    EXPECT_EQ(w.skins->ActiveTileSkin(), nullptr);
}

TEST(SkinsTest, BuyingSpendsThePriceOnceOrRefusesAndChangesNothing) {
    struct Case {
        const char* name;
        int32_t balance;
        SkinType type;
        const char* enabled;
        const char* types;
        SkinPurchase outcome;
    };
    // The price is 50 throughout. "all unlocked" and "type locked" hold 500 coins, so the refusal
    // cannot come from the balance. On the jelly page J0 is the only locked skin, and 60 - 50
    // leaves 10.
    const Case cases[] = {
        {"exact balance", 50, SkinType::Tiles, "0,1,2", "0,1,2", SkinPurchase::Bought},
        {"one coin short", 49, SkinType::Tiles, "0,1,2", "0,1,2", SkinPurchase::NotEnoughCoins},
        {"all unlocked", 500, SkinType::Tiles, "0,1,2,3", "0,1,2", SkinPurchase::AllUnlocked},
        {"type locked", 500, SkinType::Boards, "0,1,2", "0,1", SkinPurchase::TypeLocked},
        {"jelly page", 60, SkinType::Jellies, "0,1,2", "0,1,2", SkinPurchase::Bought},
    };
    for (const Case& c : cases) {
        SkinWorld w;
        w.coins->SetCoins(c.balance);
        Settings::Instance().enabledSkins = c.enabled;
        Settings::Instance().enabledSkinTypes = c.types;
        // A copy, so a refused purchase can be compared with the record as it was before.
        Settings before = Settings::Instance();
        w.announced.clear();

        SkinPurchaseResult r = w.skins->BuyRandomSkin(c.type, 50);
        // Compared as int so that a failure prints a number.
        EXPECT_EQ(int(r.outcome), int(c.outcome)) << c.name;
        if (c.outcome != SkinPurchase::Bought) {
            EXPECT_EQ(r.skin, nullptr) << c.name;
            EXPECT_EQ(w.coins->Coins(), c.balance) << c.name;
            EXPECT_TRUE(w.announced.empty()) << c.name;
            EXPECT_EQ(Settings::Instance(), before) << c.name;
            EXPECT_TRUE(w.PlayingSounds().empty()) << c.name;
            // The remaining checks read r.skin, which is null after a refusal.
            continue;
        }
        ASSERT_NE(r.skin, nullptr) << c.name;
        EXPECT_EQ(r.skin->type, c.type) << c.name;
        EXPECT_EQ(w.store.FlushedInt(CoinsManager::COINS_KEY).value_or(-1), c.balance - 50) << c.name;
        EXPECT_EQ(w.announced, std::vector<int32_t>{c.balance - 50}) << c.name << ": spent once";
        // Exactly one clip: a purchase plays the spent sound and nothing else.
        EXPECT_EQ(w.PlayingSounds(), std::vector<std::string>{"CoinsRemoved"}) << c.name;
        EXPECT_TRUE(w.skins->IsSkinEnabled(r.skin)) << c.name;
        // Looking for the index as text works because this list has only single-digit indices.
        // With ten or more skins, a search for "1" would also hit "10".
        EXPECT_EQ(before.enabledSkins.find(std::to_string(w.skins->IndexOf(r.skin))), std::string::npos)
            << c.name << ": bought a skin that was already unlocked";
        // A bought skin is also selected for its type, without a separate SetActiveSkin call.
        EXPECT_EQ(w.skins->GetActiveSkin(c.type), r.skin) << c.name;
    }
}

TEST(SkinsTest, ShippedSkinsFileHasTheFreshInstallOrderAndEnoughOfEachType) {
    std::string error;
    auto skins = LoadSkinsFile(AssetPath("skins/skins.json"), &error);
    ASSERT_TRUE(skins) << error;
    std::map<SkinType, int> count;
    std::set<std::string> titles;
    for (const Skin& s : *skins) {
        count[s.type]++;
        // insert reports false for a title already in the set. Chapters name their board skin by
        // title, so two skins sharing one would be ambiguous.
        EXPECT_TRUE(titles.insert(s.title).second) << "duplicate title " << s.title;
        if (s.type == SkinType::Tiles) {
            for (const std::string* t : {&s.playerTemplate, &s.obstacleTemplate, &s.tileTemplate, &s.goalTemplate})
                EXPECT_FALSE(t->empty()) << s.title;
        }
    }
    EXPECT_GE(count[SkinType::Tiles], 6);
    EXPECT_GE(count[SkinType::Jellies], 6);
    EXPECT_GE(count[SkinType::Boards], 4);
    // A fresh install has "0,1,2" unlocked and the active positions 0, 1 and 2, so the first three
    // entries must supply one skin of each type in this order.
    EXPECT_EQ((*skins)[0].type, SkinType::Tiles);
    EXPECT_EQ((*skins)[1].type, SkinType::Jellies);
    EXPECT_EQ((*skins)[2].type, SkinType::Boards);
    // The tutorial's words name the fresh install's jellies: "the orange jelly", "the purple jelly".
    const Rgba player = (*skins)[0].jelly.player, obstacle = (*skins)[0].jelly.obstacle;
    EXPECT_TRUE(player.r > 0.9f && player.g > 0.45f && player.g < 0.75f && player.b < 0.45f) << "orange player";
    EXPECT_TRUE(obstacle.b > 0.8f && obstacle.r > 0.5f && obstacle.g < obstacle.r && obstacle.g < 0.6f)
        << "purple obstacle";
}

TEST(SkinsTest, ManagerLoadsTheShippedListWhenTheDesignerLeftItEmpty) {
    ProgressWorld w;
    auto* m = w.engine.CreateObject("SkinManager")->AddBehaviour<SkinManager>();
    // 16 is the sum of the minimums checked for the shipped file, 6 tiles, 6 jellies and 4 boards.
    // The assertion also guards the element accesses below.
    ASSERT_GE(m->skins.size(), 16u);
    EXPECT_EQ(m->ActiveTileSkin(), &m->skins[0]);
    EXPECT_EQ(m->GetActiveSkin(SkinType::Jellies), &m->skins[1]);
}

TEST(SkinsTest, TheBackdropIsTheChaptersBoardSkinUntilThePlayerPicksOne) {
    ProgressWorld w;
    auto* m = w.engine.CreateObject("SkinManager")->AddBehaviour<SkinManager>();
    const Skin* sorbet = nullptr;
    int32_t twilight = -1;
    for (const Skin& s : m->skins) {
        // Found by title, so the shipped list can be reordered beyond its first three entries
        // without breaking this test.
        if (s.title == "Sorbet") sorbet = &s;
        if (s.title == "Twilight") twilight = m->IndexOf(&s);
    }
    ASSERT_TRUE(sorbet && twilight >= 0);
    // The default Boards index does name a board skin in the shipped list, yet it counts as no
    // choice and the chapter's skin is used.
    EXPECT_EQ(m->BackdropSkin("Sorbet"), sorbet) << "fresh install: the chapter's";
    EXPECT_EQ(m->BackdropSkin(""), nullptr) << "no chapter: the tile skin's colours";
    EXPECT_EQ(m->BackdropSkin("Marshmallow"), nullptr) << "a tile skin's title is not a board skin";
    EXPECT_EQ(m->BackdropSkin("No Such Skin"), nullptr);
    // SetActiveSkin changes only the record in memory, and that is enough for the next
    // BackdropSkin call.
    m->SetActiveSkin(SkinType::Boards, twilight);
    EXPECT_EQ(m->BackdropSkin("Sorbet"), &m->skins[size_t(twilight)]) << "the player's pick wins";
    EXPECT_EQ(m->BackdropSkin(""), &m->skins[size_t(twilight)]) << "everywhere";
}

TEST(SkinsTest, BrokenSkinFilesAreRejectedWithFileAndReason) {
    // Complete entries, one per type. The bad cases are mostly this tile skin with a single thing
    // missing or wrong, so the reported reason can only be that one.
    const std::string good =
        R"({"title":"A","type":"Tiles","templates":{"player":"p","obstacle":"o","tile":"t","goal":"g"},)"
        R"("tile":{"foreground":"#FFFFFF","background":"#000000","body":"#112233","body2":"#445566CC"}})";
    const std::string j =
        R"({"title":"J","type":"Jellies","jelly":{"player":"#FF0000","obstacle":"#00FF00","fresnel":"#0000FF"}})";
    const std::string b =
        R"({"title":"B","type":"Boards","board":{"gradientTop":"#FF0000","gradientBottom":"#00FF00"}})";
    // Puts the skin under test at index 0 with a valid jelly and board skin behind it, so the rule
    // about the first three entries is met and errors name "skin 0".
    auto file = [&](const std::string& first) { return R"({"skins":[)" + first + "," + j + "," + b + "]}"; };

    std::string error;
    auto ok = ParseSkins(file(good), "skins.json", &error);
    ASSERT_TRUE(ok) << error;
    // Two hex digits make one channel, so CC gives an alpha of 204 / 255. The six-digit colour
    // checked next gets an alpha of 1.
    EXPECT_EQ((*ok)[0].tile.body2, (Rgba{0x44 / 255.f, 0x55 / 255.f, 0x66 / 255.f, 0xCC / 255.f}));
    EXPECT_EQ((*ok)[1].jelly.fresnel, (Rgba{0, 0, 1, 1}));

    // The second text is only part of the message and is searched for in it. An entry without a
    // title is named by its number alone. The last two rows use valid skins in a wrong order or
    // number, so only the rule about the first three entries can reject them.
    const std::pair<std::string, std::string> cases[] = {
        {"{", "skins.json: not valid JSON"},
        {R"({"skin":[]})", "skins.json: expected an object with a \"skins\" array"},
        {file(R"({"title":"A","type":"Tiles"})"), "skin 0 (\"A\"): a Tiles skin needs \"templates\""},
        {file(R"({"type":"Jellies","jelly":{"player":"#FF0000","obstacle":"#00FF00","fresnel":"#0000FF"}})"),
         "skin 0: \"title\" is missing"},
        {file(R"({"title":"A","type":"Hats"})"), "skin 0 (\"A\"): \"type\" is \"Hats\""},
        {file(R"({"title":"A","lightColor":"pink"})"), "skin 0 (\"A\"): \"lightColor\" is \"pink\", not a colour"},
        {file(R"({"title":"A","type":"Tiles","templates":{"player":"p","obstacle":"o","tile":"t","goal":"g"},)"
              R"("tile":{"foreground":"#FFFFFF","background":"#000000","body":"#112233","body2":"#4455"}})"),
         "skin 0 (\"A\") tile: \"body2\" is \"#4455\""},
        {file(R"({"title":"A","type":"Tiles","colour":"#FFFFFF"})"), "unknown member \"colour\""},
        {R"({"skins":[)" + j + "," + good + "," + b + "]}", "skin 0 must be a Tiles skin"},
        {R"({"skins":[)" + good + "," + j + "]}", "skin 2 must be a Boards skin"},
    };
    for (const auto& [text, expected] : cases) {
        // Emptied before each parse, so a rejection that sets no message cannot pass on the text
        // of the previous row.
        error.clear();
        EXPECT_FALSE(ParseSkins(text, "skins.json", &error)) << text;
        EXPECT_NE(error.find(expected), std::string::npos) << "input " << text << "\nexpected \"" << expected
                                                           << "\"\nactual   \"" << error << "\"";
        // rfind with position 0 matches only at the start, so the message has to begin with the
        // file name.
        EXPECT_EQ(error.rfind("skins.json", 0), 0u) << error;
    }

    error.clear();
    // A file that cannot be opened is reported in the same way, through a false result and a
    // message holding its path.
    EXPECT_FALSE(LoadSkinsFile("/nonexistent/skins.json", &error));
    EXPECT_NE(error.find("/nonexistent/skins.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace sq
