// The dispatch wrapper: any IDispatch as a script object, typed through its type
// information or late-bound through GetIDsOfNames.
#include <xeport/taskmem.h>

#include <cstring>

#include "XePlatformLib/Xe_AxDispatch.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

// Script calls reach COM here along two paths. When type information is loaded, a name or
// identifier is looked up as a property or method record, and the record overloads convert the
// arguments by their declared types; otherwise GetIDsOfNames supplies the identifier and the Late
// functions convert by value alone. Both build a reversed argument array in ComArgs, go through
// Invoke and turn the COM result back into a script variant. SetDispatch must have stored an
// interface first, and EndWork drops it, after which calls fail with an error code.
bool IsOptional(const Xe_AxParamInfo* p) { return p && (p->m_nFlags & PARAMFLAG_FOPT); }

// COM arguments and their stores, all VT_EMPTY at first and cleared at the end.
// Most calls take a few: those stay on the stack.
class ComArgs {
public:
    explicit ComArgs(int n) : m_n(n < 0 ? 0 : n) {
        // Both arrays switch to the heap together: six arguments still fit the inline storage,
        // seven do not. The destructor compares the pointers with the inline arrays to know what
        // to delete.
        m_args = m_n <= kInline ? m_inlineArgs : new VARIANT[m_n];
        m_stores = m_n <= kInline ? m_inlineStores : new VARIANT[m_n];
        for (int i = 0; i < m_n; ++i) {
            VariantInit(&m_args[i]);
            VariantInit(&m_stores[i]);
        }
    }
    ~ComArgs() {
        for (int i = 0; i < m_n; ++i) {
            VariantClear(&m_args[i]);
            VariantClear(&m_stores[i]);
        }
        if (m_args != m_inlineArgs) delete[] m_args;
        if (m_stores != m_inlineStores) delete[] m_stores;
    }
    ComArgs(const ComArgs&) = delete;
    ComArgs& operator=(const ComArgs&) = delete;

    VARIANT& arg(int i) { return m_args[i]; }
    VARIANT& store(int i) { return m_stores[i]; }
    DISPPARAMS Params(DISPID* named = nullptr, UINT namedCount = 0) {
        // COM reads rgvarg backwards, so callers put the last argument in slot 0. Named arguments
        // must fill the lowest slots, which is why a property put keeps its value in slot 0.
        return DISPPARAMS{m_n ? m_args : nullptr, named, (UINT)m_n, namedCount};
    }
    int Count() const { return m_n; }

private:
    static const int kInline = 6;
    int m_n;
    VARIANT* m_args;
    VARIANT* m_stores;
    VARIANT m_inlineArgs[kInline];
    VARIANT m_inlineStores[kInline];
};

// Owns the result of one call, so that each return path clears any string or interface the server
// handed back.
struct ComResult {
    VARIANT v;
    ComResult() { VariantInit(&v); }
    ~ComResult() { VariantClear(&v); }
    ComResult(const ComResult&) = delete;
    ComResult& operator=(const ComResult&) = delete;
};

// The count of COM arguments: the declared parameters, less the trailing
// optional ones that were not given.
int CallCount(const Xe_AxParamInfoList& params, int given) {
    // With three parameters, the last optional, and two given, the count drops from 3 to 2. If the
    // last is required it stays 3, because the loop stops at the first parameter that is not
    // optional. Surplus arguments never raise the count: five given for two parameters still
    // yields 2.
    int count = params.Count();
    for (int k = count - 1; k >= given; --k) {
        if (!IsOptional(params[k])) break;
        --count;
    }
    return count;
}

int ArgCount(const Xe_VariantList* args) { return args ? args->Count() : 0; }
Xe_Variant* ArgAt(const Xe_VariantList* args, int i) { return args ? args->GetItem(i) : nullptr; }

bool IsReturnCode(WCHAR c) { return c == u'R' || c == u'r' || c == u'S' || c == u's'; }
bool IsArrayCode(WCHAR c) { return c == u'A' || c == u'a'; }

// DISPPARAMS wants a pointer to a non-const DISPID, so the identifier that marks the value of a
// put lives in a variable shared by all setters.
DISPID g_propPut = DISPID_PROPERTYPUT;

} // namespace

