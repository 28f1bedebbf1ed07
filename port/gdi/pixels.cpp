// Pixel formats: rows of any format read and written as 0x00RRGGBB, bitmaps and the
// surfaces of top-level windows.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <xeportui/surface.h>
#include <xeportui/wm.h>

#include "port/gdi/gdi.h"

namespace xeport::gdi {

namespace {

// A 5-bit channel as 8 bits: 0 stays 0, 31 is full, the others sit in the middle of
// their step (8v + 4), which is what a 16-bit pixel reads back as.
inline uint32_t Expand5(uint32_t v) {
    // So 1 reads back as 12, 16 as 132 and 30 as 244.
    return v == 0 ? 0 : v == 31 ? 255 : v * 8 + 4;
}
inline uint32_t Expand6(uint32_t v) {
    return v == 0 ? 0 : v == 63 ? 255 : v * 4 + 2;
}

int Shift(DWORD mask) {
    // A zero mask would never leave the loop below.
    if (!mask) return 0;
    int s = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}
// Counts the set bits, which is the channel's width for a mask without gaps: 0x07E0 has 6, and
// Shift gives 5 for it.
int Bits(DWORD mask) {
    int n = 0;
    for (; mask; mask >>= 1) n += (int)(mask & 1);
    return n;
}

uint32_t FromMasked(DWORD v, const DWORD* m) {
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        const int bits = Bits(m[c]);
        if (!bits) continue;
        const uint32_t x = (v & m[c]) >> Shift(m[c]);
        uint32_t e;
        if (bits >= 8) {
            e = x >> (bits - 8);
        } else {
            // Repeat the channel's bits to fill eight.
            e = 0;
            // A 5-bit 1 becomes 00001 00001, 33, and then 33 >> 2 = 8. Expand5 would give 12, so
            // Masked16 pixels read back differently from Rgb555 ones.
            int have = 0;
            while (have < 8) {
                e = (e << bits) | x;
                have += bits;
            }
            e >>= have - 8;
        }
        out |= (e & 0xFF) << (16 - 8 * c);
    }
    return out;
}

DWORD ToMasked(uint32_t p, const DWORD* m) {
    DWORD out = 0;
    for (int c = 0; c < 3; ++c) {
        const int bits = Bits(m[c]);
        if (!bits) continue;
        const uint32_t v8 = (p >> (16 - 8 * c)) & 0xFF;
        // Widths below eight lose low bits: green 0x87 in 6 bits is 33, which mask 0x07E0 places
        // as 0x0420. Wider channels get zeros below.
        const uint32_t v = bits >= 8 ? v8 << (bits - 8) : v8 >> (8 - bits);
        out |= (v << Shift(m[c])) & m[c];
    }
    return out;
}

inline uint32_t Quad(const RGBQUAD& q) {
    return ((uint32_t)q.rgbRed << 16) | ((uint32_t)q.rgbGreen << 8) | q.rgbBlue;
}

// Finds the table entry closest to c by squared RGB distance and remembers it in ps.nearest, which
// changes though ps is const. Answers are keyed by colour alone, so whoever changes colors must
// clear nearest.
uint8_t NearestIndex(const PixelStore& ps, uint32_t c) {
    c &= 0xFFFFFF;
    auto it = ps.nearest.find(c);
    if (it != ps.nearest.end()) return it->second;
    int best = 0;
    int bestD = 0x7FFFFFFF;
    const int r = (int)(c >> 16), g = (int)((c >> 8) & 0xFF), b = (int)(c & 0xFF);
    for (size_t i = 0; i < ps.colors.size(); ++i) {
        const RGBQUAD& q = ps.colors[i];
        const int dr = r - q.rgbRed, dg = g - q.rgbGreen, db = b - q.rgbBlue;
        const int d = dr * dr + dg * dg + db * db;
        // Strictly less, so of equal distances the lowest index wins.
        if (d < bestD) {
            bestD = d;
            best = (int)i;
            if (d == 0) break;
        }
    }
    if (ps.nearest.size() > 4096) ps.nearest.clear();
    ps.nearest.emplace(c, (uint8_t)best);
    return (uint8_t)best;
}

// A monochrome DDB's bits are black and white: a colour is white when it is light.
inline bool MonoWhite(uint32_t c) {
    const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    // Grey 128 sums to 384 and is white, grey 127 to 381 and is black; pure red, at 255, is black.
    return r + g + b >= 384;
}

} // namespace

