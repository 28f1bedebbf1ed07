// The property exchanges of the control's persistence and the PX_ functions.
#include "propexchange.h"

#include <cstring>
#include <string>

CPropExchange::~CPropExchange() = default;

BOOL CPropExchange::ExchangeVersion(DWORD& versionLoaded, DWORD versionDefault, BOOL convert) {
    if (!m_bLoading) {
        LONG v = (LONG)(convert ? versionDefault : versionLoaded);
        m_dwVersion = (DWORD)v;
        return ExchangeProp(u"_Version", VT_I4, &v, nullptr);
    }
    LONG v = (LONG)versionDefault;
    const LONG def = (LONG)versionDefault;
    ExchangeProp(u"_Version", VT_I4, &v, &def);
    versionLoaded = (DWORD)v;
    m_dwVersion = versionLoaded;
    return convert || versionLoaded == versionDefault;
}

// ---- values

void XePropCopy(VARTYPE vt, void* value, const void* def) {
    if (!def) return;
    switch (vt) {
    case VT_I2:
        *static_cast<short*>(value) = *static_cast<const short*>(def);
        break;
    case VT_I4:
        *static_cast<LONG*>(value) = *static_cast<const LONG*>(def);
        break;
    case VT_UI4:
        *static_cast<ULONG*>(value) = *static_cast<const ULONG*>(def);
        break;
    case VT_BOOL:
        *static_cast<BOOL*>(value) = *static_cast<const BOOL*>(def);
        break;
    case VT_R4:
        *static_cast<float*>(value) = *static_cast<const float*>(def);
        break;
    case VT_R8:
        *static_cast<double*>(value) = *static_cast<const double*>(def);
        break;
    case VT_BSTR:
        *static_cast<std::u16string*>(value) = *static_cast<const std::u16string*>(def);
        break;
    default:
        break;
    }
}

bool XePropToVariant(VARTYPE vt, const void* value, VARIANT* out) {
    VariantInit(out);
    V_VT(out) = vt;
    switch (vt) {
    case VT_I2:
        V_I2(out) = *static_cast<const short*>(value);
        return true;
    case VT_I4:
        V_I4(out) = *static_cast<const LONG*>(value);
        return true;
    case VT_UI4:
        V_UI4(out) = *static_cast<const ULONG*>(value);
        return true;
    case VT_BOOL:
        V_BOOL(out) = *static_cast<const BOOL*>(value) ? VARIANT_TRUE : VARIANT_FALSE;
        return true;
    case VT_R4:
        V_R4(out) = *static_cast<const float*>(value);
        return true;
    case VT_R8:
        V_R8(out) = *static_cast<const double*>(value);
        return true;
    case VT_BSTR: {
        const auto& s = *static_cast<const std::u16string*>(value);
        V_BSTR(out) = SysAllocStringLen(s.data(), (UINT)s.size());
        return V_BSTR(out) != nullptr || s.empty();
    }
    default:
        V_VT(out) = VT_EMPTY;
        return false;
    }
}

bool XePropFromVariant(VARTYPE vt, const VARIANT& in, void* value) {
    VARIANT v;
    VariantInit(&v);
    if (FAILED(VariantChangeType(&v, &in, 0, vt))) return false;
    switch (vt) {
    case VT_I2:
        *static_cast<short*>(value) = V_I2(&v);
        break;
    case VT_I4:
        *static_cast<LONG*>(value) = V_I4(&v);
        break;
    case VT_UI4:
        *static_cast<ULONG*>(value) = V_UI4(&v);
        break;
    case VT_BOOL:
        *static_cast<BOOL*>(value) = V_BOOL(&v) ? TRUE : FALSE;
        break;
    case VT_R4:
        *static_cast<float*>(value) = V_R4(&v);
        break;
    case VT_R8:
        *static_cast<double*>(value) = V_R8(&v);
        break;
    case VT_BSTR:
        *static_cast<std::u16string*>(value) =
            std::u16string(V_BSTR(&v) ? V_BSTR(&v) : u"", SysStringLen(V_BSTR(&v)));
        break;
    default:
        VariantClear(&v);
        return false;
    }
    VariantClear(&v);
    return true;
}

// ---- the blob

XePropExchangeBlob::XePropExchangeBlob(BOOL loading) {
    m_bLoading = loading;
}

