// Automation of command targets: the IDispatch face, dispatch maps, argument
// conversion, dispatch exceptions, the type-library cache, module locks and the
// class factories of modules.
#include <xeport/codepage.h>
#include <xeport/mfcdisp.h>
#include <xeport/module.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>

namespace {

// The base address of the module holding an address (the process's own image
// for addresses outside every library).
const void* ModuleBase(const void* address) {
    Dl_info info{};
    // dladdr returns zero when no loaded image holds the address; the result is then null, which
    // serves as a key of its own in the lock table.
    if (address && dladdr(address, &info) && info.dli_fbase) return info.dli_fbase;
    return nullptr;
}

// State shared by all modules of the process, keyed by module base address. The mutex guards both
// the lock counts and the factory list.
struct ModuleTable {
    std::mutex mu;
    std::unordered_map<const void*, LONG> locks;
    std::vector<COleObjectFactory*> factories;
};
// Left alive past the end of the process: modules unload in any order.
ModuleTable& Modules() {
    // Built on first use, so factory constructors that run during static initialization find it
    // ready.
    static auto* t = new ModuleTable;
    return *t;
}

// Folds ASCII letters only, which keeps name matching independent of the locale.
char16_t Fold(char16_t c) {
    return c >= u'a' && c <= u'z' ? (char16_t)(c - 32) : c;
}

bool SameName(const char16_t* a, const char16_t* b) {
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b)
        if (Fold(*a) != Fold(*b)) return false;
    // The loop stops at the end of the shorter name; the names match only if both ended there, so
    // "Abs" and "Absx" differ.
    return *a == *b;
}

// The identifier of a row: its own, or its position in its map.
DISPID RowId(const XE_DISPMAP_ENTRY* entries, const XE_DISPMAP_ENTRY* e) {
    // Positions count from one: the third row without an identifier of its own gets 3. Reordering
    // such rows therefore changes the identifiers that callers see.
    return e->lDispID != DISPID_UNKNOWN ? e->lDispID : (DISPID)(e - entries) + 1;
}

void FillException(const COleDispatchException& x, EXCEPINFO* excep) {
    if (!excep) return;
    *excep = EXCEPINFO{};
    excep->wCode = x.m_wCode;
    // EXCEPINFO carries either wCode or scode, so a nonzero wCode forces the other to zero.
    excep->scode = x.m_wCode ? 0 : x.m_scError;
    auto text = [](const std::u16string& s) -> BSTR {
        // The strings are fresh allocations that pass to the caller of Invoke; an empty text
        // becomes a null BSTR.
        return s.empty() ? nullptr : SysAllocStringLen(s.data(), (UINT)s.size());
    };
    excep->bstrSource = text(x.m_strSource);
    excep->bstrDescription = text(x.m_strDescription);
    excep->bstrHelpFile = text(x.m_strHelpFile);
    excep->dwHelpContext = x.m_dwHelpContext;
}

} // namespace

// ---- exceptions

CException::~CException() = default;

COleDispatchException::COleDispatchException(LPCWSTR description, UINT helpId, WORD code)
    : m_wCode(code), m_strDescription(description ? description : u""), m_dwHelpContext(helpId) {}

void AfxThrowOleDispatchException(WORD code, LPCWSTR description, UINT helpId) {
    throw COleDispatchException(description, helpId, code);
}

void XeThrowOleDispatchScode(SCODE sc, LPCWSTR description, UINT helpId) {
    // Code 0 makes FillException report the scode instead of wCode.
    COleDispatchException e(description, helpId, 0);
    e.m_scError = sc;
    throw e;
}

// ---- the command target as a COM object

void CCmdTarget::EnableAutomation() {
    m_xDispatch.m_pOwner = this;
    m_bAutomation = TRUE;
}

// Returns null until EnableAutomation has run. Without addRef the pointer is borrowed and valid
// only while the object lives.
LPDISPATCH CCmdTarget::GetIDispatch(BOOL addRef) {
    if (!m_bAutomation) return nullptr;
    if (addRef) InternalAddRef();
    return &m_xDispatch;
}

