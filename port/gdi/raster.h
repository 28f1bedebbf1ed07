// The raster core: raster operations on 0x00RRGGBB rows, what a brush or pen puts
// in each pixel, and painting of clipped spans and rectangles into a target.
#pragma once

#include "port/gdi/gdi.h"

namespace xeport::gdi {

// One place drawn on: pixels, their clip, and the offset from logical coordinates.
struct Canvas {
    PixelStore* ps = nullptr;
    Surface* surface = nullptr; // damage goes here (window surfaces)
    POINT off{0, 0};
    const Rgn* clip = nullptr;
    DcState* dc = nullptr;
};

// Calls f(Canvas&) for each place the DC draws on (one, or several for the screen);
// false when there is none.
template <class F> bool ForCanvases(DcState* s, F f);

// The truth-table byte (bits 16..23) of a ternary raster operation.
inline uint8_t RopIndex(DWORD rop) {
    return (uint8_t)(rop >> 16);
}
// A binary raster operation (R2_*) as a ternary one over pattern and destination.
uint8_t Rop2ToRop3(int rop2);
inline bool RopUsesSource(uint8_t r) {
    return ((r >> 2) & 0x33) != (r & 0x33);
}
inline bool RopUsesPattern(uint8_t r) {
    return ((r >> 4) & 0x0F) != (r & 0x0F);
}
// d = rop(p, s, d) for n pixels; s or p may be null when the operation ignores them
// (p null with a solid pattern colour).
void RopRow(uint8_t rop, uint32_t* d, const uint32_t* s, const uint32_t* p, uint32_t solid, int n);

struct Painter {
    bool none = false; // a null pen or brush: nothing is painted
    uint8_t rop = 0xF0;
    bool solid = true;
    uint32_t color = 0;
    std::shared_ptr<Pattern> pat;
    uint32_t one = 0;   // colour of a monochrome pattern's 1 bits
    uint32_t zero = 0;  // and of its 0 bits
    bool skipZero = false; // hatch lines over a transparent background
    POINT org{0, 0};    // pattern (0, 0) in target pixels

    // The pattern row for pixels x0..x0+n-1 of row y into p (and a mask of the
    // pixels to leave alone when skipZero); answers false for a solid painter.
    bool PatternRow(int y, int x0, int n, uint32_t* p, uint8_t* skip) const;
};

// What the DC's brush paints with a raster operation; with forPen the DC's pen.
Painter BrushPainter(DcState* s, const Canvas& cv, uint8_t rop, const BrushObj* brush = nullptr);
Painter PenPainter(DcState* s, const Canvas& cv);
// A painter of one colour.
Painter SolidPainter(uint32_t color, uint8_t rop);

// Painting in target pixels, clipped to the canvas's clip.
void PaintSpan(Canvas& cv, const Painter& p, int y, int x0, int x1);
void PaintRect(Canvas& cv, const Painter& p, RECT r);
void PaintPixel(Canvas& cv, const Painter& p, int x, int y);
bool ClipContains(const Canvas& cv, int x, int y);
// Marks drawn pixels for the display.
void Touch(Canvas& cv, const RECT& r);

// A mask of pixels in target coordinates over a box, painted at once (so that
// overlapping pieces of one shape paint each pixel once).
struct Mask {
    RECT box{0, 0, 0, 0};
    std::vector<uint8_t> bits;
    void Reset(const RECT& b);
    bool Has(int x, int y) const {
        return x >= box.left && x < box.right && y >= box.top && y < box.bottom &&
               bits[(size_t)(y - box.top) * (size_t)(box.right - box.left) + (size_t)(x - box.left)];
    }
    void Set(int x, int y) {
        if (x >= box.left && x < box.right && y >= box.top && y < box.bottom)
            bits[(size_t)(y - box.top) * (size_t)(box.right - box.left) + (size_t)(x - box.left)] =
                1;
    }
    void SetSpan(int y, int x0, int x1);
};
void PaintMask(Canvas& cv, const Painter& p, const Mask& m);

// The clip bounds of a canvas grown by a margin, for limiting masks.
RECT ClipBox(const Canvas& cv, int margin);

template <class F> bool ForCanvases(DcState* s, F f) {
    if (s->target == Target::Screen) {
        std::vector<ScreenPart> parts = ScreenParts();
        const POINT off = Offset(s);
        for (ScreenPart& part : parts) {
            Rgn clip = part.clip;
            if (s->a.hasClip) {
                Rgn c = s->a.clip;
                c.Offset(part.origin.x, part.origin.y);
                clip = Rgn::Combine(clip, c, 1 /* RGN_AND */);
            }
            Canvas cv{part.ps, part.surface, POINT{off.x + part.origin.x, off.y + part.origin.y},
                      &clip, s};
            f(cv);
        }
        return true;
    }
    PixelStore* ps = Pixels(s);
    if (!ps) return false;
    Canvas cv{ps, s->target == Target::Window ? s->surface.get() : nullptr, Offset(s),
              &EffectiveClip(s), s};
    f(cv);
    return true;
}

} // namespace xeport::gdi
