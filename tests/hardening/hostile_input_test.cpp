// Hostile input as a table: options, level files, data folders, clipboard addresses and sound clips that are
// wrong in some way must each be refused (or read) with a message naming the thing and what is wrong, at once.
// Also the two-writer rules: one game per data folder, and a shared file re-read before it is written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/app_options.h"
#include "content/imported_levels.h"
#include "content/text_imports.h"
#include "core/level/level_file.h"
#include "platform/audio/audio_clip.h"
#include "platform/base/files.h"
#include "platform/base/printable.h"
#include "platform/store/data_dir.h"
#include "platform/store/preference_store.h"
#include "support/scratch.h"

namespace sq {
namespace {

namespace fs = std::filesystem;

struct TempDir : testing::TempDir {
    TempDir() : testing::TempDir("squish-hostile") {}
};

void Write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// A walled board whose floor is n x n cells.
std::string OpenBoard(int n) {
    std::string rows(size_t(n + 2), '#');
    rows += "\n";
    for (int y = 0; y < n; ++y) {
        std::string row = "#" + std::string(size_t(n), '-') + "#";
        if (y == 0) row.replace(1, 3, "@$.");
        rows += row + "\n";
    }
    return rows + std::string(size_t(n + 2), '#') + "\n";
}

TEST(HostileInput, OptionsAreRefusedWithWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* error;  // a fragment of the message; empty: accepted
    };
    const Case cases[] = {
        {{"--seconds", "nan"}, "--seconds needs a number of seconds from 0 to 1000000, got 'nan'"},
        {{"--seconds", "inf"}, "got 'inf'"},
        {{"--seconds", "1e308"}, "got '1e308'"},
        {{"--seconds", "-1"}, "got '-1'"},
        {{"--seconds", "2.5"}, ""},
        {{"--level", "2147483647"}, "--level needs a level number from 1 to 100000, got 2147483647"},
        {{"--level", "0"}, "from 1 to 100000, got 0"},
        {{"--level", "two"}, "--level needs a level number (1, 2, ...), got 'two'"},
        {{"--level", "3"}, ""},
        {{"--window", "16384x16384"}, "--window 16384x16384 is outside"},
        {{"--window", "8192x8192"}, "is outside"},
        {{"--window", "7680x4320"}, ""},
        {{"--window", "63x500"}, "is outside"},
        {{"--window", "wide"}, "--window needs a size like 540x960, got 'wide'"},
        {{"--data-dir", ""}, "--data-dir needs a folder, got an empty name"},
        {{"--levels", ""}, "--levels needs a file, got an empty name"},
        {{"--screenshot", ""}, "--screenshot needs a file"},
        {{"--frames", ""}, "--frames needs a folder"},
        {{"--\x1b]0;x\x07"}, "unknown option '--\\x1b]0;x\\x07'"},
        {{"--level"}, "--level needs a level number"},
        {{"--date", "2025-02-29"}, "--date: 2025-02-29: February 2025 has 28 days"},
        {{"--date", "26-12-2026"}, "--date: \"26-12-2026\" is not a date of the form YYYY-MM-DD"},
        {{"--date", "\x1b]0;x\x07"}, "\\x1b]0;x\\x07"},
        {{"--date"}, "--date needs a date, YYYY-MM-DD"},
        {{"--date", "2024-02-29"}, ""},
    };
    for (const Case& c : cases) {
        const ParseOutcome out = ParseAppOptions(c.args);
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : std::string()));
        if (*c.error == 0) {
            EXPECT_EQ(out.error, "");
        } else {
            EXPECT_NE(out.error.find(c.error), std::string::npos) << out.error;
        }
    }
}

