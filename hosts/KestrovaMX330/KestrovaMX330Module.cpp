// The module KestrovaMX330: its application object and its entry points, with the
// per-user registration of the control, its page and its type library.
#include <xeport/comreg.h>
#include <xeport/typeinfo.h>

#include "hosts/KestrovaMX330/KestrovaMXApp.h"
#include "hosts/KestrovaMX330/KestrovaMXIds.h"
#include "hosts/KestrovaMX330/KestrovaSXCtrl.h"

namespace {

CKestrovaSApp theApp;

// The library the module hands out, built once and kept while the module lives.
xeport::BuiltTypeLib g_library(XeBuildKestrovaMXTypeLib);

} // namespace

XE_CONTROL_MODULE_STARTUP(theApp)
XE_CONTROL_MODULE_CLASS_OBJECTS(theApp)

extern "C" XE_VISIBLE HRESULT DllRegisterServer() {
    if (!XeRegisterTypeLibPerUser(theApp.m_hInstance, LIBID_KestrovaMXLib, nullptr, nullptr))
        return SELFREG_E_TYPELIB;
    if (!AfxOleUpdateRegistryAll(TRUE)) return SELFREG_E_CLASS;
    return S_OK;
}

extern "C" XE_VISIBLE HRESULT DllUnregisterServer() {
    if (!XeUnregisterTypeLibPerUser(LIBID_KestrovaMXLib, kKestrovaMXLibMajor, kKestrovaMXLibMinor, 0))
        return SELFREG_E_TYPELIB;
    if (!AfxOleUpdateRegistryAll(FALSE)) return SELFREG_E_CLASS;
    return S_OK;
}

extern "C" XE_VISIBLE HRESULT DllGetTypeLib(ITypeLib** out) {
    return g_library.Get(out);
}
