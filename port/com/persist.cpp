// Saved state: VARIANTs on streams, an object's properties on streams and
// property bags, and a property bag in memory.
#include <xeportcom/comutil.h>
#include "port/com/variantimpl.h"

#include <xeport/comimpl.h>

#include <atomic>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace xeport;
using namespace xeport::com;

namespace {

// The outermost value has depth 0 and each nesting in an array of VARIANTs adds one, so depth 64
// passes and 65 is refused. This bounds the recursion in both reading and writing.
constexpr int kMaxDepth = 64;
constexpr USHORT kMaxDims = 8;
constexpr uint32_t kMaxProperties = 4096;
// Without a known stream size, counts are capped instead.
constexpr ULONGLONG kUnknownSizeCap = 1u << 20;

HRESULT WriteAll(IStream* s, const void* p, ULONG n) {
    ULONG done = 0;
    HRESULT hr = s->Write(p, n, &done);
    if (FAILED(hr))
        return hr;
    return done == n ? S_OK : STG_E_MEDIUMFULL;
}

// Accepts only the exact count: data that ends in the middle of a field gives STG_E_READFAULT even
// when the stream reports success.
HRESULT ReadAll(IStream* s, void* p, ULONG n) {
    ULONG done = 0;
    HRESULT hr = s->Read(p, n, &done);
    if (FAILED(hr))
        return hr;
    return done == n ? S_OK : STG_E_READFAULT;
}

// Bytes left from the current position; the cap when the stream cannot tell.
ULONGLONG Remaining(IStream* s) {
    LARGE_INTEGER zero{};
    ULARGE_INTEGER pos{};
    STATSTG st{};
    if (FAILED(s->Seek(zero, STREAM_SEEK_CUR, &pos)) || FAILED(s->Stat(&st, STATFLAG_NONAME)))
        return kUnknownSizeCap;
    if (st.pwcsName)
        CoTaskMemFree(st.pwcsName);
    // A position at or past the end gives 0 instead of wrapping round in unsigned arithmetic.
    return st.cbSize.QuadPart > pos.QuadPart ? st.cbSize.QuadPart - pos.QuadPart : 0;
}

bool Storable(VARTYPE vt) {
    return vt == VT_EMPTY || vt == VT_NULL || vt == VT_BSTR || ScalarSize(vt) != 0;
}

// Minimum bytes one element of the type takes on the stream.
ULONG MinBytes(VARTYPE vt) {
    if (vt == VT_BSTR)
        return 4;
    if (vt == VT_VARIANT)
        return 2;
    return ScalarSize(vt);
}

// The length is in UTF-16 units and no terminator follows, so a string of two characters takes 4 +
// 4 bytes. A null BSTR is written with length 0 and comes back from ReadBstr as an allocated empty
// string.
HRESULT WriteBstr(IStream* s, BSTR b) {
    uint32_t n = SysStringLen(b);
    HRESULT hr = WriteAll(s, &n, 4);
    if (SUCCEEDED(hr) && n)
        hr = WriteAll(s, b, n * 2);
    return hr;
}

HRESULT ReadBstr(IStream* s, BSTR* out) {
    *out = nullptr;
    uint32_t n;
    HRESULT hr = ReadAll(s, &n, 4);
    if (FAILED(hr))
        return hr;
    // The claimed length is held against the bytes left before allocating, so a damaged one cannot
    // ask for a huge block. The second limit keeps n * 2 within 32 bits: 0x3FFFFFF0 units are
    // 0x7FFFFFE0 bytes.
    if (ULONGLONG(n) * 2 > Remaining(s) || n > 0x3FFFFFF0u)
        return STG_E_READFAULT;
    BSTR b = SysAllocStringLen(nullptr, n);
    if (!b)
        return E_OUTOFMEMORY;
    hr = n ? ReadAll(s, b, n * 2) : S_OK;
    if (FAILED(hr)) {
        SysFreeString(b);
        return hr;
    }
    *out = b;
    return S_OK;
}

HRESULT WriteValue(IStream* s, const VARIANT* v, int depth);

// Elements carry no type tag because the array header holds it. A VARIANT element goes back
// through WriteValue, tag included, one level deeper.
HRESULT WriteElement(IStream* s, VARTYPE vt, const void* p, int depth) {
    if (vt == VT_BSTR)
        return WriteBstr(s, *(const BSTR*)p);
    if (vt == VT_VARIANT)
        return WriteValue(s, (const VARIANT*)p, depth + 1);
    if (vt == VT_DECIMAL) {
        // Inside a VARIANT, wReserved shares its bytes with vt and would carry VT_DECIMAL to the
        // stream. It is cleared in a copy because ReadScalar refuses a nonzero value.
        DECIMAL d = *(const DECIMAL*)p;
        d.wReserved = 0;
        return WriteAll(s, &d, 16);
    }
    return WriteAll(s, p, ScalarSize(vt));
}

// Layout: a 2-byte type, then the payload. VT_I4 takes 2 + 4 bytes, VT_EMPTY and VT_NULL just the
// 2. An array adds its dimension count, an element count and lower bound for each dimension, then
// the elements.
HRESULT WriteValue(IStream* s, const VARIANT* v, int depth) {
    if (depth > kMaxDepth)
        return DISP_E_BADVARTYPE;
    VARTYPE vt = v->vt;
    if (vt & VT_ARRAY) {
        VARTYPE elem = vt & VT_TYPEMASK;
        SAFEARRAY* psa = v->parray;
        // Flags besides VT_ARRAY, such as VT_BYREF, are refused. VT_VARIANT is allowed as an
        // element type though not as the type of a lone value; VT_EMPTY and VT_NULL are the
        // reverse.
        if ((vt & ~(VT_ARRAY | VT_TYPEMASK)) || !psa || psa->cDims > kMaxDims ||
            (elem != VT_VARIANT && !(Storable(elem) && elem != VT_EMPTY && elem != VT_NULL)))
            return DISP_E_BADVARTYPE;
        HRESULT hr = WriteAll(s, &vt, 2);
        USHORT dims = psa->cDims;
        if (SUCCEEDED(hr))
            hr = WriteAll(s, &dims, 2);
        size_t count = 1;
        for (USHORT d = 0; d < dims && SUCCEEDED(hr); ++d) {
            // rgsabound holds the dimensions in reverse. Walking it from the end writes them in
            // the order SafeArrayCreate takes, so ReadArray can pass them on unchanged: an array
            // created as 2 by 3 is held as 3, 2 and written as 2, 3.
            const SAFEARRAYBOUND& b = psa->rgsabound[dims - 1 - d];
            hr = WriteAll(s, &b.cElements, 4);
            if (SUCCEEDED(hr))
                hr = WriteAll(s, &b.lLbound, 4);
            count *= b.cElements;
        }
        for (size_t i = 0; i < count && SUCCEEDED(hr); ++i)
            hr = WriteElement(s, elem, (const BYTE*)psa->pvData + i * psa->cbElements, depth);
        return hr;
    }
    if (!Storable(vt))
        return DISP_E_BADVARTYPE;
    HRESULT hr = WriteAll(s, &vt, 2);
    if (FAILED(hr) || vt == VT_EMPTY || vt == VT_NULL)
        return hr;
    if (vt == VT_BSTR)
        return WriteBstr(s, v->bstrVal);
    if (vt == VT_DECIMAL)
        return WriteElement(s, vt, &v->decVal, depth);
    // The scalar members of the union start at the same address, so llVal serves for each size.
    return WriteAll(s, &v->llVal, ScalarSize(vt));
}

HRESULT ReadValue(IStream* s, VARIANT* out, int depth);

HRESULT ReadScalar(IStream* s, VARTYPE vt, void* p) {
    HRESULT hr = ReadAll(s, p, ScalarSize(vt));
    if (SUCCEEDED(hr) && vt == VT_DECIMAL) {
        auto* d = (DECIMAL*)p;
        // A DECIMAL has a scale of 0 to 28 and a sign byte of 0 or DECIMAL_NEG; other patterns
        // count as damage.
        if (d->wReserved || d->scale > 28 || (d->sign != 0 && d->sign != DECIMAL_NEG))
            return STG_E_INVALIDHEADER;
    }
    return hr;
}

HRESULT ReadArray(IStream* s, VARTYPE vt, VARIANT* out, int depth) {
    VARTYPE elem = vt & VT_TYPEMASK;
    if ((vt & ~(VT_ARRAY | VT_TYPEMASK)) ||
        (elem != VT_VARIANT && !(Storable(elem) && elem != VT_EMPTY && elem != VT_NULL)))
        return STG_E_INVALIDHEADER;
    USHORT dims;
    HRESULT hr = ReadAll(s, &dims, 2);
    if (FAILED(hr))
        return hr;
    if (dims == 0 || dims > kMaxDims)
        return STG_E_INVALIDHEADER;
    SAFEARRAYBOUND bounds[kMaxDims];
    ULONGLONG count = 1;
    for (USHORT d = 0; d < dims; ++d) {
        hr = ReadAll(s, &bounds[d].cElements, 4);
        if (SUCCEEDED(hr))
            hr = ReadAll(s, &bounds[d].lLbound, 4);
        if (FAILED(hr))
            return hr;
        // count is at most 0x7FFFFFFF before each multiplication, so the 64-bit product cannot
        // overflow before it is tested. A dimension without elements makes count 0, a valid empty
        // array.
        count *= bounds[d].cElements;
        if (count > 0x7FFFFFFFull)
            return STG_E_INVALIDHEADER;
    }
    // The smallest size the elements can have must fit in what is left, tested before allocating:
    // 1000 VARIANTs need at least 2000 bytes.
    if (count * MinBytes(elem) > Remaining(s))
        return STG_E_READFAULT;
    SAFEARRAY* psa = SafeArrayCreate(elem, dims, bounds);
    if (!psa)
        return E_OUTOFMEMORY;
    for (ULONGLONG i = 0; i < count && SUCCEEDED(hr); ++i) {
        void* p = (BYTE*)psa->pvData + i * psa->cbElements;
        if (elem == VT_BSTR)
            hr = ReadBstr(s, (BSTR*)p);
        else if (elem == VT_VARIANT)
            hr = ReadValue(s, (VARIANT*)p, depth + 1);
        else
            hr = ReadScalar(s, elem, p);
    }
    if (FAILED(hr)) {
        // Frees the elements read so far as well; the others are still zero from SafeArrayCreate
        // and own nothing.
        SafeArrayDestroy(psa);
        return hr;
    }
    out->vt = vt;
    out->parray = psa;
    return S_OK;
}

// On failure out is VT_EMPTY and owns nothing, so callers need not clear it. ReadArray relies on
// this when it destroys an array whose last element failed.
HRESULT ReadValue(IStream* s, VARIANT* out, int depth) {
    VariantInit(out);
    if (depth > kMaxDepth)
        return STG_E_INVALIDHEADER;
    VARTYPE vt;
    HRESULT hr = ReadAll(s, &vt, 2);
    if (FAILED(hr))
        return hr;
    if (vt & VT_ARRAY)
        return ReadArray(s, vt, out, depth);
    if (!Storable(vt))
        return STG_E_INVALIDHEADER;
    if (vt == VT_BSTR) {
        hr = ReadBstr(s, &out->bstrVal);
    } else if (vt == VT_DECIMAL) {
        // Read into a local first, because decVal covers the whole VARIANT including vt.
        DECIMAL d;
        hr = ReadScalar(s, vt, &d);
        if (SUCCEEDED(hr))
            out->decVal = d;
    } else if (vt != VT_EMPTY && vt != VT_NULL) {
        hr = ReadScalar(s, vt, &out->llVal);
    }
    if (FAILED(hr)) {
        // A plain reset is enough: ReadBstr has already freed its string and ReadArray its array.
        VariantInit(out);
        return hr;
    }
    // Must come last, since assigning decVal overwrites vt with the DECIMAL's wReserved.
    out->vt = vt;
    return S_OK;
}

// ---------------------------------------------------------------------------
// Properties of an object's type information.

struct Prop {
    MEMBERID id;
    std::u16string name;
};

// A value type that saved state can carry (not an object).
bool Persistable(ITypeInfo* ti, const TYPEDESC& td, int depth = 0) {
    // Bounds chains of aliases and nested SAFEARRAY types.
    if (depth > 16)
        return false;
    switch (td.vt) {
    case VT_PTR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
    case VT_VOID:
    case VT_HRESULT:
    case VT_CARRAY:
    case VT_LPSTR:
    case VT_LPWSTR:
        return false;
    case VT_SAFEARRAY:
        return Persistable(ti, *td.lptdesc, depth + 1);
    case VT_USERDEFINED: {
        ITypeInfo* ref = nullptr;
        if (FAILED(ti->GetRefTypeInfo(td.hreftype, &ref)))
            return false;
        TYPEATTR* ta = nullptr;
        bool ok = false;
        if (SUCCEEDED(ref->GetTypeAttr(&ta))) {
            // An alias counts as the type it stands for, resolved against ref because type
            // references are valid only within their own type information. Records and interfaces
            // are refused.
            ok = ta->typekind == TKIND_ENUM ||
                 (ta->typekind == TKIND_ALIAS && Persistable(ref, ta->tdescAlias, depth + 1));
            ref->ReleaseTypeAttr(ta);
        }
        ref->Release();
        return ok;
    }
    default:
        // VT_VARIANT lands here too, although it may hold an object at run time; the save
        // functions therefore test the actual value with IsObjectValue.
        return true;
    }
}

// Lists writable variables first, then properties that have both a get and a put. A null or
// unreadable ti gives an empty list, so callers see no properties rather than an error.
std::vector<Prop> PersistedProps(ITypeInfo* ti) {
    std::vector<Prop> props;
    TYPEATTR* ta = nullptr;
    if (!ti || FAILED(ti->GetTypeAttr(&ta)))
        return props;
    auto name = [&](MEMBERID id) {
        BSTR n = nullptr;
        ti->GetDocumentation(id, &n, nullptr, nullptr, nullptr);
        std::u16string s(n ? n : u"", SysStringLen(n));
        SysFreeString(n);
        return s;
    };
    for (UINT i = 0; i < ta->cVars; ++i) {
        VARDESC* vd = nullptr;
        if (FAILED(ti->GetVarDesc(i, &vd)))
            continue;
        // Constants and read-only variables are left out because a load could not put them back.
        if (vd->varkind != VAR_CONST && !(vd->wVarFlags & VARFLAG_FREADONLY) &&
            Persistable(ti, vd->elemdescVar.tdesc))
            props.push_back({vd->memid, name(vd->memid)});
        ti->ReleaseVarDesc(vd);
    }
    // Properties made of functions: a get without index and a put or putref.
    std::vector<std::pair<MEMBERID, bool>> gets; // id, persistable
    std::vector<MEMBERID> puts;
    for (UINT i = 0; i < ta->cFuncs; ++i) {
        FUNCDESC* fd = nullptr;
        if (FAILED(ti->GetFuncDesc(i, &fd)))
            continue;
        if (fd->invkind == INVOKE_PROPERTYGET) {
            // A getter describes its value either as the function's own return type or through a
            // single retval pointer parameter. Other parameters mean that the get needs arguments,
            // which GetProp does not pass.
            const TYPEDESC* value = &fd->elemdescFunc.tdesc;
            bool ok = true;
            if (fd->cParams == 1 &&
                (fd->lprgelemdescParam[0].paramdesc.wParamFlags & PARAMFLAG_FRETVAL) &&
                fd->lprgelemdescParam[0].tdesc.vt == VT_PTR)
                value = fd->lprgelemdescParam[0].tdesc.lptdesc;
            else if (fd->cParams != 0)
                ok = false;
            gets.push_back({fd->memid, ok && Persistable(ti, *value)});
        } else if (fd->invkind == INVOKE_PROPERTYPUT || fd->invkind == INVOKE_PROPERTYPUTREF) {
            // A lone parameter is the new value; more would include an index.
            if (fd->cParams == 1)
                puts.push_back(fd->memid);
        }
        ti->ReleaseFuncDesc(fd);
    }
    // Matched after the whole scan because a put may come before or after its get. An id already
    // listed as a variable or by an earlier get is not added again.
    for (auto& [id, ok] : gets) {
        bool hasPut = false;
        for (MEMBERID p : puts)
            hasPut = hasPut || p == id;
        bool seen = false;
        for (auto& p : props)
            seen = seen || p.id == id;
        if (ok && hasPut && !seen)
            props.push_back({id, name(id)});
    }
    ti->ReleaseTypeAttr(ta);
    return props;
}

HRESULT GetProp(IDispatch* obj, MEMBERID id, VARIANT* out) {
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VariantInit(out);
    return obj->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, out,
                       nullptr, nullptr);
}

