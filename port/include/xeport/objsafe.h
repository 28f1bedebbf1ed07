// Object safety: how a control tells its container which of its interfaces are
// safe for scripts of untrusted pages and safe to initialise from untrusted data.
#pragma once

#include "xeport/com.h"

#define INTERFACESAFE_FOR_UNTRUSTED_CALLER 0x00000001
#define INTERFACESAFE_FOR_UNTRUSTED_DATA 0x00000002
#define INTERFACE_USES_DISPEX 0x00000004
#define INTERFACE_USES_SECURITY_MANAGER 0x00000008

// {CB5BDC81-93C1-11CF-8F20-00805F2CD064}
extern "C" XE_PORT_COM_API const IID IID_IObjectSafety;

class IObjectSafety : public IUnknown {
public:
    STDMETHOD(GetInterfaceSafetyOptions)(REFIID riid, DWORD* pdwSupportedOptions,
                                         DWORD* pdwEnabledOptions) PURE;
    STDMETHOD(SetInterfaceSafetyOptions)(REFIID riid, DWORD dwOptionSetMask,
                                         DWORD dwEnabledOptions) PURE;
};
