// Automation of framework objects: dispatch maps served by a command target's
// IDispatch, dispatch exceptions, the type-library cache, class factories of a
// module with their registration, and the module's object count.
//
// Dispatch maps. A class declares DECLARE_DISPATCH_MAP() and lists its members
// between BEGIN_DISPATCH_MAP and END_DISPATCH_MAP; base classes' maps are searched
// after the class's own. A member is found by its identifier (Invoke) or by its
// name without regard to case (GetIDsOfNames), whether or not the type library
// describes it. Types are given as in Windows' framework: the result or property
// type as a VARTYPE, the parameters as a string of VTS_ codes. The C++ signature of
// the member only has to take and give values those types convert to:
// - VTS_I2, VTS_I4, VTS_BOOL, VTS_UI4, VTS_COLOR: any integer type (a BOOL
//   parameter of VTS_BOOL is TRUE or FALSE);
// - VTS_R4, VTS_R8: float or double; VTS_BSTR: LPCOLESTR (never null), BSTR or
//   std::u16string; VTS_VARIANT: const VARIANT&; VTS_DISPATCH, VTS_UNKNOWN: the
//   interface pointer (no reference passed);
// - by reference (VTS_PI2, VTS_PI4, VTS_PBOOL, VTS_PBSTR, VTS_PVARIANT, VTS_PR8):
//   short*, LONG*, BOOL*, BSTR*, VARIANT*, double*; what the member writes goes
//   back to the caller;
// - results: an integer for VT_I2, VT_I4, VT_BOOL, VT_UI4; a BSTR or
//   std::u16string for VT_BSTR (a BSTR passes to the caller); an interface pointer
//   whose reference passes to the caller for VT_DISPATCH and VT_UNKNOWN; a VARIANT
//   for VT_VARIANT; void for VT_EMPTY.
// Arguments are converted with VariantChangeType (DISP_E_TYPEMISMATCH and the
// argument's index otherwise); a missing trailing VARIANT arrives as VT_ERROR
// DISP_E_PARAMNOTFOUND, any other missing one is DISP_E_PARAMNOTOPTIONAL, extra
// ones DISP_E_BADPARAMCOUNT. A member that throws COleDispatchException answers
// DISP_E_EXCEPTION with the exception in the EXCEPINFO.
#pragma once

#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "xeport/mfc.h"
#include "xeport/typeinfo.h"

// ---- parameter codes: the VARTYPE, 0x40 for by reference
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R4 "\x04"
#define VTS_R8 "\x05"
#define VTS_BSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_SCODE "\x0A"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"
#define VTS_UNKNOWN "\x0D"
#define VTS_UI4 "\x13"
#define VTS_PI2 "\x42"
#define VTS_PI4 "\x43"
#define VTS_PR8 "\x45"
#define VTS_PBSTR "\x48"
#define VTS_PBOOL "\x4B"
#define VTS_PVARIANT "\x4C"
#define VTS_COLOR VTS_I4
#define VTS_HANDLE VTS_I4
#define VTS_XPOS_PIXELS VTS_I4
#define VTS_YPOS_PIXELS VTS_I4
#define VTS_PICTURE VTS_DISPATCH
#define VTS_FONT VTS_DISPATCH
#define XE_VTS_BYREF 0x40

// Control error codes (FACILITY_CONTROL).
#define CTL_E_ILLEGALFUNCTIONCALL XE_HR(0x800A0005)
#define CTL_E_OVERFLOW XE_HR(0x800A0006)
#define CTL_E_OUTOFMEMORY XE_HR(0x800A0007)
#define CTL_E_INVALIDPROPERTYVALUE XE_HR(0x800A017C)
#define CTL_E_SETNOTSUPPORTEDATRUNTIME XE_HR(0x800A017E)
#define CTL_E_SETNOTSUPPORTED XE_HR(0x800A017F)
#define CTL_E_SETNOTPERMITTED XE_HR(0x800A0183)
#define CTL_E_GETNOTSUPPORTEDATRUNTIME XE_HR(0x800A0189)
#define CTL_E_GETNOTSUPPORTED XE_HR(0x800A018A)

// ---- exceptions

