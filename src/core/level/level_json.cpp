// levels.json reading and writing, and the loader that picks a file's format.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/level/board_text.h"
#include "core/level/level_file.h"
#include "core/rules/lurd.h"
#include "platform/base/files.h"
#include "platform/base/json.h"

namespace sq {

namespace {

// Reads and writes level sets as JSON and picks the parser for a level file. Loading goes from
// file text through format detection to the JSON or text parser. The JSON parser checks the root
// fields, then chapters, then each level, whose board is parsed and tested against the layout
// rules last. The Read helpers share one convention: an empty string means success, anything else
// is the reason, and callers prefix it with file, level or chapter. Errors accumulate across
// levels, and a set is returned only when there are none. The writer builds its text by hand and
// leaves out default values.
const char* RewardTypeName(RewardType t) {
    switch (t) {
        case RewardType::None: return "None";
        case RewardType::Coins: return "Coins";
        case RewardType::CoinsAndSkin: return "CoinsAndSkin";
    }
    return "None";
}

// Adds the quotes without escaping anything; used for field names. Text values in the writer go
// through the JSON library instead.
std::string Quoted(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    out += s;
    out += '"';
    return out;
}

// Reads one field into the level; returns the reason when its value has the wrong type or range.
std::string ReadInt(const Json& v, std::string_view name, int32_t* out) {
    // A number with a fraction part in the text, such as 3.0, is a float to the library and gets
    // the "must be an integer" message.
    if (v.is_number_integer()) {
        // The library stores non-negative integers as unsigned, so the two forms are range checked
        // separately. Reading a huge unsigned value as int64_t could wrap to a negative number
        // that passes the check: 2147483647 is accepted, 2147483648 is not.
        if (v.is_number_unsigned()) {
            uint64_t u = v.get<uint64_t>();
            if (u <= uint64_t(INT32_MAX)) {
                *out = int32_t(u);
                return {};
            }
        } else {
            int64_t i = v.get<int64_t>();
            if (i >= INT32_MIN && i <= INT32_MAX) {
                *out = int32_t(i);
                return {};
            }
        }
        return "field " + Quoted(name) + " is out of range for a 32-bit integer";
    }
    return "field " + Quoted(name) + " must be an integer";
}

std::string ReadBool(const Json& v, std::string_view name, bool* out) {
    if (!v.is_boolean()) return "field " + Quoted(name) + " must be true or false";
    *out = v.get<bool>();
    return {};
}

std::string ReadString(const Json& v, std::string_view name, std::string* out) {
    if (!v.is_string()) return "field " + Quoted(name) + " must be a string";
    *out = v.get<std::string>();
    return {};
}

// The reason this level is broken, or empty.
std::string ReadLevel(const Json& j, Level* level) {
    // Only the first problem of a level is returned. The level may be partly filled by then, so
    // the caller must discard it when the reason is not empty.
    if (!j.is_object()) return "must be an object with a \"board\"";
    auto board = j.find("board");
    if (board == j.end()) return "missing field \"board\"";
    if (!board->is_array()) return "field \"board\" must be a list of text rows";
    // Rows are gathered first but parsed only after the other fields, so a wrong field is reported
    // before a wrong board character.
    std::vector<std::string> rows;
    for (const Json& row : *board) {
        if (!row.is_string()) return "field \"board\" must be a list of text rows";
        rows.push_back(row.get<std::string>());
    }
    // Every key must be known, which turns a misspelled field into an error instead of a silently
    // used default. Fields that are absent keep the defaults of Level.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        std::string why;
        if (key == "board") continue;
        else if (key == "showRateUs") why = ReadBool(v, key, &level->showRateUs);
        else if (key == "doubleValue") why = ReadBool(v, key, &level->doubleValue);
        else if (key == "rewardData") why = ReadInt(v, key, &level->rewardData);
        else if (key == "rewardSkinIndex") why = ReadInt(v, key, &level->rewardSkinIndex);
        else if (key == "title") why = ReadString(v, key, &level->title);
        else if (key == "author") why = ReadString(v, key, &level->author);
        else if (key == "idea") why = ReadString(v, key, &level->idea);
        else if (key == "comment") why = ReadString(v, key, &level->comment);
        else if (key == "rewardType") {
            // A value that is not a string matches no name and so ends in the same error as an
            // unknown name. The names must match those the writer produces.
            std::string s = v.is_string() ? v.get<std::string>() : std::string();
            if (s == "None") level->rewardType = RewardType::None;
            else if (s == "Coins") level->rewardType = RewardType::Coins;
            else if (s == "CoinsAndSkin") level->rewardType = RewardType::CoinsAndSkin;
            else why = "field \"rewardType\" must be \"None\", \"Coins\" or \"CoinsAndSkin\"";
        } else if (key == "rewardSkinType") {
            std::string s = v.is_string() ? v.get<std::string>() : std::string();
            if (s == "Tiles") level->rewardSkinType = SkinType::Tiles;
            else if (s == "Jellies") level->rewardSkinType = SkinType::Jellies;
            else if (s == "Boards") level->rewardSkinType = SkinType::Boards;
            else why = "field \"rewardSkinType\" must be \"Tiles\", \"Jellies\" or \"Boards\"";
        } else if (key == "distanceMultiplier") {
            // Checked as a float too: a double beyond the float range would become inf.
            if (!v.is_number() || !std::isfinite(v.get<double>()) || !std::isfinite(float(v.get<double>())))
                why = "field \"distanceMultiplier\" must be a number within the float range";
            else level->distanceMultiplier = v.get<float>();
        } else if (key == "solution") {
            why = ReadString(v, key, &level->solution);
            if (why.empty()) {
                // Checks only that the text parses as LURD; the moves are not replayed on the
                // board here.
                LurdParseResult lurd = ParseLurd(level->solution);
                if (!lurd.ok()) why = "field \"solution\": " + lurd.error;
            }
        } else if (key == "par") {
            why = ReadInt(v, key, &level->par);
            // Zero is accepted, since it stands for an unknown par.
            if (why.empty() && level->par < 0) why = "field \"par\" must not be negative";
        } else {
            why = "unknown field " + Quoted(key);
        }
        if (!why.empty()) return why;
    }
    std::string why;
    if (!ParseBoardRows(rows, &level->entities, &why)) return why;
    // Needs the entities filled by the line above. Its result has the same meaning as this
    // function's, so it is passed straight on.
    return CheckLayout(level->entities);
}

// Chapters as {"name", "boardSkin", "levels": count}, which must add up to the level count.
std::string ReadChapters(const Json& j, size_t levelCount, std::vector<Chapter>* out) {
    if (!j.is_array()) return "field \"chapters\" must be a list";
    // The running total of levels, which is also the first index of the next chapter: counts 10
    // and 5 give first 0 and 10. It is 64-bit so that adding a large count cannot overflow before
    // the check against levelCount.
    int64_t next = 0;
    for (size_t i = 0; i < j.size(); ++i) {
        const std::string where = "chapter " + std::to_string(i + 1) + ": ";
        const Json& c = j[i];
        if (!c.is_object()) return where + "must be an object with \"name\", \"boardSkin\" and \"levels\"";
        Chapter chapter;
        chapter.first = int32_t(next);
        for (auto it = c.begin(); it != c.end(); ++it) {
            const std::string& key = it.key();
            std::string why;
            if (key == "name") why = ReadString(it.value(), key, &chapter.name);
            else if (key == "boardSkin") why = ReadString(it.value(), key, &chapter.boardSkin);
            else if (key == "levels") why = ReadInt(it.value(), key, &chapter.count);
            else why = "unknown field " + Quoted(key);
            if (!why.empty()) return where + why;
        }
        if (chapter.name.empty()) return where + "needs a \"name\"";
        // A missing "levels" leaves count at 0 and so gets the same message as a count of zero or
        // below.
        if (chapter.count < 1) return where + "needs \"levels\", a count from 1";
        next += chapter.count;
        // Checked for each chapter, so the message names the one that goes too far, and the total
        // stays within the level count when it becomes the next first index.
        if (next > int64_t(levelCount))
            return where + "runs past the last level (the chapters hold " + std::to_string(next) + " levels, the file " +
                   std::to_string(levelCount) + ")";
        out->push_back(std::move(chapter));
    }
    // An empty list is accepted as a set without chapters; otherwise the chapters must reach
    // exactly to the last level.
    if (!out->empty() && next != int64_t(levelCount))
        return "the chapters hold " + std::to_string(next) + " levels, the file " + std::to_string(levelCount);
    return {};
}

// nlohmann's message without its "[json.exception...] parse error at line L, column C: " prefix.
std::string SyntaxReason(const std::string& what) {
    size_t at = what.find("column ");
    if (at != std::string::npos) {
        size_t colon = what.find(": ", at);
        if (colon != std::string::npos) return what.substr(colon + 2);
    }
    // Messages without a position lose only the bracketed tag; one with neither is returned whole.
    size_t bracket = what.find("] ");
    return bracket == std::string::npos ? what : what.substr(bracket + 2);
}

// The shortest decimal text that reads back as the same float.
std::string FloatText(float f) {
    char buf[32];
    // Tries rising precision until the text reads back equal. For 1.7f, one digit gives "2", which
    // differs, and two give "1.7", which matches. Nine significant digits are enough for any
    // finite float, so the last try succeeds at the latest.
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, double(f));
        if (std::strtof(buf, nullptr) == f) break;
    }
    return buf;
}

}  // namespace

