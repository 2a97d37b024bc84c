// The skins screen "Panel-Skins": one page per skin type, each a grid of cells, one per skin of the type. The
// player selects an unlocked skin, buys a random locked skin of the page for coins, or watches a video for coins.
//
// A cell is mapped to its skin through the page's skin list, never by its position: the shipped list does not keep
// the tile skins at its front, so a cell's position is not a list index.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/skin_type.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/object_template.h"
#include "platform/ui/ui_atlas.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_label.h"
#include "progress/skin_data.h"
#include "ui/widgets/ui_pager.h"

namespace sq {

class PanelSkins;

// One grid cell: locked or unlocked, selected or not.
class SkinSlot : public Behaviour {
public:
    // Designer-set.
    Handle<UIImage> image;            // background
    Handle<UIButton> button;
    Handle<SceneObject> selected;     // selection marker
    Handle<UIImage> imageProduct;     // shown on unlocked cells
    Handle<SceneObject> lockedMark;   // shown on locked cells that hold a skin
    const Sprite* spriteActive = nullptr;
    const Sprite* spriteInactive = nullptr;
    Rgba colorActive{1, 1, 1, 1};     // our sprites are white and tinted
    Rgba colorInactive{1, 1, 1, 1};
    int32_t index = 0;  // position on the page, from 0
    Handle<PanelSkins> panel;

    void UpdateState(bool active, bool selected);
    // Colours the product picture after the skin it stands for.
    void ShowSkin(const Skin& skin);
    void OnActiveSkinClicked();
    void OnInactiveSkinCLicked();
    // A short grow-in, for the cell a purchase just unlocked.
    void Pop();

    bool isActive() const { return _active; }
    bool isSelected() const;

    void OnCreated() override;

private:
    void OnClick();
    bool _active = false;
    bool _hasSkin = false;
};

class PanelSkins : public Behaviour {
public:
    static constexpr const char* kTextTypeLocked = "Progress through the game\nto unlock this customization";
    static constexpr const char* kTextAllUnlocked = "Seems you unlocked all skins";
    static constexpr const char* kTextNoCoins = "You don't have enogh coins";

    using SkinList = std::vector<const Skin*>;

    // Designer-set.
    ObjectTemplate skinTemplate;  // one cell, carrying a SkinSlot
    Handle<SceneObject> skinsParent;
    Handle<UIPager> pager;
    Handle<UISwitcher> switcher;  // view 0 the grid, view 1 the locked-type notice
    Handle<UIButton> buttonUnlock;
    Handle<UILabel> textPrice;    // shows priceUnlockRandom, may be absent
    Handle<UILabel> textReward;   // shows rewardWatchAdd, may be absent

    std::vector<Handle<SkinSlot>> slots;  // the current page's cells by position
    std::map<SkinType, SkinList> _skins;
    std::map<int32_t, SkinType> _pagerValueToSkinType;

    SkinType getSkinTypeForPage(int32_t page) const;
    int32_t currentPage() const;
    void OnPageChanged(int32_t page);
    // Builds the grid for the items: whole rows of three, at least three rows; cells past the items are empty.
    void SetupWithItems(const SkinList& items, const std::function<bool(const Skin*)>& isEnabled,
                        const Skin* selectedItem);
    void OnUnlockRandom();
    void OnGet300();
    void showGet300RV();

    // The skin a cell of the current page stands for, or null.
    const Skin* SkinAt(int32_t cell) const;
    // Position of the skin on its type's page, or -1.
    int32_t PositionOf(SkinType type, const Skin* skin) const;
    // Selects the skin of a cell of the current page (stored at once).
    void SelectCell(SkinSlot& slot);
    // The text of the last refusal shown, for tests and tools.
    const std::string& lastMessage() const { return _lastMessage; }

    void OnActivated() override;

    // The screen as the game's scenes lay it out, under parent (the panels' canvas), inactive.
    static PanelSkins* Build(SceneObject& parent);

private:
    void ShowMessage(const char* text);
    SkinSlot* SlotAt(int32_t position) const;
    SkinType _shownType = SkinType::Tiles;
    std::string _lastMessage;
};

}  // namespace sq
