// Lines, shapes, brushes, pens, raster operations and clipping, pixel by pixel.
#include <cstring>

#include "gdi_test_util.h"

using namespace gditest;

namespace {

struct Pixels : GdiTest {};

void Line(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// The mask-and-paint pair of a transparent copy: AND with a mask whose key pixels
// are white, then OR the picture with its key pixels black.
void TransparentCopy(HDC dest, int x, int y, HDC image, int w, int h, COLORREF key) {
    HDC maskDc = CreateCompatibleDC(dest);
    HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    SetBkColor(image, key);
    BitBlt(maskDc, 0, 0, w, h, image, 0, 0, SRCCOPY); // key pixels become 1 (white)
    SetBkColor(dest, RGB(255, 255, 255));
    SetTextColor(dest, RGB(0, 0, 0));
    BitBlt(dest, x, y, w, h, maskDc, 0, 0, SRCAND);
    // The picture with its key pixels black: mask inverted over it.
    SetBkColor(image, RGB(0, 0, 0));
    SetTextColor(image, RGB(255, 255, 255));
    BitBlt(image, 0, 0, w, h, maskDc, 0, 0, SRCAND);
    BitBlt(dest, x, y, w, h, image, 0, 0, SRCPAINT);
    SelectObject(maskDc, oldMask);
    DeleteObject(mask);
    DeleteDC(maskDc);
}

} // namespace

TEST_F(Pixels, RectangleOutlineOfTenByTenIsThirtySixPixels) {
    Canvas c(16, 16);
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    EXPECT_TRUE(Rectangle(c.dc, 2, 3, 12, 13));
    EXPECT_EQ(c.Count(kBlack), 36);
    EXPECT_TRUE(Same(c.InkBox(), RECT{2, 3, 12, 13}));
    // The same outline from four lines that each leave out their end point.
    Canvas d(16, 16);
    const int L = 2, T = 3, R = 12, B = 13;
    Line(d.dc, L, T, R - 1, T);
    Line(d.dc, L, T, L, B - 1);
    Line(d.dc, L, B - 1, R, B - 1);
    Line(d.dc, R - 1, T, R - 1, B);
    EXPECT_EQ(d.Picture(), c.Picture());
    // With a brush the inside is the 8 x 8 within the pen.
    Canvas e(16, 16);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(e.dc, red);
    Rectangle(e.dc, 2, 3, 12, 13);
    EXPECT_EQ(e.Count(kBlack), 36);
    EXPECT_EQ(e.Count(kRed), 64);
    SelectObject(e.dc, old);
    DeleteObject(red);
    // A null pen leaves the area one pixel smaller right and below.
    Canvas n(5, 5);
    SelectObject(n.dc, GetStockObject(NULL_PEN));
    SelectObject(n.dc, GetStockObject(BLACK_BRUSH));
    Rectangle(n.dc, 0, 0, 4, 4);
    EXPECT_EQ(n.Picture(), Rows({"###..", "###..", "###..", ".....", "....."}));
}

TEST_F(Pixels, LinesLeaveOutTheirEndPoint) {
    struct Case {
        POINT a, b;
        std::vector<POINT> pixels;
    };
    const Case cases[] = {
        {{1, 1}, {5, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {{5, 1}, {1, 1}, {{5, 1}, {4, 1}, {3, 1}, {2, 1}}},
        {{2, 0}, {2, 3}, {{2, 0}, {2, 1}, {2, 2}}},
        {{2, 3}, {2, 0}, {{2, 3}, {2, 2}, {2, 1}}},
        {{0, 0}, {4, 4}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {{4, 0}, {0, 4}, {{4, 0}, {3, 1}, {2, 2}, {1, 3}}},
        {{3, 3}, {3, 3}, {}},
    };
    for (const Case& k : cases) {
        Canvas c(8, 8);
        Line(c.dc, k.a.x, k.a.y, k.b.x, k.b.y);
        EXPECT_EQ(c.Count(kBlack), (int)k.pixels.size()) << k.a.x << "," << k.a.y;
        for (const POINT& p : k.pixels) EXPECT_EQ(c.At(p.x, p.y), kBlack) << p.x << "," << p.y;
        POINT cur;
        GetCurrentPositionEx(c.dc, &cur);
        EXPECT_EQ(cur.x, k.b.x);
    }
    // A polyline paints each joint once: XOR leaves no hole at the corners.
    Canvas x(8, 8);
    SetROP2(x.dc, R2_XORPEN);
    SelectObject(x.dc, GetStockObject(WHITE_PEN));
    const POINT path[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}, {1, 1}};
    Polyline(x.dc, path, 5);
    EXPECT_EQ(x.Count(kBlack), 16);
    EXPECT_EQ(x.Picture(0, 0, 7, 7),
              Rows({".......", ".#####.", ".#...#.", ".#...#.", ".#...#.", ".#####.", "......."}));
}

TEST_F(Pixels, MaskedCopyWithSrcAndAndSrcPaintKeepsTheKeyTransparent) {
    Canvas dest(4, 1, RGB(0, 0, 255));
    Canvas image(4, 1);
    const COLORREF key = RGB(255, 0, 255);
    image.bits[0] = Px(key);
    image.bits[1] = Px(RGB(255, 0, 0));
    image.bits[2] = Px(key);
    image.bits[3] = Px(RGB(0, 255, 0));
    TransparentCopy(dest.dc, 0, 0, image.dc, 4, 1, key);
    EXPECT_EQ(dest.At(0, 0), kBlue);
    EXPECT_EQ(dest.At(1, 0), kRed);
    EXPECT_EQ(dest.At(2, 0), kBlue);
    EXPECT_EQ(dest.At(3, 0), kGreen);
}

TEST_F(Pixels, MonochromeBitmapsMeetColourThroughTextAndBackground) {
    // Monochrome to colour: 0 bits take the text colour, 1 bits the background.
    static const WORD rows[2] = {0x0080, 0x0040}; // row 0: pixel 0 set; row 1: pixel 1 set
    HBITMAP mono = CreateBitmap(2, 2, 1, 1, rows);
    HDC m = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(m, mono);
    Canvas c(2, 2);
    SetTextColor(c.dc, RGB(255, 0, 0));
    SetBkColor(c.dc, RGB(0, 0, 255));
    BitBlt(c.dc, 0, 0, 2, 2, m, 0, 0, SRCCOPY);
    EXPECT_EQ(c.Picture({{kRed, 'r'}, {kBlue, 'b'}}), Rows({"br", "rb"}));
    // Colour to monochrome: the source's background colour becomes 1, all else 0.
    SetBkColor(c.dc, RGB(255, 0, 0));
    BitBlt(m, 0, 0, 2, 2, c.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(m, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(m, 1, 0), RGB(255, 255, 255));
    // A brush through a monochrome mask (DSPDxax): brush where the mask is 1.
    Canvas d(2, 2, RGB(0, 255, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ oldBrush = SelectObject(d.dc, blue);
    SetBkColor(d.dc, RGB(255, 255, 255));
    SetTextColor(d.dc, RGB(0, 0, 0));
    BitBlt(d.dc, 0, 0, 2, 2, m, 0, 0, 0x00E20746);
    EXPECT_EQ(d.Picture({{kGreen, 'g'}, {kBlue, 'b'}}), Rows({"gb", "bg"}));
    SelectObject(d.dc, oldBrush);
    DeleteObject(blue);
    SelectObject(m, old);
    DeleteObject(mono);
    DeleteDC(m);
}

TEST_F(Pixels, InvertingOperationsUndoThemselves) {
    Canvas c(20, 10, RGB(10, 200, 30));
    c.bits[5] = Px(RGB(1, 2, 3));
    const std::string before = c.Picture({{0x0AC81E, 'g'}, {0x010203, 'x'}});
    for (DWORD rop : {(DWORD)DSTINVERT, (DWORD)PATINVERT}) {
        PatBlt(c.dc, 2, 2, 10, 5, rop);
        EXPECT_NE(c.Picture({{0x0AC81E, 'g'}, {0x010203, 'x'}}), before);
        PatBlt(c.dc, 2, 2, 10, 5, rop);
        EXPECT_EQ(c.Picture({{0x0AC81E, 'g'}, {0x010203, 'x'}}), before);
    }
    RECT f{1, 1, 9, 6};
    DrawFocusRect(c.dc, &f);
    EXPECT_EQ(c.CountNot(0x0AC81E), 1 + 11); // the stray pixel and every other outline pixel
    DrawFocusRect(c.dc, &f);
    EXPECT_EQ(c.Picture({{0x0AC81E, 'g'}, {0x010203, 'x'}}), before);
    // A rectangle reaching far past the canvas draws what one just past it draws.
    RECT huge{-5, 1, 1 << 30, 6}, near{-5, 1, 25, 6};
    DrawFocusRect(c.dc, &huge);
    const std::string far = c.Picture({{0x0AC81E, 'g'}, {0x010203, 'x'}});
    DrawFocusRect(c.dc, &huge);
    DrawFocusRect(c.dc, &near);
    EXPECT_EQ(c.Picture({{0x0AC81E, 'g'}, {0x010203, 'x'}}), far);
    DrawFocusRect(c.dc, &near);
    SetROP2(c.dc, R2_XORPEN);
    SelectObject(c.dc, GetStockObject(WHITE_PEN));
    Line(c.dc, 0, 8, 19, 8);
    Line(c.dc, 0, 8, 19, 8);
    EXPECT_EQ(c.Picture({{0x0AC81E, 'g'}, {0x010203, 'x'}}), before);
}

TEST_F(Pixels, StyledPensDrawTheirGapsInTheBackgroundWhenOpaque) {
    HPEN dot = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    Canvas c(14, 2);
    HGDIOBJ old = SelectObject(c.dc, dot);
    SetBkColor(c.dc, RGB(255, 0, 0));
    Line(c.dc, 0, 0, 14, 0);
    SetBkMode(c.dc, TRANSPARENT);
    Line(c.dc, 0, 1, 14, 1);
    EXPECT_EQ(c.Picture({{kRed, 'r'}}), Rows({"###rrr###rrr##", "###...###...##"}));
    SelectObject(c.dc, old);
    DeleteObject(dot);
    // Dashes are 18 on and 6 off; a pen wider than a pixel is solid.
    HPEN dash = CreatePen(PS_DASH, 1, 0);
    HPEN wide = CreatePen(PS_DASH, 3, 0);
    Canvas d(30, 8);
    old = SelectObject(d.dc, dash);
    SetBkMode(d.dc, TRANSPARENT);
    Line(d.dc, 0, 0, 30, 0);
    SelectObject(d.dc, wide);
    Line(d.dc, 3, 5, 27, 5);
    SelectObject(d.dc, old);
    int first = 0;
    for (int x = 0; x < 30; ++x) first += d.At(x, 0) == kBlack;
    EXPECT_EQ(first, 18 + 6);
    EXPECT_EQ(d.At(18, 0), kWhite);
    for (int y = 4; y <= 6; ++y) EXPECT_EQ(d.At(15, y), kBlack) << y;
    EXPECT_EQ(d.At(15, 3), kWhite);
    EXPECT_EQ(d.At(15, 7), kWhite);
    DeleteObject(dash);
    DeleteObject(wide);
}

TEST_F(Pixels, HatchesAndPatternsFollowTheirColours) {
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 0, 255));
    Canvas c(9, 9, RGB(0, 255, 0));
    SetBkColor(c.dc, RGB(255, 0, 0));
    RECT all{0, 0, 8, 8};
    FillRect(c.dc, &all, hatch);
    EXPECT_EQ(c.Count(kBlue), 15);
    EXPECT_EQ(c.Count(kRed), 49);
    SetBkMode(c.dc, TRANSPARENT);
    Canvas t(8, 8, RGB(0, 255, 0));
    SetBkMode(t.dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(t.dc, hatch);
    SelectObject(t.dc, GetStockObject(NULL_PEN));
    Rectangle(t.dc, 0, 0, 9, 9);
    EXPECT_EQ(t.Count(kBlue), 15);
    EXPECT_EQ(t.Count(kGreen), 49);
    SelectObject(t.dc, old);
    DeleteObject(hatch);
    // A monochrome pattern: 0 bits in the text colour, 1 bits in the background.
    static const WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH pattern = CreatePatternBrush(bits);
    DeleteObject(bits); // the brush keeps its own copy
    Canvas p(4, 2);
    SetTextColor(p.dc, RGB(255, 0, 0));
    SetBkColor(p.dc, RGB(0, 0, 255));
    RECT r{0, 0, 4, 2};
    FillRect(p.dc, &r, pattern);
    EXPECT_EQ(p.Picture({{kRed, 'r'}, {kBlue, 'b'}}), Rows({"brbr", "rbrb"}));
    // The brush origin moves the pattern.
    SetBrushOrgEx(p.dc, 1, 0, nullptr);
    FillRect(p.dc, &r, pattern);
    EXPECT_EQ(p.Picture({{kRed, 'r'}, {kBlue, 'b'}}), Rows({"rbrb", "brbr"}));
    DeleteObject(pattern);
    // A packed DIB without rows or columns makes no pattern.
    for (const WORD size : {(WORD)0, (WORD)1}) {
        BYTE dib[12 + 16 * 2 + 8] = {};
        BITMAPCOREHEADER h{};
        h.bcSize = sizeof h;
        h.bcWidth = size ? 0 : 2;
        h.bcHeight = size ? 2 : 0;
        h.bcPlanes = 1;
        h.bcBitCount = 4;
        std::memcpy(dib, &h, sizeof h);
        SetLastError(0);
        EXPECT_EQ(CreateDIBPatternBrushPt(dib, DIB_PAL_COLORS), nullptr) << size;
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    }
}

TEST_F(Pixels, EllipsesAndPolygonsStayInsideTheirBox) {
    Canvas c(16, 16);
    SelectObject(c.dc, GetStockObject(GRAY_BRUSH));
    Ellipse(c.dc, 2, 2, 13, 11);
    EXPECT_TRUE(Same(c.InkBox(), RECT{2, 2, 13, 11}));
    // Symmetric about both axes of its box.
    for (int y = 2; y < 11; ++y)
        for (int x = 2; x < 13; ++x) {
            EXPECT_EQ(c.At(x, y), c.At(14 - x, y)) << x << "," << y;
            EXPECT_EQ(c.At(x, y), c.At(x, 12 - y)) << x << "," << y;
        }
    EXPECT_EQ(c.At(7, 6), 0x808080u); // inside: the brush
    EXPECT_EQ(c.At(2, 6), kBlack);    // the pen on the left extreme
    // Polygon pixels by the top-left rule: a null pen fills exactly 10 x 10.
    Canvas p(16, 16);
    const POINT square[] = {{2, 2}, {12, 2}, {12, 12}, {2, 12}};
    SelectObject(p.dc, GetStockObject(NULL_PEN));
    SelectObject(p.dc, GetStockObject(BLACK_BRUSH));
    Polygon(p.dc, square, 4);
    EXPECT_EQ(p.Count(kBlack), 100);
    EXPECT_TRUE(Same(p.InkBox(), RECT{2, 2, 12, 12}));
    // With a pen the closed outline adds the right and bottom edges.
    SelectObject(p.dc, GetStockObject(BLACK_PEN));
    Polygon(p.dc, square, 4);
    EXPECT_EQ(p.Count(kBlack), 121);
    // A five-pointed star: its middle is inside with WINDING only.
    const POINT star[] = {{8, 0}, {13, 15}, {0, 5}, {16, 5}, {3, 15}};
    Canvas a(17, 17), w(17, 17);
    for (Canvas* k : {&a, &w}) {
        SelectObject(k->dc, GetStockObject(NULL_PEN));
        SelectObject(k->dc, GetStockObject(BLACK_BRUSH));
    }
    SetPolyFillMode(w.dc, WINDING);
    Polygon(a.dc, star, 5);
    Polygon(w.dc, star, 5);
    EXPECT_EQ(a.At(8, 8), kWhite);
    EXPECT_EQ(w.At(8, 8), kBlack);
    EXPECT_EQ(a.At(8, 2), kBlack);
}

TEST_F(Pixels, PiesArcsAndRoundRectangles) {
    Canvas c(21, 21);
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    // The upper-right quarter, counterclockwise from east to north.
    Pie(c.dc, 0, 0, 21, 21, 20, 10, 10, 0);
    EXPECT_EQ(c.At(15, 5), kBlack);
    EXPECT_EQ(c.At(5, 5), kWhite);
    EXPECT_EQ(c.At(15, 15), kWhite);
    EXPECT_EQ(c.At(5, 15), kWhite);
    Canvas a(21, 21);
    Arc(a.dc, 0, 0, 21, 21, 20, 10, 10, 0);
    EXPECT_EQ(a.At(10, 10), kWhite); // no radial lines, no fill
    EXPECT_GT(a.Count(kBlack), 10);
    EXPECT_EQ(a.At(3, 17), kWhite);
    Canvas r(20, 20);
    SelectObject(r.dc, GetStockObject(NULL_BRUSH));
    RoundRect(r.dc, 0, 0, 20, 20, 8, 8);
    EXPECT_EQ(r.At(0, 0), kWhite); // corners cut
    EXPECT_EQ(r.At(0, 10), kBlack);
    EXPECT_EQ(r.At(10, 19), kBlack);
    EXPECT_EQ(r.At(19, 19), kWhite);
}

TEST_F(Pixels, EdgesAndFramesInTheClassicColours) {
    Canvas c(10, 10);
    RECT r{0, 0, 10, 10};
    EXPECT_TRUE(DrawEdge(c.dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST));
    EXPECT_TRUE(Same(r, RECT{2, 2, 8, 8}));
    EXPECT_EQ(c.At(0, 0), Px(GetSysColor(COLOR_3DLIGHT)));
    EXPECT_EQ(c.At(9, 9), Px(GetSysColor(COLOR_3DDKSHADOW)));
    EXPECT_EQ(c.At(9, 0), Px(GetSysColor(COLOR_3DDKSHADOW))); // the right side's full length
    EXPECT_EQ(c.At(1, 1), Px(GetSysColor(COLOR_3DHIGHLIGHT)));
    EXPECT_EQ(c.At(8, 8), Px(GetSysColor(COLOR_3DSHADOW)));
    EXPECT_EQ(c.At(5, 5), Px(GetSysColor(COLOR_3DFACE)));
    Canvas s(6, 6);
    RECT q{0, 0, 6, 6};
    DrawEdge(s.dc, &q, EDGE_SUNKEN, BF_RECT);
    EXPECT_EQ(s.At(0, 0), Px(GetSysColor(COLOR_3DSHADOW)));
    EXPECT_EQ(s.At(1, 1), Px(GetSysColor(COLOR_3DDKSHADOW)));
    EXPECT_EQ(s.At(5, 5), Px(GetSysColor(COLOR_3DHIGHLIGHT)));
    EXPECT_EQ(s.At(2, 2), kWhite);
    Canvas f(12, 12);
    RECT fr{1, 1, 11, 11};
    FrameRect(f.dc, &fr, (HBRUSH)(COLOR_WINDOWTEXT + 1));
    EXPECT_EQ(f.Count(kBlack), 36);
    FillRect(f.dc, &fr, GetSysColorBrush(COLOR_HIGHLIGHT));
    EXPECT_EQ(f.Count(Px(GetSysColor(COLOR_HIGHLIGHT))), 100);
}

TEST_F(Pixels, FrameControlsDrawTheirMarks) {
    auto ink = [](UINT type, UINT state) {
        Canvas c(16, 16, RGB(1, 2, 3));
        RECT r{0, 0, 16, 16};
        EXPECT_TRUE(DrawFrameControl(c.dc, &r, type, state));
        return c.Count(Px(GetSysColor(COLOR_WINDOWTEXT)));
    };
    EXPECT_EQ(ink(DFC_BUTTON, DFCS_BUTTONCHECK), 0);
    EXPECT_GT(ink(DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED), 10);
    EXPECT_GT(ink(DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED), ink(DFC_BUTTON, DFCS_BUTTONRADIO));
    EXPECT_GT(ink(DFC_CAPTION, DFCS_CAPTIONCLOSE), 4);
    EXPECT_GT(ink(DFC_SCROLL, DFCS_SCROLLUP), 2);
    // Pushed buttons are sunken: shadow at the top-left.
    Canvas b(16, 16);
    RECT r{0, 0, 16, 16};
    DrawFrameControl(b.dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
    EXPECT_NE(b.At(0, 0), Px(GetSysColor(COLOR_3DHIGHLIGHT)));
    DrawFrameControl(b.dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH);
    EXPECT_EQ(b.At(0, 0), Px(GetSysColor(COLOR_3DHIGHLIGHT)));
}

TEST_F(Pixels, PixelsOriginsAndClipping) {
    Canvas c(10, 10);
    EXPECT_EQ(SetPixel(c.dc, 3, 4, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(c.dc, 3, 4), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(c.dc, 10, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(c.dc, -1, 0, 0), (COLORREF)-1);
    // Window and viewport origins move logical coordinates.
    SetViewportOrgEx(c.dc, 5, 5, nullptr);
    SetWindowOrgEx(c.dc, 2, 0, nullptr);
    SetPixel(c.dc, 2, 0, RGB(0, 0, 0));
    EXPECT_EQ(c.At(5, 5), kBlack);
    POINT p{2, 0};
    LPtoDP(c.dc, &p, 1);
    EXPECT_EQ(p.x, 5);
    SetViewportOrgEx(c.dc, 0, 0, nullptr);
    SetWindowOrgEx(c.dc, 0, 0, nullptr);
    // Clip rectangles and regions, in device coordinates.
    Canvas k(10, 10);
    EXPECT_EQ(IntersectClipRect(k.dc, 2, 2, 8, 8), SIMPLEREGION);
    EXPECT_EQ(ExcludeClipRect(k.dc, 4, 4, 6, 6), COMPLEXREGION);
    RECT all{0, 0, 10, 10};
    FillRect(k.dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(k.Count(kBlack), 36 - 4);
    RECT box;
    EXPECT_EQ(GetClipBox(k.dc, &box), COMPLEXREGION);
    EXPECT_TRUE(Same(box, RECT{2, 2, 8, 8}));
    RECT hole{4, 4, 6, 6}, edge{7, 7, 9, 9};
    EXPECT_FALSE(RectVisible(k.dc, &hole));
    EXPECT_TRUE(RectVisible(k.dc, &edge));
    EXPECT_FALSE(PtVisible(k.dc, 5, 5));
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(k.dc, got), 1);
    EXPECT_TRUE(PtInRegion(got, 2, 2));
    EXPECT_EQ(SelectClipRgn(k.dc, nullptr), SIMPLEREGION);
    EXPECT_EQ(GetClipRgn(k.dc, got), 0);
    DeleteObject(got);
}

TEST_F(Pixels, SaveDCKeepsObjectsColoursAndClip) {
    Canvas c(10, 10);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    const int level = SaveDC(c.dc);
    EXPECT_EQ(level, 1);
    SelectObject(c.dc, red);
    SetTextColor(c.dc, RGB(1, 1, 1));
    SetViewportOrgEx(c.dc, 3, 3, nullptr);
    IntersectClipRect(c.dc, 0, 0, 1, 1);
    EXPECT_EQ(SaveDC(c.dc), 2);
    SetBkMode(c.dc, TRANSPARENT);
    EXPECT_TRUE(RestoreDC(c.dc, -1));
    EXPECT_EQ(GetBkMode(c.dc), OPAQUE);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), (HGDIOBJ)red);
    EXPECT_TRUE(RestoreDC(c.dc, level));
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetTextColor(c.dc), RGB(0, 0, 0));
    POINT vp;
    GetViewportOrgEx(c.dc, &vp);
    EXPECT_EQ(vp.x, 0);
    RECT box;
    GetClipBox(c.dc, &box);
    EXPECT_TRUE(Same(box, RECT{0, 0, 10, 10}));
    EXPECT_FALSE(RestoreDC(c.dc, 1)); // nothing saved any more
    DeleteObject(red);
}

// Restoring a DC brings back the clip it had, drawn on at once, even after another
// clip and another (smaller) bitmap were drawn on in between.
TEST_F(Pixels, DrawingAfterRestoreDCKeepsToTheSavedClip) {
    Canvas c(6, 3);
    const RECT all{0, 0, 6, 3};
    ExcludeClipRect(c.dc, 0, 0, 1, 3);
    FillRect(c.dc, &all, (HBRUSH)GetStockObject(GRAY_BRUSH)); // the clip is in use
    const int level = SaveDC(c.dc);
    IntersectClipRect(c.dc, 4, 0, 6, 3);
    FillRect(c.dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    HBITMAP small = CreateCompatibleBitmap(c.dc, 2, 2);
    SelectObject(c.dc, small);
    FillRect(c.dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(RestoreDC(c.dc, level));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT middle{0, 1, 6, 2};
    FillRect(c.dc, &middle, red);
    EXPECT_EQ(c.Picture({{0x808080, 'g'}, {kRed, 'r'}}), Rows({".ggg##", ".rrrrr", ".ggg##"}));
    DeleteObject(red);
    DeleteObject(small);
}

TEST_F(Pixels, ObjectsAreRefusedOnceDeletedAndStockOnesStay) {
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(1, 2, 3));
    LOGPEN lp{};
    EXPECT_EQ(GetObjectW(pen, sizeof lp, &lp), (int)sizeof lp);
    EXPECT_EQ(lp.lopnWidth.x, 2);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    EXPECT_EQ(GetObjectType(pen), (DWORD)OBJ_PEN);
    Canvas c(4, 4);
    HGDIOBJ old = SelectObject(c.dc, pen);
    // A selected pen's handle goes at once; the DC keeps drawing with it.
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(GetObjectType(pen), 0u);
    Line(c.dc, 0, 1, 4, 1);
    EXPECT_EQ(c.At(2, 1), 0x010203u);
    SelectObject(c.dc, old);
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), (DWORD)OBJ_BRUSH);
    // A bitmap selected into a DC is not deleted.
    EXPECT_FALSE(DeleteObject(c.bitmap));
    BITMAP bm{};
    EXPECT_EQ(GetObjectW(c.bitmap, sizeof bm, &bm), (int)sizeof bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmBits, (void*)c.bits);
    DIBSECTION ds{};
    EXPECT_EQ(GetObjectW(c.bitmap, sizeof ds, &ds), (int)sizeof ds);
    EXPECT_EQ(ds.dsBmih.biHeight, -4);
    // A bitmap goes into one memory DC at a time.
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, c.bitmap), nullptr);
    DeleteDC(other);
    EXPECT_EQ(GetObjectType(other), 0u);
}
