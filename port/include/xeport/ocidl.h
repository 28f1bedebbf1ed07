// Controls' interfaces beyond IDispatch: connection points for events,
// persistence to streams, property bags and memory, and class information.
#pragma once

#include "xeport/objidl.h"
#include "xeport/oleauto.h"

// Codes in the 0x8004 range belong to the interface that returns them, so 0x80040200 means "no
// connection" only when it comes from a connection point or its container.
#define CONNECT_E_NOCONNECTION XE_HR(0x80040200)
#define CONNECT_E_ADVISELIMIT XE_HR(0x80040201)
#define CONNECT_E_CANNOTCONNECT XE_HR(0x80040202)
#define CONNECT_E_OVERRIDDEN XE_HR(0x80040203)
// The high bit is set, so FAILED() is true for data that is merely not there yet; a caller that
// can wait has to test for this code first.
#define E_PENDING XE_HR(0x8000000A)

extern "C" XE_PORT_COM_API const IID IID_IConnectionPointContainer;
extern "C" XE_PORT_COM_API const IID IID_IConnectionPoint;
extern "C" XE_PORT_COM_API const IID IID_IEnumConnectionPoints;
extern "C" XE_PORT_COM_API const IID IID_IEnumConnections;
extern "C" XE_PORT_COM_API const IID IID_IPersist;
extern "C" XE_PORT_COM_API const IID IID_IPersistStream;
extern "C" XE_PORT_COM_API const IID IID_IPersistStreamInit;
extern "C" XE_PORT_COM_API const IID IID_IPersistPropertyBag;
extern "C" XE_PORT_COM_API const IID IID_IPersistMemory;
extern "C" XE_PORT_COM_API const IID IID_IPersistStorage;
extern "C" XE_PORT_COM_API const IID IID_IPropertyBag;
extern "C" XE_PORT_COM_API const IID IID_IErrorLog;
extern "C" XE_PORT_COM_API const IID IID_IProvideClassInfo;
extern "C" XE_PORT_COM_API const IID IID_IProvideClassInfo2;
extern "C" XE_PORT_COM_API const IID IID_IPropertyNotifySink;

// Points and containers name each other, so one of them has to be declared ahead.
class IConnectionPointContainer;

// pUnk carries a reference that the receiver of the entry releases; dwCookie is the number
// Unadvise takes.
struct CONNECTDATA {
    IUnknown* pUnk;
    DWORD dwCookie;
};
typedef CONNECTDATA* LPCONNECTDATA;

class IEnumConnections : public IUnknown {
public:
    // S_FALSE means fewer entries than asked: with 5 wanted and 2 left, *pcFetched is 2 and only
    // rgcd[0] and rgcd[1] may be used and released.
    STDMETHOD(Next)(ULONG cConnections, LPCONNECTDATA rgcd, ULONG* pcFetched) PURE;
    STDMETHOD(Skip)(ULONG cConnections) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IEnumConnections** ppEnum) PURE;
};

class IConnectionPoint : public IUnknown {
public:
    STDMETHOD(GetConnectionInterface)(IID* pIID) PURE;
    STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer** ppCPC) PURE;
    // The point asks the sink for its outgoing interface and keeps a reference until Unadvise gets
    // the cookie. A sink that also holds the source forms a cycle that Unadvise has to break.
    STDMETHOD(Advise)(IUnknown* pUnkSink, DWORD* pdwCookie) PURE;
    STDMETHOD(Unadvise)(DWORD dwCookie) PURE;
    STDMETHOD(EnumConnections)(IEnumConnections** ppEnum) PURE;
};
typedef IConnectionPoint* LPCONNECTIONPOINT;

class IEnumConnectionPoints : public IUnknown {
public:
    STDMETHOD(Next)(ULONG cConnections, LPCONNECTIONPOINT* ppCP, ULONG* pcFetched) PURE;
    STDMETHOD(Skip)(ULONG cConnections) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IEnumConnectionPoints** ppEnum) PURE;
};

