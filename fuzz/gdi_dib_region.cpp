// Pictures and regions from outside bytes: a packed DIB (any header, colour table,
// masks, RLE) made into a bitmap, read back, stretched and used as a brush; or
// region data made into a region and drawn. The first byte picks the reader.
#include <cstdint>
#include <cstring>
#include <vector>

#include <xeport/userdraw.h>
#include <xeport/wingdi.h>

namespace {

// A 24 × 24 drawing surface of 32-bit pixels that lives for one reader call; the negative height
// makes its rows run top-down.
struct Canvas {
    Canvas() {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = 24;
        bi.bmiHeader.biHeight = -24;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        void* p = nullptr;
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        old = SelectObject(dc, bitmap);
    }
    ~Canvas() {
        // A bitmap still selected into a device context can't be deleted, so the previous one goes
        // back first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

// Width and height as the header states them (0 when it is too short to say).
void HeaderSize(const uint8_t* p, size_t n, int64_t* w, int64_t* h) {
    *w = *h = 0;
    if (n < 4) return;
    uint32_t size;
    std::memcpy(&size, p, 4);
    // A 12-byte header is the old core form with unsigned 16-bit sides; longer ones hold signed
    // 32-bit sides, where a negative height means top-down rows.
    if (size == 12 && n >= 12) {
        uint16_t a, b;
        std::memcpy(&a, p + 4, 2);
        std::memcpy(&b, p + 6, 2);
        *w = a;
        *h = b;
    } else if (n >= 12) {
        // Widening before the negation keeps the lowest value defined: -2147483648 becomes
        // 2147483648. Two such sides multiply to 2^62, which still fits the caller's 64-bit
        // product.
        int32_t a, b;
        std::memcpy(&a, p + 4, 4);
        std::memcpy(&b, p + 8, 4);
        *w = a < 0 ? -(int64_t)a : a;
        *h = b < 0 ? -(int64_t)b : b;
    }
}

void Dib(const uint8_t* bytes, size_t n, UINT usage) {
    size_t headerBytes = 0, imageBytes = 0;
    if (!xeport::PackedDibSizes(bytes, n, usage, &headerBytes, &imageBytes)) return;
    int64_t w, h;
    HeaderSize(bytes, n, &w, &h);
    // Decoded pictures cost width x height pixels whatever the input's size.
    if (w * h > 256 * 256) return;
    Canvas c;
    const auto* info = (const BITMAPINFO*)bytes;
    const void* bits = bytes + headerBytes;
    HBITMAP bm = CreateDIBitmap(c.dc, &info->bmiHeader, CBM_INIT, bits, info, usage);
    if (bm) {
        BITMAP b{};
        GetObjectW(bm, sizeof b, &b);
        BITMAPINFO out{};
        out.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        out.bmiHeader.biWidth = b.bmWidth;
        out.bmiHeader.biHeight = b.bmHeight;
        out.bmiHeader.biPlanes = 1;
        out.bmiHeader.biBitCount = 32;
        // Pixels of 32 bits need no row padding, so width times height is enough; the extra
        // element keeps the buffer non-empty.
        std::vector<uint32_t> px((size_t)b.bmWidth * (size_t)b.bmHeight + 1);
        GetDIBits(c.dc, bm, 0, (UINT)b.bmHeight, px.data(), &out, DIB_RGB_COLORS);
        DeleteObject(bm);
    }
    // The target spans x from -3 to 27 on a 24-pixel canvas, so the stretch is clipped on both
    // sides.
    StretchDIBits(c.dc, -3, 2, 30, 17, 0, 0, (int)w, (int)h, bits, info, usage, SRCCOPY);
    SetDIBitsToDevice(c.dc, 1, 1, (DWORD)w, (DWORD)h, 0, 0, 0, (UINT)h, bits, info, usage);
    void* sectionBits = nullptr;
    HBITMAP section = CreateDIBSection(c.dc, info, usage, &sectionBits, nullptr, 0);
    if (section) {
        SetDIBits(c.dc, section, 0, (UINT)h, bits, info, usage);
        DeleteObject(section);
    }
    // This call takes the packed block from its header on, not the separate pixel pointer used
    // above.
    if (HBRUSH brush = CreateDIBPatternBrushPt(bytes, usage)) {
        const RECT r{0, 0, 24, 24};
        FillRect(c.dc, &r, brush);
        DeleteObject(brush);
    }
}

void Region(const uint8_t* bytes, size_t n, bool transformed) {
    // Scales, shears and shifts at once: x' = 1.5x - 0.5y + 3 and y' = 0.25x + 2y - 4, so (2, 2)
    // lands on (5, 0.5).
    XFORM x{1.5f, 0.25f, -0.5f, 2.0f, 3.0f, -4.0f};
    HRGN r = ExtCreateRegion(transformed ? &x : nullptr, (DWORD)n, (const RGNDATA*)bytes);
    if (!r) return;
    // With no buffer the call answers the size needed; it is rounded up to whole 8-byte elements,
    // so 33 bytes take 5.
    const DWORD need = GetRegionData(r, 0, nullptr);
    if (need && need < (1u << 20)) {
        std::vector<uint64_t> back((need + 7) / 8);
        GetRegionData(r, need, (LPRGNDATA)back.data());
    }
    HRGN box = CreateRectRgn(2, 2, 20, 20);
    CombineRgn(box, box, r, RGN_XOR);
    OffsetRgn(box, -1, 3);
    Canvas c;
    FillRgn(c.dc, box, (HBRUSH)GetStockObject(BLACK_BRUSH));
    // The context keeps its own copy of the clip region, so r stays ours to delete while the
    // canvas is alive.
    SelectClipRgn(c.dc, r);
    PatBlt(c.dc, 0, 0, 24, 24, DSTINVERT);
    DeleteObject(box);
    DeleteObject(r);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 16)) return 0;
    // Readers take aligned structures.
    std::vector<uint64_t> copy((size - 1) / 8 + 1);
    // The 8-byte elements give the alignment, and the size always leaves at least one: 9 bytes
    // take two, none takes one.
    std::memcpy(copy.data(), data + 1, size - 1);
    const auto* bytes = (const uint8_t*)copy.data();
    switch (data[0] % 4) {
    case 0:
        Dib(bytes, size - 1, DIB_RGB_COLORS);
        break;
    case 1:
        Dib(bytes, size - 1, DIB_PAL_COLORS);
        break;
    case 2:
        Region(bytes, size - 1, false);
        break;
    default:
        Region(bytes, size - 1, true);
        break;
    }
    return 0;
}
