// The property exchanges of the control's persistence and the PX_ functions.
#include "port/mfc/propexchange.h"

#include <cstring>
#include <string>
#include <type_traits>

CPropExchange::~CPropExchange() = default;

// Sets m_dwVersion as well as exchanging the number. In a blob, which has no names, this call must
// hold the same place when loading as when saving.
BOOL CPropExchange::ExchangeVersion(DWORD& versionLoaded, DWORD versionDefault, BOOL convert) {
    if (!m_bLoading) {
        // With versionLoaded 1 and versionDefault 3, converting writes 3 and not converting writes
        // 1, so old data can keep its old version. versionLoaded itself is left alone.
        LONG v = (LONG)(convert ? versionDefault : versionLoaded);
        m_dwVersion = (DWORD)v;
        return ExchangeProp(u"_Version", VT_I4, &v, nullptr);
    }
    LONG v = (LONG)versionDefault;
    const LONG def = (LONG)versionDefault;
    // The result can be ignored because a missing version leaves the default in v.
    ExchangeProp(u"_Version", VT_I4, &v, &def);
    versionLoaded = (DWORD)v;
    m_dwVersion = versionLoaded;
    // Without convert, data of another version is refused: loaded 1 against default 3 gives FALSE,
    // though versionLoaded and m_dwVersion already hold 1.
    return convert || versionLoaded == versionDefault;
}

// ---- values

namespace {

// The types a property is exchanged as: each with its C++ type, its VARIANT field
// and, but for text, the little-endian form it takes in the blob.
template <VARTYPE VT> struct Prop;
template <> struct Prop<VT_I2> {
    using T = short;
    using Wire = int16_t;
    static bool Put(VARIANT* v, T x) { return V_I2(v) = x, true; }
    static T Take(const VARIANT& v) { return V_I2(&v); }
    static Wire ToWire(T x) { return x; }
    static T FromWire(Wire w) { return w; }
};
template <> struct Prop<VT_BOOL> {
    using T = BOOL;
    using Wire = int16_t;
    // BOOL is an int, while a VARIANT holds a 16-bit VARIANT_BOOL whose true is -1, so the value
    // is mapped and not copied. An int of 5 is stored as -1 and comes back as TRUE.
    static bool Put(VARIANT* v, T x) { return V_BOOL(v) = x ? VARIANT_TRUE : VARIANT_FALSE, true; }
    static T Take(const VARIANT& v) { return V_BOOL(&v) ? TRUE : FALSE; }
    static Wire ToWire(T x) { return x ? -1 : 0; }
    static T FromWire(Wire w) { return w ? TRUE : FALSE; }
};
template <> struct Prop<VT_I4> {
    using T = LONG;
    using Wire = int32_t;
    static bool Put(VARIANT* v, T x) { return V_I4(v) = x, true; }
    static T Take(const VARIANT& v) { return V_I4(&v); }
    static Wire ToWire(T x) { return x; }
    static T FromWire(Wire w) { return w; }
};
template <> struct Prop<VT_UI4> {
    using T = ULONG;
    using Wire = uint32_t;
    static bool Put(VARIANT* v, T x) { return V_UI4(v) = x, true; }
    static T Take(const VARIANT& v) { return V_UI4(&v); }
    static Wire ToWire(T x) { return x; }
    static T FromWire(Wire w) { return w; }
};
template <> struct Prop<VT_R4> {
    using T = float;
    using Wire = float;
    static bool Put(VARIANT* v, T x) { return V_R4(v) = x, true; }
    static T Take(const VARIANT& v) { return V_R4(&v); }
    static Wire ToWire(T x) { return x; }
    static T FromWire(Wire w) { return w; }
};
template <> struct Prop<VT_R8> {
    using T = double;
    using Wire = double;
    static bool Put(VARIANT* v, T x) { return V_R8(v) = x, true; }
    static T Take(const VARIANT& v) { return V_R8(&v); }
    static Wire ToWire(T x) { return x; }
    static T FromWire(Wire w) { return w; }
};
template <> struct Prop<VT_BSTR> {
    using T = std::u16string;
    static bool Put(VARIANT* v, const T& x) {
        V_BSTR(v) = SysAllocStringLen(x.data(), (UINT)x.size());
        // A null BSTR counts as empty text, so a null result is a failure only when there was text
        // to copy.
        return V_BSTR(v) != nullptr || x.empty();
    }
    // The length comes from the BSTR and not from a terminator, so embedded nulls survive; a null
    // BSTR has length 0.
    static T Take(const VARIANT& v) { return T(V_BSTR(&v) ? V_BSTR(&v) : u"", SysStringLen(V_BSTR(&v))); }
};

// Calls f with the Prop of the type, or answers otherwise for a type not exchanged.
template <class R, class F> R WithProp(VARTYPE vt, R otherwise, F&& f) {
    // Each case passes an empty tag of a different type, so a generic lambda is compiled once per
    // property type. For VT_I4 its P::T is LONG.
    switch (vt) {
    case VT_I2:
        return f(Prop<VT_I2>{});
    case VT_BOOL:
        return f(Prop<VT_BOOL>{});
    case VT_I4:
        return f(Prop<VT_I4>{});
    case VT_UI4:
        return f(Prop<VT_UI4>{});
    case VT_R4:
        return f(Prop<VT_R4>{});
    case VT_R8:
        return f(Prop<VT_R8>{});
    case VT_BSTR:
        return f(Prop<VT_BSTR>{});
    default:
        return otherwise;
    }
}

// The cast is unchecked: the pointer must address exactly P::T, so VT_BOOL needs a BOOL and
// VT_BSTR a std::u16string, not a BSTR.
template <class P> typename P::T& Value(void* value) {
    return *static_cast<typename P::T*>(value);
}

template <class P> const typename P::T& Value(const void* value) {
    return *static_cast<const typename P::T*>(value);
}

} // namespace

