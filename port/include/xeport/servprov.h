// Services an object offers beyond its own interfaces: a container's site asks its
// own container for them (a web page's browser, for one).
#pragma once

#include "xeport/com.h"

// {6D5140C1-7436-11CE-8034-00AA006009FA}
extern "C" XE_PORT_COM_API const IID IID_IServiceProvider;

class IServiceProvider : public IUnknown {
public:
    // The interface riid of the service guidService: S_OK with one reference, else
    // E_NOINTERFACE (the service has no such interface) or SVC_E_UNKNOWNSERVICE.
    STDMETHOD(QueryService)(REFGUID guidService, REFIID riid, void** ppvObject) PURE;
};

#define SVC_E_UNKNOWNSERVICE XE_HR(0x80040150)