CCmdTarget* CCmdTarget::FromIDispatch(LPDISPATCH dispatch) {
    // A null pointer or an IDispatch implemented by something else fails the cast and yields null.
    auto* face = dynamic_cast<XDispatch*>(dispatch);
    return face ? face->m_pOwner : nullptr;
}

LPUNKNOWN CCmdTarget::GetControllingUnknown() {
    // Set here as well, because IUnknown is available even on objects that never enabled
    // automation, and the face forwards every call to its owner.
    m_xDispatch.m_pOwner = this;
    return &m_xDispatch;
}

DWORD CCmdTarget::InternalAddRef() {
    return (DWORD)__atomic_add_fetch(&m_dwRef, 1, __ATOMIC_ACQ_REL);
}

DWORD CCmdTarget::InternalRelease() {
    const LONG n = __atomic_sub_fetch(&m_dwRef, 1, __ATOMIC_ACQ_REL);
    if (n == 0) {
        // A reference taken back while the object goes must not end it twice.
        m_dwRef = 1;
        OnFinalRelease();
    }
    // Uses the local count, since OnFinalRelease may have deleted the object.
    return (DWORD)n;
}

HRESULT CCmdTarget::InternalQueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The hook comes first, so a derived class can add interfaces or replace the standard ones.
    // The reference is taken on the hook's own interface, not on this object.
    if (LPUNKNOWN hook = GetInterfaceHook(iid)) {
        hook->AddRef();
        *out = hook;
        return S_OK;
    }
    IID dispatchIid;
    // IUnknown always succeeds. IDispatch and the object's own dispatch interface need automation
    // enabled, and all of them return the same face.
    if (IsEqualIID(iid, IID_IUnknown) ||
        (m_bAutomation && (IsEqualIID(iid, IID_IDispatch) ||
                           (GetDispatchIID(&dispatchIid) && IsEqualIID(iid, dispatchIid))))) {
        *out = GetControllingUnknown();
        InternalAddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

void CCmdTarget::OnFinalRelease() {
    delete this;
}

HRESULT CCmdTarget::GetClassID(LPCLSID) {
    return E_NOTIMPL;
}

BOOL CCmdTarget::GetDispatchIID(IID*) {
    return FALSE;
}

HRESULT CCmdTarget::GetTypeLib(LCID, ITypeLib** out) {
    if (out) *out = nullptr;
    return TYPE_E_CANTLOADLIBRARY;
}

CTypeLibCache* CCmdTarget::GetTypeLibCache() {
    return nullptr;
}

// Finds type information through the class's cache if it has one, otherwise by loading the library
// for this call alone. The caller owns the reference returned in out.
HRESULT CCmdTarget::GetTypeInfoOfGuid(LCID lcid, REFGUID guid, ITypeInfo** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (CTypeLibCache* cache = GetTypeLibCache()) return cache->GetTypeInfo(this, lcid, guid, out);
    ITypeLib* lib = nullptr;
    HRESULT hr = GetTypeLib(lcid, &lib);
    // A success code without a library still counts as a failure, so callers never see S_OK with a
    // null result from this step.
    if (FAILED(hr) || !lib) return FAILED(hr) ? hr : TYPE_E_CANTLOADLIBRARY;
    hr = lib->GetTypeInfoOfGuid(guid, out);
    lib->Release();
    return hr;
}

BOOL CCmdTarget::IsInvokeAllowed(DISPID) {
    return TRUE;
}

// Throws rather than returns; InvokeDispatch turns the exception into DISP_E_EXCEPTION with the
// matching scode.
void CCmdTarget::SetNotSupported() {
    XeThrowOleDispatchScode(CTL_E_SETNOTSUPPORTED, u"The property cannot be set.");
}

void CCmdTarget::GetNotSupported() {
    XeThrowOleDispatchScode(CTL_E_GETNOTSUPPORTED, u"The property cannot be read.");
}

LPUNKNOWN CCmdTarget::GetInterfaceHook(REFIID) {
    return nullptr;
}

const XE_DISPMAP* CCmdTarget::GetThisDispatchMap() {
    // The root map has only the terminating row and no base, which is where walks up the class
    // chain end.
    static const XE_DISPMAP_ENTRY entries[] = {{nullptr, 0, nullptr, 0, 0, nullptr, nullptr}};
    static const XE_DISPMAP map = {nullptr, entries};
    return &map;
}

const XE_DISPMAP* CCmdTarget::GetDispatchMap() const {
    return GetThisDispatchMap();
}

const XE_DISPMAP_ENTRY* CCmdTarget::FindDispatchEntry(DISPID id) const {
    // Goes from the most derived map to its bases, so a derived row hides a base row with the same
    // identifier.
    for (const XE_DISPMAP* map = GetDispatchMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const XE_DISPMAP_ENTRY* e = map->lpEntries; e && e->lpszName; ++e)
            if (RowId(map->lpEntries, e) == id) return e;
    return nullptr;
}

// Checks a call against the dispatch map, picks the row's getter or setter thunk and runs it. Null
// params, result and argErr are accepted. A dispatch exception or an allocation failure inside the
// thunk becomes an HRESULT here; exceptions of other types pass through.
HRESULT CCmdTarget::InvokeDispatch(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* excep, UINT* argErr) {
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    if (!params) params = &none;
    if (result) VariantInit(result);
    UINT ignored = 0;
    if (!argErr) argErr = &ignored;
    const XE_DISPMAP_ENTRY* e = FindDispatchEntry(id);
    if (!e) return DISP_E_MEMBERNOTFOUND;
    if (!IsInvokeAllowed(id)) return E_UNEXPECTED;
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    // The only named argument accepted is the new value of a property put, marked
    // DISPID_PROPERTYPUT. A put may also come without that mark.
    if (params->cNamedArgs > 1 ||
        (params->cNamedArgs == 1 && (!put || !params->rgdispidNamedArgs ||
                                     params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)))
        return DISP_E_NONAMEDARGS;
    if (params->cArgs && !params->rgvarg) return E_INVALIDARG;
    XE_DISPTHUNK fn = nullptr;
    if (put) {
        if (e->kind != xeDispProperty || !e->pfnSet) return DISP_E_MEMBERNOTFOUND;
        if (params->cArgs == 0) return DISP_E_PARAMNOTOPTIONAL;
        fn = e->pfnSet;
        // A put returns no value, so the thunk gets no place for one; the caller's variant stays
        // empty from the VariantInit above.
        result = nullptr;
    } else if (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) {
        // Methods and property reads share this thunk, so a caller that sets both flags at once
        // needs no special case.
        fn = e->pfnGet;
    }
    if (!fn) return DISP_E_MEMBERNOTFOUND;
    try {
        return fn(this, e, params, result, argErr);
    } catch (const COleDispatchException& x) {
        // The thunk may have stored a value before it threw; a failed call must not hand out a
        // result.
        if (result) VariantClear(result);
        FillException(x, excep);
        return DISP_E_EXCEPTION;
    } catch (const std::bad_alloc&) {
        if (result) VariantClear(result);
        return E_OUTOFMEMORY;
    }
}

// Resolves the member name through the dispatch maps and any parameter names through type
// information. Identifiers not found stay DISPID_UNKNOWN, and ids[0] remains filled even when only
// a parameter name fails.
HRESULT CCmdTarget::DispatchIDsOfNames(LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    for (const XE_DISPMAP* map = GetDispatchMap(); map && ids[0] == DISPID_UNKNOWN;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const XE_DISPMAP_ENTRY* e = map->lpEntries; e && e->lpszName; ++e)
            if (SameName(e->lpszName, names[0])) {
                ids[0] = RowId(map->lpEntries, e);
                // Leaves the inner loop only; the outer loop stops because ids[0] is now set.
                break;
            }
    if (ids[0] == DISPID_UNKNOWN) return DISP_E_UNKNOWNNAME;
    if (count == 1) return S_OK;
    // Parameter names are known only to the type information.
    IID iid;
    ITypeInfo* info = nullptr;
    if (GetDispatchIID(&iid) && SUCCEEDED(GetTypeInfoOfGuid(lcid, iid, &info)) && info) {
        std::vector<DISPID> found(count, DISPID_UNKNOWN);
        const HRESULT hr = DispGetIDsOfNames(info, names, count, found.data());
        info->Release();
        // Parameter identifiers are taken only if the type information resolves the member to the
        // same identifier as the map; otherwise they would describe a different member.
        if (found[0] == ids[0]) {
            std::copy(found.begin() + 1, found.end(), ids + 1);
            return hr;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

// ---- the IDispatch face

HRESULT CCmdTarget::XDispatch::QueryInterface(REFIID riid, void** ppv) {
    return m_pOwner->InternalQueryInterface(riid, ppv);
}

ULONG CCmdTarget::XDispatch::AddRef() {
    return m_pOwner->InternalAddRef();
}

ULONG CCmdTarget::XDispatch::Release() {
    return m_pOwner->InternalRelease();
}

HRESULT CCmdTarget::XDispatch::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    // Reports 1 only after actually obtaining the type information, so an unavailable type library
    // gives 0.
    IID iid;
    ITypeInfo* info = nullptr;
    if (m_pOwner->GetDispatchIID(&iid) &&
        SUCCEEDED(m_pOwner->GetTypeInfoOfGuid(GetUserDefaultLCID(), iid, &info)) && info) {
        info->Release();
        *count = 1;
    }
    return S_OK;
}

HRESULT CCmdTarget::XDispatch::GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    IID iid;
    if (!m_pOwner->GetDispatchIID(&iid)) return TYPE_E_ELEMENTNOTFOUND;
    return m_pOwner->GetTypeInfoOfGuid(lcid, iid, out);
}

HRESULT CCmdTarget::XDispatch::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                             DISPID* ids) {
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    return m_pOwner->DispatchIDsOfNames(names, count, lcid, ids);
}

HRESULT CCmdTarget::XDispatch::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                                      VARIANT* result, EXCEPINFO* excep, UINT* argErr) {
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    // The call may end the last other reference.
    m_pOwner->InternalAddRef();
    const HRESULT hr = m_pOwner->InvokeDispatch(id, flags, params, result, excep, argErr);
    // May delete the owner and this face with it, so nothing after it touches either; hr is a
    // local.
    m_pOwner->InternalRelease();
    return hr;
}

