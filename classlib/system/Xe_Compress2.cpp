#include <cstring>
#include <new>
#include <vector>

#include "XeBaseLib/Xe_BaseUtil.h"
#include "XeClassLib/Xe_Compress.h"
#include "classlib/system/Xe_CompressCore.h"

using namespace xe_compress;

// The inflater of an open stream. A failed stream keeps its record so that later
// pieces fail too, until DecodeInit.
struct Xe_InflateState {
    z_stream zs{};
    bool failed = false;
    // gzip: where the stream stands between pieces. Members follow one another
    // (RFC 1952); after a member's trailer only another member may come.
    enum Phase { Body, Trailer, Between } phase = Body;
    BYTE tail[8] = {};
    int tailLength = 0;
    std::vector<BYTE> head; // the next member's head while it arrives in pieces
    unsigned memberLength = 0;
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

// The longest head of a later member (with its name and comment) kept while it
// arrives in pieces.
constexpr size_t kMaxHead = 65536;

// Whether the bytes can begin a gzip member.
bool CanStartMember(const BYTE* p, size_t n) {
    return (n < 1 || p[0] == 0x1F) && (n < 2 || p[1] == 0x8B) && (n < 3 || p[2] == 0x08);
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
        } else {
            const Xe_InflateState& o = *other.m_pState;
            m_pState->phase = o.phase;
            std::memcpy(m_pState->tail, o.tail, sizeof o.tail);
            m_pState->tailLength = o.tailLength;
            m_pState->head = o.head;
            m_pState->memberLength = o.memberLength;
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
    const LONG hint = GetCompHeadSize(source) == 10 ? GzipSizeHint(source, n, DecodeLimit()) : 0;
    const LONG rc = whole.DecodePiece(source, n, out, hint);
    return rc == 0 ? 0 : -1; // 1: the data ended before the stream
}

LONG Xe_Compress2::DecodeData(const unsigned char* data, int length, Xe_Buffer& out) {
    return DecodePiece(data, length, out, 0);
}

LONG Xe_Compress2::DecodePiece(const unsigned char* data, int length, Xe_Buffer& out,
                               LONG sizeHint) {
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
    if (sizeHint > 0) (void)sink.Grow((sizeHint < left ? sizeHint : left) + 1);
    const bool gzip = m_nHeadSize == 10;
    Xe_InflateState& st = *m_pState;
    const BYTE* p = data;
    LONG n = length;
    LONG result = -1;
    bool failed = false;
    for (;;) {
        if (st.phase == Xe_InflateState::Body) {
            LONG used = 0;
            const LONG before = sink.Length();
            const Step step =
                InflatePieces(st.zs, p, n, Z_SYNC_FLUSH, sink, left, gzip ? &m_nCrc : nullptr, &used);
            st.memberLength += (unsigned)(sink.Length() - before);
            if (step == Step::More) {
                result = 1;
                break;
            }
            if (step != Step::End) {
                failed = true;
                break;
            }
            if (!gzip) {
                result = 0;
                break;
            }
            p += used;
            n -= used;
            st.phase = Xe_InflateState::Trailer;
            st.tailLength = 0;
        }
        if (st.phase == Xe_InflateState::Trailer) {
            const int take = n < 8 - st.tailLength ? (int)n : 8 - st.tailLength;
            if (take > 0) std::memcpy(st.tail + st.tailLength, p, (size_t)take);
            st.tailLength += take;
            p += take;
            n -= take;
            // A stream that stops inside the trailer counts as complete, as one
            // without a trailer does; more bytes complete it and are checked.
            if (st.tailLength < 8) {
                result = 0;
                break;
            }
            if (GetLE32(st.tail) != m_nCrc || GetLE32(st.tail + 4) != st.memberLength) {
                failed = true;
                break;
            }
            st.phase = Xe_InflateState::Between;
            st.head.clear();
        }
        // Between members: nothing more, or the head of the next one.
        if (n == 0) {
            result = st.head.empty() ? 0 : 1;
            break;
        }
        const size_t had = st.head.size();
        const size_t take = (size_t)n < kMaxHead - had ? (size_t)n : kMaxHead - had;
        st.head.insert(st.head.end(), p, p + take);
        if (!CanStartMember(st.head.data(), st.head.size())) {
            failed = true;
            break;
        }
        const LONG headLength = GzipHeadLength(st.head.data(), (LONG)st.head.size());
        if (headLength < 0 || (headLength == 0 && st.head.size() >= kMaxHead)) {
            failed = true;
            break;
        }
        if (headLength == 0) {
            result = 1; // all of the piece is head so far
            break;
        }
        p += headLength - (LONG)had;
        n -= headLength - (LONG)had;
        st.head.clear();
        if (inflateReset(&st.zs) != Z_OK) {
            failed = true;
            break;
        }
        st.zs.avail_in = 0;
        st.phase = Xe_InflateState::Body;
        st.memberLength = 0;
        m_nCrc = 0;
    }
    const LONG produced = sink.Length();
    sink.MoveTo(out, left);
    m_nLength += (unsigned)(produced < left ? produced : left);
    if (!failed) {
        // A zlib frame ends with its stream; a gzip stream may go on with members.
        if (result == 0 && !gzip) EndStream();
        return result;
    }
    inflateEnd(&st.zs);
    st.zs = z_stream{};
    st.failed = true;
    return -1;
}
