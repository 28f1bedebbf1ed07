// The module KestrovaX330U: its module object and its entry points.
#include <xeport/comreg.h>

#include "hosts/KestrovaX/KestrovaXApp.h"
#include "hosts/KestrovaX/KestrovaXIds.h"
#include "hosts/KestrovaX/KestrovaXTypeLib.h"

namespace {

CKestrovaXApp theApp;

// The library the module hands out, built once and kept while the module lives.
struct Library {
    ITypeLib* lib = nullptr;
    ~Library() {
        if (lib) lib->Release();
    }
} g_library;

} // namespace

XE_CONTROL_MODULE_STARTUP(theApp)

extern "C" XE_VISIBLE HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (out) *out = nullptr;
    // A module that could not start makes no objects.
    if (!theApp.StartSucceeded()) return E_UNEXPECTED;
    return AfxDllGetClassObject(clsid, iid, out);
}

extern "C" XE_VISIBLE HRESULT DllCanUnloadNow() {
    return AfxDllCanUnloadNow();
}

extern "C" XE_VISIBLE HRESULT DllRegisterServer() {
    if (!XeRegisterTypeLibPerUser(theApp.m_hInstance, LIBID_KESTROVAXLib, nullptr, nullptr)) return SELFREG_E_TYPELIB;
    if (!AfxOleUpdateRegistryAll(TRUE)) return SELFREG_E_CLASS;
    return S_OK;
}

extern "C" XE_VISIBLE HRESULT DllUnregisterServer() {
    if (!XeUnregisterTypeLibPerUser(LIBID_KESTROVAXLib, KESTROVAXLib_Major, KESTROVAXLib_Minor,
                                    KESTROVAXLib_Locale))
        return SELFREG_E_TYPELIB;
    if (!AfxOleUpdateRegistryAll(FALSE)) return SELFREG_E_CLASS;
    return S_OK;
}

extern "C" XE_VISIBLE HRESULT DllGetTypeLib(ITypeLib** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!g_library.lib) {
        const HRESULT hr = XeBuildKestrovaXTypeLib(&g_library.lib);
        if (FAILED(hr)) return hr;
    }
    g_library.lib->AddRef();
    *out = g_library.lib;
    return S_OK;
}