class XE_PORT_MFC_API CException : public CObject {
public:
    CException() = default;
    ~CException() override;
    // The exception's text for the user (FALSE when it has none).
    virtual BOOL GetErrorMessage(LPWSTR text, UINT maxCount, UINT* helpContext = nullptr) const;
    // Shows the text in a message box of the application (AfxMessageBox), or
    // "No error message is available." without one; the box's answer.
    virtual int ReportError(UINT type = 0, UINT messageId = 0) const;
};

// What a member called through IDispatch throws to fail the call with an
// EXCEPINFO: wCode when not 0, else the SCODE.
class XE_PORT_MFC_API COleDispatchException : public CException {
public:
    COleDispatchException(LPCWSTR description, UINT helpId, WORD code);
    // The description.
    BOOL GetErrorMessage(LPWSTR text, UINT maxCount, UINT* helpContext = nullptr) const override;
    WORD m_wCode = 0;
    SCODE m_scError = 0;
    std::u16string m_strSource;
    std::u16string m_strDescription;
    std::u16string m_strHelpFile;
    DWORD m_dwHelpContext = 0;
};

[[noreturn]] XE_PORT_MFC_API void AfxThrowOleDispatchException(WORD code, LPCWSTR description,
                                                              UINT helpId = 0);
// A dispatch exception carrying an SCODE (wCode 0).
[[noreturn]] XE_PORT_MFC_API void XeThrowOleDispatchScode(SCODE sc, LPCWSTR description = nullptr,
                                                         UINT helpId = 0);

// ---- the dispatch map

typedef HRESULT (*XE_DISPTHUNK)(CCmdTarget* self, const XE_DISPMAP_ENTRY* entry, DISPPARAMS* params,
                                VARIANT* result, UINT* argErr);

enum XeDispKind : WORD { xeDispMethod = 1, xeDispProperty = 2 };

struct XE_DISPMAP_ENTRY {
    const char16_t* lpszName; // null ends the map
    DISPID lDispID;           // DISPID_UNKNOWN: the row's position in its map, from 1
    const char* lpszParams;   // VTS codes of the parameters
    VARTYPE vt;               // the result or property type
    WORD kind;                // XeDispKind
    XE_DISPTHUNK pfnGet;      // a method, or a property's get (with the parameters)
    XE_DISPTHUNK pfnSet;      // a property's put (the parameters, then the value); null: none
};

struct XE_DISPMAP {
    const XE_DISPMAP* (*pfnGetBaseMap)();
    const XE_DISPMAP_ENTRY* lpEntries;
};

// ---- argument slots (filled from DISPPARAMS by the dispatch code)

struct XE_PORT_MFC_API XeDispSlot {
    VARIANT owned;            // a converted copy, cleared afterwards
    const VARIANT* in;        // the value as the member gets it
    void* ref;                // by reference: where the caller's value lives
    VARIANT_BOOL* boolRef;    // a by-reference BOOL: the caller's 16-bit value
    BOOL boolValue;           // and the 32-bit one the member writes
    char code;                // the VTS code
};

constexpr int kXeDispMaxArgs = 16;

class XE_PORT_MFC_API XeDispArgs {
public:
    XeDispArgs() = default;
    ~XeDispArgs();
    XeDispArgs(const XeDispArgs&) = delete;
    XeDispArgs& operator=(const XeDispArgs&) = delete;
    // The parameters of codes from the arguments (in declaration order; a put's
    // value, when valueCode is not 0, after them); S_OK or the failure with
    // *argErr set.
    HRESULT Prepare(const char* codes, char valueCode, DISPPARAMS* params, UINT* argErr);
    // By-reference BOOLs back to the caller.
    void WriteBack();
    XeDispSlot& operator[](int i) { return slots_[i]; }
    int Count() const { return count_; }

private:
    XeDispSlot slots_[kXeDispMaxArgs];
    int count_ = 0;
};

// A member's parameter of type T from its slot.
template <class T, class = void> struct XeDispIn;