// ---------------------------------------------------------------------------
// Construction

void* Xe_AxDispatchWrap::operator new(size_t size) noexcept {
    // Being noexcept, this operator may return null; the new expression then skips the constructor
    // and yields null, so callers have to test the pointer. Memory comes from the COM task
    // allocator and must go back through the matching delete.
    void* p = CoTaskMemAlloc(size);
    if (p) std::memset(p, 0, size);
    return p;
}

void Xe_AxDispatchWrap::operator delete(void* p) noexcept { CoTaskMemFree(p); }

Xe_AxDispatchWrap::Xe_AxDispatchWrap(Xe_Object* owner, IDispatch* dispatch,
                                     const Xe_AxEnumInfoList* enums)
    : Xe_ExprObject(nullptr), m_pOwner(owner), m_pDispatch(nullptr), m_pEnums(enums),
      m_bHeldForScript(0), m_bEnded(0) {
    if (dispatch) SetDispatch(dispatch);
}

Xe_AxDispatchWrap::~Xe_AxDispatchWrap() {
    if (m_pDispatch) m_pDispatch->Release();
    m_pDispatch = nullptr;
    m_typeInfo.Clear();
}

Xe_AxDispatchWrap* Xe_AxDispatchWrap::Create(Xe_Object* owner, IDispatch* dispatch) {
    return new Xe_AxDispatchWrap(owner, dispatch, nullptr);
}

void Xe_AxDispatchWrap::DestroyObject() { delete this; }

int Xe_AxDispatchWrap::EndWork() {
    // The flag is set before anything is released, so a second or nested call returns 0 and the
    // script's reference is given up only once.
    if (m_bEnded) return 0;
    m_bEnded = 1;
    if (m_pDispatch) m_pDispatch->Release();
    m_pDispatch = nullptr;
    m_typeInfo.Clear();
    // Copied to a local because the member must be reset before Release, which may destroy the
    // object.
    const bool held = m_bHeldForScript != 0;
    m_bHeldForScript = 0;
    // May be the last reference: nothing of this object is touched after it.
    if (held) Release();
    return 1;
}

// Replaces the held interface and collects its type information. A server that offers none still
// gives 0 and is used late-bound. A result of -1 means the type information could not be fetched
// or describes an enumeration; the interface stays stored even then.
LONG Xe_AxDispatchWrap::SetDispatch(IDispatch* dispatch) {
    if (m_pDispatch) m_pDispatch->Release();
    m_pDispatch = nullptr;
    if (!dispatch) return 0;
    dispatch->AddRef();
    m_pDispatch = dispatch;
    UINT count = 0;
    if (FAILED(dispatch->GetTypeInfoCount(&count)) || !count) return 0;
    for (UINT i = 0; i < count; ++i) {
        ITypeInfo* info = nullptr;
        if (FAILED(dispatch->GetTypeInfo(i, 0, &info)) || !info) return -1;
        TYPEATTR* a = nullptr;
        if (FAILED(info->GetTypeAttr(&a)) || !a) {
            info->Release();
            continue;
        }
        if (a->typekind == TKIND_ENUM) {
            info->ReleaseTypeAttr(a);
            info->Release();
            return -1;
        }
        // The first description becomes the main one through SetInfo, and later ones are added
        // with LoadInfo.
        if (!m_typeInfo.m_pTypeInfo)
            m_typeInfo.SetInfo(info);
        else
            m_typeInfo.LoadInfo(info);
        for (UINT k = 0; k < a->cImplTypes; ++k) {
            INT flags = 0;
            HREFTYPE ref = 0;
            ITypeInfo* impl = nullptr;
            // Source interfaces are those the object calls out on for events, not ones it
            // implements, so their members cannot be invoked on it and are skipped.
            if (FAILED(info->GetImplTypeFlags(k, &flags)) || (flags & IMPLTYPEFLAG_FSOURCE)) continue;
            if (FAILED(info->GetRefTypeOfImplType(k, &ref)) ||
                FAILED(info->GetRefTypeInfo(ref, &impl)) || !impl)
                continue;
            // For a coclass, the interface flagged as default takes over as the main description,
            // while the others only add to it.
            if (flags & IMPLTYPEFLAG_FDEFAULT)
                m_typeInfo.SetInfo(impl);
            else
                m_typeInfo.LoadInfo(impl);
            impl->Release();
        }
        info->ReleaseTypeAttr(a);
        info->Release();
    }
    return 0;
}

