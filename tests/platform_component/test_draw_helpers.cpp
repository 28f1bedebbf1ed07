// Border, cell-box and transparent-bitmap painters, checked pixel by pixel on
// memory surfaces.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "XePlatformLib/Xe_DrawHelpers.h"
#include "dib_surface.h"
#include "xeport/lasterror.h"

namespace {

const COLORREF kC[5] = {0x0000ff, 0x00ff00, 0xff0000, 0x00ffff, 0xff00ff};

void Border(Surface& s, int style, RECT rc) {
    DrawWindowBorder(s.dc, &rc, style, kC[0], kC[1], kC[2], kC[3], kC[4]);
}

TEST(DrawHelpers, FlatBorders) {
    Surface s(12, 12);
    Border(s, 1, {0, 0, 10, 10});
    EXPECT_EQ(36, s.Count(kC[0]));
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(kC[0], s.At(i, 0));
        EXPECT_EQ(kC[0], s.At(i, 9));
        EXPECT_EQ(kC[0], s.At(0, i));
        EXPECT_EQ(kC[0], s.At(9, i));
    }

    Surface two(12, 12);
    Border(two, 65, {0, 0, 10, 10});
    EXPECT_EQ(17, two.Count(kC[0]));
    EXPECT_EQ("111111111...", two.Row(0, kC, 5));
    for (int y = 1; y < 9; ++y) EXPECT_EQ("1...........", two.Row(y, kC, 5)) << y;
    EXPECT_EQ(kWhite, two.At(0, 9));

    Surface none(12, 12);
    Border(none, 0, {0, 0, 10, 10});
    Border(none, 7, {0, 0, 10, 10});
    EXPECT_EQ(144, none.Count(kWhite));
}

TEST(DrawHelpers, RaisedBorderHasThreeRings) {
    Surface s(10, 10);
    Border(s, 2, {0, 0, 10, 10});
    const char* rows[] = {"5555555554", "5333333324", "5355555524", "5350000524", "5350000524",
                          "5350000524", "5350000524", "5355555524", "5222222224", "4444444444"};
    for (int y = 0; y < 10; ++y) {
        std::string want = rows[y];
        for (char& c : want) c = c == '0' ? '.' : c;
        EXPECT_EQ(want, s.Row(y, kC, 5)) << y;
    }
    // Sunken and default draw the same two rings.
    Surface a(10, 10), b(10, 10);
    Border(a, 3, {0, 0, 10, 10});
    Border(b, 4, {0, 0, 10, 10});
    for (int y = 0; y < 10; ++y) EXPECT_EQ(a.Row(y, kC, 5), b.Row(y, kC, 5));
    EXPECT_EQ("2222222223", a.Row(0, kC, 5));
    EXPECT_EQ("2444444453", a.Row(1, kC, 5));
    EXPECT_EQ("24......53", a.Row(2, kC, 5));
}

TEST(DrawHelpers, HiddenTopEdgeLeavesTheCaptionGap) {
    Surface s(12, 12);
    RECT rc = {0, 0, 10, 10};
    DrawWindowBorderHide(s.dc, &rc, 1, 5, 3, kC[0], kC[1], kC[2], kC[3], kC[4]);
    EXPECT_EQ("1111...111..", s.Row(0, kC, 5));
    EXPECT_EQ(kC[0], s.At(0, 9));
    EXPECT_EQ(kC[0], s.At(9, 9));
}

TEST(DrawHelpers, CellBoxes) {
    // One pixel wide: a single black vertical line, end excluded.
    Surface thin(4, 6);
    Draw3DStyle(thin.dc, 1, 0, 2, 5, 0, 0);
    EXPECT_EQ(4, thin.Count(0));
    for (int y = 0; y < 4; ++y) EXPECT_EQ(0u, thin.At(1, y));
    // Box style 7 draws nothing.
    Surface seven(8, 8);
    Draw3DStyle(seven.dc, 0, 0, 8, 8, 7, 0x0000ff);
    EXPECT_EQ(64, seven.Count(kWhite));
    // A border box covers its whole outline in the colour.
    Surface border(6, 6);
    Draw3DStyle(border.dc, 0, 0, 6, 6, 1, 0x0000ff);
    EXPECT_EQ(20, border.Count(0x0000ff));
    // A 2 x 2 raised box falls back to the 3D box.
    Surface raised(6, 6), box(6, 6);
    DrawRaisedBox(raised.dc, 1, 1, 2, 2);
    Draw3DBox(box.dc, 1, 1, 2, 2);
    for (int y = 0; y < 6; ++y) EXPECT_EQ(box.Row(y, kC, 5), raised.Row(y, kC, 5));
    // Raised box 2 pixels wide: its highlight is grey; row t and column l stay.
    Surface narrow(8, 8);
    DrawRaisedBox(narrow.dc, 1, 1, 3, 6);
    const COLORREF grey = 0x8c8e8c, dark = 0x524d52;
    EXPECT_EQ(grey, narrow.At(2, 2));
    EXPECT_EQ(dark, narrow.At(3, 1));
    EXPECT_EQ(kWhite, narrow.At(1, 1));
    EXPECT_EQ(kWhite, narrow.At(2, 1));
}