void XePropCopy(VARTYPE vt, void* value, const void* def) {
    // Without a default the value keeps what it held.
    if (!def) return;
    WithProp(vt, false, [&](auto p) {
        using P = decltype(p);
        Value<P>(value) = Value<P>(def);
        return true;
    });
}

// On success the caller owns the VARIANT and must clear it, since text is held as a newly
// allocated BSTR.
bool XePropToVariant(VARTYPE vt, const void* value, VARIANT* out) {
    VariantInit(out);
    return WithProp(vt, false, [&](auto p) {
        using P = decltype(p);
        V_VT(out) = vt;
        return P::Put(out, Value<P>(value));
    });
}

bool XePropFromVariant(VARTYPE vt, const VARIANT& in, void* value) {
    VARIANT v;
    VariantInit(&v);
    // Converts what the source supplied to the wanted type, so the text "42" can be read as VT_I4
    // 42. If that fails, value is untouched and the caller can apply its default.
    if (FAILED(VariantChangeType(&v, &in, 0, vt))) return false;
    const bool known = WithProp(vt, false, [&](auto p) {
        using P = decltype(p);
        Value<P>(value) = P::Take(v);
        return true;
    });
    VariantClear(&v);
    return known;
}

// ---- the blob

XePropExchangeBlob::XePropExchangeBlob(BOOL loading) {
    m_bLoading = loading;
}

// The bytes are borrowed, not copied, and must outlive the loading. Null data counts as empty
// input, and the position and failure flag start afresh.
void XePropExchangeBlob::SetInput(const uint8_t* data, size_t size) {
    in_ = data;
    size_ = data ? size : 0;
    at_ = 0;
    failed_ = false;
}

BOOL XePropExchangeBlob::Succeeded() const {
    // Loading succeeds only if the input was used up exactly: 8 bytes read out of 10 is a failure,
    // as is a short read.
    return !m_bLoading || (!failed_ && at_ == size_);
}

