// The two binary variable blocks: 0xFF10 (8-bit text in a code page, first variant
// layout) and 0xFE10 (UTF-8, second variant layout, a body length in front).
#include <cstdint>

#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XeClassLib/Xe_Variable.h"
#include "xeport/byteorder.h"

namespace {

constexpr int kMarker1 = 0xFF10;
constexpr int kMarker2 = 0xFE10;
constexpr int kMaxId = 0x7FFF;
constexpr unsigned kUtf8 = 65001;

void PutU16(Xe_Buffer& b, unsigned v) {
    BYTE x[2];
    xeport::StoreBig16(x, (uint16_t)v);
    b.Append(x, 2);
}

void PutU32(Xe_Buffer& b, uint32_t v) {
    BYTE x[4];
    xeport::StoreBig32(x, v);
    b.Append(x, 4);
}

// The id's bytes, cut to what a u16 count in front of it may announce.
Xe_AString IdBytes(const Xe_WString& id, unsigned codePage) {
    Xe_AString a(id, -1, codePage);
    if (a.GetLength() > kMaxId) a = Xe_AString((const char*)a, kMaxId);
    return a;
}

} // namespace

int Xe_VariableList::Save(Xe_Buffer& buffer, unsigned int codePage, int version) const {
    if (codePage == 0) codePage = XeGetLocaleCP();
    // Entries are made first: one whose value the first layout cannot carry (a text
    // too long for its count) is left out, so the count always matches.
    Xe_Buffer body;
    int count = 0;
    for (int i = 0; i < Count() && count < 0xFFFF; ++i) {
        const Xe_Variable* v = GetItem(i);
        if (!v) continue;
        const Xe_AString id = IdBytes(v->m_strId, codePage);
        // A zero id length marks a missing entry, which readers skip as such: an id
        // the code page cannot carry at all is left out.
        if (id.GetLength() == 0) continue;
        const LONG mark = body.GetLength();
        PutU16(body, (unsigned)id.GetLength());
        body.Append((const BYTE*)(const char*)id, id.GetLength());
        if (v->m_varValue.Save(body, codePage) < 0) {
            body.Delete(mark, body.GetLength() - mark);
            continue;
        }
        ++count;
    }
    PutU16(buffer, kMarker1);
    PutU16(buffer, (unsigned)version);
    if (version >= 3100) PutU16(buffer, codePage);
    PutU16(buffer, (unsigned)count);
    buffer.Append(body.GetPtr(0), body.GetLength());
    return buffer.GetLength();
}

int Xe_VariableList::Load(const Xe_Buffer& buffer, int offset, unsigned int codePage) {
    Clear();
    const int64_t length = buffer.GetLength();
    if (length == 0) return 0;
    const BYTE* data = buffer.GetPtr(0);
    int64_t pos = offset < 0 ? 0 : offset;
    const auto left = [&](int64_t n) { return length - pos >= n; };
    if (!left(2)) return (int)length;
    if (xeport::LoadBig16(data + pos) != kMarker1) return -1;
    pos += 2;
    if (!left(2)) return (int)length;
    const int version = xeport::LoadBig16(data + pos);
    pos += 2;
    if (version >= 3100) {
        if (!left(2)) return (int)length;
        codePage = xeport::LoadBig16(data + pos);
        pos += 2;
    }
    if (!left(2)) return (int)length;
    const int count = xeport::LoadBig16(data + pos);
    pos += 2;
    for (int i = 0; i < count; ++i) {
        if (!left(2)) return (int)length;
        const int idLength = xeport::LoadBig16(data + pos);
        pos += 2;
        if (idLength == 0) {
            if (!left(4)) return (int)length;
            pos += 4;
            continue;
        }
        if (!left(idLength)) return (int)length;
        Xe_Variable v;
        v.m_strId.Set(reinterpret_cast<const char*>(data + pos), idLength, codePage);
        pos += idLength;
        const int next = v.m_varValue.Load(buffer, (int)pos, codePage);
        if (next < 0) {
            Clear();
            return next;
        }
        pos = next;
        Add(&v);
    }
    return (int)pos;
}

int Xe_VariableList::Save2(Xe_Buffer& buffer, unsigned int, int version) const {
    Xe_Buffer body;
    const int count = Count() < 0xFFFF ? Count() : 0xFFFF;
    PutU16(body, (unsigned)count);
    for (int i = 0; i < count; ++i) {
        const Xe_Variable* v = GetItem(i);
        if (!v || v->m_strId.IsEmpty()) {
            PutU16(body, 0);
            continue;
        }
        const Xe_AString id = IdBytes(v->m_strId, kUtf8);
        PutU16(body, (unsigned)id.GetLength());
        body.Append((const BYTE*)(const char*)id, id.GetLength());
        v->m_varValue.Save2(body);
    }
    PutU16(buffer, kMarker2);
    PutU16(buffer, (unsigned)version);
    const uint32_t bodyLength = (uint32_t)body.GetLength();
    if (bodyLength < 0x8000)
        PutU16(buffer, bodyLength);
    else
        PutU32(buffer, bodyLength | 0x80000000u);
    buffer.Append(body.GetPtr(0), body.GetLength());
    return buffer.GetLength();
}

int Xe_VariableList::Load2(const Xe_Buffer& buffer, int offset, unsigned int) {
    Clear();
    const int64_t length = buffer.GetLength();
    const BYTE* data = buffer.GetPtr(0);
    int64_t pos = offset < 0 ? 0 : offset;
    if (length - pos < 4) return 0;
    if (xeport::LoadBig16(data + pos) != kMarker2) return -1;
    pos += 4; // marker and version
    if (length - pos < 2) return 0;
    int64_t bodyLength;
    if (data[pos] & 0x80) {
        if (length - pos < 4) return 0;
        bodyLength = xeport::LoadBig32(data + pos) & 0x7FFFFFFFu;
        pos += 4;
    } else {
        bodyLength = xeport::LoadBig16(data + pos);
        pos += 2;
    }
    if (length - pos < bodyLength) return 0;
    const int64_t end = pos + bodyLength;
    if (end - pos < 2) return -1;
    const int count = xeport::LoadBig16(data + pos);
    pos += 2;
    // Values must lie inside the body: the value reader sees only up to its end.
    const Xe_Buffer window(data, (LONG)end);
    for (int i = 0; i < count; ++i) {
        if (end - pos < 2) return -1;
        const int idLength = xeport::LoadBig16(data + pos);
        pos += 2;
        if (idLength == 0) continue;
        if (end - pos < idLength) return -1;
        Xe_Variable v;
        v.m_strId.Set(reinterpret_cast<const char*>(data + pos), idLength, kUtf8);
        pos += idLength;
        const int next = v.m_varValue.Load2(window, (int)pos);
        if (next < 0) return next;
        pos = next;
        Add(&v);
    }
    return (int)pos;
}