// Sets depth, layout and masks together, so that LoadRow and StoreRow agree on them. False means
// an unsupported depth or masks that are all zero; by then ps has already been changed, so the
// caller should drop it.
bool SetFormat(PixelStore& ps, int bpp, DWORD compression, const DWORD* masks) {
    ps.bpp = bpp;
    ps.masks[0] = ps.masks[1] = ps.masks[2] = 0;
    switch (bpp) {
    case 1:
        ps.fmt = PixFmt::Mono;
        return true;
    case 4:
        ps.fmt = PixFmt::Bpp4;
        return true;
    case 8:
        ps.fmt = PixFmt::Bpp8;
        return true;
    case 16:
        if (compression == BI_BITFIELDS && masks) {
            for (int i = 0; i < 3; ++i) ps.masks[i] = masks[i] & 0xFFFF;
            if (ps.masks[0] == 0x7C00 && ps.masks[1] == 0x03E0 && ps.masks[2] == 0x001F)
                ps.fmt = PixFmt::Rgb555;
            else if (ps.masks[0] == 0xF800 && ps.masks[1] == 0x07E0 && ps.masks[2] == 0x001F)
                ps.fmt = PixFmt::Rgb565;
            else
                ps.fmt = PixFmt::Masked16;
            return (ps.masks[0] | ps.masks[1] | ps.masks[2]) != 0;
        }
        ps.masks[0] = 0x7C00;
        ps.masks[1] = 0x03E0;
        ps.masks[2] = 0x001F;
        ps.fmt = PixFmt::Rgb555;
        return true;
    case 24:
        ps.fmt = PixFmt::Bgr24;
        return true;
    case 32:
        // Plain 8-8-8 masks are no reason for Masked32: they fall through to Xrgb32, whose rows
        // are copied whole.
        if (compression == BI_BITFIELDS && masks &&
            !(masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF)) {
            for (int i = 0; i < 3; ++i) ps.masks[i] = masks[i];
            ps.fmt = PixFmt::Masked32;
            return (ps.masks[0] | ps.masks[1] | ps.masks[2]) != 0;
        }
        ps.masks[0] = 0xFF0000;
        ps.masks[1] = 0xFF00;
        ps.masks[2] = 0xFF;
        ps.fmt = PixFmt::Xrgb32;
        return true;
    default:
        return false;
    }
}

