// Working pieces shared by the compressed-frame coders: an output buffer grown in
// place up to a bound, and the zlib loops that move data in pieces of 8096 bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

#include <zlib.h>

#include "XeBaseLib/Xe_Buffer.h"

namespace xe_compress {

// zlib's input and output go through pieces of this size, so working memory stays
// bounded whatever the data size.
constexpr LONG kPiece = 8096;
// The longest buffer the byte buffer holds.
constexpr LONG kMaxBuffer = 0x7FFFFFFF - 64;

// Output written straight into a byte buffer whose capacity doubles as it grows; it
// never holds more than its bound.
class Sink {
public:
    explicit Sink(LONG bound) : m_nBound(bound < 0 ? 0 : bound > kMaxBuffer ? kMaxBuffer : bound) {}

    // Room for total bytes, keeping the first Length() bytes; false when total passes
    // the bound or memory is refused.
    bool Grow(LONG total) {
        if (total <= m_nRoom) return true;
        if (total > m_nBound) return false;
        if (m_pData) m_buffer.SetSize(m_nLength); // what a new buffer must take over
        BYTE* d = m_buffer.GetSafeBuffer(total);
        if (!d) return false;
        m_pData = d;
        const LONG capacity = m_buffer.GetAllocLength();
        m_nRoom = capacity < m_nBound ? capacity : m_nBound;
        return true;
    }
    BYTE* Data() const { return m_pData; }
    LONG Room() const { return m_nRoom; }
    LONG Bound() const { return m_nBound; }
    LONG Length() const { return m_nLength; }
    void SetLength(LONG n) { m_nLength = n; }
    bool Append(const BYTE* p, LONG n) {
        if (n <= 0) return true;
        if (n > m_nBound - m_nLength || !Grow(m_nLength + n)) return false;
        std::memcpy(m_pData + m_nLength, p, (size_t)n);
        m_nLength += n;
        return true;
    }
    // Hands over the first keep bytes (all when keep is negative).
    void MoveTo(Xe_Buffer& out, LONG keep = -1) {
        const LONG n = keep >= 0 && keep < m_nLength ? keep : m_nLength;
        if (n == 0) {
            out.Empty();
            return;
        }
        m_buffer.SetSize(n);
        m_pData[n] = 0; // the byte behind every buffer's contents
        out = std::move(m_buffer);
        m_pData = nullptr;
        m_nRoom = m_nLength = 0;
    }

private:
    Xe_Buffer m_buffer;
    BYTE* m_pData = nullptr;
    LONG m_nRoom = 0;
    LONG m_nLength = 0;
    LONG m_nBound;
};

enum class Step { End, More, Error, Limit };

// Feeds n bytes to an inflater and appends its output to sink, keeping no more than
// limit bytes (the sink's bound must be above it, so that one byte too many shows).
// crc, when given, follows the output. At End, used is the input taken up to the
// end of the compressed data.
Step InflatePieces(z_stream& zs, const BYTE* in, LONG n, int flush, Sink& sink, LONG limit,
                   unsigned* crc, LONG* used);
// Feeds all of in to a deflater and finishes the stream; false when zlib fails.
bool DeflatePieces(z_stream& zs, const BYTE* in, LONG n, Sink& sink);

// The decompression limit now, and a sink bound one above it.
LONG DecodeLimit();
inline LONG SinkBoundFor(LONG limit) {
    return limit < kMaxBuffer ? limit + 1 : kMaxBuffer;
}

inline unsigned GetLE32(const BYTE* p);

// The output length a whole gzip input names in its last trailer (for one member,
// all of it), when plausible for its size and within the limit; else 0. Lets the
// output be made at once instead of grown.
inline LONG GzipSizeHint(const BYTE* p, LONG n, LONG limit) {
    if (!p || n < 18) return 0;
    const uint64_t size = GetLE32(p + n - 4);
    if (size == 0 || size > (uint64_t)n * 1032 || size > (uint64_t)limit) return 0;
    return (LONG)size;
}

inline void PutLE32(BYTE* p, unsigned v) {
    p[0] = (BYTE)v;
    p[1] = (BYTE)(v >> 8);
    p[2] = (BYTE)(v >> 16);
    p[3] = (BYTE)(v >> 24);
}
inline unsigned GetLE32(const BYTE* p) {
    return (unsigned)p[0] | (unsigned)p[1] << 8 | (unsigned)p[2] << 16 | (unsigned)p[3] << 24;
}
inline unsigned GetBE32(const BYTE* p) {
    return (unsigned)p[0] << 24 | (unsigned)p[1] << 16 | (unsigned)p[2] << 8 | (unsigned)p[3];
}

} // namespace xe_compress
