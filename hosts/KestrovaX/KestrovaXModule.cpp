// The module KestrovaX330U: its module object and its entry points.
#include <xeport/comreg.h>
#include <xeport/typeinfo.h>

#include "hosts/KestrovaX/KestrovaXApp.h"
#include "hosts/KestrovaX/KestrovaXIds.h"
#include "hosts/KestrovaX/KestrovaXTypeLib.h"

namespace {

CKestrovaXApp theApp;

// The library the module hands out, built once and kept while the module lives.
xeport::BuiltTypeLib g_library(XeBuildKestrovaXTypeLib);

} // namespace

XE_CONTROL_MODULE_STARTUP(theApp)
XE_CONTROL_MODULE_CLASS_OBJECTS(theApp)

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
    return g_library.Get(out);
}