// Nothing is clipped here: the caller keeps y inside the store and x0 to x0 + n inside the row,
// and out must hold n pixels.
void LoadRow(const PixelStore& ps, int y, int x0, int n, uint32_t* out) {
    const uint8_t* row = ps.Row(y);
    switch (ps.fmt) {
    case PixFmt::Xrgb32:
        std::memcpy(out, row + (size_t)x0 * 4, (size_t)n * 4);
        return;
    case PixFmt::Masked32:
        for (int i = 0; i < n; ++i) {
            DWORD v;
            std::memcpy(&v, row + (size_t)(x0 + i) * 4, 4);
            out[i] = FromMasked(v, ps.masks);
        }
        return;
    case PixFmt::Bgr24:
        for (int i = 0; i < n; ++i) {
            const uint8_t* p = row + (size_t)(x0 + i) * 3;
            out[i] = ((uint32_t)p[2] << 16) | ((uint32_t)p[1] << 8) | p[0];
        }
        return;
    case PixFmt::Rgb555:
        for (int i = 0; i < n; ++i) {
            uint16_t v;
            std::memcpy(&v, row + (size_t)(x0 + i) * 2, 2);
            out[i] = (Expand5((v >> 10) & 31) << 16) | (Expand5((v >> 5) & 31) << 8) |
                     Expand5(v & 31);
        }
        return;
    case PixFmt::Rgb565:
        for (int i = 0; i < n; ++i) {
            uint16_t v;
            std::memcpy(&v, row + (size_t)(x0 + i) * 2, 2);
            out[i] = (Expand5((v >> 11) & 31) << 16) | (Expand6((v >> 5) & 63) << 8) |
                     Expand5(v & 31);
        }
        return;
    case PixFmt::Masked16:
        for (int i = 0; i < n; ++i) {
            uint16_t v;
            std::memcpy(&v, row + (size_t)(x0 + i) * 2, 2);
            out[i] = FromMasked(v, ps.masks);
        }
        return;
    case PixFmt::Bpp8:
        for (int i = 0; i < n; ++i) {
            const uint8_t idx = row[x0 + i];
            // A pixel may name an entry past a short colour table; it reads as black.
            out[i] = idx < ps.colors.size() ? Quad(ps.colors[idx]) : 0;
        }
        return;
    case PixFmt::Bpp4:
        for (int i = 0; i < n; ++i) {
            const int x = x0 + i;
            // The left pixel of a pair is the high nibble: x = 4 is the upper half of byte 2 and x
            // = 5 its lower half.
            const uint8_t idx = (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
            out[i] = idx < ps.colors.size() ? Quad(ps.colors[idx]) : 0;
        }
        return;
    case PixFmt::Mono: {
        const uint32_t c0 = ps.colors.size() > 0 ? Quad(ps.colors[0]) : 0;
        const uint32_t c1 = ps.colors.size() > 1 ? Quad(ps.colors[1]) : 0xFFFFFF;
        for (int i = 0; i < n; ++i) {
            const int x = x0 + i;
            // The leftmost pixel is the top bit: x = 10 is byte 1, bit 5.
            out[i] = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? c1 : c0;
        }
        return;
    }
    }
}

// The colour c turns into once stored in this format and read back, worked out without touching
// pixels. In Rgb555 0x808080 becomes 0x848484: 128 >> 3 = 16, and Expand5 gives 132.
uint32_t QuantizePixel(const PixelStore& ps, uint32_t c) {
    c &= 0xFFFFFF;
    switch (ps.fmt) {
    case PixFmt::Xrgb32:
    case PixFmt::Bgr24:
        return c;
    case PixFmt::Rgb555:
        return (Expand5((c >> 19) & 31) << 16) | (Expand5((c >> 11) & 31) << 8) |
               Expand5((c >> 3) & 31);
    case PixFmt::Rgb565:
        return (Expand5((c >> 19) & 31) << 16) | (Expand6((c >> 10) & 63) << 8) |
               Expand5((c >> 3) & 31);
    case PixFmt::Masked16:
    case PixFmt::Masked32:
        return FromMasked(ToMasked(c, ps.masks), ps.masks);
    case PixFmt::Mono:
        // A monochrome DDB goes by lightness; a 1-bit DIB falls through to its colour table.
        if (ps.mono) return MonoWhite(c) ? 0xFFFFFF : 0;
        [[fallthrough]];
    case PixFmt::Bpp4:
    case PixFmt::Bpp8:
        if (ps.colors.empty()) return 0;
        return Quad(ps.colors[NearestIndex(ps, c)]);
    }
    return c;
}

// Inverse of LoadRow with the same bounds rules. It does not mark damage, so drawing on a window
// surface needs a Damage call as well.
void StoreRow(PixelStore& ps, int y, int x0, int n, const uint32_t* in) {
    uint8_t* row = ps.Row(y);
    switch (ps.fmt) {
    case PixFmt::Xrgb32:
        std::memcpy(row + (size_t)x0 * 4, in, (size_t)n * 4);
        return;
    case PixFmt::Masked32:
        for (int i = 0; i < n; ++i) {
            const DWORD v = ToMasked(in[i], ps.masks);
            std::memcpy(row + (size_t)(x0 + i) * 4, &v, 4);
        }
        return;
    case PixFmt::Bgr24:
        for (int i = 0; i < n; ++i) {
            uint8_t* p = row + (size_t)(x0 + i) * 3;
            p[0] = (uint8_t)in[i];
            p[1] = (uint8_t)(in[i] >> 8);
            p[2] = (uint8_t)(in[i] >> 16);
        }
        return;
    case PixFmt::Rgb555:
        for (int i = 0; i < n; ++i) {
            const uint32_t c = in[i];
            const uint16_t v =
                (uint16_t)((((c >> 19) & 31) << 10) | (((c >> 11) & 31) << 5) | ((c >> 3) & 31));
            std::memcpy(row + (size_t)(x0 + i) * 2, &v, 2);
        }
        return;
    case PixFmt::Rgb565:
        for (int i = 0; i < n; ++i) {
            const uint32_t c = in[i];
            const uint16_t v =
                (uint16_t)((((c >> 19) & 31) << 11) | (((c >> 10) & 63) << 5) | ((c >> 3) & 31));
            std::memcpy(row + (size_t)(x0 + i) * 2, &v, 2);
        }
        return;
    case PixFmt::Masked16:
        for (int i = 0; i < n; ++i) {
            const uint16_t v = (uint16_t)ToMasked(in[i], ps.masks);
            std::memcpy(row + (size_t)(x0 + i) * 2, &v, 2);
        }
        return;
    case PixFmt::Bpp8:
        for (int i = 0; i < n; ++i) row[x0 + i] = NearestIndex(ps, in[i]);
        return;
    case PixFmt::Bpp4:
        for (int i = 0; i < n; ++i) {
            const int x = x0 + i;
            const uint8_t idx = NearestIndex(ps, in[i]) & 0x0F;
            uint8_t& b = row[x >> 1];
            // Two pixels share the byte, so the neighbour's nibble is masked out and kept.
            b = (x & 1) ? (uint8_t)((b & 0xF0) | idx) : (uint8_t)((b & 0x0F) | (idx << 4));
        }
        return;
    case PixFmt::Mono:
        for (int i = 0; i < n; ++i) {
            const int x = x0 + i;
            const bool one = ps.mono ? MonoWhite(in[i]) : NearestIndex(ps, in[i]) == 1;
            uint8_t& b = row[x >> 3];
            const uint8_t bit = (uint8_t)(0x80 >> (x & 7));
            b = one ? (uint8_t)(b | bit) : (uint8_t)(b & ~bit);
        }
        return;
    }
}

uint32_t LoadPixel(const PixelStore& ps, int x, int y) {
    uint32_t c;
    LoadRow(ps, y, x, 1, &c);
    return c;
}

void StorePixel(PixelStore& ps, int x, int y, uint32_t c) {
    StoreRow(ps, y, x, 1, &c);
}

namespace {

// Pixel memory of bitmaps and surfaces that went, kept for the next one of the same
// size: a form paints through an off-screen bitmap of its client area, and every new
// top window gets a surface. Taking that memory back spares the system mapping fresh
// pages, faulting them in and unmapping them again each time. A few large buffers
// are kept, never more than kKeepBytes in all.
template <class T>
class Spares {
public:
    // Returns count elements, all equal to fill, whether reused or new, so old pixels do not show.
    std::vector<T> Take(size_t count, T fill) {
        std::vector<T> v;
        {
            std::lock_guard<std::mutex> g(m_lock);
            for (size_t i = 0; i < m_kept.size(); ++i) {
                // Exact sizes only, so Give and Take agree on the byte count and a small bitmap
                // does not hold a big buffer.
                if (m_kept[i].size() != count) continue;
                v.swap(m_kept[i]);
                m_kept.erase(m_kept.begin() + (ptrdiff_t)i);
                m_bytes -= count * sizeof(T);
                break;
            }
        }
        if (v.empty()) return std::vector<T>(count, fill);
        // Done after the lock is released, since filling megabytes under it would hold up other
        // threads.
        std::fill(v.begin(), v.end(), fill);
        return v;
    }

    // Takes the buffer over by swap and leaves v empty, or refuses and leaves v untouched for its
    // owner to free.
    void Give(std::vector<T>& v) {
        const size_t bytes = v.size() * sizeof(T);
        // Small buffers are cheap to allocate anew. A 256 x 256 surface, at 4 bytes a pixel
        // exactly 256 KB, is just large enough.
        if (bytes < kMinBytes || bytes > kKeepBytes) return;
        std::lock_guard<std::mutex> g(m_lock);
        // The oldest go first.
        while (!m_kept.empty() && (m_kept.size() >= kKeepCount || m_bytes + bytes > kKeepBytes)) {
            m_bytes -= m_kept.front().size() * sizeof(T);
            m_kept.erase(m_kept.begin());
        }
        m_kept.emplace_back().swap(v);
        m_bytes += bytes;
    }

private:
    static constexpr size_t kMinBytes = 256 * 1024;
    static constexpr size_t kKeepBytes = 32u * 1024 * 1024;
    static constexpr size_t kKeepCount = 4;
    std::mutex m_lock;
    std::vector<std::vector<T>> m_kept;
    size_t m_bytes = 0;
};

Spares<uint8_t>& BitmapSpares() {
    // Never destroyed, so a bitmap freed by a late static destructor can still call Give.
    static auto* s = new Spares<uint8_t>;
    return *s;
}

Spares<uint32_t>& SurfaceSpares() {
    static auto* s = new Spares<uint32_t>;
    return *s;
}

} // namespace

BitmapObj::~BitmapObj() {
    // A DDB's bits point into ddb and must not be freed here; for a DIB from MakeBitmap ddb is
    // empty and Give ignores it.
    if (dib && ownsBits) std::free(bits);
    BitmapSpares().Give(ddb);
}

Surface::~Surface() {
    SurfaceSpares().Give(storage);
}

std::shared_ptr<BitmapObj> MakeBitmap(int width, int height, int bpp, bool dib, bool topDown) {
    if (width < 0 || height < 0 || width > 0x7FFF * 4 || height > 0x7FFF * 4) return nullptr;
    auto b = std::make_shared<BitmapObj>();
    b->width = width;
    b->height = height;
    b->topDown = topDown;
    b->dib = dib;
    if (!SetFormat(*b, bpp, BI_RGB, nullptr)) return nullptr;
    // DIB rows are DWORD-aligned, DDB rows WORD-aligned, as GDI reports them.
    const int64_t bitsPerRow = (int64_t)width * bpp;
    // A 10-pixel 1-bit row takes 4 bytes in a DIB and 2 in a DDB.
    const int64_t stride = dib ? ((bitsPerRow + 31) / 32) * 4 : ((bitsPerRow + 15) / 16) * 2;
    const int64_t total = stride * height;
    // Worked out in 64 bits, so a huge request is refused before the stride is narrowed to int:
    // 131068 x 131068 at 32 bits would be about 64 GB.
    if (total > ((int64_t)1 << 30)) return nullptr;
    b->stride = (int)stride;
    if (dib) {
        b->bits = (uint8_t*)std::calloc((size_t)(total > 0 ? total : 1), 1);
        if (!b->bits) return nullptr;
    } else {
        b->ddb = BitmapSpares().Take((size_t)(total > 0 ? total : 1), 0);
        b->bits = b->ddb.data();
    }
    if (bpp == 1) {
        b->mono = !dib;
        b->colors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    }
    return b;
}

// ---- surfaces --------------------------------------------------------------------

void Surface::Resize(int w, int h) {
    if (w < 0) w = 0;
    if (h < 0) h = 0;
    // The test of bits lets the first call through even for a 0 x 0 surface.
    if (w == width && h == height && bits) return;
    // What was drawn stays at its place; new area is white until painted.
    std::vector<uint32_t> next =
        SurfaceSpares().Take((size_t)(w > 0 ? w : 1) * (size_t)(h > 0 ? h : 1), 0xFFFFFF);
    // Going from 800 x 600 to 1000 x 500 copies 500 rows of 800 pixels. Rows are copied singly
    // because the row lengths differ.
    const int cw = w < width ? w : width, ch = h < height ? h : height;
    for (int y = 0; y < ch; ++y)
        std::memcpy(&next[(size_t)y * (size_t)w], &storage[(size_t)y * (size_t)width],
                    (size_t)cw * 4);
    storage.swap(next);
    SurfaceSpares().Give(next);
    width = w;
    height = h;
    stride = w * 4;
    // The buffer is a different one now; a pointer fetched before the call is stale.
    bits = (uint8_t*)storage.data();
    // Drawing not yet shown may lie outside the new size: the whole new area is to
    // be shown anyway.
    const bool pending = damage.right > damage.left && damage.bottom > damage.top;
    // A pending area has already been reported, so it is widened here and Damage below just
    // merges. With nothing pending the area starts empty, and Damage reports it.
    damage = pending ? RECT{0, 0, w, h} : RECT{0, 0, 0, 0};
    Damage(RECT{0, 0, w, h});
}

void Surface::Damage(const RECT& r) {
    const RECT c{r.left < 0 ? 0 : r.left, r.top < 0 ? 0 : r.top, r.right > width ? width : r.right,
                 r.bottom > height ? height : r.bottom};
    if (c.right <= c.left || c.bottom <= c.top) return;
    everDrawn = true;
    // The listener hears of the first damage alone; later rectangles join silently until
    // TakeSurfacePixels empties the area.
    if (damage.right <= damage.left || damage.bottom <= damage.top) {
        damage = c;
        if (top) ReportDamage(top, false);
        return;
    }
    // One bounding box, not a list: 0,0-10,10 and 90,90-100,100 together make 0,0-100,100.
    if (c.left < damage.left) damage.left = c.left;
    if (c.top < damage.top) damage.top = c.top;
    if (c.right > damage.right) damage.right = c.right;
    if (c.bottom > damage.bottom) damage.bottom = c.bottom;
}

namespace {

// Shared pointers, so a surface dropped from the map lives on while someone still holds it. The
// caller must hold Mutex().
std::unordered_map<HWND, std::shared_ptr<Surface>>& Surfaces() {
    static auto* m = new std::unordered_map<HWND, std::shared_ptr<Surface>>;
    return *m;
}

DamageListener* g_listener = nullptr; // under the lock

} // namespace

std::shared_ptr<Surface> SurfaceOf(HWND top, int width, int height) {
    auto& m = Surfaces();
    auto it = m.find(top);
    if (it == m.end()) {
        // A miss is the moment to drop surfaces of windows that are gone, which keeps the map from
        // growing with each window ever opened.
        for (auto d = m.begin(); d != m.end();)
            d = wm::IsThreadWindow(d->first) ? std::next(d) : m.erase(d);
        auto s = std::make_shared<Surface>();
        s->top = top; // a new surface is reported: it shows white until drawn on
        s->fmt = PixFmt::Xrgb32;
        s->bpp = 32;
        s->masks[0] = 0xFF0000;
        s->masks[1] = 0xFF00;
        s->masks[2] = 0xFF;
        s->Resize(width, height);
        // Resize has reported the surface already; emptying the area makes the first real drawing
        // report again.
        s->damage = RECT{0, 0, 0, 0};
        it = m.emplace(top, s).first;
    } else if (it->second->width != width || it->second->height != height) {
        it->second->Resize(width, height);
    }
    return it->second;
}

std::shared_ptr<Surface> FindSurface(HWND top) {
    auto& m = Surfaces();
    auto it = m.find(top);
    return it == m.end() ? nullptr : it->second;
}

void ReportDamage(HWND top, bool finished) {
    // g_listener is read under the lock, so the listener runs with it held. TakeSurfacePixels
    // takes the same lock and must not be called from inside SurfaceDamaged.
    if (g_listener) g_listener->SurfaceDamaged(top, finished);
}

void SetDamageListener(DamageListener* listener) {
    Guard g(Mutex());
    // The pointer is not owned: the listener must outlive its registration, and null ends it.
    g_listener = listener;
}

bool TakeSurfacePixels(HWND top, bool whole, RECT* area, std::vector<uint32_t>* px) {
    Guard g(Mutex());
    std::shared_ptr<Surface> s = FindSurface(top);
    if (!s) return false;
    RECT a = whole ? RECT{0, 0, s->width, s->height} : s->damage;
    // Emptied even when whole is asked or false follows, so the next drawing is reported anew.
    s->damage = RECT{0, 0, 0, 0};
    a = RECT{std::max<LONG>(a.left, 0), std::max<LONG>(a.top, 0), std::min<LONG>(a.right, s->width),
             std::min<LONG>(a.bottom, s->height)};
    if (a.right <= a.left || a.bottom <= a.top) return false;
    const int w = a.right - a.left;
    // Rows are packed without gaps: area 10,20-110,70 gives 5000 pixels, with row 20 at index 0.
    px->resize((size_t)w * (size_t)(a.bottom - a.top));
    for (int y = a.top; y < a.bottom; ++y)
        std::memcpy(&(*px)[(size_t)(y - a.top) * (size_t)w],
                    &s->storage[(size_t)y * (size_t)s->width + (size_t)a.left], (size_t)w * 4);
    *area = a;
    return true;
}

} // namespace xeport::gdi
