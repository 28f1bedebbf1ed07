// URL monikers: the callback interfaces a caller of a download offers (bind status,
// HTTP negotiation, authentication, HTTP security), the binding it is handed, the
// bind information record, and the failure codes of the monikers.
#pragma once

#include "xeport/oleidl.h"
#include "xeport/synch.h"

#define INET_E_INVALID_URL XE_HR(0x800C0002)
#define INET_E_NO_SESSION XE_HR(0x800C0003)
#define INET_E_CANNOT_CONNECT XE_HR(0x800C0004)
#define INET_E_RESOURCE_NOT_FOUND XE_HR(0x800C0005)
#define INET_E_OBJECT_NOT_FOUND XE_HR(0x800C0006)
#define INET_E_DATA_NOT_AVAILABLE XE_HR(0x800C0007)
#define INET_E_DOWNLOAD_FAILURE XE_HR(0x800C0008)
#define INET_E_AUTHENTICATION_REQUIRED XE_HR(0x800C0009)
#define INET_E_NO_VALID_MEDIA XE_HR(0x800C000A)
#define INET_E_CONNECTION_TIMEOUT XE_HR(0x800C000B)
#define INET_E_INVALID_REQUEST XE_HR(0x800C000C)
#define INET_E_UNKNOWN_PROTOCOL XE_HR(0x800C000D)
#define INET_E_SECURITY_PROBLEM XE_HR(0x800C000E)
#define INET_E_CANNOT_LOAD_DATA XE_HR(0x800C000F)
#define INET_E_CANNOT_INSTANTIATE_OBJECT XE_HR(0x800C0010)
#define INET_E_USE_DEFAULT_PROTOCOLHANDLER XE_HR(0x800C0011)
#define INET_E_QUERYOPTION_UNKNOWN XE_HR(0x800C0013)
#define INET_E_REDIRECT_FAILED XE_HR(0x800C0014)
#define INET_E_REDIRECT_TO_DIR XE_HR(0x800C0015)
#define INET_E_CANNOT_LOCK_REQUEST XE_HR(0x800C0016)
#define INET_E_CODE_DOWNLOAD_DECLINED XE_HR(0x800C0100)
#define INET_E_RESULT_DISPATCHED XE_HR(0x800C0200)
#define INET_E_CANNOT_REPLACE_SFP_FILE XE_HR(0x800C0300)

extern "C" XE_PORT_OLE_API const IID IID_IBinding;
extern "C" XE_PORT_OLE_API const IID IID_IBindStatusCallback;
extern "C" XE_PORT_OLE_API const IID IID_IAuthenticate;
extern "C" XE_PORT_OLE_API const IID IID_IHttpNegotiate;
extern "C" XE_PORT_OLE_API const IID IID_IWindowForBindingUI;
extern "C" XE_PORT_OLE_API const IID IID_IHttpSecurity;

// What a download is to do, filled by the moniker and offered to the callback.
struct BINDINFO {
    ULONG cbSize;
    LPWSTR szExtraInfo;
    STGMEDIUM stgmedData;
    DWORD grfBindInfoF;
    DWORD dwBindVerb;
    LPWSTR szCustomVerb;
    DWORD cbstgmedData;
    DWORD dwOptions;
    DWORD dwOptionsFlags;
    DWORD dwCodePage;
    SECURITY_ATTRIBUTES securityAttributes;
    IID iid;
    IUnknown* pUnk;
    DWORD dwReserved;
};

// The download in progress, as the callback holds it.
class IBinding : public IUnknown {
public:
    STDMETHOD(Abort)() PURE;
    STDMETHOD(Suspend)() PURE;
    STDMETHOD(Resume)() PURE;
    STDMETHOD(SetPriority)(LONG nPriority) PURE;
    STDMETHOD(GetPriority)(LONG* pnPriority) PURE;
    STDMETHOD(GetBindResult)
    (CLSID* pclsidProtocol, DWORD* pdwResult, LPOLESTR* pszResult, DWORD* pdwReserved) PURE;
};

class IBindStatusCallback : public IUnknown {
public:
    STDMETHOD(OnStartBinding)(DWORD dwReserved, IBinding* pib) PURE;
    STDMETHOD(GetPriority)(LONG* pnPriority) PURE;
    STDMETHOD(OnLowResource)(DWORD reserved) PURE;
    STDMETHOD(OnProgress)
    (ULONG ulProgress, ULONG ulProgressMax, ULONG ulStatusCode, LPCWSTR szStatusText) PURE;
    STDMETHOD(OnStopBinding)(HRESULT hresult, LPCWSTR szError) PURE;
    STDMETHOD(GetBindInfo)(DWORD* grfBINDF, BINDINFO* pbindinfo) PURE;
    STDMETHOD(OnDataAvailable)
    (DWORD grfBSCF, DWORD dwSize, FORMATETC* pformatetc, STGMEDIUM* pstgmed) PURE;
    STDMETHOD(OnObjectAvailable)(REFIID riid, IUnknown* punk) PURE;
};

// Headers of an HTTP request and the answer's status.
class IHttpNegotiate : public IUnknown {
public:
    STDMETHOD(BeginningTransaction)
    (LPCWSTR szURL, LPCWSTR szHeaders, DWORD dwReserved, LPWSTR* pszAdditionalHeaders) PURE;
    STDMETHOD(OnResponse)
    (DWORD dwResponseCode, LPCWSTR szResponseHeaders, LPCWSTR szRequestHeaders,
     LPWSTR* pszAdditionalRequestHeaders) PURE;
};

// The owner of a login prompt, or the credentials themselves.
class IAuthenticate : public IUnknown {
public:
    STDMETHOD(Authenticate)(HWND* phwnd, LPWSTR* pszUsername, LPWSTR* pszPassword) PURE;
};

class IWindowForBindingUI : public IUnknown {
public:
    STDMETHOD(GetWindow)(REFGUID rguidReason, HWND* phwnd) PURE;
};

// Asked about a security problem of a connection (a certificate the system does not
// trust, a redirect to another zone); S_FALSE leaves the decision to the system.
class IHttpSecurity : public IWindowForBindingUI {
public:
    STDMETHOD(OnSecurityProblem)(DWORD dwProblem) PURE;
};