LoadResult ParseLevelsJson(std::string_view text, std::string_view fileName) {
    // A UTF-8 byte order mark is removed first, so it does not count towards the column in syntax
    // errors.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    LoadResult result;
    std::string file(fileName);
    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        size_t end = std::min(text.size(), e.byte > 0 ? size_t(e.byte - 1) : size_t(0));
        int line = 1, column = 1;
        for (size_t i = 0; i < end; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        result.errors.push_back(file + ": JSON syntax error at line " + std::to_string(line) + ", column " +
                                std::to_string(column) + ": " + SyntaxReason(e.what()));
        return result;
    } catch (const std::exception& e) {
        result.errors.push_back(file + ": " + e.what());
        return result;
    }
    // The one structural error that stops at once, as nothing below can run without the list. From
    // here on problems are collected, so a single load reports as many as it can.
    if (!root.is_object() || !root.contains("levels") || !root["levels"].is_array()) {
        result.errors.push_back(file + ": expected an object with a \"levels\" list");
        return result;
    }
    LevelSet set;
    for (auto it = root.begin(); it != root.end(); ++it) {
        const std::string& key = it.key();
        std::string why;
        // Both are handled after this loop, because chapters need the number of levels.
        if (key == "levels" || key == "chapters") continue;
        if (key == "title") why = ReadString(it.value(), key, &set.title);
        else if (key == "author") why = ReadString(it.value(), key, &set.author);
        else if (key == "notes") {
            if (!it.value().is_array()) why = "field \"notes\" must be a list of text lines";
            // Anything but an array is replaced by an empty one, so the loop is skipped and the
            // reason set above stands.
            for (const Json& n : it.value().is_array() ? it.value() : Json::array()) {
                if (!n.is_string()) {
                    why = "field \"notes\" must be a list of text lines";
                    break;
                }
                set.notes.push_back(n.get<std::string>());
            }
        } else why = "unknown field " + Quoted(key);
        if (!why.empty()) result.errors.push_back(file + ": " + why);
    }
    const Json& list = root["levels"];
    if (list.empty()) result.errors.push_back(file + ": the \"levels\" list is empty");
    if (root.contains("chapters")) {
        // Checked against the number of levels in the file, not those that parse, so a broken
        // level does not cause a second error about chapters.
        std::string why = ReadChapters(root["chapters"], list.size(), &set.chapters);
        if (!why.empty()) result.errors.push_back(file + ": " + why);
    }
    set.levels.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        Level level;
        // Levels are still read after an earlier error, to report their own problems; they are
        // just no longer stored.
        std::string why = ReadLevel(list[i], &level);
        if (!why.empty()) result.errors.push_back(file + ": level " + std::to_string(i + 1) + ": " + why);
        else if (result.errors.empty()) set.levels.push_back(std::move(level));
    }
    // The only place the set is handed over, which is what makes ok() mean that no error was
    // recorded.
    if (result.errors.empty()) result.set = std::move(set);
    return result;
}