class IConnectionPointContainer : public IUnknown {
public:
    STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints** ppEnum) PURE;
    // riid is the outgoing interface, the one the sink implements, not one the container offers
    // itself.
    STDMETHOD(FindConnectionPoint)(REFIID riid, IConnectionPoint** ppCP) PURE;
};

class IPersist : public IUnknown {
public:
    STDMETHOD(GetClassID)(CLSID* pClassID) PURE;
};

class IPersistStream : public IPersist {
public:
    // Answers S_OK for changed and S_FALSE for unchanged; both are successes, so compare with S_OK
    // instead of using SUCCEEDED().
    STDMETHOD(IsDirty)() PURE;
    STDMETHOD(Load)(LPSTREAM pStm) PURE;
    STDMETHOD(Save)(LPSTREAM pStm, BOOL fClearDirty) PURE;
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER* pCbSize) PURE;
};

// Repeats the methods of IPersistStream but does not derive from it, so a pointer to one is no
// pointer to the other. A class implementing both has two IPersist bases and must choose one when
// casting to IUnknown.
class IPersistStreamInit : public IPersist {
public:
    STDMETHOD(IsDirty)() PURE;
    STDMETHOD(Load)(LPSTREAM pStm) PURE;
    STDMETHOD(Save)(LPSTREAM pStm, BOOL fClearDirty) PURE;
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER* pCbSize) PURE;
    // Called instead of Load, not before it, to start with default state.
    STDMETHOD(InitNew)() PURE;
};

class IPersistStorage : public IPersist {
public:
    STDMETHOD(IsDirty)() PURE;
    STDMETHOD(InitNew)(IStorage* pStg) PURE;
    STDMETHOD(Load)(IStorage* pStg) PURE;
    // After Save the object must not write to its storage until SaveCompleted, which hands over a
    // new storage or null to keep the current one.
    STDMETHOD(Save)(IStorage* pStgSave, BOOL fSameAsLoad) PURE;
    STDMETHOD(SaveCompleted)(IStorage* pStgNew) PURE;
    STDMETHOD(HandsOffStorage)() PURE;
};

class IPersistMemory : public IPersist {
public:
    STDMETHOD(IsDirty)() PURE;
    // cbSize bounds the block, as memory has no end mark of its own as a stream does.
    STDMETHOD(Load)(LPVOID pMem, ULONG cbSize) PURE;
    STDMETHOD(Save)(LPVOID pMem, BOOL fClearDirty, ULONG cbSize) PURE;
    STDMETHOD(GetSizeMax)(ULONG* pCbSize) PURE;
    STDMETHOD(InitNew)() PURE;
};

class IErrorLog : public IUnknown {
public:
    STDMETHOD(AddError)(LPCOLESTR pszPropName, EXCEPINFO* pExcepInfo) PURE;
};

class IPropertyBag : public IUnknown {
public:
    // pVar's type on entry asks for a type (VT_EMPTY: the stored one).
    STDMETHOD(Read)(LPCOLESTR pszPropName, VARIANT* pVar, IErrorLog* pErrorLog) PURE;
    STDMETHOD(Write)(LPCOLESTR pszPropName, VARIANT* pVar) PURE;
};

class IPersistPropertyBag : public IPersist {
public:
    STDMETHOD(InitNew)() PURE;
    STDMETHOD(Load)(IPropertyBag* pPropBag, IErrorLog* pErrorLog) PURE;
    // With fSaveAllProperties FALSE, properties still at their defaults may be left out.
    STDMETHOD(Save)(IPropertyBag* pPropBag, BOOL fClearDirty, BOOL fSaveAllProperties) PURE;
};

class IProvideClassInfo : public IUnknown {
public:
    STDMETHOD(GetClassInfo)(ITypeInfo** ppTI) PURE;
};

#define GUIDKIND_DEFAULT_SOURCE_DISP_IID 1

// The class information and the identifier of the default outgoing interface.
class IProvideClassInfo2 : public IProvideClassInfo {
public:
    // For the default source kind, the identifier returned can go straight to FindConnectionPoint
    // to hook up events.
    STDMETHOD(GetGUID)(DWORD dwGuidKind, GUID* pGUID) PURE;
};
