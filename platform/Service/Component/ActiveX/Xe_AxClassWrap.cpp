// The class wrapper of a hosted control and its event sink.
#include "XePlatformLib/Xe_AxClassWrap.h"

#include <xeport/sysinfo.h>
#include <xeport/typeinfo.h>

#include "XePlatformLib/Xe_Component.h"
#include "XePlatformLib/Xe_Registry.h"
#include "XeBaseLib/Xe_TextHelpers.h"

namespace {

using xe_text::W;

// Folds only the letters a to z, so the outcome does not depend on the locale: "Click" equals
// "CLICK", but accented letters must match exactly. A shorter string differs at its terminator.
// Neither pointer may be null.
bool SameNoCase(const WCHAR* a, const WCHAR* b) {
    for (;; ++a, ++b) {
        WCHAR x = *a, y = *b;
        if (x >= u'a' && x <= u'z') x = WCHAR(x - 32);
        if (y >= u'a' && y <= u'z') y = WCHAR(y - 32);
        if (x != y) return false;
        if (!x) return true;
    }
}

// Codes of a result description.
bool IsArrayCode(WCHAR c) {
    // In WriteByDescription an array code takes the next element of an array value and lets the
    // walk go on, while a single code met before any array code ends it.
    return c == u'A' || c == u'a';
}
bool IsSingleCode(WCHAR c) {
    return c == u'R' || c == u'r' || c == u'S' || c == u's';
}

// Follows a chain of references to the value at its end; a null start or a null link gives null.
const Xe_Variant* Referent(const Xe_Variant* v) {
    while (v && v->vt == XE_VAR_REFERENCE) v = v->GetConstReference();
    return v;
}

// Element k of an array value; null when missing.
const Xe_Variant* Element(const Xe_Variant& array, int k) {
    // An index past the end is no error: WriteResult and WriteParam skip a null value, so a short
    // array leaves the remaining targets untouched.
    const Xe_VariantList* list = array.GetConstArray();
    return list && k >= 0 && k < list->Count() ? list->GetItem(k) : nullptr;
}

} // namespace

// ---- sink

HRESULT Xe_AxDispatchSink::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // A null m_guid means no event interface is known. Without that test a query for GUID_NULL
    // would match and be answered with the sink.
    const bool events = m_pClassWrap && !IsEqualIID(m_pClassWrap->m_eventInfo.m_guid, GUID_NULL) &&
                        IsEqualIID(riid, m_pClassWrap->m_eventInfo.m_guid);
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch) && !events)
        return E_NOINTERFACE;
    *ppv = static_cast<IDispatch*>(this);
    // The pointer handed out carries its own reference, which the receiver must release, as
    // AttachObject does after Advise.
    AddRef();
    return S_OK;
}

HRESULT Xe_AxDispatchSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                                  VARIANT* result, EXCEPINFO* excep, UINT* argErr) {
    if (!m_pClassWrap) return E_NOTIMPL;
    return m_pClassWrap->InvokeEvent(id, params, result, excep, argErr);
}

// ---- wrapper

Xe_AxClassWrap::Xe_AxClassWrap()
    : Xe_AxDispatchWrap(nullptr, nullptr, nullptr), m_pComponent(nullptr), m_pTypeLib(nullptr),
      m_pClassInfo(nullptr), m_enumList(Xe_AxEnumInfoList::InAddedOrder{}), m_pConnPoint(nullptr),
      m_dwCookie(0), m_pMethodInfo(nullptr), m_pEventInfo(nullptr), m_nMethodInfo(0),
      m_nEventInfo(0) {
    // The base constructor gets nulls because m_enumList is not yet built when it runs; the
    // pointer can be set only here.
    m_pEnums = &m_enumList;
    m_sink.SetClassWrap(this);
}

Xe_AxClassWrap::~Xe_AxClassWrap() {
    Xe_AxClassWrap::DestroyObject();
}

// Unadvise needs both the connection point and the cookie it issued, so it comes before the
// release. Clearing the pointer makes a second call return at once.
void Xe_AxClassWrap::Disconnect() {
    if (!m_pConnPoint) return;
    m_pConnPoint->Unadvise(m_dwCookie);
    m_pConnPoint->Release();
    m_pConnPoint = nullptr;
    m_dwCookie = 0;
}