void XePropExchangeBlob::SetInput(const uint8_t* data, size_t size) {
    in_ = data;
    size_ = data ? size : 0;
    at_ = 0;
    failed_ = false;
}

BOOL XePropExchangeBlob::Succeeded() const {
    return !m_bLoading || (!failed_ && at_ == size_);
}

bool XePropExchangeBlob::Read(void* to, size_t n) {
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

BOOL XePropExchangeBlob::ExchangeProp(LPCWSTR, VARTYPE vt, void* value, const void* def) {
    uint8_t b[8];
    auto fixed = [&](size_t n, auto load, auto store) {
        if (m_bLoading) {
            if (!Read(b, n)) {
                XePropCopy(vt, value, def);
                return FALSE;
            }
            load();
        } else {
            store();
            Write(b, n);
        }
        return TRUE;
    };
    switch (vt) {
    case VT_I2:
        return fixed(
            2, [&] { *static_cast<short*>(value) = FromLittle<int16_t>(b); },
            [&] { ToLittle<int16_t>(*static_cast<short*>(value), b); });
    case VT_BOOL:
        return fixed(
            2, [&] { *static_cast<BOOL*>(value) = FromLittle<int16_t>(b) ? TRUE : FALSE; },
            [&] { ToLittle<int16_t>(*static_cast<BOOL*>(value) ? -1 : 0, b); });
    case VT_I4:
        return fixed(
            4, [&] { *static_cast<LONG*>(value) = FromLittle<int32_t>(b); },
            [&] { ToLittle<int32_t>(*static_cast<LONG*>(value), b); });
    case VT_UI4:
        return fixed(
            4, [&] { *static_cast<ULONG*>(value) = FromLittle<uint32_t>(b); },
            [&] { ToLittle<uint32_t>(*static_cast<ULONG*>(value), b); });
    case VT_R4:
        return fixed(
            4, [&] { *static_cast<float*>(value) = FromLittle<float>(b); },
            [&] { ToLittle<float>(*static_cast<float*>(value), b); });
    case VT_R8:
        return fixed(
            8, [&] { *static_cast<double*>(value) = FromLittle<double>(b); },
            [&] { ToLittle<double>(*static_cast<double*>(value), b); });
    case VT_BSTR: {
        auto& s = *static_cast<std::u16string*>(value);
        if (!m_bLoading) {
            ToLittle<uint32_t>((uint32_t)s.size(), b);
            Write(b, 4);
            for (char16_t c : s) {
                ToLittle<uint16_t>((uint16_t)c, b);
                Write(b, 2);
            }
            return TRUE;
        }
        if (!Read(b, 4)) {
            XePropCopy(vt, value, def);
            return FALSE;
        }
        const uint32_t n = FromLittle<uint32_t>(b);
        // The count is checked against what is left before anything is made.
        if (n > (size_ - at_) / 2) {
            failed_ = true;
            XePropCopy(vt, value, def);
            return FALSE;
        }
        std::u16string text(n, u'\0');
        for (uint32_t i = 0; i < n; ++i) text[i] = (char16_t)FromLittle<uint16_t>(in_ + at_ + 2 * (size_t)i);
        at_ += 2 * (size_t)n;
        s = std::move(text);
        return TRUE;
    }
    default:
        return FALSE;
    }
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
        V_VT(&v) = vt;
        const HRESULT hr = bag_->Read(name, &v, log_);
        const bool ok = SUCCEEDED(hr) && XePropFromVariant(vt, v, value);
        VariantClear(&v);
        if (!ok) XePropCopy(vt, value, def);
        return TRUE;
    }
    VARIANT v;
    if (!XePropToVariant(vt, value, &v)) {
        failed_ = true;
        return FALSE;
    }
    const HRESULT hr = bag_->Write(name, &v);
    VariantClear(&v);
    if (FAILED(hr)) failed_ = true;
    return SUCCEEDED(hr) ? TRUE : FALSE;
}

// ---- the reset

XePropExchangeReset::XePropExchangeReset() {
    m_bLoading = TRUE;
}

BOOL XePropExchangeReset::ExchangeVersion(DWORD& versionLoaded, DWORD versionDefault, BOOL) {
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
    const std::u16string d = def ? def : u"";
    return px->ExchangeProp(name, VT_BSTR, &value, &d);
}