template <class T> struct XeDispIn<T, std::enable_if_t<std::is_integral_v<T>>> {
    static T Get(XeDispSlot& s) {
        const VARIANT* v = s.in;
        switch (V_VT(v)) {
        case VT_BOOL:
            return (T)(V_BOOL(v) ? 1 : 0);
        case VT_I2:
            return (T)V_I2(v);
        case VT_UI4:
            return (T)V_UI4(v);
        case VT_ERROR:
            return (T)V_ERROR(v);
        default:
            return (T)V_I4(v);
        }
    }
};
template <class T> struct XeDispIn<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static T Get(XeDispSlot& s) { return V_VT(s.in) == VT_R4 ? (T)V_R4(s.in) : (T)V_R8(s.in); }
};
template <> struct XeDispIn<LPCOLESTR> {
    static LPCOLESTR Get(XeDispSlot& s) { return V_BSTR(s.in) ? V_BSTR(s.in) : u""; }
};
template <> struct XeDispIn<BSTR> {
    static BSTR Get(XeDispSlot& s) { return V_BSTR(s.in); }
};
template <> struct XeDispIn<std::u16string> {
    static std::u16string Get(XeDispSlot& s) {
        return std::u16string(V_BSTR(s.in) ? V_BSTR(s.in) : u"", SysStringLen(V_BSTR(s.in)));
    }
};
template <> struct XeDispIn<const std::u16string&> : XeDispIn<std::u16string> {};
template <> struct XeDispIn<const VARIANT&> {
    static const VARIANT& Get(XeDispSlot& s) { return *s.in; }
};
template <> struct XeDispIn<const VARIANT*> {
    static const VARIANT* Get(XeDispSlot& s) { return s.in; }
};
template <> struct XeDispIn<LPDISPATCH> {
    static LPDISPATCH Get(XeDispSlot& s) { return V_DISPATCH(s.in); }
};
template <> struct XeDispIn<LPUNKNOWN> {
    static LPUNKNOWN Get(XeDispSlot& s) { return V_UNKNOWN(s.in); }
};
template <> struct XeDispIn<BOOL*> {
    static BOOL* Get(XeDispSlot& s) { return s.boolRef ? &s.boolValue : (BOOL*)s.ref; }
};
template <> struct XeDispIn<short*> {
    static short* Get(XeDispSlot& s) { return (short*)s.ref; }
};
template <> struct XeDispIn<double*> {
    static double* Get(XeDispSlot& s) { return (double*)s.ref; }
};
template <> struct XeDispIn<BSTR*> {
    static BSTR* Get(XeDispSlot& s) { return (BSTR*)s.ref; }
};
template <> struct XeDispIn<VARIANT*> {
    static VARIANT* Get(XeDispSlot& s) { return (VARIANT*)s.ref; }
};

// A member's result into the caller's VARIANT (null: the caller wants none, and
// what the result owns is freed).
XE_PORT_MFC_API void XeDispSetResult(VARIANT* result, VARTYPE vt, LONGLONG value);
XE_PORT_MFC_API void XeDispSetResult(VARIANT* result, VARTYPE vt, double value);
XE_PORT_MFC_API void XeDispSetResult(VARIANT* result, VARTYPE vt, BSTR value);
XE_PORT_MFC_API void XeDispSetResult(VARIANT* result, VARTYPE vt, const std::u16string& value);
XE_PORT_MFC_API void XeDispSetResult(VARIANT* result, VARTYPE vt, IUnknown* value);
XE_PORT_MFC_API void XeDispSetResult(VARIANT* result, VARTYPE vt, IDispatch* value);
XE_PORT_MFC_API void XeDispSetResult(VARIANT* result, VARTYPE vt, VARIANT value);

template <class R> void XeDispResult(VARIANT* result, VARTYPE vt, R&& r) {
    using T = std::remove_cv_t<std::remove_reference_t<R>>;
    if constexpr (std::is_integral_v<T>)
        XeDispSetResult(result, vt, (LONGLONG)r);
    else if constexpr (std::is_floating_point_v<T>)
        XeDispSetResult(result, vt, (double)r);
    else if constexpr (std::is_same_v<T, BSTR>)
        XeDispSetResult(result, vt, (BSTR)r);
    else if constexpr (std::is_same_v<T, std::u16string>)
        XeDispSetResult(result, vt, (const std::u16string&)r);
    else if constexpr (std::is_same_v<T, VARIANT>)
        XeDispSetResult(result, vt, (VARIANT)r);
    else if constexpr (std::is_convertible_v<T, IDispatch*>)
        XeDispSetResult(result, vt, static_cast<IDispatch*>(r));
    else
        XeDispSetResult(result, vt, static_cast<IUnknown*>(r));
}

