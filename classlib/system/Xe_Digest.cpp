/*
 * Computes MD5 and SHA-1 digests over data that arrives in pieces. A digest object is used in the
 * order Init, any number of Updates, then Digest, which pads the message and writes the result.
 * Both classes collect bytes until a 64-byte block is full and mix it into their running state.
 * Xe_DigestForms adds buffers, strings and hex text as ways in and out and leads them to the
 * class's own byte-range Update and Digest. SHA-1 uses the processor's SHA instructions when a
 * run-time check finds them.
 */
#include "XeClassLib/Xe_Digest.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#endif

// ---------------------------------------------------------------------------------
// Forms shared by both digests

template <class D, int N>
void Xe_DigestForms<D, N>::Update(BYTE b) {
    Self().Update(&b, 0, 1);
}

template <class D, int N>
void Xe_DigestForms<D, N>::Update(const Xe_Buffer& buffer, int start, int length) {
    // A negative start means 0 and a negative length means up to the end. With 10 bytes, start 8
    // and length 5 hash the last 2. Comparing length with n - start avoids the overflow that start
    // + length could have.
    const int n = buffer.GetLength();
    if (start < 0) {
        start = 0;
        if (length < 0) length = n;
    } else if (length < 0) {
        length = n - start;
    }
    if (start >= n) return;
    if (length > n - start) length = n - start;
    Self().Update(buffer.GetPtr(0), start, length);
}

template <class D, int N>
void Xe_DigestForms<D, N>::Update(const Xe_WString& text) {
    const int n = text.GetLength();
    const WCHAR* p = text;
    // Each character goes in low byte first, so "A" hashes as 41 00. The array size is even, so a
    // character is never split between two pieces.
    BYTE bytes[256];
    for (int i = 0; i < n;) {
        int k = 0;
        for (; k < (int)sizeof bytes && i < n; ++i) {
            bytes[k++] = (BYTE)(p[i] & 0xFF);
            bytes[k++] = (BYTE)(p[i] >> 8);
        }
        Self().Update(bytes, 0, k);
    }
}

template <class D, int N>
void Xe_DigestForms<D, N>::Digest(Xe_Buffer& out) {
    BYTE digest[N];
    Self().Digest(digest);
    out.Empty();
    out.Set(digest, N);
}

template <class D, int N>
int Xe_DigestForms<D, N>::IsEqual(const BYTE* a, const BYTE* b) {
    if (!a || !b) return 0;
    // Every byte is looked at, so the time tells nothing about where they differ.
    unsigned difference = 0;
    for (int i = 0; i < N; ++i) difference |= (unsigned)(a[i] ^ b[i]);
    return difference == 0 ? 1 : 0;
}

template <class D, int N>
int Xe_DigestForms<D, N>::IsEqual(const Xe_Buffer& a, const Xe_Buffer& b) {
    // Shorter buffers are refused because N bytes are read from each; bytes beyond the first N are
    // not compared.
    if (a.GetLength() < N || b.GetLength() < N) return 0;
    return IsEqual(a.GetPtr(0), b.GetPtr(0));
}

template <class D, int N>
void Xe_DigestForms<D, N>::Digest(BYTE* out, BYTE b) {
    Digest(out, &b, 0, 1);
}

template <class D, int N>
void Xe_DigestForms<D, N>::Digest(BYTE* out, const BYTE* data, int start, int length) {
    // Unlike the buffer form, a negative length doesn't mean up to the end here: it gives the
    // digest of an empty message, as null data does.
    D d;
    d.Init();
    d.Update(data, start, length);
    d.Digest(out);
}

template <class D, int N>
void Xe_DigestForms<D, N>::Digest(BYTE* out, const Xe_Buffer& in, int start, int length) {
    D d;
    d.Init();
    d.Update(in, start, length);
    d.Digest(out);
}

template <class D, int N>
void Xe_DigestForms<D, N>::Digest(Xe_Buffer& out, BYTE b) {
    BYTE digest[N];
    Digest(digest, b);
    out.Empty();
    out.Set(digest, N);
}

