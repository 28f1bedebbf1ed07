// The control's persistence: the updater's persistence text, and the property list
// in the stream form (a 4-byte version, the extent, then each property as a typed
// value) and in a property bag. A load takes every value in before it puts any, so
// a damaged stream changes nothing.
#include <xeport/codepage.h>
#include <xeport/oleidl.h>

#include <cstring>
#include <vector>

#include "XeClassLib/Xe_Variable.h"
#include "installer/KvInstlr331/XeKvInstallerDual.h"

namespace {

// The library's stream version: a stream of a later one is refused.
constexpr DWORD kStreamVersion = 0x0800;
constexpr char kTextPrefix[] = "KvUpdater321";
// Serves as the number of bytes compared and as the offset of the item text, so it has to change
// together with the prefix.
constexpr size_t kTextPrefixLength = 12;

// The property list, in its order, with each property's type.
struct PropEntry {
    const char16_t* name;
    DISPID id;
    VARTYPE vt; // VT_VARIANT: as it comes
};

// A stream identifies a value by its position in this table alone, so a row added, removed or
// moved makes existing streams fail or fill the wrong property.
const PropEntry kProps[] = {
    {u"UpdateURL", XE_DISPID_UPDATEURL, VT_BSTR},
    {u"Debug", XE_DISPID_DEBUG, VT_I4},
    {u"Version", XE_DISPID_VERSION, VT_BSTR},
    {u"DeviceType", XE_DISPID_DEVICETYPE, VT_BSTR},
    {u"Key", XE_DISPID_KEY, VT_BSTR},
    {u"StartXML", XE_DISPID_STARTXML, VT_BSTR},
    {u"Launch", XE_DISPID_LAUNCH, VT_I4},
    {u"ReInstall", XE_DISPID_REINSTALL, VT_I4},
    {u"ComponentPath", XE_DISPID_COMPONENTPATH, VT_BSTR},
    {u"Top", XE_DISPID_TOP, VT_I4},
    {u"Left", XE_DISPID_LEFT, VT_I4},
    {u"Width", XE_DISPID_WIDTH, VT_BSTR},
    {u"Height", XE_DISPID_HEIGHT, VT_BSTR},
    {u"OnlyOne", XE_DISPID_ONLYONE, VT_I4},
    {u"Resource", XE_DISPID_RESOURCE, VT_BSTR},
    {u"GlobalVal", XE_DISPID_GLOBALVAL, VT_BSTR},
    {u"UResource", XE_DISPID_URESOURCE, VT_BSTR},
    {u"IResource", XE_DISPID_IRESOURCE, VT_BSTR},
    {u"UpdateHandle", XE_DISPID_UPDATEHANDLE, VT_BSTR},
    {u"Retry", XE_DISPID_RETRY, VT_I4},
    {u"TimeOut", XE_DISPID_TIMEOUT, VT_I4},
    {u"StartImage", XE_DISPID_STARTIMAGE, VT_BSTR},
    {u"SiteKey", XE_DISPID_SITEKEY, VT_BSTR},
    {u"UBKImage", XE_DISPID_UBKIMAGE, VT_BSTR},
    {u"NotLaunchForErr", XE_DISPID_NOTLAUNCHFORERR, VT_I4},
    {u"UpdateKillKestrova", XE_DISPID_UPDATEKILLKESTROVA, VT_BSTR},
    {u"EventReturn", XE_DISPID_EVENTRETURN, VT_VARIANT},
    {u"UseSetProxy", XE_DISPID_USESETPROXY, VT_I4},
    {u"ProxyVal", XE_DISPID_PROXYVAL, VT_BSTR},
};
constexpr size_t kPropCount = sizeof kProps / sizeof kProps[0];

// Exactly n bytes from the stream, or false.
bool ReadExact(IStream* stream, void* buffer, ULONG n) {
    ULONG got = 0;
    const HRESULT hr = stream->Read(buffer, n, &got);
    // A stream may report success at its end with fewer bytes than asked for, so the count is
    // compared as well.
    return SUCCEEDED(hr) && got == n;
}

bool WriteExact(IStream* stream, const void* buffer, ULONG n) {
    ULONG put = 0;
    const HRESULT hr = stream->Write(buffer, n, &put);
    return SUCCEEDED(hr) && put == n;
}

// Bytes of a scalar of the stream form (0 for EMPTY and NULL, -1 for a type it does
// not carry).
int ScalarSize(VARTYPE vt) {
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL: return 0;
    case VT_I1:
    case VT_UI1: return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR: return 4;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_I8:
    case VT_UI8: return 8;
    default: return -1;
    }
}