// ---- thunks over members

template <class F, F f> struct XeDispCall;

template <class C, class R, class... A, R (C::*f)(A...)> struct XeDispCall<R (C::*)(A...), f> {
    template <size_t... I>
    static HRESULT Run(CCmdTarget* self, const XE_DISPMAP_ENTRY* e, XeDispArgs& args, VARIANT* result,
                       std::index_sequence<I...>) {
        C* obj = static_cast<C*>(self);
        if constexpr (std::is_void_v<R>) {
            (obj->*f)(XeDispIn<A>::Get(args[(int)I])...);
            (void)result;
            (void)e;
        } else {
            XeDispResult(result, e->vt, (obj->*f)(XeDispIn<A>::Get(args[(int)I])...));
        }
        args.WriteBack();
        return S_OK;
    }
    // A method or a get: the parameters of the row's codes.
    static HRESULT Get(CCmdTarget* self, const XE_DISPMAP_ENTRY* e, DISPPARAMS* params, VARIANT* result,
                       UINT* argErr) {
        if constexpr (sizeof...(A) == 0 && std::is_void_v<R>) {
            if (e->kind == xeDispProperty) { // GetNotSupported
                (static_cast<C*>(self)->*f)();
                return S_OK;
            }
        }
        XeDispArgs args;
        HRESULT hr = args.Prepare(e->lpszParams, 0, params, argErr);
        if (FAILED(hr)) return hr;
        if (args.Count() != (int)sizeof...(A)) return DISP_E_BADPARAMCOUNT;
        return Run(self, e, args, result, std::index_sequence_for<A...>{});
    }
    // A put: the parameters, then the value as the property's type.
    static HRESULT Set(CCmdTarget* self, const XE_DISPMAP_ENTRY* e, DISPPARAMS* params, VARIANT*,
                       UINT* argErr) {
        if constexpr (sizeof...(A) == 0) {
            (static_cast<C*>(self)->*f)(); // SetNotSupported
            (void)params;
            (void)argErr;
            return S_OK;
        } else {
            XeDispArgs args;
            HRESULT hr = args.Prepare(e->lpszParams, (char)e->vt, params, argErr);
            if (FAILED(hr)) return hr;
            if (args.Count() != (int)sizeof...(A)) return DISP_E_BADPARAMCOUNT;
            return Run(self, e, args, nullptr, std::index_sequence_for<A...>{});
        }
    }
};

template <class C, class R, class... A, R (C::*f)(A...) const>
struct XeDispCall<R (C::*)(A...) const, f> {
    template <size_t... I>
    static HRESULT Run(CCmdTarget* self, const XE_DISPMAP_ENTRY* e, XeDispArgs& args, VARIANT* result,
                       std::index_sequence<I...>) {
        C* obj = static_cast<C*>(self);
        if constexpr (std::is_void_v<R>)
            (obj->*f)(XeDispIn<A>::Get(args[(int)I])...);
        else
            XeDispResult(result, e->vt, (obj->*f)(XeDispIn<A>::Get(args[(int)I])...));
        args.WriteBack();
        return S_OK;
    }
    static HRESULT Get(CCmdTarget* self, const XE_DISPMAP_ENTRY* e, DISPPARAMS* params, VARIANT* result,
                       UINT* argErr) {
        XeDispArgs args;
        HRESULT hr = args.Prepare(e->lpszParams, 0, params, argErr);
        if (FAILED(hr)) return hr;
        if (args.Count() != (int)sizeof...(A)) return DISP_E_BADPARAMCOUNT;
        return Run(self, e, args, result, std::index_sequence_for<A...>{});
    }
};

