// The two binary forms of a variant: a big-endian u16 type code and a payload.
// The first layout writes STRING text in a chosen code page with a u16 count and a
// BLOB with a u32 count; the second writes UTF-8 text and counts of 2 bytes (below
// 0x8000) or 4 bytes with the top bit set.
#include <cstring>
#include <new>

#include <xeport/byteorder.h>
#include <xeport/assert.h>

#include "XeBaseLib/Xe_BaseUtil.h"
#include "XeClassLib/Xe_Currency.h"
#include "XeClassLib/Xe_DateTime.h"
#include "XeClassLib/Xe_Object.h"
#include "XeClassLib/Xe_Variant.h"

namespace {

constexpr unsigned int kUtf8 = 65001;
constexpr int64_t kMaxShortCount = 0x7FFF;

// The bytes a value puts behind its type code, gathered before anything is written
// so that a value that cannot be written leaves the buffer as it was.
struct Payload {
    unsigned short code = 0;
    BYTE fixed[8] = {};
    int fixedLength = 0;
    const BYTE* bytes = nullptr; // STRING or BLOB contents
    int64_t count = -1;          // their length; -1 when the code has no counted part
    Xe_AString text;             // keeps converted text alive
};

// The value area seen as T (the accessors all give its address).
template <class T> const T& ValueAs(const Xe_Variant& v) {
    return *reinterpret_cast<const T*>(v.GetConstStr());
}

void Gather(const Xe_Variant& v, unsigned int codePage, Payload& p) {
    p.code = v.vt;
    switch (v.vt) {
    case XE_VAR_REFERENCE: // without target: null
        p.code = XE_VAR_NULL;
        break;
    case XE_VAR_INTEGER:
        xeport::StoreBig32(p.fixed, (uint32_t)ValueAs<LONG>(v));
        p.fixedLength = 4;
        break;
    case XE_VAR_DECIMAL:
        if (xe_isinf(ValueAs<double>(v))) {
            p.code = XE_VAR_NULL; // infinite or not a number
            break;
        }
        xe_dtobyte(ValueAs<double>(v), reinterpret_cast<char*>(p.fixed));
        p.fixedLength = 8;
        break;
    case XE_VAR_CURRENCY:
        xeport::StoreBig64(p.fixed, (uint64_t)v.GetConstCurrency()->GetAmount());
        p.fixedLength = 8;
        break;
    case XE_VAR_DATE:
        xe_dtobyte(v.GetConstDateTime()->GetStoredValue(), reinterpret_cast<char*>(p.fixed));
        p.fixedLength = 8;
        break;
    case XE_VAR_STRING:
        p.text.Set((const WCHAR*)*v.GetConstStr(), -1, codePage);
        p.bytes = reinterpret_cast<const BYTE*>((const char*)p.text);
        p.count = p.text.GetLength();
        break;
    case XE_VAR_BLOB:
        p.bytes = v.GetConstBinary()->GetPtr(0);
        p.count = v.GetConstBinary()->GetLength();
        break;
    default:
        break; // ARRAY, object and unknown codes: the code alone
    }
}

// Appends code, fixed part, count (countWidth bytes, OR-ed with countFlag) and the
// counted bytes; the buffer's new length, or -1 when the buffer cannot grow (it is
// then left as it was).
int Write(Xe_Buffer& buffer, const Payload& p, int countWidth, uint32_t countFlag) {
    XE_ASSERT(countWidth == 2 || countWidth == 4);
    XE_ASSERT(p.fixedLength >= 0 && p.fixedLength <= (int)sizeof p.fixed);
    // A count of two bytes was checked to fit by the caller.
    XE_ASSERT(countWidth == 4 || p.count <= 0xFFFF);
    const LONG old = buffer.GetLength();
    const int64_t total = 2 + p.fixedLength + (p.count >= 0 ? countWidth + p.count : 0);
    if (total > INT32_MAX - (int64_t)old) return -1;
    if (buffer.AddSize((LONG)total) != old + total) return -1;
    BYTE* at = buffer.GetSafePtr(old);
    xeport::StoreBig16(at, p.code);
    at += 2;
    std::memcpy(at, p.fixed, (size_t)p.fixedLength);
    at += p.fixedLength;
    if (p.count < 0) return buffer.GetLength();
    if (countWidth == 2)
        xeport::StoreBig16(at, (uint16_t)p.count);
    else
        xeport::StoreBig32(at, (uint32_t)p.count | countFlag);
    at += countWidth;
    if (p.count > 0) std::memcpy(at, p.bytes, (size_t)p.count);
    return buffer.GetLength();
}

// Reads the second layout's count at pos: its value and width, or false when the
// buffer ends inside it.
bool ReadCount2(const BYTE* data, int64_t length, int64_t pos, int64_t& count, int& width) {
    XE_ASSERT(pos >= 0);
    if (length - pos < 2) return false;
    if (data[pos] & 0x80) {
        if (length - pos < 4) return false;
        count = xeport::LoadBig32(data + pos) & 0x7FFFFFFFu;
        width = 4;
    } else {
        count = xeport::LoadBig16(data + pos);
        width = 2;
    }
    return true;
}

} // namespace