// Each pointer is nulled after its release, so the destructor can run this again after an explicit
// call. The event connection is ended while m_pDispatch still holds the control.
void Xe_AxClassWrap::DestroyObject() {
    if (m_pClassInfo) m_pClassInfo->Release();
    m_pClassInfo = nullptr;
    if (m_pTypeLib) m_pTypeLib->Release();
    m_pTypeLib = nullptr;
    Disconnect();
    if (m_pDispatch) m_pDispatch->Release();
    m_pDispatch = nullptr;
}

// Drops the control but keeps the type library and class description, so another object of the
// same class can be attached without loading them again.
void Xe_AxClassWrap::DetachObject() {
    Disconnect();
    if (m_pDispatch) m_pDispatch->Release();
    m_pDispatch = nullptr;
}

LONG Xe_AxClassWrap::ReservedMethod(const Xe_WString& name, void* argument, void* result) {
    return Xe_AxDispatchWrap::ReservedMethod(name, argument, result);
}

// Finds the server of a class in the registry, loads its type library and collects enum constants
// and the interfaces of the matching coclass. Returns 3 when the key or the expanded path is not
// available, a failed HRESULT from COM, or 0 when the walk ends normally; 0 alone does not prove
// that a coclass matched.
LONG Xe_AxClassWrap::GetClassInfoFromCLSID(const WCHAR* clsid) {
    m_strCLSID = clsid;
    const Xe_WString text = m_strCLSID;
    Xe_WString path;
    path.Format(u"CLSID\\%s\\InprocServer32", W(text));
    CRegistry key;
    if (!key.OpenKey(HKEY_CLASSES_ROOT, W(path), KEY_READ)) {
        path.Format(u"SoftWare\\Classes\\CLSID\\%s\\InprocServer32", W(text));
        if (!key.OpenKey(HKEY_CURRENT_USER, W(path), KEY_READ)) return 3;
    }
    Xe_Variant value;
    // The server path is the unnamed default value of the InprocServer32 key, hence the null name.
    key.GetValue(nullptr, value);
    key.CloseKey();
    const Xe_WString server = value.ToString();
    static constexpr DWORD kRoom = 16384;
    std::u16string expanded(kRoom, u'\0');
    const DWORD need = ExpandEnvironmentStringsW(W(server), expanded.data(), kRoom);
    // The returned count includes the terminator, so 16384 still fits and 16385 does not. An empty
    // path is refused as well, before LoadTypeLib sees it.
    if (need == 0 || need > kRoom || !expanded[0]) return 3;

    CLSID id{};
    HRESULT hr = CLSIDFromString(W(text), &id);
    if (FAILED(hr)) return hr;
    ITypeLib* lib = nullptr;
    hr = LoadTypeLib(expanded.c_str(), &lib);
    if (FAILED(hr)) return hr;

    LONG status = 0;
    const UINT count = lib->GetTypeInfoCount();
    for (UINT i = 0; i < count; ++i) {
        ITypeInfo* info = nullptr;
        hr = lib->GetTypeInfo(i, &info);
        // A type that cannot be fetched ends the walk with an error, and success with a null
        // pointer becomes E_POINTER. A type whose attributes cannot be read is merely skipped.
        if (FAILED(hr) || !info) {
            status = FAILED(hr) ? hr : E_POINTER;
            break;
        }
        TYPEATTR* attr = nullptr;
        if (FAILED(info->GetTypeAttr(&attr)) || !attr) {
            info->Release();
            continue;
        }
        // Carries the exit out of the inner loop, so that attr and info are released before the
        // outer loop ends.
        bool stop = false;
        if (attr->typekind == TKIND_ENUM) {
            for (WORD v = 0; v < attr->cVars; ++v) {
                VARDESC* var = nullptr;
                if (FAILED(info->GetVarDesc(v, &var)) || !var) {
                    // A constant that cannot be described ends the load as complete.
                    stop = true;
                    break;
                }
                BSTR name = nullptr;
                UINT got = 0;
                if (SUCCEEDED(info->GetNames(var->memid, &name, 1, &got)) && got && name) {
                    // lpvarValue shares a union with other members and is meaningful only for
                    // VAR_CONST, so the kind is tested before the pointer is read.
                    const VARIANT* c = var->varkind == VAR_CONST ? var->lpvarValue : nullptr;
                    if (c && (c->vt == VT_I4 || c->vt == VT_I2))
                        m_enumList.Add(
                            Xe_AxEnumInfo(Xe_WString(name), c->vt == VT_I4 ? c->lVal : c->iVal));
                }
                // Runs whether or not the name was used; SysFreeString accepts null.
                SysFreeString(name);
                info->ReleaseVarDesc(var);
            }
        } else if (attr->typekind == TKIND_COCLASS && IsEqualGUID(attr->guid, id)) {
            BSTR name = nullptr;
            if (SUCCEEDED(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr))) {
                m_strClassName = Xe_WString(name);
                // The new reference is taken before the old one is dropped, because a repeated
                // load may yield the same library object. The member needs a reference of its own,
                // since the local one goes at the end.
                lib->AddRef();
                if (m_pTypeLib) m_pTypeLib->Release();
                m_pTypeLib = lib;
                info->AddRef();
                if (m_pClassInfo) m_pClassInfo->Release();
                m_pClassInfo = info;
                for (UINT k = 0; k < attr->cImplTypes; ++k) {
                    INT flags = 0;
                    HREFTYPE ref = 0;
                    ITypeInfo* impl = nullptr;
                    if (FAILED(info->GetImplTypeFlags(k, &flags)) ||
                        FAILED(info->GetRefTypeOfImplType(k, &ref)) ||
                        FAILED(info->GetRefTypeInfo(ref, &impl)) || !impl)
                        continue;
                    // The source flag picks the events, and the default flag picks SetInfo over
                    // LoadInfo. With FDEFAULT as 1 and FSOURCE as 2, flags 3 reach
                    // m_eventInfo.SetInfo and flags 0 reach m_typeInfo.LoadInfo.
                    Xe_AxTypeInfo& target =
                        (flags & IMPLTYPEFLAG_FSOURCE) ? m_eventInfo : m_typeInfo;
                    if (flags & IMPLTYPEFLAG_FDEFAULT)
                        target.SetInfo(impl);
                    else
                        target.LoadInfo(impl);
                    impl->Release();
                }
            }
            SysFreeString(name);
        }
        // The attributes belong to info and must be handed back before info itself is released.
        info->ReleaseTypeAttr(attr);
        info->Release();
        if (stop) break;
    }
    lib->Release();
    return status;
}