// A property held in a member variable, with a function run after each put.
template <class M, M m, class N, N notify> struct XeDispMember;
template <class C, class T, T C::*m, class N, N notify> struct XeDispMember<T C::*, m, N, notify> {
    static HRESULT Get(CCmdTarget* self, const XE_DISPMAP_ENTRY* e, DISPPARAMS* params, VARIANT* result,
                       UINT*) {
        if (params && params->cArgs > params->cNamedArgs) return DISP_E_BADPARAMCOUNT;
        const T& value = static_cast<C*>(self)->*m;
        XeDispResult(result, e->vt, value);
        return S_OK;
    }
    static HRESULT Set(CCmdTarget* self, const XE_DISPMAP_ENTRY* e, DISPPARAMS* params, VARIANT*,
                       UINT* argErr) {
        XeDispArgs args;
        HRESULT hr = args.Prepare("", (char)e->vt, params, argErr);
        if (FAILED(hr)) return hr;
        if (args.Count() != 1) return DISP_E_BADPARAMCOUNT;
        C* obj = static_cast<C*>(self);
        obj->*m = XeDispIn<T>::Get(args[0]);
        if constexpr (!std::is_same_v<N, std::nullptr_t>) (obj->*notify)();
        return S_OK;
    }
    // A BSTR or interface member would hand out what it does not own.
    static_assert(!std::is_pointer_v<T>, "a property member holds a value (text as std::u16string)");
};

#define DECLARE_DISPATCH_MAP()                                                                     \
protected:                                                                                         \
    static const XE_DISPMAP* GetThisDispatchMap();                                                 \
    const XE_DISPMAP* GetDispatchMap() const override;                                             \
                                                                                                   \
private:

#define BEGIN_DISPATCH_MAP(theClass, baseClass)                                                    \
    const XE_DISPMAP* theClass::GetDispatchMap() const {                                           \
        return GetThisDispatchMap();                                                               \
    }                                                                                              \
    const XE_DISPMAP* theClass::GetThisDispatchMap() {                                             \
        typedef theClass ThisDispClass [[maybe_unused]];                                           \
        typedef baseClass TheDispBaseClass;                                                        \
        static const XE_DISPMAP_ENTRY _dispatchEntries[] = {
#define END_DISPATCH_MAP()                                                                         \
    { nullptr, 0, nullptr, 0, 0, nullptr, nullptr }                                                \
    }                                                                                              \
    ;                                                                                              \
    static const XE_DISPMAP dispatchMap = {&TheDispBaseClass::GetThisDispatchMap,                  \
                                           &_dispatchEntries[0]};                                  \
    return &dispatchMap;                                                                           \
    }

#define XE_DISP_FN(theClass, pfn) &XeDispCall<decltype(&theClass::pfn), &theClass::pfn>

#define DISP_FUNCTION_ID(theClass, szExternalName, dispid, pfnMember, vtRetVal, vtsParams)         \
    {u"" szExternalName, (DISPID)(dispid), vtsParams, (VARTYPE)(vtRetVal),    xeDispMethod,      \
     XE_DISP_FN(theClass, pfnMember)::Get, nullptr},
// The identifier is the row's position in its map.
#define DISP_FUNCTION(theClass, szExternalName, pfnMember, vtRetVal, vtsParams)                    \
    DISP_FUNCTION_ID(theClass, szExternalName, DISPID_UNKNOWN, pfnMember, vtRetVal, vtsParams)
#define DISP_PROPERTY_EX_ID(theClass, szExternalName, dispid, pfnGet, pfnSet, vtPropType)          \
    {u"" szExternalName, (DISPID)(dispid), VTS_NONE, (VARTYPE)(vtPropType),  xeDispProperty,     \
     XE_DISP_FN(theClass, pfnGet)::Get, XE_DISP_FN(theClass, pfnSet)::Set},
#define DISP_PROPERTY_EX(theClass, szExternalName, pfnGet, pfnSet, vtPropType)                     \
    DISP_PROPERTY_EX_ID(theClass, szExternalName, DISPID_UNKNOWN, pfnGet, pfnSet, vtPropType)
#define DISP_PROPERTY_PARAM_ID(theClass, szExternalName, dispid, pfnGet, pfnSet, vtPropType,       \
                               vtsParams)                                                          \
    {u"" szExternalName, (DISPID)(dispid), vtsParams, (VARTYPE)(vtPropType), xeDispProperty,       \
     XE_DISP_FN(theClass, pfnGet)::Get, XE_DISP_FN(theClass, pfnSet)::Set},
#define DISP_PROPERTY_NOTIFY_ID(theClass, szExternalName, dispid, memberName, pfnAfterSet,         \
                                vtPropType)                                                        \
    {u"" szExternalName, (DISPID)(dispid), VTS_NONE, (VARTYPE)(vtPropType), xeDispProperty,        \
     &XeDispMember<decltype(&theClass::memberName), &theClass::memberName,                         \
                   decltype(&theClass::pfnAfterSet), &theClass::pfnAfterSet>::Get,                 \
     &XeDispMember<decltype(&theClass::memberName), &theClass::memberName,                         \
                   decltype(&theClass::pfnAfterSet), &theClass::pfnAfterSet>::Set},