// One value: its 16-bit type, then its bytes; a text is its byte count with the
// terminator, then its UTF-16 units and the terminator. Objects are not read from
// a stream.
HRESULT ReadValue(IStream* stream, VARIANT* out) {
    // Set first, so that after an early return the Values destructor can still clear this entry.
    VariantInit(out);
    VARTYPE vt = 0;
    if (!ReadExact(stream, &vt, 2)) return E_FAIL;
    if (vt == VT_BSTR) {
        ULONG bytes = 0;
        if (!ReadExact(stream, &bytes, 4)) return E_FAIL;
        // A null BSTR is a valid empty text, so clearing the value after a failure below frees
        // nothing.
        out->vt = VT_BSTR;
        out->bstrVal = nullptr;
        if (bytes == 0) return S_OK;
        // The count includes the terminator, so an empty text has a count of 2; an odd count would
        // split a UTF-16 unit.
        if (bytes < 2 || bytes % 2 || bytes > XE_CONTROL_BLOB_LIMIT) return E_FAIL;
        // Taken in pieces, so a count the stream cannot hold costs no more than the
        // stream's own bytes.
        std::u16string text;
        ULONG left = bytes;
        char16_t chunk[4096];
        while (left) {
            // The buffer holds 8192 bytes, so a count of 10000 is read as 8192 and then 1808.
            // Count and buffer size are both even, which keeps n / 2 exact.
            const ULONG n = left < sizeof chunk ? left : (ULONG)sizeof chunk;
            if (!ReadExact(stream, chunk, n)) return E_FAIL;
            text.append(chunk, n / 2);
            left -= n;
        }
        text.pop_back(); // the terminator
        out->bstrVal = SysAllocStringLen(text.data(), (UINT)text.size());
        return out->bstrVal ? S_OK : E_OUTOFMEMORY;
    }
    const int size = ScalarSize(vt);
    if (size < 0) return E_FAIL;
    // Read into a local, so a short read leaves the caller's value EMPTY instead of half filled.
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    // The members of the union share one address, so 1, 2, 4 or 8 bytes read at llVal fill the
    // member that belongs to the type.
    if (size && !ReadExact(stream, &v.llVal, (ULONG)size)) return E_FAIL;
    *out = v;
    return S_OK;
}

// A value the stream form cannot carry (an object, an array) is written as EMPTY.
HRESULT WriteValue(IStream* stream, const VARIANT& value) {
    VARTYPE vt = value.vt;
    const int size = vt == VT_BSTR ? 0 : ScalarSize(vt);
    // Only the type is written then, so the values after it keep their place; on a load ConvertAll
    // turns the EMPTY into 0 or an empty text, unless the property is VT_VARIANT.
    if (size < 0) vt = VT_EMPTY;
    if (!WriteExact(stream, &vt, 2)) return STG_E_WRITEFAULT;
    if (vt == VT_BSTR) {
        const UINT n = value.bstrVal ? SysStringLen(value.bstrVal) : 0;
        // A null text gives count 0, an empty one 2, and "AB" gives (2 + 1) * 2 = 6. The extra
        // unit is the terminator that a BSTR keeps behind its text.
        const ULONG bytes = value.bstrVal ? (ULONG)(n + 1) * 2 : 0;
        if (!WriteExact(stream, &bytes, 4)) return STG_E_WRITEFAULT;
        if (bytes && !WriteExact(stream, value.bstrVal, bytes)) return STG_E_WRITEFAULT;
        return S_OK;
    }
    if (size > 0 && !WriteExact(stream, &value.llVal, (ULONG)size)) return STG_E_WRITEFAULT;
    return S_OK;
}

// Owns the values of one load and clears them on every way out, early returns included. It is
// passed by reference, since a copy would clear the same strings twice.
struct Values {
    std::vector<VARIANT> v;
    Values() : v(kPropCount) {
        for (VARIANT& x : v)
            VariantInit(&x);
    }
    ~Values() {
        for (VARIANT& x : v)
            VariantClear(&x);
    }
};

// Each value converted to its property's type, so the puts that follow cannot fail.
bool ConvertAll(Values& values) {
    for (size_t i = 0; i < kPropCount; ++i) {
        if (kProps[i].vt == VT_VARIANT) continue;
        // Converted in place, which VariantChangeType allows. A text "5" for Retry becomes the
        // number 5; "abc" fails there and with it the whole load.
        if (FAILED(VariantChangeType(&values.v[i], &values.v[i], 0, kProps[i].vt))) return false;
    }
    return true;
}