HRESULT PutProp(IDispatch* obj, MEMBERID id, VARIANT* value) {
    // IDispatch wants the new value of a put as an argument named DISPID_PROPERTYPUT. The caller
    // still owns value and clears it.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS dp = {value, &named, 1, 1};
    return obj->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &dp, nullptr,
                       nullptr, nullptr);
}

bool IsObjectValue(const VARIANT& v) {
    // The mask drops VT_ARRAY, so arrays of objects count as well. By-reference values join them
    // because they point at storage that saved state cannot carry.
    VARTYPE b = v.vt & VT_TYPEMASK;
    return b == VT_DISPATCH || b == VT_UNKNOWN || (v.vt & VT_BYREF);
}

struct Record {
    std::u16string name;
    // Owned, but without a destructor: copying a Record copies just the bits, so one holder must
    // release the value, through ClearRecords.
    VARIANT value;
};

void ClearRecords(std::vector<Record>& r) {
    for (auto& x : r)
        VariantClear(&x.value);
    r.clear();
}

const char kMagic[4] = {'K', 'X', 'P', 'S'};

// ---------------------------------------------------------------------------

class MemoryBag final : public IPropertyBag {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return QuerySingle<IPropertyBag>(this, riid, IID_IPropertyBag, ppv);
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG n = --refs_;
        if (!n)
            delete this;
        return n;
    }
    HRESULT Read(LPCOLESTR name, VARIANT* var, IErrorLog*) override {
        if (!name || !var)
            return E_POINTER;
        for (auto& r : items_) {
            if (!EqualNoCase(r.name, View(name)))
                continue;
            // The type the caller preset is the type wanted. VT_EMPTY takes the stored value as it
            // is; VT_BSTR with a stored VT_I4 of 5 asks for its text.
            VARTYPE want = var->vt;
            VARIANT v;
            VariantInit(&v);
            HRESULT hr = want == VT_EMPTY ? VariantCopy(&v, &r.value)
                                          : VariantChangeType(&v, &r.value, 0, want);
            if (FAILED(hr))
                return hr;
            // The result was built in v, so a failed conversion left var as it was. Only now is
            // the old content released and v handed over.
            VariantClear(var);
            *var = v;
            return S_OK;
        }
        return E_INVALIDARG;
    }
    HRESULT Write(LPCOLESTR name, VARIANT* var) override {
        if (!name || !var)
            return E_POINTER;
        VARIANT v;
        VariantInit(&v);
        // VariantCopyInd follows VT_BYREF, so the bag keeps a value and not a pointer into the
        // caller's storage. It runs before the search, so a failure leaves an existing entry
        // alone.
        HRESULT hr = VariantCopyInd(&v, var);
        if (FAILED(hr))
            return hr;
        for (auto& r : items_) {
            if (EqualNoCase(r.name, View(name))) {
                // Replacing keeps names unique without regard to case: writing Left and then LEFT
                // leaves one entry, under the first spelling.
                VariantClear(&r.value);
                r.value = v;
                return S_OK;
            }
        }
        items_.push_back({std::u16string(View(name)), v});
        return S_OK;
    }