// ---- arguments

XeDispArgs::~XeDispArgs() {
    // Only the first count_ slots have an initialized owned variant, which is why Prepare raises
    // the count after each slot it fills, even a failed one.
    for (int i = 0; i < count_; ++i) VariantClear(&slots_[i].owned);
}

namespace {

// Turns one caller argument into what the thunk reads: in for values, ref for by-reference data,
// boolRef with boolValue for by-reference booleans. Where possible it points at the caller's own
// data, so the arguments must outlive the slot; converted copies go into owned.
HRESULT FillSlot(XeDispSlot& s, char code, VARIANT* src) {
    s.code = code;
    VariantInit(&s.owned);
    s.in = nullptr;
    s.ref = nullptr;
    s.boolRef = nullptr;
    s.boolValue = FALSE;
    const VARTYPE want = (VARTYPE)(code & ~XE_VTS_BYREF);
    // Callers may wrap an argument in a by-reference VARIANT; inner is the variant it points to,
    // or null for a direct argument.
    VARIANT* inner = V_VT(src) == (VT_VARIANT | VT_BYREF) ? V_VARIANTREF(src) : nullptr;
    if (V_VT(src) == (VT_VARIANT | VT_BYREF) && !inner) return DISP_E_TYPEMISMATCH;
    if (code & XE_VTS_BYREF) {
        if (want == VT_VARIANT) {
            s.ref = inner ? inner : src;
            return S_OK;
        }
        void* at = nullptr;
        if (V_VT(src) == (want | VT_BYREF)) {
            at = V_BYREF(src);
        } else if (inner) {
            // Converted in place, so that what the method writes lands in the caller's variant
            // with the wanted type.
            if (V_VT(inner) != want && FAILED(VariantChangeType(inner, inner, 0, want)))
                return DISP_E_TYPEMISMATCH;
            // The value members of a VARIANT share one address, so this serves for every wanted
            // type handled here.
            at = &inner->llVal;
        }
        if (!at) return DISP_E_TYPEMISMATCH;
        if (want == VT_BOOL) {
            // BOOL is wider than VARIANT_BOOL, so the method cannot write to the caller's storage
            // directly. It works on boolValue, which WriteBack copies back.
            s.boolRef = (VARIANT_BOOL*)at;
            s.boolValue = *s.boolRef ? TRUE : FALSE;
        } else {
            s.ref = at;
        }
        return S_OK;
    }
    const VARIANT* value = inner ? inner : src;
    if (want == VT_VARIANT) {
        if (V_ISBYREF(value)) {
            // Follows the reference and makes a copy, so the method sees a plain value.
            if (FAILED(VariantCopyInd(&s.owned, value))) return DISP_E_TYPEMISMATCH;
            value = &s.owned;
        }
        s.in = value;
        return S_OK;
    }
    // An exact type match is used without copying; owned stays empty.
    if (V_VT(value) == want) {
        s.in = value;
        return S_OK;
    }
    if (FAILED(VariantChangeType(&s.owned, value, 0, want))) return DISP_E_TYPEMISMATCH;
    s.in = &s.owned;
    return S_OK;
}

} // namespace

