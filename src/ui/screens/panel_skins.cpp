// The skins screen: pages, cells, selecting, the random purchase, the coin video, and its look.
#include "ui/screens/panel_skins.h"

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"
#include "platform/engine/engine.h"
#include "platform/ui/panel_animator.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_system.h"
#include "progress/coins_manager.h"
#include "progress/settings.h"
#include "progress/skin_manager.h"
#include "services/ad_manager.h"
#include "ui/panel_manager.h"
#include "ui/panel_message.h"
#include "ui/widgets/small_widgets.h"

namespace sq {

// ---- SkinSlot ----

void SkinSlot::OnCreated() {
    // The button handle has to be wired by the time this runs, or the cell would not react to
    // taps; BuildCell sets it at its end.
    if (UIButton* b = button.Get()) b->onClick.Add(this, &SkinSlot::OnClick);
}

// The cell template's wiring: unlocked cells select, locked ones do nothing.
void SkinSlot::OnClick() {
    if (_active) OnActiveSkinClicked();
    else OnInactiveSkinCLicked();
}

// The marker's own switch is the selection state. There is no separate flag, so hiding the marker
// is what deselects a cell.
bool SkinSlot::isSelected() const {
    SceneObject* s = selected.Get();
    return s && s->activeSelf();
}

// Here active means unlocked. On a new cell this runs before ShowSkin, while _hasSkin is still
// false, so a locked skin first gets the look of a filler and ShowSkin corrects it.
void SkinSlot::UpdateState(bool active, bool isSelectedNow) {
    _active = active;
    if (UIImage* bg = image.Get()) {
        const Sprite* sprite = active ? spriteActive : spriteInactive;
        if (sprite) bg->SetSprite(sprite);
        bg->color = active ? colorActive : colorInactive;
        // Fillers stay in the background: half way to the card's cream.
        if (!active && !_hasSkin) bg->color = {(colorInactive.r + 1) * 0.5f, (colorInactive.g + 0.97f) * 0.5f,
                                               (colorInactive.b + 0.96f) * 0.5f, colorInactive.a};
    }
    if (UIImage* product = imageProduct.Get()) product->object().SetActive(active);
    // The marker needs both conditions, so a locked cell does not show as selected even if the
    // caller says it is.
    if (SceneObject* s = selected.Get()) s->SetActive(active && isSelectedNow);
    if (SceneObject* l = lockedMark.Get()) l->SetActive(!active && _hasSkin);
    if (UIButton* b = button.Get()) {
        const SkinManager* skins = SkinManager::Instance();
        // Goes by the index and not by active, so a locked cell can stay pressable and OnClick
        // decides what the tap does.
        b->interactable = skins && index < int32_t(skins->skins.size());
    }
}

namespace {

// Further from white: the colour's distance from white grows by the factor 1 + amount * 3.
Rgba Deepen(Rgba c, float amount) {
    // With amount 0.3 the factor is 1.9: a channel of 0.8 becomes 1 - 0.2 * 1.9 = 0.62, and 0.2
    // would give -0.52 and is clamped to 0. White stays white, since its distance is 0.
    auto d = [amount](float v) { return std::clamp(1 - (1 - v) * (1 + amount * 3), 0.0f, 1.0f); };
    return {d(c.r), d(c.g), d(c.b), c.a};
}

}  // namespace

// Called after UpdateState and only for cells that stand for a skin. It needs _active from there,
// and sets _hasSkin for later UpdateState calls.
void SkinSlot::ShowSkin(const Skin& skin) {
    _hasSkin = true;
    // White stays in place for a type that the switch does not handle.
    Rgba base{1, 1, 1, 1}, dot{1, 1, 1, 1};
    switch (skin.type) {
        case SkinType::Tiles:
            base = skin.tile.body;
            dot = skin.jelly.player;
            break;
        case SkinType::Jellies:
            base = skin.jelly.obstacle;
            dot = skin.jelly.player;
            break;
        case SkinType::Boards:
            // The backdrop's pastels, deepened so the thumbnail reads as a colour and not as an empty cell.
            base = Deepen(skin.board.gradientBottom, 0.3f);
            dot = Deepen(skin.board.gradientTop, 0.15f);
            break;
    }
    if (UIImage* product = imageProduct.Get()) {
        product->color = base;
        // Found by name, so the name must match the child that BuildCell creates; without it only
        // the base colour is shown.
        if (SceneObject* d = product->object().FindChild("Dot"))
            if (UIImage* img = d->GetBehaviour<UIImage>()) img->color = dot;
    }
    if (SceneObject* l = lockedMark.Get()) l->SetActive(!_active);
    // Takes back the filler blend that UpdateState gave this locked cell while _hasSkin was false.
    if (UIImage* bg = image.Get(); bg && !_active) bg->color = colorInactive;
}

void SkinSlot::OnActiveSkinClicked() {
    if (PanelSkins* p = panel.Get()) p->SelectCell(*this);
}

void SkinSlot::OnInactiveSkinCLicked() {}

void SkinSlot::Pop() {
    // The tween callback holds a handle and not the object, because a page change can destroy the
    // cell while the animation runs.
    Handle<SceneObject> self(&object());
    StartTask(PlayTween({0.6f, 1.0f, 0.45f, Ease::OutBack, 0}, true, [self](float s) {
        if (SceneObject* o = self.Get()) o->SetLocalScale({s, s, 1});
    }));
}

// ---- PanelSkins ----

SkinType PanelSkins::getSkinTypeForPage(int32_t page) const {
    // A page missing from the map, as before the first OnActivated, counts as Tiles.
    auto it = _pagerValueToSkinType.find(page);
    return it == _pagerValueToSkinType.end() ? SkinType::Tiles : it->second;
}

// Without a pager the screen stays on page 0, the one OnActivated then fills directly.
int32_t PanelSkins::currentPage() const {
    const UIPager* p = pager.Get();
    return p ? p->selected : 0;
}

// Starts from empty lists at each opening. Only the titles and the page map are complete
// afterwards; the skins of a type are fetched when OnPageChanged shows its page.
void PanelSkins::OnActivated() {
    _skins.clear();
    _pagerValueToSkinType.clear();
    std::vector<std::string> titles;
    // The page number is the enum's numeric value, so this relies on SkinType running from 0 to
    // kSkinTypeCount - 1 without gaps.
    for (int32_t v = 0; v < kSkinTypeCount; ++v) {
        const SkinType type = SkinType(v);
        _pagerValueToSkinType[v] = type;
        _skins[type] = {};
        titles.emplace_back(SkinTypeName(type));
    }
    if (CoinsManager* coins = CoinsManager::Instance()) {
        if (UILabel* l = textPrice.Get()) l->SetText(std::to_string(coins->priceUnlockRandom));
        if (UILabel* l = textReward.Get()) l->SetText("+" + std::to_string(coins->rewardWatchAdd));
    }
    if (UIPager* p = pager.Get()) p->Setup(titles, 0, [this](int32_t page) { OnPageChanged(page); });
    else OnPageChanged(0);
}

// A locked type turns to the notice and returns early, leaving _shownType and the cells as they
// were. The pager's page and _shownType can therefore differ, and code that touches cells has to
// go by _shownType.
void PanelSkins::OnPageChanged(int32_t page) {
    const SkinType type = getSkinTypeForPage(page);
    SkinManager* skins = SkinManager::Instance();
    if (!skins) return;
    if (!skins->IsSkinTypeUnlocked(type)) {
        if (UISwitcher* s = switcher.Get()) s->SetView(1, false);
        return;
    }
    if (UISwitcher* s = switcher.Get()) s->SetView(0, false);
    // Set together with the list and the cells below: SkinAt reads a cell's index against the list
    // of _shownType, so a mismatch would select a skin of another type.
    _shownType = type;
    _skins[type] = skins->GetAllSkinsByType(type);
    SetupWithItems(_skins[type], [skins](const Skin* s) { return skins->IsSkinEnabled(s); }, skins->GetActiveSkin(type));
    const SkinList& items = _skins[type];
    // A second pass, because SetupWithItems passes on only whether a skin is unlocked and
    // selected, not its colours. Both sizes are checked, as building may stop early and leave
    // fewer slots than skins.
    for (size_t i = 0; i < items.size() && i < slots.size(); ++i)
        if (SkinSlot* slot = slots[i].Get()) slot->ShowSkin(*items[i]);
}

// Replaces the cells of the grid: one for each item in list order, then fillers. Cell i stands for
// items[i], which is what lets SkinAt and PositionOf translate between the two.
void PanelSkins::SetupWithItems(const SkinList& items, const std::function<bool(const Skin*)>& isEnabled,
                                const Skin* selectedItem) {
    const int32_t n = int32_t(items.size());
    // Rounds up to full rows of three, with three rows at least: 10 skins give (10 + 2) / 3 * 3 =
    // 12 cells, 7 give 9, and an empty list still gives 9 fillers.
    const int32_t count = std::max(9, (n + 2) / 3 * 3);
    SceneObject* parent = skinsParent.Get();
    // Checked before anything is removed, so without a parent or a template the existing cells
    // stay.
    if (!parent || !skinTemplate) return;
    // The old cells go: keeping them switched off would grow the tree with every page change.
    const std::vector<SceneObject*> old = parent->children();  // destroying unlinks them
    for (SceneObject* child : old)
        if (child->IsAlive()) {
            // Switched off first, so an old cell does not show among the new ones should its
            // destruction take effect later.
            child->SetActive(false);
            child->Destroy();
        }
    // The new cells must start at position 0 again, since a slot's position in this list and its
    // index are the same number.
    slots.clear();
    for (int32_t i = 0; i < count; ++i) {
        SceneObject* cell = engine().Instantiate(skinTemplate, parent);
        SkinSlot* slot = cell ? cell->GetBehaviour<SkinSlot>() : nullptr;
        if (!slot) {
            Log::Error("Skins screen: the cell template has no SkinSlot");
            // Leaves slots shorter than the item list; SlotAt and the loop in OnPageChanged check
            // the size for that case.
            return;
        }
        slots.emplace_back(slot);
        slot->index = i;
        // The way back for a tap: an unlocked cell calls SelectCell through this handle.
        slot->panel = Handle<PanelSkins>(this);
        if (i < n) {
            // Selection is a pointer comparison, so selectedItem has to be the same object as the
            // list's entry and not an equal copy.
            slot->UpdateState(isEnabled(items[size_t(i)]), items[size_t(i)] == selectedItem);
        } else {
            slot->UpdateState(false, false);
            // UpdateState judges by index alone and could leave a filler interactable, so its
            // button is turned off here.
            if (UIButton* b = slot->button.Get()) b->SetEnabled(false);
        }
    }
}

// Accepts a position outside the grid, including the -1 of PositionOf, and answers null, so the
// two calls can be chained with one check at the end.
SkinSlot* PanelSkins::SlotAt(int32_t position) const {
    if (position < 0 || size_t(position) >= slots.size()) return nullptr;
    return slots[size_t(position)].Get();
}

// Uses _shownType and not the pager's page, because the cells still belong to the earlier type
// while the notice for a locked one is up. A filler's index lies past the list and gives null.
const Skin* PanelSkins::SkinAt(int32_t cell) const {
    auto it = _skins.find(_shownType);
    if (it == _skins.end() || cell < 0 || size_t(cell) >= it->second.size()) return nullptr;
    return it->second[size_t(cell)];
}

// The result is a position in the type's own list and so also a cell number, but only while that
// type is the one shown.
int32_t PanelSkins::PositionOf(SkinType type, const Skin* skin) const {
    auto it = _skins.find(type);
    if (it == _skins.end() || !skin) return -1;
    auto pos = std::find(it->second.begin(), it->second.end(), skin);
    return pos == it->second.end() ? -1 : int32_t(pos - it->second.begin());
}

void PanelSkins::SelectCell(SkinSlot& slot) {
    SkinManager* skins = SkinManager::Instance();
    const Skin* skin = SkinAt(slot.index);
    // Fillers have no skin and locked skins are not enabled; both end here with the old selection
    // untouched.
    if (!skins || !skin || !skins->IsSkinEnabled(skin)) return;
    const SkinType type = _shownType;
    // The old cell has to be looked up before the manager is told of the change, because
    // afterwards GetActiveSkin would name the new skin and the old marker would stay on.
    if (SkinSlot* old = SlotAt(PositionOf(type, skins->GetActiveSkin(type))))
        if (SceneObject* marker = old->selected.Get()) marker->SetActive(false);
    // The manager's own index, asked for because the cell number counts only within the shown
    // type's list.
    const int32_t listIndex = skins->IndexOf(skin);
    if (type == SkinType::Tiles) {
        skins->SetActiveTileIndex(listIndex);
    } else {
        skins->SetActiveSkin(type, listIndex);
        Settings::Instance().Save();
    }
    // Also covers a tap on the cell that was already selected: its marker was switched off above
    // and comes back here.
    slot.UpdateState(true, true);
}

void PanelSkins::ShowMessage(const char* text) {
    // Kept before the box is looked up, so it is recorded even when no box can be shown.
    _lastMessage = text;
    PanelManager* panels = PanelManager::Instance();
    PanelMessage* box = panels ? panels->showPanel<PanelMessage>(PanelManager::kPanelMessage) : nullptr;
    if (!box) {
        Log::Error(std::string("Skins screen: no message box for \"") + text + "\"");
        return;
    }
    if (UILabel* l = box->textMessage.Get()) l->SetText(text);
    // Leads back to the skins screen once the box is hidden. It captures nothing and looks the
    // manager up again, so it does not depend on this panel still existing.
    box->SetOnHiddenCallback([] {
        if (PanelManager* pm = PanelManager::Instance()) pm->showPanel(PanelManager::kPanelSkins);
    });
}

void PanelSkins::OnUnlockRandom() {
    SkinManager* skins = SkinManager::Instance();
    CoinsManager* coins = CoinsManager::Instance();
    if (!skins || !coins) return;
    // Taken from the pager, since _shownType still names an earlier type while a locked page is up
    // and the first check below would then miss the lock.
    const SkinType type = getSkinTypeForPage(currentPage());
    const int32_t price = coins->priceUnlockRandom;
    // The order of the three checks picks the message: a player with no coins and nothing left to
    // buy is told that everything is unlocked, not that coins are missing.
    if (!skins->IsSkinTypeUnlocked(type)) return ShowMessage(kTextTypeLocked);
    if (skins->GetDisabledSkins(type).empty()) return ShowMessage(kTextAllUnlocked);
    // The second condition stops a negative price, which the first lets through: a balance of 0 is
    // not below -5.
    if (CoinsManager::StoredBalance() < price || price < 0) return ShowMessage(kTextNoCoins);

    // Remembered now, because buying also moves the selection, and the cell that loses its marker
    // could not be found afterwards.
    const Skin* before = skins->GetActiveSkin(type);
    // The purchase checks again and spends once; a refusal there leaves everything as it was.
    const SkinPurchaseResult result = skins->BuyRandomSkin(type, price);
    switch (result.outcome) {
        case SkinPurchase::Bought: break;
        case SkinPurchase::TypeLocked: return ShowMessage(kTextTypeLocked);
        case SkinPurchase::AllUnlocked: return ShowMessage(kTextAllUnlocked);
        case SkinPurchase::NotEnoughCoins: return ShowMessage(kTextNoCoins);
    }
    // The new selection is stored now too, so the bought skin is still the chosen one after a quit.
    Settings::Instance().Save();
    // Cell positions are meaningful only for the type in the grid; for another one the purchase
    // stands and no cell is changed.
    if (type != _shownType) return;
    if (SkinSlot* old = SlotAt(PositionOf(type, before)))
        if (SceneObject* marker = old->selected.Get()) marker->SetActive(false);
    // The bought cell was drawn as locked, so it gets the full unlocked and selected state and not
    // just the marker.
    if (SkinSlot* slot = SlotAt(PositionOf(type, result.skin))) {
        slot->UpdateState(true, true);
        slot->Pop();
    }
}

void PanelSkins::OnGet300() { showGet300RV(); }

// Keeps the unlock button off while the video runs, so each way out has to turn it on again: no ad
// manager, the reward, and the second callback. The callbacks hold only the button's handle, so
// the coins are added even if this panel has gone by then.
void PanelSkins::showGet300RV() {
    Handle<UIButton> unlock = buttonUnlock;
    if (UIButton* b = unlock.Get()) b->interactable = false;
    AdManager* ads = AdManager::Instance();
    if (!ads) {
        if (UIButton* b = unlock.Get()) b->interactable = true;
        return;
    }
    ads->ShowRewardedAd(
        [unlock] {
            if (UIButton* b = unlock.Get()) b->interactable = true;
            if (CoinsManager* coins = CoinsManager::Instance()) coins->AddCoins(coins->rewardWatchAdd);
        },
        [unlock] {
            if (UIButton* b = unlock.Get()) b->interactable = true;
        });
}

// ---- The look ----

namespace {

const Rgba kCream = Rgba::FromHex(0xfff8f4);
const Rgba kInk = Rgba::FromHex(0x5b3a6b);
const Rgba kHeader = Rgba::FromHex(0x9a7cf4);
const Rgba kLockedCell = Rgba::FromHex(0xe9e0f6);
const Rgba kSelectedGreen = Rgba::FromHex(0x4fc97e);
const Rgba kGold = Rgba::FromHex(0xffc93c);
const Rgba kGoldDeep = Rgba::FromHex(0xf0a020);
const Rgba kUnlockColor = Rgba::FromHex(0xff9f43);
const Rgba kVideoColor = Rgba::FromHex(0x5cc98a);

// A rounded-square outline, white, nine-sliced: the selection ring.
Image PaintRing() {
    const int n = 128;
    // Both in pixels of the 128-pixel image: the corner radius and the thickness of the line.
    const float radius = 44, width = 9;
    Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Distance to the rounded square's edge, negative inside.
            const float px = std::abs(x + 0.5f - n * 0.5f) - (n * 0.5f - radius - 1);
            // The half extent 64 less the radius 44 less 1 is 19, the reach of the straight edge
            // from the centre. The 1 leaves an empty margin, so the outline does not touch the
            // picture's border.
            const float py = std::abs(y + 0.5f - n * 0.5f) - (n * 0.5f - radius - 1);
            const float outside = std::hypot(std::max(px, 0.0f), std::max(py, 0.0f)) + std::min(std::max(px, py), 0.0f);
            const float d = outside - radius;
            // The first factor cuts off what lies outside the outline, the second what lies more
            // than width inside, each over a one-pixel fade. On row 64, x = 126 has d = 43.5 - 44
            // = -0.5 and a = 1; x = 127 has d = 0.5 and a = 0; the centre has d = -62.5, so the
            // second factor is 0.
            const float a = std::clamp(0.5f - d, 0.0f, 1.0f) * std::clamp(0.5f + d + width, 0.0f, 1.0f);
            uint8_t* p = img.At(x, y);
            // White throughout, so the colour of the image that uses the sprite decides what is
            // seen.
            p[0] = p[1] = p[2] = 255;
            // Adding 0.5 rounds instead of cutting off: a = 0.5 gives 128.
            p[3] = uint8_t(a * 255 + 0.5f);
        }
    return img;
}

const Sprite* RingSprite() {
    UISystem* ui = UISystem::Current();
    if (!ui) return nullptr;
    if (const Sprite* s = ui->atlas().FindSprite("skins/ring")) return s;
    // The border of 52 holds the whole corner, 44 plus the margin of 1, and leaves a middle of 128
    // - 104 = 24 pixels, so stretching affects straight edges only. The result can be null, for
    // which BuildCell has another marker.
    return ui->atlas().AddSprite("skins/ring", PaintRing, Vec4(52));  // painted again for a new context
}

const Sprite* RoundedSprite() {
    UISystem* ui = UISystem::Current();
    return ui ? ui->atlas().LoadSprite(UIBuild::kRounded, UIBuild::kRoundedBorder) : nullptr;
}

// The measures are fractions of size: at 70 the face is 56 across and raised by 2.8, so more of
// the darker rim shows below it. Returns the rim, the parent of the other two discs.
UIImage* Coin(SceneObject& parent, Vec2 position, float size) {
    UIImage* rim = UIBuild::Image(parent, "Coin", {0.5f, 0.5f}, position, {size, size}, kGoldDeep, UIBuild::kCircle);
    // Decoration takes no taps, so a coin on an offer button does not block the button; the same
    // goes for the pictures below.
    rim->raycastTarget = false;
    UIImage* face = UIBuild::Image(rim->object(), "Face", {0.5f, 0.5f}, {0, size * 0.04f}, {size * 0.8f, size * 0.8f},
                                   kGold, UIBuild::kCircle);
    face->raycastTarget = false;
    UIImage* shine = UIBuild::Image(face->object(), "Shine", {0.5f, 0.5f}, {-size * 0.14f, size * 0.14f},
                                    {size * 0.22f, size * 0.22f}, {1, 1, 1, 0.7f}, UIBuild::kCircle);
    shine->raycastTarget = false;
    return rim;
}

// Run for the cell template each time SetupWithItems makes a cell. It builds the parts first and
// then hands SkinSlot the handles it works with; the skin's own colours come later from ShowSkin.
void BuildCell(SceneObject& root) {
    UIRect* rect = root.AddBehaviour<UIRect>();
    rect->Place({0.5f, 0.5f}, {0, 0}, {250, 250});
    auto* slot = root.AddBehaviour<SkinSlot>();
    UIImage* shadow = UIBuild::Image(root, "Shadow", {0.5f, 0.5f}, {0, -8}, {290, 290}, {0.25f, 0.1f, 0.35f, 0.18f},
                                     UIBuild::kShadow, UIBuild::kShadowBorder);
    shadow->raycastTarget = false;
    shadow->pixelsPerUnitMultiplier = 1.4f;
    UIImage* hit = root.AddBehaviour<UIImage>();
    // Fully transparent: the cell's pictures are closed to taps, so this image on the root
    // receives them for the button.
    hit->color = {1, 1, 1, 0};
    UIImage* bg = UIBuild::Image(root, "Background", {0.5f, 0.5f}, {0, 0}, {250, 250}, {1, 1, 1, 1}, UIBuild::kRounded,
                                 UIBuild::kRoundedBorder);
    bg->type = UIImage::Type::Sliced;
    bg->raycastTarget = false;
    bg->pixelsPerUnitMultiplier = 1.1f;
    UIImage* product = UIBuild::Image(bg->object(), "Product", {0.5f, 0.5f}, {0, -6}, {150, 150}, {1, 1, 1, 1},
                                      UIBuild::kRounded, UIBuild::kRoundedBorder);
    product->raycastTarget = false;
    product->pixelsPerUnitMultiplier = 1.5f;
    // ShowSkin looks for this child under the product by the name Dot.
    UIImage* dot = UIBuild::Image(product->object(), "Dot", {0.5f, 0.5f}, {0, 28}, {96, 86}, {1, 1, 1, 1},
                                  UIBuild::kCircle);
    dot->raycastTarget = false;
    UIImage* gloss = UIBuild::Image(dot->object(), "Gloss", {0.5f, 0.5f}, {-18, 16}, {26, 20}, {1, 1, 1, 0.75f},
                                    UIBuild::kCircle);
    gloss->raycastTarget = false;
    // Hangs on the background and not on the product, because UpdateState hides the product of a
    // locked cell, just when this mark has to show.
    UILabel* locked = UIBuild::Label(bg->object(), "Locked", {0.5f, 0.5f}, {0, 0}, {200, 200}, "?", 130,
                                     Rgba::FromHex(0xb7a6d3));
    // Ring and badge share this parent, so one SetActive shows or hides the whole selection mark.
    SceneObject* marker = root.engine().CreateObject("Selected", &root);
    marker->AddBehaviour<UIRect>()->Stretch();
    if (const Sprite* ringSprite = RingSprite()) {
        UIImage* ring = UIBuild::Image(*marker, "Ring", {0.5f, 0.5f}, {0, 0}, {266, 266}, kSelectedGreen);
        ring->SetSprite(ringSprite);
        ring->type = UIImage::Type::Sliced;
        ring->raycastTarget = false;
    } else {
        // No room for the ring's picture (the atlas has said so): four plain bars, never a filled square.
        const struct { Vec2 p, s; } bars[] = {
            {{0, 128.5f}, {266, 9}}, {{0, -128.5f}, {266, 9}}, {{-128.5f, 0}, {9, 266}}, {{128.5f, 0}, {9, 266}}};
        // A bar centred at 128.5 and 9 thick reaches from 124 to 133, half of the ring's 266, so
        // the frame has the same outer size as the ring.
        for (const auto& b : bars)
            UIBuild::Image(*marker, "Ring", {0.5f, 0.5f}, b.p, b.s, kSelectedGreen)->raycastTarget = false;
    }
    UIImage* badge = UIBuild::Image(*marker, "Badge", {1, 1}, {10, 10}, {76, 76}, kSelectedGreen, UIBuild::kCircle);
    badge->raycastTarget = false;
    UIImage* check = UIBuild::Image(badge->object(), "Check", {0.5f, 0.5f}, {0, 0}, {52, 52}, {1, 1, 1, 1},
                                    UIBuild::kIconCheck);
    check->raycastTarget = false;
    auto* button = root.AddBehaviour<UIButton>();
    button->SetTargetGraphic(bg);
    // Keeps a filler, whose button is disabled, in the colour UpdateState gave it.
    button->disabledTint = {1, 1, 1, 1};
    root.AddBehaviour<ButtonSound>();

    slot->image = Handle<UIImage>(bg);
    slot->button = Handle<UIButton>(button);
    slot->selected = Handle<SceneObject>(marker);
    slot->imageProduct = Handle<UIImage>(product);
    slot->lockedMark = Handle<SceneObject>(&locked->object());
    // Locked and unlocked cells share one sprite and differ by colour; if it is null, UpdateState
    // keeps the sprite the image already has.
    slot->spriteActive = slot->spriteInactive = RoundedSprite();
    slot->colorActive = {1, 1, 1, 1};
    slot->colorInactive = kLockedCell;
}

// A button with a big line over a small line with a coin.
UIButton* OfferButton(SceneObject& parent, const char* name, Vec2 position, const char* title, Rgba color,
                      UILabel** amount) {
    UIButton* b = UIBuild::Button(parent, name, {0.5f, 0.5f}, position, {400, 170}, title, color);
    SceneObject* face = b->object().FindChild("Face");
    // The amount label exists only inside the face; without one *amount keeps the nullptr that
    // Build starts with.
    if (face) {
        if (SceneObject* t = face->FindChild("Text")) {
            // The insets keep the title in the upper part, leaving the lower part to the coin and
            // the amount.
            t->GetBehaviour<UIRect>()->Stretch({20, 70, 20, 14});
            t->GetBehaviour<UILabel>()->SetBestFit(true, 16, 58);
        }
        Coin(*face, {-50, -36}, 50);
        UILabel* l = UIBuild::Label(*face, "Amount", {0.5f, 0.5f}, {54, -34}, {130, 60}, "0", 46, {1, 1, 1, 1});
        l->SetAlignment(UILabel::HAlign::Left, UILabel::VAlign::Middle);
        l->shadowColor = {0, 0, 0, 0.18f};
        *amount = l;
    }
    b->object().AddBehaviour<ButtonSound>();
    return b;
}

// The coin balance in a pill.
void Balance(SceneObject& parent, Vec2 position) {
    UIImage* pill = UIBuild::Image(parent, "Balance", {0.5f, 0.5f}, position, {300, 96}, Rgba::FromHex(0xf1e9fb),
                                   UIBuild::kRounded, UIBuild::kRoundedBorder);
    pill->pixelsPerUnitMultiplier = 1.0f;
    pill->raycastTarget = false;
    // The coin and the number as one group in the middle of the pill: the number right after the coin,
    // centred on the room it has.
    Coin(pill->object(), {-90, 0}, 70);
    UILabel* label = UIBuild::Label(pill->object(), "Coins", {0.5f, 0.5f}, {30, 2}, {180, 80}, "0", 54, kInk);
    label->SetBestFit(true, 24, 54);
    auto* coins = label->object().AddBehaviour<Coins>();
    // Held by handle, so the callback checks that the label still exists each time a new balance
    // text arrives.
    Handle<UILabel> ref(label);
    coins->textCoins = [ref](const std::string& text) {
        if (UILabel* l = ref.Get()) l->SetText(text);
    };
}

}  // namespace