bool XePropExchangeBlob::Read(void* to, size_t n) {
    // at_ never passes size_, so the subtraction cannot wrap, whereas at_ + n could. Failure
    // sticks: if 4 bytes are wanted and 3 are left, a later 2-byte read fails too instead of
    // taking misaligned data.
    if (failed_ || n > size_ - at_) {
        failed_ = true;
        return false;
    }
    std::memcpy(to, in_ + at_, n);
    at_ += n;
    return true;
}

void XePropExchangeBlob::Write(const void* from, size_t n) {
    const auto* b = static_cast<const uint8_t*>(from);
    out_.insert(out_.end(), b, b + n);
}

namespace {

template <class T> T FromLittle(const uint8_t* b) {
    uint64_t v = 0;
    // The first byte is the lowest: 34 12 in hex gives 0x1234. The bits are then copied into T,
    // which lets float and double share this path; T may be at most 8 bytes.
    for (size_t i = 0; i < sizeof(T); ++i) v |= (uint64_t)b[i] << (8 * i);
    T out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}

template <class T> void ToLittle(T value, uint8_t* b) {
    uint64_t v = 0;
    std::memcpy(&v, &value, sizeof value);
    for (size_t i = 0; i < sizeof(T); ++i) b[i] = (uint8_t)(v >> (8 * i));
}

} // namespace

// The name is ignored because the blob stores values by position alone. Loading must therefore
// exchange the same types in the same order as saving did. The 8-byte buffer fits the widest
// number, a double.
BOOL XePropExchangeBlob::ExchangeProp(LPCWSTR, VARTYPE vt, void* value, const void* def) {
    uint8_t b[8];
    auto missing = [&] {
        XePropCopy(vt, value, def);
        return FALSE;
    };
    return WithProp(vt, FALSE, [&](auto p) -> BOOL {
        using P = decltype(p);
        // Must be decided at compile time, since the text type has no Wire for the other branch to
        // name.
        if constexpr (std::is_same_v<P, Prop<VT_BSTR>>) {
            auto& s = Value<P>(value);
            if (!m_bLoading) {
                // The count is in 16-bit units, not bytes: "Hi" becomes 02 00 00 00 48 00 69 00.
                ToLittle<uint32_t>((uint32_t)s.size(), b);
                Write(b, 4);
                for (char16_t c : s) {
                    ToLittle<uint16_t>((uint16_t)c, b);
                    Write(b, 2);
                }
                return TRUE;
            }
            if (!Read(b, 4)) return missing();
            // The count comes from the input. Halving the bytes left, rather than doubling n,
            // avoids overflow: with 7 bytes left, n may be at most 3.
            const uint32_t n = FromLittle<uint32_t>(b);
            // The count is checked against what is left before anything is made.
            if (n > (size_ - at_) / 2) {
                failed_ = true;
                return missing();
            }
            std::u16string text(n, u'\0');
            // Reads in_ directly, as the check above has covered all n units; at_ then moves past
            // them in one step.
            for (uint32_t i = 0; i < n; ++i) text[i] = (char16_t)FromLittle<uint16_t>(in_ + at_ + 2 * (size_t)i);
            at_ += 2 * (size_t)n;
            s = std::move(text);
            return TRUE;
        } else {
            using Wire = typename P::Wire;
            if (!m_bLoading) {
                ToLittle<Wire>(P::ToWire(Value<P>(value)), b);
                Write(b, sizeof(Wire));
                return TRUE;
            }
            if (!Read(b, sizeof(Wire))) return missing();
            Value<P>(value) = P::FromWire(FromLittle<Wire>(b));
            return TRUE;
        }
    });
}

// ---- the bag

XePropExchangeBag::XePropExchangeBag(IPropertyBag* bag, IErrorLog* log, BOOL loading)
    : bag_(bag), log_(log) {
    m_bLoading = loading;
}

