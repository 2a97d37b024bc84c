// Imported levels and their file.
#include "content/imported_levels.h"

#include <algorithm>

#include "core/level/level_file.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/store/preference_store.h"

namespace sq {
namespace {

struct State {
    std::filesystem::path folder = ".";
    std::shared_ptr<const LevelSet> set;
    bool broken = false;  // the stored file could not be read: never write over it
    std::vector<std::string> loadErrors;
    bool playing = false;
};
State& S() {
    static State s;
    return s;
}

std::vector<LevelEntity> Sorted(std::vector<LevelEntity> e) {
    std::sort(e.begin(), e.end(), [](const LevelEntity& a, const LevelEntity& b) {
        return std::tie(a.position.x, a.position.y, a.type) < std::tie(b.position.x, b.position.y, b.type);
    });
    return e;
}

void Load() {
    State& s = S();
    if (s.set) return;
    s.broken = false;
    s.loadErrors.clear();
    const std::filesystem::path file = ImportedLevels::File();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        s.set = std::make_shared<LevelSet>();
        return;
    }
    LoadResult r = LoadLevelFile(file);
    if (r.ok()) {
        s.set = std::make_shared<LevelSet>(std::move(*r.set));
        return;
    }
    s.broken = true;
    s.loadErrors = r.errors;
    for (const std::string& e : r.errors) Log::Error(e);
    s.set = std::make_shared<LevelSet>();
}

}  // namespace

std::string ImportOutcome::Summary() const {
    if (!ok) return errors.empty() ? "Nothing to import" : errors.front();
    if (added == 0) return alreadyThere == 1 ? "That level is imported already" : "Those levels are imported already";
    std::string line = added == 1 ? "Imported 1 level" : "Imported " + std::to_string(added) + " levels";
    if (alreadyThere > 0) line += " (" + std::to_string(alreadyThere) + " already there)";
    return line;
}

void ImportedLevels::SetFolder(std::filesystem::path folder) {
    S().folder = std::move(folder);
    ForgetLoaded();
}

std::filesystem::path ImportedLevels::File() { return S().folder / kFileName; }

const LevelSet& ImportedLevels::Set() {
    Load();
    return *S().set;
}

std::shared_ptr<const LevelSet> ImportedLevels::Shared() {
    Load();
    return S().set;
}

void ImportedLevels::ForgetLoaded() { S().set.reset(); }

bool ImportedLevels::IsLevelFileName(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".sok" || ext == ".txt" || ext == ".xsb";
}

ImportOutcome ImportedLevels::ImportText(std::string_view text, std::string_view sourceName) {
    ImportOutcome out;
    if (text.size() > kMaxTextBytes) {
        out.errors.push_back(std::string(sourceName) + ": too long for a level collection (" +
                             std::to_string(text.size()) + " bytes)");
        return out;
    }
    LoadResult parsed = ParseTextLevels(text, sourceName);
    if (!parsed.ok()) {
        out.errors = parsed.errors;
        return out;
    }
    if (parsed.set->levels.empty()) {
        out.errors.push_back(std::string(sourceName) + ": no level in the text");
        return out;
    }
    // Read again from disk: the file may have changed since it was loaded, and what is there now is kept.
    ForgetLoaded();
    Load();
    State& s = S();
    if (s.broken) {
        out.errors.push_back(File().string() + " could not be read, so nothing was added to it: " +
                             (s.loadErrors.empty() ? std::string("unknown error") : s.loadErrors.front()));
        return out;
    }
    LevelSet next = *s.set;
    std::vector<std::vector<LevelEntity>> known;
    for (const Level& l : next.levels) known.push_back(Sorted(l.entities));
    for (Level& level : parsed.set->levels) {
        std::vector<LevelEntity> key = Sorted(level.entities);
        auto same = std::find(known.begin(), known.end(), key);
        if (same != known.end()) {
            ++out.alreadyThere;
            if (out.firstIndex < 0) out.firstIndex = int32_t(same - known.begin());
            continue;
        }
        if (out.added == 0) out.firstIndex = int32_t(next.levels.size());
        known.push_back(std::move(key));
        next.levels.push_back(std::move(level));
        ++out.added;
    }
    if (out.added > 0) {
        std::string written = WriteTextLevels(next, kSetTitle);
        // Read back before replacing the file: what cannot be read again must not take the old file's place.
        LoadResult check = ParseTextLevels(written, kFileName);
        if (!check.ok() || check.set->levels.size() != next.levels.size()) {
            out.errors.push_back(std::string(sourceName) + ": the levels could not be written in the text notation");
            return out;
        }
        std::string error;
        if (!WriteFileAtomically(File(), written, &error)) {
            out.errors.push_back(error);
            return out;
        }
        s.set = std::make_shared<LevelSet>(std::move(*check.set));
    }
    out.ok = true;
    Log::Notice(Log::Format("Imported levels from {0}: {1}", {std::string(sourceName), out.Summary()}));
    return out;
}

ImportOutcome ImportedLevels::ImportFile(const std::filesystem::path& path) {
    std::string error;
    std::optional<std::string> text = ReadTextFile(path, &error, kMaxTextBytes);
    if (!text) {
        ImportOutcome out;
        // The player sees the file's name; the reason follows it.
        const std::string full = path.string() + ": ";
        if (error.rfind(full, 0) == 0) error = error.substr(full.size());
        out.errors.push_back(path.filename().string() + ": " + (error.empty() ? "could not be read" : error));
        return out;
    }
    return ImportText(*text, path.filename().string());
}

bool ImportedLevels::Playing() { return S().playing && Count() > 0; }

void ImportedLevels::Play(int32_t index) {
    const int32_t n = Count();
    if (n == 0) return;
    S().playing = true;
    PreferenceStore& store = PreferenceStore::Current();
    store.SetInt(kIndexKey, std::clamp(index, 0, n - 1));
    store.Flush();
}

void ImportedLevels::Stop() { S().playing = false; }

int32_t ImportedLevels::Index() {
    const int32_t n = Count();
    if (n == 0) return 0;
    return std::clamp(PreferenceStore::Current().GetInt(kIndexKey, 0), 0, n - 1);
}

const Level* ImportedLevels::CurrentLevel() {
    if (!Playing()) return nullptr;
    return &Set().levels[size_t(Index())];
}

void ImportedLevels::Advance() {
    const int32_t n = Count();
    if (n == 0) return;
    Play((Index() + 1) % n);
}

std::string ImportedLevels::LevelAsText(const Level& level, std::string_view title) {
    LevelSet one;
    one.levels.push_back(level);
    if (!title.empty() && one.levels[0].title.empty()) one.levels[0].title = std::string(title);
    return WriteTextLevels(one, "");
}

}  // namespace sq
