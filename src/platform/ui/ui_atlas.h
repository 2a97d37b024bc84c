// The UI atlas: one RGBA picture holding every UI sprite and every glyph, so a whole UI draws in one batch.
//
// Sprites are packed once when first loaded; glyphs are added when a text first needs them. The renderer
// uploads whatever changed since its last upload (dirtyVersion()); the atlas holds those new pixels only until
// then. Each region remembers how to draw itself again (its file, its glyph mask, its painter or, for a picture
// handed over with nothing else, a copy), so a new GL context gets the whole atlas drawn again.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/gfx/image.h"

namespace sq {

// A sprite: a region of the atlas. Borders (left, bottom, right, top, in pixels) mark its nine-slice frame.
struct Sprite {
    std::string name;
    Vec2 uvMin{0, 0};  // top-left corner of the region (v grows downward, like the picture's rows)
    Vec2 uvMax{0, 0};  // bottom-right corner
    Vec2 size{0, 0};   // pixels
    Vec4 border{0, 0, 0, 0};
    bool hasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
};

class UIAtlas {
public:
    explicit UIAtlas(int size = 1024);

    // A region of w x h pixels with a pad pixels wide border around it; false when the atlas is full.
    bool Allocate(int w, int h, int pad, int* x, int* y);
    // Copies pixels (rows from the top, RGBA) into the atlas at (x, y), extending the edges into the pad.
    void Blit(int x, int y, int w, int h, const uint8_t* rgba, int pad);
    // The same for white pixels of the given alphas (a glyph's mask), kept at a quarter of the size.
    void BlitMask(int x, int y, int w, int h, const uint8_t* alpha, int pad);

    // Loads a PNG from the assets folder once; later calls return the same sprite. Null (and one error naming
    // the file) when the file is missing or broken, or the atlas is full.
    const Sprite* LoadSprite(const std::string& relativePath, Vec4 border = Vec4(0));
    // Adds a picture made in code under a name; the atlas keeps a copy to draw it again for a new context.
    const Sprite* AddSprite(const std::string& name, const Image& image, Vec4 border = Vec4(0));
    // Adds the picture draw() makes; a new context calls it again instead of the atlas keeping the pixels.
    const Sprite* AddSprite(const std::string& name, const std::function<Image()>& draw, Vec4 border = Vec4(0));
    const Sprite* FindSprite(const std::string& name) const;

    // A plain white region for solid rectangles.
    Vec2 whiteUv() const { return whiteUv_; }

    // The packed rows from the top, every region drawn again: size() wide, as many rows as the lowest region
    // reaches in steps of 64 (the texture is size() x size(); the rows below are transparent). For tests and tools.
    Image Picture() const;
    int packedRows() const { return rows_; }
    int size() const { return size_; }
    uint32_t dirtyVersion() const { return version_; }
    // The rows [top, bottom) changed after version `since`; false when that is too long ago to know (all of them).
    bool ChangedRowsSince(uint32_t since, int* top, int* bottom) const;

    // A rectangle of pixels to upload: RGBA rows from the top, w x h at (x, y), pads included.
    using Put = std::function<void(int x, int y, int w, int h, const uint8_t* rgba)>;
    // Puts every blit made after version `since`, oldest first; false (nothing put) when some of them were
    // already dropped: then the whole atlas must be drawn again (Redraw).
    bool PutChangesSince(uint32_t since, const Put& put) const;
    // Puts every region, drawn again from what it remembers (onto a transparent texture).
    void Redraw(const Put& put) const;
    // The blits up to now are uploaded: their pixels go.
    void DropChanges();
    // Bytes held for drawing regions again and for blits not yet uploaded (files read again hold nothing).
    size_t heldBytes() const;
    // Of those, the bytes of pictures kept whole because they came with no way to draw them again.
    size_t copiedBytes() const;

private:
    // How a region is drawn again: its file read again, its painter run again, or pixels kept (RGBA, or a mask).
    struct Region {
        int x, y, w, h, pad;
        std::string file;
        std::function<Image()> draw;
        std::vector<uint8_t> rgba, mask;
    };
    struct Blitted {
        uint32_t version;
        int x, y, w, h;  // pads included
        std::vector<uint8_t> rgba;
    };
    void Place(int x, int y, int w, int h, int pad, const uint8_t* rgba, Region region);
    const Sprite* Packed(const std::string& name, int w, int h, int pad, Vec4 border, const uint8_t* rgba,
                         Region region);
    void Touch(int top, int bottom);
    void Reach(int bottom);
    static constexpr int kRowStep = 64;
    struct Change {
        uint32_t version;
        int top, bottom;
    };
    static constexpr size_t kChangesKept = 64;
    std::vector<Change> changes_;  // the latest changes, oldest first
    // The free edge of the packed area: from x, w pixels wide, everything above row y is taken.
    struct Span {
        int x, y, w;
    };
    int size_;
    int rows_ = 0;
    std::vector<Region> regions_;
    std::vector<Blitted> blits_;       // not yet uploaded, oldest first
    uint32_t droppedThrough_ = 0;      // the blits up to this version have been dropped
    std::vector<Span> skyline_;
    uint32_t version_ = 1;
    Vec2 whiteUv_{0, 0};
    std::vector<std::unique_ptr<Sprite>> sprites_;
    std::vector<std::string> failed_;
};

}  // namespace sq