LONG Xe_AxDispatchWrap::LoadObjInfo(const Xe_AxTypeInfo& info) {
    return m_typeInfo.LoadObjInfo(info);
}

// ---------------------------------------------------------------------------
// COM plumbing

LONG Xe_AxDispatchWrap::Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) const {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    try {
        return m_pDispatch->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, flags,
                                   params ? params : &none, result, nullptr, nullptr);
    } catch (...) {
        return -1;
    }
}

LONG Xe_AxDispatchWrap::GetIdOfName(const WCHAR* name, DISPID& id) const {
    LPOLESTR n = const_cast<LPOLESTR>(name ? name : u"");
    // Preset so that the identifier has a defined value even if the server fails without writing
    // it.
    id = DISPID_UNKNOWN;
    try {
        return m_pDispatch->GetIDsOfNames(IID_NULL, &n, 1, 0, &id);
    } catch (...) {
        return -1;
    }
}

// The new wrapper takes its own reference to the element through SetDispatch, so the caller may
// clear its variant afterwards. The wrapper inherits this object's owner and enum list.
void Xe_AxDispatchWrap::WrapInto(IDispatch* element, Xe_Variant& result) const {
    Xe_AxDispatchWrap* w = new Xe_AxDispatchWrap(m_pOwner, element, m_pEnums);
    if (!w) return;
    result.SetObject(m_pOwner ? m_pOwner->GetContainer() : nullptr, m_pOwner, w);
    w->Release();
}

// ---------------------------------------------------------------------------
// By record

LONG Xe_AxDispatchWrap::GetProperty(const Xe_AxPropInfo* prop, const Xe_VariantList* args,
                                    Xe_Variant& result) {
    if (!prop || !m_pDispatch || prop->m_nGetKind != INVOKE_PROPERTYGET) return -1;
    const int given = ArgCount(args);
    const int declared = prop->m_params.Count();
    // Arguments for a property that declares no parameters are an error here, not silently
    // dropped.
    if (!declared && given > 0) return XE_AXERR_ARGUMENT;
    const int count = declared ? CallCount(prop->m_params, given) : 0;
    ComArgs com(count);
    // Script argument i goes to slot count - 1 - i: with two, the first lands in slot 1 and the
    // second in slot 0. A required parameter that was not given keeps its slot as VT_EMPTY.
    for (int i = 0; i < count && i < given; ++i) {
        const int pos = count - 1 - i;
        XeVariantToComVariant(m_pOwner, prop->m_params[i], m_pEnums, ArgAt(args, i), com.arg(pos),
                              com.store(pos));
    }
    DISPPARAMS dp = com.Params();
    ComResult r;
    const LONG hr = Invoke(prop->m_nDispID, DISPATCH_PROPERTYGET, &dp, &r.v);
    if (SUCCEEDED(hr)) ComVariantToXeVariant(m_pOwner, &prop->m_valueType, m_pEnums, r.v, result);
    return hr;
}