#define DISP_PROPERTY_ID(theClass, szExternalName, dispid, memberName, vtPropType)                 \
    {u"" szExternalName, (DISPID)(dispid), VTS_NONE, (VARTYPE)(vtPropType), xeDispProperty,        \
     &XeDispMember<decltype(&theClass::memberName), &theClass::memberName, std::nullptr_t,         \
                   nullptr>::Get,                                                                  \
     &XeDispMember<decltype(&theClass::memberName), &theClass::memberName, std::nullptr_t,         \
                   nullptr>::Set},

// ---- the type library of a class

// One library per cache, loaded on first use and kept; the type information of
// each interface asked for is kept too.
class XE_PORT_MFC_API CTypeLibCache {
public:
    CTypeLibCache() = default;
    ~CTypeLibCache();
    CTypeLibCache(const CTypeLibCache&) = delete;
    CTypeLibCache& operator=(const CTypeLibCache&) = delete;
    // The type information of guid, loading the library through owner's GetTypeLib
    // when none is kept.
    HRESULT GetTypeInfo(CCmdTarget* owner, LCID lcid, REFGUID guid, ITypeInfo** out);
    void Clear();

private:
    std::mutex mu_;
    ITypeLib* lib_ = nullptr;
    std::vector<std::pair<GUID, ITypeInfo*>> infos_;
};

#define DECLARE_OLETYPELIB(class_name)                                                             \
public:                                                                                            \
    HRESULT GetTypeLib(LCID lcid, ITypeLib** out) override;                                        \
    CTypeLibCache* GetTypeLibCache() override;                                                     \
                                                                                                   \
private:
// The registered library of that version, for the locale asked.
#define IMPLEMENT_OLETYPELIB(class_name, tlid, wVerMajor, wVerMinor)                               \
    HRESULT class_name::GetTypeLib(LCID lcid, ITypeLib** out) {                                    \
        return ::LoadRegTypeLib(tlid, wVerMajor, wVerMinor, lcid, out);                            \
    }                                                                                              \
    CTypeLibCache* class_name::GetTypeLibCache() {                                                 \
        static CTypeLibCache cache;                                                                \
        return &cache;                                                                             \
    }

// ---- modules: their objects, locks and class factories

// Any address inside the module of the source that expands it (each source has
// its own, all of them inside the same module), which tells the layer's per-module
// bookkeeping whose module asks.
static inline const void* XeModuleAnchor() {
    static const char anchor = 0;
    return &anchor;
}

namespace xeport {
// The lock count of the module holding the address.
XE_PORT_MFC_API void OleModuleLock(const void* inModule, int delta);
XE_PORT_MFC_API LONG OleModuleLockCount(const void* inModule);
} // namespace xeport

// One lock on the caller's module for the life of an object (or a LockServer).
inline void AfxOleLockApp(const void* module = XeModuleAnchor()) {
    xeport::OleModuleLock(module, 1);
}
inline void AfxOleUnlockApp(const void* module = XeModuleAnchor()) {
    xeport::OleModuleLock(module, -1);
}
// TRUE while the caller's module holds no lock.
inline BOOL AfxOleCanExitApp(const void* module = XeModuleAnchor()) {
    return xeport::OleModuleLockCount(module) == 0 ? TRUE : FALSE;
}

// A class of the module whose objects COM makes: its identity, the runtime
// class it makes, and its registry update. Factories are objects of their module
// (usually static ones); each object made holds a lock on that module until it
// goes.
class XE_PORT_MFC_API COleObjectFactory : public CCmdTarget {
public:
    COleObjectFactory(REFCLSID clsid, const CRuntimeClass* runtimeClass, BOOL multiInstance,
                      LPCWSTR progId);
    ~COleObjectFactory() override;