TEST(HostileInput, LevelFilesAreRefusedAtOnceNamingTheFileAndTheProblem) {
    TempDir tmp;
    const fs::path d = tmp.path;
    Write(d / "bom.xsb", "\xEF\xBB\xBF#####\n#@$.#\n#####\n");
    Write(d / "bom.json", "\xEF\xBB\xBF{\"levels\": [{\"board\": [\"@$.\"]}]}");
    Write(d / "largest.xsb", OpenBoard(kMaxBoardSide));
    Write(d / "too-wide.xsb", OpenBoard(kMaxBoardSide + 1));
    Write(d / "huge.xsb", OpenBoard(1001));
    Write(d / "big.sok", std::string(kMaxLevelFileBytes + 1, '-'));
    fs::create_directory(d / "folder.xsb");
    ASSERT_EQ(mkfifo((d / "pipe.xsb").c_str(), 0644), 0);
    fs::create_symlink(d / "nowhere.xsb", d / "dangling.xsb");
    struct Case {
        fs::path file;
        const char* message;  // empty: it loads
    };
    const Case cases[] = {
        {d / "bom.xsb", ""},
        {d / "bom.json", ""},
        {d / "largest.xsb", ""},
        {d / "too-wide.xsb", "level 1: the board is 65 x 65 cells; the game plays boards of at most 64 x 64"},
        {d / "huge.xsb", "the board is 1001 x 1001 cells"},
        {d / "big.sok", "too large (8388609 bytes; at most 8388608 are read)"},
        {d / "folder.xsb", "folder.xsb: is a folder, not a file"},
        {d / "pipe.xsb", "pipe.xsb: is a named pipe, not a file"},
        {"/dev/zero", "/dev/zero: is a device, not a file"},
        {d / "dangling.xsb", "dangling.xsb: No such file or directory"},
        {d / "missing.sok", "missing.sok: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        LoadResult r = LoadLevelFile(c.file);
        if (*c.message == 0) {
            EXPECT_TRUE(r.ok()) << Joined(r.errors);
            continue;
        }
        ASSERT_FALSE(r.ok());
        EXPECT_NE(Joined(r.errors).find(c.message), std::string::npos) << Joined(r.errors);
        // The same file dropped on the game, or pasted, says the same about it.
        ImportedLevels::SetFolder(d / "data");
        fs::create_directories(d / "data");
        ImportOutcome imported = ImportedLevels::ImportFile(c.file);
        EXPECT_FALSE(imported.ok);
        EXPECT_EQ(imported.Summary().rfind(c.file.filename().string() + ": ", 0), 0u) << imported.Summary();
    }
    ImportedLevels::SetFolder(".");
}

TEST(HostileInput, DataFoldersThatCannotBeUsedAreNamed) {
    TempDir tmp;
    Write(tmp.path / "a-file", "x");
    fs::create_symlink(tmp.path / "gone", tmp.path / "dangling");
    struct Case {
        fs::path dir;
        const char* message;  // empty: usable (made when missing)
    };
    const Case cases[] = {
        {"", "the data folder name is empty"},
        {tmp.path / "dangling", "dangling: is a link to "},
        {tmp.path / "a-file", "a-file: is not a folder"},
        {tmp.path / "a-file" / "below", "could not be made"},
        {tmp.path / "new" / "deeper", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir.string());
        std::string error;
        const bool ok = PrepareDataDir(c.dir, &error);
        EXPECT_EQ(ok, *c.message == 0) << error;
        if (*c.message) {
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
        }
    }
    EXPECT_TRUE(fs::is_directory(tmp.path / "new" / "deeper"));
}

TEST(HostileInput, ClipboardAddressesAndDropsReachTheFile) {
    TempDir tmp;
    fs::create_directories(tmp.path / "my levels");
    const fs::path file = tmp.path / "my levels" / "one level.xsb";
    Write(file, "#####\n#@$.#\n#####\n");
    ImportedLevels::SetFolder(tmp.path);
    for (const std::string& text :
         {"file://" + tmp.path.string() + "/my%20levels/one%20level.xsb", "file://localhost" + tmp.path.string() +
                                                                              "/my%20levels/one%20level.xsb\r\n",
          "file:" + file.string()}) {
        SCOPED_TRACE(text);
        ImportOutcome out = ImportFromInputText(text);
        EXPECT_TRUE(out.ok) << out.Summary();
    }
    EXPECT_EQ(ImportedLevels::Count(), 1);
    ImportOutcome missing = ImportFromInputText("file://" + tmp.path.string() + "/no%20such.sok");
    EXPECT_EQ(missing.Summary(), "no such.sok: No such file or directory");
    ImportedLevels::SetFolder(".");
}

TEST(HostileInput, TitlesAndValuesArePrintedEscaped) {
    struct Case {
        std::string raw, shown;
    };
    const Case cases[] = {
        {"Plain title", "Plain title"},
        {"\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J"},
        {"tab\there\nnew", "tab\\x09here\\x0anew"},
        {"caf\xc3\xa9 \xe2\x9c\x93", "caf\xc3\xa9 \xe2\x9c\x93"},
        {"c1 \xc2\x9b" "31m", "c1 \\u009b31m"},
        {"back\\slash\x7f", "back\\\\slash\\x7f"},
    };
    for (const Case& c : cases) EXPECT_EQ(Printable(c.raw), c.shown);
}

TEST(HostileInput, WritesNameTheFileAskedForAndCutShortClipsAreReported) {
    TempDir tmp;
    std::string error;
    const fs::path target = tmp.path / "missing-folder" / "imported.sok";
    EXPECT_FALSE(WriteFileAtomically(target, "x", &error));
    EXPECT_EQ(error.rfind(target.string() + ": ", 0), 0u) << error;
    EXPECT_EQ(error.find(".tmp"), std::string::npos) << error;

    // A WAV whose data chunk promises a second of sound and holds a tenth of it.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string wav = "RIFF" + u32(36 + 96000) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(48000) +
                      u32(96000) + u16(2) + u16(16) + "data" + u32(96000) + std::string(9600, '\0');
    Write(tmp.path / "cut.wav", wav);
    std::string line;
    auto clip = AudioClip::LoadQuietly(tmp.path / "cut.wav", &line);
    EXPECT_NE(line.find("cut.wav: cut short: its data chunk says 96000 bytes, the file holds 9600"), std::string::npos)
        << line;
    ASSERT_TRUE(clip);
}

TEST(DataFolderLock, OneHolderAtATimeAndFreeOnceLetGo) {
    TempDir tmp;
    std::string error;
    auto first = DataDirLock::Acquire(tmp.path, &error);
    ASSERT_TRUE(first) << error;
    EXPECT_FALSE(DataDirLock::Acquire(tmp.path, &error));
    EXPECT_NE(error.find(tmp.path.string() + " is in use by another Squish (process " + std::to_string(getpid())),
              std::string::npos)
        << error;
    first.reset();
    EXPECT_TRUE(DataDirLock::Acquire(tmp.path, &error)) << error;
}

TEST(SharedFiles, AnImportMergesWhatChangedOnDiskSinceTheGameReadIt) {
    TempDir tmp;
    ImportedLevels::SetFolder(tmp.path);
    ASSERT_TRUE(ImportedLevels::ImportText("#####\n#@$.#\n#####\n", "first").ok);
    ASSERT_EQ(ImportedLevels::Count(), 1);
    // Another program adds a level to the file behind the game's back.
    LevelSet onDisk = ImportedLevels::Set();
    LoadResult other = ParseTextLevels("######\n#@$-.#\n######\n", "other");
    ASSERT_TRUE(other.ok());
    onDisk.levels.push_back(other.set->levels[0]);
    ASSERT_TRUE(WriteFileAtomically(ImportedLevels::File(), WriteTextLevels(onDisk, ImportedLevels::kSetTitle)));
    // The game, still holding its one-level copy, imports a third.
    ASSERT_TRUE(ImportedLevels::ImportText("#######\n#@$--.#\n#######\n", "pasted text").ok);
    LoadResult stored = LoadLevelFile(ImportedLevels::File());
    ASSERT_TRUE(stored.ok()) << Joined(stored.errors);
    EXPECT_EQ(stored.set->levels.size(), 3u) << "the level written by the other program was kept";
    EXPECT_FALSE(fs::exists(ImportedLevels::File().string() + ".tmp"));
    ImportedLevels::SetFolder(".");
}

}  // namespace
}  // namespace sq