// Matches the caller's arguments to the declared codes, one code character per parameter, with
// valueCode for the value of a property put. Arguments are stored last first: with three arguments
// and a put value, parameter 0 is rgvarg[2], parameter 1 is rgvarg[1] and the value is rgvarg[0].
HRESULT XeDispArgs::Prepare(const char* codes, char valueCode, DISPPARAMS* params, UINT* argErr) {
    const int n = codes ? (int)std::strlen(codes) : 0;
    // Checked before any slot is touched, because the slot array has a fixed size.
    if (n + (valueCode ? 1 : 0) > kXeDispMaxArgs) return DISP_E_BADPARAMCOUNT;
    const UINT have = params ? params->cArgs : 0;
    UINT positional = have;
    if (valueCode) {
        if (have == 0) return DISP_E_PARAMNOTOPTIONAL;
        positional = have - 1; // the value is the last argument, rgvarg[0]
    } else if (params) {
        positional = have - params->cNamedArgs;
    }
    if (positional > (UINT)n) return DISP_E_BADPARAMCOUNT;
    for (int i = 0; i < n; ++i) {
        XeDispSlot& s = slots_[count_];
        if ((UINT)i >= positional) {
            // Only a VARIANT may be left out.
            if (codes[i] != (char)VT_VARIANT) return DISP_E_PARAMNOTOPTIONAL;
            s.code = codes[i];
            VariantInit(&s.owned);
            // This error value is how Automation marks an omitted optional argument, so the method
            // can test for it.
            V_VT(&s.owned) = VT_ERROR;
            V_ERROR(&s.owned) = DISP_E_PARAMNOTFOUND;
            s.in = &s.owned;
            s.ref = nullptr;
            s.boolRef = nullptr;
            ++count_;
            continue;
        }
        const UINT at = have - 1 - (UINT)i;
        const HRESULT hr = FillSlot(s, codes[i], &params->rgvarg[at]);
        ++count_;
        if (FAILED(hr)) {
            // Reports the index within rgvarg, not the parameter's number: the first of three
            // parameters is 2.
            if (argErr) *argErr = at;
            return hr;
        }
    }
    if (valueCode) {
        XeDispSlot& s = slots_[count_];
        const HRESULT hr = FillSlot(s, valueCode, &params->rgvarg[0]);
        ++count_;
        if (FAILED(hr)) {
            if (argErr) *argErr = 0;
            return hr;
        }
    }
    return S_OK;
}