std::string WriteLevelsJson(const LevelSet& set, std::vector<std::string>* errors) {
    // Reference for leaving fields out. The reader starts from the same defaults, so an omitted
    // field reads back unchanged; changing a default in Level therefore changes what files without
    // that field mean.
    const Level defaults;
    // Escapes text as JSON on one line and keeps non-ASCII characters as they are. The replace
    // handler substitutes invalid UTF-8, where the default handler would throw.
    auto str = [](const std::string& s) { return Json(s).dump(-1, ' ', false, Json::error_handler_t::replace); };
    std::string out = "{\n";
    if (!set.title.empty()) out += "  \"title\": " + str(set.title) + ",\n";
    if (!set.author.empty()) out += "  \"author\": " + str(set.author) + ",\n";
    if (!set.notes.empty()) {
        out += "  \"notes\": [";
        for (size_t i = 0; i < set.notes.size(); ++i) out += (i ? ",\n    " : "\n    ") + str(set.notes[i]);
        out += "\n  ],\n";
    }
    out += "  \"levels\": [";
    for (size_t i = 0; i < set.levels.size(); ++i) {
        const Level& level = set.levels[i];
        std::vector<std::string> rows;
        std::string why;
        if (!BoardRows(level.entities, &rows, &why)) {
            // BoardRows can fail after adding some rows, so these are dropped to write an empty
            // board and not part of one.
            rows.clear();
            if (errors) errors->push_back("level " + std::to_string(i + 1) + ": " + why);
        }
        // Fields are collected before being written, because which one comes last, and so takes no
        // comma, depends on the values.
        std::vector<std::string> fields;
        auto add = [&](std::string_view name, const std::string& value) {
            fields.push_back("      " + Quoted(name) + ": " + value);
        };
        if (!level.title.empty()) add("title", str(level.title));
        if (!level.author.empty()) add("author", str(level.author));
        if (!level.idea.empty()) add("idea", str(level.idea));
        // One row per line, so that the board can be read as a picture in the file.
        std::string board = "[";
        for (size_t r = 0; r < rows.size(); ++r) board += (r ? ",\n        " : "\n        ") + str(rows[r]);
        board += rows.empty() ? "]" : "\n      ]";
        add("board", board);
        if (level.showRateUs != defaults.showRateUs) add("showRateUs", level.showRateUs ? "true" : "false");
        if (level.rewardType != defaults.rewardType) add("rewardType", str(RewardTypeName(level.rewardType)));
        if (level.rewardData != defaults.rewardData) add("rewardData", std::to_string(level.rewardData));
        if (level.rewardSkinType != defaults.rewardSkinType)
            add("rewardSkinType", str(std::string(SkinTypeName(level.rewardSkinType))));
        if (level.rewardSkinIndex != defaults.rewardSkinIndex)
            add("rewardSkinIndex", std::to_string(level.rewardSkinIndex));
        if (level.doubleValue != defaults.doubleValue) add("doubleValue", level.doubleValue ? "true" : "false");
        // An exact comparison is enough, since FloatText writes a value that reads back as the
        // same float.
        if (level.distanceMultiplier != defaults.distanceMultiplier)
            add("distanceMultiplier", FloatText(level.distanceMultiplier));
        if (!level.comment.empty()) add("comment", str(level.comment));
        if (!level.solution.empty()) add("solution", str(level.solution));
        if (level.par != defaults.par) add("par", std::to_string(level.par));
        out += i ? ",\n    {\n" : "\n    {\n";
        // Three fields get two commas: the separator is left off when f + 1 reaches the size.
        for (size_t f = 0; f < fields.size(); ++f) out += fields[f] + (f + 1 < fields.size() ? ",\n" : "\n");
        out += "    }";
    }
    out += set.levels.empty() ? "]" : "\n  ]";
    if (!set.chapters.empty()) {
        out += ",\n  \"chapters\": [";
        for (size_t c = 0; c < set.chapters.size(); ++c) {
            const Chapter& ch = set.chapters[c];
            // The first index is not written; the reader derives it again by adding up the counts.
            // This relies on chapters being in order and without gaps.
            out += std::string(c ? "," : "") + "\n    {\"name\": " + str(ch.name) + ", \"boardSkin\": " + str(ch.boardSkin) +
                   ", \"levels\": " + std::to_string(ch.count) + "}";
        }
        out += "\n  ]";
    }
    out += "\n}\n";
    return out;
}