LONG Xe_AxClassWrap::GetClassInfoFromProgID(const WCHAR* progId) {
    CLSID id{};
    const HRESULT hr = CLSIDFromProgID(progId, &id);
    if (FAILED(hr)) return hr;
    // A GUID in braces takes 38 characters plus the terminator, so 40 is enough. This is also the
    // form the registry key and CLSIDFromString expect.
    WCHAR text[40];
    StringFromGUID2(id, text, 40);
    return GetClassInfoFromCLSID(text);
}

// Replaces the held control, taking a reference on the new one; a null object just detaches. The
// class description should be loaded first if events are wanted, as it supplies the source
// interface. When connecting fails, the error is returned but the control stays attached.
LONG Xe_AxClassWrap::AttachObject(Xe_Object* owner, IDispatch* object, int connectEvents) {
    Disconnect();
    if (m_pDispatch) m_pDispatch->Release();
    m_pOwner = owner;
    m_pDispatch = object;
    if (!object) return 0;
    object->AddRef();
    // SetDownloadProps only fills m_downloadProps; the list is handed to m_typeInfo here.
    m_typeInfo.SetDownloadProps(m_downloadProps);
    if (!connectEvents) return 0;

    IConnectionPointContainer* container = nullptr;
    HRESULT hr = object->QueryInterface(IID_IConnectionPointContainer, (void**)&container);
    if (FAILED(hr)) return hr;
    // With no event interface known, the connection point for plain IDispatch is asked for
    // instead.
    const IID& source =
        IsEqualIID(m_eventInfo.m_guid, GUID_NULL) ? IID_IDispatch : m_eventInfo.m_guid;
    hr = container->FindConnectionPoint(source, &m_pConnPoint);
    container->Release();
    if (FAILED(hr)) {
        // Disconnect takes a non-null pointer as a live connection, so it must be null after a
        // failure.
        m_pConnPoint = nullptr;
        return hr;
    }
    IDispatch* sink = nullptr;
    m_sink.QueryInterface(IID_IDispatch, (void**)&sink);
    // The connection point takes its own reference on the sink, so the local one is released next.
    // The cookie is what Disconnect later passes to Unadvise.
    m_pConnPoint->Advise(sink, &m_dwCookie);
    sink->Release();
    return 0;
}