// Must run after the method has returned and while the caller's arguments still exist. Any nonzero
// boolValue becomes VARIANT_TRUE.
void XeDispArgs::WriteBack() {
    for (int i = 0; i < count_; ++i)
        if (slots_[i].boolRef) *slots_[i].boolRef = slots_[i].boolValue ? VARIANT_TRUE : VARIANT_FALSE;
}

// ---- results

void XeDispSetResult(VARIANT* result, VARTYPE vt, LONGLONG value) {
    if (!result) return;
    switch (vt) {
    case VT_BOOL:
        V_VT(result) = VT_BOOL;
        V_BOOL(result) = value ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_I2:
        V_VT(result) = VT_I2;
        V_I2(result) = (SHORT)value;
        break;
    case VT_UI4:
        V_VT(result) = VT_UI4;
        V_UI4(result) = (ULONG)value;
        break;
    case VT_ERROR:
        V_VT(result) = VT_ERROR;
        V_ERROR(result) = (SCODE)value;
        break;
    case VT_R8:
        V_VT(result) = VT_R8;
        V_R8(result) = (double)value;
        break;
    case VT_R4:
        V_VT(result) = VT_R4;
        V_R4(result) = (float)value;
        break;
    default:
        V_VT(result) = VT_I4;
        V_I4(result) = (LONG)value;
        break;
    }
}

