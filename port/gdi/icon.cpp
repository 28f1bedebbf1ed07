// Icons, loaded bitmaps and the icon reader (xeport/icon.h).
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include <xeport/icon.h>
#include <xeport/imagecodec.h>
#include <xeport/lasterror.h>
#include <xeport/module.h>
#include <xeport/resource.h>
#include <xeport/shellapi.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/utf.h>

#include <xeportui/surface.h>
#include "port/gdi/raster.h"

namespace {

// Largest frame side read: icon frames are at most 256 pixels; a PNG frame may
// claim more, and this bounds what it can make us allocate.
constexpr int kMaxSide = 1024;
// Largest file LoadImageW reads.
constexpr size_t kMaxFile = 16u << 20;

// Built byte by byte, so it works at any alignment and reads little-endian data the same on every
// host. Returned as 32 bits so that callers can shift it without a cast. The caller checks that
// both bytes exist.
uint32_t Le16(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8);
}
uint32_t Le32(const uint8_t* p) {
    return Le16(p) | (Le16(p + 2) << 16);
}

// An icon's picture: 0xAARRGGBB pixels top-down and the AND mask (1: what lies
// beneath shows). With alpha the colour pixels carry it; without, the mask does.
struct Pixels {
    int w = 0;
    int h = 0;
    std::vector<uint32_t> px;
    std::vector<uint8_t> mask;
    // Tells which of the two carries transparency. Both decoders and CreateIconIndirect also fill
    // the mask of an alpha picture, with 1 just where alpha is 0, so code that knows only masks
    // still gets a usable shape.
    bool alpha = false;
};

// Nearest-neighbour scaling, with no blending, so the mask stays strictly 0 or 1 and stays paired
// with its pixel. Callers pass w and h of at least 1, as both are divisors.
Pixels Scaled(const Pixels& in, int w, int h) {
    if (w == in.w && h == in.h) return in;
    Pixels out;
    out.w = w;
    out.h = h;
    out.alpha = in.alpha;
    out.px.resize((size_t)w * (size_t)h);
    out.mask.resize((size_t)w * (size_t)h);
    for (int y = 0; y < h; ++y) {
        // The product is taken in 64 bits and divided last. Going from 16 rows to 32, y = 31 gives
        // 31 * 16 / 32 = 15, the last source row, so the index stays below in.h.
        const int sy = (int)((int64_t)y * in.h / h);
        for (int x = 0; x < w; ++x) {
            const int sx = (int)((int64_t)x * in.w / w);
            out.px[(size_t)y * w + x] = in.px[(size_t)sy * in.w + sx];
            out.mask[(size_t)y * w + x] = in.mask[(size_t)sy * in.w + sx];
        }
    }
    return out;
}

// ---- reading frames -----------------------------------------------------------

bool IsPng(const uint8_t* p, size_t n) {
    static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length is tested first, so a frame shorter than the signature is not read past its end.
    return n >= 8 && std::memcmp(p, kSig, 8) == 0;
}

// Reads in two steps: the first parses the header, so the size can be checked before anything is
// allocated, and the second writes the pixels. Returns false without touching out on failure.
bool DecodePng(const uint8_t* p, size_t n, Pixels& out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, p, n)) return false;
    // With both sides at most 1024 the buffer below is at most 1024 * 1024 * 4 bytes, 4 MiB.
    if (image.width == 0 || image.height == 0 || image.width > (png_uint_32)kMaxSide ||
        image.height > (png_uint_32)kMaxSide) {
        // The begin call left reader state in image. A return before the finish call must release
        // it here.
        png_image_free(&image);
        return false;
    }
    // Bytes in the order B, G, R, A read as one little-endian word give 0xAARRGGBB, the form
    // Pixels holds, so Le32 is the whole conversion.
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> bgra(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bgra.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    out.w = (int)image.width;
    out.h = (int)image.height;
    out.alpha = true;
    out.px.resize((size_t)out.w * out.h);
    out.mask.resize(out.px.size());
    for (size_t i = 0; i < out.px.size(); ++i) {
        out.px[i] = Le32(&bgra[i * 4]);
        // Only fully transparent pixels enter the mask. A pixel with alpha 1 counts as present.
        out.mask[i] = (out.px[i] >> 24) == 0;
    }
    return true;
}

