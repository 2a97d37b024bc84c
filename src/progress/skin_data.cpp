// Skin loader: the skins file is a JSON object {"skins": [ ... ]}, one object per skin, in list order.
#include "progress/skin_data.h"

#include <cstdio>
#include <initializer_list>

#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace sq {
namespace {

// Turns the skins file into a checked list of Skin records and converts colours to and from hex
// text. LoadDefaultSkins reads the file through LoadSkinsFile and ParseSkins, which hands each
// array entry to ReadSkin; when that fails it logs the reason and returns the built-in list.
// Inside the parser, problems travel as a thrown SkinError, which ParseSkins turns into an empty
// result and an error line. List order matters throughout, since the first three entries must
// match the skin types in order.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Thrown only inside this file and caught by ParseSkins: carries one finished error line.
struct SkinError {
    std::string what;
};

// Wraps one JSON object together with the text that locates it, so each failure message says where
// it happened. It holds a reference, so the parsed document must outlive the reader.
class SkinReader {
public:
    SkinReader(const Json& j, std::string where) : j_(j), where_(std::move(where)) {}

    // Being noreturn lets ReadType end in a call to it without a return value.
    [[noreturn]] void Fail(const std::string& what) const { throw SkinError{where_ + ": " + what}; }

    // Rejects misspelt keys. Without this, an optional "lightColour" would go unnoticed and the
    // skin would keep its white default.
    void OnlyKeys(std::initializer_list<const char*> keys) const {
        for (auto it = j_.begin(); it != j_.end(); ++it) {
            bool known = false;
            for (const char* k : keys) known = known || it.key() == k;
            if (!known) Fail("unknown member \"" + it.key() + "\"");
        }
    }
    bool Has(const char* key) const { return j_.contains(key); }

    // An optional text may be absent, which gives an empty string, but once present it must be a
    // non-empty string.
    std::string Text(const char* key, bool required) const {
        auto it = j_.find(key);
        if (it == j_.end()) {
            if (required) Fail(std::string("\"") + key + "\" is missing");
            return {};
        }
        if (!it->is_string() || it->get<std::string>().empty())
            Fail(std::string("\"") + key + "\" must be a non-empty string");
        return it->get<std::string>();
    }

    // An absent optional colour leaves out as it was, which for a new Skin is opaque white. A null
    // counts as present and fails.
    void Color(const char* key, Rgba& out, bool required) const {
        auto it = j_.find(key);
        if (it == j_.end()) {
            if (required) Fail(std::string("\"") + key + "\" is missing");
            return;
        }
        // Values that aren't strings become nullopt too, so a number and a malformed string share
        // one message that shows the offending value.
        std::optional<Rgba> c = it->is_string() ? ParseHexColor(it->get<std::string>()) : std::nullopt;
        if (!c) Fail(std::string("\"") + key + "\" is " + it->dump() + ", not a colour (\"#RRGGBB\" or \"#RRGGBBAA\")");
        out = *c;
    }