template <class D, int N>
void Xe_DigestForms<D, N>::Digest(Xe_Buffer& out, const BYTE* data, int start, int length) {
    BYTE digest[N];
    Digest(digest, data, start, length);
    out.Empty();
    out.Set(digest, N);
}

template <class D, int N>
void Xe_DigestForms<D, N>::Digest(Xe_Buffer& out, const Xe_Buffer& in, int start, int length) {
    // The digest is finished in a local array before out is emptied, so in and out may be the same
    // buffer.
    BYTE digest[N];
    Digest(digest, in, start, length);
    out.Empty();
    out.Set(digest, N);
}

template <class D, int N>
void Xe_DigestForms<D, N>::Digest(Xe_Buffer& out, const Xe_WString& text) {
    D d;
    d.Init();
    d.Update(text);
    d.Digest(out);
}

template <class D, int N>
void Xe_DigestForms<D, N>::Digest(Xe_WString& out, BYTE b) {
    BYTE digest[N];
    Digest(digest, b);
    Hex(out, digest);
}

template <class D, int N>
void Xe_DigestForms<D, N>::Digest(Xe_WString& out, const BYTE* data, int start, int length) {
    BYTE digest[N];
    Digest(digest, data, start, length);
    Hex(out, digest);
}

template <class D, int N>
void Xe_DigestForms<D, N>::Digest(Xe_WString& out, const Xe_Buffer& in, int start, int length) {
    BYTE digest[N];
    Digest(digest, in, start, length);
    Hex(out, digest);
}

template <class D, int N>
void Xe_DigestForms<D, N>::Hex(Xe_WString& out, const BYTE* digest) {
    // The high half of each byte comes first: 0x3C becomes "3c". Set is given the length because
    // the array has no ending zero.
    static const char kDigits[] = "0123456789abcdef";
    WCHAR text[2 * N];
    for (int i = 0; i < N; ++i) {
        text[2 * i] = (WCHAR)kDigits[digest[i] >> 4];
        text[2 * i + 1] = (WCHAR)kDigits[digest[i] & 0x0F];
    }
    out.Set(text, 2 * N);
}

