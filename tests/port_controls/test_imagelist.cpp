/*
 * Checks image lists by building them from bitmaps, icons and a resource, drawing or dragging
 * their pictures, and comparing the pixels that result. The pictures are mostly 2 × 2, so that
 * expected results can be written out pixel by pixel, row after row. Bitmap() and Strip() make the
 * sources, and Draw() renders onto a surface filled with a known colour, which shows where a
 * picture was clear. The tests own the lists, bitmaps and icons they make and release them at
 * their end.
 */
#include "ctl_resources.h"
#include "ctl_test_util.h"

#include <cstring>

#include <xeport/commctrl.h>
#include <xeport/gditools.h>
#include <xeport/icon.h>
#include <xeport/module.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>

using ctltest::ControlTest;

namespace {

// Written as 0x00RRGGBB, like the pixels of a 32-bit section. A COLORREF has red in the low byte
// instead, so these values must go through RGB() before they reach a GDI call.
const uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kTeal = 0x008080;

// A w × h 32-bit bitmap of the given pixels (0x00RRGGBB, rows from the top).
HBITMAP Bitmap(int w, int h, const std::vector<uint32_t>& px) {
    void* bits = nullptr;
    HBITMAP b = ctltest::Section32(w, h, &bits);
    // Copies as many pixels as px holds, so px must not have more than w * h entries. The caller
    // deletes the bitmap.
    std::memcpy(bits, px.data(), px.size() * 4);
    return b;
}

// Two 2 × 2 pictures side by side: the first red with a teal (clear) top-left
// pixel, the second green with a teal bottom-right one.
HBITMAP Strip() {
    return Bitmap(4, 2, {kTeal, kRed, kGreen, kGreen, kRed, kRed, kGreen, kTeal});
}

// Returns the w × h pixels left after draw has run over a surface filled with under, itself
// 0x00RRGGBB. The shifts turn it into a COLORREF: 0x102030 becomes RGB(0x10, 0x20, 0x30).
std::vector<uint32_t> Draw(int w, int h, uint32_t under, const std::function<void(HDC)>& draw) {
    return ctltest::Drawn(w, h, [&](HDC dc) {
        RECT all{0, 0, w, h};
        HBRUSH b = CreateSolidBrush(RGB((under >> 16) & 0xFF, (under >> 8) & 0xFF, under & 0xFF));
        FillRect(dc, &all, b);
        DeleteObject(b);
        draw(dc);
    });
}

using ImageListTest = ControlTest;

TEST_F(ImageListTest, PicturesComeFromStripsMasksAndIcons) {
    HIMAGELIST l = ImageList_Create(2, 2, ILC_COLORDDB | ILC_MASK, 0, 4);
    ASSERT_NE(nullptr, l);
    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(l, &cx, &cy));
    EXPECT_EQ(2, cx);
    HBITMAP strip = Strip();
    // The strip is 4 wide and the list's pictures 2, so it is cut in two. The answer is the index
    // of the first one added.
    EXPECT_EQ(0, ImageList_AddMasked(l, strip, RGB(0, 0x80, 0x80)));
    EXPECT_EQ(2, ImageList_GetImageCount(l));
    // A mask bitmap: its white pixels stay clear.
    HBITMAP mask = Bitmap(2, 2, {0, 0xFFFFFF, 0, 0});
    HBITMAP blue = Bitmap(2, 2, {kBlue, kBlue, kBlue, kBlue});
    EXPECT_EQ(2, ImageList_Add(l, blue, mask));
    // An icon, scaled to the list's size.
    HBITMAP iconColour = Bitmap(4, 4, std::vector<uint32_t>(16, kGreen));
    // A mask of zeros makes the whole icon opaque. CreateIconIndirect copies both bitmaps, so they
    // remain the test's to delete.
    HBITMAP iconMask = Bitmap(4, 4, std::vector<uint32_t>(16, 0));
    ICONINFO ii{TRUE, 0, 0, iconMask, iconColour};
    HICON icon = CreateIconIndirect(&ii);
    ASSERT_NE(nullptr, icon);
    // Index -1 appends, a valid index replaces in place, and an index past the end answers -1 and
    // adds nothing: the count goes from 3 to 4 over the three calls.
    EXPECT_EQ(3, ImageList_ReplaceIcon(l, -1, icon));
    EXPECT_EQ(0, ImageList_ReplaceIcon(l, 0, icon));
    EXPECT_EQ(-1, ImageList_ReplaceIcon(l, 9, icon));
    EXPECT_EQ(4, ImageList_GetImageCount(l));
    // The icon handed out is a new one that the caller must destroy. It measures 2, the list's
    // size, and not the 4 of the icon that went in.
    HICON back = ImageList_GetIcon(l, 3, ILD_NORMAL);
    int iw = 0, ih = 0;
    EXPECT_TRUE(xeport::IconSize(back, &iw, &ih));
    EXPECT_EQ(2, iw);
    DestroyIcon(back);

