// The system's own LZSS coder: a 4096-byte ring pre-filled with blanks, matches of 3
// to 18 bytes, a binary search tree over the ring's strings to find them. Its output
// is a stored format, so the encoder's choices are kept exactly.
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "XeBaseLib/Xe_BaseUtil.h"
#include "XeClassLib/Xe_Compress.h"
#include "classlib/system/Xe_CompressCore.h"

using namespace xe_compress;

namespace {

constexpr int kRing = 4096;       // ring size
constexpr int kLook = 18;         // look-ahead, the longest match
constexpr int kThreshold = 2;     // matches this long or shorter go as literals
constexpr int kNil = kRing;       // "no node"
constexpr int kStart = kRing - kLook; // first writing position
constexpr LONG kHead = 6;         // magic and CRC

// The encoder's working area, one per call: the ring with a mirror of its first
// kLook - 1 bytes behind it (so comparisons never wrap) and the match tree. Roots
// for each first byte sit in m_right at kRing + 1 + byte.
struct Tree {
    BYTE ring[kRing + kLook - 1];
    int32_t left[kRing + 1];
    int32_t right[kRing + 257];
    int32_t parent[kRing + 1];
    int matchPosition = 0;
    int matchLength = 0;

    void InitTree() {
        for (int i = kRing + 1; i <= kRing + 256; ++i) right[i] = kNil;
        for (int i = 0; i <= kRing; ++i) parent[i] = kNil;
    }

    // Inserts the string at r and records the longest match among the strings
    // already there; an equal string of full length is replaced by r.
    void InsertNode(int r) {
        int cmp = 1;
        const BYTE* key = &ring[r];
        int p = kRing + 1 + key[0];
        right[r] = left[r] = kNil;
        matchLength = 0;
        for (;;) {
            if (cmp >= 0) {
                if (right[p] == kNil) {
                    right[p] = r;
                    parent[r] = p;
                    return;
                }
                p = right[p];
            } else {
                if (left[p] == kNil) {
                    left[p] = r;
                    parent[r] = p;
                    return;
                }
                p = left[p];
            }
            int i = 1;
            for (; i < kLook; ++i)
                if ((cmp = key[i] - ring[p + i]) != 0) break;
            if (i > matchLength) {
                matchPosition = p;
                if ((matchLength = i) >= kLook) break;
            }
        }
        parent[r] = parent[p];
        left[r] = left[p];
        right[r] = right[p];
        parent[left[p]] = r;
        parent[right[p]] = r;
        if (right[parent[p]] == p)
            right[parent[p]] = r;
        else
            left[parent[p]] = r;
        parent[p] = kNil;
    }

    void DeleteNode(int p) {
        if (parent[p] == kNil) return;
        int q;
        if (right[p] == kNil) {
            q = left[p];
        } else if (left[p] == kNil) {
            q = right[p];
        } else {
            q = left[p];
            if (right[q] != kNil) {
                do q = right[q];
                while (right[q] != kNil);
                right[parent[q]] = left[q];
                parent[left[q]] = parent[q];
                left[q] = left[p];
                parent[left[p]] = q;
            }
            right[q] = right[p];
            parent[right[p]] = q;
        }
        parent[q] = parent[p];
        if (right[parent[p]] == p)
            right[parent[p]] = q;
        else
            left[parent[p]] = q;
        parent[p] = kNil;
    }
};

// Output of one group of up to eight items: the flag byte, then the items.
struct Group {
    BYTE code[1 + 8 * 2];
    int used = 1;
    BYTE mask = 1;
};

} // namespace

LONG Xe_Compress::encode_lzss(const Xe_Buffer& in, Xe_Buffer& out) {
    const LONG n = in.GetLength();
    if (n < kLook) {
        out = in;
        return 0;
    }
    // Every item covers at least one byte and takes at most as many, plus a flag byte
    // per eight items.
    const long long bound = kHead + (long long)n + (n + 7) / 8;
    if (bound > kMaxBuffer) return -1;
    std::unique_ptr<Tree> tree(new (std::nothrow) Tree);
    Sink sink(kMaxBuffer);
    if (!tree || !sink.Grow((LONG)bound)) return -1;
    Tree& t = *tree;
    BYTE* const base = sink.Data();
    BYTE* o = base + kHead;
    const BYTE* src = in;
    LONG next = 0; // next input byte

    std::memset(t.ring, ' ', sizeof t.ring);
    t.InitTree();
    int s = 0, r = kStart, len = 0;
    for (; len < kLook && next < n; ++len) t.ring[r + len] = src[next++];
    for (int i = 1; i <= kLook; ++i) t.InsertNode(r - i);
    t.InsertNode(r);

    Group g;
    g.code[0] = 0;
    do {
        if (t.matchLength > len) t.matchLength = len;
        if (t.matchLength <= kThreshold) {
            t.matchLength = 1;
            g.code[0] |= g.mask;
            g.code[g.used++] = t.ring[r];
        } else {
            g.code[g.used++] = (BYTE)t.matchPosition;
            g.code[g.used++] =
                (BYTE)(((t.matchPosition >> 4) & 0xF0) | (t.matchLength - (kThreshold + 1)));
        }
        g.mask = (BYTE)(g.mask << 1);
        if (g.mask == 0) {
            std::memcpy(o, g.code, (size_t)g.used);
            o += g.used;
            g.code[0] = 0;
            g.used = 1;
            g.mask = 1;
        }
        const int covered = t.matchLength;
        int i = 0;
        for (; i < covered && next < n; ++i) {
            const BYTE c = src[next++];
            t.DeleteNode(s);
            t.ring[s] = c;
            if (s < kLook - 1) t.ring[s + kRing] = c;
            s = (s + 1) & (kRing - 1);
            r = (r + 1) & (kRing - 1);
            t.InsertNode(r);
        }
        for (; i < covered; ++i) {
            t.DeleteNode(s);
            s = (s + 1) & (kRing - 1);
            r = (r + 1) & (kRing - 1);
            if (--len) t.InsertNode(r);
        }
    } while (len > 0);
    if (g.used > 1) {
        std::memcpy(o, g.code, (size_t)g.used);
        o += g.used;
    }

    const LONG total = (LONG)(o - base);
    base[0] = 0xFF;
    base[1] = 0xAC;
    const unsigned crc = xe_crc32(0, base + kHead, total - kHead);
    base[2] = (BYTE)(crc >> 24);
    base[3] = (BYTE)(crc >> 16);
    base[4] = (BYTE)(crc >> 8);
    base[5] = (BYTE)crc;
    sink.SetLength(total);
    sink.MoveTo(out);
    return 0;
}

