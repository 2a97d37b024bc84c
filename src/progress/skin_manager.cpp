// Skins: unlocks, selections and the random purchase over the settings record.
#include "progress/skin_manager.h"

#include <algorithm>
#include <charconv>

#include "platform/base/log.h"
#include "platform/base/random.h"
#include "progress/coins_manager.h"
#include "progress/settings.h"

namespace sq {
namespace {

// Answers which skins are unlocked and selected, and changes that, by combining the skin list with
// index text and numbers in the shared settings record. Queries parse the comma lists into
// pointers into the skins vector, and IndexOf turns such pointers back into indices for storing.
// BuyRandomSkin chains the parts: check, pick a locked skin, pay, unlock, select. Some changes
// save at once and others stay in memory until the next save, so the order of calls decides what
// reaches the store.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Writes the form ParseCommaList reads: 0, 2, 5 becomes "0,2,5", and an empty list becomes an
// empty string.
std::string JoinIndices(const std::vector<int32_t>& indices) {
    std::string line;
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i) line += ',';
        line += std::to_string(indices[i]);
    }
    return line;
}

}  // namespace

// Cuts at each comma, trims the piece and converts it on its own, so one bad piece doesn't affect
// the rest: " 3,+4,x,5" gives 3, 4, 5.
std::vector<int32_t> ParseCommaList(std::string_view text) {
    std::vector<int32_t> out;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(',', start);
        std::string_view piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        while (!piece.empty() && IsSpace(piece.front())) piece.remove_prefix(1);
        while (!piece.empty() && IsSpace(piece.back())) piece.remove_suffix(1);
        // from_chars doesn't accept a leading plus, so one is removed here.
        if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
        int32_t value = 0;
        if (!piece.empty() && piece.front() != '+') {
            auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
            // The whole piece must be used up, which drops "12a"; a number too large for int32_t
            // sets ec and is dropped as well.
            if (ec == std::errc() && ptr == piece.data() + piece.size()) out.push_back(value);
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

void SkinManager::OnManagerCreated() {
    if (skins.empty()) skins = LoadDefaultSkins();
}

// Identity is by address, so a copy of a listed skin gives -1 even when its fields are equal.
// Adding to or replacing the skins vector can invalidate pointers handed out before.
int32_t SkinManager::IndexOf(const Skin* skin) const {
    if (!skin || skins.empty() || skin < skins.data() || skin >= skins.data() + skins.size()) return -1;
    return int32_t(skin - skins.data());
}

SkinManager::SkinList SkinManager::GetAllSkinsByType(SkinType type) const {
    SkinList out;
    for (const Skin& s : skins)
        if (s.type == type) out.push_back(&s);
    return out;
}

SkinManager::SkinList SkinManager::GetEnabledSkins() const {
    SkinList out;
    for (int32_t i : ParseCommaList(Settings::Instance().enabledSkins))
        if (i >= 0 && size_t(i) < skins.size()) out.push_back(&skins[size_t(i)]);
    return out;
}

SkinManager::SkinList SkinManager::GetEnabledSkinIndices(SkinType type) const {
    SkinList out;
    for (const Skin* s : GetEnabledSkins())
        if (s->type == type) out.push_back(s);
    return out;
}

SkinManager::SkinList SkinManager::GetDisabledSkins(SkinType type) const {
    SkinList enabled = GetEnabledSkinIndices(type);
    SkinList out;
    // Comparing pointers is enough because both lists point into the same skins vector.
    for (const Skin* s : GetAllSkinsByType(type))
        if (std::find(enabled.begin(), enabled.end(), s) == enabled.end()) out.push_back(s);
    return out;
}

std::vector<SkinType> SkinManager::GetEnabledSkinTypes() const {
    std::vector<SkinType> out;
    // Numbers are cast as they stand, unlike skin indices, which GetEnabledSkins checks against
    // the list.
    for (int32_t v : ParseCommaList(Settings::Instance().enabledSkinTypes)) out.push_back(SkinType(v));
    return out;
}

bool SkinManager::IsSkinTypeUnlocked(SkinType type) const {
    auto types = GetEnabledSkinTypes();
    return std::find(types.begin(), types.end(), type) != types.end();
}

bool SkinManager::IsSkinEnabled(const Skin* skin) const {
    auto enabled = GetEnabledSkins();
    return skin && std::find(enabled.begin(), enabled.end(), skin) != enabled.end();
}

void SkinManager::EnableSkin(const Skin* skin) {
    if (IndexOf(skin) < 0) return;
    SkinList enabled = GetEnabledSkins();
    // Removing before appending moves a skin that is already unlocked to the end: enabling 1 in
    // "0,1,2" stores "0,2,1".
    if (auto it = std::find(enabled.begin(), enabled.end(), skin); it != enabled.end()) enabled.erase(it);
    enabled.push_back(skin);
    std::vector<int32_t> indices;
    for (const Skin* s : enabled) indices.push_back(IndexOf(s));
    Settings& settings = Settings::Instance();
    settings.enabledSkins = JoinIndices(indices);
    settings.Save();
}

const Skin* SkinManager::GetRandomSkin(SkinType type) const {
    SkinList locked = GetDisabledSkins(type);
    // Tested first so that Range is given at least one candidate.
    if (locked.empty()) return nullptr;
    return locked[size_t(Random::Shared().Range(0, int32_t(locked.size())))];
}

const Skin* SkinManager::GetActiveSkin(SkinType type) const {
    const int32_t t = int32_t(type);
    if (t < 0 || t >= kSkinTypeCount) return nullptr;
    const int32_t idx = Settings::Instance().activeIndex[size_t(t)];
    // The type is checked as well as the range, since an index can point at another type's skin.
    // The fallback below doesn't correct the stored index.
    if (idx >= 0 && size_t(idx) < skins.size() && skins[size_t(idx)].type == type) return &skins[size_t(idx)];
    for (const Skin& s : skins)
        if (s.type == type) return &s;
    return nullptr;
}

const Skin* SkinManager::BackdropSkin(std::string_view chapterBoardSkin) const {
    const Skin* chosen = GetActiveSkin(SkinType::Boards);
    // The enum value doubles as the list position of the default Boards skin. GetActiveSkin's
    // fallback also lands there in a loaded list, so a bad stored index counts as no choice by the
    // player.
    if (chosen && IndexOf(chosen) != int32_t(SkinType::Boards)) return chosen;
    if (chapterBoardSkin.empty()) return nullptr;
    for (const Skin& s : skins)
        if (s.type == SkinType::Boards && s.title == chapterBoardSkin) return &s;
    return nullptr;
}

void SkinManager::SetActiveSkin(SkinType type, int32_t idx) {
    const int32_t t = int32_t(type);
    if (t < 0 || t >= kSkinTypeCount || idx < 0 || size_t(idx) >= skins.size()) return;
    // The skin's own type isn't compared with the slot; a mismatch is handled when GetActiveSkin
    // reads it.
    Settings::Instance().activeIndex[size_t(t)] = idx;
}

// Returns the raw stored number without the fallback, so it can differ from the position of
// ActiveTileSkin().
int32_t SkinManager::ActiveTileIndex() const { return Settings::Instance().activeIndex[0]; }

void SkinManager::SetActiveTileIndex(int32_t idx) {
    if (idx < 0 || size_t(idx) >= skins.size()) return;
    Settings& settings = Settings::Instance();
    settings.activeIndex[0] = idx;
    // Saves the whole record, including selections SetActiveSkin left in memory.
    settings.Save();
}

SkinPurchaseResult SkinManager::BuyRandomSkin(SkinType type, int32_t price) {
    if (!IsSkinTypeUnlocked(type)) return {SkinPurchase::TypeLocked, nullptr};
    if (GetDisabledSkins(type).empty()) return {SkinPurchase::AllUnlocked, nullptr};
    // A negative price is refused explicitly, because a balance of zero or more would pass the
    // comparison.
    if (price < 0 || CoinsManager::StoredBalance() < price) return {SkinPurchase::NotEnoughCoins, nullptr};
    CoinsManager* coins = CoinsManager::Instance();
    if (!coins) {
        Log::Error("Can't buy a skin: no coins manager");
        return {SkinPurchase::NotEnoughCoins, nullptr};
    }
    // Picked before paying. The AllUnlocked check above means there is a locked skin to pick, so
    // coins aren't spent without one.
    const Skin* skin = GetRandomSkin(type);
    // Paying comes before unlocking, so a refused payment leaves the unlocks and the selection
    // unchanged.
    if (!coins->RemoveCoins(price)) return {SkinPurchase::NotEnoughCoins, nullptr};
    EnableSkin(skin);
    SetActiveSkin(type, IndexOf(skin));
    return {SkinPurchase::Bought, skin};
}

}  // namespace sq
