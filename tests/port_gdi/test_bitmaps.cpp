// Bitmaps and DIBs: formats, colour tables, GetDIBits / SetDIBits / StretchDIBits,
// stretching modes and RLE pictures.
#include <cstring>

#include <xeport/imagecodec.h>

#include "gdi_test_util.h"

using namespace gditest;

namespace {

struct Bitmaps : GdiTest {};

// A BITMAPINFO with room for a colour table of 256 entries.
struct Info {
    BITMAPINFOHEADER h{};
    RGBQUAD colors[256]{};
    BITMAPINFO* operator&() { return (BITMAPINFO*)this; }
};

Info MakeInfo(int w, int h, int bpp, DWORD compression = BI_RGB) {
    Info i;
    i.h.biSize = sizeof(BITMAPINFOHEADER);
    i.h.biWidth = w;
    i.h.biHeight = h;
    i.h.biPlanes = 1;
    i.h.biBitCount = (WORD)bpp;
    i.h.biCompression = compression;
    return i;
}

RGBQUAD Quad(BYTE r, BYTE g, BYTE b) {
    return RGBQUAD{b, g, r, 0};
}

} // namespace

TEST_F(Bitmaps, OneBitDibWithTwoEntryColourTable) {
    // 4 x 2, bottom-up: the first row of bits is the bottom row.
    Info info = MakeInfo(4, 2, 1);
    info.h.biClrUsed = 2;
    info.colors[0] = Quad(255, 0, 0);
    info.colors[1] = Quad(0, 0, 255);
    const uint8_t bits[8] = {0xA0, 0, 0, 0, 0x30, 0, 0, 0}; // bottom 1010, top 0011
    Canvas c(4, 2);
    EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 4, 2, 0, 0, 4, 2, bits, &info, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(c.Picture({{kRed, 'r'}, {kBlue, 'b'}}), Rows({"rrbb", "brbr"}));
    Canvas d(4, 2);
    EXPECT_EQ(SetDIBitsToDevice(d.dc, 0, 0, 4, 2, 0, 0, 0, 2, bits, &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(d.Picture(), c.Picture());
    // A one-bit DIB section stores the nearest of its two colours.
    void* p = nullptr;
    HBITMAP section = CreateDIBSection(c.dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    ASSERT_TRUE(section);
    HDC m = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(m, section);
    EXPECT_EQ(SetPixel(m, 0, 0, RGB(250, 10, 10)), RGB(255, 0, 0));
    EXPECT_EQ(SetPixel(m, 1, 0, RGB(0, 0, 200)), RGB(0, 0, 255));
    // Row 0 (the top) is the last row in memory of a bottom-up DIB.
    EXPECT_EQ(((const uint8_t*)p)[4] & 0xC0, 0x40);
    RGBQUAD table[2];
    EXPECT_EQ(GetDIBColorTable(m, 0, 2, table), 2u);
    EXPECT_EQ(table[1].rgbBlue, 255);
    SelectObject(m, old);
    DeleteObject(section);
    DeleteDC(m);
}

TEST_F(Bitmaps, SixteenBitBitmapsKeepFiveFiveFiveColours) {
    Info info = MakeInfo(3, -1, 16);
    void* p = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    ASSERT_TRUE(section);
    HDC m = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(m, section);
    // What is stored is 5 bits a channel; what reads back sits in the middle of the
    // step, the ends staying at 0 and 255.
    EXPECT_EQ(SetPixel(m, 0, 0, RGB(255, 0, 0)), RGB(255, 0, 0));
    EXPECT_EQ(SetPixel(m, 1, 0, RGB(100, 150, 200)), RGB(100, 148, 204));
    SetPixel(m, 2, 0, RGB(8, 255, 7));
    const auto* px = (const uint16_t*)p;
    EXPECT_EQ(px[0], 0x7C00);
    EXPECT_EQ(px[1], (12 << 10) | (18 << 5) | 25);
    EXPECT_EQ(px[2], (1 << 10) | (31 << 5) | 0);
    Canvas c(3, 1);
    BitBlt(c.dc, 0, 0, 3, 1, m, 0, 0, SRCCOPY);
    EXPECT_EQ(c.At(0, 0), kRed);
    EXPECT_EQ(c.At(1, 0), 0x6494CCu);
    EXPECT_EQ(c.At(2, 0), 0x0CFF00u);
    BITMAP bm{};
    GetObjectW(section, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 16);
    EXPECT_EQ(bm.bmWidthBytes, 8); // rows of DWORDs
    SelectObject(m, old);
    DeleteObject(section);
    // BI_BITFIELDS 5-6-5 keeps six bits of green.
    struct {
        BITMAPINFOHEADER h;
        DWORD masks[3];
    } bf{};
    bf.h = MakeInfo(1, 1, 16, BI_BITFIELDS).h;
    bf.masks[0] = 0xF800;
    bf.masks[1] = 0x07E0;
    bf.masks[2] = 0x001F;
    HBITMAP s565 = CreateDIBSection(nullptr, (BITMAPINFO*)&bf, DIB_RGB_COLORS, &p, nullptr, 0);
    ASSERT_TRUE(s565);
    old = SelectObject(m, s565);
    SetPixel(m, 0, 0, RGB(0, 4, 0));
    EXPECT_EQ(*(const uint16_t*)p, 1 << 5);
    SelectObject(m, old);
    DeleteObject(s565);
    DeleteDC(m);
}

TEST_F(Bitmaps, GetDIBitsAndCreateDIBitmapRoundTrip) {
    HDC screen = GetDC(nullptr);
    HBITMAP ddb = CreateCompatibleBitmap(screen, 5, 3);
    HDC m = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(m, ddb);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) SetPixel(m, x, y, RGB(x * 50, y * 100, 7));
    SelectObject(m, old);
    // The format first, then the bits as 24-bit bottom-up rows.
    Info info = MakeInfo(0, 0, 0);
    EXPECT_TRUE(GetDIBits(screen, ddb, 0, 3, nullptr, &info, DIB_RGB_COLORS));
    EXPECT_EQ(info.h.biWidth, 5);
    EXPECT_EQ(info.h.biHeight, 3);
    EXPECT_EQ(info.h.biBitCount, 32);
    info.h.biBitCount = 24;
    info.h.biCompression = BI_RGB;
    EXPECT_TRUE(GetDIBits(screen, ddb, 0, 3, nullptr, &info, DIB_RGB_COLORS));
    EXPECT_EQ(info.h.biSizeImage, 16u * 3);
    std::vector<uint8_t> bits(info.h.biSizeImage);
    EXPECT_EQ(GetDIBits(screen, ddb, 0, 3, bits.data(), &info, DIB_RGB_COLORS), 3);
    // Bottom row first: pixel (1, 2) is at row 0, bytes B G R.
    EXPECT_EQ(bits[3], 7);
    EXPECT_EQ(bits[4], 200);
    EXPECT_EQ(bits[5], 50);
    HBITMAP again = CreateDIBitmap(screen, &info.h, CBM_INIT, bits.data(), &info, DIB_RGB_COLORS);
    ASSERT_TRUE(again);
    std::vector<uint8_t> back(bits.size());
    EXPECT_EQ(GetDIBits(screen, again, 0, 3, back.data(), &info, DIB_RGB_COLORS), 3);
    EXPECT_EQ(back, bits);
    // Reading part of the lines, top-down.
    Info top = info;
    top.h.biHeight = -3;
    std::vector<uint8_t> one(16);
    EXPECT_EQ(GetDIBits(screen, again, 0, 1, one.data(), &top, DIB_RGB_COLORS), 1);
    EXPECT_EQ(one[4], 0); // row 0 of a top-down read is the top: green 0
    DeleteObject(again);
    DeleteObject(ddb);
    DeleteDC(m);
    ReleaseDC(nullptr, screen);
}

TEST_F(Bitmaps, CompatibleBitmapsTakeTheFormatOfTheirDC) {
    HDC screen = GetDC(nullptr);
    HDC m = CreateCompatibleDC(screen);
    BITMAP bm{};
    HBITMAP fromMemory = CreateCompatibleBitmap(m, 4, 4); // a new memory DC holds a mono bitmap
    GetObjectW(fromMemory, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    HBITMAP fromScreen = CreateCompatibleBitmap(screen, 4, 4);
    GetObjectW(fromScreen, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmBits, nullptr);
    HGDIOBJ old = SelectObject(m, fromScreen);
    HBITMAP colour = CreateCompatibleBitmap(m, 2, 2);
    GetObjectW(colour, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    SelectObject(m, old);
    EXPECT_EQ(CreateCompatibleBitmap(screen, 0, 5), GetCurrentObject(m, OBJ_BITMAP));
    for (HBITMAP b : {fromMemory, fromScreen, colour}) DeleteObject(b);
    DeleteDC(m);
    ReleaseDC(nullptr, screen);
}

// The screen's depth is a setting: it is what every DC reports and what compatible
// colour bitmaps get; an 8-bit bitmap maps screen pixels to its 256-colour table.
TEST_F(Bitmaps, TheScreenDepthIsASetting) {
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(32, GetDeviceCaps(screen, BITSPIXEL));
    for (int bits : {8, 16, 24}) {
        SCOPED_TRACE(bits);
        xeport::SetScreenBitsPerPixel(bits);
        EXPECT_EQ(bits, GetDeviceCaps(screen, BITSPIXEL));
        HBITMAP b = CreateCompatibleBitmap(screen, 3, 2);
        BITMAP bm{};
        GetObjectW(b, sizeof bm, &bm);
        EXPECT_EQ(bits, bm.bmBitsPixel);
        DeleteObject(b);
    }
    xeport::SetScreenBitsPerPixel(5); // not a screen depth: ignored
    EXPECT_EQ(24, GetDeviceCaps(screen, BITSPIXEL));
    xeport::SetScreenBitsPerPixel(8);
    HDC m = CreateCompatibleDC(screen);
    HBITMAP b = CreateCompatibleBitmap(screen, 2, 1);
    HGDIOBJ old = SelectObject(m, b);
    SetPixel(m, 0, 0, RGB(255, 0, 0));
    SetPixel(m, 1, 0, RGB(255, 255, 255));
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(m, 0, 0));
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(m, 1, 0));
    Info info = MakeInfo(2, 1, 8);
    BYTE pixels[4] = {};
    EXPECT_EQ(1, GetDIBits(m, b, 0, 1, pixels, &info, DIB_RGB_COLORS));
    const RGBQUAD red = info.colors[pixels[0]];
    EXPECT_EQ(255, red.rgbRed);
    EXPECT_EQ(0, red.rgbGreen);
    SelectObject(m, old);
    DeleteObject(b);
    DeleteDC(m);
    xeport::SetScreenBitsPerPixel(32);
    ReleaseDC(nullptr, screen);
}

TEST_F(Bitmaps, StretchingModes) {
    Canvas src(4, 2);
    // A black column at x = 1, and a black-and-white checkerboard below it.
    src.bits[1] = 0;
    src.bits[4] = 0;
    src.bits[6] = 0;
    Canvas big(8, 4);
    SetStretchBltMode(big.dc, COLORONCOLOR);
    StretchBlt(big.dc, 0, 0, 8, 4, src.dc, 0, 0, 4, 2, SRCCOPY);
    EXPECT_EQ(big.Picture(), Rows({"..##....", "..##....", "##..##..", "##..##.."}));
    // Mirrored: widths of opposite signs.
    Canvas mirror(4, 2);
    StretchBlt(mirror.dc, 3, 0, -4, 2, src.dc, 0, 0, 4, 2, SRCCOPY);
    EXPECT_EQ(mirror.Picture(), Rows({"..#.", ".#.#"}));
    // Halving: AND keeps black, OR keeps white, COLORONCOLOR drops, HALFTONE averages.
    struct Case {
        int mode;
        uint32_t left, right;
    };
    for (const Case& k : {Case{BLACKONWHITE, kBlack, kBlack}, Case{WHITEONBLACK, kWhite, kWhite},
                          Case{HALFTONE, 0x808080, 0xBFBFBF}}) {
        Canvas half(2, 1, RGB(9, 9, 9));
        SetStretchBltMode(half.dc, k.mode);
        StretchBlt(half.dc, 0, 0, 2, 1, src.dc, 0, 0, 4, 2, SRCCOPY);
        EXPECT_EQ(half.At(0, 0), k.left) << k.mode;
        EXPECT_EQ(half.At(1, 0), k.right) << k.mode;
    }
}

TEST_F(Bitmaps, PalettedAndRunLengthPictures) {
    // 8 bits per pixel through a palette.
    Info info = MakeInfo(2, -1, 8);
    info.h.biClrUsed = 3;
    info.colors[2] = Quad(0, 255, 0);
    info.colors[1] = Quad(255, 0, 0);
    const uint8_t bits8[4] = {2, 1, 0, 0};
    Canvas c(2, 1);
    StretchDIBits(c.dc, 0, 0, 2, 1, 0, 0, 2, 1, bits8, &info, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(c.At(0, 0), kGreen);
    EXPECT_EQ(c.At(1, 0), kRed);
    // RLE8: a run of three 1s, two literal pixels, a delta past one pixel, end.
    Info rle = MakeInfo(8, 1, 8, BI_RLE8);
    rle.h.biClrUsed = 3;
    rle.colors[1] = Quad(255, 0, 0);
    rle.colors[2] = Quad(0, 0, 255);
    const uint8_t stream[] = {3, 1, 0, 3, 2, 2, 1, 0, 0, 2, 1, 0, 1, 2, 0, 1};
    rle.h.biSizeImage = sizeof stream;
    Canvas r(8, 1, RGB(0, 255, 0));
    StretchDIBits(r.dc, 0, 0, 8, 1, 0, 0, 8, 1, stream, &rle, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(r.Picture({{kRed, 'r'}, {kBlue, 'b'}, {kGreen, 'g'}}), Rows({"rrrbbrgb"}));
    // RLE data that runs off its end stops where it ends.
    rle.h.biSizeImage = 3;
    Canvas t(8, 1, RGB(0, 255, 0));
    StretchDIBits(t.dc, 0, 0, 8, 1, 0, 0, 8, 1, stream, &rle, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(t.Picture({{kRed, 'r'}, {kGreen, 'g'}}), Rows({"rrrggggg"}));
}

TEST_F(Bitmaps, DibSectionBitsAreTheBitmap) {
    Info info = MakeInfo(3, 2, 32);
    void* p = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    ASSERT_TRUE(b);
    auto* px = (uint32_t*)p;
    px[0] = 0x00112233; // bottom-left
    HDC m = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(m, b);
    EXPECT_EQ(GetPixel(m, 0, 1), RGB(0x11, 0x22, 0x33));
    SetPixel(m, 2, 0, RGB(1, 2, 3));
    EXPECT_EQ(px[3 + 2], 0x00010203u);
    DIBSECTION ds{};
    EXPECT_EQ(GetObjectW(b, sizeof ds, &ds), (int)sizeof ds);
    EXPECT_EQ(ds.dsBm.bmBits, p);
    EXPECT_EQ(ds.dsBmih.biSizeImage, 24u);
    SelectObject(m, old);
    DeleteObject(b);
    DeleteDC(m);
}

TEST_F(Bitmaps, HeadersThatAreNotPicturesAreRefused) {
    struct Case {
        const char* what;
        int width, height, bpp;
        DWORD compression, clrUsed;
    };
    const Case bad[] = {
        {"zero width", 0, 4, 32, BI_RGB, 0},        {"zero height", 4, 0, 32, BI_RGB, 0},
        {"seven bits", 4, 4, 7, BI_RGB, 0},         {"top-down RLE", 4, -4, 8, BI_RLE8, 0},
        {"RLE in a section", 4, 4, 8, BI_RLE8, 0},  {"table too big", 4, 4, 4, BI_RGB, 17},
        {"masks on 24 bits", 4, 4, 24, BI_BITFIELDS, 0}, {"JPEG", 4, 4, 0, BI_JPEG, 0},
        {"too large", 1 << 20, 1 << 20, 32, BI_RGB, 0},
    };
    for (const Case& k : bad) {
        Info info = MakeInfo(k.width, k.height, k.bpp, k.compression);
        info.h.biClrUsed = k.clrUsed;
        void* p = (void*)1;
        EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0), nullptr) << k.what;
        EXPECT_EQ(p, nullptr) << k.what;
    }
    // Packed DIBs are measured against the bytes that hold them.
    Info ok = MakeInfo(3, 2, 8);
    ok.h.biClrUsed = 4;
    std::vector<uint8_t> packed(40 + 16 + 8, 0);
    std::memcpy(packed.data(), &ok, 40);
    size_t header = 0, image = 0;
    EXPECT_TRUE(xeport::PackedDibSizes(packed.data(), packed.size(), DIB_RGB_COLORS, &header, &image));
    EXPECT_EQ(header, 56u);
    EXPECT_EQ(image, 8u);
    EXPECT_FALSE(xeport::PackedDibSizes(packed.data(), packed.size() - 1, DIB_RGB_COLORS, &header, &image));
    EXPECT_FALSE(xeport::PackedDibSizes(packed.data(), 39, DIB_RGB_COLORS, &header, &image));
    // A core header (12 bytes) with three-byte colours.
    BITMAPCOREHEADER core{sizeof core, 2, 1, 1, 1};
    std::vector<uint8_t> c(12 + 6 + 4, 0);
    std::memcpy(c.data(), &core, 12);
    EXPECT_TRUE(xeport::PackedDibSizes(c.data(), c.size(), DIB_RGB_COLORS, &header, &image));
    EXPECT_EQ(header, 18u);
    // One of no width or no height is refused as the longer header's is.
    for (WORD side : {0, 1}) {
        BITMAPCOREHEADER empty{sizeof empty, side, (WORD)(1 - side), 1, 1};
        std::memcpy(c.data(), &empty, 12);
        EXPECT_FALSE(xeport::PackedDibSizes(c.data(), c.size(), DIB_RGB_COLORS, &header, &image))
            << side;
        EXPECT_EQ(xeport::CreateBitmapFromPackedDib(c.data(), c.size()), nullptr) << side;
    }
}