LONG Xe_AxDispatchWrap::SetProperty(const Xe_AxPropInfo* prop, const Xe_VariantList* args,
                                    const Xe_Variant& value) {
    if (!prop || !m_pDispatch) return -1;
    const int given = ArgCount(args);
    const int m = prop->m_params.Count();
    const DWORD kind = prop->m_nPutKind;
    if (kind == INVOKE_PROPERTYPUT || kind == INVOKE_PROPERTYPUTREF) {
        // One slot more than the parameters, since slot 0 belongs to the value. With two
        // parameters the first goes to slot 2 and the second to slot 1.
        ComArgs com(m + 1);
        XeVariantToComVariant(m_pOwner, &prop->m_valueType, m_pEnums, &value, com.arg(0),
                              com.store(0));
        for (int i = 0; i < m; ++i) {
            const int pos = m - i;
            if (i < given) {
                XeVariantToComVariant(m_pOwner, prop->m_params[i], m_pEnums, ArgAt(args, i),
                                      com.arg(pos), com.store(pos));
            } else {
                // VT_ERROR with DISP_E_PARAMNOTFOUND is Automation's mark for an omitted argument;
                // the slot has to exist because the array is sized by the declared count.
                com.arg(pos).vt = VT_ERROR;
                com.arg(pos).scode = DISP_E_PARAMNOTFOUND;
            }
        }
        DISPPARAMS dp = com.Params(&g_propPut, 1);
        return Invoke(prop->m_nDispID, (WORD)kind, &dp, nullptr);
    }
    // Reached only when the property has no usable put kind. An assignment with an index to a
    // parameterless property that returns an object then reads the object and sets its "Item" with
    // the same arguments.
    if (prop->m_nGetKind == INVOKE_PROPERTYGET && prop->m_valueType.m_nType == VT_DISPATCH &&
        !m && given > 0) {
        // Assigning to an item of a collection property.
        Xe_Variant collection;
        GetProperty(prop, nullptr, collection);
        // The type test also stops the assignment if the read produced no object; only another
        // dispatch wrapper is accepted.
        if (collection.vt == XE_VAR_OBJECT &&
            collection.GetObjectW()->GetObjType() == XE_OBJTYPE_AXDISPATCH)
            return collection.GetObjectW()->SetProperty(Xe_WString(u"Item"), args, value);
    }
    return -1;
}

// Calls a method and shapes its result by resultDesc. Without a descriptor, result takes the
// return value and changed by-reference arguments flow back to the script. With one, its codes
// choose between the plain return value and an array of values.
LONG Xe_AxDispatchWrap::CallMethod(const Xe_AxMethodInfo* method, const Xe_VariantList* args,
                                   Xe_Variant& result, const WCHAR* resultDesc) {
    if (!method || !m_pDispatch) return -1;
    const int given = ArgCount(args);
    const bool isVoid = method->m_retType.m_nType == VT_VOID;
    const int count = CallCount(method->m_params, given);
    ComArgs com(count);
    for (int i = 0; i < count; ++i) {
        const int pos = count - 1 - i;
        XeVariantToComVariant(m_pOwner, method->m_params[i], m_pEnums,
                              i < given ? ArgAt(args, i) : nullptr, com.arg(pos), com.store(pos));
    }
    DISPPARAMS dp = com.Params();
    ComResult r;
    const LONG hr = Invoke(method->m_nDispID, DISPATCH_METHOD, &dp, &r.v);
    if (FAILED(hr)) {
        // A void method has no value of its own, so the script receives the status instead: the
        // error code here, 0 on success.
        if (isVoid) result = (LONG)hr;
        return hr;
    }
    const int len = resultDesc ? (int)xe_strlenW(resultDesc) : 0;
    if (!resultDesc || !method->m_params.Count()) {
        if (isVoid)
            result = (LONG)0;
        else
            ComVariantToXeVariant(m_pOwner, m_pEnums, r.v, result);
        // Copies outputs back only where the parameter is declared by reference, the COM argument
        // is by reference too and the script passed a reference; other arguments keep their
        // values.
        for (int i = 0; i < count && i < given && !resultDesc; ++i) {
            const Xe_AxParamInfo* p = method->m_params[i];
            Xe_Variant* a = ArgAt(args, i);
            const VARIANT& c = com.arg(count - 1 - i);
            if (p && (p->m_nType & VT_BYREF) && (c.vt & VT_BYREF) && a && a->vt == XE_VAR_REFERENCE)
                ComVariantToXeVariant(m_pOwner, m_pEnums, c, *a);
        }
        return hr;
    }
    if (len > 0 && IsReturnCode(resultDesc[0])) {
        ComVariantToXeVariant(m_pOwner, m_pEnums, r.v, result);
        return hr;
    }
    Xe_VariantList collected;
    bool arrayMode = false;
    // An array code in front makes the return value the first element, and the coded arguments
    // follow it.
    if (len > 0 && IsArrayCode(resultDesc[0])) {
        Xe_Variant item;
        ComVariantToXeVariant(m_pOwner, m_pEnums, r.v, item);
        collected.Add(item);
        arrayMode = true;
    }
    // Character 0 is for the return value; from character 2 on, every second character belongs to
    // one parameter. "A,R,S," has length 6, so codes is 2: characters 2 and 4 select the first two
    // arguments, and the array holds the return value and both of them. Descriptors shorter than
    // four characters give no parameter codes.
    const int codes = (len - 2) / 2;
    for (int j = 0; j < codes && j < count; ++j) {
        const WCHAR c = resultDesc[2 + 2 * j];
        if (!IsArrayCode(c) && !IsReturnCode(c)) continue;
        Xe_Variant item;
        // Argument j sits in slot count - 1 - j because of the reversed order used when filling.
        ComVariantToXeVariant(m_pOwner, m_pEnums, com.arg(count - 1 - j), item);
        if (IsArrayCode(c) || arrayMode) {
            collected.Add(item);
            arrayMode = true;
        } else {
            ComVariantToXeVariant(m_pOwner, m_pEnums, r.v, result);
            return hr;
        }
    }
    // If nothing was collected, result keeps what the caller passed in.
    if (arrayMode) result = collected;
    return hr;
}

