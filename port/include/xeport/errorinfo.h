// Error information of the calling thread: the text that goes with a failing
// HRESULT. An object sets it just before it returns the failure; the caller
// takes it once (GetErrorInfo hands over the object and clears the slot).
#pragma once

#include "xeport/oleauto.h"

extern "C" XE_PORT_COM_API const IID IID_IErrorInfo;

class IErrorInfo : public IUnknown {
public:
    STDMETHOD(GetGUID)(GUID* pGUID) PURE;
    STDMETHOD(GetSource)(BSTR* pBstrSource) PURE;
    STDMETHOD(GetDescription)(BSTR* pBstrDescription) PURE;
    STDMETHOD(GetHelpFile)(BSTR* pBstrHelpFile) PURE;
    STDMETHOD(GetHelpContext)(DWORD* pdwHelpContext) PURE;
};

// The slot holds one reference; null clears it. GetErrorInfo answers S_FALSE
// and null when the slot is empty.
STDAPI SetErrorInfo(DWORD reserved, IErrorInfo* info);
STDAPI GetErrorInfo(DWORD reserved, IErrorInfo** info);

namespace xeport {
// Fills the thread's slot with a new error object (interface GUID_NULL).
XE_PORT_COM_API void SetErrorText(LPCOLESTR source, LPCOLESTR description);
// The description in the slot (which is then cleared), or an empty text.
XE_PORT_COM_API HRESULT TakeErrorText(BSTR* description);
} // namespace xeport