void XeDispSetResult(VARIANT* result, VARTYPE vt, double value) {
    if (!result) return;
    if (vt == VT_R4) {
        V_VT(result) = VT_R4;
        V_R4(result) = (float)value;
    } else if (vt == VT_R8 || vt == VT_VARIANT) {
        V_VT(result) = VT_R8;
        V_R8(result) = value;
    } else {
        // Integer types go through the overload above after truncation toward zero, so 2.9
        // declared as VT_I4 gives 2.
        XeDispSetResult(result, vt, (LONGLONG)value);
    }
}

// Takes ownership of the string: it moves into the result, or is freed when the caller wants none.
void XeDispSetResult(VARIANT* result, VARTYPE, BSTR value) {
    if (!result) {
        SysFreeString(value);
        return;
    }
    V_VT(result) = VT_BSTR;
    V_BSTR(result) = value;
}

void XeDispSetResult(VARIANT* result, VARTYPE vt, const std::u16string& value) {
    if (!result) return;
    XeDispSetResult(result, vt, SysAllocStringLen(value.data(), (UINT)value.size()));
}

// Takes over the caller's reference without an AddRef; with no result to hold it, the reference is
// released.
void XeDispSetResult(VARIANT* result, VARTYPE, IUnknown* value) {
    if (!result) {
        if (value) value->Release();
        return;
    }
    V_VT(result) = VT_UNKNOWN;
    V_UNKNOWN(result) = value;
}

void XeDispSetResult(VARIANT* result, VARTYPE vt, IDispatch* value) {
    // A member declared as IUnknown must report VT_UNKNOWN even though its value is an IDispatch.
    if (vt == VT_UNKNOWN) {
        XeDispSetResult(result, vt, static_cast<IUnknown*>(value));
        return;
    }
    if (!result) {
        if (value) value->Release();
        return;
    }
    V_VT(result) = VT_DISPATCH;
    V_DISPATCH(result) = value;
}

void XeDispSetResult(VARIANT* result, VARTYPE, VARIANT value) {
    if (!result) {
        VariantClear(&value);
        return;
    }
    *result = value;
}

// ---- the type-library cache

CTypeLibCache::~CTypeLibCache() {
    Clear();
}

void CTypeLibCache::Clear() {
    std::lock_guard<std::mutex> lock(mu_);
    // Drops only the cache's own references; information already handed to callers stays valid
    // through theirs.
    for (auto& [guid, info] : infos_) info->Release();
    infos_.clear();
    if (lib_) lib_->Release();
    lib_ = nullptr;
}