BOOL XePropExchangeBag::ExchangeProp(LPCWSTR name, VARTYPE vt, void* value, const void* def) {
    if (!bag_) return FALSE;
    if (m_bLoading) {
        VARIANT v;
        VariantInit(&v);
        // The type is set before the read to tell the bag which type is wanted.
        V_VT(&v) = vt;
        const HRESULT hr = bag_->Read(name, &v, log_);
        const bool ok = SUCCEEDED(hr) && XePropFromVariant(vt, v, value);
        VariantClear(&v);
        // A property that is absent or cannot be converted takes its default, and loading still
        // returns TRUE, so the caller cannot tell the two cases apart.
        if (!ok) XePropCopy(vt, value, def);
        return TRUE;
    }
    VARIANT v;
    if (!XePropToVariant(vt, value, &v)) {
        failed_ = true;
        return FALSE;
    }
    const HRESULT hr = bag_->Write(name, &v);
    // Frees the BSTR made for text, whether or not the write succeeded.
    VariantClear(&v);
    if (FAILED(hr)) failed_ = true;
    return SUCCEEDED(hr) ? TRUE : FALSE;
}

// ---- the reset

XePropExchangeReset::XePropExchangeReset() {
    // A reset poses as a load, so code that tests for loading takes its loading path and receives
    // defaults.
    m_bLoading = TRUE;
}

BOOL XePropExchangeReset::ExchangeVersion(DWORD& versionLoaded, DWORD versionDefault, BOOL) {
    // Reports the current version, so version-dependent code behaves as it would for up-to-date
    // data.
    versionLoaded = versionDefault;
    m_dwVersion = versionDefault;
    return TRUE;
}

BOOL XePropExchangeReset::ExchangeProp(LPCWSTR, VARTYPE vt, void* value, const void* def) {
    XePropCopy(vt, value, def);
    return TRUE;
}

// ---- PX_

BOOL PX_Short(CPropExchange* px, LPCWSTR name, short& value, short def) {
    return px->ExchangeProp(name, VT_I2, &value, &def);
}

BOOL PX_Long(CPropExchange* px, LPCWSTR name, LONG& value, LONG def) {
    return px->ExchangeProp(name, VT_I4, &value, &def);
}

BOOL PX_ULong(CPropExchange* px, LPCWSTR name, ULONG& value, ULONG def) {
    return px->ExchangeProp(name, VT_UI4, &value, &def);
}

BOOL PX_Bool(CPropExchange* px, LPCWSTR name, BOOL& value, BOOL def) {
    return px->ExchangeProp(name, VT_BOOL, &value, &def);
}

BOOL PX_Color(CPropExchange* px, LPCWSTR name, OLE_COLOR& value, OLE_COLOR def) {
    // Colours travel as I4, as OLE_COLOR values do in property bags.
    LONG v = (LONG)value;
    // The LONG copies keep the bits: 0x80000005 is negative as a LONG and returns unchanged. v
    // starts from value, so an exchange that writes nothing leaves the colour as it was.
    const LONG d = (LONG)def;
    const BOOL ok = px->ExchangeProp(name, VT_I4, &v, &d);
    value = (OLE_COLOR)v;
    return ok;
}

BOOL PX_Float(CPropExchange* px, LPCWSTR name, float& value, float def) {
    return px->ExchangeProp(name, VT_R4, &value, &def);
}

BOOL PX_Double(CPropExchange* px, LPCWSTR name, double& value, double def) {
    return px->ExchangeProp(name, VT_R8, &value, &def);
}

BOOL PX_String(CPropExchange* px, LPCWSTR name, std::u16string& value, LPCWSTR def) {
    // A null default becomes empty text, so a missing string is cleared rather than left at its
    // old value. The copy is needed because VT_BSTR values are passed as std::u16string.
    const std::u16string d = def ? def : u"";
    return px->ExchangeProp(name, VT_BSTR, &value, &d);
}
