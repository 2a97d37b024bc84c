// The settings record: fresh install, round trip through the store, partial and corrupt stored text.
#include <gtest/gtest.h>

#include "platform/base/log.h"
#include "progress/settings.h"
#include "progress/test_store.h"

namespace sq {
namespace {

using testing::TestStore;

// Follows the shared Settings record from the store into memory and back. Settings::Instance()
// loads the text under FILE_NAME, or puts this default text there on a fresh install, and Save()
// writes the record out and flushes it. Tests plant text with PutFlushed and call KillAndReopen,
// after which Instance() reads the store again. The text is compared as a whole, so key order and
// spacing count as well as values.
constexpr const char* kDefaultText =
    R"({"audio":true,"music":true,"vibration":true,"rated":false,"activeIndex":[0,1,2],)"
    R"("enabledSkins":"0,1,2","enabledSkinTypes":"0,1,2","tutorial1Complete":false})";

TEST(SettingsTest, FreshInstallWritesDefaultsWithoutFlushing) {
    TestStore t;
    Settings& s = Settings::Instance();
    EXPECT_EQ(s, Settings{});
    EXPECT_EQ(&s, &Settings::Instance()) << "one shared record";
    EXPECT_EQ(t.store().GetString(Settings::FILE_NAME), kDefaultText);
    // GetString sees the pending write while FlushedString does not, so the two lines together
    // show that the text is written but not yet durable.
    EXPECT_FALSE(t.FlushedString(Settings::FILE_NAME)) << "the creating write waits for the next flush";
    t.store().Flush();
    EXPECT_EQ(t.FlushedString(Settings::FILE_NAME).value_or("<none>"), kDefaultText);
}

TEST(SettingsTest, SaveRoundTripsEveryFieldInKeyOrder) {
    TestStore t;
    Settings& s = Settings::Instance();
    s.audio = false;
    s.vibration = false;
    s.rated = true;
    s.activeIndex = {3, 8, 13};
    s.enabledSkins = "0,1,2,3";
    s.enabledSkinTypes = "0,2";
    s.tutorial1Complete = true;
    // A copy is needed because s refers to the shared record, which is loaded again after the
    // kill; comparing s would compare the record with itself.
    Settings expected = s;
    s.Save();
    EXPECT_EQ(t.FlushedString(Settings::FILE_NAME).value_or("<none>"),
              R"({"audio":false,"music":true,"vibration":false,"rated":true,"activeIndex":[3,8,13],)"
              R"("enabledSkins":"0,1,2,3","enabledSkinTypes":"0,2","tutorial1Complete":true})");
    t.KillAndReopen();
    EXPECT_EQ(Settings::Instance(), expected);
}

TEST(SettingsTest, UnsavedChangeIsLostOnKill) {
    TestStore t;
    // Saves first, so the kill falls back to a stored record and not to a fresh install.
    Settings::Instance().Save();
    Settings::Instance().tutorial1Complete = true;
    t.KillAndReopen();
    EXPECT_FALSE(Settings::Instance().tutorial1Complete);
}

struct StoredCase {
    const char* name;
    const char* text;
    Settings expected;
};

// Builds an expected record as the defaults plus the given change, so a case names only the fields
// that differ.
Settings With(auto change) {
    Settings s;
    change(s);
    return s;
}

TEST(SettingsTest, StoredTextFillsOnlyTheKeysItHas) {
    // A null counts as a missing key and leaves the default list, but an empty string is a real
    // value and leaves no skins enabled.
    const StoredCase cases[] = {
        {"empty object", "{}", Settings{}},
        {"missing skins list", R"({"audio":false})", With([](Settings& s) { s.audio = false; })},
        {"null skins list", R"({"enabledSkins":null})", Settings{}},
        {"empty skins list stays empty", R"({"enabledSkins":""})", With([](Settings& s) { s.enabledSkins = ""; })},
        {"unknown member", R"({"music":false,"nightMode":true})", With([](Settings& s) { s.music = false; })},
        {"any key order", R"({"tutorial1Complete":true,"activeIndex":[5,1,2],"audio":false})", With([](Settings& s) {
             s.tutorial1Complete = true;
             s.activeIndex = {5, 1, 2};
             s.audio = false;
         })},
    };
    for (const StoredCase& c : cases) {
        TestStore t;
        t.PutFlushed(Settings::FILE_NAME, std::string(c.text));
        // The kill makes the next Instance() call load the planted text instead of a record
        // already in memory.
        t.KillAndReopen();
        LogCapture log;
        const Settings& s = Settings::Instance();
        EXPECT_EQ(s.ToJson(), c.expected.ToJson()) << c.name << ": stored " << c.text;
        EXPECT_TRUE(log.lines().empty()) << c.name << ": " << (log.lines().empty() ? "" : log.lines()[0].text);
        // Only a fresh install writes on load. Stored text as short as "{}" stays as it is, with
        // the missing keys filled in memory.
        EXPECT_EQ(t.store().GetString(Settings::FILE_NAME), c.text) << c.name << ": loading must not rewrite";
    }
}

TEST(SettingsTest, UnknownMemberIsDroppedAtNextSave) {
    TestStore t;
    t.PutFlushed(Settings::FILE_NAME, std::string(R"({"nightMode":true})"));
    t.KillAndReopen();
    // Save() writes only the fields the record knows, so nightMode disappears and the result is
    // the plain default text.
    Settings::Instance().Save();
    EXPECT_EQ(t.FlushedString(Settings::FILE_NAME).value_or("<none>"), kDefaultText);
}

struct CorruptCase {
    const char* name;
    PreferenceValue stored;
    Settings expected;
    const char* logged;  // part of the one error line
};

TEST(SettingsTest, CorruptTextLogsOnceRunsOnDefaultsAndIsKeptUntilAChange) {
    // Text that is not an object gives the defaults throughout, while a bad member falls back
    // alone: "audio":"no" stays true, yet "music":false beside it is taken. An activeIndex of two
    // entries is refused as a whole. So is one holding 4294967296, which is 2 to the power of 32
    // and would turn into 0 if cut to 32 bits.
    const CorruptCase cases[] = {
        {"not JSON", std::string("audio=false"), Settings{}, "not valid JSON"},
        {"cut short", std::string(R"({"audio":false,"mus)"), Settings{}, "not valid JSON"},
        {"empty text", std::string(""), Settings{}, "not valid JSON"},
        {"array", std::string("[1,2,3]"), Settings{}, "not a JSON object"},
        {"number text", std::string("42"), Settings{}, "not a JSON object"},
        {"stored as integer", int32_t(7), Settings{}, "stored value is a number"},
        {"wrong member types", std::string(R"({"audio":"no","music":false,"activeIndex":[1,2]})"),
         With([](Settings& s) { s.music = false; }), R"("audio" (not true or false), "activeIndex")"},
        {"index out of range", std::string(R"({"activeIndex":[0,1,4294967296],"rated":true})"),
         With([](Settings& s) { s.rated = true; }), "\"activeIndex\""},
        {"list of wrong type", std::string(R"({"enabledSkins":[0,1],"enabledSkinTypes":5})"), Settings{},
         R"("enabledSkins" (not a string), "enabledSkinTypes" (not a string))"},
    };
    for (const CorruptCase& c : cases) {
        TestStore t;
        t.PutFlushed(Settings::FILE_NAME, c.stored);
        t.KillAndReopen();
        LogCapture log;
        Settings& s = Settings::Instance();
        EXPECT_EQ(s.ToJson(), c.expected.ToJson()) << c.name;
        // Stops the test here if the count is off, because the checks below read lines()[0].
        ASSERT_EQ(log.lines().size(), 1u) << c.name << ": expected one error line";
        EXPECT_EQ(log.lines()[0].level, LogLevel::Error) << c.name;
        EXPECT_NE(log.lines()[0].text.find("settings.json"), std::string::npos) << c.name << ": " << log.lines()[0].text;
        EXPECT_NE(log.lines()[0].text.find(c.logged), std::string::npos)
            << c.name << ": expected \"" << c.logged << "\" in: " << log.lines()[0].text;

        // Other writes flush the store; the stored settings stay as they were.
        t.store().SetInt("_coins", 99);
        t.store().Flush();
        // A second access after the flush must neither log again nor write the defaults over the
        // bad value.
        Settings::Instance();
        EXPECT_EQ(t.data().values.at(Settings::FILE_NAME), c.stored) << c.name << ": stored value was replaced";
        EXPECT_EQ(log.lines().size(), 1u) << c.name << ": logged again";

        s.audio = false;  // the player changes a setting
        // A deliberate save is what finally replaces the bad value, with the complete record that
        // was in use.
        s.Save();
        EXPECT_EQ(t.FlushedString(Settings::FILE_NAME).value_or("<none>"), s.ToJson()) << c.name;
    }
}

}  // namespace
}  // namespace sq
