// The UI rectangle: where an element sits inside its parent's rectangle, by anchors, pivot, size and position.
//
// Anchors (0..1 of the parent's rectangle) fix the corners of the element's own anchor box; sizeDelta is
// added to that box's size, and anchoredPosition moves the pivot away from the pivot's place in the box.
// Layout is computed by the UI system once per change and cached here; reading rect() is free.
#pragma once
#include <cstdint>

#include "platform/engine/behaviour.h"
#include "platform/ui/ui_geometry.h"

namespace sq {

// Any change that moves UI rectangles or changes which elements exist bumps this counter; the UI system
// lays out again when it differs from the value it last saw.
uint32_t UILayoutVersion();
void MarkUILayoutDirty();

class UIRect : public Behaviour {
public:
    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    Vec2 anchoredPosition() const { return anchoredPosition_; }
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 pivot);
    void SetSizeDelta(Vec2 size);
    void SetAnchoredPosition(Vec2 position);
    // Fills the parent, inset by the given margins (left, bottom, right, top).
    void Stretch(Vec4 margins = Vec4(0));
    // Anchored at one point of the parent (anchor = pivot), with a fixed size.
    void Place(Vec2 anchor, Vec2 position, Vec2 size);

    // The rectangle in canvas units (y up) from the last layout, before any visual scaling.
    const Rect2& rect() const { return rect_; }
    // The rectangle as drawn on screen, in pixels from the bottom-left, from the last transform pass.
    Rect2 screenRect() const { return toScreen_.Apply(rect_); }
    const Affine2& toScreen() const { return toScreen_; }
    // Visual pulse applied about the pivot on top of the scene object's scale (buttons use it when pressed).
    void SetPressScale(float s) { pressScale_ = s; }
    float pressScale() const { return pressScale_; }

    // The rectangle of a child laid out in `parent` (what the layout pass does).
    Rect2 Compute(const Rect2& parent) const;

    void OnActivated() override { MarkUILayoutDirty(); }
    void OnDeactivated() override { MarkUILayoutDirty(); }

private:
    friend class UISystem;
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    Vec2 anchoredPosition_{0, 0};
    float pressScale_ = 1;
    Rect2 rect_;
    Affine2 toScreen_;
};

// An opacity group over a subtree: alpha multiplies every element's colour, interactable switches the
// controls below off, and blocksRaycasts false lets pointers pass through the whole subtree.
class UIGroup : public Behaviour {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    void OnActivated() override { MarkUILayoutDirty(); }
    void OnDeactivated() override { MarkUILayoutDirty(); }
};

// Lays the active children of its rectangle out in a grid of equal cells, row by row from the top.
class UIGridLayout : public Behaviour {
public:
    enum class Alignment : int32_t { UpperLeft = 0, UpperCenter = 1 };
    Vec2 cellSize() const { return cellSize_; }
    Vec2 spacing() const { return spacing_; }
    int32_t columns() const { return columns_; }
    void SetCellSize(Vec2 v) { cellSize_ = v; MarkUILayoutDirty(); }
    void SetSpacing(Vec2 v) { spacing_ = v; MarkUILayoutDirty(); }
    // 0 or less: as many columns as fit the width.
    void SetColumns(int32_t n) { columns_ = n; MarkUILayoutDirty(); }
    void SetPadding(Vec4 leftBottomRightTop) { padding_ = leftBottomRightTop; MarkUILayoutDirty(); }
    void SetAlignment(Alignment a) { alignment_ = a; MarkUILayoutDirty(); }

    // The cell of the index-th active child inside `parent`.
    Rect2 Cell(const Rect2& parent, int index) const;
    int32_t ColumnsFor(const Rect2& parent) const;

    void OnActivated() override { MarkUILayoutDirty(); }
    void OnDeactivated() override { MarkUILayoutDirty(); }

private:
    Vec2 cellSize_{200, 200};
    Vec2 spacing_{20, 20};
    int32_t columns_ = 0;
    Vec4 padding_{0, 0, 0, 0};
    Alignment alignment_ = Alignment::UpperCenter;
};

}  // namespace sq