    EXPECT_FALSE(ImageList_Remove(l, 7));
    EXPECT_TRUE(ImageList_Remove(l, 0));
    EXPECT_EQ(3, ImageList_GetImageCount(l));
    EXPECT_TRUE(ImageList_SetImageCount(l, 5));
    EXPECT_EQ(5, ImageList_GetImageCount(l));
    // The duplicate has pictures of its own: emptying the original leaves its count at 5.
    HIMAGELIST copy = ImageList_Duplicate(l);
    EXPECT_EQ(5, ImageList_GetImageCount(copy));
    EXPECT_TRUE(ImageList_RemoveAll(l));
    EXPECT_EQ(0, ImageList_GetImageCount(l));
    EXPECT_EQ(5, ImageList_GetImageCount(copy));
    // Bad sizes make no list; a list is destroyed once.
    EXPECT_EQ(nullptr, ImageList_Create(0, 2, ILC_MASK, 0, 0));
    EXPECT_TRUE(ImageList_Destroy(l));
    // The stale handle is used on purpose here and in the add below: both calls must recognise
    // that the list is gone and answer failure.
    EXPECT_FALSE(ImageList_Destroy(l));
    EXPECT_EQ(-1, ImageList_Add(l, strip, nullptr));
    EXPECT_TRUE(ImageList_Destroy(copy));
    DestroyIcon(icon);
    // Adding to a list does not hand the bitmaps over, so they are still deleted here.
    for (HBITMAP b : {strip, mask, blue, iconColour, iconMask}) DeleteObject(b);
}

