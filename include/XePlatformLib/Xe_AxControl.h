// The framework window that hosts one control of a form component, and the
// property bag that collects the values a control saves.
#pragma once

#include <xeport/mfc.h>
#include <xeport/ocidl.h>

#include "XePlatformLib/Xe_AxClassWrap.h"

class Xe_AxComponent;

class XE_PLATFORM_API Xe_AxControl : public CWnd {
    DECLARE_DYNCREATE(Xe_AxControl)

public:
    Xe_AxControl();
    ~Xe_AxControl() override;

    using CWnd::CreateControl;
    // The control inside the parent's control container, without window name and
    // persisted data.
    virtual BOOL CreateControl(REFCLSID clsid, DWORD style, const RECT& rect, CWnd* parent,
                               UINT id, BOOL storage = FALSE);
    // Control events go to the class wrapper: InvokeEvent's answer is the event's
    // result (E_NOTIMPL becomes 0), and the event counts as handled.
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    Xe_AxClassWrap* m_pClassWrap; // receives the events; null until set

protected:
    DECLARE_MESSAGE_MAP()
};

// An IPropertyBag that lives on its user's stack: Release never frees it.
class XE_PLATFORM_API Xe_PropertyBag : public IPropertyBag {
public:
    // Clears the written flag of every record of the list.
    Xe_PropertyBag(Xe_AxComponent* owner, Xe_AxPropInfoList* props);
    virtual ~Xe_PropertyBag();

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // S_OK; the value stays as it was.
    HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) override;
    // E_POINTER for a null name or value. A record of the name that is no download
    // property gets the value's text (unless it is an object) as its default text
    // and its written flag.
    HRESULT Write(LPCOLESTR name, VARIANT* value) override;

    ULONG m_nRef;
    Xe_AxComponent* m_pOwner;
    Xe_AxPropInfoList* m_pProps;
};
