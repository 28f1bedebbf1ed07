// The class-level companion of a hosted control: class information from the
// control's registered type library (dispatch members, events, enumeration
// constants, the coclass name), the event connection, and the conversion of
// control events into script events of the owning component, with results and
// by-reference arguments written back.
#pragma once

#include <xeport/ocidl.h>

#include "XePlatformLib/Xe_AxDispatch.h"
#include "XeBaseLib/Xe_StrList.h"

class Xe_Component;
class Xe_AxClassWrap;

// Result descriptions of events and methods: character 0 codes the return value,
// character 2 + 2j parameter j; "A"/"a" an array, "R", "r", "S", "s" one value.
struct tagXEINVOKE_EVENTINFO {
    const WCHAR* name;
    const WCHAR* result;
};
struct tagXEINVOKE_METHODINFO {
    const WCHAR* name;
    const WCHAR* result;
};

// The IDispatch advised on a control's event source; it forwards Invoke to its
// class wrapper. It lives inside the wrapper and is never freed through Release.
class XE_PLATFORM_API Xe_AxDispatchSink : public IDispatch {
public:
    Xe_AxDispatchSink() : m_pClassWrap(nullptr), m_nRef(0) {}
    virtual ~Xe_AxDispatchSink() = default;
    Xe_AxDispatchSink(const Xe_AxDispatchSink&) = delete;
    Xe_AxDispatchSink& operator=(const Xe_AxDispatchSink&) = delete;

    void SetClassWrap(Xe_AxClassWrap* wrap) { m_pClassWrap = wrap; }

    // IUnknown, IDispatch and the wrapper's event interface; E_NOINTERFACE
    // otherwise, so a control never takes this table for another interface.
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return ++m_nRef; }
    ULONG Release() override { return --m_nRef; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* excep, UINT* argErr) override;

    Xe_AxClassWrap* m_pClassWrap;
    ULONG m_nRef;
};

class XE_PLATFORM_API Xe_AxClassWrap : public Xe_AxDispatchWrap {
public:
    Xe_AxClassWrap();
    ~Xe_AxClassWrap() override;

    void SetParentComponent(Xe_Component* component) { m_pComponent = component; }
    Xe_Component* GetParentComponent() const { return m_pComponent; }

    // 0 after a complete walk of the library; 3 without an in-process server
    // (or an empty server path); else the failing call's code. What was
    // collected before a failure stays.
    LONG GetClassInfoFromCLSID(const WCHAR* clsid);
    // CLSIDFromProgID's failure, or GetClassInfoFromCLSID of the class found.
    LONG GetClassInfoFromProgID(const WCHAR* progId);

    // Holds the object (a reference taken) and, with connectEvents, advises the
    // sink on the event source; the object stays attached when that fails.
    LONG AttachObject(Xe_Object* owner, IDispatch* object, int connectEvents);
    void DetachObject();
    // Class information, event connection and object go; the wrapper stays.
    void DestroyObject() override;
    int IsObject() const { return m_pDispatch ? 1 : 0; }
    LONG ReservedMethod(const Xe_WString& name, void* argument, void* result) override;

    // Comma-separated property names, each optionally followed by ":URL"; the
    // marks reach the property records at the next AttachObject.
    void SetDownloadProps(const WCHAR* list);

    Xe_AxPropInfo* FindProp(DISPID id) const;
    Xe_AxPropInfo* FindProp(const WCHAR* name) const;
    Xe_WString FindPropID(DISPID id) const;
    const WCHAR* SetDefPropValue(DISPID id, const Xe_WString& text);
    const WCHAR* GetDefPropValue(DISPID id) const;

    int IsHandledEvent(int eventId);
    LONG FireEvent(int eventId, Xe_VariantList* args, Xe_Variant* result);

    void SetInvokeInfo(tagXEINVOKE_METHODINFO* methods, int methodCount,
                       tagXEINVOKE_EVENTINFO* events, int eventCount);

    // A control event: E_NOTIMPL for one the event information does not list,
    // else 0. The exception record and argument index are never written.
    HRESULT InvokeEvent(DISPID id, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                        UINT* argErr);

    Xe_Component* m_pComponent;
    Xe_WString m_strCLSID;
    Xe_WString m_strClassName;
    ITypeLib* m_pTypeLib;
    ITypeInfo* m_pClassInfo;
    Xe_AxTypeInfo m_eventInfo;
    Xe_AxEnumInfoList m_enumList;
    IConnectionPoint* m_pConnPoint;
    Xe_AxDispatchSink m_sink;
    DWORD m_dwCookie;
    Xe_WStrList m_downloadProps;
    tagXEINVOKE_METHODINFO* m_pMethodInfo;
    tagXEINVOKE_EVENTINFO* m_pEventInfo;
    int m_nMethodInfo;
    int m_nEventInfo;

private:
    void Disconnect();
    void WriteByDescription(const Xe_AxMethodInfo& event, const WCHAR* desc, DISPPARAMS* params,
                            VARIANT* result, const Xe_Variant& value);
    void WriteResult(const Xe_AxMethodInfo& event, VARIANT* result, const Xe_Variant* value);
    void WriteParam(const Xe_AxMethodInfo& event, DISPPARAMS* params, int j,
                    const Xe_Variant* value);
};