private:
    ~MemoryBag() { ClearRecords(items_); }
    // Starts at 1, the reference that CreateMemoryPropertyBag hands to its caller.
    std::atomic<ULONG> refs_{1};
    std::vector<Record> items_;
};

} // namespace

HRESULT xeport::CreateMemoryPropertyBag(IPropertyBag** out) {
    if (!out)
        return E_POINTER;
    *out = new MemoryBag;
    return S_OK;
}

HRESULT xeport::WriteVariantToStream(IStream* stream, const VARIANT* value) {
    if (!stream || !value)
        return E_POINTER;
    return WriteValue(stream, value, 0);
}

HRESULT xeport::ReadVariantFromStream(IStream* stream, VARIANT* out) {
    if (!stream || !out)
        return E_POINTER;
    return ReadValue(stream, out, 0);
}

// The layout is a 4-byte mark, a 2-byte version and a 4-byte count, then for each property a
// 2-byte name length, the name and the value. A single VT_I4 property named Left takes 10 + 2 + 8
// + 6 = 26 bytes. Properties whose get fails are left out, but a value that WriteValue refuses
// fails the save.
HRESULT xeport::SaveDispatchProperties(IDispatch* object, ITypeInfo* info, IStream* stream) {
    if (!object || !info || !stream)
        return E_POINTER;
    // Values are gathered before anything is written because their count goes ahead of them.
    std::vector<Record> records;
    for (const Prop& p : PersistedProps(info)) {
        VARIANT v;
        if (FAILED(GetProp(object, p.id, &v)))
            continue;
        if (IsObjectValue(v)) {
            VariantClear(&v);
            continue;
        }
        records.push_back({p.name, v});
    }
    uint16_t version = 1;
    uint32_t count = uint32_t(records.size());
    HRESULT hr = WriteAll(stream, kMagic, 4);
    if (SUCCEEDED(hr))
        hr = WriteAll(stream, &version, 2);
    if (SUCCEEDED(hr))
        hr = WriteAll(stream, &count, 4);
    for (auto& r : records) {
        if (FAILED(hr))
            break;
        uint16_t n = uint16_t(r.name.size());
        hr = WriteAll(stream, &n, 2);
        if (SUCCEEDED(hr) && n)
            hr = WriteAll(stream, r.name.data(), n * 2u);
        if (SUCCEEDED(hr))
            hr = WriteValue(stream, &r.value, 0);
    }
    ClearRecords(records);
    return hr;
}

