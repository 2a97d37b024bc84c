// The UI text label: UTF-8 text with line breaks and word wrap, aligned in its rectangle, optionally at the
// largest size that fits the rectangle. Laid out once per change of text, size or rectangle.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ui_graphic.h"

namespace sq {

class UIFont;

class UILabel : public UIGraphic {
public:
    enum class HAlign : int32_t { Left = 0, Center = 1, Right = 2 };
    enum class VAlign : int32_t { Top = 0, Middle = 1, Bottom = 2 };

    UILabel() { raycastTarget = false; }

    const std::string& text() const { return text_; }
    // Copies into the label's own string, whose room is kept: a changing counter allocates nothing.
    void SetText(std::string_view text);
    float fontSize() const { return fontSize_; }
    void SetFontSize(float size) { fontSize_ = size; dirty_ = true; }
    void SetAlignment(HAlign h, VAlign v) { hAlign_ = h; vAlign_ = v; dirty_ = true; }
    // Best fit: the largest whole size from maxSize down to minSize at which the text fits its rectangle.
    void SetBestFit(bool on, float minSize = 10, float maxSize = 120) {
        bestFit_ = on; minSize_ = minSize; maxSize_ = maxSize; dirty_ = true;
    }
    void SetWrap(bool on) { wrap_ = on; dirty_ = true; }
    void SetLineSpacing(float s) { lineSpacing_ = s; dirty_ = true; }
    // Null: the UI system's default font.
    void SetFont(UIFont* font) { font_ = font; dirty_ = true; }

    // A soft drop shadow under the glyphs; alpha 0 draws none.
    Rgba shadowColor{0, 0, 0, 0};
    Vec2 shadowOffset{0, -5};

    // Layout results (after the label was laid out, e.g. by a frame or by Layout()).
    struct GlyphQuad {
        Rect2 rect;  // canvas units, relative to the label rectangle's bottom-left corner
        Vec2 uv0, uv1;
    };
    const std::vector<GlyphQuad>& glyphQuads() const { return quads_; }
    int lineCount() const { return lineCount_; }
    float appliedSize() const { return appliedSize_; }
    bool fontMissing() const { return fontMissing_; }
    void Layout(const Rect2& rect);

    void Emit(const UIDrawContext& ctx) override;

private:
    struct Line {
        size_t start, end;
        float width;
    };
    UIFont* ResolveFont();
    float BreakLines(UIFont& font, float size, float maxWidth, std::vector<Line>& out);

    std::string text_;
    std::vector<uint32_t> codepoints_;
    float fontSize_ = 60;
    HAlign hAlign_ = HAlign::Center;
    VAlign vAlign_ = VAlign::Middle;
    bool bestFit_ = false;
    float minSize_ = 10, maxSize_ = 120;
    bool wrap_ = true;
    float lineSpacing_ = 1;
    UIFont* font_ = nullptr;

    bool dirty_ = true;
    bool fontMissing_ = false;
    Vec2 laidOutSize_{-1, -1};
    std::vector<Line> lines_;
    std::vector<GlyphQuad> quads_;
    int lineCount_ = 0;
    float appliedSize_ = 0;
};

}  // namespace sq
