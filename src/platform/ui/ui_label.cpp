// Text layout: line breaking, word wrap, alignment and best fit.
#include "platform/ui/ui_label.h"

#include <algorithm>

#include "platform/base/frame_parts.h"
#include "platform/ui/ui_font.h"
#include "platform/ui/ui_system.h"

namespace sq {

// Turns text into positioned glyph quads and draws them with an optional shadow. SetText decodes
// the string and marks the layout dirty; Emit runs Layout, which breaks lines, picks a size and
// rebuilds the quads only when the label is dirty or its rectangle changed size. The quads are
// stored relative to the rectangle's bottom-left corner, so moving the label reuses them.
void UILabel::SetText(std::string_view text) {
    if (text == text_) return;
    text_.assign(text);
    DecodeUtf8(text_, codepoints_);
    dirty_ = true;
}

UIFont* UILabel::ResolveFont() {
    if (font_) return font_;
    UISystem* ui = UISystem::Current();
    return ui ? ui->defaultFont() : nullptr;
}

// Greedy breaking in one pass: each line is a half-open range of code points with its width, and
// the widest is returned. Best fit calls this repeatedly with different sizes, so out is emptied
// first.
float UILabel::BreakLines(UIFont& font, float size, float maxWidth, std::vector<Line>& out) {
    out.clear();
    const float k = size / UIFont::kBakeSize;
    const size_t n = codepoints_.size();
    size_t start = 0, lastSpace = SIZE_MAX;
    float width = 0, widest = 0;
    // Trailing spaces are left out of the width, so they don't shift centred or right-aligned
    // lines.
    auto trimmed = [&](size_t s, size_t e) {
        float w = 0;
        uint32_t prev = 0;
        size_t end = e;
        while (end > s && codepoints_[end - 1] == ' ') --end;
        for (size_t j = s; j < end; ++j) {
            if (prev) w += font.Kerning(prev, codepoints_[j]) * k;
            w += font.GetGlyph(codepoints_[j]).advance * k;
            prev = codepoints_[j];
        }
        return w;
    };
    auto push = [&](size_t s, size_t e) {
        float w = trimmed(s, e);
        out.push_back({s, e, w});
        widest = std::max(widest, w);
    };
    uint32_t prev = 0;
    for (size_t i = 0; i < n; ++i) {
        uint32_t cp = codepoints_[i];
        if (cp == '\n') {
            push(start, i);
            start = i + 1;
            width = 0;
            prev = 0;
            lastSpace = SIZE_MAX;
            continue;
        }
        float adv = font.GetGlyph(cp).advance * k + (prev ? font.Kerning(prev, cp) * k : 0);
        // A space never forces a break, and i > start keeps at least one code point on each
        // wrapped line, so a glyph wider than maxWidth cannot stall the loop.
        if (wrap_ && maxWidth > 0 && cp != ' ' && width + adv > maxWidth + 0.01f && i > start) {
            // Breaks at the last space, which is dropped, or inside the word if there is none. For
            // "ab cd" overflowing at d, the line is [0, 2) and the next starts at 3.
            size_t breakAt = (lastSpace != SIZE_MAX && lastSpace > start) ? lastSpace : i;
            push(start, breakAt);
            start = breakAt == i ? i : breakAt + 1;
            width = 0;
            prev = 0;
            lastSpace = SIZE_MAX;
            i = start - 1;  // measure the carried-over word again on the new line
            continue;
        }
        if (cp == ' ') lastSpace = i;
        width += adv;
        prev = cp;
    }
    // Runs even for empty text, giving one empty line; Layout then reports a line count of 0.
    push(start, n);
    return widest;
}

void UILabel::Layout(const Rect2& rect) {
    Vec2 size = rect.size();
    if (!dirty_ && size == laidOutSize_) return;
    FrameParts::Scope part(FramePart::TextLayout);
    dirty_ = false;
    laidOutSize_ = size;
    quads_.clear();
    lineCount_ = 0;
    UIFont* font = ResolveFont();
    fontMissing_ = font == nullptr;
    if (!font) return;
    const float lineFactor = font->lineHeight() / UIFont::kBakeSize * lineSpacing_;

    float chosen = fontSize_;
    if (bestFit_) {
        // Binary search over whole sizes: with 10 to 40, 25 is tried first, then 33 if it fits or
        // 17 if not. If nothing fits, the minimum is used.
        int lo = int(minSize_), hi = int(maxSize_), best = lo;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            float widest = BreakLines(*font, float(mid), size.x, lines_);
            bool fits = widest <= size.x + 0.01f && lines_.size() * mid * lineFactor <= size.y + 0.01f;
            if (fits) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        chosen = float(best);
    }
    appliedSize_ = chosen;
    // Needed after best fit too, because lines_ holds the last size tried, which may not be the
    // chosen one.
    BreakLines(*font, chosen, size.x, lines_);
    lineCount_ = int(lines_.size());
    if (codepoints_.empty()) lineCount_ = 0;

    const float k = chosen / UIFont::kBakeSize;
    const float lineH = chosen * lineFactor;
    const float total = lines_.size() * lineH;
    // Measured upward from the rectangle's bottom: a height of 100 and a total of 60 put a middle
    // block's top at 80, with 20 free on either side.
    float blockTop = vAlign_ == VAlign::Top ? size.y : vAlign_ == VAlign::Middle ? (size.y + total) * 0.5f : total;
    // Centre the glyph box (ascent to descent) inside each line's height.
    float baselineFromTop = (lineH - (font->ascent() - font->descent()) * k) * 0.5f + font->ascent() * k;
    for (size_t li = 0; li < lines_.size(); ++li) {
        const Line& line = lines_[li];
        float x = hAlign_ == HAlign::Left ? 0 : hAlign_ == HAlign::Center ? (size.x - line.width) * 0.5f
                                                                            : size.x - line.width;
        float baseline = blockTop - li * lineH - baselineFromTop;
        uint32_t prev = 0;
        for (size_t i = line.start; i < line.end; ++i) {
            uint32_t cp = codepoints_[i];
            if (prev) x += font->Kerning(prev, cp) * k;
            const Glyph& g = font->GetGlyph(cp);
            // Blank glyphs such as spaces add no quad but still move the pen.
            if (g.size.x > 0) {
                Vec2 p0{x + g.offset.x * k, baseline + g.offset.y * k};
                quads_.push_back({{p0, p0 + g.size * k}, g.uvMin, g.uvMax});
            }
            x += g.advance * k;
            prev = cp;
        }
    }
}

void UILabel::Emit(const UIDrawContext& ctx) {
    Layout(ctx.rect);
    if (quads_.empty()) return;
    Rgba c = EffectiveColor(ctx.alpha);
    if (c.a <= 0.002f) return;
    ctx.list->BeginElement();
    const Vec2 origin = ctx.rect.min;
    // All shadows are added before the first glyph, so no shadow lands over a neighbouring letter.
    // Shadow alpha is multiplied by the text's, so both fade together.
    if (shadowColor.a > 0) {
        Rgba s = shadowColor;
        s.a *= c.a;
        // The offset scales with the applied size: 3 units at size 60 become 1.5 at size 30.
        Vec2 off = origin + shadowOffset * (appliedSize_ / 60.0f);
        for (const GlyphQuad& q : quads_)
            ctx.list->AddQuad(ctx.toScreen.Apply(Rect2{q.rect.min + off, q.rect.max + off}), q.uv0, q.uv1, s,
                              UIQuadMode::SoftGlyph);
    }
    for (const GlyphQuad& q : quads_)
        ctx.list->AddQuad(ctx.toScreen.Apply(Rect2{q.rect.min + origin, q.rect.max + origin}), q.uv0, q.uv1, c,
                          UIQuadMode::Glyph);
}

}  // namespace sq