HRESULT PutProp(IDispatch* dispatch, DISPID id, VARIANT* value) {
    // Automation wants the new value of a put as an argument named DISPID_PROPERTYPUT, hence one
    // argument and one name.
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params = {value, &put, 1, 1};
    return dispatch->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
}

HRESULT GetProp(IDispatch* dispatch, DISPID id, VARIANT* value) {
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    return dispatch->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, value, nullptr, nullptr);
}

} // namespace

// Collects the stream in memory first, then decides by its first bytes: the updater's text sets
// properties from its items, and everything else goes to LoadPropertyStream.
HRESULT CXeKvInstaller3::LoadInitText(IStream* stream) {
    if (!stream) return LoadPropertyStream(stream);
    std::vector<char> bytes;
    char block[256];
    for (;;) {
        ULONG got = 0;
        const HRESULT hr = stream->Read(block, sizeof block, &got);
        if (FAILED(hr)) break;
        bytes.insert(bytes.end(), block, block + got);
        // A short block counts as the end of the stream. The limit is tested after the block is
        // added, so the collected bytes exceed it by 256 at most.
        if (got < sizeof block || bytes.size() > XE_CONTROL_BLOB_LIMIT) break;
    }
    if (bytes.size() > kTextPrefixLength && !std::memcmp(bytes.data(), kTextPrefix, kTextPrefixLength)) {
        size_t end = kTextPrefixLength;
        while (end < bytes.size() && bytes[end]) ++end;
        const std::string text(bytes.data() + kTextPrefixLength, end - kTextPrefixLength);
        const std::u16string wide = xeport::AnsiToUtf16(text.c_str(), (int)text.size());
        Xe_VariableList items;
        items.SetStr((const WCHAR*)wide.c_str());
        // Leaves value alone and returns false when the id is absent, so a missing item does not
        // overwrite its property.
        auto item = [&](const char16_t* id, Xe_AString& value) {
            const int k = items.FindId((const WCHAR*)id);
            if (k < 0) return false;
            value = items.Var(k).ToAString(GetACP());
            return true;
        };
        Xe_AString value;
        if (item(u"KLF", value)) {
            ParseKLFFile(value);
            return S_OK;
        }
        Dual& dual = *static_cast<Dual*>(GetDual());
        // The string is freed right after the setter returns, so a setter has to copy what it
        // wants to keep.
        auto put = [&](HRESULT (Dual::*setter)(BSTR)) {
            BSTR b = XeKvBstr(value);
            (dual.*setter)(b);
            SysFreeString(b);
        };
        if (item(u"DeviceType", value)) put(&Dual::put_DeviceType);
        if (item(u"Version", value)) put(&Dual::put_Version);
        if (item(u"SiteKey", value)) put(&Dual::put_SiteKey);
        if (item(u"Key", value)) put(&Dual::put_Key);
        return S_OK;
    }
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    if (SUCCEEDED(stream->Seek(zero, STREAM_SEEK_SET, nullptr))) return LoadPropertyStream(stream);
    // A stream that cannot go back: the standard load reads a copy of what was read.
    IStream* copy = nullptr;
    if (FAILED(xeport::CreateStreamOnBytes(bytes.data(), bytes.size(), &copy)) || !copy)
        return HRESULT_FROM_WIN32(GetLastError() ? GetLastError() : ERROR_NOT_ENOUGH_MEMORY);
    const HRESULT hr = LoadPropertyStream(copy);
    copy->Release();
    return hr;
}

HRESULT CXeKvInstaller3::LoadPropertyStream(IStream* stream) {
    if (!stream) return E_POINTER;
    DWORD version = 0;
    // Version 0x0800 and lower ones are read in this same layout; 0x0801 fails.
    if (!ReadExact(stream, &version, 4) || version > kStreamVersion) return E_FAIL;
    ULONG extent[2] = {};
    if (!ReadExact(stream, extent, sizeof extent)) return E_FAIL;
    Values values;
    for (size_t i = 0; i < kPropCount; ++i)
        if (FAILED(ReadValue(stream, &values.v[i]))) return E_FAIL;
    if (!ConvertAll(values)) return E_FAIL;
    // The first change to the control: the checks that can reject the data are all above, and the
    // results of the puts below are not looked at.
    SetExtentHimetric(SIZEL{(LONG)extent[0], (LONG)extent[1]});
    IDispatch* dispatch = GetDual();
    for (size_t i = 0; i < kPropCount; ++i)
        PutProp(dispatch, kProps[i].id, &values.v[i]);
    // Comes after the puts, so that a setter marking the control as changed does not leave a
    // freshly loaded control dirty.
    SetModifiedFlag(FALSE);
    return S_OK;
}

