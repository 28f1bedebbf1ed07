#include <new>

#include "Xe_BaseUtil.h"
#include "Xe_Compress.h"
#include "Xe_CompressCore.h"

using namespace xe_compress;

// The inflater of an open stream. A failed stream keeps its record so that later
// pieces fail too, until DecodeInit.
struct Xe_InflateState {
    z_stream zs{};
    bool failed = false;
};

namespace {

constexpr BYTE kFlagHeaderCrc = 0x02;
constexpr BYTE kFlagExtra = 0x04;
constexpr BYTE kFlagName = 0x08;
constexpr BYTE kFlagComment = 0x10;

// Size of the gzip head at the start of a first piece of n bytes, with its file
// name and comment; 0 when the piece does not hold all of it, -1 for a head with
// fields this reader does not take.
LONG GzipHeadLength(const BYTE* p, LONG n) {
    if (n < 10) return 0;
    const BYTE flags = p[3];
    if (flags & (kFlagHeaderCrc | kFlagExtra)) return -1;
    LONG at = 10;
    for (const BYTE flag : {kFlagName, kFlagComment}) {
        if (!(flags & flag)) continue;
        while (at < n && p[at] != 0) ++at;
        if (at == n) return 0;
        ++at;
    }
    return at;
}

} // namespace

Xe_Compress2::Xe_Compress2() : m_pState(nullptr), m_nHeadSize(-1), m_nCrc(0), m_nLength(0) {}

Xe_Compress2::Xe_Compress2(const Xe_Compress2& other) : Xe_Compress2() {
    *this = other;
}

Xe_Compress2& Xe_Compress2::operator=(const Xe_Compress2& other) {
    if (this == &other) return *this;
    EndStream();
    m_nHeadSize = other.m_nHeadSize;
    m_nCrc = other.m_nCrc;
    m_nLength = other.m_nLength;
    if (other.m_pState) {
        // The inflater's own memory is copied, never shared: each object ends its own.
        m_pState = new (std::nothrow) Xe_InflateState;
        if (!m_pState) {
            m_nHeadSize = -1;
        } else if (other.m_pState->failed ||
                   inflateCopy(&m_pState->zs, const_cast<z_stream*>(&other.m_pState->zs)) != Z_OK) {
            m_pState->zs = z_stream{};
            m_pState->failed = true;
        }
    }
    return *this;
}

Xe_Compress2::~Xe_Compress2() {
    EndStream();
}

void Xe_Compress2::EndStream() {
    if (!m_pState) return;
    if (m_pState->zs.state) inflateEnd(&m_pState->zs);
    delete m_pState;
    m_pState = nullptr;
}

LONG Xe_Compress2::DecodeInit() {
    EndStream();
    m_nHeadSize = -1;
    m_nCrc = 0;
    m_nLength = 0;
    return 1;
}

int Xe_Compress2::GetCompHeadSize(const unsigned char* data) {
    if (!data) return 0;
    if (data[0] == 0x1F && data[1] == 0x8B) return 10;
    if (data[0] == 0xFF && data[1] == 0xAD) return 2;
    return 0;
}

LONG Xe_Compress2::Encode(const Xe_Buffer& in, Xe_Buffer& out, int level) {
    if (in.GetLength() >= 2 && GetCompHeadSize(in) > 0) {
        out = in;
        return 0;
    }
    return Xe_Compress::encode_zlib(in, out, level);
}

LONG Xe_Compress2::EncodeGzip(const Xe_Buffer& in, Xe_Buffer& out, int level) {
    if (in.GetLength() >= 2 && GetCompHeadSize(in) == 10) {
        out = in;
        return 0;
    }
    return Xe_Compress::Deflate(in, out, level);
}

LONG Xe_Compress2::Decode(const Xe_Buffer& in, Xe_Buffer& out) {
    const LONG n = in.GetLength();
    if (n < 2 || GetCompHeadSize(in) == 0) {
        out = in;
        return 0;
    }
    Xe_Compress2 whole;
    const Xe_Buffer source(in); // out may be in
    const LONG rc = whole.DecodeData(source, n, out);
    return rc == 0 ? 0 : -1; // 1: the data ended before the stream
}

LONG Xe_Compress2::DecodeData(const unsigned char* data, int length, Xe_Buffer& out) {
    if (length < 0 || (!data && length > 0)) {
        out.Empty();
        return -1;
    }
    if (m_nHeadSize < 0) {
        // The first piece: the head decides, and must be whole.
        out.Empty();
        if (length < 2) return -1;
        const int head = GetCompHeadSize(data);
        if (head == 0) {
            m_nHeadSize = 0;
        } else {
            LONG skip;
            int window;
            if (head == 10) {
                skip = GzipHeadLength(data, length);
                window = -15;
            } else {
                skip = length >= 3 ? 2 : 0;
                window = length >= 3 ? (data[2] >> 4) + 8 : 0;
            }
            if (skip <= 0) return -1;
            m_pState = new (std::nothrow) Xe_InflateState;
            if (!m_pState) return -1;
            if (inflateInit2(&m_pState->zs, window) != Z_OK) {
                delete m_pState;
                m_pState = nullptr;
                return -1;
            }
            m_nHeadSize = head;
            m_nCrc = 0;
            m_nLength = 0;
            data += skip;
            length -= (int)skip;
        }
    }
    if (m_nHeadSize == 0) {
        out.Set(data, length);
        return 0;
    }
    out.Empty();
    if (!m_pState) return 0; // the stream has ended
    if (m_pState->failed) return -1;

    const LONG limit = DecodeLimit();
    const LONG left = limit > (LONG)m_nLength ? limit - (LONG)m_nLength : 0;
    Sink sink(SinkBoundFor(left));
    const bool gzip = m_nHeadSize == 10;
    LONG used = 0;
    const Step step =
        InflatePieces(m_pState->zs, data, length, Z_SYNC_FLUSH, sink, left, gzip ? &m_nCrc : nullptr, &used);
    const LONG produced = sink.Length();
    sink.MoveTo(out, left);
    m_nLength += (unsigned)(produced < left ? produced : left);
    if (step == Step::More) return 1;
    if (step == Step::End) {
        bool ok = true;
        if (gzip && length - used >= 8)
            ok = GetLE32(data + used) == m_nCrc && GetLE32(data + used + 4) == m_nLength;
        if (ok) {
            EndStream();
            return 0;
        }
    }
    inflateEnd(&m_pState->zs);
    m_pState->zs = z_stream{};
    m_pState->failed = true;
    return -1;
}