// ---------------------------------------------------------------------------
// Late-bound

LONG Xe_AxDispatchWrap::LateGet(DISPID id, Xe_Variant& result) {
    ComResult r;
    const LONG hr = Invoke(id, DISPATCH_PROPERTYGET, nullptr, &r.v);
    if (SUCCEEDED(hr)) ComVariantToXeVariant(m_pOwner, m_pEnums, r.v, result);
    return hr;
}

// The kind of put follows from the converted value, as no record can tell: objects are assigned by
// reference, everything else by value.
LONG Xe_AxDispatchWrap::LateSet(DISPID id, const Xe_Variant& value) {
    ComArgs com(1);
    XeVariantToComVariant(m_pEnums, value, com.arg(0));
    const VARTYPE vt = com.arg(0).vt;
    const WORD kind =
        vt == VT_DISPATCH || vt == VT_UNKNOWN ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
    DISPPARAMS dp = com.Params(&g_propPut, 1);
    return Invoke(id, kind, &dp, nullptr);
}

LONG Xe_AxDispatchWrap::LateCall(DISPID id, const Xe_VariantList* args, Xe_Variant& result) {
    const int n = ArgCount(args);
    ComArgs com(n);
    for (int i = 0; i < n; ++i)
        if (const Xe_Variant* a = ArgAt(args, i)) XeVariantToComVariant(m_pEnums, *a, com.arg(n - 1 - i));
    DISPPARAMS dp = com.Params();
    ComResult r;
    const LONG hr = Invoke(id, DISPATCH_METHOD, &dp, &r.v);
    // Unlike the typed call, which does this for void methods only, a failure here always puts the
    // error code into result, since the return type is unknown.
    if (FAILED(hr))
        result = (LONG)hr;
    else
        ComVariantToXeVariant(m_pOwner, m_pEnums, r.v, result);
    return hr;
}

// ---------------------------------------------------------------------------
// By identifier and by name

LONG Xe_AxDispatchWrap::GetProperty(DISPID id, const Xe_VariantList* args, Xe_Variant& result) {
    if (!m_pDispatch) return -1;
    // A record that is not found arrives as null and the record overload answers -1; a typed
    // object never falls back to late binding. The late path reads without arguments, so args has
    // no effect there.
    if (IsTyped()) return GetProperty(m_typeInfo.GetProperty(id), args, result);
    return LateGet(id, result);
}

LONG Xe_AxDispatchWrap::GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                                    Xe_Variant& result) {
    // Name access after EndWork reports XE_ERR_NO_PROPERTY, while access by identifier sees the
    // released interface and returns -1.
    if (m_bEnded) return XE_ERR_NO_PROPERTY;
    if (!m_pDispatch) return -1;
    if (IsTyped()) return GetProperty(m_typeInfo.GetProperty(name), args, result);
    DISPID id;
    const LONG hr = GetIdOfName(name, id);
    if (FAILED(hr)) return hr;
    return LateGet(id, result);
}

