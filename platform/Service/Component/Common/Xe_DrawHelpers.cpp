// Border, cell-box and transparent-bitmap painters. Each makes its own pens and
// bitmaps and leaves the device context as it found it.
#include "XePlatformLib/Xe_DrawHelpers.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "XePlatformLib/Xe_PlatformUtil.h"
#include "xeport/lasterror.h"
#include "xeport/userpaint.h"
#include "xeport/wingdi.h"

namespace {

// A line from the first point up to, but not including, the second, since Polyline leaves the last
// pixel out. The coordinates in the painters below count on this.
struct Seg {
    int x1, y1, x2, y2;
};

// One solid pen of the colour over the segments, each a two-point polyline.
void Stroke(HDC dc, COLORREF colour, std::initializer_list<Seg> segs) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    // Separate lines rather than one joined path, so a caller can leave gaps and decide which
    // segment paints a corner.
    for (const Seg& s : segs) {
        POINT pts[2] = {{s.x1, s.y1}, {s.x2, s.y2}};
        Polyline(dc, pts, 2);
    }
    // The pen has to be out of the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}

COLORREF Fixed(const WCHAR* text) {
    return COLORREF(GetColorValue(text, 1, nullptr));
}
COLORREF Grey() {
    return Fixed(u"#8C8E8C");
}
COLORREF White() {
    return Fixed(u"#FFFFFF");
}
COLORREF Black() {
    return Fixed(u"#000000");
}
COLORREF Dark() {
    return Fixed(u"#524D52");
}

// A colour code made plain through its text form, as the flat boxes take it.
COLORREF Plain(COLORREF colour) {
    Xe_WString text = GetRGBColorValue(colour);
    return COLORREF(GetColorValue((const WCHAR*)text, 1, nullptr));
}

// The outline of (l, t, r, b), every pixel covered.
void Outline(HDC dc, COLORREF c, int l, int t, int r, int b) {
    // Each segment starts where the one before ended and so paints the pixel that one left out.
    // All four edges are inclusive: (0, 0, 3, 2) covers 4 by 3 pixels.
    Stroke(dc, c, {{r, t, l, t}, {l, t, l, b}, {l, b, r, b}, {r, b, r, t}});
}

// The same outline with its top row parted around x to x+w-1.
void OutlineHide(HDC dc, COLORREF c, int l, int t, int r, int b, int x, int w) {
    // With x = 10 and w = 20 the right part paints down to column 30 and the left part starts at
    // column 9, leaving 10 to 29 open for a caption.
    Stroke(dc, c,
           {{r, t, x + w - 1, t}, {x - 1, t, l, t}, {l, t, l, b}, {l, b, r, b}, {r, b, r, t}});
}

// Top-edge line (L+k,T+k)-(R-1-k,T+k), whole or parted around the caption gap.
void TopEdge(HDC dc, COLORREF c, const RECT& rc, int k, bool hide, int x, int w) {
    // k is the ring counted from outside. The whole line stops at R-2-k, leaving the last column
    // of the ring to the right-hand stroke.
    if (!hide) {
        Stroke(dc, c, {{rc.left + k, rc.top + k, rc.right - 1 - k, rc.top + k}});
        return;
    }
    // With x = 10 and w = 20 the left part ends at column 8 and the right part starts at 29, so
    // this gap lies one column further left than the one in OutlineHide.
    Stroke(dc, c,
           {{rc.left + k, rc.top + k, x - 1, rc.top + k},
            {x + w - 1, rc.top + k, rc.right - 1 - k, rc.top + k}});
}

// Paints a frame inside a rectangle whose right and bottom are exclusive. As OnDraw passes them,
// c1 is the border colour, c2 shadow, c3 highlight, c4 dark shadow and c5 face. A style without a
// case, 0 included, draws nothing.
void WindowBorder(HDC dc, const RECT& rc, int style, bool hide, int x, int w, COLORREF c1,
                  COLORREF c2, COLORREF c3, COLORREF c4, COLORREF c5) {
    const int L = rc.left, T = rc.top, R = rc.right, B = rc.bottom;
    switch (style) {
    case 1:
    case 65:
        TopEdge(dc, c1, rc, 0, hide, x, w);
        Stroke(dc, c1, {{L, T, L, B - 1}});
        // Style 65 stops after the top and left sides; style 1 closes the frame. Ending at R and B
        // makes R-1 and B-1 the last pixels painted.
        if (style == 1) Stroke(dc, c1, {{L, B - 1, R, B - 1}, {R - 1, T, R - 1, B}});
        break;
    case 2:
        // Three rings from outside inwards: face against dark shadow, highlight against shadow,
        // then plain face. Light at the top left and dark at the bottom right make the frame stand
        // out.
        TopEdge(dc, c5, rc, 0, hide, x, w);
        Stroke(dc, c5, {{L, T, L, B - 1}});
        Stroke(dc, c4, {{L, B - 1, R, B - 1}, {R - 1, T, R - 1, B}});
        TopEdge(dc, c3, rc, 1, hide, x, w);
        Stroke(dc, c3, {{L + 1, T + 1, L + 1, B - 2}});
        Stroke(dc, c2, {{L + 1, B - 2, R - 1, B - 2}, {R - 2, T + 1, R - 2, B - 1}});
        TopEdge(dc, c5, rc, 2, hide, x, w);
        Stroke(dc, c5,
               {{L + 2, T + 2, L + 2, B - 3},
                {L + 2, B - 3, R - 2, B - 3},
                {R - 3, T + 2, R - 3, B - 2}});
        break;
    case 3:
    case 4:
        // Two rings with the light reversed: shadow and dark shadow at the top left, highlight and
        // face at the bottom right, so the inside looks lowered.
        TopEdge(dc, c2, rc, 0, hide, x, w);
        Stroke(dc, c2, {{L, T, L, B - 1}});
        Stroke(dc, c3, {{L, B - 1, R, B - 1}, {R - 1, T, R - 1, B}});
        TopEdge(dc, c4, rc, 1, hide, x, w);
        Stroke(dc, c4, {{L + 1, T + 1, L + 1, B - 2}});
        Stroke(dc, c5, {{L + 1, B - 2, R - 1, B - 2}, {R - 2, T + 1, R - 2, B - 1}});
        break;
    case 5:
    case 6: {
        // Both styles draw two thin frames one pixel apart, which read as a groove or a ridge;
        // swapping shadow and highlight turns one into the other.
        const COLORREF first = style == 5 ? c3 : c2, second = style == 5 ? c2 : c3;
        // The gap here is one column wider than w: with x = 10 and w = 20 the top lines stop at
        // column 9 and go on at 31.
        if (hide) {
            Stroke(dc, first,
                   {{L + 1, T + 1, L + 1, B},
                    {L + 1, T + 1, x, T + 1},
                    {x + w + 1, T + 1, R, T + 1},
                    {L, B, R + 1, B},
                    {R, T, R, B + 1}});
            Stroke(dc, second,
                   {{L, T, L, B},
                    {L, T, x, T},
                    {x + w + 1, T, R, T},
                    {L + 1, B - 1, R, B - 1},
                    {R - 1, T, R - 1, B}});
        } else if (style == 5) {
            Stroke(dc, c3,
                   {{L + 1, T + 1, L + 1, B},
                    {L + 1, T + 1, R, T + 1},
                    {L, B - 1, R, B - 1},
                    {R - 1, T, R - 1, B}});
            // Drawn second so that it wins where the two frames cross, for example at (R-2, T+1).
            Stroke(dc, c2,
                   {{L, T, L, B - 1},
                    {L, T, R - 1, T},
                    {L + 1, B - 2, R - 1, B - 2},
                    {R - 2, T, R - 2, B - 1}});
        } else {
            Stroke(dc, c2,
                   {{L + 1, T + 1, L + 1, B - 1},
                    {L + 1, T + 1, R - 1, T + 1},
                    {L, B - 1, R, B - 1},
                    {R - 1, T, R - 1, B - 1}});
            Stroke(dc, c3,
                   {{L, T, L, B - 1},
                    {L, T, R - 1, T},
                    {L + 1, B - 2, R - 1, B - 2},
                    {R - 2, T, R - 2, B - 1}});
        }
        break;
    }
    default:
        break;
    }
}

// Inclusive box from an exclusive rectangle; false when it is a single line,
// which has then been drawn.
bool BoxOf(HDC dc, int left, int top, int right, int bottom, int& l, int& t, int& r, int& b) {
    // Swapped before 1 is taken off, so reversed corners give the same box: (20, 15, 10, 5) and
    // (10, 5, 20, 15) both become 10, 5, 19, 14.
    if (bottom < top) std::swap(top, bottom);
    if (right < left) std::swap(left, right);
    l = left;
    t = top;
    r = right - 1;
    b = bottom - 1;
    // One pixel or less in either direction leaves no box to draw. The line is black whatever
    // style and colour the caller asked for.
    if (r - l <= 0 || b - t <= 0) {
        Stroke(dc, Black(), {{l, t, r - l <= 0 ? l : r, b - t <= 0 ? t : b}});
        return false;
    }
    return true;
}

} // namespace

