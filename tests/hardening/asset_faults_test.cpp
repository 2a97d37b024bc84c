// Missing and truncated assets: every loader of a shipped file, given a copy cut short (or no file at all) in a
// temporary assets folder, reports an error naming the file and leaves something usable, never a crash. The
// sanitizer build turns any read past a cut into a failure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "audio/sound_table.h"
#include "core/level/level_file.h"
#include "platform/audio/audio_clip.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/gfx/image.h"
#include "platform/ui/ui_atlas.h"
#include "platform/ui/ui_font.h"
#include "progress/skin_data.h"

namespace sq {
namespace {

namespace fs = std::filesystem;

const fs::path kShipped = fs::path(SQUISH_SOURCE_DIR) / "assets";

// A temporary assets folder, named by SQUISH_ASSETS for as long as it lives.
class TempAssets {
public:
    TempAssets() {
        char pattern[] = "/tmp/squish-assets-XXXXXX";
        dir_ = mkdtemp(pattern);
        const char* old = std::getenv("SQUISH_ASSETS");
        if (old) old_ = old;
        hadOld_ = old != nullptr;
        setenv("SQUISH_ASSETS", dir_.c_str(), 1);
    }
    ~TempAssets() {
        if (hadOld_) setenv("SQUISH_ASSETS", old_.c_str(), 1);
        else unsetenv("SQUISH_ASSETS");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& dir() const { return dir_; }
    // Copies a shipped asset, keeping `bytes` of it (all of it when negative); returns its path.
    fs::path Put(const std::string& relative, long bytes) const {
        std::ifstream in(kShipped / relative, std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes >= 0 && size_t(bytes) < data.size()) data.resize(size_t(bytes));
        const fs::path out = dir_ / relative;
        fs::create_directories(out.parent_path());
        std::ofstream(out, std::ios::binary).write(data.data(), std::streamsize(data.size()));
        return out;
    }

private:
    fs::path dir_;
    std::string old_;
    bool hadOld_ = false;
};

// What a loader did with one file.
struct Outcome {
    bool loaded = false;    // the asset (or as much of it as was there) is in use
    bool fallback = false;  // a usable stand-in is in use
    std::string error;      // the reported error, from the loader's result or the log
};

struct AssetCase {
    const char* relative;
    // Loads the file at path (inside the temporary assets folder); the log is captured around it.
    std::function<Outcome(const fs::path& path)> load;
};

std::string ErrorLines(const LogCapture& log) {
    std::string s;
    for (const auto& l : log.lines())
        if (l.level == LogLevel::Error) s += (s.empty() ? "" : " | ") + l.text;
    return s;
}

const AssetCase kCases[] = {
    {"ui/icon_check.png",
     [](const fs::path&) {
         UIAtlas atlas(256);
         LogCapture log;
         const Sprite* s = atlas.LoadSprite("ui/icon_check.png");
         return Outcome{s != nullptr, s == nullptr, ErrorLines(log)};  // no sprite: the widget draws nothing
     }},
    {"atlas/tile_faces.png",
     [](const fs::path& path) {
         std::string error;
         auto image = LoadPng(path, &error);
         return Outcome{image.has_value(), false, error};
     }},
    {"audio/button_1.ogg",
     [](const fs::path& path) {
         LogCapture log;
         auto clip = AudioClip::Load(path);
         // A clip that could not be read plays as silence.
         return Outcome{clip && !clip->empty(), clip && clip->empty(), ErrorLines(log)};
     }},
    {"fonts/Comfortaa-Bold.ttf",
     [](const fs::path& path) {
         UIAtlas atlas(512);
         std::string error;
         auto font = UIFont::Load(path.string(), atlas, &error);
         if (font) {
             // Whatever the file still holds is read when glyphs are drawn.
             for (uint32_t cp : {uint32_t('S'), uint32_t('q'), uint32_t('9'), 0x263Au, 0u}) (void)font->GetGlyph(cp);
             (void)font->Kerning('A', 'V');
         }
         return Outcome{font != nullptr, false, error};
     }},
    {"levels/levels.json",
     [](const fs::path& path) {
         LoadResult r = LoadLevelFile(path);
         return Outcome{r.ok(), false, r.errors.empty() ? "" : r.errors.front()};
     }},
    {"sounds.json",
     [](const fs::path& path) {
         LogCapture log;
         auto rows = LoadSoundTable(path, kShipped / "audio");
         // No rows: every effect is silent, the game goes on.
         return Outcome{!rows.empty(), rows.empty(), ErrorLines(log)};
     }},
    {"skins/skins.json",
     [](const fs::path&) {
         LogCapture log;
         std::vector<Skin> skins = LoadDefaultSkins();
         const std::string errors = ErrorLines(log);
         return Outcome{errors.empty() && !skins.empty(), !errors.empty() && skins.size() >= 3, errors};
     }},
};

TEST(AssetFaults, MissingOrTruncatedAssetsAreNamedAndLeaveSomethingUsable) {
    for (const AssetCase& c : kCases) {
        const fs::path shipped = kShipped / c.relative;
        if (!fs::exists(shipped)) {
            ADD_FAILURE() << "no shipped " << shipped << " to cut short";
            continue;
        }
        const long size = long(fs::file_size(shipped));
        // -2: no file at all; -1: the whole file (must load); else that many bytes.
        std::vector<long> cuts = {-2, 0, 1, 12, 64, size / 10, size / 2, size - 100, size - 1, -1};
        for (long cut : cuts) {
            if (cut >= size) continue;
            SCOPED_TRACE(std::string(c.relative) + (cut == -2 ? " missing" : cut == -1 ? " whole" : " cut to " + std::to_string(cut) + " of " + std::to_string(size) + " bytes"));
            TempAssets assets;
            const fs::path path = cut == -2 ? assets.dir() / c.relative : assets.Put(c.relative, cut);
            const Outcome o = c.load(path);
            if (cut == -1) {
                EXPECT_TRUE(o.loaded) << "the whole file must load: " << o.error;
                continue;
            }
            EXPECT_TRUE(o.loaded || o.fallback || !o.error.empty()) << "neither loaded nor refused";
            if (!o.error.empty()) {
                EXPECT_NE(o.error.find(c.relative), std::string::npos) << "the error names the file: " << o.error;
            }
            if (!o.loaded) {
                EXPECT_FALSE(o.error.empty()) << "a file that did not load must be reported";
            }
            if (cut == -2 || cut == 0) {
                EXPECT_FALSE(o.loaded) << "nothing to load";
            }
        }
    }
}

}  // namespace
}  // namespace sq