HRESULT xeport::LoadDispatchProperties(IDispatch* object, IStream* stream) {
    if (!object || !stream)
        return E_POINTER;
    char magic[4];
    uint16_t version;
    uint32_t count;
    HRESULT hr = ReadAll(stream, magic, 4);
    if (SUCCEEDED(hr) && std::memcmp(magic, kMagic, 4) != 0)
        hr = STG_E_INVALIDHEADER;
    if (SUCCEEDED(hr))
        hr = ReadAll(stream, &version, 2);
    if (SUCCEEDED(hr) && version != 1)
        hr = STG_E_OLDFORMAT;
    if (SUCCEEDED(hr))
        hr = ReadAll(stream, &count, 4);
    // A record takes at least 4 bytes, 2 for the name length and 2 for the type tag, so a count of
    // 100 needs 400 bytes left.
    if (SUCCEEDED(hr) && (count > kMaxProperties || ULONGLONG(count) * 4 > Remaining(stream)))
        hr = STG_E_INVALIDHEADER;
    if (FAILED(hr))
        return hr;
    // The whole record first: a damaged one changes nothing.
    std::vector<Record> records;
    for (uint32_t i = 0; i < count && SUCCEEDED(hr); ++i) {
        uint16_t n;
        hr = ReadAll(stream, &n, 2);
        if (FAILED(hr))
            break;
        if (n == 0 || n * 2ull > Remaining(stream)) {
            hr = STG_E_INVALIDHEADER;
            break;
        }
        std::u16string name(n, u'\0');
        hr = ReadAll(stream, name.data(), n * 2u);
        if (FAILED(hr))
            break;
        VARIANT v;
        hr = ReadValue(stream, &v, 0);
        if (SUCCEEDED(hr))
            records.push_back({std::move(name), v});
    }
    if (FAILED(hr)) {
        ClearRecords(records);
        return hr;
    }
    HRESULT first = S_OK;
    for (auto& r : records) {
        LPOLESTR names[1] = {r.name.data()};
        DISPID id;
        // Looked up by name, so the ids may differ from those at saving time; a name the object
        // does not know is skipped.
        if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)))
            continue;
        HRESULT put = PutProp(object, id, &r.value);
        // A refused put does not stop the others; the caller gets the first error.
        if (FAILED(put) && SUCCEEDED(first))
            first = put;
    }
    ClearRecords(records);
    return first;
}