// The pixel at (x2, y2) is not painted with a thin pen. Windows draws the dash and dot styles of
// CreatePen only at width 1; a wider pen comes out solid.
extern "C" int DrawLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour, int width,
                        int penStyle) {
    HPEN pen = CreatePen(penStyle, width, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    // Keeps the gaps of a dashed or dotted line see-through instead of filled with the background
    // colour.
    const int mode = SetBkMode(dc, TRANSPARENT);
    POINT pts[2] = {{x1, y1}, {x2, y2}};
    Polyline(dc, pts, 2);
    SetBkMode(dc, mode);
    SelectObject(dc, old);
    DeleteObject(pen);
    return 0;
}

extern "C" int DrawWindowBorder(HDC dc, const RECT* rect, int style, COLORREF c1, COLORREF c2,
                                COLORREF c3, COLORREF c4, COLORREF c5) {
    // A null rectangle draws nothing, and the result is 0 either way.
    if (rect) WindowBorder(dc, *rect, style, false, 0, 0, c1, c2, c3, c4, c5);
    return 0;
}

// x is in the same coordinates as the rectangle, not counted from its left edge, and w is the
// width of the caption gap.
extern "C" int DrawWindowBorderHide(HDC dc, const RECT* rect, int style, int x, int w, COLORREF c1,
                                    COLORREF c2, COLORREF c3, COLORREF c4, COLORREF c5) {
    if (rect) WindowBorder(dc, *rect, style, true, x, w, c1, c2, c3, c4, c5);
    return 0;
}

// Here r and b are the last column and row painted, unlike the exclusive edges of
// DrawWindowBorder. Draw3DStyle converts through BoxOf; a direct caller has to do it itself.
extern "C" void DrawBorderBox(HDC dc, int l, int t, int r, int b, COLORREF colour) {
    Outline(dc, colour, l, t, r, b);
}

extern "C" void DrawBorderBoxHide(HDC dc, int l, int t, int r, int b, int x, int w,
                                  COLORREF colour) {
    OutlineHide(dc, colour, l, t, r, b, x, w);
}

extern "C" void DrawSunkenBox(HDC dc, int l, int t, int r, int b) {
    // Grey gets the top-right corner and white the bottom-left one, because each stroke leaves out
    // its final pixel.
    Stroke(dc, Grey(), {{r, t, l, t}, {l, t, l, b}});
    Stroke(dc, White(), {{l, b, r, b}, {r, b, r, t}});
}

extern "C" void DrawSunkenBoxHide(HDC dc, int l, int t, int r, int b, int x, int w) {
    Stroke(dc, Grey(), {{r, t, x + w - 1, t}, {x - 1, t, l, t}, {l, t, l, b}});
    Stroke(dc, White(), {{l, b, r, b}, {r, b, r, t}});
}

extern "C" void DrawFlatBox(HDC dc, int l, int t, int r, int b, COLORREF colour) {
    Outline(dc, Plain(colour), l, t, r, b);
    // The white inner ring needs at least four pixels each way. With r - l = 3 it covers the two
    // middle columns; anything narrower would fold it onto itself.
    if (r - l >= 3 && b - t >= 3) Outline(dc, White(), l + 1, t + 1, r - 1, b - 1);
}

// Takes no colour and outlines in black, so Draw3DStyleHide drops its colour argument for this
// style.
extern "C" void DrawFlatBoxHide(HDC dc, int l, int t, int r, int b, int x, int w) {
    OutlineHide(dc, Black(), l, t, r, b, x, w);
    if (r - l >= 3 && b - t >= 3)
        Stroke(dc, White(),
               {{r - 1, t + 1, x + w - 1, t + 1},
                {x - 1, t + 1, l + 1, t + 1},
                {l + 1, t + 1, l + 1, b - 1},
                {l + 1, b - 1, r - 1, b - 1},
                {r - 1, b - 1, r - 1, t + 1}});
}

// The flat box with its two colours exchanged: white outside, the given colour inside.
extern "C" void DrawFlatPushedBox(HDC dc, int l, int t, int r, int b, COLORREF colour) {
    Outline(dc, White(), l, t, r, b);
    if (r - l >= 3 && b - t >= 3) Outline(dc, Plain(colour), l + 1, t + 1, r - 1, b - 1);
}

extern "C" void Draw3DBox(HDC dc, int l, int t, int r, int b) {
    const COLORREF grey = Grey(), white = White();
    // The grey frame ends at r-1 and b-1, leaving the last column and row for the white edge
    // below, so the pair looks etched.
    Stroke(
        dc, grey,
        {{r - 1, t, l, t}, {l, t, l, b - 1}, {l, b - 1, r - 1, b - 1}, {r - 1, b - 1, r - 1, t}});
    // Small boxes have no room for a white inner line, so it is drawn in grey or the short side
    // would look white throughout.
    if (l == r - 1 || t == b - 1)
        Stroke(dc, grey, {{l + 1, t + 1, r - 2, t + 1}});
    else if (l == r - 2 || b - t == 2)
        Stroke(dc, grey, {{l + 1, t + 1, r - 2, t + 1}, {r - 2, t + 1, l + 1, t + 1}});
    else
        Stroke(dc, white,
               {{l + 1, t + 1, r - 2, t + 1},
                {r - 2, t + 1, l + 1, t + 1},
                {l + 1, t + 1, l + 1, b - 2},
                {l + 1, b - 2, l + 1, t + 1}});
    // The right edge is drawn down and then up, because each pass leaves out its own end pixel;
    // together they cover t to b.
    Stroke(dc, white, {{l, b, r, b}, {r, t, r, b}, {r, b, r, t}});
}

extern "C" void Draw3DBoxHide(HDC dc, int l, int t, int r, int b, int x, int w) {
    const COLORREF grey = Grey(), white = White();
    // The grey top row and the white row beneath it leave the same columns open: with x = 10 and w
    // = 20, both stop at 9 and go on at 30.
    Stroke(dc, grey,
           {{r - 1, t, x + w - 1, t},
            {x - 1, t, l, t},
            {l, t, l, b - 1},
            {l, b - 1, r - 1, b - 1},
            {r - 1, b - 1, r - 1, t}});
    if (l == r - 1 || t == b - 1)
        Stroke(dc, grey, {{l + 1, t + 1, x + w - 1, t + 1}, {x - 1, t + 1, r - 2, t + 1}});
    else if (l == r - 2 || b - t == 2)
        Stroke(dc, grey,
               {{l + 1, t + 1, x + w - 1, t + 1},
                {x - 1, t + 1, r - 2, t + 1},
                {r - 2, t + 1, x - 1, t + 1},
                {x + w - 1, t + 1, l + 1, t + 1}});
    else
        Stroke(dc, white,
               {{l + 1, t + 1, x - 1, t + 1},
                {x - 1, t + 1, l + 1, t + 1},
                {r - 2, t + 1, x + w, t + 1},
                {x + w, t + 1, r - 2, t + 1},
                {l + 1, t + 1, l + 1, b - 2},
                {l + 1, b - 2, l + 1, t + 1}});
    Stroke(dc, white, {{l, b, r, b}, {r, t, r, b}, {r, b, r, t}});
}

extern "C" void DrawRaisedBox(HDC dc, int l, int t, int r, int b) {
    // Needs at least three pixels each way for its inner lines; smaller boxes use the etched form.
    if (r - l < 2 || b - t < 2) {
        Draw3DBox(dc, l, t, r, b);
        return;
    }
    // At exactly three pixels the light line would sit right beside the grey one, so it is grey
    // too; white starts at four.
    const COLORREF light = (r - l < 3 || b - t < 3) ? Grey() : White();
    // The lines begin one pixel in, so row t and column l keep what was there, apart from the ends
    // of the dark lines at the top right and bottom left.
    Stroke(dc, light, {{r - 1, t + 1, l + 1, t + 1}, {l + 1, t + 1, l + 1, b - 1}});
    Stroke(
        dc, Grey(),
        {{l + 1, b - 1, r - 1, b - 1}, {r - 1, b - 1, r - 1, t + 1}, {r - 1, t + 1, r - 1, b - 1}});
    // Ends at l-1 so that column l, the last one wanted, is still painted.
    Stroke(dc, Dark(), {{r, t, r, b}, {r, b, l - 1, b}});
}

extern "C" void DrawRaisedBoxHide(HDC dc, int l, int t, int r, int b, int x, int w) {
    if (r - l < 2 || b - t < 2) {
        Draw3DBoxHide(dc, l, t, r, b, x, w);
        return;
    }
    const COLORREF light = (r - l < 3 || b - t < 3) ? Grey() : White();
    // Only the light top row needs parting; the left, bottom and right sides are the same as in
    // DrawRaisedBox.
    Stroke(dc, light,
           {{r - 1, t + 1, x + w - 1, t + 1},
            {x - 1, t + 1, l + 1, t + 1},
            {l + 1, t + 1, l + 1, b - 1}});
    Stroke(
        dc, Grey(),
        {{l + 1, b - 1, r - 1, b - 1}, {r - 1, b - 1, r - 1, t + 1}, {r - 1, t + 1, r - 1, b - 1}});
    Stroke(dc, Dark(), {{r, t, r, b}, {r, b, l - 1, b}});
}

// These style numbers are not the border kinds of DrawWindowBorder: 4 is raised here and sunken
// there. Only styles 1, 2 and 5 use the colour.
extern "C" void Draw3DStyle(HDC dc, int left, int top, int right, int bottom, int boxStyle,
                            COLORREF colour) {
    int l, t, r, b;
    // A rectangle too thin for a box has already been drawn as a line, so there is nothing left to
    // do.
    if (!BoxOf(dc, left, top, right, bottom, l, t, r, b)) return;
    switch (boxStyle) {
    case 0:
        Draw3DBox(dc, l, t, r, b);
        break;
    case 1:
        DrawBorderBox(dc, l, t, r, b, colour);
        break;
    case 2:
        DrawFlatBox(dc, l, t, r, b, colour);
        break;
    case 3:
        DrawSunkenBox(dc, l, t, r, b);
        break;
    case 4:
        DrawRaisedBox(dc, l, t, r, b);
        break;
    case 5:
        DrawFlatPushedBox(dc, l, t, r, b, colour);
        break;
    default:
        break;
    }
}

extern "C" void Draw3DStyleHide(HDC dc, int left, int top, int right, int bottom, int boxStyle,
                                int x, int w, COLORREF colour) {
    int l, t, r, b;
    if (!BoxOf(dc, left, top, right, bottom, l, t, r, b)) return;
    // Style 5 has no parted form here and draws nothing, though a thin rectangle still gets its
    // line from BoxOf. Only style 1 uses the colour.
    switch (boxStyle) {
    case 0:
        Draw3DBoxHide(dc, l, t, r, b, x, w);
        break;
    case 1:
        DrawBorderBoxHide(dc, l, t, r, b, x, w, colour);
        break;
    case 2:
        DrawFlatBoxHide(dc, l, t, r, b, x, w);
        break;
    case 3:
        DrawSunkenBoxHide(dc, l, t, r, b, x, w);
        break;
    case 4:
        DrawRaisedBoxHide(dc, l, t, r, b, x, w);
        break;
    default:
        break;
    }
}

namespace {

// The caller owns the bitmap; the pixel pointer belongs to it and dies with it. On failure the
// result is null, which TransparentCopy tests together with the pointer.
HBITMAP MakeDib(HDC dc, int width, int height, DWORD** bits) {
    BITMAPINFO info;
    std::memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory, so the same index means the same pixel
    // in both buffers of TransparentCopy.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a row needs no padding, which lets TransparentCopy walk width times height pixels
    // as one run.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    *bits = static_cast<DWORD*>(p);
    return dib;
}

// The key as the 32-bit copy shows it (0x00RRGGBB); a 5-bit channel of a 16-bit
// source comes back as 0, 255 or 8v + 4.
DWORD KeyPixel(COLORREF key, int sourceBits) {
    // A COLORREF keeps red in its lowest byte and a DIB pixel keeps blue there, so the ends change
    // places: 0x000000FF becomes 0x00FF0000.
    DWORD red = key & 0xff, green = (key >> 8) & 0xff, blue = (key >> 16) & 0xff;
    if (sourceBits == 16) {
        auto widen = [](DWORD c) -> DWORD {
            // A channel of 200 gives v = 25 and comes back as 204; 7 gives 0 and 250 gives 255.
            // Without this step such a key would not match the converted pixels.
            DWORD v = c >> 3;
            return v == 0 ? 0 : v == 31 ? 255 : 8 * v + 4;
        };
        red = widen(red);
        green = widen(green);
        blue = widen(blue);
    }
    return (red << 16) | (green << 8) | blue;
}

// The pixels of a 32-bit uncompressed DIB section, or null.
DWORD* DibPixels(HGDIOBJ bitmap, DIBSECTION& ds) {
    // GetObjectW fills the whole DIBSECTION only for a DIB section; for an ordinary bitmap it
    // returns the smaller BITMAP size, and this test turns it away.
    if (!bitmap || GetObjectW(bitmap, sizeof ds, &ds) != (int)sizeof ds) return nullptr;
    if (!ds.dsBm.bmBits || ds.dsBm.bmBitsPixel != 32 || ds.dsBmih.biCompression != BI_RGB)
        return nullptr;
    return static_cast<DWORD*>(ds.dsBm.bmBits);
}

DWORD* DibRow(DWORD* bits, const DIBSECTION& ds, int y) {
    // A positive height means the bottom row comes first: in a bitmap 10 high, y = 0 is memory row
    // 9.
    const int row = ds.dsBmih.biHeight < 0 ? y : ds.dsBm.bmHeight - 1 - y;
    return reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(bits) +
                                    size_t(row) * size_t(ds.dsBm.bmWidthBytes));
}

// The unstretched copy between two 32-bit DIB sections, straight on their pixels:
// taken only where it gives what the general copy gives, a memory device context
// without clipping or moved origins and a source rectangle inside the bitmap. 1 when
// done, 0 when the general copy must do it.
int DirectTransparentCopy(HDC dc, HBITMAP bitmap, int x, int y, int width, int height,
                          COLORREF key, int xSrc, int ySrc) {
    // Every check that returns 0 comes before the first pixel is written, so the caller can go on
    // with the general copy from a clean start.
    if (WindowFromDC(dc) || GetMapMode(dc) != MM_TEXT) return 0;
    POINT viewport{0, 0}, window{0, 0};
    if (!GetViewportOrgEx(dc, &viewport) || !GetWindowOrgEx(dc, &window)) return 0;
    if (viewport.x || viewport.y || window.x || window.y) return 0;
    HGDIOBJ target = GetCurrentObject(dc, OBJ_BITMAP);
    // Copying a bitmap onto itself could read pixels already overwritten; the general copy goes
    // through a buffer.
    if (!target || target == bitmap) return 0;
    DIBSECTION src, dst;
    DWORD* from = DibPixels(bitmap, src);
    DWORD* to = from ? DibPixels(target, dst) : nullptr;
    if (!to) return 0;
    // Subtracting on the bitmap's side keeps a large xSrc or ySrc from overflowing a sum; the
    // tests for negatives come first for the same reason.
    if (xSrc < 0 || ySrc < 0 || width > src.dsBm.bmWidth - xSrc ||
        height > src.dsBm.bmHeight - ySrc)
        return 0;
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    const int clipped = clip ? GetClipRgn(dc, clip) : -1;
    if (clip) DeleteObject(clip);
    // GetClipRgn gives 0 for no clip region, 1 for one and -1 for an error; only 0 lets the direct
    // copy go on, since it would write past a clip.
    if (clipped != 0) return 0;
    const DWORD keyPixel = KeyPixel(key, 32);
    // What falls outside the destination bitmap is not written.
    const int x0 = x < 0 ? -x : 0, y0 = y < 0 ? -y : 0;
    // With a destination 100 wide, x = 90 and width 20, only 10 columns are written. If nothing
    // overlaps, the loops do not run and the copy still counts as done.
    const int x1 = width < dst.dsBm.bmWidth - x ? width : dst.dsBm.bmWidth - x;
    const int y1 = height < dst.dsBm.bmHeight - y ? height : dst.dsBm.bmHeight - y;
    // GDI may hold back drawing calls in a batch; they must reach the bitmaps before the pixels
    // are touched directly.
    GdiFlush();
    for (int j = y0; j < y1; ++j) {
        const DWORD* in = DibRow(from, src, ySrc + j) + xSrc;
        DWORD* out = DibRow(to, dst, y + j) + x;
        // The top byte is left out of the comparison but copied along with the colour.
        for (int i = x0; i < x1; ++i)
            if ((in[i] & 0x00ffffff) != keyPixel) out[i] = in[i];
    }
    return 1;
}

// Copies with the key transparent; stretches when the source size differs.
// 0 on failure with the thread's last error set.
int TransparentCopy(HDC dc, HBITMAP bitmap, int x, int y, int width, int height, COLORREF key,
                    int xSrc, int ySrc, int srcWidth, int srcHeight, bool stretch) {
    BITMAP bm = {};
    if (!GetObjectW(bitmap, sizeof(bm), &bm)) {
        if (!GetLastError()) SetLastError(6); // ERROR_INVALID_HANDLE
        return 0;
    }
    // Negative sizes are refused too, so the mirroring that StretchBlt offers cannot be reached
    // through here.
    if (width <= 0 || height <= 0) {
        SetLastError(87); // ERROR_INVALID_PARAMETER
        return 0;
    }
    // Without stretch the source size is not looked at and one source pixel goes to one
    // destination pixel.
    if ((!stretch || (srcWidth == width && srcHeight == height)) &&
        DirectTransparentCopy(dc, bitmap, x, y, width, height, key, xSrc, ySrc))
        return 1;
    HDC mem = CreateCompatibleDC(dc);
    HDC src = CreateCompatibleDC(dc);
    DWORD* front = nullptr;
    DWORD* back = nullptr;
    HBITMAP first = mem ? MakeDib(dc, width, height, &front) : nullptr;
    HBITMAP second = first ? MakeDib(dc, width, height, &back) : nullptr;
    if (!mem || !src || !first || !second || !front || !back) {
        // Read before the deletes, which may change the last error, and set again after them.
        const DWORD error = GetLastError() ? GetLastError() : 8; // ERROR_NOT_ENOUGH_MEMORY
        if (second) DeleteObject(second);
        if (first) DeleteObject(first);
        if (src) DeleteDC(src);
        if (mem) DeleteDC(mem);
        SetLastError(error);
        return 0;
    }
    HGDIOBJ oldSrc = SelectObject(src, bitmap);
    HGDIOBJ oldMem = SelectObject(mem, first);
    if (stretch && (srcWidth != width || srcHeight != height)) {
        // This mode drops or repeats whole pixels. A blending mode would mix the key with its
        // neighbours, and the mixed colours would no longer match it.
        const int mode = SetStretchBltMode(mem, COLORONCOLOR);
        StretchBlt(mem, 0, 0, width, height, src, xSrc, ySrc, srcWidth, srcHeight, SRCCOPY);
        SetStretchBltMode(mem, mode);
    } else {
        BitBlt(mem, 0, 0, width, height, src, xSrc, ySrc, SRCCOPY);
    }
    // The destination beneath, read through the second DIB.
    SelectObject(src, second);
    // Selecting the second DIB has released the source bitmap from this context. The destination
    // area now lands at (0, 0), so back[i] is what lies beneath front[i].
    BitBlt(src, 0, 0, width, height, dc, x, y, SRCCOPY);
    // The source's own depth is passed, because a 16-bit source has had its channels widened on
    // the way into the 32-bit DIB.
    const DWORD keyPixel = KeyPixel(key, bm.bmBitsPixel);
    GdiFlush();
    const size_t count = size_t(width) * size_t(height);
    // Key pixels take the background, so one plain copy can then write the whole rectangle without
    // the key ever showing on the destination.
    for (size_t i = 0; i < count; ++i)
        if ((front[i] & 0x00ffffff) == keyPixel) front[i] = back[i];
    // Each DIB has to leave its context before it is deleted, and the first one is needed until
    // the final copy is done.
    SelectObject(src, oldSrc);
    DeleteDC(src);
    DeleteObject(second);
    BitBlt(dc, x, y, width, height, mem, 0, 0, SRCCOPY);
    SelectObject(mem, oldMem);
    DeleteDC(mem);
    return DeleteObject(first) ? 1 : 0;
}

} // namespace