// Gives the variant code with a value area that is valid for that kind and empty.
void Xe_Variant::SetEmpty(unsigned short code) {
    Clear();
    vt = code;
    if (code == XE_VAR_ARRAY) Build<Xe_VariantList>();
    if (code == XE_VAR_OBJECT) Build<Xe_ObjectHolder>();
}

int Xe_Variant::Save(Xe_Buffer& buffer, unsigned int codePage) const {
    Payload p;
    Gather(*ResolveConst(), codePage, p);
    // The u16 count cannot describe a longer text.
    if (p.code == XE_VAR_STRING && p.count > 0xFFFF) return -1;
    return Write(buffer, p, p.code == XE_VAR_STRING ? 2 : 4, 0);
}

int Xe_Variant::Save2(Xe_Buffer& buffer) const {
    Payload p;
    Gather(*ResolveConst(), kUtf8, p);
    if (p.count <= kMaxShortCount) return Write(buffer, p, 2, 0);
    return Write(buffer, p, 4, 0x80000000u);
}

int Xe_Variant::ReadPayload(unsigned short code, const Xe_Buffer& buffer, int64_t pos,
                            unsigned int codePage, int layout, bool typed) {
    const BYTE* data = buffer.GetPtr(0);
    const int64_t length = buffer.GetLength();
    const int64_t left = length - pos;
    switch (code) {
    case XE_VAR_INTEGER:
        if (left < 4) return -1;
        *As<LONG>() = (LONG)xeport::LoadBig32(data + pos);
        return (int)(pos + 4);
    case XE_VAR_DECIMAL: {
        if (left < 8) return -1;
        const double x = xe_bytetod(reinterpret_cast<const char*>(data + pos));
        *As<double>() = x;
        if (!typed && xe_isinf(x)) Clear();
        return (int)(pos + 8);
    }
    case XE_VAR_CURRENCY:
        if (left < 8) return -1;
        GetCurrency()->SetAmount((int64_t)xeport::LoadBig64(data + pos));
        return (int)(pos + 8);
    case XE_VAR_DATE:
        if (left < 8) return -1;
        GetDateTime()->SetStoredValue(xe_bytetod(reinterpret_cast<const char*>(data + pos)));
        return (int)(pos + 8);
    case XE_VAR_STRING:
    case XE_VAR_BLOB: {
        int64_t count = 0;
        int width = 0;
        if (layout == 2) {
            if (!ReadCount2(data, length, pos, count, width)) return -1;
        } else if (code == XE_VAR_STRING) {
            if (left < 2) return -1;
            count = xeport::LoadBig16(data + pos);
            width = 2;
        } else {
            if (left < 4) return -1;
            count = (int32_t)xeport::LoadBig32(data + pos);
            width = 4;
            if (count < 0) return -1;
        }
        pos += width;
        if (length - pos < count) return -1;
        if (code == XE_VAR_STRING) {
            if (count > 0)
                GetStr()->Set(reinterpret_cast<const char*>(data + pos), (int)count,
                              layout == 2 ? kUtf8 : codePage);
        } else if (count > 0) {
            GetBinary()->Set(data + pos, (LONG)count);
        }
        return (int)(pos + count);
    }
    default:
        return (int)pos; // no payload
    }
}

int Xe_Variant::Load(const Xe_Buffer& buffer, int offset, unsigned int codePage) {
    return LoadTagged(buffer, offset, codePage, 1);
}

int Xe_Variant::Load2(const Xe_Buffer& buffer, int offset) {
    return LoadTagged(buffer, offset, kUtf8, 2);
}

int Xe_Variant::LoadTagged(const Xe_Buffer& buffer, int offset, unsigned int codePage, int layout) {
    Clear();
    const int64_t length = buffer.GetLength();
    if (offset < 0 || length - offset < 2) return -1;
    const unsigned short code = xeport::LoadBig16(buffer.GetPtr(offset));
    SetEmpty(code);
    // A code without payload may end the buffer: ARRAY and object values are
    // written as their code alone.
    return ReadPayload(code, buffer, (int64_t)offset + 2, codePage, layout, false);
}

int Xe_Variant::Load(short type, const Xe_Buffer& buffer, int offset, unsigned int codePage) {
    const int end = LoadTyped((unsigned short)type, buffer, offset, codePage, 1);
    // An empty or broken text reads back as null.
    if (vt == XE_VAR_STRING && (end < 0 || GetStr()->IsEmpty())) Clear();
    return end;
}

int Xe_Variant::Load2(short type, const Xe_Buffer& buffer, int offset) {
    return LoadTyped((unsigned short)type, buffer, offset, kUtf8, 2);
}

int Xe_Variant::LoadTyped(unsigned short code, const Xe_Buffer& buffer, int offset,
                          unsigned int codePage, int layout) {
    Clear();
    if (offset < 0 || offset >= buffer.GetLength()) return -1;
    SetEmpty(code);
    return ReadPayload(code, buffer, offset, codePage, layout, true);
}