namespace {

inline uint32_t Rotl(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// (data, start, length) as both algorithms take it; false for nothing to hash.
inline bool ByteRange(const BYTE*& data, int start, int length) {
    // A negative start counts as 0 without shortening length. The caller must make sure the whole
    // range can be read.
    if (!data || length <= 0) return false;
    data += start < 0 ? 0 : start;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------
// MD5 (RFC 1321)

namespace {

// The sine table of RFC 1321 and the rotation of each step.
const uint32_t kMd5T[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
const int kMd5Shift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

} // namespace

Xe_MD5Digest::Xe_MD5Digest() : m_state{}, m_count{}, m_buffer{} {}

Xe_MD5Digest::~Xe_MD5Digest() {}

void Xe_MD5Digest::Init() {
    m_count[0] = m_count[1] = 0;
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
}

void Xe_MD5Digest::Transform(const BYTE* block) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = (uint32_t)block[4 * i] | (uint32_t)block[4 * i + 1] << 8 |
               (uint32_t)block[4 * i + 2] << 16 | (uint32_t)block[4 * i + 3] << 24;
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i >> 4;
        uint32_t f;
        // k picks the message word, and each round visits all 16 in its own order: round 1 begins
        // 1, 6, 11, round 2 begins 5, 8, 11 and round 3 begins 0, 7, 14.
        int k;
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            k = i;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            k = (5 * i + 1) & 15;
            break;
        case 2:
            f = b ^ c ^ d;
            k = (3 * i + 5) & 15;
            break;
        default:
            f = c ^ (b | ~d);
            k = (7 * i) & 15;
            break;
        }
        // The order matters: c must take the old b before b changes, and a is overwritten last
        // because the sum still needs it.
        const uint32_t t = d;
        d = c;
        c = b;
        b = b + Rotl(a + f + x[k] + kMd5T[i], kMd5Shift[round][i & 3]);
        a = t;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void Xe_MD5Digest::Update(const BYTE* data, int start, int length) {
    if (!ByteRange(data, start, length)) return;
    const uint32_t n = (uint32_t)length;
    // The number of bytes waiting in m_buffer, which must be worked out before the count grows.
    uint32_t index = (m_count[0] >> 3) & 0x3F;
    // The count of bits is kept in two halves. A sum smaller than what was added shows a carry,
    // and n >> 29 supplies the bits that n << 3 pushes out: 0x20000000 bytes add 0 below and 1
    // above.
    if ((m_count[0] += n << 3) < (n << 3)) ++m_count[1];
    m_count[1] += n >> 29;
    const uint32_t part = 64 - index;
    uint32_t i = 0;
    // With 60 bytes waiting and 70 new ones, 4 complete the waiting block, 64 are transformed
    // straight from data and 2 are left in m_buffer.
    if (n >= part) {
        std::memcpy(&m_buffer[index], data, part);
        Transform(m_buffer);
        for (i = part; i + 63 < n; i += 64) Transform(data + i);
        index = 0;
    }
    std::memcpy(&m_buffer[index], data + i, n - i);
}

void Xe_MD5Digest::Digest(BYTE* out) {
    BYTE bits[8];
    // The length is saved first because the padding goes through Update and would be counted too.
    for (int i = 0; i < 8; ++i) bits[i] = (BYTE)(m_count[i >> 2] >> (8 * (i & 3)));
    static const BYTE kPadding[64] = {0x80};
    const uint32_t index = (m_count[0] >> 3) & 0x3F;
    // Pads to 8 bytes short of a block end. With 3 bytes waiting it adds 53; with 56 the length no
    // longer fits, so it adds 64, the most possible, and runs into another block.
    Update(kPadding, 0, (int)(index < 56 ? 56 - index : 120 - index));
    Update(bits, 0, 8);
    for (int i = 0; i < 16; ++i) out[i] = (BYTE)(m_state[i >> 2] >> (8 * (i & 3)));
    // The state is wiped with the rest, so Init is needed before the object can hash again.
    std::memset(m_state, 0, sizeof m_state);
    std::memset(m_count, 0, sizeof m_count);
    std::memset(m_buffer, 0, sizeof m_buffer);
}

// ---------------------------------------------------------------------------------
// SHA-1 (FIPS 180-1, computed as in RFC 3174)

Xe_SHA1Digest::Xe_SHA1Digest()
    : m_hash{}, m_lengthLow(0), m_lengthHigh(0), m_nBlockIndex(0), m_block{}, m_bComputed(0),
      m_nCorrupted(0) {}

Xe_SHA1Digest::~Xe_SHA1Digest() {}

void Xe_SHA1Digest::Init() {
    m_lengthLow = m_lengthHigh = 0;
    m_nBlockIndex = 0;
    m_hash[0] = 0x67452301;
    m_hash[1] = 0xEFCDAB89;
    m_hash[2] = 0x98BADCFE;
    m_hash[3] = 0x10325476;
    m_hash[4] = 0xC3D2E1F0;
    m_bComputed = 0;
    m_nCorrupted = 0;
}

namespace {

// h holds the five state words and is updated in place; p must have 64 bytes for each block. Words
// are read high byte first, unlike in MD5.
void Sha1BlocksPlain(uint32_t* h, const BYTE* p, size_t blocks) {
    static const uint32_t kK[4] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};
    for (; blocks > 0; --blocks, p += 64) {
        uint32_t w[80];
        for (int t = 0; t < 16; ++t)
            w[t] = (uint32_t)p[4 * t] << 24 | (uint32_t)p[4 * t + 1] << 16 |
                   (uint32_t)p[4 * t + 2] << 8 | (uint32_t)p[4 * t + 3];
        for (int t = 16; t < 80; ++t) w[t] = Rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int t = 0; t < 80; ++t) {
            uint32_t f;
            if (t < 20)
                f = (b & c) | (~b & d);
            else if (t < 40 || t >= 60)
                f = b ^ c ^ d;
            else
                f = (b & c) | (b & d) | (c & d);
            const uint32_t temp = Rotl(a, 5) + f + e + w[t] + kK[t / 20];
            e = d;
            d = c;
            c = Rotl(b, 30);
            b = a;
            a = temp;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
}

#if defined(__x86_64__) || defined(__i386__)
// The SHA extensions of x86 processors: the whole compression in a few instructions
// per four rounds.
__attribute__((target("sha,sse4.1"))) void Sha1BlocksShaNi(uint32_t* h, const BYTE* p,
                                                           size_t blocks) {
    // Reversing all 16 bytes fixes the byte order of the words and also puts the first word in the
    // highest lane, where the SHA instructions expect it. The 0x1B shuffle turns the state the
    // same way.
    const __m128i kSwap = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h)), 0x1B);
    __m128i e[2] = {_mm_set_epi32((int)h[4], 0, 0, 0), _mm_setzero_si128()};
    __m128i m[4];
    for (; blocks > 0; --blocks, p += 64) {
        const __m128i abcdSaved = abcd, e0Saved = e[0];
        // Twenty groups of four rounds; E alternates between two registers and the
        // message schedule turns through four.
#pragma GCC unroll 20
        for (int g = 0; g < 20; ++g) {
            __m128i& cur = m[g & 3];
            if (g < 4)
                cur = _mm_shuffle_epi8(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * g)), kSwap);
            // E is added directly only in the first group. Later it comes from A as it stood four
            // rounds earlier, which _mm_sha1nexte_epu32 rotates by 30 and adds to the message
            // words.
            e[g & 1] = g == 0 ? _mm_add_epi32(e[0], cur) : _mm_sha1nexte_epu32(e[g & 1], cur);
            e[~g & 1] = abcd;
            // Words from group 4 on are made in three steps. For group 4, _mm_sha1msg1_epu32 runs
            // at g = 1, the xor at g = 2 and this last step at g = 3, just in time. The bounds on
            // g stop the schedule at group 19.
            if (g >= 3 && g <= 18) m[(g + 1) & 3] = _mm_sha1msg2_epu32(m[(g + 1) & 3], cur);
            // The last argument selects the function and constant for 20 rounds. It must be a
            // compile-time constant, hence four separate calls.
            switch (g / 5) {
            case 0: abcd = _mm_sha1rnds4_epu32(abcd, e[g & 1], 0); break;
            case 1: abcd = _mm_sha1rnds4_epu32(abcd, e[g & 1], 1); break;
            case 2: abcd = _mm_sha1rnds4_epu32(abcd, e[g & 1], 2); break;
            default: abcd = _mm_sha1rnds4_epu32(abcd, e[g & 1], 3); break;
            }
            if (g >= 1 && g <= 16) m[(g + 3) & 3] = _mm_sha1msg1_epu32(m[(g + 3) & 3], cur);
            if (g >= 2 && g <= 17) m[(g + 2) & 3] = _mm_xor_si128(m[(g + 2) & 3], cur);
        }
        // The last group left the state from before it in e[0], so the final E is formed there,
        // ready for the next block's first group.
        e[0] = _mm_sha1nexte_epu32(e[0], e0Saved);
        abcd = _mm_add_epi32(abcd, abcdSaved);
    }
    abcd = _mm_shuffle_epi32(abcd, 0x1B);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h), abcd);
    h[4] = (uint32_t)_mm_extract_epi32(e[0], 3);
}