// A DIB frame: BITMAPINFOHEADER with twice the height, colour table, XOR pixels,
// AND mask; rows bottom-up. A frame whose mask is cut off shows opaque.
bool DecodeDib(const uint8_t* p, size_t n, Pixels& out) {
    // All header fields read below lie in the first 40 bytes, so this one test covers them. Longer
    // headers are accepted as long as they fit in the frame.
    if (n < 40) return false;
    const uint32_t headerSize = Le32(p);
    if (headerSize < 40 || headerSize > n) return false;
    const int32_t w = (int32_t)Le32(p + 4);
    const int32_t h2 = (int32_t)Le32(p + 8);
    const uint32_t bits = Le16(p + 14);
    const uint32_t compression = Le32(p + 16);
    const uint32_t used = Le32(p + 32);
    // Both values are signed, so a top-down (negative) height is turned away here too. A height of
    // 64 stands for 32 picture rows and 32 mask rows, hence the halving.
    if (w < 1 || w > kMaxSide || h2 < 2 || h2 / 2 > kMaxSide) return false;
    const int h = h2 / 2;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    uint32_t masks[3] = {0, 0, 0};
    // Kept in 64 bits so that the sums and products checked against n below cannot wrap, whatever
    // sizes the data claims.
    uint64_t at = headerSize;
    if (compression == 3 /* BI_BITFIELDS */) {
        if (bits != 16 && bits != 32) return false;
        // With a plain 40-byte header the three channel masks follow it and take up 12 bytes
        // before the pixels. In a longer header they are at offset 40 inside it, so at must not
        // move.
        if (headerSize == 40) {
            if (at + 12 > n) return false;
            for (int i = 0; i < 3; ++i) masks[i] = Le32(p + at + 4 * i);
            at += 12;
        } else {
            if (headerSize < 52) return false;
            for (int i = 0; i < 3; ++i) masks[i] = Le32(p + 40 + 4 * i);
        }
    } else if (compression != 0 /* BI_RGB */) {
        return false;
    } else if (bits == 16) {
        // Uncompressed 16-bit pixels are 5-5-5: five bits each of red, green and blue, with the
        // top bit unused.
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    std::vector<uint32_t> table;
    if (bits <= 8) {
        const uint32_t most = 1u << bits;
        // A colour count of 0 means the full table, for example 16 entries at 4 bits.
        const uint32_t count = used ? used : most;
        if (count > most || at + 4ull * count > n) return false;
        for (uint32_t i = 0; i < count; ++i) table.push_back(Le32(p + at + 4 * i) & 0xFFFFFF);
        at += 4ull * count;
        // A short table is filled up with black, so a pixel whose index is beyond the given
        // colours still reads inside the vector.
        table.resize(most, 0);
    }
    // Rows are padded to 4 bytes. At 17 pixels of 4 bits, 68 + 31 = 99, 99 / 32 = 3, so 12 bytes;
    // the mask row needs (17 + 31) / 32 = 1 word, 4 bytes.
    const uint64_t xorStride = (((uint64_t)w * bits + 31) / 32) * 4;
    const uint64_t andStride = (((uint64_t)w + 31) / 32) * 4;
    // Missing colour rows make the frame invalid, while a missing mask only clears hasMask. The
    // row pointers into the mask are still computed then, but not read.
    if (at + xorStride * (uint64_t)h > n) return false;
    const bool hasMask = at + xorStride * h + andStride * h <= n;
    const uint8_t* xorBits = p + at;
    const uint8_t* andBits = p + at + xorStride * h;

    // Widens a channel of any bit width to 0..255 with rounding. For the red mask 0x7C00 the shift
    // is 10 and max is 31, so a field of 16 gives (16 * 255 + 15) / 31 = 132 and 31 gives 255. An
    // empty mask yields 0, which also keeps the shift loop finite.
    auto channel = [](uint32_t v, uint32_t m) -> uint32_t {
        if (!m) return 0;
        int shift = 0;
        while (!((m >> shift) & 1)) ++shift;
        const uint32_t max = m >> shift;
        return (uint32_t)(((uint64_t)((v & m) >> shift) * 255 + max / 2) / max);
    };
    out.w = w;
    out.h = h;
    out.px.assign((size_t)w * h, 0);
    out.mask.assign((size_t)w * h, 0);
    bool anyAlpha = false;
    for (int y = 0; y < h; ++y) {
        // The first stored row is the bottom one, so output row 0 is read from stored row h - 1.
        // The mask rows run the same way.
        const uint8_t* row = xorBits + xorStride * (uint64_t)(h - 1 - y);
        const uint8_t* mrow = andBits + andStride * (uint64_t)(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            uint32_t c = 0;
            switch (bits) {
            // The leftmost pixel is in the highest bit: x = 10 is in byte 1, shifted down by 7 - 2
            // = 5. In the 4-bit case the even x takes the high half of the byte.
            case 1: c = table[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 4: c = table[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
            case 8: c = table[row[x]]; break;
            case 16: {
                const uint32_t v = Le16(row + 2 * x);
                c = (channel(v, masks[0]) << 16) | (channel(v, masks[1]) << 8) | channel(v, masks[2]);
                break;
            }
            case 24: c = (uint32_t)row[3 * x] | ((uint32_t)row[3 * x + 1] << 8) | ((uint32_t)row[3 * x + 2] << 16); break;
            case 32: {
                const uint32_t v = Le32(row + 4 * x);
                if (compression == 3)
                    c = (channel(v, masks[0]) << 16) | (channel(v, masks[1]) << 8) | channel(v, masks[2]);
                else
                    c = v;
                // One pixel with a non-zero top byte is enough to treat the whole frame as having
                // alpha. Frames with bit fields are left out, because channel() gives no alpha and
                // their top byte would be 0 in px.
                if ((v >> 24) != 0 && compression != 3) anyAlpha = true;
                break;
            }
            }
            const size_t i = (size_t)y * w + x;
            out.px[i] = c;
            out.mask[i] = hasMask ? (mrow[x >> 3] >> (7 - (x & 7))) & 1 : 0;
        }
    }
    // A 32-bit frame whose alpha is all 0 is an old-style one: its mask counts.
    out.alpha = anyAlpha;
    // Brings both kinds to one form: with alpha, the mask is replaced by one derived from it;
    // without, alpha becomes 0 or 255 from the mask. This has to wait until all pixels are read,
    // since anyAlpha is not settled before.
    for (size_t i = 0; i < out.px.size(); ++i) {
        if (out.alpha)
            out.mask[i] = (out.px[i] >> 24) == 0;
        else
            out.px[i] = (out.px[i] & 0xFFFFFF) | (out.mask[i] ? 0 : 0xFF000000u);
    }
    return true;
}

// Both kinds of frame occur in icon files and in resources, and the directory does not say which,
// so the data itself decides.
bool DecodeFrame(const uint8_t* p, size_t n, Pixels& out) {
    return IsPng(p, n) ? DecodePng(p, n, out) : DecodeDib(p, n, out);
}

// One entry of an icon directory: of a file (offset) or of a resource (an id).
struct Entry {
    int w;
    int h;
    int bits;
    uint32_t bytes;
    // The byte offset of the frame in a file, or the id of the frame's resource. The reader passed
    // to IconFromDirectory must match the kind of directory the entry came from.
    uint32_t where;
    uint32_t hotX;
    uint32_t hotY;
};

// ICONDIR and its entries; a file's entries are 16 bytes with offsets that must lie
// inside it, a resource's 14 with ids. A cursor group of the resources gives width
// and height as 16-bit words (the height counting the mask rows too) and the bits
// per pixel; its hot spots are in the images.
bool ReadDirectory(const uint8_t* p, size_t n, bool file, std::vector<Entry>& out, bool* isIcon) {
    if (n < 6 || Le16(p) != 0) return false;
    const uint32_t type = Le16(p + 2);
    const uint32_t count = Le16(p + 4);
    if ((type != 1 && type != 2) || count == 0) return false;
    const size_t step = file ? 16 : 14;
    // The whole table is checked once, so the reads in the loop need no checks of their own. A
    // file with 3 entries needs 6 + 48 = 54 bytes.
    if (6 + step * count > n) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = p + 6 + step * i;
        Entry entry;
        // Sides are stored in one byte, so 256 does not fit and is written as 0.
        entry.w = e[0] ? e[0] : 256;
        entry.h = e[1] ? e[1] : 256;
        const uint32_t colours = e[2];
        entry.hotX = Le16(e + 4);
        entry.hotY = Le16(e + 6);
        // The same two words hold planes and bits per pixel in an icon entry, but the hot spot in
        // a cursor entry of a file. IconFromDirectory therefore uses hotX and hotY only for
        // cursors.
        entry.bits = type == 1 ? (int)entry.hotY : 0;
        // An icon that leaves its depth at 0 is judged by its colour count: 2 gives 1 bit, 16
        // gives 4, anything else 8.
        if (type == 1 && entry.bits == 0) entry.bits = colours == 2 ? 1 : colours == 16 ? 4 : 8;
        if (!file && type == 2) {
            entry.w = Le16(e) ? (int)Le16(e) : 256;
            // A stored height of 64 means a 32-pixel cursor. A value of 0 or 1 halves to 0 and is
            // taken as 256.
            entry.h = Le16(e + 2) / 2 ? (int)(Le16(e + 2) / 2) : 256;
            entry.bits = (int)Le16(e + 6);
            entry.hotX = entry.hotY = 0;
        }
        entry.bytes = Le32(e + 8);
        entry.where = file ? Le32(e + 12) : Le16(e + 12);
        // Written as a subtraction after the first test, so that offset plus length cannot
        // overflow. One bad entry rejects the whole file, and readers can then use where and bytes
        // unchecked.
        if (file && (entry.where > n || entry.bytes > n - entry.where)) return false;
        out.push_back(entry);
    }
    if (isIcon) *isIcon = type == 1;
    return true;
}

// The nearest frame: least distance, then the larger, then the most colours.
size_t Choose(const std::vector<Entry>& entries, int cx, int cy) {
    size_t best = 0;
    auto score = [&](const Entry& e) {
        const int d = std::abs(e.w - cx) + std::abs(e.h - cy);
        // Tuples compare from left to right. Asked for 32, frames of 16 and 48 are both 32 away
        // (16 + 16), and the 48 wins because 16 < 32 scores 1. Depth is negated so that more bits
        // sort first.
        return std::make_tuple(d, e.w < cx ? 1 : 0, -e.bits);
    };
    for (size_t i = 1; i < entries.size(); ++i)
        if (score(entries[i]) < score(entries[best])) best = i;
    return best;
}

// ---- icons --------------------------------------------------------------------

struct IconObj {
    Pixels pixels;
    bool isIcon = true;
    DWORD hotX = 0;
    DWORD hotY = 0;
    // Set under Icons::mu by LoadImageW for a handle it keeps in its cache. DestroyIcon then
    // leaves the icon alone, so later lookups can go on giving out the same handle.
    bool shared = false;
};

// Handles: a 12-bit generation and a 16-bit slot under a mark of their own, away
// from the window layer's system icon and cursor marks.
constexpr uintptr_t kIconMark = 0x50000000u;
constexpr uintptr_t kSystemIconMark = 0x7E000000u;

// An empty obj means the slot is free. The generation outlives the object, which is how a handle
// to a destroyed icon is told from one to a later icon in the same slot.
struct Slot {
    std::shared_ptr<IconObj> obj;
    uint16_t gen = 0;
};

// The process-wide icon table; mu guards every member. The mutex is not recursive, so AddIcon,
// FindIcon and DestroyIcon must not be called with it held.
struct Icons {
    std::mutex mu;
    // Slot 0 is a filler that is not handed out; FindIcon and DestroyIcon reject index 0.
    std::vector<Slot> slots{Slot{}};
    std::vector<uint32_t> free;
    int count = 0;
    // Images loaded with LR_SHARED, by module, name, type and size asked. A name given as a number
    // is stored as '#' and that number as one character.
    std::map<std::tuple<void*, std::u16string, UINT, int, int>, HANDLE> shared;
};
Icons& I() {
    // Allocated once and not freed, so the table is still there for code that runs while static
    // objects are being destroyed.
    static auto* i = new Icons;
    return *i;
}

HICON AddIcon(std::shared_ptr<IconObj> obj) {
    Icons& t = I();
    std::lock_guard<std::mutex> lock(t.mu);
    uint32_t index;
    if (!t.free.empty()) {
        // Freed slots are reused oldest first, which spreads the reuse and makes a generation take
        // longer to come round again.
        index = t.free.front();
        t.free.erase(t.free.begin());
    } else if (t.slots.size() < 0x10000) {
        index = (uint32_t)t.slots.size();
        t.slots.push_back(Slot{});
    } else {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Slot& s = t.slots[index];
    // Runs from 1 to 0xFFF and back to 1, to stay within the 12 bits the handle has for it. The
    // first icon gets slot 1 and generation 1, so its handle is 0x50010001.
    s.gen = (uint16_t)(s.gen >= 0xFFF ? 1 : s.gen + 1);
    s.obj = std::move(obj);
    ++t.count;
    return (HICON)(kIconMark | ((uintptr_t)s.gen << 16) | index);
}

// Returns shared ownership, so the caller can go on using the pixels after the lock is gone, even
// if another thread destroys the icon meanwhile. The result is null for a foreign or stale handle,
// and for system icons, which have no slot here.
std::shared_ptr<IconObj> FindIcon(HICON h) {
    const uintptr_t v = (uintptr_t)h;
    if ((v & 0xF0000000u) != kIconMark) return nullptr;
    const uint32_t index = v & 0xFFFF;
    const uint32_t gen = (v >> 16) & 0xFFF;
    Icons& t = I();
    std::lock_guard<std::mutex> lock(t.mu);
    // A destroyed icon whose slot is not yet reused still matches its generation; the empty obj
    // returned below makes that null as well.
    if (index == 0 || index >= t.slots.size() || t.slots[index].gen != gen) return nullptr;
    return t.slots[index].obj;
}

bool IsSystemIcon(HICON h) {
    // System icons carry just an id in the low 16 bits and own no pixels here. Functions that
    // accept them must test for this before FindIcon, which would report them as invalid.
    return ((uintptr_t)h & ~(uintptr_t)0xFFFF) == kSystemIconMark;
}

HICON MakeIcon(Pixels px, bool isIcon, DWORD hotX, DWORD hotY) {
    auto obj = std::make_shared<IconObj>();
    obj->pixels = std::move(px);
    obj->isIcon = isIcon;
    obj->hotX = hotX;
    obj->hotY = hotY;
    return AddIcon(std::move(obj));
}

int SystemSize(bool cursor, bool vertical) {
    return GetSystemMetrics(cursor ? (vertical ? SM_CYCURSOR : SM_CXCURSOR)
                                   : (vertical ? SM_CYICON : SM_CXICON));
}

// The frame of a directory for the size asked (0: the system's icon size for the
// choice), decoded by read, scaled to the size asked (0: the frame's own, or the
// system's with LR_DEFAULTSIZE).
template <class ReadFrame>
HICON IconFromDirectory(const std::vector<Entry>& entries, bool isIcon, int cx, int cy, UINT flags,
                        ReadFrame read) {
    // These sizes steer the choice even where the result keeps the frame's own size. With 0 asked,
    // no LR_DEFAULTSIZE and a system size of 32, frames of 16 and 256 lead to the 16, returned as
    // 16 by 16.
    const int wantX = cx ? cx : SystemSize(!isIcon, false);
    const int wantY = cy ? cy : SystemSize(!isIcon, true);
    const Entry& e = entries[Choose(entries, wantX, wantY)];
    Pixels px;
    // A cursor file has its hot spot in the directory, so it is the starting value. A resource
    // reader overwrites it with the one stored in front of the image.
    DWORD hotX = isIcon ? 0 : e.hotX, hotY = isIcon ? 0 : e.hotY;
    if (!read(e, px, &hotX, &hotY)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    const bool defaults = (flags & LR_DEFAULTSIZE) != 0;
    const int w = cx ? cx : defaults ? wantX : px.w;
    const int h = cy ? cy : defaults ? wantY : px.h;
    // Checked after decoding because w and h may come from the frame. It bounds what Scaled
    // allocates and keeps its divisors above 0.
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return MakeIcon(Scaled(px, w, h), isIcon, hotX, hotY);
}

HICON IconFromFile(const uint8_t* p, size_t n, int cx, int cy, UINT flags) {
    std::vector<Entry> entries;
    bool isIcon = true;
    if (!p || !ReadDirectory(p, n, true, entries, &isIcon)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return IconFromDirectory(entries, isIcon, cx, cy, flags,
                             [&](const Entry& e, Pixels& px, DWORD*, DWORD*) {
                                 // The range was checked against n by ReadDirectory. The hot spot
                                 // parameters are left alone, since the directory entry has
                                 // already supplied them.
                                 return DecodeFrame(p + e.where, e.bytes, px);
                             });
}

// ---- resources ----------------------------------------------------------------

bool ResourceBytes(HINSTANCE module, LPCWSTR name, LPCWSTR type, const uint8_t** data, size_t* size) {
    DWORD n = 0;
    *data = (const uint8_t*)xeport::ResourceBytes(module, name, type, &n);
    *size = n;
    return *data != nullptr;
}

HICON IconFromResource(HINSTANCE module, LPCWSTR name, bool isIcon, int cx, int cy, UINT flags) {
    const uint8_t* dir;
    size_t size;
    if (!ResourceBytes(module, name, isIcon ? RT_GROUP_ICON : RT_GROUP_CURSOR, &dir, &size))
        return nullptr;
    std::vector<Entry> entries;
    bool dirIcon = true;
    if (!ReadDirectory(dir, size, false, entries, &dirIcon)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return IconFromDirectory(entries, isIcon, cx, cy, flags,
                             [&](const Entry& e, Pixels& px, DWORD* hotX, DWORD* hotY) {
                                 const uint8_t* bits;
                                 size_t n;
                                 // In a resource directory where is an id, so each frame is a
                                 // second lookup in the same module, under the type for single
                                 // images.
                                 if (!ResourceBytes(module, MAKEINTRESOURCEW(e.where),
                                                    isIcon ? RT_ICON : RT_CURSOR, &bits, &n))
                                     return false;
                                 // A cursor image starts with its hot spot, two 16-bit words, and
                                 // the frame follows. Without skipping those 4 bytes the decoder
                                 // would take them for the header.
                                 if (!isIcon) {
                                     if (n < 4) return false;
                                     *hotX = Le16(bits);
                                     *hotY = Le16(bits + 2);
                                     bits += 4;
                                     n -= 4;
                                 }
                                 return DecodeFrame(bits, n, px);
                             });
}

bool ReadFileBytes(LPCWSTR path, std::vector<uint8_t>& out) {
    // A numeric id in place of a name is not a pointer to text and must not be read as one.
    if (!path || IS_INTRESOURCE(path)) return false;
    std::ifstream in(xeport::Utf16ToUtf8(path), std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // Turns away empty files, a failed tellg (-1) and files above 16 MiB before the buffer is
    // sized.
    if (size <= 0 || (uint64_t)size > kMaxFile) return false;
    in.seekg(0);
    out.resize((size_t)size);
    return (bool)in.read((char*)out.data(), size);
}

// ---- bitmaps ------------------------------------------------------------------

HBITMAP Section32(int w, int h, uint32_t** bits) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // The negative height makes the section top-down, so bits[y * w + x] is pixel (x, y), the same
    // layout as Pixels. The pixel memory belongs to the bitmap and goes with it.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* p = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    *bits = (uint32_t*)p;
    return b;
}

// A stretched copy of a bitmap: a DIB section or a bitmap like the screen's.
HBITMAP CopyBitmap(HBITMAP source, int cx, int cy, bool dibSection) {
    BITMAP bm{};
    if (!GetObjectW(source, sizeof bm, &bm)) return nullptr;
    const int w = cx ? cx : bm.bmWidth;
    const int h = cy ? cy : bm.bmHeight;
    if (w <= 0 || h <= 0) return nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP out;
    if (dibSection) {
        uint32_t* bits;
        out = Section32(w, h, &bits);
    } else {
        out = CreateCompatibleBitmap(screen, w, h);
    }
    HDC from = CreateCompatibleDC(screen);
    HDC to = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (out) {
        HGDIOBJ oldFrom = SelectObject(from, source);
        HGDIOBJ oldTo = SelectObject(to, out);
        SetStretchBltMode(to, COLORONCOLOR);
        StretchBlt(to, 0, 0, w, h, from, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
        // Both bitmaps are taken out of the device contexts before these are deleted, so that the
        // source can be selected elsewhere again and the copy is free for the caller.
        SelectObject(from, oldFrom);
        SelectObject(to, oldTo);
    }
    DeleteDC(from);
    DeleteDC(to);
    return out;
}

// What LoadImageW gives of a decoded DIB section: itself, or a copy at the size and
// of the kind asked.
HBITMAP LoadedBitmap(HBITMAP section, int cx, int cy, UINT flags) {
    if (!section) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    if ((flags & LR_CREATEDIBSECTION) && !cx && !cy) return section;
    HBITMAP out = CopyBitmap(section, cx, cy, (flags & LR_CREATEDIBSECTION) != 0);
    DeleteObject(section);
    return out;
}

// A monochrome bitmap of the mask (1 bits: transparent), rows on 16-bit bounds.
HBITMAP MaskBitmap(const Pixels& px) {
    // At 17 pixels wide, (17 + 15) / 16 = 2 words, so 4 bytes a row. Pixel x = 9 is then byte 1,
    // bit 0x80 >> 1 = 0x40.
    const int stride = ((px.w + 15) / 16) * 2;
    std::vector<uint8_t> rows((size_t)stride * px.h, 0);
    for (int y = 0; y < px.h; ++y)
        for (int x = 0; x < px.w; ++x)
            if (px.mask[(size_t)y * px.w + x]) rows[(size_t)y * stride + x / 8] |= (uint8_t)(0x80 >> (x % 8));
    return CreateBitmap(px.w, px.h, 1, 1, rows.data());
}

// The pixels of a bitmap as 0x00RRGGBB top-down, and its alpha when it is a 32-bit
// DIB section that has one.
bool ReadBitmap(HBITMAP b, int* w, int* h, std::vector<uint32_t>& px, bool* alpha) {
    BITMAP bm{};
    if (!b || !GetObjectW(b, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return false;
    *w = bm.bmWidth;
    *h = bm.bmHeight;
    px.assign((size_t)bm.bmWidth * bm.bmHeight, 0);
    *alpha = false;
    DIBSECTION ds{};
    // A section with plain 32-bit pixels is read directly from its memory, because that keeps the
    // top byte. The GDI route further down clears it and so reports no alpha.
    if (bm.bmBitsPixel == 32 && GetObjectW(b, sizeof ds, &ds) == (int)sizeof ds && ds.dsBm.bmBits &&
        ds.dsBmih.biCompression == BI_RGB) {
        const bool topDown = ds.dsBmih.biHeight < 0;
        for (int y = 0; y < *h; ++y) {
            const uint8_t* row = (const uint8_t*)ds.dsBm.bmBits +
                                 (size_t)(topDown ? y : *h - 1 - y) * ds.dsBm.bmWidthBytes;
            std::memcpy(&px[(size_t)y * *w], row, (size_t)*w * 4);
        }
        // The top byte stays in px on this path even when alpha ends up false, so the caller has
        // to mask it off before using the colours.
        for (uint32_t v : px) *alpha = *alpha || (v >> 24) != 0;
        return true;
    }
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = *w;
    bi.bmiHeader.biHeight = -*h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    HDC screen = GetDC(nullptr);
    const int lines = GetDIBits(screen, b, 0, (UINT)*h, px.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    for (uint32_t& v : px) v &= 0xFFFFFF;
    // Fewer lines than asked means part of px was not filled, which counts as failure.
    return lines == *h;
}

// ---- the shell's own icons ----------------------------------------------------

// Icon 29 of the shell is the arrow laid over the icons of shortcuts: a white box
// with a black frame in the lower left corner and a black arrow pointing up and to
// the right out of its lower left.
Pixels ShortcutArrow(int size) {
    Pixels px;
    px.w = px.h = size;
    px.alpha = true;
    px.px.assign((size_t)size * size, 0);
    // Starts fully transparent; put() makes single pixels opaque in both the colour and the mask,
    // so the two agree.
    px.mask.assign(px.px.size(), 1);
    const int box = size / 2;
    const int top = size - box;
    auto put = [&](int x, int y, uint32_t c) {
        if (x < 0 || y < 0 || x >= size || y >= size) return;
        px.px[(size_t)y * size + x] = c | 0xFF000000u;
        px.mask[(size_t)y * size + x] = 0;
    };
    for (int y = top; y < size; ++y)
        for (int x = 0; x < box; ++x) {
            const bool edge = x == 0 || y == top || x == box - 1 || y == size - 1;
            put(x, y, edge ? 0x000000 : 0xFFFFFF);
        }
    // At size 32 the box is 16 wide and starts at row 16, and the inset is 4. The shaft then runs
    // from (4, 27) up to (11, 20), and the head is drawn 4 pixels along each side from there.
    const int inset = size / 8;
    const int x0 = inset, y1 = size - 1 - inset;
    const int x1 = box - 1 - inset, y0 = top + inset;
    for (int i = 0; i <= x1 - x0; ++i) {
        put(x0 + i, y1 - i, 0);
        // A second pixel to the right on each row thickens the diagonal.
        put(x0 + i + 1, y1 - i, 0);
    }
    for (int i = 0; i <= (x1 - x0) / 2; ++i) {
        put(x1 - i, y0, 0); // the head: along the top and down the right
        put(x1, y0 + i, 0);
    }
    return px;
}

// Compares only the last part of the path, with ASCII letters lowered, so
// C:\\Windows\\System32\\SHELL32.DLL and a bare shell32 both match. The file itself is not opened.
bool IsShell32(LPCWSTR file) {
    if (!file) return false;
    std::u16string f(file);
    const size_t cut = f.find_last_of(u"/\\");
    if (cut != std::u16string::npos) f = f.substr(cut + 1);
    for (char16_t& c : f)
        if (c >= u'A' && c <= u'Z') c = (char16_t)(c + 32);
    return f == u"shell32.dll" || f == u"shell32";
}

// False means nothing was drawn and the caller must take the general route; ok is set only when
// this returns true. A picture without a full mask cannot use it.
bool DrawMaskedInPlace(HDC dc, int x, int y, const Pixels& src, BOOL* ok) {
    if (src.mask.size() != src.px.size()) return false;
    return xeport::gdi::DrawPictureInPlace(dc, x, y, src.w, src.h, src.px.data(), src.mask.data(), ok);
}

} // namespace

namespace xeport::gdi {

// Writes a masked picture straight into the target's pixels, with no work bitmap. The return value
// says whether the target was suited to that, while ok carries the result of the drawing. All
// refusals come before the log and the first pixel, so a caller can fall back without drawing
// twice.
bool DrawPictureInPlace(HDC dc, int x, int y, int w, int h, const uint32_t* px, const uint8_t* keep,
                        BOOL* ok) {
    if (w <= 0 || h <= 0 || !px || !keep) return false;
    Guard g(Mutex());
    DcState* d = Dc(dc);
    if (!d || (d->target != Target::Window && d->target != Target::Memory)) return false;
    // Within this namespace Pixels is a function giving the store behind a device context, not the
    // picture struct above.
    const PixelStore* target = Pixels(d);
    if (!target || !target->Direct32()) return false;
    // Logged in the form of a plain BitBlt of the same rectangle.
    if (d->log) {
        const std::string size = std::to_string(w) + " " + std::to_string(h);
        Log(d, "BitBlt " + std::to_string(x) + " " + std::to_string(y) + " " + size + " 0 0 " + size +
                   " SRCCOPY");
    }
    *ok = ForCanvases(d, [&](Canvas& cv) {
        // The canvas offset turns the caller's coordinates into those of the pixel store. The
        // rectangle is then cut to the clip's bounds, and an empty rest leaves this canvas
        // untouched.
        const RECT dest{x + cv.off.x, y + cv.off.y, x + cv.off.x + w, y + cv.off.y + h};
        const RECT cb = cv.clip->Bounds();
        const RECT vis{std::max(dest.left, cb.left), std::max(dest.top, cb.top),
                       std::min(dest.right, cb.right), std::min(dest.bottom, cb.bottom)};
        if (vis.right <= vis.left || vis.bottom <= vis.top) return;
        const std::vector<Span>& spans = cv.clip->Spans();
        for (LONG ty = vis.top; ty < vis.bottom; ++ty) {
            const Rgn::Band* band = cv.clip->BandAt(ty);
            if (!band) continue;
            // Shifted by dest.left so that source and mask can be indexed with the target column.
            // With w = 32 and dest.left = 10, the third row gives 64 - 10 = 54, and tx = 10 lands
            // on 64, that row's first pixel.
            const ptrdiff_t row = (ptrdiff_t)(ty - dest.top) * w - dest.left;
            const uint32_t* sp = px + row;
            const uint8_t* mp = keep + row;
            uint32_t* out = (uint32_t*)cv.ps->Row(ty);
            for (uint32_t k = 0; k < band->count; ++k) {
                const Span& span = spans[band->first + k];
                const LONG a = std::max(span.x0, vis.left), e = std::min(span.x1, vis.right);
                for (LONG tx = a; tx < e; ++tx) {
                    // All ones where the mask is set and 0 elsewhere, so the next line picks the
                    // old or the new pixel without a branch. The top byte is cleared in either
                    // case.
                    const uint32_t kept = 0u - (uint32_t)(mp[tx] != 0);
                    out[tx] = ((out[tx] & kept) | (sp[tx] & ~kept)) & 0xFFFFFFu;
                }
            }
        }
        Touch(cv, vis);
    });
    return true;
}

} // namespace xeport::gdi

// ---- icons --------------------------------------------------------------------

HICON CreateIconIndirect(PICONINFO info) {
    if (!info || !info->hbmMask) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int mw, mh;
    std::vector<uint32_t> mask;
    bool unused;
    if (!ReadBitmap(info->hbmMask, &mw, &mh, mask, &unused)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Pixels px;
    if (info->hbmColor) {
        // The mask may be taller than the colour bitmap, and its extra rows are ignored. It must
        // have the same width, because both are indexed with the same i below.
        if (!ReadBitmap(info->hbmColor, &px.w, &px.h, px.px, &px.alpha) || px.w != mw || px.h > mh) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        px.mask.resize(px.px.size());
        for (size_t i = 0; i < px.px.size(); ++i) px.mask[i] = (mask[i] & 0xFFFFFF) != 0;
    } else {
        // A monochrome icon: the AND mask above the XOR image.
        if (mh < 2) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        px.w = mw;
        px.h = mh / 2;
        px.px.resize((size_t)px.w * px.h);
        px.mask.resize(px.px.size());
        for (size_t i = 0; i < px.px.size(); ++i) {
            px.mask[i] = (mask[i] & 0xFFFFFF) != 0;
            // The XOR image starts right after the mask rows: in a 32 by 64 bitmap, pixel i of the
            // icon has its colour at i + 1024.
            px.px[i] = mask[i + px.px.size()] & 0xFFFFFF;
        }
    }
    // Same rule as in DecodeDib: if the colour bitmap has alpha, it replaces the mask the caller
    // gave.
    for (size_t i = 0; i < px.px.size(); ++i) {
        if (px.alpha)
            px.mask[i] = (px.px[i] >> 24) == 0;
        else
            px.px[i] = (px.px[i] & 0xFFFFFF) | (px.mask[i] ? 0 : 0xFF000000u);
    }
    return MakeIcon(std::move(px), info->fIcon != 0, info->xHotspot, info->yHotspot);
}

// Creates two new bitmaps on each call, which the caller has to delete. The icon keeps its own
// pixels, so changing them has no effect on it.
BOOL GetIconInfo(HICON icon, PICONINFO info) {
    std::shared_ptr<IconObj> obj = FindIcon(icon);
    if (!obj || !info) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    const Pixels& px = obj->pixels;
    uint32_t* bits = nullptr;
    HBITMAP color = Section32(px.w, px.h, &bits);
    if (!color) return FALSE;
    for (size_t i = 0; i < px.px.size(); ++i)
        bits[i] = px.alpha ? px.px[i] : (px.mask[i] ? 0 : px.px[i] & 0xFFFFFF);
    info->fIcon = obj->isIcon;
    // An icon reports its centre whatever was stored for it; only a cursor gives back its own hot
    // spot.
    info->xHotspot = obj->isIcon ? (DWORD)px.w / 2 : obj->hotX;
    info->yHotspot = obj->isIcon ? (DWORD)px.h / 2 : obj->hotY;
    info->hbmColor = color;
    info->hbmMask = MaskBitmap(px);
    return TRUE;
}

HICON CopyIcon(HICON icon) {
    if (IsSystemIcon(icon)) return icon;
    std::shared_ptr<IconObj> obj = FindIcon(icon);
    if (!obj) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return nullptr;
    }
    // The copy is a new object that is not shared, so it can be destroyed even when the original
    // came from LR_SHARED.
    return MakeIcon(obj->pixels, obj->isIcon, obj->hotX, obj->hotY);
}

BOOL DestroyIcon(HICON icon) {
    if (IsSystemIcon(icon)) return TRUE;
    const uintptr_t v = (uintptr_t)icon;
    Icons& t = I();
    std::lock_guard<std::mutex> lock(t.mu);
    const uint32_t index = v & 0xFFFF;
    // Repeats the checks of FindIcon instead of calling it, as that takes the same lock. The test
    // of obj catches a second destroy before the slot is reused, which would otherwise put the
    // slot on the free list twice.
    if ((v & 0xF0000000u) != kIconMark || index == 0 || index >= t.slots.size() ||
        t.slots[index].gen != ((v >> 16) & 0xFFF) || !t.slots[index].obj) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    Slot& s = t.slots[index];
    if (s.obj->shared) return TRUE;
    // Drops only the table's reference; a drawing in progress holds its own. The generation is
    // left as it is and moves on in AddIcon.
    s.obj.reset();
    t.free.push_back((uint32_t)(v & 0xFFFF));
    --t.count;
    return TRUE;
}

HICON CreateIconFromResourceEx(const BYTE* bits, DWORD size, BOOL icon, DWORD, int cx, int cy,
                               UINT flags) {
    if (!bits) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DWORD hotX = 0, hotY = 0;
    // Cursor data begins with its hot spot in two words, as in IconFromResource, so the frame
    // starts 4 bytes on.
    if (!icon) {
        if (size < 4) {
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
        hotX = Le16(bits);
        hotY = Le16(bits + 2);
        bits += 4;
        size -= 4;
    }
    Pixels px;
    if (!DecodeFrame(bits, size, px)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    const bool defaults = (flags & LR_DEFAULTSIZE) != 0;
    const int w = cx ? cx : defaults ? SystemSize(!icon, false) : px.w;
    const int h = cy ? cy : defaults ? SystemSize(!icon, true) : px.h;
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return MakeIcon(Scaled(px, w, h), icon != 0, hotX, hotY);
}

int LookupIconIdFromDirectoryEx(const BYTE* dir, BOOL icon, int cx, int cy, UINT) {
    if (!dir) return 0;
    // The directory comes from a resource, which holds all its entries.
    const size_t size = 6 + 14 * (size_t)Le16(dir + 4);
    std::vector<Entry> entries;
    bool isIcon = true;
    if (!ReadDirectory(dir, size, false, entries, &isIcon) || isIcon != (icon != 0)) return 0;
    const int wantX = cx ? cx : SystemSize(!icon, false);
    const int wantY = cy ? cy : SystemSize(!icon, true);
    // The id of the image to load, or 0 from the returns above when the directory is invalid or of
    // the other kind.
    return (int)entries[Choose(entries, wantX, wantY)].where;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH brush, UINT flags) {
    if (IsSystemIcon(icon)) return TRUE;
    std::shared_ptr<IconObj> obj = FindIcon(icon);
    if (!obj || !dc) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    const Pixels& src = obj->pixels;
    const bool defaults = (flags & DI_DEFAULTSIZE) != 0;
    const int w = cx ? cx : defaults ? SystemSize(!obj->isIcon, false) : src.w;
    const int h = cy ? cy : defaults ? SystemSize(!obj->isIcon, true) : src.h;
    if (w <= 0 || h <= 0 || w > 4 * kMaxSide || h > 4 * kMaxSide) return FALSE;
    // Neither the mask nor the image bit set means a normal drawing.
    if (!(flags & DI_NORMAL)) flags |= DI_NORMAL;
    // Pictures with alpha need blending, a brush replaces the background, and another size needs
    // scaling, so only the remaining case can go straight to the target.
    if ((flags & DI_NORMAL) == DI_NORMAL && !src.alpha && !brush && w == src.w && h == src.h) {
        BOOL drawn = FALSE;
        if (DrawMaskedInPlace(dc, x, y, src, &drawn)) return drawn;
    }
    // The picture is made on a copy of what lies beneath (or of the brush) and put
    // back in one transfer.
    uint32_t* bits = nullptr;
    HBITMAP work = Section32(w, h, &bits);
    if (!work) return FALSE;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, work);
    // Only a normal drawing with some pixel left clear or blended shows what lay
    // beneath; any other covers the whole rectangle.
    const bool beneath = (flags & DI_NORMAL) == DI_NORMAL &&
                         (src.alpha || std::any_of(src.mask.begin(), src.mask.end(), [](uint8_t m) { return m != 0; }));
    // The brush stands in for the screen: clear pixels show the brush, not what was there before.
    // If nothing shows through, both fills are skipped, since each pixel of the work bitmap is
    // overwritten.
    if (beneath && brush) {
        RECT r{0, 0, w, h};
        FillRect(mem, &r, brush);
    } else if (beneath) {
        BitBlt(mem, 0, 0, w, h, dc, x, y, SRCCOPY);
    }
    // Drawing calls may still be queued, and the loops below read and write the section's memory
    // directly.
    GdiFlush();
    // Each destination column stands for the same source column on every row.
    std::vector<int> cols((size_t)w);
    for (int dx = 0; dx < w; ++dx) cols[(size_t)dx] = (int)((int64_t)dx * src.w / w);
    // One pass per kind of drawing, each pixel given by its source pixel s, its mask
    // bit m (set where the screen stays) and what lies beneath d.
    const std::vector<uint8_t> noMask(src.mask.empty() ? (size_t)src.w : 0, 0);
    auto each = [&](auto&& pixel) {
        for (int dy = 0; dy < h; ++dy) {
            const size_t row = (size_t)((int64_t)dy * src.h / h) * src.w;
            const uint32_t* sp = src.px.data() + row;
            const uint8_t* mp = src.mask.empty() ? noMask.data() : src.mask.data() + row;
            uint32_t* dp = bits + (size_t)dy * w;
            if (w == src.w) {
                // Drawn at its own width: straight along the row.
                for (int dx = 0; dx < w; ++dx) dp[dx] = pixel(sp[dx], mp[dx], dp[dx]);
                continue;
            }
            for (int dx = 0; dx < w; ++dx) {
                const int sx = cols[(size_t)dx];
                dp[dx] = pixel(sp[sx], mp[sx], dp[dx]);
            }
        }
    };
    if ((flags & DI_NORMAL) == DI_NORMAL && src.alpha) {
        each([](uint32_t s, uint8_t, uint32_t d) {
            const uint32_t a = s >> 24;
            uint32_t out = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t sc = (s >> shift) & 0xFF, dc8 = (d >> shift) & 0xFF;
                // Blends each channel with rounding to the nearest. White at alpha 128 over black
                // gives (255 * 128 + 127) / 255 = 128. Alpha 0 leaves d exactly and alpha 255
                // gives s exactly.
                out |= ((sc * a + dc8 * (255 - a) + 127) / 255) << shift;
            }
            return out;
        });
    } else if ((flags & DI_NORMAL) == DI_NORMAL) {
        each([](uint32_t s, uint8_t m, uint32_t d) {
            const uint32_t keep = 0u - (uint32_t)(m != 0); // without a branch per pixel
            return ((d & keep) | (s & ~keep)) & 0xFFFFFFu;
        });
    } else if (flags & DI_IMAGE) {
        const bool alpha = src.alpha;
        // The image alone: masked pixels come out black, but with alpha the colours are taken as
        // they are, with no blending.
        each([alpha](uint32_t s, uint8_t m, uint32_t) { return (alpha || !m ? s : 0) & 0xFFFFFFu; });
    } else {
        // The mask alone, as white where the screen would stay and black where the picture is.
        each([](uint32_t, uint8_t m, uint32_t) { return m ? 0xFFFFFFu : 0u; });
    }
    const BOOL ok = BitBlt(dc, x, y, w, h, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(work);
    return ok;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    // Size 0 with DI_DEFAULTSIZE draws at the system's icon or cursor size, not at the size of the
    // frame.
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_COMPAT | DI_DEFAULTSIZE);
}

// ---- loading ------------------------------------------------------------------

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
    if (!name || (type != IMAGE_BITMAP && type != IMAGE_ICON && type != IMAGE_CURSOR) || cx < 0 ||
        cy < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (flags & LR_LOADFROMFILE) {
        std::vector<uint8_t> bytes;
        if (!ReadFileBytes(name, bytes)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        if (type == IMAGE_BITMAP) {
            // The file's pixels stand where its header puts them, whatever follows.
            if (xeport::ImageFileKind(bytes.data(), bytes.size()) != 3) {
                SetLastError(ERROR_INVALID_DATA);
                return nullptr;
            }
            // LoadedBitmap takes over the decoded bitmap, and also reports the error if decoding
            // gave none.
            return LoadedBitmap(xeport::DecodeImageFile(bytes.data(), bytes.size()), cx, cy, flags);
        }
        return IconFromFile(bytes.data(), bytes.size(), cx, cy, flags);
    }
    // A number without a module names one of the system's own images. Bitmaps, and names given as
    // text, go on to the resource lookup.
    if (!instance && IS_INTRESOURCE(name)) {
        if (type == IMAGE_ICON) return LoadIconW(nullptr, name);
        if (type == IMAGE_CURSOR) return LoadCursorW(nullptr, name);
    }
    // The size asked is part of the key, so the same icon at 16 and at 32 has two entries. The
    // flags are not part of it.
    std::tuple<void*, std::u16string, UINT, int, int> key{
        (void*)instance,
        IS_INTRESOURCE(name) ? u"#" + std::u16string(1, (char16_t)(ULONG_PTR)name) : std::u16string(name),
        type, cx, cy};
    if (flags & LR_SHARED) {
        Icons& t = I();
        // Held only for the lookup. Loading below ends in AddIcon, which takes the same mutex, so
        // holding on to it would deadlock.
        std::lock_guard<std::mutex> lock(t.mu);
        auto it = t.shared.find(key);
        if (it != t.shared.end()) return it->second;
    }
    HANDLE made = nullptr;
    if (type == IMAGE_BITMAP) {
        const uint8_t* dib;
        size_t n;
        if (!ResourceBytes(instance, name, RT_BITMAP, &dib, &n)) return nullptr;
        made = LoadedBitmap(xeport::CreateBitmapFromPackedDib(dib, n), cx, cy, flags);
    } else {
        made = IconFromResource(instance, name, type == IMAGE_ICON, cx, cy, flags);
    }
    if (made && (flags & LR_SHARED)) {
        Icons& t = I();
        std::lock_guard<std::mutex> lock(t.mu);
        // The low 16 bits of an icon handle are its slot. Bitmap handles do not come from this
        // table, so they must not be used as an index here.
        if (type != IMAGE_BITMAP) t.slots[(uintptr_t)made & 0xFFFF].obj->shared = true;
        t.shared[key] = made;
    }
    return made;
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
    return (HBITMAP)LoadImageW(instance, name, IMAGE_BITMAP, 0, 0, 0);
}

HANDLE CopyImage(HANDLE image, UINT type, int cx, int cy, UINT flags) {
    if (cx < 0 || cy < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (type == IMAGE_BITMAP) {
        BITMAP bm{};
        if (!image || !GetObjectW(image, sizeof bm, &bm)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // A size of 0 counts as a match. The original is handed back here before LR_COPYDELETEORG
        // is looked at, so it is not deleted under the caller.
        if ((flags & LR_COPYRETURNORG) && (!cx || cx == bm.bmWidth) && (!cy || cy == bm.bmHeight))
            return image;
        HBITMAP out = CopyBitmap((HBITMAP)image, cx, cy, (flags & LR_CREATEDIBSECTION) != 0);
        // The original goes only once the copy exists, so a failure leaves the caller with what it
        // had.
        if (out && (flags & LR_COPYDELETEORG)) DeleteObject(image);
        return out;
    }
    if (type != IMAGE_ICON && type != IMAGE_CURSOR) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (IsSystemIcon((HICON)image)) return image;
    std::shared_ptr<IconObj> obj = FindIcon((HICON)image);
    if (!obj) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return nullptr;
    }
    const int w = cx ? cx : obj->pixels.w;
    const int h = cy ? cy : obj->pixels.h;
    if (w > kMaxSide || h > kMaxSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if ((flags & LR_COPYRETURNORG) && w == obj->pixels.w && h == obj->pixels.h) return image;
    HICON out = MakeIcon(Scaled(obj->pixels, w, h), obj->isIcon, obj->hotX, obj->hotY);
    // DestroyIcon leaves a shared original in place, so with LR_COPYDELETEORG such an icon
    // outlives the copy.
    if (out && (flags & LR_COPYDELETEORG)) DestroyIcon((HICON)image);
    return out;
}

UINT ExtractIconExW(LPCWSTR file, int index, HICON* large, HICON* small, UINT count) {
    if (!file) return 0;
    const int bigX = GetSystemMetrics(SM_CXICON), bigY = GetSystemMetrics(SM_CYICON);
    const int smallX = GetSystemMetrics(SM_CXSMICON), smallY = GetSystemMetrics(SM_CYSMICON);
    // An index of -1 asks for the number of icons only when both arrays are null; otherwise it
    // means the resource with id 1.
    const bool countOnly = index == -1 && !large && !small;
    UINT done = 0;
    // Stores a pair at position i, or destroys the icon whose array the caller did not pass, since
    // nobody would hold its handle. Counts pairs, not single icons.
    auto give = [&](UINT i, HICON bigIcon, HICON smallIcon) {
        if (large) large[i] = bigIcon;
        else if (bigIcon) DestroyIcon(bigIcon);
        if (small) small[i] = smallIcon;
        else if (smallIcon) DestroyIcon(smallIcon);
        ++done;
    };
    if (IsShell32(file)) {
        // The shell's own icons: only the shortcut arrow is there.
        if (countOnly) return 1;
        if (index == 29 && count > 0)
            give(0, MakeIcon(ShortcutArrow(bigX), true, 0, 0), MakeIcon(ShortcutArrow(smallX), true, 0, 0));
        return done;
    }
    std::vector<uint8_t> bytes;
    // An icon file counts as one icon however many frames it has, so only index 0 gives anything.
    // Other files fall through and are tried as modules.
    if (ReadFileBytes(file, bytes) && xeport::IconFileFrameCount(bytes.data(), bytes.size()) > 0) {
        if (countOnly) return 1;
        if (index == 0 && count > 0)
            give(0, IconFromFile(bytes.data(), bytes.size(), bigX, bigY, 0),
                 IconFromFile(bytes.data(), bytes.size(), smallX, smallY, 0));
        return done;
    }
    // A module: its icon directories in table order (index), or by id (-id).
    HMODULE module = LoadLibraryW(file);
    if (!module) return 0;
    std::vector<std::u16string> names; // "#id" for ordinals
    EnumResourceNamesW(
        module, RT_GROUP_ICON,
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) -> BOOL {
            // The names are copied, as the enumeration lends them only for the duration of the
            // callback. Id 5 is kept as the text "#5", a form resource lookups accept in place of
            // the number.
            auto* out = (std::vector<std::u16string>*)param;
            out->push_back(IS_INTRESOURCE(name) ? u"#" + xeport::Utf8ToUtf16(std::to_string((ULONG_PTR)name))
                                                : std::u16string(name));
            return TRUE;
        },
        (LONG_PTR)&names);
    if (countOnly) {
        FreeLibrary(module);
        return (UINT)names.size();
    }
    std::vector<std::u16string> chosen;
    if (index >= 0) {
        // An index beyond the table leaves chosen empty and the result 0. Otherwise up to count
        // icons follow on from index.
        for (size_t i = (size_t)index; i < names.size() && chosen.size() < count; ++i)
            chosen.push_back(names[i]);
    } else if (count > 0) {
        // Widened before the sign is changed, because the smallest int has no positive
        // counterpart. An id gives a single icon, whatever count is.
        chosen.push_back(u"#" + xeport::Utf8ToUtf16(std::to_string(-(int64_t)index)));
    }
    for (const std::u16string& n : chosen) {
        HICON bigIcon = large ? IconFromResource(module, n.c_str(), true, bigX, bigY, 0) : nullptr;
        HICON smallIcon = small ? IconFromResource(module, n.c_str(), true, smallX, smallY, 0) : nullptr;
        // Stops at the first icon that gives neither size, so the filled part of the arrays has no
        // gaps and done is its length. With both arrays null it stops at once.
        if (!bigIcon && !smallIcon) break;
        give(done, bigIcon, smallIcon);
    }
    // The icons hold decoded copies of their pixels, so they stay valid after the module is
    // released.
    FreeLibrary(module);
    return done;
}

namespace xeport {

HICON IconFromFileBytes(const void* data, size_t size, int cx, int cy) {
    // A size of 0 is allowed and keeps the chosen frame's own size, as no LR_DEFAULTSIZE is passed
    // on.
    if (cx < 0 || cy < 0 || cx > kMaxSide || cy > kMaxSide) return nullptr;
    return IconFromFile((const uint8_t*)data, size, cx, cy, 0);
}

int IconFileFrameCount(const void* data, size_t size) {
    std::vector<Entry> entries;
    // Checks the directory and that each entry's range is inside the data, but decodes no frame. A
    // positive count therefore does not promise that the pictures can be read.
    if (!data || !ReadDirectory((const uint8_t*)data, size, true, entries, nullptr)) return 0;
    return (int)entries.size();
}

// Gives the stored picture's size; either pointer may be null. False for system icons, which have
// no picture here.
bool IconSize(HICON icon, int* cx, int* cy) {
    std::shared_ptr<IconObj> obj = FindIcon(icon);
    if (!obj) return false;
    if (cx) *cx = obj->pixels.w;
    if (cy) *cy = obj->pixels.h;
    return true;
}

int IconCount() {
    Icons& t = I();
    std::lock_guard<std::mutex> lock(t.mu);
    // Icons now alive, shared ones included, since DestroyIcon does not count those down.
    return t.count;
}

} // namespace xeport