// Loads the library on first use and keeps it, so lcid matters only for the call that loads it.
// Each description found is kept under its GUID and returned with an extra reference for the
// caller.
HRESULT CTypeLibCache::GetTypeInfo(CCmdTarget* owner, LCID lcid, REFGUID guid, ITypeInfo** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Held across the owner's GetTypeLib as well, and it is not recursive: an override of that
    // method must not call back into this cache.
    std::lock_guard<std::mutex> lock(mu_);
    for (auto& [g, info] : infos_)
        if (IsEqualGUID(g, guid)) {
            info->AddRef();
            *out = info;
            return S_OK;
        }
    if (!lib_) {
        const HRESULT hr = owner ? owner->GetTypeLib(lcid, &lib_) : TYPE_E_CANTLOADLIBRARY;
        if (FAILED(hr) || !lib_) {
            lib_ = nullptr;
            return FAILED(hr) ? hr : TYPE_E_CANTLOADLIBRARY;
        }
    }
    ITypeInfo* info = nullptr;
    const HRESULT hr = lib_->GetTypeInfoOfGuid(guid, &info);
    if (FAILED(hr) || !info) return FAILED(hr) ? hr : TYPE_E_ELEMENTNOTFOUND;
    infos_.emplace_back(guid, info);
    // One reference stays with the cache, this second one goes to the caller.
    info->AddRef();
    *out = info;
    return S_OK;
}

// ---- module locks

namespace xeport {

void OleModuleLock(const void* inModule, int delta) {
    const void* base = ModuleBase(inModule);
    ModuleTable& t = Modules();
    std::lock_guard<std::mutex> lock(t.mu);
    LONG& n = t.locks[base];
    // The count never goes below zero, so a surplus unlock at 0 does not cancel a later lock.
    n = std::max<LONG>(0, n + delta);
}

LONG OleModuleLockCount(const void* inModule) {
    const void* base = ModuleBase(inModule);
    ModuleTable& t = Modules();
    std::lock_guard<std::mutex> lock(t.mu);
    // Uses find rather than the index operator, so asking about a module adds no entry for it.
    auto it = t.locks.find(base);
    return it == t.locks.end() ? 0 : it->second;
}

} // namespace xeport

// ---- class factories

COleObjectFactory::COleObjectFactory(REFCLSID clsid, const CRuntimeClass* runtimeClass,
                                     BOOL multiInstance, LPCWSTR progId)
    : m_clsid(clsid), m_pRuntimeClass(runtimeClass), m_bMultiInstance(multiInstance),
      m_progId(progId ? progId : u"") {
    m_xClassFactory.m_pOwner = this;
    ModuleTable& t = Modules();
    std::lock_guard<std::mutex> lock(t.mu);
    t.factories.push_back(this);
}

COleObjectFactory::~COleObjectFactory() {
    // Revoked first, so COM no longer holds the embedded class factory when the object goes.
    Revoke();
    ModuleTable& t = Modules();
    std::lock_guard<std::mutex> lock(t.mu);
    t.factories.erase(std::remove(t.factories.begin(), t.factories.end(), this), t.factories.end());
}

HINSTANCE COleObjectFactory::GetModule() const {
    HMODULE module = nullptr;
    // The factory's own address identifies its module. The module's reference count is left alone,
    // so the caller has nothing to free.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       (LPCWSTR)(const void*)this, &module);
    return module;
}

BOOL COleObjectFactory::UpdateRegistry(BOOL) {
    return FALSE;
}

CCmdTarget* COleObjectFactory::OnCreateObject() {
    CObject* made = m_pRuntimeClass ? m_pRuntimeClass->CreateObject() : nullptr;
    CCmdTarget* target = dynamic_cast<CCmdTarget*>(made);
    // An object that is not a command target cannot be handed out through COM here, so it is
    // destroyed and creation fails.
    if (made && !target) delete made;
    return target;
}

// Replaces the inherited delete: the last COM reference does not end a factory, whose lifetime
// belongs to whoever defined it.
void COleObjectFactory::OnFinalRelease() {}

