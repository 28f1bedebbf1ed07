// The component object model, in process: GUIDs and their text form, HRESULT
// codes, IUnknown and class factories, and object creation by class identifier or
// ProgID through the registry (HKEY_CLASSES_ROOT "CLSID\{...}\InprocServer32"
// names the module; "Name.dll" is loaded as "Name.so" from the same folder, the
// name matched without regard to case; the module exports DllGetClassObject and
// may export DllCanUnloadNow).
//
// Interfaces are C++ classes with pure virtual members in Windows' slot order;
// objects are freed through Release only, so interfaces carry no destructor.
#pragma once

#include "xeport/export.h"
#include "xeport/taskmem.h"
#include "xeport/wintypes.h"

#include <cstring>

#define XE_PORT_COM_API XE_VISIBLE

#define STDMETHODCALLTYPE
#define STDAPI extern "C" XE_PORT_COM_API HRESULT
#define STDMETHOD(m) virtual HRESULT m
#define STDMETHOD_(t, m) virtual t m
#define PURE = 0

typedef int32_t SCODE;
typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef float FLOAT;
typedef double DOUBLE;

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef GUID CATID;
typedef GUID* LPGUID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool IsEqualIID(REFIID a, REFIID b) { return IsEqualGUID(a, b); }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return IsEqualGUID(a, b); }
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }

// HRESULT composition.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#define HRESULT_CODE(hr) ((hr) & 0xFFFF)
#define HRESULT_FACILITY(hr) (((hr) >> 16) & 0x1fff)
#define SEVERITY_SUCCESS 0
#define SEVERITY_ERROR 1
#define FACILITY_NULL 0
#define FACILITY_RPC 1
#define FACILITY_DISPATCH 2
#define FACILITY_STORAGE 3
#define FACILITY_ITF 4
#define FACILITY_WIN32 7
#define MAKE_HRESULT(sev, fac, code)                                                          \
    ((HRESULT)(((uint32_t)(sev) << 31) | ((uint32_t)(fac) << 16) | ((uint32_t)(code))))
#define MAKE_SCODE(sev, fac, code) MAKE_HRESULT(sev, fac, code)
inline HRESULT HRESULT_FROM_WIN32(DWORD x) {
    return (HRESULT)x <= 0 ? (HRESULT)x : (HRESULT)((x & 0x0000FFFF) | (FACILITY_WIN32 << 16) | 0x80000000);
}

#define XE_HR(x) ((HRESULT)(uint32_t)(x))
#define S_OK XE_HR(0x00000000)
#define S_FALSE XE_HR(0x00000001)
#define E_NOTIMPL XE_HR(0x80004001)
#define E_NOINTERFACE XE_HR(0x80004002)
#define E_POINTER XE_HR(0x80004003)
#define E_ABORT XE_HR(0x80004004)
#define E_FAIL XE_HR(0x80004005)
#define E_UNEXPECTED XE_HR(0x8000FFFF)
#define E_ACCESSDENIED XE_HR(0x80070005)
#define E_HANDLE XE_HR(0x80070006)
#define E_OUTOFMEMORY XE_HR(0x8007000E)
#define E_INVALIDARG XE_HR(0x80070057)
#define CLASS_E_NOAGGREGATION XE_HR(0x80040110)
#define CLASS_E_CLASSNOTAVAILABLE XE_HR(0x80040111)
#define REGDB_E_READREGDB XE_HR(0x80040150)
#define REGDB_E_WRITEREGDB XE_HR(0x80040151)
#define REGDB_E_KEYMISSING XE_HR(0x80040152)
#define REGDB_E_INVALIDVALUE XE_HR(0x80040153)
#define REGDB_E_CLASSNOTREG XE_HR(0x80040154)
#define REGDB_E_IIDNOTREG XE_HR(0x80040155)
#define CO_E_NOTINITIALIZED XE_HR(0x800401F0)
#define CO_E_CLASSSTRING XE_HR(0x800401F3)
#define CO_E_IIDSTRING XE_HR(0x800401F4)
#define CO_E_APPNOTFOUND XE_HR(0x800401F5)
#define CO_E_DLLNOTFOUND XE_HR(0x800401F8)
#define CO_E_ERRORINDLL XE_HR(0x800401F9)
#define CO_E_OBJNOTREG XE_HR(0x800401FB)
#define CO_E_SERVER_EXEC_FAILURE XE_HR(0x80080005)
#define SELFREG_E_TYPELIB XE_HR(0x80040200)
#define SELFREG_E_CLASS XE_HR(0x80040201)
#define OLE_E_BLANK XE_HR(0x80040007)
#define OLE_E_NOCONNECTION XE_HR(0x80040004)

// Class contexts. Only in-process servers exist here; objects registered with
// CoRegisterClassObject answer every context they were registered for (so a
// stand-in can serve what would be a local server on Windows).
typedef enum tagCLSCTX {
    CLSCTX_INPROC_SERVER = 0x1,
    CLSCTX_INPROC_HANDLER = 0x2,
    CLSCTX_LOCAL_SERVER = 0x4,
    CLSCTX_REMOTE_SERVER = 0x10,
} CLSCTX;
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