TEST_F(ImageListTest, DrawsByTheMaskWithBackgroundBlendAndOverlay) {
    HIMAGELIST l = ImageList_Create(2, 2, ILC_COLORDDB | ILC_MASK, 2, 0);
    HBITMAP strip = Strip();
    ImageList_AddMasked(l, strip, RGB(0, 0x80, 0x80));
    const uint32_t under = 0x102030;
    // Turns the highlight COLORREF into 0x00RRGGBB, so that it can be mixed and compared with the
    // pixel constants.
    const uint32_t hi = [] {
        const COLORREF c = GetSysColor(COLOR_HIGHLIGHT);
        return ((uint32_t)GetRValue(c) << 16) | ((uint32_t)GetGValue(c) << 8) | GetBValue(c);
    }();
    // Averages channel by channel, rounding down, so that no carry runs into the next colour: 0xFF
    // with 0x00 gives 0x7F.
    auto half = [](uint32_t a, uint32_t b) {
        uint32_t out = 0;
        for (int s = 0; s < 24; s += 8) out |= ((((a >> s) & 0xFF) + ((b >> s) & 0xFF)) / 2) << s;
        return out;
    };
    // Column 0 lies left of the picture and must keep the under colour in every case. The mask
    // case shows picture 1's clear bottom-right pixel as white and the rest as black. In the last
    // case a width of 1 cuts the picture while a height of 0 leaves it whole, so one green column
    // appears.
    const struct {
        const char* what;
        std::function<void(HDC)> draw;
        std::vector<uint32_t> want; // 3 × 2, the picture at (1, 0)
    } cases[] = {
        {"clear pixels keep what lies beneath",
         [&](HDC dc) { ImageList_Draw(l, 0, dc, 1, 0, ILD_TRANSPARENT); },
         {under, under, kRed, under, kRed, kRed}},
        {"a background colour fills them",
         [&](HDC dc) { ImageList_DrawEx(l, 0, dc, 1, 0, 0, 0, RGB(0, 0, 0xFF), CLR_DEFAULT, ILD_NORMAL); },
         {under, kBlue, kRed, under, kRed, kRed}},
        {"the mask",
         [&](HDC dc) { ImageList_Draw(l, 1, dc, 1, 0, ILD_MASK); },
         {under, 0, 0, under, 0, 0xFFFFFF}},
        {"selected: half the highlight",
         [&](HDC dc) { ImageList_Draw(l, 0, dc, 1, 0, ILD_SELECTED | ILD_TRANSPARENT); },
         {under, under, half(kRed, hi), under, half(kRed, hi), half(kRed, hi)}},
        {"cut to one column",
         [&](HDC dc) { ImageList_DrawEx(l, 1, dc, 1, 0, 1, 0, CLR_NONE, CLR_NONE, ILD_NORMAL); },
         {under, kGreen, under, under, kGreen, under}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.want, Draw(3, 2, under, c.draw));
    }
    // An overlay draws its picture over the first.
    EXPECT_TRUE(ImageList_SetOverlayImage(l, 1, 1));
    EXPECT_FALSE(ImageList_SetOverlayImage(l, 1, 16));
    EXPECT_EQ((std::vector<uint32_t>{under, kGreen, kGreen, under, kGreen, kRed}),
              Draw(3, 2, under,
                   [&](HDC dc) { ImageList_Draw(l, 0, dc, 1, 0, ILD_TRANSPARENT | INDEXTOOVERLAYMASK(1)); }));
    EXPECT_FALSE(ImageList_Draw(l, 5, nullptr, 0, 0, ILD_NORMAL));
    // Without ILC_MASK every pixel is drawn.
    HIMAGELIST opaque = ImageList_Create(2, 2, ILC_COLORDDB, 2, 0);
    ImageList_AddMasked(opaque, strip, RGB(0, 0x80, 0x80));
    EXPECT_EQ((std::vector<uint32_t>{under, kTeal, kRed, under, kRed, kRed}),
              Draw(3, 2, under, [&](HDC dc) { ImageList_Draw(opaque, 0, dc, 1, 0, ILD_TRANSPARENT); }));
    ImageList_Destroy(opaque);
    ImageList_Destroy(l);
    DeleteObject(strip);
}

TEST_F(ImageListTest, ADraggedPictureKeepsWhatLiesBeneath) {
    HWND w = Make(u"Static", WS_VISIBLE, 10, 10, 40, 30);
    HIMAGELIST l = ImageList_Create(2, 2, ILC_COLORDDB | ILC_MASK, 2, 0);
    HBITMAP strip = Strip();
    ImageList_AddMasked(l, strip, RGB(0, 0x80, 0x80));
    const std::vector<uint32_t> before = Pixels(w);
    // The window is 40 wide, so pixel (x, y) is at y * 40 + x.
    auto at = [&](const std::vector<uint32_t>& px, int x, int y) { return px[(size_t)y * 40 + x]; };

    EXPECT_FALSE(ImageList_DragEnter(w, 5, 5)); // nothing dragged yet
    // Drags picture 1, green with a clear bottom-right pixel, held by its pixel (1, 1).
    ASSERT_TRUE(ImageList_BeginDrag(l, 1, 1, 1));
    POINT hot{};
    EXPECT_NE(nullptr, ImageList_GetDragImage(nullptr, &hot));
    EXPECT_EQ(1, hot.x);
    // The hot spot at (6, 6) of the window: the picture's top-left at (5, 5).
    ASSERT_TRUE(ImageList_DragEnter(w, 6, 6));
    std::vector<uint32_t> px;
    int pw = 0, ph = 0;
    ASSERT_TRUE(xeport::ReadWindowPixels(w, &px, &pw, &ph));
    EXPECT_EQ(kGreen, at(px, 5, 5));
    EXPECT_EQ(at(before, 6, 6), at(px, 6, 6)); // its clear pixel
    // The hot spot is taken off again, so the picture's top-left goes to (15, 10). The old place
    // must get its saved pixels back before the new one is covered.
    ASSERT_TRUE(ImageList_DragMove(16, 11));
    xeport::ReadWindowPixels(w, &px, &pw, &ph);
    EXPECT_EQ(at(before, 5, 5), at(px, 5, 5));
    EXPECT_EQ(kGreen, at(px, 15, 10));
    // Hiding restores the window but keeps the drag going, so the picture can be shown again.
    // Leaving must restore the window as well.
    ASSERT_TRUE(ImageList_DragShowNolock(FALSE));
    xeport::ReadWindowPixels(w, &px, &pw, &ph);
    EXPECT_EQ(before, px);
    ASSERT_TRUE(ImageList_DragShowNolock(TRUE));
    ASSERT_TRUE(ImageList_DragLeave(w));
    xeport::ReadWindowPixels(w, &px, &pw, &ph);
    EXPECT_EQ(before, px);
    EXPECT_FALSE(ImageList_DragMove(1, 1)); // left: no more moves
    // Leaving the window does not end the drag; this call does, and after it there is no drag
    // image to ask for.
    ImageList_EndDrag();
    EXPECT_EQ(nullptr, ImageList_GetDragImage(nullptr, nullptr));
    ImageList_Destroy(l);
    DeleteObject(strip);
}