    // Call Has first: at() throws the JSON library's own exception for an absent key, and
    // ParseSkins catches only SkinError.
    SkinReader Group(const char* key) const {
        const Json& g = j_.at(key);
        if (!g.is_object()) Fail(std::string("\"") + key + "\" must be an object");
        // The location grows with each level, so an error inside a group names both the skin and
        // the group.
        return SkinReader(g, where_ + " " + key);
    }

private:
    const Json& j_;
    std::string where_;
};

// An absent type means Tiles. A present one must match a type name exactly, including case; a
// number or an unknown name falls through to Fail.
SkinType ReadType(const Json& entry, const SkinReader& r) {
    auto it = entry.find("type");
    if (it == entry.end()) return SkinType::Tiles;
    if (it->is_string()) {
        for (int32_t t = 0; t < kSkinTypeCount; ++t)
            if (SkinTypeName(SkinType(t)) == it->get<std::string>()) return SkinType(t);
    }
    r.Fail("\"type\" is " + it->dump() + ", expected \"Tiles\", \"Jellies\" or \"Boards\"");
}

Skin ReadSkin(const Json& entry, const std::string& where) {
    if (!entry.is_object()) throw SkinError{where + ": must be an object"};
    // The title is looked up before it is validated so that even early errors can show it: entry 4
    // titled "Mint" is reported as skin 4 ("Mint").
    std::string label = where;
    if (auto t = entry.find("title"); t != entry.end() && t->is_string()) label += " (\"" + t->get<std::string>() + "\")";
    SkinReader r(entry, label);
    r.OnlyKeys({"title", "type", "backgroundColor", "lightColor", "templates", "tile", "jelly", "board"});

    Skin s;
    s.title = r.Text("title", true);
    s.type = ReadType(entry, r);
    r.Color("backgroundColor", s.backgroundColor, false);
    r.Color("lightColor", s.lightColor, false);

    // The four groups below follow one rule: a group that is present is checked in full whatever
    // the skin's type, but it is required only for the types that need it. A Jellies skin without
    // "tile" therefore keeps white tile colours.
    const bool tiles = s.type == SkinType::Tiles;
    if (r.Has("templates")) {
        SkinReader t = r.Group("templates");
        t.OnlyKeys({"player", "obstacle", "tile", "goal"});
        s.playerTemplate = t.Text("player", true);
        s.obstacleTemplate = t.Text("obstacle", true);
        s.tileTemplate = t.Text("tile", true);
        s.goalTemplate = t.Text("goal", true);
    } else if (tiles) {
        r.Fail("a Tiles skin needs \"templates\" (player, obstacle, tile, goal)");
    }
    if (r.Has("tile")) {
        SkinReader t = r.Group("tile");
        t.OnlyKeys({"foreground", "background", "body", "body2"});
        t.Color("foreground", s.tile.foreground, true);
        t.Color("background", s.tile.background, true);
        t.Color("body", s.tile.body, true);
        t.Color("body2", s.tile.body2, true);
    } else if (tiles) {
        r.Fail("a Tiles skin needs \"tile\" colours (foreground, background, body, body2)");
    }
    // Optional for a Tiles skin, which may carry these colours for its player and obstacle; left
    // out, they stay white.
    if (r.Has("jelly")) {
        SkinReader t = r.Group("jelly");
        t.OnlyKeys({"player", "obstacle", "fresnel"});
        t.Color("player", s.jelly.player, true);
        t.Color("obstacle", s.jelly.obstacle, true);
        t.Color("fresnel", s.jelly.fresnel, true);
    } else if (s.type == SkinType::Jellies) {
        r.Fail("a Jellies skin needs \"jelly\" colours (player, obstacle, fresnel)");
    }
    if (r.Has("board")) {
        SkinReader t = r.Group("board");
        t.OnlyKeys({"gradientTop", "gradientBottom"});
        t.Color("gradientTop", s.board.gradientTop, true);
        t.Color("gradientBottom", s.board.gradientBottom, true);
    } else if (s.type == SkinType::Boards) {
        r.Fail("a Boards skin needs \"board\" colours (gradientTop, gradientBottom)");
    }
    return s;
}

}  // namespace

std::optional<Rgba> ParseHexColor(std::string_view text) {
    // Only the full forms have these lengths, so the short "#FFF" is refused. The check also keeps
    // the indexing below in bounds.
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    // Alpha starts at 1, so a six-digit colour comes out opaque.
    float c[4] = {1, 1, 1, 1};
    // Runs three times for 7 characters and four times for 9. In "#FF8000" the second pass reads 8
    // and 0, giving 128 / 255, about 0.502.
    for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        int hi = HexDigit(text[1 + 2 * i]), lo = HexDigit(text[2 + 2 * i]);
        if (hi < 0 || lo < 0) return std::nullopt;
        c[i] = float(hi * 16 + lo) / 255.0f;
    }
    return Rgba{c[0], c[1], c[2], c[3]};
}