LONG Xe_AxDispatchWrap::SetProperty(DISPID id, const Xe_VariantList* args,
                                    const Xe_Variant& value) {
    if (!m_pDispatch) return -1;
    if (IsTyped()) return SetProperty(m_typeInfo.GetProperty(id), args, value);
    return LateSet(id, value);
}

LONG Xe_AxDispatchWrap::SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                                    const Xe_Variant& value) {
    if (m_bEnded) return XE_ERR_NO_PROPERTY;
    if (!m_pDispatch) return -1;
    if (IsTyped()) return SetProperty(m_typeInfo.GetProperty(name), args, value);
    DISPID id;
    const LONG hr = GetIdOfName(name, id);
    if (FAILED(hr)) return hr;
    return LateSet(id, value);
}

LONG Xe_AxDispatchWrap::CallMethod(DISPID id, const Xe_VariantList* args, Xe_Variant& result,
                                   const WCHAR* resultDesc) {
    if (!m_pDispatch) return -1;
    if (IsTyped()) return CallMethod(m_typeInfo.GetMethod(id), args, result, resultDesc);
    // The late path has no parameter records, so resultDesc is not applied.
    return LateCall(id, args, result);
}

LONG Xe_AxDispatchWrap::CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                                   Xe_Variant& result) {
    if (m_bEnded) return XE_ERR_NO_PROPERTY;
    if (!m_pDispatch) return -1;
    if (IsTyped()) {
        // Methods win over properties of the same name. The property fallback lets a script write
        // a parameterized property like a call, for example Item(3).
        if (const Xe_AxMethodInfo* m = m_typeInfo.GetMethod(name))
            return CallMethod(m, args, result, nullptr);
        if (const Xe_AxPropInfo* p = m_typeInfo.GetProperty(name))
            return GetProperty(p, args, result);
        return -1;
    }
    DISPID id;
    const LONG hr = GetIdOfName(name, id);
    if (FAILED(hr)) return hr;
    return LateCall(id, args, result);
}

// ---------------------------------------------------------------------------
// COM level

LONG Xe_AxDispatchWrap::InvokeMethod(const Xe_AxMethodInfo* method, VARIANT* args, int count,
                                     Xe_Variant* result) {
    if (!method || !m_pDispatch) return -1;
    DISPPARAMS dp{count > 0 ? args : nullptr, nullptr, (UINT)(count > 0 ? count : 0), 0};
    ComResult r;
    const LONG hr = Invoke(method->m_nDispID, DISPATCH_METHOD, &dp, &r.v);
    const bool isVoid = method->m_retType.m_nType == VT_VOID;
    if (result) {
        if (SUCCEEDED(hr)) {
            if (isVoid)
                *result = (LONG)0;
            else
                ComVariantToXeVariant(m_pOwner, m_pEnums, r.v, *result);
        } else if (isVoid) {
            *result = (LONG)hr;
        }
    }
    return hr;
}

LONG Xe_AxDispatchWrap::InvokeMethod(DISPID id, VARIANT* args, int count, Xe_Variant* result) {
    if (!m_pDispatch) return -1;
    const Xe_AxMethodInfo* m = m_typeInfo.GetMethod(id);
    // These lookups use type information only: -2 means no such method is known, and there is no
    // late-bound attempt.
    return m ? InvokeMethod(m, args, count, result) : -2;
}

LONG Xe_AxDispatchWrap::InvokeMethod(const Xe_WString& name, VARIANT* args, int count,
                                     Xe_Variant* result) {
    if (!m_pDispatch) return -1;
    const Xe_AxMethodInfo* m = m_typeInfo.GetMethod(name);
    return m ? InvokeMethod(m, args, count, result) : -2;
}

LONG Xe_AxDispatchWrap::InvokeGetProperty(const Xe_AxPropInfo* prop, VARIANT* args, int count,
                                          VARIANT* result) {
    if (!prop || !m_pDispatch || prop->m_nGetKind != INVOKE_PROPERTYGET) return -1;
    const int m = prop->m_params.Count();
    // count is ignored for a property without parameters; otherwise it must match exactly, with no
    // allowance for optional ones. The result is the raw COM value, which the caller has to clear.
    if (!m) return Invoke(prop->m_nDispID, DISPATCH_PROPERTYGET, nullptr, result);
    if (count != m) return -1;
    DISPPARAMS dp{args, nullptr, (UINT)count, 0};
    return Invoke(prop->m_nDispID, DISPATCH_PROPERTYGET, &dp, result);
}