bool HasShaNi() {
    static const bool has = [] {
        // Worked out once and kept. SSE4.1 is checked as well because Sha1BlocksShaNi is built for
        // it and uses _mm_extract_epi32.
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_SSE4_1)) return false;
        if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
        return (b & (1u << 29)) != 0; // SHA
    }();
    return has;
}
#endif

void Sha1Blocks(uint32_t* h, const BYTE* p, size_t blocks) {
#if defined(__x86_64__) || defined(__i386__)
    if (HasShaNi()) {
        Sha1BlocksShaNi(h, p, blocks);
        return;
    }
#endif
    Sha1BlocksPlain(h, p, blocks);
}

} // namespace

void Xe_SHA1Digest::ProcessBlock() {
    Sha1Blocks(m_hash, m_block, 1);
    m_nBlockIndex = 0;
}

void Xe_SHA1Digest::Update(const BYTE* data, int start, int length) {
    if (m_bComputed || m_nCorrupted || !ByteRange(data, start, length)) return;
    // The length in bits is a 64-bit count; the message stops growing before it wraps.
    const uint64_t bits = (uint64_t)m_lengthHigh << 32 | m_lengthLow;
    uint64_t take = (uint64_t)length;
    // The number of whole bytes that still fit in the count. Dividing the space left avoids the
    // overflow that bits + length * 8 could have.
    const uint64_t room = (~(uint64_t)0 - bits) / 8;
    if (take > room) {
        take = room;
        m_nCorrupted = 1;
    }
    const uint64_t total = bits + take * 8;
    m_lengthLow = (uint32_t)total;
    m_lengthHigh = (uint32_t)(total >> 32);
    while (take > 0) {
        // Allowed only with m_block empty, or waiting bytes would be hashed out of order. With 10
        // waiting and 200 new, 54 fill the block, 128 go straight through and 18 wait.
        if (m_nBlockIndex == 0 && take >= 64) {
            // Whole blocks straight from the data.
            const size_t blocks = (size_t)(take / 64);
            Sha1Blocks(m_hash, data, blocks);
            data += blocks * 64;
            take -= blocks * 64;
            continue;
        }
        const uint64_t space = 64 - (uint64_t)m_nBlockIndex;
        const uint64_t k = take < space ? take : space;
        std::memcpy(m_block + m_nBlockIndex, data, (size_t)k);
        m_nBlockIndex = (int16_t)(m_nBlockIndex + k);
        data += k;
        take -= k;
        if (m_nBlockIndex == 64) ProcessBlock();
    }
}

