// Skins: which are unlocked, which skin types are unlocked and which skin is selected per type. All of that
// lives in the settings record; every query parses it again, so changes made there are seen at once.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/managers/singleton_component.h"
#include "progress/skin_data.h"

namespace sq {

// Decimal integers separated by ","; pieces that don't parse are skipped, order and duplicates kept.
std::vector<int32_t> ParseCommaList(std::string_view text);

enum class SkinPurchase : int32_t { Bought = 0, TypeLocked = 1, AllUnlocked = 2, NotEnoughCoins = 3 };

struct SkinPurchaseResult {
    SkinPurchase outcome = SkinPurchase::TypeLocked;
    const Skin* skin = nullptr;  // the skin bought
};

class SkinManager : public SingletonComponent<SkinManager> {
public:
    static constexpr const char* kTypeName = "SkinManager";

    // Every skin; a skin's index here is its identity in stored progress. Left empty by the designer, it is
    // filled from the shipped skins file when the manager is created.
    std::vector<Skin> skins;

    using SkinList = std::vector<const Skin*>;

    SkinList GetAllSkinsByType(SkinType type) const;
    SkinList GetEnabledSkins() const;  // stored order; indices outside the list are skipped
    SkinList GetEnabledSkinIndices(SkinType type) const;  // enabled skins of the type (skins, despite the name)
    SkinList GetDisabledSkins(SkinType type) const;       // locked skins of the type, in list order
    std::vector<SkinType> GetEnabledSkinTypes() const;
    bool IsSkinTypeUnlocked(SkinType type) const;
    bool IsSkinEnabled(const Skin* skin) const;

    // Unlocks (or moves to the newest unlock) and saves the record. A skin not in the list is ignored.
    void EnableSkin(const Skin* skin);

    // A uniformly chosen locked skin of the type, or null when every skin of it is unlocked.
    const Skin* GetRandomSkin(SkinType type) const;

    // The selected skin of the type. A stored index outside the list, or naming a skin of another type,
    // gives the first skin of the type instead; null only when the list holds no skin of the type.
    const Skin* GetActiveSkin(SkinType type) const;
    // Selects by list index without saving; an index outside the list is ignored.
    void SetActiveSkin(SkinType type, int32_t idx);

    // The backdrop behind a board of a chapter whose board skin has this title (empty: none): the player's own
    // Boards selection once they picked one (anything but the fresh-install selection, list entry 2), else the
    // chapter's skin; null when neither applies, and the tile skin's colours stay.
    const Skin* BackdropSkin(std::string_view chapterBoardSkin) const;

    int32_t ActiveTileIndex() const;
    void SetActiveTileIndex(int32_t idx);  // saves at once; an index outside the list is ignored
    const Skin* ActiveTileSkin() const { return GetActiveSkin(SkinType::Tiles); }

    // Position of the skin in the list, -1 when it is not one of ours.
    int32_t IndexOf(const Skin* skin) const;

    // The skins screen's purchase in one step: refuses (changing nothing) when the type is locked, has no
    // locked skin or the balance is below price; otherwise spends price once, unlocks a random locked skin
    // and selects it (the selection is stored with the next save, as SetActiveSkin does).
    SkinPurchaseResult BuyRandomSkin(SkinType type, int32_t price);

protected:
    void OnManagerCreated() override;
};

}  // namespace sq