HRESULT CXeKvInstaller3::SavePropertyStream(IStream* stream, BOOL clearDirty) {
    if (!stream) return E_POINTER;
    const DWORD version = kStreamVersion;
    const SIZEL size = GetExtentHimetric();
    const ULONG extent[2] = {(ULONG)size.cx, (ULONG)size.cy};
    if (!WriteExact(stream, &version, 4) || !WriteExact(stream, extent, sizeof extent))
        return STG_E_WRITEFAULT;
    IDispatch* dispatch = GetDual();
    for (const PropEntry& p : kProps) {
        VARIANT v;
        VariantInit(&v);
        // The variant starts EMPTY, so a property whose get delivers nothing still takes up its
        // position.
        GetProp(dispatch, p.id, &v);
        const HRESULT hr = WriteValue(stream, v);
        // Cleared before the result is tested, so a failed write does not leak the text.
        VariantClear(&v);
        if (FAILED(hr)) return hr;
    }
    // Reached only when each write succeeded; an earlier return leaves the control marked as
    // changed.
    if (clearDirty) SetModifiedFlag(FALSE);
    return S_OK;
}

// Unlike the stream, a bag may lack entries: an extent or property it does not hold keeps its
// current value.
HRESULT CXeKvInstaller3::LoadPropertyBag(IPropertyBag* bag, IErrorLog* log) {
    if (!bag) return E_POINTER;
    const SIZEL size = GetExtentHimetric();
    ULONG extent[2] = {(ULONG)size.cx, (ULONG)size.cy};
    const char16_t* extentNames[2] = {u"_cx", u"_cy"};
    for (int k = 0; k < 2; ++k) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_UI4;
        const HRESULT hr = bag->Read(extentNames[k], &v, log);
        if (SUCCEEDED(hr) && v.vt == VT_UI4) extent[k] = v.ulVal;
        else if (FAILED(hr) && hr != E_INVALIDARG) return hr;
        VariantClear(&v);
    }
    Values values;
    std::vector<bool> present(kPropCount, false);
    for (size_t i = 0; i < kPropCount; ++i) {
        VARIANT& v = values.v[i];
        // The preset type tells the bag what to deliver; EMPTY asks for the value in whatever type
        // it has.
        v.vt = kProps[i].vt == VT_VARIANT ? VT_EMPTY : kProps[i].vt;
        const HRESULT hr = bag->Read(kProps[i].name, &v, log);
        if (hr == E_INVALIDARG) {
            // Drops the preset type, which has no value behind it. ConvertAll still turns the
            // entry into 0 or an empty text, but present keeps it from being put.
            VariantInit(&v);
            continue;
        }
        if (FAILED(hr)) return hr;
        present[i] = true;
    }
    if (!ConvertAll(values)) return E_FAIL;
    SetExtentHimetric(SIZEL{(LONG)extent[0], (LONG)extent[1]});
    IDispatch* dispatch = GetDual();
    for (size_t i = 0; i < kPropCount; ++i)
        if (present[i]) PutProp(dispatch, kProps[i].id, &values.v[i]);
    SetModifiedFlag(FALSE);
    return S_OK;
}

// Values go to the bag as the get returned them; objects and arrays are not reduced to EMPTY as
// they are in WriteValue.
HRESULT CXeKvInstaller3::SavePropertyBag(IPropertyBag* bag, BOOL clearDirty) {
    if (!bag) return E_POINTER;
    const char16_t* extentNames[2] = {u"_cx", u"_cy"};
    const SIZEL size = GetExtentHimetric();
    const LONG extent[2] = {size.cx, size.cy};
    for (int k = 0; k < 2; ++k) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_UI4;
        v.ulVal = (ULONG)extent[k];
        const HRESULT hr = bag->Write(extentNames[k], &v);
        if (FAILED(hr)) return hr;
    }
    IDispatch* dispatch = GetDual();
    for (const PropEntry& p : kProps) {
        VARIANT v;
        VariantInit(&v);
        GetProp(dispatch, p.id, &v);
        const HRESULT hr = bag->Write(p.name, &v);
        VariantClear(&v);
        if (FAILED(hr)) return hr;
    }
    if (clearDirty) SetModifiedFlag(FALSE);
    return S_OK;
}