void Xe_AxClassWrap::SetDownloadProps(const WCHAR* list) {
    // Each call replaces the earlier list, and a null argument leaves it empty.
    m_downloadProps.Clear();
    if (list) m_downloadProps.Parse(list, u",", 0, 1, 1, 1, 1, 0);
}

Xe_AxPropInfo* Xe_AxClassWrap::FindProp(DISPID id) const {
    return m_typeInfo.GetProperty(id);
}

Xe_AxPropInfo* Xe_AxClassWrap::FindProp(const WCHAR* name) const {
    return m_typeInfo.GetProperty(name);
}

Xe_WString Xe_AxClassWrap::FindPropID(DISPID id) const {
    const Xe_AxPropInfo* p = FindProp(id);
    return p ? p->m_strName : Xe_WString();
}

const WCHAR* Xe_AxClassWrap::SetDefPropValue(DISPID id, const Xe_WString& text) {
    Xe_AxPropInfo* p = FindProp(id);
    if (!p) return nullptr;
    p->m_strDefault = text;
    // Taken from the property's stored copy, not from the caller's text, which may go away sooner.
    // Null is kept for an unknown id.
    return W(p->m_strDefault);
}

const WCHAR* Xe_AxClassWrap::GetDefPropValue(DISPID id) const {
    const Xe_AxPropInfo* p = FindProp(id);
    return p ? W(p->m_strDefault) : nullptr;
}

// Without a component no event counts as handled, so InvokeEvent stops before converting
// arguments.
int Xe_AxClassWrap::IsHandledEvent(int eventId) {
    return m_pComponent ? m_pComponent->IsHandledEvent(eventId) : 0;
}

LONG Xe_AxClassWrap::FireEvent(int eventId, Xe_VariantList* args, Xe_Variant* result) {
    return m_pComponent ? m_pComponent->FireEvent(eventId, args, result) : 0;
}

void Xe_AxClassWrap::SetInvokeInfo(tagXEINVOKE_METHODINFO* methods, int methodCount,
                                   tagXEINVOKE_EVENTINFO* events, int eventCount) {
    // Only the pointers are kept, and InvokeEvent reads the event table on each handled event, so
    // the caller must keep the arrays alive while the wrapper uses them.
    m_pMethodInfo = methods;
    m_nMethodInfo = methodCount;
    m_pEventInfo = events;
    m_nEventInfo = eventCount;
}

void Xe_AxClassWrap::WriteResult(const Xe_AxMethodInfo& event, VARIANT* result,
                                 const Xe_Variant* value) {
    if (!result || !value) return;
    VARIANT out, store;
    VariantInit(&out);
    VariantInit(&store);
    XeVariantToComVariant(m_pComponent, &event.m_retType, &m_enumList, value, out, store);
    // An empty conversion leaves the caller's result as it was. VariantCopy makes an independent
    // copy, so both temporaries can be cleared afterwards.
    if (out.vt != VT_EMPTY) VariantCopy(result, &out);
    VariantClear(&out);
    VariantClear(&store);
}

void Xe_AxClassWrap::WriteParam(const Xe_AxMethodInfo& event, DISPPARAMS* params, int j,
                                const Xe_Variant* value) {
    const int n = event.m_params.Count();
    if (!value || !params || j < 0 || j >= n || (int)params->cArgs != n) return;
    // COM passes arguments in reverse: with n = 3, parameter 0 is rgvarg[2]. The mapping holds
    // only when the passed and declared counts agree, hence the test above. Arguments passed by
    // value are left alone.
    VARIANT& incoming = params->rgvarg[n - 1 - j];
    if (incoming.vt & VT_BYREF) XeVariantToRefComVariant(&m_enumList, value, incoming);
}

