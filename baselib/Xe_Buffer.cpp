/*
 * Implements a reference-counted byte buffer with editing and Base64 conversion. GetSafeBuffer is
 * the centre of the writing methods: it gives a buffer of the wanted length that no other owner
 * shares, moving the contents if it must. Pointers into the old contents may be stale after it, so
 * methods that take a source pin it first and write through the returned pointer. Set, Append and
 * Insert also put a zero behind the data, which the length doesn't count. Decoding builds its
 * result in a separate buffer and shares it at the end.
 */
#include "XeBaseLib/Xe_Buffer.h"

#include <climits>
#include <cstring>

#include "baselib/Xe_StrCore.h"
#include "baselib/Xe_StrPool.h"

using Core = xe_base::Xe_StrCore<BYTE>;

namespace {

// Room kept below INT_MAX so that a length plus the header never overflows.
constexpr LONG kMaxLength = INT_MAX - 64;

// The position of a character is its six-bit value; the encoder indexes this text and the
// decoder's table is built from it.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of a Base64 character, -1 for every other byte.
struct Base64Values {
    signed char v[256];
    constexpr Base64Values() : v() {
        // Everything starts as -1, so '=' and line breaks stay invalid after the 64 characters are
        // entered: 'A' becomes 0 and '/' 63.
        for (int i = 0; i < 256; ++i) v[i] = -1;
        for (int i = 0; i < 64; ++i) v[(BYTE)kAlphabet[i]] = (signed char)i;
    }
};
constexpr Base64Values kValues;

inline bool IsLeadingBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

// ---------------------------------------------------------------------------------
// The handler

Xe_BufferHandler::Xe_BufferHandler() : Xe_ItemHandler("Xe_Buffer", 64) {}

void Xe_BufferHandler::_AssignItem(void* target, const void* source) {
    xe_base::XeAssignItem<Xe_Buffer>(target, source);
}

// Orders by unsigned bytes over the common length and puts the shorter buffer first if those
// agree: {1, 2} comes before {1, 2, 0}.
int Xe_BufferHandler::_CompareItem(const void* a, const void* b) {
    const auto& x = *static_cast<const Xe_Buffer*>(a);
    const auto& y = *static_cast<const Xe_Buffer*>(b);
    const LONG nx = x.GetLength(), ny = y.GetLength();
    const LONG n = nx < ny ? nx : ny;
    // Empty buffers may have no data pointer, so memcmp is left out for them.
    if (n > 0) {
        const int c = std::memcmp(x.GetPtr(0), y.GetPtr(0), (size_t)n);
        if (c) return c < 0 ? -1 : 1;
    }
    return (nx > ny) - (nx < ny);
}

void Xe_Buffer::InitWithMemory(Xe_Buffer* p) {
    xe_base::XeInitWithMemory(p);
}

void Xe_Buffer::FreeWithMemory(Xe_Buffer* p) {
    xe_base::XeFreeWithMemory(p);
}

// ---------------------------------------------------------------------------------
// Construction and buffer access

Xe_Buffer::Xe_Buffer(const Xe_Buffer& other) : m_pData(nullptr) {
    Core::Share(m_pData, other.m_pData);
}

Xe_Buffer::Xe_Buffer(const BYTE* source, LONG length) : m_pData(nullptr) {
    Set(source, length);
}

Xe_Buffer& Xe_Buffer::operator=(Xe_Buffer&& other) noexcept {
    if (this != &other) {
        Release();
        m_pData = other.m_pData;
        other.m_pData = nullptr;
    }
    return *this;
}

Xe_Buffer& Xe_Buffer::Set(const Xe_Buffer& other) {
    Core::Share(m_pData, other.m_pData);
    return *this;
}

Xe_Buffer& Xe_Buffer::Set(const BYTE* source, LONG length) {
    if (length <= 0) {
        Release();
        return *this;
    }
    // Must come before GetSafeBuffer, which can let go of the old buffer while source still points
    // into it.
    const Core::Pin pin(m_pData, source);
    BYTE* d = GetSafeBuffer(length);
    if (!d) return *this;
    // Without a source the buffer gets its length but its bytes are not set.
    if (source) std::memmove(d, source, (size_t)length);
    d[length] = 0;
    return *this;
}

Xe_BufferData* Xe_Buffer::GetData() const {
    return Core::Header(m_pData);
}

void Xe_Buffer::Release() {
    Core::Release(m_pData);
}

void Xe_Buffer::Release(Xe_BufferData* data) {
    if (data && data->Release() <= 0) FreeData(data);
}

void Xe_Buffer::FreeData(Xe_BufferData* data) {
    Xe_BufferPool::FreeBuffer(data);
}

void Xe_Buffer::AllocBuffer(LONG length) {
    // The old contents go first, so a length above the limit leaves the buffer empty.
    Release();
    if (length <= kMaxLength) Core::Alloc(m_pData, length);
}

int Xe_Buffer::IsEmpty() const {
    return GetLength() == 0;
}

LONG Xe_Buffer::GetLength() const {
    return Core::Length(m_pData);
}

LONG Xe_Buffer::GetAllocLength() const {
    return Core::Capacity(m_pData);
}

BYTE Xe_Buffer::GetAt(LONG position) const {
    return position >= 0 && position < GetLength() ? m_pData[position] : 0;
}

void Xe_Buffer::SetAt(LONG position, BYTE value) {
    if (position < 0 || position >= GetLength()) return;
    if (BYTE* d = GetSafeBuffer(-1)) d[position] = value;
}

// Returns a buffer of the given length that this object alone owns, or null; a negative length
// keeps the present one. It writes no terminator for the new length, so methods that promise one
// do so themselves.
BYTE* Xe_Buffer::GetSafeBuffer(LONG length) {
    const LONG old = GetLength();
    if (length < 0) length = old;
    if (length > kMaxLength) return nullptr;
    if (!m_pData) {
        if (length <= 0) return nullptr;
        Core::Alloc(m_pData, length);
        return m_pData;
    }
    Xe_BufferData* h = GetData();
    // Shared bytes must not change for the other owners, and too small a block can't grow in
    // place; both cases need a new one.
    if (h->nRefs > 1 || h->nAllocLength < length) {
        if (length == 0) {
            Release();
            return nullptr;
        }
        BYTE* fresh;
        // On failure nothing has been changed yet, so the old contents and length remain.
        if (!Core::Alloc(fresh, length)) return nullptr;
        // The contents that fit and the byte behind them.
        std::memcpy(fresh, m_pData, (size_t)(length < old ? length : old) + 1);
        // The old block is released only after its bytes have been copied; other owners keep it
        // alive.
        BYTE* previous = m_pData;
        m_pData = fresh;
        Release(Core::Header(previous));
        return m_pData;
    }
    // Sole owner with enough room: only the length changes, and bytes gained by growing hold
    // whatever was there.
    h->nDataLength = length;
    return m_pData;
}

LONG Xe_Buffer::SetSize(LONG length) {
    Xe_BufferData* h = GetData();
    // Only the recorded length moves, within the capacity; any other size is ignored, which the
    // caller sees from the result.
    if (h && length >= 0 && length <= h->nAllocLength) h->nDataLength = length;
    return GetLength();
}

LONG Xe_Buffer::AddSize(LONG count) {
    const LONG old = GetLength();
    // Subtracting from the limit avoids the overflow that old + count could cause. A negative
    // count shrinks: -2 on 5 bytes leaves 3.
    if (count > kMaxLength - old) return old;
    GetSafeBuffer(old + count);
    return GetLength();
}

// ---------------------------------------------------------------------------------
// Editing

Xe_Buffer& Xe_Buffer::Append(const BYTE* source, LONG length) {
    // Read before GetSafeBuffer changes the length, as it marks where the new bytes go.
    const LONG old = GetLength();
    if (length <= 0 || length > kMaxLength - old) return *this;
    const Core::Pin pin(m_pData, source);
    BYTE* d = GetSafeBuffer(old + length);
    if (!d) return *this;
    if (source) std::memcpy(d + old, source, (size_t)length);
    // The spare bytes behind every buffer always leave room for the terminator.
    d[old + length] = 0;
    return *this;
}

Xe_Buffer& Xe_Buffer::AppendStr(const char* text) {
    if (text) Append(reinterpret_cast<const BYTE*>(text), (LONG)std::strlen(text));
    return *this;
}

Xe_Buffer& Xe_Buffer::AppendStr(const WCHAR* text, LONG length, unsigned int codePage) {
    if (!text || length == 0) return *this;
    const Xe_AString bytes(text, length < 0 ? -1 : length, codePage);
    // The terminator isn't part of the length and so isn't appended. A failed conversion has
    // length 0, which Append ignores.
    return Append(reinterpret_cast<const BYTE*>((const char*)bytes), bytes.GetLength());
}

Xe_Buffer& Xe_Buffer::Insert(LONG position, const BYTE* source, LONG length) {
    const LONG old = GetLength();
    if (length <= 0 || length > kMaxLength - old) return *this;
    // Positions outside the data are moved to the nearer end.
    const LONG p = position < 0 ? 0 : position > old ? old : position;
    const Core::Pin pin(m_pData, source);
    BYTE* d = GetSafeBuffer(old + length);
    if (!d) return *this;
    // Opens the gap before the source is copied; the ranges may overlap, hence memmove. For 3
    // bytes at 2 of 5, the last 3 and the byte behind them move from 2 to 5.
    std::memmove(d + p + length, d + p, (size_t)(old - p) + 1);
    if (source) std::memcpy(d + p, source, (size_t)length);
    d[old + length] = 0;
    return *this;
}

LONG Xe_Buffer::Delete(LONG position, LONG count) {
    const LONG length = GetLength();
    if (!m_pData) return 0;
    if (position < 0) position = 0;
    const LONG rest = length - position;
    const LONG m = rest < count ? rest : count;
    if (m <= 0 || position >= length) return m;
    BYTE* d = GetSafeBuffer(-1);
    if (!d) return 0;
    // Closes the gap and takes the byte behind the data along: removing 3 at 2 from 10 moves 6
    // bytes from 5 to 2.
    std::memmove(d + position, d + position + m, (size_t)(length - position - m) + 1);
    // The header is fetched anew because GetSafeBuffer may have replaced the block.
    GetData()->nDataLength = length - m;
    return m;
}

// ---------------------------------------------------------------------------------
// Base64

Xe_AString Xe_Buffer::EncodeBase64() const {
    Xe_AString out;
    const LONG n = GetLength();
    // The limit keeps the encoded length, four characters for every three bytes, within the range
    // of a LONG.
    if (n == 0 || n > kMaxLength / 4 * 3) return out;
    // Rounds up to whole groups: 5 bytes need 7 / 3 * 4 = 8 characters.
    char* d = out.GetSafeBuffer((n + 2) / 3 * 4);
    if (!d) return out;
    const BYTE* s = m_pData;
    LONG i = 0;
    // Three bytes are cut into four six-bit values: "Man" gives 19, 22, 5 and 46, which is "TWFu".
    for (; i + 3 <= n; i += 3, s += 3, d += 4) {
        d[0] = kAlphabet[s[0] >> 2];
        d[1] = kAlphabet[(s[0] & 3) << 4 | s[1] >> 4];
        d[2] = kAlphabet[(s[1] & 15) << 2 | s[2] >> 6];
        d[3] = kAlphabet[s[2] & 63];
    }
    // Leftover bytes are filled up with zero bits and '=': "Ma" becomes "TWE=" and "M" becomes
    // "TQ==".
    if (n - i == 2) {
        d[0] = kAlphabet[s[0] >> 2];
        d[1] = kAlphabet[(s[0] & 3) << 4 | s[1] >> 4];
        d[2] = kAlphabet[(s[1] & 15) << 2];
        d[3] = '=';
    } else if (n - i == 1) {
        d[0] = kAlphabet[s[0] >> 2];
        d[1] = kAlphabet[(s[0] & 3) << 4];
        d[2] = d[3] = '=';
    }
    return out;
}

Xe_Buffer& Xe_Buffer::DecodeBase64(const char* text, LONG length) {
    if (!text || length == 0) {
        Release();
        return *this;
    }
    if (length < 0) length = (LONG)strnlen(text, (size_t)kMaxLength);
    _DecodeBase64(text, length);
    return *this;
}

// Counts the alphabet characters first to learn the exact size, then decodes until that many bytes
// are written. Characters outside the alphabet, padding included, are skipped wherever they stand.
void Xe_Buffer::_DecodeBase64(const char* text, LONG length) {
    // The text may lie in this very buffer: decode into a new one, then let go.
    Xe_Buffer out;
    // Decoded data is shorter than its text, so length bytes are always enough.
    if (length > 0 && !out.GetSafeBuffer(length)) {
        Release();
        return;
    }
    // The length counts from after the leading blanks; the text's terminator (or,
    // for a text inside this buffer, its end) bounds the count, so a text that
    // starts with blanks must be terminated.
    LONG i = 0;
    while (i < length && IsLeadingBlank(text[i])) ++i;
    const char* s = text + i;
    LONG n = length;
    if (m_pData && s >= reinterpret_cast<const char*>(m_pData) &&
        s <= reinterpret_cast<const char*>(m_pData) + GetLength()) {
        const LONG room = GetLength() - (LONG)(s - reinterpret_cast<const char*>(m_pData));
        if (room < n) n = room;
    }
    LONG v = 0, end = 0;
    for (; end < n && s[end]; ++end)
        if (kValues.v[(BYTE)s[end]] >= 0) ++v;
    // Seven characters give 3 + 2 = 5 bytes and six give 3 + 1 = 4. A single leftover character
    // holds only six bits and adds nothing.
    const LONG bytes = v / 4 * 3 + (v % 4 == 2 ? 1 : v % 4 == 3 ? 2 : 0);
    if (out.m_pData) {
        BYTE* d = out.m_pData;
        LONG written = 0;
        int quad[4] = {};
        int got = 0;
        // A last group of two or three characters gives one or two bytes.
        auto flush = [&] {
            const BYTE b[3] = {(BYTE)(quad[0] << 2 | quad[1] >> 4),
                               (BYTE)(quad[1] << 4 | quad[2] >> 2), (BYTE)(quad[2] << 6 | quad[3])};
            // The bound on written makes a short last group store just its one or two bytes.
            for (int j = 0; j < 3 && written < bytes; ++j) d[written++] = b[j];
            // Cleared so that the unused places of a short group count as zero bits.
            quad[0] = quad[1] = quad[2] = quad[3] = 0;
            got = 0;
        };
        const auto* u = reinterpret_cast<const BYTE*>(s);
        for (LONG k = 0; k < end && written < bytes;) {
            // Whole groups of four alphabet characters straight through; anything
            // else (line breaks, padding) one character at a time.
            if (got == 0) {
                while (k + 4 <= end && written + 3 <= bytes) {
                    const int a = kValues.v[u[k]], b = kValues.v[u[k + 1]], c = kValues.v[u[k + 2]],
                              e = kValues.v[u[k + 3]];
                    // An invalid character is -1, and a single one makes the whole OR negative.
                    if ((a | b | c | e) < 0) break;
                    d[written] = (BYTE)(a << 2 | b >> 4);
                    d[written + 1] = (BYTE)(b << 4 | c >> 2);
                    d[written + 2] = (BYTE)(c << 6 | e);
                    written += 3;
                    k += 4;
                }
                if (k >= end || written >= bytes) break;
            }
            const int value = kValues.v[u[k++]];
            if (value < 0) continue;
            quad[got++] = value;
            if (got == 4) flush();
        }
        // Two or three characters left at the end still carry data; one alone doesn't.
        if (got > 1) flush();
        // The buffer was sized by the text, so the length is now set to the decoded count.
        out.GetData()->nDataLength = bytes;
        d[bytes] = 0;
    }
    // Only here is the old buffer let go, when text that may lie in it is no longer needed. If
    // nothing was decoded into out, this leaves the object empty.
    Set(out);
}