void COleObjectFactory::HoldModule(CCmdTarget* object) {
    // Each object counts once, however often it is passed here.
    if (object->m_pLockedModule) return;
    // The object keeps its factory's module loaded while it lives.
    object->m_pLockedModule = this;
    xeport::OleModuleLock(this, 1);
}

BOOL COleObjectFactory::Register() {
    // A nonzero cookie means already registered, so repeated calls do nothing and Revoke has just
    // one registration to undo.
    if (m_dwRegister) return TRUE;
    return SUCCEEDED(CoRegisterClassObject(m_clsid, &m_xClassFactory, CLSCTX_INPROC_SERVER,
                                           m_bMultiInstance ? REGCLS_SINGLEUSE : REGCLS_MULTIPLEUSE,
                                           &m_dwRegister))
               ? TRUE
               : FALSE;
}

void COleObjectFactory::Revoke() {
    if (!m_dwRegister) return;
    CoRevokeClassObject(m_dwRegister);
    m_dwRegister = 0;
}

namespace {

// Returns a copy of the list, so callers can run factory methods without holding the table's
// mutex, which factory constructors and destructors also take. A factory belongs to the module
// whose image contains the factory object.
std::vector<COleObjectFactory*> FactoriesOf(const void* inModule) {
    const void* base = ModuleBase(inModule);
    ModuleTable& t = Modules();
    std::lock_guard<std::mutex> lock(t.mu);
    std::vector<COleObjectFactory*> out;
    for (COleObjectFactory* f : t.factories)
        if (ModuleBase(f) == base) out.push_back(f);
    return out;
}

} // namespace

HRESULT COleObjectFactory::GetClassObject(const void* inModule, REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Factories are tried in the order they were constructed; the first with this class identifier
    // answers, even if it lacks the interface asked for.
    for (COleObjectFactory* f : FactoriesOf(inModule))
        if (IsEqualCLSID(f->m_clsid, clsid)) return f->m_xClassFactory.QueryInterface(iid, out);
    return CLASS_E_CLASSNOTAVAILABLE;
}

// A failure does not stop the loop: each factory gets its turn and the result tells whether all
// succeeded. With the base UpdateRegistry the answer is FALSE; a module without factories gives
// TRUE.
BOOL COleObjectFactory::UpdateRegistryAll(const void* inModule, BOOL bRegister) {
    BOOL ok = TRUE;
    for (COleObjectFactory* f : FactoriesOf(inModule))
        if (!f->UpdateRegistry(bRegister)) ok = FALSE;
    return ok;
}

BOOL COleObjectFactory::RegisterAll(const void* inModule) {
    BOOL ok = TRUE;
    for (COleObjectFactory* f : FactoriesOf(inModule))
        if (!f->Register()) ok = FALSE;
    return ok;
}

void COleObjectFactory::RevokeAll(const void* inModule) {
    for (COleObjectFactory* f : FactoriesOf(inModule)) f->Revoke();
}

HRESULT COleObjectFactory::XClassFactory::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory)) return E_NOINTERFACE;
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
}

ULONG COleObjectFactory::XClassFactory::AddRef() {
    // The class factory is part of its owner and has no count of its own.
    return m_pOwner->InternalAddRef();
}

ULONG COleObjectFactory::XClassFactory::Release() {
    return m_pOwner->InternalRelease();
}

HRESULT COleObjectFactory::XClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    CCmdTarget* object = m_pOwner->OnCreateObject();
    if (!object) return E_OUTOFMEMORY;
    // Done before the query, so the module is already counted when the caller receives the object.
    m_pOwner->HoldModule(object);
    const HRESULT hr = object->InternalQueryInterface(riid, ppv);
    // Drops the reference held during creation. After a successful query the caller's reference
    // keeps the object alive; after a failed one this release ends it.
    object->InternalRelease();
    return hr;
}

HRESULT COleObjectFactory::XClassFactory::LockServer(BOOL lock) {
    // The owner's address selects the module to lock, the same count that HoldModule raises.
    xeport::OleModuleLock(m_pOwner, lock ? 1 : -1);
    return S_OK;
}