namespace {

// The decoder keeps no ring of its own: ring position (kStart + k) & 4095 always
// holds output byte k, so a match reads the output dist bytes back, or a blank where
// that lies before the start. kChecked is false while the output has room for a whole
// group of eight longest matches.
template <bool kChecked>
inline bool CopyMatch(BYTE* base, LONG& olen, LONG room, unsigned b1, unsigned b2) {
    const unsigned position = b1 | ((b2 & 0xF0) << 4);
    const LONG length = (LONG)(b2 & 0x0F) + kThreshold + 1;
    if (kChecked && length > room - olen) return false;
    LONG dist = (LONG)(((unsigned)(kStart + olen) - position) & (kRing - 1));
    if (dist == 0) dist = kRing;
    BYTE* d = base + olen;
    if (dist <= olen) {
        const BYTE* from = d - dist;
        if (dist >= kLook && (!kChecked || room - olen >= kLook))
            std::memcpy(d, from, kLook); // the bytes past length are written over later
        else
            for (LONG i = 0; i < length; ++i) d[i] = from[i];
    } else {
        for (LONG i = 0; i < length; ++i) {
            const LONG at = olen + i - dist;
            d[i] = at >= 0 ? base[at] : (BYTE)' ';
        }
    }
    olen += length;
    return true;
}

enum class GroupEnd { Ok, Cut, Full };

// Decodes the items of one group after its flag byte.
template <bool kChecked>
inline GroupEnd DecodeGroup(const BYTE*& p, const BYTE* end, unsigned flags, BYTE* base,
                            LONG& olen, LONG room) {
    for (int k = 0; k < 8 && p < end; ++k, flags >>= 1) {
        if (flags & 1) {
            if (kChecked && olen >= room) return GroupEnd::Full;
            base[olen++] = *p++;
        } else {
            if (end - p < 2) return GroupEnd::Cut;
            if (!CopyMatch<kChecked>(base, olen, room, p[0], p[1])) return GroupEnd::Full;
            p += 2;
        }
    }
    return GroupEnd::Ok;
}

} // namespace

LONG Xe_Compress::decode_lzss(const Xe_Buffer& in, Xe_Buffer& out) {
    const BYTE* p = in.GetPtr(kHead);
    const BYTE* const end = in.GetPtr(in.GetLength());
    const LONG limit = DecodeLimit();
    Sink sink(limit);
    constexpr LONG kGroupMost = 8 * kLook;
    // A first guess at the output size (text packs to a third or less); the sink
    // doubles from there, and pages never written cost nothing.
    const long long guess = 3LL * (end - p) + kGroupMost;
    sink.Grow(guess < limit ? (LONG)guess : limit);
    LONG olen = 0;
    GroupEnd result = GroupEnd::Ok;
    while (p < end) {
        const unsigned flags = *p++;
        // The encoder never ends on a flag byte: a group holds at least one item.
        if (p == end) {
            result = GroupEnd::Cut;
            break;
        }
        if (sink.Room() - olen < kGroupMost) {
            sink.SetLength(olen);
            // Near the limit the room is taken up to it and each item is checked.
            if (!sink.Grow(olen + kGroupMost)) sink.Grow(sink.Bound());
        }
        if (sink.Room() - olen >= kGroupMost)
            result = DecodeGroup<false>(p, end, flags, sink.Data(), olen, sink.Room());
        else
            result = DecodeGroup<true>(p, end, flags, sink.Data(), olen, sink.Room());
        if (result != GroupEnd::Ok) break;
    }
    sink.SetLength(olen);
    sink.MoveTo(out);
    return result == GroupEnd::Ok ? 0 : -1;
}