LevelFileFormat DetectLevelFormat(const std::filesystem::path& path, std::string_view text) {
    // The comparison is exact, so a name ending in ".JSON" is judged by its content instead.
    if (path.extension() == ".json") return LevelFileFormat::Json;
    size_t first = text.find_first_not_of(" \t\r\n");
    // A byte order mark is not whitespace to the search above, so it is stepped over here. The
    // brace must then follow it directly.
    if (first != std::string_view::npos && text.substr(first, 3) == "\xEF\xBB\xBF") first += 3;
    // Skipping the mark can put first at the end of the text, hence the size check before
    // indexing.
    if (first != std::string_view::npos && first < text.size() && text[first] == '{') return LevelFileFormat::Json;
    return LevelFileFormat::Text;
}

LoadResult LoadLevelFile(const std::filesystem::path& path) {
    std::string error;
    // The size limit is passed down so that an oversized file is refused by the reader, and its
    // message becomes the single error.
    std::optional<std::string> text = ReadTextFile(path, &error, kMaxLevelFileBytes);
    if (!text) {
        LoadResult result;
        result.errors.push_back(error);
        return result;
    }
    // The path as given by the caller labels the messages of both parsers.
    std::string name = path.string();
    if (DetectLevelFormat(path, *text) == LevelFileFormat::Json) return ParseLevelsJson(*text, name);
    return ParseTextLevels(*text, name);
}

}  // namespace sq
