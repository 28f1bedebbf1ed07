// Bitmaps and device-independent bitmaps: reading BITMAPINFO headers (the bytes of
// outside pictures), DIB sections, GetDIBits / SetDIBits / StretchDIBits, RLE.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "port/gdi/blit.h"

namespace xeport::gdi {

namespace {

// Turns the bytes of device-independent pictures into this layer's bitmaps and back, and paints
// them onto a DC. ParseDib checks a header and condenses it into a DibInfo; MakeView then wraps
// the pixels, decoded first if they are RLE, in a DibView. From there LoadRow, StoreRow,
// StorePixel or Blit carry the colours across, so row order and pixel format are settled before
// they run. Entry points that look up a DC or bitmap handle take the Mutex() guard first and keep
// it while they use the object.
constexpr int64_t kMaxImage = (int64_t)1 << 30;

// Goes through memcpy because the fields of a packed picture may lie at unaligned addresses. There
// is no bounds check here: the caller must know that at + sizeof(T) lies within the data.
template <class T> T Read(const uint8_t* p, size_t at) {
    T v;
    std::memcpy(&v, p + at, sizeof v);
    return v;
}

// What ParseDib has accepted. Height is positive whatever the header said, with the row order kept
// apart in topDown, so size arithmetic never meets a negative height.
struct DibInfo {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bpp = 0;
    DWORD compression = BI_RGB;
    DWORD masks[3] = {0, 0, 0};
    std::vector<RGBQUAD> colors;
    // Bytes before the pixels of a packed DIB: header, separate masks if there are any, and colour
    // table.
    size_t headerBytes = 0;
    // Bytes of one uncompressed row. For an RLE picture this is the row size after expansion, not
    // that of the coded data.
    int stride = 0;
    // Stride times height for plain pixels, but the size claimed by the header for RLE, which has
    // no fixed row length.
    size_t imageBytes = 0;
};

const RGBQUAD kVga[16] = {
    {0, 0, 0, 0},     {0, 0, 128, 0},   {0, 128, 0, 0},   {0, 128, 128, 0},
    {128, 0, 0, 0},   {128, 0, 128, 0}, {128, 128, 0, 0}, {192, 192, 192, 0},
    {128, 128, 128, 0}, {0, 0, 255, 0}, {0, 255, 0, 0},   {0, 255, 255, 0},
    {255, 0, 0, 0},   {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0},
};

// The table GetDIBits gives a colour bitmap read at 1, 4 or 8 bits per pixel.
std::vector<RGBQUAD> DefaultTable(int bpp) {
    if (bpp == 1) return {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    if (bpp == 4) return std::vector<RGBQUAD>(kVga, kVga + 16);
    // 256 entries in four parts: 8 dark VGA colours, a 6x6x6 colour cube (216), 24 greys and the 8
    // bright VGA colours. The order fixes what each index means.
    std::vector<RGBQUAD> t;
    for (int i = 0; i < 8; ++i) t.push_back(kVga[i]);
    static const BYTE levels[6] = {0, 51, 102, 153, 204, 255};
    // Blue runs fastest, so a cube colour has index 8 + 36r + 6g + b. For r=1, g=0, b=2 that is
    // 46: red 51, green 0, blue 102.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) t.push_back(RGBQUAD{levels[b], levels[g], levels[r], 0});
    // The cube ends at 224 entries, so this adds 24 greys in steps of 9, from 8 at index 224 to
    // 215 at index 247, and leaves room for the last 8.
    while (t.size() < 248) {
        const BYTE v = (BYTE)(8 + (t.size() - 224) * 9);
        t.push_back(RGBQUAD{v, v, v, 0});
    }
    for (int i = 8; i < 16; ++i) t.push_back(kVga[i]);
    return t;
}

// Reads a BITMAPINFO (or core header) of at most avail bytes.
bool ParseDib(const void* data, size_t avail, UINT usage, const PaletteObj* pal, bool allowRle,
              DibInfo* out) {
    // The result goes to *out only at the very end, so a refused header leaves the caller's
    // DibInfo as it was. Callers that pass SIZE_MAX for avail do not know the length and must hand
    // over a complete header and table.
    const auto* p = (const uint8_t*)data;
    // Twelve bytes is a whole core header, the smallest form, so its fields can be read without
    // further tests.
    if (!p || avail < 12) return false;
    const DWORD size = Read<DWORD>(p, 0);
    DibInfo d;
    // Bytes per table entry: a 16-bit palette index, or a four-byte RGBQUAD. A core header with
    // real colours changes this to three below.
    size_t entry = usage == DIB_PAL_COLORS ? 2 : 4;
    DWORD clrUsed = 0;
    if (size == sizeof(BITMAPCOREHEADER)) {
        // Core dimensions are unsigned 16-bit values, so this form has no negative height and is
        // bottom-up.
        d.width = Read<WORD>(p, 4);
        d.height = Read<WORD>(p, 6);
        d.bpp = Read<WORD>(p, 10);
        // A picture of no pixels is none, in either header.
        if (d.width == 0 || d.height == 0) return false;
        if (d.bpp != 1 && d.bpp != 4 && d.bpp != 8 && d.bpp != 24) return false;
        if (usage != DIB_PAL_COLORS) entry = 3;
        d.headerBytes = size;
    } else if (size >= sizeof(BITMAPINFOHEADER) && size <= 1024) {
        // Covers the fixed fields read below, the last of which ends at byte 36, and the masks
        // inside a header of 52 bytes or more.
        if (avail < size) return false;
        const LONG w = Read<LONG>(p, 4), h = Read<LONG>(p, 8);
        d.bpp = Read<WORD>(p, 14);
        d.compression = Read<DWORD>(p, 16);
        clrUsed = Read<DWORD>(p, 32);
        // INT_MIN has no positive counterpart, so it has to go before the height is negated.
        if (w <= 0 || h == 0 || h == INT_MIN) return false;
        d.width = w;
        d.topDown = h < 0;
        d.height = h < 0 ? -h : h;
        d.headerBytes = size;
        switch (d.compression) {
        case BI_RGB:
            if (d.bpp != 1 && d.bpp != 4 && d.bpp != 8 && d.bpp != 16 && d.bpp != 24 && d.bpp != 32)
                return false;
            break;
        case BI_BITFIELDS:
            if (d.bpp != 16 && d.bpp != 32) return false;
            // Longer headers hold the three masks inside, at offset 40. After a 40-byte header
            // they follow as 12 extra bytes, which pushes the colour table from offset 40 to 52.
            if (size >= 52) {
                for (int i = 0; i < 3; ++i) d.masks[i] = Read<DWORD>(p, 40 + 4 * (size_t)i);
            } else {
                if (avail < size + 12) return false;
                for (int i = 0; i < 3; ++i) d.masks[i] = Read<DWORD>(p, size + 4 * (size_t)i);
                d.headerBytes += 12;
            }
            if (!(d.masks[0] | d.masks[1] | d.masks[2])) return false;
            break;
        case BI_RLE8:
        case BI_RLE4:
            // RLE needs the caller's consent, a bottom-up picture and the depth that its scheme
            // implies; DecodeRle relies on the last two.
            if (!allowRle || d.topDown || d.bpp != (d.compression == BI_RLE8 ? 8 : 4)) return false;
            break;
        default:
            return false;
        }
    } else {
        return false;
    }
    // With both sides at most 2^24 and at most 32 bits per pixel, a row is at most 2^26 bytes and
    // the whole at most 2^50, so the 64-bit products below cannot overflow.
    if (d.width > (1 << 24) || d.height > (1 << 24)) return false;
    size_t table = 0;
    if (d.bpp <= 8) {
        // A count of zero stands for the full table, such as 16 entries at 4 bits per pixel. A
        // larger count than the depth can index is refused.
        const DWORD full = 1u << d.bpp;
        if (clrUsed > full) return false;
        table = clrUsed ? clrUsed : full;
    } else {
        if (clrUsed > 256) return false;
        table = clrUsed; // an optional palette before the pixels, not used
    }
    const size_t tableAt = d.headerBytes;
    // At most 256 entries of 4 bytes are added to a header of about 1 KB, so this sum cannot wrap
    // before it is compared with avail.
    d.headerBytes += table * entry;
    if (d.headerBytes > avail) return false;
    if (d.bpp <= 8) {
        for (size_t i = 0; i < table; ++i) {
            RGBQUAD q{0, 0, 0, 0};
            if (usage == DIB_PAL_COLORS) {
                // The table holds indexes into the DC's palette. They wrap at its size, so index
                // 21 in a palette of 20 takes entry 1; without a palette the colour stays black.
                const WORD idx = Read<WORD>(p, tableAt + i * 2);
                if (pal && !pal->entries.empty()) {
                    const PALETTEENTRY& e = pal->entries[idx % pal->entries.size()];
                    q = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
                }
            } else {
                // Three-byte and four-byte entries both begin blue, green, red, so only the step
                // between entries differs.
                q.rgbBlue = p[tableAt + i * entry];
                q.rgbGreen = p[tableAt + i * entry + 1];
                q.rgbRed = p[tableAt + i * entry + 2];
            }
            d.colors.push_back(q);
        }
    }
    // Rows are padded to 32 bits. Five pixels at 24 bits are 120 bits; (120 + 31) / 32 is 4 words,
    // hence 16 bytes.
    const int64_t stride = (((int64_t)d.width * d.bpp + 31) / 32) * 4;
    if (stride > INT_MAX) return false;
    d.stride = (int)stride;
    if (d.compression == BI_RLE8 || d.compression == BI_RLE4) {
        // The length of coded data cannot be worked out from the dimensions, so the header has to
        // state it; zero is refused here although plain pictures may leave it so.
        const DWORD sizeImage = Read<DWORD>(p, 20);
        if (!sizeImage || sizeImage > kMaxImage) return false;
        d.imageBytes = sizeImage;
    } else {
        const int64_t bytes = stride * d.height;
        if (bytes > kMaxImage) return false;
        d.imageBytes = (size_t)bytes;
    }
    *out = std::move(d);
    return true;
}

// A DIB's pixels as a pixel store (RLE pictures decoded, with a mask of the
// pixels they set).
struct DibView {
    // Its bits point either into decoded below or straight into the caller's buffer. The DibView
    // and that buffer must both outlive any use of ps, and a copied DibView would still point into
    // the first one's vector.
    PixelStore ps;
    std::vector<uint8_t> decoded;
    // One byte per pixel, laid out like decoded. It stays empty for pictures that are not RLE,
    // which is how callers tell that every pixel counts.
    std::vector<uint8_t> mask;
};

// Expands both RLE forms to one index byte per pixel, top row first. Pixels that the data skips
// keep index 0 and mask 0.
void DecodeRle(const DibInfo& d, const uint8_t* data, size_t size, DibView& v) {
    const bool four = d.compression == BI_RLE4;
    v.decoded.assign((size_t)d.width * (size_t)d.height, 0);
    v.mask.assign(v.decoded.size(), 0);
    int x = 0, y = 0; // y counts from the bottom row
    auto put = [&](uint8_t value) {
        // A pixel outside the picture is dropped, yet x still moves on. An overlong run is thus
        // cut at the row's end and does not spill into the next row.
        if (x < d.width && y < d.height) {
            // Coded rows start at the bottom while the output starts at the top: in a picture 3
            // high, y = 0 lands in row 2.
            const size_t at = (size_t)(d.height - 1 - y) * (size_t)d.width + (size_t)x;
            v.decoded[at] = value;
            v.mask[at] = 1;
        }
        ++x;
    };
    size_t pos = 0;
    // Codes come in byte pairs. A lone last byte ends the decoding, and so does moving above the
    // top row.
    while (pos + 2 <= size && y < d.height) {
        const uint8_t a = data[pos], b = data[pos + 1];
        pos += 2;
        if (a > 0) {
            // In the 4-bit form the two halves of b alternate, high half first: count 3 with 0x12
            // gives 1, 2, 1.
            for (int k = 0; k < a; ++k) put(four ? (uint8_t)((k & 1) ? (b & 0x0F) : (b >> 4)) : b);
            continue;
        }
        // After a zero count the second byte is an escape: 0 ends the row, 1 ends the picture, 2
        // moves right and up by the next two bytes, and 3 or more announces that many literal
        // pixels.
        if (b == 0) {
            x = 0;
            ++y;
        } else if (b == 1) {
            break;
        } else if (b == 2) {
            if (pos + 2 > size) break;
            x += data[pos];
            y += data[pos + 1];
            pos += 2;
        } else {
            // Literal 4-bit pixels are packed two to a byte, so 5 pixels take 3 bytes.
            const size_t bytes = four ? ((size_t)b + 1) / 2 : b;
            // A literal run that the data cuts short is left out whole, and decoding stops with
            // what has been painted so far.
            if (pos + bytes > size) break;
            for (int k = 0; k < b; ++k) {
                const uint8_t byte = data[pos + (four ? (size_t)k / 2 : (size_t)k)];
                put(four ? (uint8_t)((k & 1) ? (byte & 0x0F) : (byte >> 4)) : byte);
            }
            // Literal runs are padded to an even length, so 3 bytes of pixels advance by 4.
            // Without this the next pair would be read out of step.
            pos += (bytes + 1) & ~(size_t)1;
        }
    }
}

// Bits must hold d.imageBytes bytes for RLE, or d.height rows of d.stride otherwise. Plain pixels
// are not copied: the view borrows them, and the cast drops const only because PixelStore has one
// pointer type for reading and writing.
void MakeView(const DibInfo& d, const void* bits, DibView& v) {
    PixelStore& ps = v.ps;
    ps.width = d.width;
    ps.height = d.height;
    ps.colors = d.colors;
    ps.mono = false;
    if (d.compression == BI_RLE8 || d.compression == BI_RLE4) {
        DecodeRle(d, (const uint8_t*)bits, d.imageBytes, v);
        // Decoded pixels take a byte each even when the source was RLE4, so the format is 8 bits,
        // the stride is the bare width without padding, and the rows are top-down.
        SetFormat(ps, 8, BI_RGB, nullptr);
        ps.stride = d.width;
        ps.topDown = true;
        ps.bits = v.decoded.data();
        return;
    }
    SetFormat(ps, d.bpp, d.compression, d.masks);
    ps.stride = d.stride;
    ps.topDown = d.topDown;
    ps.bits = (uint8_t*)bits;
}

std::shared_ptr<BitmapObj> BitmapOrError(HBITMAP h) {
    auto b = Find<BitmapObj>(h, OBJ_BITMAP);
    if (!b) SetLastError(ERROR_INVALID_HANDLE);
    return b;
}

const PaletteObj* PaletteOf(HDC dc) {
    // The pointer is borrowed from the DC, so it should be used only while the lock is held. A
    // null DC gives no palette, which ParseDib accepts.
    DcState* s = dc ? Dc(dc) : nullptr;
    return s ? s->a.palette.get() : nullptr;
}

// The format a DDB made for the DC gets: that of the bitmap selected into a memory
// DC (monochrome for a new one), 32 bits per pixel otherwise.
bool CompatibleIsMono(HDC dc) {
    DcState* s = dc ? Dc(dc) : nullptr;
    return s && s->target == Target::Memory && s->bitmap && s->bitmap->mono;
}

HBITMAP AddBitmap(std::shared_ptr<BitmapObj> b) {
    // A null pointer here means that MakeBitmap failed, so callers can pass its result on without
    // testing it and still report the right error.
    if (!b) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return (HBITMAP)AddObject(std::move(b));
}

// Writes scan lines of a DIB into a bitmap; the number written.
int WriteScans(BitmapObj& bm, const DibInfo& d, const void* bits, UINT start, UINT lines) {
    DibView v;
    // The buffer holds only the requested scan lines, so part gets the buffer's height while d
    // keeps the picture's. Mixing the two up would shift every row.
    DibInfo part = d;
    const bool rle = d.compression == BI_RLE8 || d.compression == BI_RLE4;
    if (rle) {
        // RLE data cannot be entered at a given scan line, so the whole picture is decoded and
        // written whatever range was asked for.
        start = 0;
        lines = (UINT)d.height;
    } else {
        if (start >= (UINT)d.height) return 0;
        lines = std::min<UINT>(lines, (UINT)d.height - start);
        part.height = (int)lines;
    }
    MakeView(part, bits, v);
    // LoadRow fills the picture's full width, so the row must be that wide even if the bitmap is
    // narrower; only w pixels are then stored.
    std::vector<uint32_t> row((size_t)std::max(d.width, 1));
    const int w = std::min(d.width, bm.width);
    for (UINT k = 0; k < lines; ++k) {
        // Scan line start + k: counted from the bottom of a bottom-up DIB.
        const int scan = (int)(start + k);
        const int dy = d.topDown ? scan : d.height - 1 - scan;
        const int sy = d.topDown ? (int)k : part.height - 1 - (int)k;
        // Take a bottom-up DIB 10 high with start 2 and 3 lines: k = 0 reads buffer row 2 and
        // writes bitmap row 7. Rows that fall outside a bitmap of another height are passed over.
        if (dy < 0 || dy >= bm.height) continue;
        LoadRow(v.ps, sy, 0, d.width, row.data());
        // Only pixels set by the RLE data are stored, one at a time, so the bitmap shows through
        // where the data skipped.
        if (rle) {
            for (int x = 0; x < w; ++x)
                if (v.mask[(size_t)sy * (size_t)d.width + (size_t)x]) StorePixel(bm, x, dy, row[(size_t)x]);
        } else {
            StoreRow(bm, dy, 0, w, row.data());
        }
    }
    // Counts the lines taken from the DIB, including those that fell outside the bitmap.
    return (int)lines;
}

} // namespace

std::shared_ptr<Pattern> PatternFromPackedDib(const void* packed, UINT usage) {
    DibInfo d;
    // The pixels follow the header and table directly, and the length is not known here. RLE is
    // refused by the false argument.
    if (!ParseDib(packed, SIZE_MAX, usage, nullptr, false, &d)) return nullptr;
    // A pattern repeats its pixels: it needs at least one.
    if (d.width <= 0 || d.height <= 0 || (int64_t)d.width * d.height > (1 << 22)) return nullptr;
    DibView v;
    MakeView(d, (const uint8_t*)packed + d.headerBytes, v);
    // The colours are copied out top row first, so the pattern does not need the packed memory
    // once this returns.
    auto p = std::make_shared<Pattern>();
    p->width = d.width;
    p->height = d.height;
    p->px.resize((size_t)d.width * (size_t)d.height);
    for (int y = 0; y < d.height; ++y) LoadRow(v.ps, y, 0, d.width, &p->px[(size_t)y * (size_t)d.width]);
    return p;
}

} // namespace xeport::gdi

using namespace xeport::gdi;

namespace xeport {

bool PackedDibSizes(const void* data, size_t size, UINT usage, size_t* headerBytes,
                    size_t* imageBytes) {
    DibInfo d;
    if (!ParseDib(data, size, usage, nullptr, true, &d)) return false;
    // ParseDib has made sure that headerBytes is at most size, so the subtraction cannot wrap.
    if (d.imageBytes > size - d.headerBytes) return false;
    if (headerBytes) *headerBytes = d.headerBytes;
    if (imageBytes) *imageBytes = d.imageBytes;
    return true;
}

HBITMAP SectionOfPackedDib(const void* info, const BYTE* pixels, size_t imageBytes) {
    DibInfo d;
    // The header and the pixels may lie in separate memory. Only imageBytes bounds the pixels, so
    // it must be their true length.
    if (!pixels || !ParseDib(info, SIZE_MAX, DIB_RGB_COLORS, nullptr, true, &d)) return nullptr;
    const bool rle = d.compression == BI_RLE8 || d.compression == BI_RLE4;
    if (!rle) {
        void* bits = nullptr;
        // The section gets the same depth and row order as the picture, so the rows can be copied
        // in one block without being turned over.
        HBITMAP h = CreateDIBSection(nullptr, static_cast<const BITMAPINFO*>(info), DIB_RGB_COLORS,
                                     &bits, nullptr, 0);
        if (!h || !bits) {
            if (h) DeleteObject(h);
            return nullptr;
        }
        // Never more than the section holds, whatever the header claims.
        const size_t room = (size_t)d.stride * (size_t)d.height;
        std::memcpy(bits, pixels, std::min(imageBytes, room));
        return h;
    }
    // An RLE picture becomes an uncompressed bottom-up section of its depth and colour
    // table: its runs, absolute runs, deltas and line ends are expanded into indexes;
    // what they leave out is index 0, and what lies beyond a row or the last row is cut.
    // A picture far larger than its bytes could paint with runs (255 pixels for two
    // bytes) is refused, so that a few bytes cannot stand for millions of pixels; so is
    // one above 16M pixels, the bound of the other picture decoders.
    const uint64_t pixelsOf = (uint64_t)d.width * (uint64_t)d.height;
    // Below 8192 bytes the floor of 1,048,576 pixels applies, so small pictures with few codes
    // still pass; 10,000 bytes allow 1,280,000 pixels.
    const uint64_t paintable = std::max<uint64_t>((uint64_t)1 << 20, (uint64_t)imageBytes * 128);
    if (pixelsOf > paintable || pixelsOf > ((uint64_t)1 << 24)) return nullptr;
    // CreateDIBSection refuses RLE, so it is given a private copy of header and colour table
    // marked as uncompressed. The caller's header is not changed.
    std::vector<uint8_t> header((const uint8_t*)info, (const uint8_t*)info + d.headerBytes);
    BITMAPINFOHEADER plain;
    std::memcpy(&plain, header.data(), sizeof plain);
    plain.biCompression = BI_RGB;
    plain.biSizeImage = 0;
    std::memcpy(header.data(), &plain, sizeof plain);
    void* bits = nullptr;
    HBITMAP h = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(header.data()),
                                 DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!h || !bits) {
        if (h) DeleteObject(h);
        return nullptr;
    }
    DibView v;
    // Takes the smaller of the bytes at hand and the size the header claims, so decoding stays
    // within both.
    DecodeRle(d, pixels, std::min(imageBytes, d.imageBytes), v);
    auto* out = static_cast<uint8_t*>(bits);
    // Clearing comes before the loop because 4-bit pixels are OR-ed into their bytes. It also
    // zeroes the padding at the end of each row.
    std::memset(out, 0, (size_t)d.stride * (size_t)d.height);
    const bool four = d.compression == BI_RLE4;
    for (int y = 0; y < d.height; ++y) {
        // Decoded rows run from the top and the section's from the bottom, so row 0 goes last in
        // memory.
        uint8_t* row = out + (size_t)(d.height - 1 - y) * (size_t)d.stride;
        const uint8_t* from = v.decoded.data() + (size_t)y * (size_t)d.width;
        for (int x = 0; x < d.width; ++x) {
            // At 4 bits the even pixel takes the high half of the byte and the odd one the low
            // half: indexes 1 and 2 become 0x12.
            if (!four)
                row[x] = from[x];
            else
                row[x / 2] |= (uint8_t)((from[x] & 0x0F) << ((x & 1) ? 0 : 4));
        }
    }
    return h;
}

} // namespace xeport

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (width < 0 || height < 0 || planes != 1 ||
        (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 &&
         bitsPerPixel != 24 && bitsPerPixel != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Guard g(Mutex());
    // An empty bitmap is not created; the caller gets the shared default bitmap's handle instead.
    if (width == 0 || height == 0) return (HBITMAP)DefaultBitmapHandle();
    auto b = MakeBitmap(width, height, (int)bitsPerPixel, false, true);
    // Depths of 4 and 8 need a table to give their indexes colours. One bit per pixel is left
    // without one.
    if (b && bitsPerPixel > 1 && bitsPerPixel <= 8) b->colors = DefaultTable((int)bitsPerPixel);
    // Copies stride times height bytes in one block, so the caller's rows must be laid out top row
    // first with the new bitmap's own stride.
    if (b && bits) std::memcpy(b->bits, bits, (size_t)b->stride * (size_t)height);
    return AddBitmap(std::move(b));
}

HBITMAP CreateBitmapIndirect(const BITMAP* bitmap) {
    if (!bitmap) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateBitmap(bitmap->bmWidth, bitmap->bmHeight, bitmap->bmPlanes, bitmap->bmBitsPixel,
                        bitmap->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    if (width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Guard g(Mutex());
    DcState* s = Dc(dc);
    if (!s) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (width == 0 || height == 0) return (HBITMAP)DefaultBitmapHandle();
    // A memory DC with a monochrome bitmap selected leads to another monochrome one. To get a
    // colour bitmap the caller must pass a DC that is not in that state.
    const int bpp = CompatibleIsMono(dc) ? 1 : xeport::GetScreenBitsPerPixel();
    auto b = MakeBitmap(width, height, bpp, false, true);
    if (b && bpp > 1 && bpp <= 8) b->colors = DefaultTable(bpp);
    return AddBitmap(std::move(b));
}

namespace {
// Atomic because the setter and getter below do not take the Mutex() guard.
std::atomic<int> g_screenBits{32};
} // namespace

void xeport::SetScreenBitsPerPixel(int bits) {
    // Any other depth is ignored and the previous one stays in force.
    if (bits == 8 || bits == 16 || bits == 24 || bits == 32) g_screenBits = bits;
}

int xeport::GetScreenBitsPerPixel() {
    return g_screenBits;
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset) {
    // Cleared before anything can fail, so a caller that looks only at the pointer does not see an
    // old value.
    if (bits) *bits = nullptr;
    Guard g(Mutex());
    DibInfo d;
    // RLE is not allowed here, which is why SectionOfPackedDib rewrites such a header before it
    // calls.
    if (!ParseDib(info, SIZE_MAX, usage, PaletteOf(dc), false, &d)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto b = MakeBitmap(d.width, d.height, d.bpp, true, d.topDown);
    if (!b) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    SetFormat(*b, d.bpp, d.compression, d.masks);
    b->colors = d.colors;
    // A short table is filled up with black so that each index the pixels can hold has an entry:
    // 10 colours at 4 bits get 6 more.
    if (d.bpp <= 8 && b->colors.size() < (1u << d.bpp)) b->colors.resize(1u << d.bpp, RGBQUAD{0, 0, 0, 0});
    b->section = section;
    b->sectionOffset = offset;
    // The stored header is rebuilt in the 40-byte form whatever form came in. The height gets its
    // sign back, and biClrUsed counts the colours supplied, without the black filling.
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = d.width;
    h.biHeight = d.topDown ? -d.height : d.height;
    h.biPlanes = 1;
    h.biBitCount = (WORD)d.bpp;
    h.biCompression = d.compression;
    h.biClrUsed = d.bpp <= 8 ? (DWORD)d.colors.size() : 0;
    b->header = h;
    // Has to come before the std::move in the return, which leaves b empty.
    if (bits) *bits = b->bits;
    return AddBitmap(std::move(b));
}

int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage) {
    if (!bits) return 0;
    Guard g(Mutex());
    auto bm = BitmapOrError(bitmap);
    DibInfo d;
    // The DC serves only for its palette, with DIB_PAL_COLORS. With a null DC such a picture is
    // still accepted, but its indexes all turn black.
    if (!bm || !ParseDib(info, SIZE_MAX, usage, PaletteOf(dc), true, &d)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return WriteScans(*bm, d, bits, start, lines);
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
    if (!header) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int width, height, bpp;
    // A core header is only 12 bytes with 16-bit dimensions, so it is read through its own type;
    // the fields of the longer one would lie elsewhere or past its end.
    if (header->biSize == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER c;
        std::memcpy(&c, header, sizeof c);
        width = c.bcWidth;
        height = c.bcHeight;
        bpp = c.bcBitCount;
    } else if (header->biSize >= sizeof(BITMAPINFOHEADER)) {
        width = header->biWidth;
        // The absolute value of INT_MIN does not fit an int, so that height counts as 0 and leads
        // to the default bitmap. The sign is dropped because the new bitmap is top-down either
        // way.
        height = header->biHeight == INT_MIN ? 0 : std::abs(header->biHeight);
        bpp = header->biBitCount;
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (width < 0 || width > (1 << 24) || height > (1 << 24)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HBITMAP h;
    {
        Guard g(Mutex());
        // A null DC is accepted and gives a colour bitmap; only a DC that cannot be found is an
        // error.
        if (dc && !Dc(dc)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        if (width == 0 || height == 0) return (HBITMAP)DefaultBitmapHandle();
        bool mono = CompatibleIsMono(dc);
        if (bpp == 1 && info && (init & CBM_INIT)) {
            // A two-colour DIB of black and white stays monochrome.
            DibInfo d;
            // The order counts: entry 0 has to be black and entry 1 white. The same two colours
            // swapped give a 32-bit bitmap, unless the DC already called for a monochrome one.
            if (ParseDib(info, SIZE_MAX, usage, PaletteOf(dc), true, &d) && d.colors.size() == 2 &&
                (ToPixel(RGB(d.colors[0].rgbRed, d.colors[0].rgbGreen, d.colors[0].rgbBlue)) == 0) &&
                (ToPixel(RGB(d.colors[1].rgbRed, d.colors[1].rgbGreen, d.colors[1].rgbBlue)) ==
                 0xFFFFFF))
                mono = true;
        }
        auto b = MakeBitmap(width, height, mono ? 1 : 32, false, true);
        if (!b) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        // Passes a copy of the shared pointer, since b is still needed to write the pixels below.
        h = AddBitmap(b);
        if (!h) return nullptr;
        if ((init & CBM_INIT) && bits && info) {
            DibInfo d;
            if (!ParseDib(info, SIZE_MAX, usage, PaletteOf(dc), true, &d)) {
                // The bitmap already has a handle here, so it is taken out again; otherwise a
                // failed call would leave an object that nobody can delete.
                RemoveObject(h);
                SetLastError(ERROR_INVALID_PARAMETER);
                return nullptr;
            }
            // Header gave the bitmap its size, but info describes the pixels. If the two differ,
            // WriteScans clips the picture to the bitmap.
            WriteScans(*b, d, bits, 0, (UINT)d.height);
        }
    }
    return h;
}

int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info,
              UINT usage) {
    if (!info) return 0;
    Guard g(Mutex());
    auto bm = BitmapOrError(bitmap);
    if (!bm || !Dc(dc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // A reference into the caller's structure: it is both the request and the place where the
    // answer is written, so the fields asked for must be read before they are replaced.
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // No buffer and a zero bit count make this a plain query: the header is filled in, but no
    // masks or colours are written after it.
    if (!bits && h.biBitCount == 0) {
        // Only the bitmap's own format.
        h.biWidth = bm->width;
        h.biHeight = bm->height;
        h.biPlanes = 1;
        h.biBitCount = (WORD)bm->bpp;
        h.biCompression = (bm->fmt == PixFmt::Rgb565 || bm->fmt == PixFmt::Masked16 ||
                           bm->fmt == PixFmt::Masked32)
                              ? BI_BITFIELDS
                              : BI_RGB;
        h.biSizeImage = (DWORD)((((int64_t)bm->width * bm->bpp + 31) / 32) * 4 * bm->height);
        h.biXPelsPerMeter = h.biYPelsPerMeter = 0;
        h.biClrUsed = h.biClrImportant = 0;
        return 1;
    }
    const int bpp = h.biBitCount;
    const DWORD comp = h.biCompression;
    // RLE output is not offered, and masks make sense only at 16 and 32 bits.
    if ((bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) ||
        (comp != BI_RGB && !(comp == BI_BITFIELDS && (bpp == 16 || bpp == 32)))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The incoming height matters only for its sign, which picks the row order; the size is
    // replaced by the bitmap's own.
    const bool topDown = h.biHeight < 0;
    h.biWidth = bm->width;
    h.biHeight = topDown ? -bm->height : bm->height;
    h.biPlanes = 1;
    const int stride = (int)((((int64_t)bm->width * bpp + 31) / 32) * 4);
    h.biSizeImage = (DWORD)stride * (DWORD)bm->height;
    // The output's format: the bitmap's own table at its own depth, else a default one.
    PixelStore out;
    out.width = bm->width;
    out.height = bm->height;
    out.stride = stride;
    out.topDown = topDown;
    // Five bits per colour is the default at 16 bits per pixel, and it must stay so for BI_RGB,
    // where the caller is told of no masks.
    DWORD masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bpp == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
    }
    if (comp == BI_BITFIELDS) {
        // A bitmap with six green bits keeps them when the caller takes masks, because the masks
        // returned then match its own layout.
        if (bpp == 16 && bm->fmt == PixFmt::Rgb565) {
            masks[0] = 0xF800;
            masks[1] = 0x07E0;
            masks[2] = 0x001F;
        }
        // The masks go where a colour table would begin, so the caller's structure must have 12
        // bytes of room after the header.
        auto* m = (DWORD*)info->bmiColors;
        for (int i = 0; i < 3; ++i) m[i] = masks[i];
    }
    SetFormat(out, bpp, comp, masks);
    if (bpp <= 8) {
        out.colors = (bm->bpp == bpp && !bm->colors.empty()) ? bm->colors : DefaultTable(bpp);
        // A full table is written whatever the bitmap held: 256 entries at 8 bits, which the
        // caller's structure must have room for. biClrUsed is 0 to say the same.
        out.colors.resize(1u << bpp, RGBQUAD{0, 0, 0, 0});
        h.biClrUsed = 0;
        for (size_t i = 0; i < out.colors.size(); ++i) {
            // Palette output is the plain sequence 0, 1, 2 and so on, so each pixel value names
            // the palette entry of the same number.
            if (usage == DIB_PAL_COLORS)
                ((WORD*)info->bmiColors)[i] = (WORD)i;
            else
                info->bmiColors[i] = out.colors[i];
        }
    }
    // Without a buffer the call ends here, with the header and any table filled in for the format
    // asked for.
    if (!bits) return 1;
    if (start >= (UINT)bm->height) return 0;
    lines = std::min<UINT>(lines, (UINT)bm->height - start);
    std::vector<uint32_t> row((size_t)bm->width);
    out.bits = (uint8_t*)bits;
    // The buffer holds only the lines asked for, so the height is cut before out.Row is used; a
    // bottom-up store counts its rows from that height.
    out.height = (int)lines;
    for (UINT k = 0; k < lines; ++k) {
        const int scan = (int)(start + k);
        const int sy = topDown ? scan : bm->height - 1 - scan;
        const int oy = topDown ? (int)k : (int)lines - 1 - (int)k;
        // For a bottom-up result of a bitmap 10 high, start 2 and 3 lines, k = 0 reads bitmap row
        // 7 into output row 2, the lowest of the three.
        LoadRow(*bm, sy, 0, bm->width, row.data());
        // Padding bits of the output row are zero, as GDI leaves them.
        std::memset(out.Row(oy), 0, (size_t)stride);
        StoreRow(out, oy, 0, bm->width, row.data());
    }
    return (int)lines;
}

namespace {

int DibToDevice(HDC dc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs,
                const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop, const char* name) {
    if (!bits) return 0;
    Guard g(Mutex());
    DcState* s = Dc(dc);
    DibInfo d;
    if (!s || !ParseDib(info, SIZE_MAX, usage, s->a.palette.get(), true, &d)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return (int)GDI_ERROR;
    }
    DibView v;
    MakeView(d, bits, v);
    BlitSource src;
    // src only points into v, so v has to live until Blit returns. The mask goes along for RLE, to
    // tell the pixels that were set from those skipped.
    src.ps = &v.ps;
    src.mask = v.mask.empty() ? nullptr : &v.mask;
    // Source coordinates count from the lower left of a bottom-up DIB.
    const int top = d.topDown ? ys : d.height - ys - hs;
    Log(s, std::string(name) + " " + std::to_string(xd) + " " + std::to_string(yd) + " " +
               std::to_string(wd) + " " + std::to_string(hd));
    // top is the source's first row counted from the picture's top: 20 rows from ySrc 10 of a
    // bottom-up DIB 100 high begin at row 70.
    if (!Blit(s, xd, yd, wd, hd, &src, xs, top, ws, hs, rop)) return (int)GDI_ERROR;
    // The source height may be negative, so its size without the sign is returned as the number of
    // lines.
    return std::abs(hs);
}

} // namespace

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
    return DibToDevice(dc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight,
                       bits, info, usage, rop, "StretchDIBits");
}

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                      UINT usage) {
    // Larger values would turn negative in the conversion to int below.
    if (!bits || width > INT_MAX || height > INT_MAX) return 0;
    Guard g(Mutex());
    DcState* s = Dc(dc);
    DibInfo d;
    if (!s || !ParseDib(info, SIZE_MAX, usage, s->a.palette.get(), true, &d)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int w = (int)width, h = (int)height;
    // Source rows in the whole picture, counted from its top.
    const int srcTop = d.topDown ? ySrc : d.height - ySrc - h;
    int viewTop = 0;
    const bool rle = d.compression == BI_RLE8 || d.compression == BI_RLE4;
    // As in WriteScans, part describes the band of rows in the buffer and d the whole picture,
    // which the source coordinates refer to.
    DibInfo part = d;
    if (!rle) {
        // The buffer holds scan lines startScan .. startScan + lines - 1 only.
        if (startScan >= (UINT)d.height) return 0;
        lines = std::min<UINT>(lines, (UINT)d.height - startScan);
        part.height = (int)lines;
        // The picture row at which the buffer's top row lies. With height 100, startScan 20 and 30
        // lines it is 50. A source of 10 rows at ySrc 25 starts at picture row 65, hence at row 15
        // of the view.
        viewTop = d.topDown ? (int)startScan : d.height - (int)startScan - (int)lines;
    } else {
        // An RLE buffer covers the whole picture, so startScan is ignored, viewTop stays 0 and the
        // full height is returned.
        lines = (UINT)d.height;
    }
    DibView v;
    MakeView(part, bits, v);
    BlitSource src;
    src.ps = &v.ps;
    src.mask = v.mask.empty() ? nullptr : &v.mask;
    Log(s, "SetDIBitsToDevice " + std::to_string(xDest) + " " + std::to_string(yDest) + " " +
               std::to_string(w) + " " + std::to_string(h));
    if (!Blit(s, xDest, yDest, w, h, &src, xSrc, srcTop - viewTop, w, h, SRCCOPY)) return 0;
    // Reports the scan lines supplied, after clamping, not the rows that were painted.
    return (int)lines;
}

LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits) {
    Guard g(Mutex());
    auto bm = BitmapOrError(bitmap);
    if (!bm || size < 0) return 0;
    const LONG total = bm->stride * bm->height;
    // Without a buffer the caller learns how many bytes a full copy needs, row padding included.
    if (!bits) return total;
    const LONG n = std::min(size, total);
    // The result is top row first. A top-down bitmap already lies that way in memory; a bottom-up
    // one has to be gathered row by row.
    if (bm->topDown) {
        std::memcpy(bits, bm->bits, (size_t)n);
    } else {
        // The last row may be partial: with a stride of 8 and 20 bytes wanted, the copies are 8, 8
        // and 4.
        for (LONG at = 0; at < n; at += bm->stride)
            std::memcpy((uint8_t*)bits + at, bm->Row(at / bm->stride),
                        (size_t)std::min<LONG>(bm->stride, n - at));
    }
    return n;
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits) {
    Guard g(Mutex());
    auto bm = BitmapOrError(bitmap);
    if (!bm || !bits) return 0;
    const DWORD total = (DWORD)bm->stride * (DWORD)bm->height;
    const DWORD n = std::min(size, total);
    // Input is top row first whatever the bitmap's own order, since Row finds the place of each
    // row. A size that ends within a row changes only the start of that row.
    for (DWORD at = 0; at < n; at += (DWORD)bm->stride)
        std::memcpy(bm->Row((int)(at / (DWORD)bm->stride)), (const uint8_t*)bits + at,
                    std::min<DWORD>((DWORD)bm->stride, n - at));
    bm->nearest.clear();
    return (LONG)n;
}

UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors) {
    Guard g(Mutex());
    DcState* s = Dc(dc);
    // Only a DIB section selected into a memory DC has a table to give; anything else returns 0
    // without setting an error.
    if (!s || s->target != Target::Memory || !s->bitmap || !s->bitmap->dib || !colors) return 0;
    const std::vector<RGBQUAD>& t = s->bitmap->colors;
    if (start >= t.size()) return 0;
    // The range is cut at the table's end: start 10 and count 20 in a table of 16 copy 6 entries.
    const UINT n = std::min<UINT>(count, (UINT)t.size() - start);
    for (UINT i = 0; i < n; ++i) colors[i] = t[start + i];
    return n;
}

UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors) {
    Guard g(Mutex());
    DcState* s = Dc(dc);
    if (!s || s->target != Target::Memory || !s->bitmap || !s->bitmap->dib || !colors) return 0;
    std::vector<RGBQUAD>& t = s->bitmap->colors;
    if (start >= t.size()) return 0;
    // Entries past the end are dropped rather than added, so the table keeps its size and stays in
    // step with the bitmap's depth.
    const UINT n = std::min<UINT>(count, (UINT)t.size() - start);
    for (UINT i = 0; i < n; ++i) t[start + i] = colors[i];
    s->bitmap->nearest.clear();
    return n;
}