LONG Xe_AxDispatchWrap::InvokeSetProperty(const Xe_AxPropInfo* prop, VARIANT* args, int count,
                                          VARIANT* value) {
    if (!prop || !m_pDispatch) return -1;
    const DWORD kind = prop->m_nPutKind;
    if (kind != INVOKE_PROPERTYPUT && kind != INVOKE_PROPERTYPUTREF) return -1;
    const int m = prop->m_params.Count();
    if (m && count != m) return -1;
    ComArgs com(m + 1);
    if (value) VariantCopy(&com.arg(0), value);
    // Values are copied because they need an array with the extra value slot, and ComArgs clears
    // only its copies. This loop does the reversing itself: with two arguments, args[0] goes to
    // slot 2 and args[1] to slot 1.
    for (int k = 0; k < m; ++k) VariantCopy(&com.arg(m - k), &args[k]);
    DISPPARAMS dp = com.Params(&g_propPut, 1);
    return Invoke(prop->m_nDispID, (WORD)kind, &dp, nullptr);
}

// ---------------------------------------------------------------------------
// Collections

int Xe_AxDispatchWrap::GetItemCount() const {
    if (!m_pDispatch) return 0;
    DISPID id;
    if (FAILED(GetIdOfName(u"Count", id))) return 0;
    ComResult r;
    if (FAILED(Invoke(id, DISPATCH_PROPERTYGET, nullptr, &r.v))) return 0;
    // Servers may return the count in another numeric type; converting in place makes lVal valid
    // to read.
    if (FAILED(VariantChangeType(&r.v, &r.v, 0, VT_I4))) return 0;
    return (int)r.v.lVal;
}

LONG Xe_AxDispatchWrap::GetItem(int index, Xe_Variant& result) {
    if (m_bEnded) return XE_ERR_NO_PROPERTY;
    if (!m_pDispatch) return -1;
    // With type information, the index travels as an ordinary script argument, so the declared
    // parameter type of "Item" decides its conversion.
    if (IsTyped()) {
        Xe_VariantList args;
        args.Add(Xe_Variant((LONG)index));
        return GetProperty(Xe_WString(u"Item"), &args, result);
    }
    // Late-bound: the index goes to "Item" too, or every index would read the
    // collection's default element.
    DISPID id;
    const LONG hr = GetIdOfName(u"Item", id);
    if (FAILED(hr)) return hr;
    ComArgs com(1);
    com.arg(0).vt = VT_I4;
    com.arg(0).lVal = index;
    DISPPARAMS dp = com.Params();
    ComResult r;
    const LONG got = Invoke(id, DISPATCH_PROPERTYGET, &dp, &r.v);
    if (SUCCEEDED(got)) ComVariantToXeVariant(m_pOwner, m_pEnums, r.v, result);
    return got;
}

