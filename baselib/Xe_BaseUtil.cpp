/*
 * Provides small C-style helpers for memory, dumps, checksums, the bits of a double, random
 * numbers and time. _xe_malloc, xe_free and _xe_realloc belong together: their blocks come from
 * Xe_BufferPool and carry a Xe_BufferData header right in front of the pointer handed out.
 * Pointers from the C run-time must therefore never be mixed with theirs. The other helpers stand
 * largely alone.
 */
#include "XeBaseLib/Xe_BaseUtil.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <zlib.h>

#include <xeport/byteorder.h>
#include <xeport/clock.h>
#include <xeport/crtrand.h>
#include <xeport/lasterror.h>
#include <xeport/muldiv.h>

#include "XeBaseLib/Xe_BufferPool.h"

namespace {

// Steps back over the header, so p must be the exact pointer that _xe_malloc or _xe_realloc
// returned.
inline Xe_BufferData* HeaderOf(void* p) { return static_cast<Xe_BufferData*>(p) - 1; }

void ReleaseBlock(void* p) {
    Xe_BufferData* h = HeaderOf(p);
    if (h->Release() <= 0)
        Xe_BufferPool::FreeBuffer(h);
}

double NowSeconds() { return (double)xeport::ClockUnixMs() / 1000.0; }

} // namespace

void* _xe_malloc(int n) {
    Xe_BufferData* h = Xe_BufferPool::AllocBuffer(n);
    return h ? h->data() : nullptr;
}

void xe_free(void* p) {
    if (p)
        ReleaseBlock(p);
}

void* _xe_realloc(void* p, int n) {
    if (n <= 0) {
        if (p)
            ReleaseBlock(p);
        return nullptr;
    }
    if (!p)
        return _xe_malloc(n);
    Xe_BufferData* old = HeaderOf(p);
    // Pooled capacities are rounded up, so growth often needs no move: a block asked for with 20
    // bytes has 32 and stays put up to that size.
    if (old->nAllocLength >= n)
        return p;
    Xe_BufferData* h = Xe_BufferPool::AllocBuffer(n);
    // The old capacity is below n here, so copying all of it fits the new block.
    if (h)
        std::memcpy(h->data(), p, (size_t)old->nAllocLength);
    // The old block goes even when the new one could not be had. Unlike with C's realloc, p is no
    // longer valid after a null result.
    ReleaseBlock(p);
    return h ? h->data() : nullptr;
}

// Copies up to, but not including, the first byte equal to c and returns the place behind the last
// byte written. With "ab;c", a stop of ';' and n = 4, two bytes are copied and out + 2 comes back;
// C's memccpy would copy the stop byte as well.
void* xe_memccpy(void* out, const void* in, int c, int n) {
    if (!out || !in)
        return out;
    auto* o = static_cast<unsigned char*>(out);
    auto* i = static_cast<const unsigned char*>(in);
    const auto stop = (unsigned char)c;
    for (int k = 0; k < n; ++k) {
        if (i[k] == stop)
            break;
        *o++ = i[k];
    }
    return o;
}

int xe_memnullcmp(const void* p, int n) {
    if (!p)
        return 0;
    auto* b = static_cast<const unsigned char*>(p);
    for (int k = 0; k < n; ++k)
        if (b[k])
            return b[k];
    return 0;
}

void xe_memdump(FILE* file, const BYTE* data, int length, const char* title) {
    if (!file)
        return;
    if (!title)
        title = "";
    char line[4096];
    SYSTEMTIME st;
    GetLocalTime(&st);
    // Over-long titles are cut to the work line.
    int at = std::snprintf(line, sizeof line, "[%02d:%02d:%02d] ", st.wHour, st.wMinute,
                           st.wSecond);
    std::snprintf(line + at, sizeof line - (size_t)at, " --- [%s] Start --- length[%d] ---- ",
                  title, length);
    std::fputs(line, file);

    if (data) {
        for (int row = 0; row < length; row += 16) {
            const int n = length - row < 16 ? length - row : 16;
            char* w = line;
            w += std::snprintf(w, 64, "\r\n%016llx - ", (unsigned long long)(uintptr_t)(data + row));
            for (int k = 0; k < 16; ++k) {
                // Missing bytes of the last row are filled with three blanks each, so its text
                // column lines up: 20 bytes leave 4 in the second row and 12 gaps.
                if (k < n)
                    w += std::snprintf(w, 8, "%02x ", data[row + k]);
                else {
                    std::memcpy(w, "   ", 3);
                    w += 3;
                }
            }
            std::memcpy(w, " | ", 3);
            w += 3;
            for (int k = 0; k < n; ++k) {
                const BYTE b = data[row + k];
                *w++ = b == 0 ? '?' : (b < 32 ? '_' : (char)b);
            }
            *w++ = ' ';
            *w = 0;
            std::fputs(line, file);
        }
    }

    std::snprintf(line, sizeof line, "%s --- [%s] End  --- %s%s", "\r\n", title, "\r\n", "\r\n");
    std::fputs(line, file);
}

void xe_memdumpfile(const char* path, const BYTE* data, int length, const char* title) {
    if (!path || !*path)
        return;
    FILE* f = std::fopen(path, "a+");
    if (!f)
        return;
    xe_memdump(f, data, length, title);
    std::fclose(f);
}

// Pass 0 to start and the previous result to continue over further pieces. An empty piece keeps
// the running value, but null data resets it to 0.
unsigned xe_crc32(unsigned crc, const BYTE* data, int length) {
    if (!data)
        return 0;
    if (length <= 0)
        return crc;
    return (unsigned)crc32((uLong)crc, data, (uInt)length);
}

void xe_dtobyte(double x, char* out) {
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    xeport::StoreBig64(out, bits);
}

double xe_bytetod(const char* in) {
    const uint64_t bits = xeport::LoadBig64(in);
    double x;
    std::memcpy(&x, &bits, 8);
    return x;
}

int xe_dblexponent(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    // Removes the bias of the stored exponent: 8.0 holds 1026 and gives 3, while 0.0 gives -1023.
    return (int)((bits >> 52) & 0x7ff) - 1023;
}

int xe_isinf(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    if (((bits >> 52) & 0x7ff) != 0x7ff)
        return 0;
    return (bits >> 63) ? -1 : 1;
}

int xe_random(int a, int b) {
    static std::atomic<bool> seeded{false};
    // The exchange shows false to one caller only, so racing threads don't seed twice.
    if (!seeded.exchange(true, std::memory_order_relaxed))
        XeCrtSrand((unsigned)(xeport::ClockUnixMs() / 1000));
    // An empty range (b below a) gives its start.
    if (b < a)
        return a;
    // Both ends count, and long long holds even the full int range of 4294967296 values. For 1 to
    // 6 the span is 6, so a raw value of 10 gives 1 + 4 = 5.
    const long long span = (long long)b - a + 1;
    return (int)(a + XeCrtRand() % span);
}

int xe_getcursec() { return (int)GetTickCount(); }

int xe_getlasterror() { return (int)GetLastError(); }

void Xe_ElapsedTime::SetStartTime() { m_dStart = NowSeconds(); }

double Xe_ElapsedTime::GetElapsedTime() const { return NowSeconds() - m_dStart; }

extern "C" int Xe_MulDiv(int number, int numerator, int denominator) {
    return MulDiv(number, numerator, denominator);
}