    using CCmdTarget::GetClassID;
    REFCLSID GetClassID() const { return m_clsid; }
    LPCWSTR GetProgID() const { return m_progId.empty() ? nullptr : m_progId.c_str(); }
    // The module holding the factory.
    HINSTANCE GetModule() const;
    // Writes (TRUE) or removes (FALSE) the class's registration; the base has
    // nothing to write and answers FALSE.
    virtual BOOL UpdateRegistry(BOOL bRegister);
    // A new object of the runtime class, with one reference; null when it cannot
    // be made.
    virtual CCmdTarget* OnCreateObject();
    // The factory's IClassFactory (no reference added).
    IClassFactory* GetClassFactory() { return &m_xClassFactory; }
    // Registered for the process (CoRegisterClassObject), and revoked.
    BOOL Register();
    void Revoke();
    BOOL IsRegistered() const { return m_dwRegister != 0; }

    // Every factory of the module holding the address.
    static HRESULT GetClassObject(const void* inModule, REFCLSID clsid, REFIID iid, void** out);
    static BOOL UpdateRegistryAll(const void* inModule, BOOL bRegister);
    static BOOL RegisterAll(const void* inModule);
    static void RevokeAll(const void* inModule);

    class XE_PORT_MFC_API XClassFactory : public IClassFactory {
    public:
        HRESULT QueryInterface(REFIID riid, void** ppv) override;
        ULONG AddRef() override;
        ULONG Release() override;
        HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
        HRESULT LockServer(BOOL lock) override;
        COleObjectFactory* m_pOwner = nullptr;
    };

protected:
    // Factories live as long as their module: references never delete them.
    void OnFinalRelease() override;
    // The object made holds a lock on the factory's module until it goes.
    void HoldModule(CCmdTarget* object);

    CLSID m_clsid;
    const CRuntimeClass* m_pRuntimeClass;
    BOOL m_bMultiInstance;
    std::u16string m_progId;
    XClassFactory m_xClassFactory;
    DWORD m_dwRegister = 0;
};

// The entry points' work for the caller's module.
inline HRESULT AfxDllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out,
                                    const void* module = XeModuleAnchor()) {
    return COleObjectFactory::GetClassObject(module, clsid, iid, out);
}
inline HRESULT AfxDllCanUnloadNow(const void* module = XeModuleAnchor()) {
    return AfxOleCanExitApp(module) ? S_OK : S_FALSE;
}
inline BOOL AfxOleUpdateRegistryAll(BOOL bRegister, const void* module = XeModuleAnchor()) {
    return COleObjectFactory::UpdateRegistryAll(module, bRegister);
}

// A creatable class with its own factory class (whose UpdateRegistry the class
// writes) and its class identifier.
#define DECLARE_OLECREATE_EX(class_name)                                                           \
public:                                                                                            \
    class class_name##Factory : public COleObjectFactory {                                         \
    public:                                                                                        \
        class_name##Factory(REFCLSID clsid, const CRuntimeClass* cls, BOOL multi, LPCWSTR progId)  \
            : COleObjectFactory(clsid, cls, multi, progId) {}                                      \
        BOOL UpdateRegistry(BOOL bRegister) override;                                              \
    };                                                                                             \
    static class_name##Factory factory;                                                            \
    static const GUID guid;                                                                        \
    HRESULT GetClassID(LPCLSID clsid) override;                                                    \
                                                                                                   \
private:

#define IMPLEMENT_OLECREATE_EX(class_name, external_name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    const GUID class_name::guid = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}};                   \
    class_name::class_name##Factory class_name::factory(class_name::guid, RUNTIME_CLASS(class_name), \
                                                        FALSE, u"" external_name);                 \
    HRESULT class_name::GetClassID(LPCLSID clsid) {                                                \
        if (!clsid) return E_POINTER;                                                              \
        *clsid = guid;                                                                             \
        return S_OK;                                                                               \
    }

// The same with the class identifier given as a constant.
#define IMPLEMENT_OLECREATE_EX_ID(class_name, external_name, clsid)                                \
    const GUID class_name::guid = clsid;                                                           \
    class_name::class_name##Factory class_name::factory(class_name::guid, RUNTIME_CLASS(class_name), \
                                                        FALSE, u"" external_name);                 \
    HRESULT class_name::GetClassID(LPCLSID id) {                                                   \
        if (!id) return E_POINTER;                                                                 \
        *id = guid;                                                                                \
        return S_OK;                                                                               \
    }