extern "C" int DrawTransparentBitmap(HDC dc, HBITMAP bitmap, int x, int y, COLORREF key, int xSrc,
                                     int ySrc, int width, int height) {
    // Zero stands for the bitmap's full width or height and is not reduced by xSrc or ySrc. For an
    // invalid bitmap the zeros stay, and TransparentCopy reports the failure.
    if (width == 0 || height == 0) {
        BITMAP bm = {};
        if (GetObjectW(bitmap, sizeof(bm), &bm)) {
            if (width == 0) width = bm.bmWidth;
            if (height == 0) height = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
        }
    }
    return TransparentCopy(dc, bitmap, x, y, width, height, key, xSrc, ySrc, width, height, false);
}

extern "C" void DrawStrechTransparentBitmap(HDC dc, HBITMAP bitmap, int x, int y, int width,
                                            int height, COLORREF key, int xSrc, int ySrc,
                                            int srcWidth, int srcHeight) {
    // Zero means nothing to draw for the destination size, but the full bitmap for the source size
    // below.
    if (width == 0 || height == 0) return;
    if (srcWidth == 0 || srcHeight == 0) {
        BITMAP bm = {};
        if (GetObjectW(bitmap, sizeof(bm), &bm)) {
            if (srcWidth == 0) srcWidth = bm.bmWidth;
            if (srcHeight == 0) srcHeight = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
        }
    }
    // The result is dropped, so a failure shows only in the thread's last error.
    TransparentCopy(dc, bitmap, x, y, width, height, key, xSrc, ySrc, srcWidth, srcHeight, true);
}