typedef enum tagREGCLS {
    REGCLS_SINGLEUSE = 0,
    REGCLS_MULTIPLEUSE = 1,
    REGCLS_MULTI_SEPARATE = 2,
    REGCLS_SUSPENDED = 4,
    REGCLS_SURROGATE = 8,
} REGCLS;

typedef enum tagCOINIT {
    COINIT_MULTITHREADED = 0x0,
    COINIT_APARTMENTTHREADED = 0x2,
    COINIT_DISABLE_OLE1DDE = 0x4,
    COINIT_SPEED_OVER_MEMORY = 0x8,
} COINIT;

// Well-known identifiers.
extern "C" XE_PORT_COM_API const IID GUID_NULL;
extern "C" XE_PORT_COM_API const IID IID_NULL;
extern "C" XE_PORT_COM_API const CLSID CLSID_NULL;
extern "C" XE_PORT_COM_API const IID IID_IUnknown;
extern "C" XE_PORT_COM_API const IID IID_IClassFactory;

class IUnknown {
public:
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) PURE;
    STDMETHOD_(ULONG, AddRef)() PURE;
    STDMETHOD_(ULONG, Release)() PURE;
};
typedef IUnknown* LPUNKNOWN;

class IClassFactory : public IUnknown {
public:
    STDMETHOD(CreateInstance)(IUnknown* outer, REFIID riid, void** ppv) PURE;
    STDMETHOD(LockServer)(BOOL lock) PURE;
};
typedef IClassFactory* LPCLASSFACTORY;

// Entry points of an in-process server module.
typedef HRESULT (*LPFNGETCLASSOBJECT)(REFCLSID, REFIID, void**);
typedef HRESULT (*LPFNCANUNLOADNOW)();

// Apartments are not modelled: initialisation only counts per thread, and every
// call works without it.
STDAPI CoInitialize(LPVOID reserved);
STDAPI CoInitializeEx(LPVOID reserved, DWORD coInit);
extern "C" XE_PORT_COM_API void CoUninitialize();
STDAPI OleInitialize(LPVOID reserved);
extern "C" XE_PORT_COM_API void OleUninitialize();

// Text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case when written;
// reading takes either case and requires the braces (CO_E_CLASSSTRING /
// CO_E_IIDSTRING otherwise). CLSIDFromString also takes a ProgID.
STDAPI CLSIDFromString(LPCOLESTR text, LPCLSID clsid);
STDAPI IIDFromString(LPCOLESTR text, LPIID iid);
// 39 characters with the terminator; 0 when cch is too small.
extern "C" XE_PORT_COM_API int StringFromGUID2(REFGUID guid, LPOLESTR out, int cch);
// A new string from CoTaskMemAlloc.
STDAPI StringFromCLSID(REFCLSID clsid, LPOLESTR* out);
STDAPI StringFromIID(REFIID iid, LPOLESTR* out);
STDAPI CoCreateGuid(GUID* guid);

// ProgIDs: HKEY_CLASSES_ROOT "<ProgID>\CLSID" (a "CurVer" subkey is followed once),
// and "CLSID\{...}\ProgID" back. REGDB_E_CLASSNOTREG when missing,
// CO_E_CLASSSTRING for a ProgID that is not registered.
STDAPI CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid);
STDAPI ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);

// Creation. Classes registered in process come first; then the registry's
// InprocServer32 module. REGDB_E_CLASSNOTREG for an unknown class,
// CO_E_DLLNOTFOUND when the module cannot be loaded, CO_E_ERRORINDLL when it
// lacks DllGetClassObject; otherwise what the factory answers.
STDAPI CoGetClassObject(REFCLSID clsid, DWORD clsContext, LPVOID serverInfo, REFIID riid,
                        LPVOID* ppv);
STDAPI CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD clsContext, REFIID riid,
                        LPVOID* ppv);
STDAPI CoRegisterClassObject(REFCLSID clsid, LPUNKNOWN factory, DWORD clsContext, DWORD flags,
                             LPDWORD cookie);
STDAPI CoRevokeClassObject(DWORD cookie);
// Unloads modules whose DllCanUnloadNow answers S_OK.
extern "C" XE_PORT_COM_API void CoFreeUnusedLibraries();

namespace xeport {

// The module file that a registry path names, by the kernel layer's rule
// (xeport::ResolveModuleFile: "\" taken as "/", ".dll"/".ocx" as ".so", names
// matched without regard to case, bare names in the component folders).
XE_PORT_COM_API bool ResolveModulePath(LPCWSTR path, char* out, size_t cb);

// Modules loaded by CoGetClassObject and LoadTypeLib that are still loaded.
XE_PORT_COM_API int LoadedComModuleCount();

} // namespace xeport