TEST_F(ImageListTest, AListLoadsFromABitmapResourceCutByTheWidthGiven) {
    // Three 16 x 17 pictures on white, each a square of its colour at (2, 3)-(14, 14).
    HINSTANCE self = GetModuleHandleW(nullptr);
    // The squares start at (2, 3), so the top-left pixel is white and CLR_DEFAULT has to give the
    // same result as masking white by name.
    const uint32_t colours[] = {0xC80000, 0x00A000, 0x0000C8};
    const struct {
        const char* what;
        COLORREF mask;
        bool whiteClear;
    } cases[] = {{"white masked", RGB(255, 255, 255), true},
                 {"the top-left colour masked", CLR_DEFAULT, true},
                 {"nothing masked", CLR_NONE, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the width is passed; the height of 17 comes from the bitmap.
        HIMAGELIST l = ImageList_LoadImageW(self, MAKEINTRESOURCEW(IDB_STRIP3), 16, 1, c.mask, IMAGE_BITMAP, 0);
        ASSERT_NE(nullptr, l);
        EXPECT_EQ(3, ImageList_GetImageCount(l));
        int cx = 0, cy = 0;
        ImageList_GetIconSize(l, &cx, &cy);
        EXPECT_EQ(16, cx);
        EXPECT_EQ(17, cy);
        IMAGEINFO info{};
        EXPECT_TRUE(ImageList_GetImageInfo(l, 2, &info));
        // Pictures lie side by side, so picture 2 starts at 2 * 16 = 32.
        EXPECT_EQ((RECT{32, 0, 48, 17}), info.rcImage);
        for (int k = 0; k < 3; ++k) {
            // Teal occurs nowhere in the pictures, so where it shows, the picture was clear.
            const auto got = Draw(16, 17, kTeal, [&](HDC dc) { ImageList_Draw(l, k, dc, 0, 0, ILD_TRANSPARENT); });
            const auto want = Draw(16, 17, c.whiteClear ? kTeal : 0xFFFFFF, [&](HDC dc) {
                RECT sq{2, 3, 14, 14};
                HBRUSH b = CreateSolidBrush(RGB(colours[k] >> 16, (colours[k] >> 8) & 0xFF, colours[k] & 0xFF));
                FillRect(dc, &sq, b);
                DeleteObject(b);
            });
            EXPECT_EQ("", ctltest::Difference(got, want, 16)) << k;
        }
        ImageList_Destroy(l);
    }
    // A picture as wide as the bitmap is high when no width is given; nothing for a
    // resource that is not there or a kind that is not a bitmap.
    HIMAGELIST square = ImageList_LoadImageW(self, MAKEINTRESOURCEW(IDB_STRIP3), 0, 1, CLR_NONE, IMAGE_BITMAP, 0);
    // With 17 as the width, the 48 columns hold two whole pictures; the 14 left over make none.
    EXPECT_EQ(2, ImageList_GetImageCount(square));
    ImageList_Destroy(square);
    EXPECT_EQ(nullptr, ImageList_LoadImageW(self, MAKEINTRESOURCEW(999), 16, 1, CLR_NONE, IMAGE_BITMAP, 0));
    EXPECT_EQ(nullptr, ImageList_LoadImageW(self, MAKEINTRESOURCEW(IDB_STRIP3), 16, 1, CLR_NONE, IMAGE_ICON, 0));
}

} // namespace
