// UI rectangle layout arithmetic and the grid's cells.
#include "platform/ui/ui_rect.h"

#include <algorithm>
#include <cmath>

namespace sq {
namespace {
// Turns anchors, pivot, size and offset into a child's rectangle, and grid settings into cell
// rectangles. The setters store values and bump one shared counter; nothing is computed until a
// layout pass sees that the counter moved and calls Compute or Cell.
uint32_t g_layoutVersion = 1;
}

uint32_t UILayoutVersion() { return g_layoutVersion; }
void MarkUILayoutDirty() { ++g_layoutVersion; }

void UIRect::SetAnchors(Vec2 min, Vec2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
    MarkUILayoutDirty();
}
void UIRect::SetPivot(Vec2 pivot) {
    pivot_ = pivot;
    MarkUILayoutDirty();
}
void UIRect::SetSizeDelta(Vec2 size) {
    sizeDelta_ = size;
    MarkUILayoutDirty();
}
void UIRect::SetAnchoredPosition(Vec2 position) {
    // An unchanged position returns before the bump, so setting the same place every frame causes
    // no new layout.
    if (position == anchoredPosition_) return;
    anchoredPosition_ = position;
    MarkUILayoutDirty();
}
void UIRect::Stretch(Vec4 m) {
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    pivot_ = {0.5f, 0.5f};
    // Margins 10, 20, 30, 40 in a 200 by 200 parent give size delta (-40, -60) and position (-10,
    // -10): the result spans 10..170 across and 20..160 up.
    sizeDelta_ = {-(m.x + m.z), -(m.y + m.w)};
    anchoredPosition_ = {(m.x - m.z) * 0.5f, (m.y - m.w) * 0.5f};
    MarkUILayoutDirty();
}
void UIRect::Place(Vec2 anchor, Vec2 position, Vec2 size) {
    anchorMin_ = anchorMax_ = pivot_ = anchor;
    anchoredPosition_ = position;
    sizeDelta_ = size;
    MarkUILayoutDirty();
}

Rect2 UIRect::Compute(const Rect2& parent) const {
    Vec2 ps = parent.size();
    Vec2 a0 = parent.min + anchorMin_ * ps;
    Vec2 a1 = parent.min + anchorMax_ * ps;
    Vec2 size = (a1 - a0) + sizeDelta_;
    Vec2 pivotPos = a0 + (a1 - a0) * pivot_ + anchoredPosition_;
    Rect2 r;
    r.min = pivotPos - size * pivot_;
    r.max = r.min + size;
    return r;
}

int32_t UIGridLayout::ColumnsFor(const Rect2& parent) const {
    if (columns_ > 0) return columns_;
    // One spacing is added because n cells have n - 1 gaps: width 860 with cells of 200 and
    // spacing 20 gives 880 / 220 = 4 columns.
    float avail = parent.width() - padding_.x - padding_.z + spacing_.x;
    int n = int(std::floor(avail / std::max(1.0f, cellSize_.x + spacing_.x)));
    return std::max(1, n);
}

Rect2 UIGridLayout::Cell(const Rect2& parent, int index) const {
    int cols = ColumnsFor(parent);
    int col = index % cols, row = index / cols;
    float rowWidth = cols * cellSize_.x + (cols - 1) * spacing_.x;
    float left = parent.min.x + padding_.x;
    if (alignment_ == Alignment::UpperCenter)
        left = parent.min.x + padding_.x + (parent.width() - padding_.x - padding_.z - rowWidth) * 0.5f;
    float top = parent.max.y - padding_.w;
    Rect2 r;
    r.min = {left + col * (cellSize_.x + spacing_.x), top - row * (cellSize_.y + spacing_.y) - cellSize_.y};
    r.max = r.min + cellSize_;
    return r;
}

}  // namespace sq