// Clamps each channel and rounds to the nearest byte, so a colour read by ParseHexColor comes back
// with the same bytes; letters come out in upper case.
std::string ToHexColor(Rgba color) {
    auto byte = [](float v) { return int(Clamp01(v) * 255.0f + 0.5f); };
    char buf[16];
    // Opacity is judged after rounding: an alpha of 0.999 becomes 255 and gives the short form.
    if (byte(color.a) == 255)
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X", byte(color.r), byte(color.g), byte(color.b));
    else
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", byte(color.r), byte(color.g), byte(color.b), byte(color.a));
    return buf;
}

std::optional<std::vector<Skin>> ParseSkins(std::string_view text, std::string_view fileName, std::string* error) {
    const std::string file(fileName);
    auto fail = [&](const std::string& line) -> std::optional<std::vector<Skin>> {
        if (error) *error = line;
        return std::nullopt;
    };
    std::string parseError;
    std::optional<Json> j = ParseJson(text, &parseError);
    if (!j) return fail(file + ": not valid JSON (" + parseError + ")");
    // The order matters: contains() must come before the [] lookup, which on this non-const object
    // would insert a missing key.
    if (!j->is_object() || !j->contains("skins") || !(*j)["skins"].is_array())
        return fail(file + ": expected an object with a \"skins\" array");

    std::vector<Skin> skins;
    // One bad entry discards the whole list. Skipping it would shift the indices of the skins
    // after it.
    try {
        const Json& list = (*j)["skins"];
        for (size_t i = 0; i < list.size(); ++i)
            skins.push_back(ReadSkin(list[i], file + ": skin " + std::to_string(i)));
    } catch (const SkinError& e) {
        return fail(e.what);
    }
    // A fresh install unlocks entries 0, 1 and 2 and selects them as the Tiles, Jellies and Boards skins.
    for (int32_t t = 0; t < kSkinTypeCount; ++t) {
        // The size test comes first so a short list is reported, not indexed: with two skins the
        // loop fails at entry 2.
        if (size_t(t) >= skins.size() || skins[t].type != SkinType(t))
            return fail(file + ": skin " + std::to_string(t) + " must be a " + std::string(SkinTypeName(SkinType(t))) +
                        " skin (entries 0, 1, 2 are the fresh-install Tiles, Jellies and Boards selections)");
    }
    return skins;
}

std::optional<std::vector<Skin>> LoadSkinsFile(const std::filesystem::path& path, std::string* error) {
    std::optional<std::string> text = ReadTextFile(path, error);
    if (!text) return std::nullopt;
    // The full path serves as the file name in parse errors.
    return ParseSkins(*text, path.string(), error);
}

// Built directly without ParseSkins, so it has to keep the same rule by hand: entries 0, 1 and 2
// are Tiles, Jellies and Boards. Colours stay at their white defaults.
std::vector<Skin> FallbackSkins() {
    std::vector<Skin> skins(3);
    skins[0].title = "Plain";
    skins[0].type = SkinType::Tiles;
    skins[0].playerTemplate = "Player";
    skins[0].obstacleTemplate = "Obstacle";
    skins[0].tileTemplate = "Tile";
    skins[0].goalTemplate = "Goal";
    skins[1].title = "Plain";
    skins[1].type = SkinType::Jellies;
    skins[2].title = "Plain";
    skins[2].type = SkinType::Boards;
    return skins;
}

std::vector<Skin> LoadDefaultSkins() {
    std::string error;
    if (auto skins = LoadSkinsFile(AssetPath("skins/skins.json"), &error)) return std::move(*skins);
    // Callers therefore get at least one skin of each type even when the file can't be used.
    Log::Error(error + "; using plain built-in skins");
    return FallbackSkins();
}

}  // namespace sq