// Finds an element by its "Name", ignoring case, by reading the elements one after another. Each
// step costs two COM calls, and the first failure or non-object element ends the search with an
// error.
LONG Xe_AxDispatchWrap::GetItem(const Xe_WString& name, Xe_Variant& result) {
    if (m_bEnded) return XE_ERR_NO_PROPERTY;
    const int n = GetItemCount();
    if (n < 1) return -1;
    DISPID itemId, nameId = DISPID_UNKNOWN;
    LONG hr = GetIdOfName(u"Item", itemId);
    if (FAILED(hr)) return hr;
    for (int i = 0; i < n; ++i) {
        ComArgs com(1);
        com.arg(0).vt = VT_I4;
        com.arg(0).lVal = i;
        DISPPARAMS dp = com.Params();
        ComResult element;
        hr = Invoke(itemId, DISPATCH_PROPERTYGET, &dp, &element.v);
        if (FAILED(hr)) return hr;
        if (element.v.vt != VT_DISPATCH || !element.v.pdispVal) return -1;
        IDispatch* e = element.v.pdispVal;
        // The identifier of "Name" is asked of the first element only and reused, which relies on
        // all elements sharing it.
        if (i == 0) {
            LPOLESTR n0 = const_cast<LPOLESTR>(u"Name");
            try {
                hr = e->GetIDsOfNames(IID_NULL, &n0, 1, 0, &nameId);
            } catch (...) {
                hr = -1;
            }
            if (FAILED(hr)) return hr;
        }
        ComResult value;
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        try {
            hr = e->Invoke(nameId, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_PROPERTYGET, &none,
                           &value.v, nullptr, nullptr);
        } catch (...) {
            hr = -1;
        }
        if (FAILED(hr)) return hr;
        if (value.v.vt == VT_BSTR &&
            xe_stricmp2W(value.v.bstrVal ? value.v.bstrVal : u"", name.IsEmpty() ? u"" : (const WCHAR*)name) == 0) {
            // Must run before element leaves scope, as e is borrowed from that variant and has no
            // reference of its own.
            WrapInto(e, result);
            return 0;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Texts and the reserved call

Xe_WString Xe_AxDispatchWrap::GetID() const {
    if (!m_pOwner) return m_typeInfo.m_strName;
    Xe_WString id = m_pOwner->GetID();
    id += u'.';
    id += m_typeInfo.m_strName;
    return id;
}

int Xe_AxDispatchWrap::ConvToString(Xe_WString& text) const {
    if (!m_strDisplay.IsEmpty()) {
        // A display text takes precedence over the one built from the owner. With neither a
        // display text nor an interface, text is left unchanged, though 1 is still returned.
        text = m_strDisplay;
    } else if (m_pDispatch) {
        Xe_WString owner;
        if (m_pOwner) m_pOwner->ConvToString(owner);
        owner += u"-IDispatch";
        text = owner;
    }
    return 1;
}

// Same order of choice as the base, but the fallback is the font text instead of the owner's name.
int Xe_AxDispatchFontWrap::ConvToString(Xe_WString& text) const {
    if (!m_strDisplay.IsEmpty())
        text = m_strDisplay;
    else if (m_pDispatch)
        text = m_strFont;
    return 1;
}

// Handles one reserved name, "AddTypeInfo", whose argument must point to an Xe_Variant holding a
// type library path; another name or a null argument gives -2. The interfaces of each coclass in
// that library are added to the known type information, so their members can then be found by
// record.
LONG Xe_AxDispatchWrap::ReservedMethod(const Xe_WString& name, void* argument, void*) {
    if (xe_strcmp2W(name.IsEmpty() ? u"" : (const WCHAR*)name, u"AddTypeInfo") != 0 || !argument)
        return -2;
    const Xe_WString path = static_cast<const Xe_Variant*>(argument)->ToString();
    ITypeLib* lib = nullptr;
    const HRESULT hr = LoadTypeLib(path.IsEmpty() ? u"" : (const WCHAR*)path, &lib);
    if (FAILED(hr)) return hr;
    const UINT count = lib->GetTypeInfoCount();
    for (UINT i = 0; i < count; ++i) {
        ITypeInfo* info = nullptr;
        // A failed fetch ends the walk, but what was loaded so far is kept and the call still
        // returns 0.
        if (FAILED(lib->GetTypeInfo(i, &info)) || !info) break;
        TYPEATTR* a = nullptr;
        if (SUCCEEDED(info->GetTypeAttr(&a)) && a) {
            if (a->typekind == TKIND_COCLASS) {
                for (UINT k = 0; k < a->cImplTypes; ++k) {
                    HREFTYPE ref = 0;
                    ITypeInfo* impl = nullptr;
                    if (SUCCEEDED(info->GetRefTypeOfImplType(k, &ref)) &&
                        SUCCEEDED(info->GetRefTypeInfo(ref, &impl)) && impl) {
                        m_typeInfo.LoadInfo(impl);
                        impl->Release();
                    }
                }
            }
            // The attributes belong to info and have to be returned to it before info itself is
            // released.
            info->ReleaseTypeAttr(a);
        }
        info->Release();
    }
    lib->Release();
    return 0;
}