void Xe_SHA1Digest::Finish() {
    // Padding: 0x80, zeros, and the 64-bit length in the last 8 bytes of a block.
    m_block[m_nBlockIndex++] = 0x80;
    // Past 56 the length doesn't fit, so this block is closed with zeros and another carries the
    // length. A message of 55 bytes fits one block; 56 bytes need two.
    if (m_nBlockIndex > 56) {
        std::memset(m_block + m_nBlockIndex, 0, (size_t)(64 - m_nBlockIndex));
        ProcessBlock();
    }
    std::memset(m_block + m_nBlockIndex, 0, (size_t)(56 - m_nBlockIndex));
    for (int i = 0; i < 4; ++i) {
        m_block[56 + i] = (BYTE)(m_lengthHigh >> (24 - 8 * i));
        m_block[60 + i] = (BYTE)(m_lengthLow >> (24 - 8 * i));
    }
    ProcessBlock();
    std::memset(m_block, 0, sizeof m_block);
    m_lengthLow = m_lengthHigh = 0;
    m_bComputed = 1;
}

void Xe_SHA1Digest::Digest(BYTE* out) {
    // The padding may be added only once. m_hash is kept afterwards, so a second Digest gives the
    // same bytes, unlike in MD5.
    if (!m_bComputed) Finish();
    for (int i = 0; i < 20; ++i) out[i] = (BYTE)(m_hash[i >> 2] >> (8 * (3 - (i & 3))));
}

// The template bodies are in this source file, so they are instantiated here for other files to
// link to; another digest class needs its own line. N must be the number of bytes its Digest
// writes, since the local arrays have that size.
template class Xe_DigestForms<Xe_MD5Digest, 16>;
template class Xe_DigestForms<Xe_SHA1Digest, 20>;
