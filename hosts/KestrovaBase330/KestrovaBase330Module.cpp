// The module KestrovaBase330: its module object and its entry points. Registration
// is the class library's own (below HKEY_CLASSES_ROOT), without component categories.
#include <xeport/comreg.h>
#include <xeport/typeinfo.h>

#include "hosts/KestrovaBase330/KestrovaBase330Ctrl.h"
#include "hosts/KestrovaBase330/KestrovaBase330Ids.h"
#include "hosts/KestrovaBase330/KestrovaBase330Resource.h"

namespace {

// Initialisation and exit are the control module's own.
class CKestrovaBase330App : public COleControlModule {};

CKestrovaBase330App theApp;

// The library the module hands out, built once and kept while the module lives.
xeport::BuiltTypeLib g_library(XeBuildKestrovaBase330TypeLib);

} // namespace

XE_CONTROL_MODULE_STARTUP(theApp)
XE_CONTROL_MODULE_CLASS_OBJECTS(theApp)

extern "C" XE_VISIBLE HRESULT DllRegisterServer() {
    if (!AfxOleRegisterTypeLib(theApp.m_hInstance, LIBID_KestrovaBase330Lib)) return SELFREG_E_TYPELIB;
    if (!AfxOleUpdateRegistryAll(TRUE)) return SELFREG_E_CLASS;
    return S_OK;
}

extern "C" XE_VISIBLE HRESULT DllUnregisterServer() {
    if (!AfxOleUnregisterTypeLib(LIBID_KestrovaBase330Lib, kKestrovaBase330LibMajor, kKestrovaBase330LibMinor, 0))
        return SELFREG_E_TYPELIB;
    if (!AfxOleUpdateRegistryAll(FALSE)) return SELFREG_E_CLASS;
    return S_OK;
}

extern "C" XE_VISIBLE HRESULT DllGetTypeLib(ITypeLib** out) {
    return g_library.Get(out);
}