HRESULT xeport::SaveDispatchPropertiesToBag(IDispatch* object, ITypeInfo* info, IPropertyBag* bag) {
    if (!object || !info || !bag)
        return E_POINTER;
    for (const Prop& p : PersistedProps(info)) {
        VARIANT v;
        if (FAILED(GetProp(object, p.id, &v)))
            continue;
        // A bag that refuses a value ends the save with the earlier properties already in it,
        // whereas a failed get is only skipped.
        HRESULT hr = IsObjectValue(v) ? S_OK : bag->Write(p.name.c_str(), &v);
        VariantClear(&v);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT xeport::LoadDispatchPropertiesFromBag(IDispatch* object, ITypeInfo* info,
                                              IPropertyBag* bag, IErrorLog* log) {
    if (!object || !info || !bag)
        return E_POINTER;
    HRESULT first = S_OK;
    for (const Prop& p : PersistedProps(info)) {
        VARIANT v;
        // VT_EMPTY asks a bag such as MemoryBag for the stored type unchanged, leaving any
        // conversion to the object.
        VariantInit(&v);
        // A property the bag cannot supply keeps its current value in the object.
        if (FAILED(bag->Read(p.name.c_str(), &v, log)))
            continue;
        HRESULT hr = PutProp(object, p.id, &v);
        VariantClear(&v);
        if (FAILED(hr) && SUCCEEDED(first))
            first = hr;
    }
    return first;
}