PanelSkins* PanelSkins::Build(SceneObject& parent) {
    Engine& engine = parent.engine();
    // Paired with EndBatch at the end; an early return added in between would leave the batch
    // open.
    engine.BeginBatch();
    UIRect* root = UIBuild::Fill(parent, PanelManager::kPanelSkins);
    SceneObject& o = root->object();
    o.AddBehaviour<UIGroup>();
    o.AddBehaviour<UIImage>()->color = {0, 0, 0, 0};  // taps stay on the screen

    UIImage* body = UIBuild::Panel(o, "Card", {0.5f, 0.5f}, {0, -10}, {940, 1560}, kCream);
    // The helper returns the body, while the header, pager, grid and buttons hang on its parent,
    // the card.
    SceneObject& card = *body->object().parent();
    UIImage* band = UIBuild::Image(card, "Header", {0.5f, 1}, {0, 0}, {940, 170}, kHeader, UIBuild::kRounded,
                                   UIBuild::kRoundedBorder);
    band->raycastTarget = false;
    band->pixelsPerUnitMultiplier = 0.75f;
    // A plain strip over the lower end of the band, 110 + 60 = 170 being the band's height, so its
    // rounded corners show only at the top.
    UIImage* bandFill = UIBuild::Image(card, "HeaderFill", {0.5f, 1}, {0, -110}, {940, 60}, kHeader);
    bandFill->raycastTarget = false;
    UILabel* title = UIBuild::Label(card, "Title", {0.5f, 1}, {0, -22}, {600, 120}, "Skins", 84, {1, 1, 1, 1});
    title->shadowColor = {0.25f, 0.12f, 0.5f, 0.35f};

    // Close: back to whatever was open before.
    UIButton* close = RoundButton(card, "ButtonClose", {400, 700}, "", Rgba::FromHex(0xf25c72));
    close->cancel = true;
    if (SceneObject* face = close->object().FindChild("Face"))
        UIBuild::Image(*face, "Icon", {0.5f, 0.5f}, {0, 0}, {84, 84}, {1, 1, 1, 1}, UIBuild::kIconClose)->raycastTarget =
            false;
    close->onClick.AddDesigner(
        [] {
            if (PanelManager* pm = PanelManager::Instance()) pm->hidePanels();
        },
        close);

    Balance(card, {0, 520});

    // The page selector.
    SceneObject* pagerObject = engine.CreateObject("Pager", &card);
    pagerObject->AddBehaviour<UIRect>()->Place({0.5f, 0.5f}, {0, 390}, {820, 130});
    UILabel* pageTitle = UIBuild::Label(*pagerObject, "Title", {0.5f, 0.5f}, {0, 0}, {480, 120}, "Tiles", 78, kInk);
    UIButton* prev = RoundButton(*pagerObject, "ButtonPrev", {-330, 0}, "<", kHeader);
    UIButton* next = RoundButton(*pagerObject, "ButtonNext", {330, 0}, ">", kHeader);
    auto* pager = pagerObject->AddBehaviour<UIPager>();
    pager->textValue = Handle<UILabel>(pageTitle);
    pager->buttonPrev = Handle<UIButton>(prev);
    pager->buttonNext = Handle<UIButton>(next);
    // The letter at n[5] follows the word Space, P or N, and picks the side, the arrow and the
    // pager's handle. The places match the real buttons at -330 and 330.
    for (const char* n : {"SpacePrev", "SpaceNext"}) {
        SceneObject* space = engine.CreateObject(n, pagerObject);
        space->AddBehaviour<UIRect>()->Place({0.5f, 0.5f}, {n[5] == 'P' ? -330.0f : 330.0f, 0}, {120, 120});
        UIImage* ghost = UIBuild::Image(*space, "Ghost", {0.5f, 0.5f}, {0, 0}, {120, 120}, Rgba::FromHex(0xeee6f7),
                                        UIBuild::kCircle);
        ghost->raycastTarget = false;
        // The arrow stays, faded: the end of the pages, not a missing button.
        UIBuild::Label(ghost->object(), "Text", {0.5f, 0.5f}, {0, 4}, {100, 100},
                       n[5] == 'P' ? "<" : ">", 72, Rgba::FromHex(0xc9bce3));
        (n[5] == 'P' ? pager->spacePrev : pager->spaceNext) = Handle<SceneObject>(space);
    }

    // View 0, the grid; view 1, the notice for a locked type.
    UIRect* grid = UIBuild::Rect(card, "Grid", {0.5f, 0.5f}, {0, -95}, {810, 810});
    auto* layout = grid->object().AddBehaviour<UIGridLayout>();
    // Three cells of 250 and two gaps of 30 make 810, the grid's width and height, so the minimum
    // of nine cells fills it exactly; a change to one number needs the others changed too.
    layout->SetCellSize({250, 250});
    layout->SetSpacing({30, 30});
    layout->SetColumns(3);
    UIRect* notice = UIBuild::Rect(card, "Locked", {0.5f, 0.5f}, {0, -95}, {810, 810});
    UIImage* noticeBg = UIBuild::Image(notice->object(), "Background", {0.5f, 0.5f}, {0, 0}, {810, 810}, kLockedCell,
                                       UIBuild::kRounded, UIBuild::kRoundedBorder);
    noticeBg->raycastTarget = false;
    UIBuild::Label(notice->object(), "Mark", {0.5f, 0.5f}, {0, 150}, {300, 300}, "?", 260, Rgba::FromHex(0xb7a6d3));
    UILabel* noticeText = UIBuild::Label(notice->object(), "Text", {0.5f, 0.5f}, {0, -170}, {700, 240},
                                         kTextTypeLocked, 56, kInk);
    noticeText->SetBestFit(true, 24, 56);
    auto* switcher = card.AddBehaviour<UISwitcher>();
    switcher->views = {Handle<SceneObject>(&grid->object()), Handle<SceneObject>(&notice->object())};

    UILabel* price = nullptr;
    UILabel* reward = nullptr;
    UIButton* unlock = OfferButton(card, "ButtonUnlock", {-215, -635}, "UNLOCK", kUnlockColor, &price);
    UIButton* video = OfferButton(card, "ButtonVideo", {215, -635}, "FREE COINS", kVideoColor, &reward);

    o.AddBehaviour<PanelAnimator>();
    auto* panel = o.AddBehaviour<PanelSkins>();
    // No cell is built here; the template carries the builder, and SetupWithItems runs it for the
    // page to be shown.
    panel->skinTemplate = {"SkinCell", BuildCell};
    panel->skinsParent = Handle<SceneObject>(&grid->object());
    panel->pager = Handle<UIPager>(pager);
    panel->switcher = Handle<UISwitcher>(switcher);
    panel->buttonUnlock = Handle<UIButton>(unlock);
    panel->textPrice = Handle<UILabel>(price);
    panel->textReward = Handle<UILabel>(reward);
    unlock->onClick.AddDesigner(panel, &PanelSkins::OnUnlockRandom);
    video->onClick.AddDesigner(panel, &PanelSkins::OnGet300);
    // Returned switched off. The texts set above, such as the 0 on the offers, are placeholders
    // until OnActivated fills in prices, pages and cells.
    o.SetActive(false);
    engine.EndBatch();
    return panel;
}

}  // namespace sq
