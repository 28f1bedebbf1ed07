/*
 * Paints solid colours, patterns and masks into a pixel store through ternary raster operations. A
 * Painter, built from a colour, brush or pen, holds the operation and the colour or pattern. The
 * Paint functions cut their shape to the canvas's clip and pass each piece to ApplySpan, which has
 * RopRow combine the pixels. PaintRect and PaintMask report the damaged area themselves, but
 * PaintSpan and PaintPixel do not, so their callers have to use Touch.
 */
#include "port/gdi/raster.h"

#include <algorithm>
#include <cstring>

#include <xeport/sysparams.h>

namespace xeport::gdi {

namespace {

// Pixels keep their colour in the low 24 bits; masking with this clears the top byte, which
// operations such as NOT would otherwise set.
constexpr uint32_t kRgb = 0x00FFFFFF;
// The most pixels ApplySpan handles at once, and so the size of its stack buffers.
constexpr int kChunk = 512;

// Bit i of rop is the result for P, S and D equal to bits 2, 1 and 0 of i, worked out for all 32
// bits at once. For 0xC0 only bits 6 and 7 are set, both with P and S at 1, which gives P & S.
inline uint32_t Generic(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i)
        if ((rop >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r;
}

template <class Op> inline void Each(uint32_t* d, const uint32_t* s, const uint32_t* p,
                                     uint32_t solid, int n, Op op) {
    // A null p means the solid colour for every pixel, and a null s reads as 0.
    if (p) {
        for (int i = 0; i < n; ++i) d[i] = op(p[i], s ? s[i] : 0, d[i]) & kRgb;
    } else {
        for (int i = 0; i < n; ++i) d[i] = op(solid, s ? s[i] : 0, d[i]) & kRgb;
    }
}

// n pixels of one value. Stores of 16 bytes where the compiler would otherwise
// write one pixel at a time.
void FillPixels(uint32_t* d, uint32_t v, int n) {
    typedef uint32_t Quad __attribute__((vector_size(16)));
    const Quad q = {v, v, v, v};
    int i = 0;
    // For n = 23 this loop writes 16 pixels, the next one 4, and the last one 3. The copies by
    // memcpy put no alignment demand on d.
    for (; i + 16 <= n; i += 16) {
        std::memcpy(d + i, &q, 16);
        std::memcpy(d + i + 4, &q, 16);
        std::memcpy(d + i + 8, &q, 16);
        std::memcpy(d + i + 12, &q, 16);
    }
    for (; i + 4 <= n; i += 4) std::memcpy(d + i, &q, 16);
    for (; i < n; ++i) d[i] = v;
}

// The pixels of one clipped span of a row, with the painter.
void ApplySpan(PixelStore& ps, const Painter& p, int y, int x0, int x1) {
    uint32_t pat[kChunk];
    uint8_t skip[kChunk];
    uint32_t buf[kChunk];
    // A span of 1200 pixels goes in pieces of 512, 512 and 176.
    for (int x = x0; x < x1; x += kChunk) {
        const int n = std::min(kChunk, x1 - x);
        const bool direct = ps.Direct32();
        uint32_t* d = direct ? (uint32_t*)ps.Row(y) + x : buf;
        // The old pixels are loaded first because the operation may read them, and because skipped
        // pattern pixels must be stored back unchanged.
        if (!direct) LoadRow(ps, y, x, n, buf);
        if (p.solid) {
            if (p.rop == 0xF0)
                FillPixels(d, p.color, n);
            else
                RopRow(p.rop, d, nullptr, nullptr, p.color, n);
        } else {
            const bool masked = p.PatternRow(y, x, n, pat, skip);
            if (!masked) {
                RopRow(p.rop, d, nullptr, pat, 0, n);
            } else {
                // Skipped pixels must keep their old value whatever the operation, so the others
                // are done one by one.
                for (int i = 0; i < n; ++i)
                    if (!skip[i]) RopRow(p.rop, d + i, nullptr, pat + i, 0, 1);
            }
        }
        if (!direct) StoreRow(ps, y, x, n, buf);
    }
}

} // namespace

// rop2 - 1 is a four-entry truth table indexed by P * 2 + D, spread here over both values of S.
// Copy pen, 13, gives 12, so the entries with P at 1 are set and the result is 0xF0; XOR pen, 7,
// gives 0x5A.
uint8_t Rop2ToRop3(int rop2) {
    const int t = (rop2 - 1) & 0xF;
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i) {
        const int pbit = (i >> 2) & 1, dbit = i & 1;
        if ((t >> (pbit * 2 + dbit)) & 1) r |= (uint8_t)(1 << i);
    }
    return r;
}

// Common operations get loops of their own and the rest go through Generic. s may be null only
// where the operation does not read it or goes through Each; a null p selects solid.
void RopRow(uint8_t rop, uint32_t* d, const uint32_t* s, const uint32_t* p, uint32_t solid,
            int n) {
    switch (rop) {
    case 0x00:
        std::fill_n(d, n, 0u);
        return;
    case 0xFF:
        FillPixels(d, kRgb, n);
        return;
    case 0xAA:
        return;
    case 0xCC:
        // Copied as it is, so unlike most cases the source's top byte survives.
        std::copy_n(s, n, d);
        return;
    case 0xF0:
        if (p)
            for (int i = 0; i < n; ++i) d[i] = p[i] & kRgb;
        else
            FillPixels(d, solid & kRgb, n);
        return;
    case 0x55:
        for (int i = 0; i < n; ++i) d[i] = ~d[i] & kRgb;
        return;
    case 0x5A:
        Each(d, s, p, solid, n, [](uint32_t P, uint32_t, uint32_t D) { return P ^ D; });
        return;
    case 0x66:
        for (int i = 0; i < n; ++i) d[i] = (s[i] ^ d[i]) & kRgb;
        return;
    case 0x88:
        for (int i = 0; i < n; ++i) d[i] = (s[i] & d[i]) & kRgb;
        return;
    case 0xEE:
        for (int i = 0; i < n; ++i) d[i] = (s[i] | d[i]) & kRgb;
        return;
    case 0x44:
        for (int i = 0; i < n; ++i) d[i] = (s[i] & ~d[i]) & kRgb;
        return;
    case 0x33:
        for (int i = 0; i < n; ++i) d[i] = ~s[i] & kRgb;
        return;
    case 0x11:
        for (int i = 0; i < n; ++i) d[i] = ~(s[i] | d[i]) & kRgb;
        return;
    case 0x22:
        for (int i = 0; i < n; ++i) d[i] = (~s[i] & d[i]) & kRgb;
        return;
    case 0xBB:
        for (int i = 0; i < n; ++i) d[i] = (~s[i] | d[i]) & kRgb;
        return;
    case 0xC0:
        Each(d, s, p, solid, n, [](uint32_t P, uint32_t S, uint32_t) { return P & S; });
        return;
    case 0xE2:
        // S selects bit by bit: P where it is 1, D where it is 0. 0xB8 below is the reverse.
        Each(d, s, p, solid, n, [](uint32_t P, uint32_t S, uint32_t D) { return D ^ (S & (P ^ D)); });
        return;
    case 0xB8:
        Each(d, s, p, solid, n, [](uint32_t P, uint32_t S, uint32_t D) { return P ^ (S & (D ^ P)); });
        return;
    case 0xA0:
        Each(d, s, p, solid, n, [](uint32_t P, uint32_t, uint32_t D) { return P & D; });
        return;
    case 0xFA:
        Each(d, s, p, solid, n, [](uint32_t P, uint32_t, uint32_t D) { return P | D; });
        return;
    default:
        Each(d, s, p, solid, n, [rop](uint32_t P, uint32_t S, uint32_t D) {
            return Generic(rop, P, S, D);
        });
        return;
    }
}

// Fills p and skip for n pixels of row y, repeating the pattern from org, and returns true if at
// least one pixel is to be skipped.
bool Painter::PatternRow(int y, int x0, int n, uint32_t* p, uint8_t* skip) const {
    const Pattern& t = *pat;
    const int h = t.height, w = t.width;
    int py = (y - org.y) % h;
    // In C++ the remainder keeps the sign: 3 rows above the origin with a height of 8 gives -3,
    // corrected to row 5.
    if (py < 0) py += h;
    const uint32_t* row = &t.px[(size_t)py * (size_t)w];
    int px = (x0 - org.x) % w;
    if (px < 0) px += w;
    bool masked = false;
    for (int i = 0; i < n; ++i) {
        const uint32_t v = row[px];
        if (t.mono) {
            p[i] = v ? one : zero;
            skip[i] = (uint8_t)(skipZero && !v);
            masked = masked || skip[i];
        } else {
            p[i] = v;
            skip[i] = 0;
        }
        if (++px == w) px = 0;
    }
    return masked;
}

// The colour is taken as a pixel value and is not quantized to the target, unlike in the brush and
// pen painters.
Painter SolidPainter(uint32_t color, uint8_t rop) {
    Painter p;
    p.color = color & kRgb;
    p.rop = rop;
    return p;
}

Painter BrushPainter(DcState* s, const Canvas& cv, uint8_t rop, const BrushObj* brush) {
    Painter p;
    p.rop = rop;
    // A brush passed in takes precedence over the one selected in the DC.
    const BrushObj* b = brush ? brush : s->a.brush.get();
    if (!b || b->style == BS_NULL) {
        p.none = true;
        return p;
    }
    auto q = [&](COLORREF c) { return QuantizePixel(*cv.ps, ToPixel(ResolveColor(c))); };
    if (b->style == BS_SOLID || !b->pattern) {
        COLORREF c = b->color;
        if (b->dcBrush) c = s->a.dcBrushColor;
        // Looked up at paint time, so the brush follows changes of the system colours; this also
        // overrides the DC brush colour.
        if (b->sysColor >= 0) c = GetSysColor(b->sysColor);
        p.color = q(c);
        return p;
    }
    p.solid = false;
    p.pat = b->pattern;
    // A hatch draws its set bits in the brush colour, and its gaps are skipped in transparent
    // mode. Other mono patterns use the background colour for set bits and the text colour for
    // clear ones.
    if (b->pattern->hatch) {
        p.one = q(b->color);
        p.zero = q(s->a.bkColor);
        p.skipZero = s->a.bkMode == TRANSPARENT;
    } else {
        p.one = q(s->a.bkColor);
        p.zero = q(s->a.textColor);
    }
    const POINT devToTarget{cv.off.x - (s->a.vpOrg.x - s->a.winOrg.x),
                            cv.off.y - (s->a.vpOrg.y - s->a.winOrg.y)};
    // The point where the pattern starts, in target pixels: cv.off.x = 10, vpOrg.x = 4, winOrg.x =
    // 0 and brushOrg.x = 3 give 10 - 4 + 3 = 9.
    p.org = POINT{devToTarget.x + s->a.brushOrg.x, devToTarget.y + s->a.brushOrg.y};
    return p;
}

// Gives only the pen's colour and the DC's drawing mode; style and width are left to the caller,
// apart from PS_NULL, which paints nothing.
Painter PenPainter(DcState* s, const Canvas& cv) {
    Painter p;
    p.rop = Rop2ToRop3(s->a.rop2);
    const PenObj* pen = s->a.pen.get();
    if (!pen || pen->Kind() == PS_NULL) {
        p.none = true;
        return p;
    }
    const COLORREF c = pen->dcPen ? s->a.dcPenColor : pen->color;
    p.color = QuantizePixel(*cv.ps, ToPixel(ResolveColor(c)));
    return p;
}

bool ClipContains(const Canvas& cv, int x, int y) {
    return cv.clip->Contains(x, y);
}

// Damage is the rectangle cut to the clip's bounds, so with a clip of several pieces it may cover
// more than was painted.
void Touch(Canvas& cv, const RECT& r) {
    if (!cv.surface) return;
    const RECT b = cv.clip->Bounds();
    const RECT c{std::max(r.left, b.left), std::max(r.top, b.top), std::min(r.right, b.right),
                 std::min(r.bottom, b.bottom)};
    if (c.right > c.left && c.bottom > c.top) cv.surface->Damage(c);
}

void PaintSpan(Canvas& cv, const Painter& p, int y, int x0, int x1) {
    if (p.none || x1 <= x0) return;
    const Rgn::Band* b = cv.clip->BandAt(y);
    if (!b) return;
    const std::vector<Span>& spans = cv.clip->Spans();
    for (uint32_t k = 0; k < b->count; ++k) {
        const Span& s = spans[b->first + k];
        // Spans run from left to right, so no later one can reach back into the range; x1 is
        // exclusive.
        if (s.x0 >= x1) break;
        const int a = std::max((int)s.x0, x0), e = std::min((int)s.x1, x1);
        if (a < e) ApplySpan(*cv.ps, p, y, a, e);
    }
}

void PaintRect(Canvas& cv, const Painter& p, RECT r) {
    if (p.none || r.right <= r.left || r.bottom <= r.top) return;
    const std::vector<Span>& spans = cv.clip->Spans();
    for (const Rgn::Band& b : cv.clip->Bands()) {
        // Bands run from top to bottom: those above the rectangle are passed over, and the first
        // one below it ends the loop.
        if (b.bottom <= r.top) continue;
        if (b.top >= r.bottom) break;
        const int y0 = std::max(b.top, r.top), y1 = std::min(b.bottom, r.bottom);
        for (uint32_t k = 0; k < b.count; ++k) {
            const Span& s = spans[b.first + k];
            if (s.x0 >= r.right) break;
            const int a = std::max(s.x0, r.left), e = std::min(s.x1, r.right);
            if (a >= e) continue;
            for (int y = y0; y < y1; ++y) ApplySpan(*cv.ps, p, y, a, e);
        }
    }
    Touch(cv, r);
}

void PaintPixel(Canvas& cv, const Painter& p, int x, int y) {
    if (p.none || !cv.clip->Contains(x, y)) return;
    ApplySpan(*cv.ps, p, y, x, x + 1);
}

// An inverted box is made empty, so the size below cannot come from a negative extent.
void Mask::Reset(const RECT& b) {
    box = b;
    if (box.right < box.left) box.right = box.left;
    if (box.bottom < box.top) box.bottom = box.top;
    bits.assign((size_t)(box.right - box.left) * (size_t)(box.bottom - box.top), 0);
}

// Cuts the span to the box. Overlapping spans just set the same bytes again, so PaintMask paints
// each pixel once, which matters for XOR.
void Mask::SetSpan(int y, int x0, int x1) {
    if (y < box.top || y >= box.bottom) return;
    x0 = std::max(x0, (int)box.left);
    x1 = std::min(x1, (int)box.right);
    if (x0 >= x1) return;
    uint8_t* row = &bits[(size_t)(y - box.top) * (size_t)(box.right - box.left)];
    std::fill(row + (x0 - box.left), row + (x1 - box.left), (uint8_t)1);
}

void PaintMask(Canvas& cv, const Painter& p, const Mask& m) {
    if (p.none) return;
    const int w = m.box.right - m.box.left;
    for (int y = m.box.top; y < m.box.bottom; ++y) {
        const uint8_t* row = &m.bits[(size_t)(y - m.box.top) * (size_t)w];
        int x = 0;
        // Each run of set bytes becomes one span: 0 1 1 0 1 paints columns 1 to 2 and then column
        // 4, counted from the left of the box.
        while (x < w) {
            while (x < w && !row[x]) ++x;
            const int start = x;
            while (x < w && row[x]) ++x;
            if (x > start) PaintSpan(cv, p, y, m.box.left + start, m.box.left + x);
        }
    }
    Touch(cv, m.box);
}

// The margin widens the box on all four sides.
RECT ClipBox(const Canvas& cv, int margin) {
    const RECT b = cv.clip->Bounds();
    return RECT{b.left - margin, b.top - margin, b.right + margin, b.bottom + margin};
}

} // namespace xeport::gdi
