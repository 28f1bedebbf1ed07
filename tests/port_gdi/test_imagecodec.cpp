// Picture files written from pixels: the JPEG and GIF encoders give files that the
// decoders of the same layer read back as the pixels given, and refuse what the
// formats cannot hold.
#include <xeport/imagecodec.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "gdi_test_util.h"

using namespace gditest;

namespace {

struct ImageCodec : GdiTest {};

// The pixels of a decoded file as 0x00RRGGBB, top-down.
std::vector<uint32_t> Decoded(const std::vector<BYTE>& file, int* w, int* h) {
    std::vector<uint32_t> out;
    HBITMAP b = xeport::DecodeImageFile(file.data(), file.size());
    if (!b) return out;
    BITMAP bm{};
    GetObjectW(b, sizeof bm, &bm);
    *w = bm.bmWidth;
    *h = bm.bmHeight;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    for (int y = 0; y < *h; ++y)
        for (int x = 0; x < *w; ++x) out.push_back(Px(GetPixel(dc, x, y)));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b);
    return out;
}

// The component count of a baseline JPEG's frame header, -1 without one.
int JpegComponents(const std::vector<BYTE>& file) {
    for (size_t i = 2; i + 9 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xC0) return file[i + 9];
    return -1;
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs((int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

} // namespace

TEST_F(ImageCodec, JpegFilesOfGrayAndColourSamplesDecodeToThem) {
    // 16 x 8: the left half dark, the right half light; one row padded to 20 bytes.
    const int w = 16, h = 8;
    struct Case {
        int components;
        BYTE dark[3], light[3];
        uint32_t darkPixel, lightPixel;
    } cases[] = {
        {1, {20}, {230}, 0x141414, 0xE6E6E6},
        {3, {200, 30, 30}, {30, 30, 200}, 0xC81E1E, 0x1E1EC8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.components);
        const size_t stride = (size_t)w * c.components + 4;
        std::vector<BYTE> samples(stride * h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < c.components; ++k)
                    samples[y * stride + x * c.components + k] = x < w / 2 ? c.dark[k] : c.light[k];
        std::vector<BYTE> file;
        ASSERT_TRUE(xeport::EncodeJpeg(samples.data(), w, h, stride, c.components, 90, file));
        EXPECT_EQ(xeport::ImageFileKind(file.data(), file.size()), 2);
        EXPECT_EQ(JpegComponents(file), c.components);
        int dw = 0, dh = 0;
        const std::vector<uint32_t> px = Decoded(file, &dw, &dh);
        ASSERT_EQ(dw, w);
        ASSERT_EQ(dh, h);
        // Away from the edge between the halves the samples come back nearly as given.
        for (int y = 0; y < h; ++y) {
            EXPECT_TRUE(Near(px[y * w + 1], c.darkPixel, 12)) << std::hex << px[y * w + 1];
            EXPECT_TRUE(Near(px[y * w + w - 2], c.lightPixel, 12)) << std::hex << px[y * w + w - 2];
        }
    }
    // A lower quality gives a smaller file of the same picture.
    std::vector<BYTE> noisy(64 * 64);
    for (size_t i = 0; i < noisy.size(); ++i) noisy[i] = (BYTE)((i * 7919u) >> 3);
    std::vector<BYTE> fine, coarse;
    ASSERT_TRUE(xeport::EncodeJpeg(noisy.data(), 64, 64, 64, 1, 95, fine));
    ASSERT_TRUE(xeport::EncodeJpeg(noisy.data(), 64, 64, 64, 1, 10, coarse));
    EXPECT_LT(coarse.size(), fine.size());
}

TEST_F(ImageCodec, GifFilesOfPaletteIndicesDecodeToTheirColours) {
    const RGBQUAD palette[5] = {
        {0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
    const uint32_t colour[5] = {kBlack, kWhite, kRed, kGreen, kBlue};
    for (int colours : {2, 5}) {
        SCOPED_TRACE(colours);
        const int w = 7, h = 3;
        const size_t stride = 9;
        std::vector<BYTE> indices(stride * h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) indices[y * stride + x] = (BYTE)((x + y) % colours);
        std::vector<BYTE> file;
        ASSERT_TRUE(xeport::EncodeGif(indices.data(), w, h, stride, palette, colours, file));
        EXPECT_EQ(xeport::ImageFileKind(file.data(), file.size()), 1);
        // The global colour table: two entries for two colours, eight for five.
        EXPECT_EQ(file[10] & 0x87, colours == 2 ? 0x80 : 0x82);
        int dw = 0, dh = 0;
        const std::vector<uint32_t> px = Decoded(file, &dw, &dh);
        ASSERT_EQ(dw, w);
        ASSERT_EQ(dh, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(px[y * w + x], colour[(x + y) % colours]) << x << "," << y;
    }
}

TEST_F(ImageCodec, EncodersRefuseWhatTheFormatsCannotHold) {
    std::vector<BYTE> pixels(16, 0);
    const RGBQUAD palette[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    struct Case {
        const char* what;
        bool jpeg;
        const BYTE* data;
        int w, h;
        size_t stride;
        int componentsOrColours, quality;
    } cases[] = {
        {"no pixels", true, nullptr, 2, 2, 2, 1, 90},
        {"no width", true, pixels.data(), 0, 2, 2, 1, 90},
        {"two components", true, pixels.data(), 2, 2, 4, 2, 90},
        {"quality 0", true, pixels.data(), 2, 2, 2, 1, 0},
        {"quality 101", true, pixels.data(), 2, 2, 2, 1, 101},
        {"rows shorter than the width", true, pixels.data(), 4, 2, 3, 1, 90},
        {"wider than JPEG", true, pixels.data(), 70000, 1, 70000, 1, 90},
        {"no height", false, pixels.data(), 2, 0, 2, 2, 0},
        {"no colours", false, pixels.data(), 2, 2, 2, 0, 0},
        {"257 colours", false, pixels.data(), 2, 2, 2, 257, 0},
        {"rows shorter than the width", false, pixels.data(), 4, 2, 3, 2, 0},
        {"taller than GIF", false, pixels.data(), 1, 70000, 1, 2, 0},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> out{1, 2, 3};
        const bool made = c.jpeg ? xeport::EncodeJpeg(c.data, c.w, c.h, c.stride,
                                                      c.componentsOrColours, c.quality, out)
                                 : xeport::EncodeGif(c.data, c.w, c.h, c.stride, palette,
                                                     c.componentsOrColours, out);
        EXPECT_FALSE(made) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
    // An index the palette lacks.
    pixels[5] = 2;
    std::vector<BYTE> out;
    EXPECT_FALSE(xeport::EncodeGif(pixels.data(), 4, 4, 4, palette, 2, out));
    EXPECT_TRUE(out.empty());
}

TEST_F(ImageCodec, GifTransparentIndexGivesAMaskOfItsPixelsAndTheUncovered) {
    // A 3 × 2 image at (1, 0) of a 4 × 2 screen, index 1 transparent, behind a
    // graphic control extension inserted before the image descriptor.
    const RGBQUAD palette[2] = {{0, 0, 255, 0}, {0, 255, 0, 0}};
    const BYTE indices[] = {0, 1, 0, 1, 0, 0};
    std::vector<BYTE> file;
    ASSERT_TRUE(xeport::EncodeGif(indices, 3, 2, 3, palette, 2, file));
    file[6] = 4; // screen width
    const size_t image = 13 + 6;
    file[image + 1] = 1; // left
    const BYTE control[] = {0x21, 0xF9, 4, 1, 0, 0, 1, 0};
    std::vector<BYTE> plain = file;
    file.insert(file.begin() + (long)image, control, control + sizeof control);

    HBITMAP mask = nullptr;
    HBITMAP picture = xeport::DecodeImageFile(file.data(), file.size(), &mask);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(mask, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, mask);
    const bool want[2][4] = {{true, false, true, false}, {true, true, false, false}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Px(GetPixel(dc, x, y)) == 0xFFFFFF, want[y][x]) << x << "," << y;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(mask);
    DeleteObject(picture);

    // Without the extension there is no mask.
    picture = xeport::DecodeImageFile(plain.data(), plain.size(), &mask);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(mask, nullptr);
    DeleteObject(picture);
}

namespace {

// A bitmap file (with file header) or a packed DIB of an RLE picture: a 40-byte
// header, the colour table and the coded bytes.
std::vector<BYTE> RleDib(int w, int h, int bpp, const std::vector<RGBQUAD>& table,
                         const std::vector<BYTE>& coded, bool file) {
    BITMAPINFOHEADER bi{};
    bi.biSize = sizeof bi;
    bi.biWidth = w;
    bi.biHeight = h;
    bi.biPlanes = 1;
    bi.biBitCount = (WORD)bpp;
    bi.biCompression = bpp == 8 ? BI_RLE8 : BI_RLE4;
    bi.biSizeImage = (DWORD)coded.size();
    bi.biClrUsed = (DWORD)table.size();
    std::vector<BYTE> out;
    auto put = [&](const void* p, size_t n) {
        out.insert(out.end(), (const BYTE*)p, (const BYTE*)p + n);
    };
    const size_t pixelsAt = 14 + sizeof bi + table.size() * sizeof(RGBQUAD);
    if (file) {
        BITMAPFILEHEADER fh{};
        fh.bfType = 0x4D42;
        fh.bfSize = (DWORD)(pixelsAt + coded.size());
        fh.bfOffBits = (DWORD)pixelsAt;
        put(&fh, sizeof fh);
    }
    put(&bi, sizeof bi);
    put(table.data(), table.size() * sizeof(RGBQUAD));
    put(coded.data(), coded.size());
    return out;
}

std::vector<uint32_t> PixelsOf(HBITMAP b, int* w, int* h, int* bpp) {
    std::vector<uint32_t> out;
    BITMAP bm{};
    if (!b || GetObjectW(b, sizeof bm, &bm) != (int)sizeof bm) return out;
    *w = bm.bmWidth;
    *h = bm.bmHeight;
    *bpp = bm.bmBitsPixel;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    for (int y = 0; y < *h; ++y)
        for (int x = 0; x < *w; ++x) out.push_back(Px(GetPixel(dc, x, y)));
    SelectObject(dc, old);
    DeleteDC(dc);
    return out;
}

} // namespace

TEST_F(ImageCodec, RleBitmapsDecodeRunsDeltasAndLineEndsClippedToThePicture) {
    const std::vector<RGBQUAD> five = {
        {0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
    const uint32_t K = kBlack, W = kWhite, R = kRed, G = kGreen, B = kBlue;
    struct Case {
        const char* name;
        int w, h, bpp;
        std::vector<BYTE> coded;
        std::vector<uint32_t> want; // top-down
    } cases[] = {
        {"rle8",
         5,
         4,
         8,
         {
             0x03, 0x02,                               // three of index 2
             0x00, 0x03, 0x01, 0x04, 0x03, 0x00,       // absolute 1 4 3 (the 3 past the row), pad
             0x00, 0x00,                               // end of line
             0x00, 0x02, 0x02, 0x01,                   // delta: 2 right, 1 up
             0x04, 0x01,                               // four of index 1, the last past the row
             0x00, 0x00,                               // end of line
             0x02, 0x03,                               // two of index 3
             0x00, 0x01,                               // end of bitmap
             0x05, 0x04,                               // after the end: not read
         },
         {G, G, K, K, K, //
          K, K, W, W, W, //
          K, K, K, K, K, //
          R, R, R, W, B}},
        {"rle4",
         5,
         3,
         4,
         {
             0x05, 0x12,             // five nibbles alternating 1 and 2
             0x00, 0x00,             // end of line
             0x00, 0x03, 0x34, 0x10, // absolute 3 4 1, word-aligned already
             0x04, 0x21,             // 2 1 2 1, the last two past the row
             0x00, 0x00,             // end of line
             0x00, 0x02, 0x03, 0x00, // delta: 3 right
             0x01, 0x40,             // one of index 4
             0x00, 0x01,             // end of bitmap
         },
         {K, K, K, B, K, //
          G, B, W, R, W, //
          W, R, W, R, W}},
        {"rle8 hostile",
         2,
         2,
         8,
         {
             0xFF, 0x01,             // 255 of index 1 on a row of two
             0x00, 0x02, 0xFF, 0xFF, // a delta far beyond the picture
             0x03, 0x02,             // nowhere to go
             0x00, 0xFF, 0x01,       // an absolute run cut by the end of the data
         },
         {K, K, //
          W, W}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RGBQUAD> table = five;
        if (c.bpp == 4) table.resize(16, RGBQUAD{0, 0, 0, 0});
        for (bool file : {true, false}) {
            SCOPED_TRACE(file ? "file" : "packed");
            const std::vector<BYTE> bytes = RleDib(c.w, c.h, c.bpp, table, c.coded, file);
            HBITMAP b = file ? xeport::DecodeImageFile(bytes.data(), bytes.size())
                             : xeport::CreateBitmapFromPackedDib(bytes.data(), bytes.size());
            ASSERT_NE(b, nullptr);
            int w = 0, h = 0, bpp = 0;
            EXPECT_EQ(PixelsOf(b, &w, &h, &bpp), c.want);
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
            EXPECT_EQ(bpp, c.bpp);
            DeleteObject(b);
        }
    }
    // A few bytes standing for millions of pixels are no picture; a large one whose
    // bytes could paint it is.
    for (const auto& [w, h, bytes, made] :
         {std::tuple{4096, 4096, (size_t)2, false}, std::tuple{1024, 1024, (size_t)2, true},
          std::tuple{2048, 1024, (size_t)16384, true}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        std::vector<BYTE> coded(bytes, 0);
        coded[bytes - 1] = 0x01; // pairs of end of line, then the end of the bitmap
        const std::vector<BYTE> file = RleDib(w, h, 8, five, coded, true);
        HBITMAP b = xeport::DecodeImageFile(file.data(), file.size());
        EXPECT_EQ(b != nullptr, made);
        if (b) DeleteObject(b);
    }
}