struct Source {
    Source(int w, int h, int bits) {
        dc = CreateCompatibleDC(nullptr);
        void* p = nullptr;
        bitmap = MakeDib(w, h, bits, &p);
        old = SelectObject(dc, bitmap);
    }
    ~Source() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Leaves the bitmap free to be selected elsewhere.
    void Release() { SelectObject(dc, old); }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

TEST(DrawHelpers, TransparentBitmapKeepsWhatIsBeneath) {
    // 16-bit source: red, dark red (a 5-bit channel of 16), blue, red.
    Source src(4, 1, 16);
    SetPixel(src.dc, 0, 0, 0x0000ff);
    SetPixel(src.dc, 1, 0, 0x000080);
    SetPixel(src.dc, 2, 0, 0xff0000);
    SetPixel(src.dc, 3, 0, 0x0000ff);
    src.Release();
    Surface dst(6, 3);
    for (int x = 0; x < 6; ++x) SetPixel(dst.dc, x, 1, 0x00ff00);
    // Width and height 0 take the whole bitmap.
    EXPECT_NE(0, DrawTransparentBitmap(dst.dc, src.bitmap, 1, 1, 0x0000ff, 0, 0, 0, 0));
    EXPECT_EQ(0x00ff00u, dst.At(1, 1));
    EXPECT_NE(0x00ff00u, dst.At(2, 1));
    EXPECT_EQ(0xff0000u, dst.At(3, 1));
    EXPECT_EQ(0x00ff00u, dst.At(4, 1));
    EXPECT_EQ(kWhite, dst.At(1, 0));

    // The dark red key widens as a 5-bit channel does: 8 * 16 + 4.
    Surface again(6, 3);
    for (int x = 0; x < 6; ++x) SetPixel(again.dc, x, 0, 0x00ff00);
    EXPECT_NE(0, DrawTransparentBitmap(again.dc, src.bitmap, 0, 0, 0x000080, 0, 0, 4, 1));
    EXPECT_EQ(0x00ff00u, again.At(1, 0));
    EXPECT_EQ(0x0000ffu, again.At(0, 0));
}

TEST(DrawHelpers, TransparentCopyBetweenDibsMatchesTheGeneralCopy) {
    // 32-bit source with key pixels among others; the destination with a clip region
    // over all of it takes the general copy, the plain one the copy on the pixels.
    Source src(5, 4, 32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            SetPixel(src.dc, x, y, (x + y) % 3 ? COLORREF(0x010203 * (x + 5 * y + 1)) : 0x00ff00);
    src.Release();
    struct {
        int x, y, w, h, xs, ys;
    } cases[] = {{1, 1, 4, 3, 0, 0},  {-2, -1, 5, 4, 0, 0}, {3, 2, 5, 4, 0, 0},
                 {0, 0, 3, 2, 1, 1},  {0, 0, 5, 4, 1, 1},   {2, 1, 0, 0, 0, 0},
                 {7, 5, 5, 4, 0, 0},  {0, 0, 2, 2, -1, 0}};
    for (auto& k : cases) {
        Surface plain(7, 5), general(7, 5);
        HRGN all = CreateRectRgn(0, 0, 7, 5);
        SelectClipRgn(general.dc, all);
        DeleteObject(all);
        int a = DrawTransparentBitmap(plain.dc, src.bitmap, k.x, k.y, 0x00ff00, k.xs, k.ys, k.w, k.h);
        int b =
            DrawTransparentBitmap(general.dc, src.bitmap, k.x, k.y, 0x00ff00, k.xs, k.ys, k.w, k.h);
        EXPECT_EQ(b != 0, a != 0) << k.x << "," << k.y;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(general.At(x, y), plain.At(x, y))
                    << k.x << "," << k.y << " " << k.w << "x" << k.h << " at " << x << "," << y;
    }
}

TEST(DrawHelpers, TransparentBitmapFailureIsZeroWithTheError) {
    Surface dst(4, 4);
    SetLastError(0);
    EXPECT_EQ(0, DrawTransparentBitmap(dst.dc, nullptr, 0, 0, 0, 0, 0, 4, 4));
    EXPECT_NE(0u, GetLastError());
    Source src(2, 2, 32);
    src.Release();
    SetLastError(0);
    EXPECT_EQ(0, DrawTransparentBitmap(dst.dc, src.bitmap, 0, 0, 0, 0, 0, -2, 2));
    EXPECT_EQ(87u, GetLastError());
    EXPECT_EQ(16, dst.Count(kWhite));
}

TEST(DrawHelpers, StretchedTransparentBitmap) {
    Source src(2, 1, 32);
    SetPixel(src.dc, 0, 0, 0x0000ff);
    SetPixel(src.dc, 1, 0, 0xff0000);
    src.Release();
    Surface dst(4, 2);
    DrawStrechTransparentBitmap(dst.dc, src.bitmap, 0, 0, 4, 2, 0x0000ff, 0, 0, 0, 0);
    EXPECT_EQ(kWhite, dst.At(0, 0));
    EXPECT_EQ(kWhite, dst.At(1, 1));
    EXPECT_EQ(0xff0000u, dst.At(2, 0));
    EXPECT_EQ(0xff0000u, dst.At(3, 1));
    Surface untouched(4, 2);
    DrawStrechTransparentBitmap(untouched.dc, src.bitmap, 0, 0, 0, 2, 0x000000, 0, 0, 0, 0);
    EXPECT_EQ(8, untouched.Count(kWhite));
}

} // namespace
