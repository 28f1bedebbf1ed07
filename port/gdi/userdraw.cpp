// FillRect, FrameRect, InvertRect, DrawFocusRect, DrawEdge and DrawFrameControl in
// the classic look, with the system colours.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <functional>

#include <xeport/sysparams.h>

#include "port/gdi/raster.h"

namespace xeport::gdi {

namespace {

// Orders the corners, so a rectangle given right to left or bottom to top covers the same area.
RECT Norm(const RECT& r) {
    return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                std::max(r.top, r.bottom)};
}

// a + b, held within a LONG: a rectangle reaching the end of the coordinates stays
// a rectangle when moved by the canvas offset.
LONG Moved(LONG a, LONG b) {
    // The sum is made in 64 bits and then clamped: 2147483647 + 10 stays 2147483647, where a
    // 32-bit sum would overflow.
    return (LONG)std::clamp<long long>((long long)a + b, INT32_MIN, INT32_MAX);
}

// Moves a logical rectangle by each canvas's offset and paints it. mk is called once per canvas
// because a painter's colour or pattern can depend on that canvas. The fills here go through it,
// except DrawFocusRect, which sets single pixels.
template <class Make> void PaintLogical(DcState* s, const RECT& r, Make mk) {
    ForCanvases(s, [&](Canvas& cv) {
        PaintRect(cv, mk(cv),
                  RECT{Moved(r.left, cv.off.x), Moved(r.top, cv.off.y), Moved(r.right, cv.off.x),
                       Moved(r.bottom, cv.off.y)});
    });
}

// The colour is resolved and quantized inside the callback, as the result depends on the canvas's
// pixel store.
void Solid(DcState* s, const RECT& r, COLORREF c) {
    PaintLogical(s, r, [&](Canvas& cv) {
        return SolidPainter(QuantizePixel(*cv.ps, ToPixel(ResolveColor(c))), 0xF0);
    });
}

void SysFill(DcState* s, const RECT& r, int index) {
    Solid(s, r, GetSysColor(index));
}

// Pixel art: rows of text where 'X' is a pixel in the colour.
void Art(DcState* s, int x, int y, const char* const* rows, int count, COLORREF c) {
    // Each row ends at its terminator, so rows may differ in length. Characters other than 'X'
    // leave the pixel as it was.
    for (int j = 0; j < count; ++j)
        for (int i = 0; rows[j][i]; ++i)
            if (rows[j][i] == 'X') Solid(s, RECT{x + i, y + j, x + i + 1, y + j + 1}, c);
}

// System colour indices for the left and top sides and for the right and bottom sides. A negative
// lt means that there is no ring to draw.
struct EdgeColors {
    int lt = -1, rb = -1;
};

// Draws a frame one pixel wide on the sides named in flags, then shrinks r by those sides. A
// second call thus draws the next ring inside the first, and what is left of r is the interior.
void EdgeRing(DcState* s, RECT& r, const EdgeColors& c, UINT flags) {
    if (c.lt < 0) return;
    const bool L = flags & BF_LEFT, T = flags & BF_TOP, R = flags & BF_RIGHT, B = flags & BF_BOTTOM;
    // Top and left stop one pixel short where they meet right and bottom, so those corners take
    // the rb colour. In a 10 by 10 rectangle the top covers columns 0 to 8 and the right side all
    // ten rows of column 9.
    if (T) SysFill(s, RECT{r.left, r.top, R ? r.right - 1 : r.right, r.top + 1}, c.lt);
    if (L) SysFill(s, RECT{r.left, r.top, r.left + 1, B ? r.bottom - 1 : r.bottom}, c.lt);
    if (B) SysFill(s, RECT{r.left, r.bottom - 1, r.right, r.bottom}, c.rb);
    if (R) SysFill(s, RECT{r.right - 1, r.top, r.right, r.bottom}, c.rb);
    if (L) ++r.left;
    if (T) ++r.top;
    if (R) --r.right;
    if (B) --r.bottom;
}

void DiagonalEdge(DcState* s, const RECT& r, const EdgeColors& c, UINT flags) {
    if (c.lt < 0) return;
    // One colour serves the whole line: rb as soon as the bottom or right side is named, otherwise
    // lt.
    const COLORREF col = GetSysColor((flags & (BF_BOTTOM | BF_RIGHT)) ? c.rb : c.lt);
    // The line runs at 45 degrees for the length of the shorter side, so in a 10 by 6 rectangle it
    // ends after 6 pixels and doesn't reach the opposite corner.
    const int w = r.right - r.left, h = r.bottom - r.top, n = std::min(w, h);
    for (int i = 0; i < n; ++i) {
        int x, y;
        switch (flags & 0x0F) {
        case BF_TOP | BF_RIGHT: // from bottom-left to top-right
        case BF_BOTTOM | BF_LEFT:
            x = r.left + i;
            y = r.bottom - 1 - i;
            break;
        default: // top-left to bottom-right
            x = r.left + i;
            y = r.top + i;
            break;
        }
        Solid(s, RECT{x, y, x + 1, y + 1}, col);
    }
}

// Picks two colour pairs from the edge and style flags, draws the outer ring and then the inner
// one, and may fill the rest. The caller's rectangle is changed only with BF_ADJUST, and not for
// diagonals.
bool EdgeImpl(DcState* s, RECT* rc, UINT edge, UINT flags) {
    RECT r = Norm(*rc);
    const bool soft = flags & BF_SOFT;
    EdgeColors outer, inner;
    // BF_MONO wins over BF_FLAT, and both win over the raised and sunken colours.
    if (flags & BF_MONO) {
        if (edge & BDR_OUTER) outer = {COLOR_WINDOWFRAME, COLOR_WINDOWFRAME};
        if (edge & BDR_INNER) inner = {COLOR_WINDOW, COLOR_WINDOW};
    } else if (flags & BF_FLAT) {
        if (edge & BDR_OUTER) outer = {COLOR_3DSHADOW, COLOR_3DSHADOW};
        if (edge & BDR_INNER) inner = {COLOR_3DFACE, COLOR_3DFACE};
    } else {
        // If both outer bits are set, raised wins, and the inner bits work the same way. BF_SOFT
        // swaps the left and top colours between the rings: a raised edge has light outside and
        // highlight inside, a soft one the reverse.
        if (edge & BDR_RAISEDOUTER)
            outer = {soft ? COLOR_3DHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW};
        else if (edge & BDR_SUNKENOUTER)
            outer = {soft ? COLOR_3DDKSHADOW : COLOR_3DSHADOW, COLOR_3DHIGHLIGHT};
        if (edge & BDR_RAISEDINNER)
            inner = {soft ? COLOR_3DLIGHT : COLOR_3DHIGHLIGHT, COLOR_3DSHADOW};
        else if (edge & BDR_SUNKENINNER)
            inner = {soft ? COLOR_3DSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT};
    }
    // A diagonal has no interior here, so this returns before the fill and before BF_ADJUST. The
    // inner line is drawn in the rectangle made one pixel smaller on each side.
    if (flags & BF_DIAGONAL) {
        DiagonalEdge(s, r, outer, flags);
        RECT in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        if (inner.lt >= 0) DiagonalEdge(s, in, inner, flags);
        return true;
    }
    EdgeRing(s, r, outer, flags);
    EdgeRing(s, r, inner, flags);
    // The rings have shrunk r to the interior by now. In a small rectangle nothing may be left,
    // and then nothing is filled.
    if ((flags & BF_MIDDLE) && r.right > r.left && r.bottom > r.top)
        SysFill(s, r, (flags & (BF_MONO | BF_FLAT)) ? COLOR_WINDOW : COLOR_3DFACE);
    if (flags & BF_ADJUST) *rc = r;
    return true;
}

// A square of side n centred in r.
RECT Centred(const RECT& r, int n) {
    // An odd pixel goes to the right or bottom: 7 in 16 leaves 4 before and 5 after.
    const int x = r.left + (r.right - r.left - n) / 2, y = r.top + (r.bottom - r.top - n) / 2;
    return RECT{x, y, x + n, y + n};
}

const char* const kCheck[] = {"......X", ".....XX", "X...XXX", "XX.XXX.", "XXXXX..", ".XXX...",
                              "..X...."};

void CheckMark(DcState* s, const RECT& box, COLORREF c) {
    // The 7 is the width and height of kCheck and has to change with it.
    const RECT g = Centred(box, 7);
    Art(s, g.left, g.top, kCheck, 7, c);
}

// A filled triangle pointing up (0), down (1), left (2) or right (3), centred in r.
void Arrow(DcState* s, const RECT& r, int dir, COLORREF c) {
    // A 16 by 16 rectangle gives (16 + 1) / 4 = 4 rows of 1, 3, 5 and 7 pixels. Each row is a
    // strip of 2 * half + 1 pixels around the centre line.
    const int w = r.right - r.left, h = r.bottom - r.top;
    int k = (std::min(w, h) + 1) / 4; // rows of the triangle
    // The smallest rectangles still get a single pixel.
    if (k < 1) k = 1;
    const bool vertical = dir <= 1;
    const int cx = r.left + (w - 1) / 2, cy = r.top + (h - 1) / 2;
    for (int i = 0; i < k; ++i) {
        // Up and left begin at the tip and widen; down and right begin at the base and narrow.
        const int half = dir == 0 || dir == 2 ? i : k - 1 - i;
        if (vertical) {
            const int y = cy - k / 2 + i;
            Solid(s, RECT{cx - half, y, cx + half + 1, y + 1}, c);
        } else {
            const int x = cx - k / 2 + i;
            Solid(s, RECT{x, cy - half, x + 1, cy + half + 1}, c);
        }
    }
}

// Calls draw once for an active control and twice for an inactive one. The highlight, moved by one
// pixel, must come first so that the shadow lies over it and the glyph looks engraved.
void Glyph(DcState*, UINT state, const std::function<void(int dx, COLORREF c)>& draw) {
    if (state & DFCS_INACTIVE) {
        draw(1, GetSysColor(COLOR_3DHIGHLIGHT));
        draw(0, GetSysColor(COLOR_3DSHADOW));
    } else {
        draw(0, GetSysColor(COLOR_BTNTEXT));
    }
}

// Draws the button's edge and face and leaves its interior in r, so a caller that still needs the
// full rectangle must keep its own copy.
void ButtonFace(DcState* s, RECT& r, UINT state) {
    const UINT edge = (state & (DFCS_PUSHED | DFCS_CHECKED)) ? EDGE_SUNKEN : EDGE_RAISED;
    UINT flags = BF_RECT | BF_SOFT | BF_MIDDLE | BF_ADJUST;
    if (state & DFCS_FLAT) flags = BF_RECT | BF_FLAT | BF_MIDDLE | BF_ADJUST;
    // This replaces the flags just set for DFCS_FLAT, so DFCS_MONO wins when both are given.
    if (state & DFCS_MONO) flags = BF_RECT | BF_MONO | BF_MIDDLE | BF_ADJUST;
    RECT in = r;
    EdgeImpl(s, &in, edge, flags);
    // The highlight goes on pixels where x + y is even, over the face that EdgeImpl has filled. A
    // button that is also pushed keeps its plain face.
    if ((state & DFCS_CHECKED) && !(state & DFCS_PUSHED)) {
        // A checked push button shows a dithered face.
        for (int y = in.top; y < in.bottom; ++y)
            for (int x = in.left; x < in.right; ++x)
                if (((x + y) & 1) == 0) Solid(s, RECT{x, y, x + 1, y + 1}, GetSysColor(COLOR_3DHIGHLIGHT));
    }
    r = in;
}

void CheckBox(DcState* s, const RECT& rc, UINT state) {
    // The box is at most 13 pixels wide and gets smaller with its rectangle.
    const int n = std::min<int>(13, std::min(rc.right - rc.left, rc.bottom - rc.top));
    RECT box = Centred(rc, n);
    box.left = rc.left; // boxes sit at the left of their rectangle
    box.right = box.left + n;
    RECT in = box;
    // The flat box has one ring and the other two, and BF_ADJUST leaves the inside in in: 11 or 9
    // pixels of 13, both with room for the 7-pixel mark.
    if (state & (DFCS_FLAT | DFCS_MONO))
        EdgeImpl(s, &in, BDR_SUNKENOUTER, BF_RECT | BF_FLAT | BF_ADJUST);
    else
        EdgeImpl(s, &in, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    // The face colour marks a box that is inactive or pressed, and also the third state, which is
    // a three-state button that is checked.
    const bool grey = (state & (DFCS_INACTIVE | DFCS_PUSHED)) ||
                      ((state & DFCS_BUTTON3STATE) && (state & DFCS_CHECKED));
    SysFill(s, in, grey ? COLOR_3DFACE : COLOR_WINDOW);
    if (state & DFCS_CHECKED)
        CheckMark(s, in, GetSysColor((state & (DFCS_INACTIVE | DFCS_BUTTON3STATE)) ? COLOR_GRAYTEXT
                                                                                   : COLOR_WINDOWTEXT));
}

// Draws a disc pixel by pixel from each pixel's distance to the centre. Pixels outside it aren't
// touched, so the background shows at the corners.
void RadioButton(DcState* s, const RECT& rc, UINT state, UINT kind) {
    const int n = std::min<int>(12, std::min(rc.right - rc.left, rc.bottom - rc.top));
    const RECT b{rc.left, rc.top + (rc.bottom - rc.top - n) / 2, rc.left + n,
                 rc.top + (rc.bottom - rc.top - n) / 2 + n};
    // Pixel centres run from 0 to n - 1: for n = 12 the centre is 5.5 and the radius 6. Distances
    // above 5 form the outer ring, those above 4 the inner ring, and the rest is the inside.
    const double c = (n - 1) / 2.0, rad = n / 2.0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double d = std::hypot(x - c, y - c);
            if (d > rad) continue;
            int color;
            // Splits the rings along the diagonal from bottom left to top right, with dark colours
            // above it and light ones below, for a sunken look.
            const bool upperLeft = (x - c) + (y - c) < 0;
            // The mask is the whole disc in one colour, without rings or a dot.
            if (kind == DFCS_BUTTONRADIOMASK) {
                color = COLOR_WINDOWFRAME;
            } else if (d > rad - 1) {
                color = upperLeft ? COLOR_3DSHADOW : COLOR_3DHIGHLIGHT;
            } else if (d > rad - 2) {
                color = upperLeft ? COLOR_3DDKSHADOW : COLOR_3DLIGHT;
            } else {
                color = (state & (DFCS_INACTIVE | DFCS_PUSHED)) ? COLOR_3DFACE : COLOR_WINDOW;
                // For n = 12 the limit is 2.5, which takes offsets of 0.5 and 1.5 in both
                // directions, so the dot is 4 by 4 pixels.
                if ((state & DFCS_CHECKED) && d <= n / 6.0 + 0.5)
                    color = (state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT;
            }
            SysFill(s, RECT{b.left + x, b.top + y, b.left + x + 1, b.top + y + 1}, color);
        }
}

void CaptionGlyph(DcState* s, const RECT& r, UINT kind, int dx, COLORREF c) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Leaves 3 pixels on each side of the shorter direction, but the glyph is never smaller than
    // 3.
    const int n = std::max(3, std::min(w, h) - 6);
    // dx moves the glyph down as well as to the right; it holds both the pushed shift and the
    // engraving shift.
    const int x0 = r.left + (w - n) / 2 + dx, y0 = r.top + (h - n) / 2 + dx;
    auto px = [&](int x, int y) { Solid(s, RECT{x, y, x + 1, y + 1}, c); };
    switch (kind) {
    case DFCS_CAPTIONCLOSE:
        // Two crossing diagonals, each two pixels wide, so the glyph reaches one column past n.
        for (int i = 0; i < n; ++i) {
            px(x0 + i, y0 + i);
            px(x0 + i + 1, y0 + i);
            px(x0 + n - 1 - i, y0 + i);
            px(x0 + n - i, y0 + i);
        }
        break;
    case DFCS_CAPTIONMIN:
        Solid(s, RECT{x0, y0 + n - 2, x0 + n - 1, y0 + n}, c);
        break;
    case DFCS_CAPTIONMAX:
        Solid(s, RECT{x0, y0, x0 + n, y0 + 2}, c);
        Solid(s, RECT{x0, y0, x0 + 1, y0 + n}, c);
        Solid(s, RECT{x0 + n - 1, y0, x0 + n, y0 + n}, c);
        Solid(s, RECT{x0, y0 + n - 1, x0 + n, y0 + n}, c);
        break;
    case DFCS_CAPTIONRESTORE: {
        // Each window is two thirds of the glyph: for n = 9 they are 6 wide, one at the top right,
        // starting 3 columns in, and one at the bottom left, starting 3 rows down. Both are
        // outlines, so they show through each other.
        const int m = n * 2 / 3;
        for (int k = 0; k < 2; ++k) {
            const int bx = x0 + (k ? 0 : n - m), by = y0 + (k ? n - m : 0);
            Solid(s, RECT{bx, by, bx + m, by + 2}, c);
            Solid(s, RECT{bx, by, bx + 1, by + m}, c);
            Solid(s, RECT{bx + m - 1, by, bx + m, by + m}, c);
            Solid(s, RECT{bx, by + m - 1, bx + m, by + m}, c);
        }
        break;
    }
    // Any kind not listed above ends up here as well. The pattern is 5 by 7, which the centring
    // below uses.
    default: { // DFCS_CAPTIONHELP
        static const char* const q[] = {".XXX.", "X...X", "....X", "...X.", "..X..", ".....", "..X.."};
        Art(s, x0 + (n - 5) / 2, y0 + (n - 7) / 2, q, 7, c);
        break;
    }
    }
}

void SizeGrip(DcState* s, const RECT& r) {
    const int n = std::min(r.right - r.left, r.bottom - r.top);
    // Diagonals start 4 pixels apart at the bottom right corner: n = 13 gives k = 0, 4 and 8.
    // Diagonal k has k + 1 steps going up to the right, each of one highlight pixel and two shadow
    // pixels.
    for (int k = 0; k + 3 < n; k += 4)
        for (int i = 0; i <= k; ++i) {
            const int x = r.right - 1 - k + i, y = r.bottom - 1 - i;
            Solid(s, RECT{x - 2, y, x - 1, y + 1}, GetSysColor(COLOR_3DHIGHLIGHT));
            Solid(s, RECT{x - 1, y, x + 1, y + 1}, GetSysColor(COLOR_3DSHADOW));
        }
}

// Works on an ordered copy; rc is written only for DFCS_ADJUSTRECT, after drawing. An unknown type
// draws nothing and gives false.
bool FrameControl(DcState* s, RECT* rc, UINT type, UINT state) {
    RECT r = Norm(*rc);
    switch (type) {
    case DFC_BUTTON: {
        const UINT kind = state & 0xFF;
        // The order of these tests matters: push buttons come first, then the radio kinds, and
        // whatever remains is drawn as a check box, three-state buttons included.
        if (kind & DFCS_BUTTONPUSH) {
            ButtonFace(s, r, state);
            if (state & DFCS_ADJUSTRECT) *rc = r;
            return true;
        }
        if (kind == DFCS_BUTTONRADIOIMAGE || kind == DFCS_BUTTONRADIOMASK ||
            (kind & DFCS_BUTTONRADIO)) {
            RadioButton(s, r, state, kind == DFCS_BUTTONRADIOMASK ? DFCS_BUTTONRADIOMASK : 0);
            return true;
        }
        CheckBox(s, r, state);
        return true;
    }
    case DFC_CAPTION: {
        ButtonFace(s, r, state);
        const int dx = (state & DFCS_PUSHED) ? 1 : 0;
        // ButtonFace has shrunk r by now, so the glyph is centred in the full rectangle, *rc. That
        // is why *rc may be overwritten only after this call.
        Glyph(s, state, [&](int off, COLORREF c) { CaptionGlyph(s, *rc, state & 0xFF, dx + off, c); });
        if (state & DFCS_ADJUSTRECT) *rc = r;
        return true;
    }
    case DFC_SCROLL: {
        const UINT kind = state & 0xFF;
        if (kind == DFCS_SCROLLSIZEGRIP || kind == DFCS_SCROLLSIZEGRIPRIGHT) {
            SysFill(s, r, COLOR_3DFACE);
            SizeGrip(s, r);
            return true;
        }
        ButtonFace(s, r, state);
        // The low byte of the scroll kinds for up, down, left and right is 0 to 3, the same
        // numbers Arrow takes. The combo box button uses the down arrow, as do kinds above 3.
        const int dir = kind == DFCS_SCROLLCOMBOBOX ? 1 : (int)kind;
        const int dx = (state & DFCS_PUSHED) ? 1 : 0;
        Glyph(s, state, [&](int off, COLORREF c) {
            Arrow(s, RECT{rc->left + dx + off, rc->top + dx + off, rc->right + dx + off,
                          rc->bottom + dx + off},
                  dir > 3 ? 1 : dir, c);
        });
        return true;
    }
    case DFC_MENU:
    case DFC_POPUPMENU: {
        // Menu glyphs are black on white, for use as masks.
        Solid(s, r, RGB(255, 255, 255));
        const UINT kind = state & 0xFF;
        if (kind == DFCS_MENUCHECK)
            CheckMark(s, r, RGB(0, 0, 0));
        else if (kind == DFCS_MENUBULLET) {
            // The bullet is a square a third as wide as the shorter side and at least 2 pixels: 5
            // in a 16-pixel rectangle.
            const RECT d = Centred(r, std::max(2, std::min(r.right - r.left, r.bottom - r.top) / 3));
            Solid(s, d, RGB(0, 0, 0));
        } else {
            // Menu kinds other than the check and the bullet get the arrow pointing right.
            Arrow(s, r, 3, RGB(0, 0, 0));
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace

} // namespace xeport::gdi

using namespace xeport::gdi;

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (!rect) return 0;
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    // The shared pointer keeps the brush object alive until painting is done. A bad DC and a bad
    // brush give the same result, 0 with ERROR_INVALID_HANDLE.
    std::shared_ptr<BrushObj> b = BrushArg(brush);
    if (!s || !b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (s->log)
        Log(s, "FillRect " + std::to_string(rect->left) + " " + std::to_string(rect->top) + " " +
                   std::to_string(rect->right) + " " + std::to_string(rect->bottom) +
                   (b->style == BS_SOLID
                        ? " " + Hex(b->sysColor >= 0 ? GetSysColor(b->sysColor) : b->color)
                        : std::string(" pattern")));
    // An empty or reversed rectangle counts as success with nothing painted; the corners aren't
    // put in order as InvertRect does.
    if (rect->right <= rect->left || rect->bottom <= rect->top) return 1;
    PaintLogical(s, *rect, [&](Canvas& cv) { return BrushPainter(s, cv, 0xF0, b.get()); });
    return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (!rect) return 0;
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    std::shared_ptr<BrushObj> b = BrushArg(brush);
    if (!s || !b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const RECT r = *rect;
    Log(s, "FrameRect " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
               std::to_string(r.right) + " " + std::to_string(r.bottom));
    if (r.right <= r.left || r.bottom <= r.top) return 1;
    auto mk = [&](Canvas& cv) { return BrushPainter(s, cv, 0xF0, b.get()); };
    // Top and bottom take the full width and the sides only the rows between them, so corners
    // aren't painted twice. A rectangle 4 wide and 3 high gets two rows of 4 and one pixel on each
    // side.
    PaintLogical(s, RECT{r.left, r.top, r.right, r.top + 1}, mk);
    PaintLogical(s, RECT{r.left, r.bottom - 1, r.right, r.bottom}, mk);
    PaintLogical(s, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, mk);
    PaintLogical(s, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, mk);
    return 1;
}

BOOL InvertRect(HDC dc, const RECT* rect) {
    if (!rect) return FALSE;
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    Log(s, "InvertRect");
    // Reversed corners are put in order first. The painter depends on no canvas, so the callback
    // ignores its argument.
    PaintLogical(s, Norm(*rect), [](Canvas&) { return SolidPainter(0, 0x55); });
    return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
    if (!rect) return FALSE;
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    const RECT r = *rect;
    Log(s, "DrawFocusRect " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
               std::to_string(r.right) + " " + std::to_string(r.bottom));
    if (r.right <= r.left || r.bottom <= r.top) return TRUE;
    // Drawing the same rectangle again takes the outline away, which works only if one call paints
    // each dot a single time. The loops below are built to keep to that.
    const Painter inv = SolidPainter(0, 0x55);
    ForCanvases(s, [&](Canvas& cv) {
        // Only the part of the outline inside the clip is walked: a rectangle far
        // larger than the surface costs no more than one that fits.
        const RECT b = ClipBox(cv, 0);
        // The clip box is in target pixels, so the offset is taken off to compare it with the
        // logical rectangle.
        const long x0 = std::max<long>(r.left, b.left - cv.off.x);
        const long x1 = std::min<long>(r.right, b.right - cv.off.x);
        const long y0 = std::max<long>(r.top, b.top - cv.off.y);
        const long y1 = std::min<long>(r.bottom, b.bottom - cv.off.y);
        auto inX = [&](long x) { return x >= x0 && x < x1; };
        auto inY = [&](long y) { return y >= y0 && y < y1; };
        // Every other pixel of the outline, counted from the top-left corner.
        auto dot = [&](long x, long y) {
            // Counting from the rectangle's own corner rather than from the clipped start keeps
            // the dots in place whatever part is visible, so a second call under another clip
            // still meets the same pixels.
            if (((x - r.left) + (y - r.top)) & 1) return;
            const int dx = (int)(x + cv.off.x), dy = (int)(y + cv.off.y);
            PaintPixel(cv, inv, dx, dy);
            Touch(cv, RECT{dx, dy, dx + 1, dy + 1});
        };
        for (long x = x0; x < x1; ++x) {
            if (inY(r.top)) dot(x, r.top);
            // In a rectangle one row high the bottom row is the top row, and painting it again
            // would undo the dots.
            if (r.bottom - 1 > r.top && inY(r.bottom - 1)) dot(x, r.bottom - 1);
        }
        // The sides leave out the first and last rows, which the loop above has done with their
        // corners.
        for (long y = std::max<long>(r.top + 1, y0); y < std::min<long>(r.bottom - 1, y1); ++y) {
            if (inX(r.left)) dot(r.left, y);
            // The same guard for a rectangle one column wide.
            if (r.right - 1 > r.left && inX(r.right - 1)) dot(r.right - 1, y);
        }
    });
    return TRUE;
}

BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
    if (!rect) return FALSE;
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    Log(s, "DrawEdge " + std::to_string(rect->left) + " " + std::to_string(rect->top) + " " +
               std::to_string(rect->right) + " " + std::to_string(rect->bottom) + " " +
               std::to_string(edge) + " " + std::to_string(flags));
    // EdgeImpl writes the interior back to rect when BF_ADJUST is set; otherwise the caller's
    // rectangle stays as it was.
    return EdgeImpl(s, rect, edge, flags);
}

BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state) {
    if (!rect) return FALSE;
    Guard g(Mutex());
    DcState* s = DcOrError(dc);
    if (!s) return FALSE;
    Log(s, "DrawFrameControl " + std::to_string(rect->left) + " " + std::to_string(rect->top) +
               " " + std::to_string(rect->right) + " " + std::to_string(rect->bottom) + " " +
               std::to_string(type) + " " + std::to_string(state));
    return FrameControl(s, rect, type, state);
}