// Spreads the handler's value over the event result and by-reference parameters. The first
// character of desc governs the result; parameter codes sit at index 2, 4 and so on, with the
// characters between them skipped.
void Xe_AxClassWrap::WriteByDescription(const Xe_AxMethodInfo& event, const WCHAR* desc,
                                        DISPPARAMS* params, VARIANT* result,
                                        const Xe_Variant& value) {
    const bool isArray = value.vt == XE_VAR_ARRAY;
    // A plain value answers for any index; an array gives its element k, or null.
    const auto pick = [&](int k) { return isArray ? Element(value, k) : &value; };
    bool arrayMode = false;
    int k = 0;
    const WCHAR ret = desc[0];
    if (IsSingleCode(ret)) {
        WriteResult(event, result, pick(0));
        return;
    }
    if (IsArrayCode(ret)) {
        // A plain value goes to the result alone. An array gives element 0 to the result and
        // leaves the parameters to start from element 1.
        if (!isArray) {
            WriteResult(event, result, &value);
            return;
        }
        WriteResult(event, result, Element(value, 0));
        arrayMode = true;
        k = 1;
    }
    int length = 0;
    while (desc[length]) ++length;
    // Each code counts together with the character after it: length 6 gives two codes, at 2 and 4,
    // and length 5 only one.
    const int codes = length >= 2 ? (length - 2) / 2 : 0;
    const int declared = event.m_params.Count();
    for (int j = 0; j < codes && j < declared; ++j) {
        const WCHAR c = desc[2 + 2 * j];
        // Once an array code is seen, single codes take elements too. With codes A for the result,
        // then A, an unknown one and S, the array 10, 20, 30 puts 10 in the result, 20 in
        // parameter 0 and 30 in parameter 2; the unknown code uses up no element.
        if (IsArrayCode(c) || (IsSingleCode(c) && arrayMode)) {
            if (!isArray) {
                WriteParam(event, params, j, &value);
                return;
            }
            WriteParam(event, params, j, Element(value, k++));
            arrayMode = true;
        } else if (IsSingleCode(c)) {
            WriteParam(event, params, j, pick(k));
            return;
        }
    }
}

// Converts the control's arguments, fires the event on the component and writes the answers back,
// either by a matching table entry or by the declared types. An unknown id gives E_NOTIMPL; an
// unhandled event, a failed conversion or a failed handler gives 0, with nothing written back.
HRESULT Xe_AxClassWrap::InvokeEvent(DISPID id, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                    UINT*) {
    const Xe_AxMethodInfo* event = m_eventInfo.GetMethod(id);
    if (!event) return E_NOTIMPL;
    const int eventId = id;
    if (!IsHandledEvent(eventId)) return 0;

    Xe_VariantList args, refs;
    if (event->InvokeToXeVariantList(this, params, args, refs) < 0) return 0;
    Xe_Variant scriptResult;
    if (FireEvent(eventId, &args, &scriptResult) < 0) return 0;

    for (int i = 0; i < m_nEventInfo && m_pEventInfo; ++i) {
        const tagXEINVOKE_EVENTINFO& info = m_pEventInfo[i];
        if (!info.name || !SameNoCase(info.name, W(event->m_strName))) continue;
        // A matching entry without a description ends the search and falls through to the writing
        // by declared types.
        if (!info.result) break;
        WriteByDescription(*event, info.result, params, result, scriptResult);
        return 0;
    }

    // A void event has no result to fill, whatever the handler returned.
    if (event->m_retType.m_nType != VT_VOID) WriteResult(*event, result, &scriptResult);
    const int n = event->m_params.Count();
    for (int p = n - 1; p >= 0 && params && (int)params->cArgs == n; --p) {
        const Xe_AxParamInfo* declared = event->m_params[p];
        // Both the declaration and the variant actually passed must be by reference, since
        // otherwise there is no caller storage to update.
        if (!declared || !(declared->m_nType & VT_BYREF)) continue;
        if (!(params->rgvarg[n - 1 - p].vt & VT_BYREF)) continue;
        // The handler's changes are read from the argument list; Referent steps through any
        // reference to the final value.
        WriteParam(*event, params, p, Referent(args.GetItem(p)));
    }
    return 0;
}
