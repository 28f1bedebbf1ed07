// The module KvInstlr331: its module object and its entry points.
#include <xeport/comreg.h>

#include "installer/KvInstlr331/XeKvInstaller3.h"
#include "installer/KvInstlr331/XeKvInstallerRegister.h"
#include "installer/KvInstlr331/XeKvInstallerTypeLib.h"

namespace {

COleControlModule theApp;

} // namespace

XE_CONTROL_MODULE_STARTUP(theApp)

extern "C" XE_VISIBLE HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    return AfxDllGetClassObject(clsid, iid, out);
}

extern "C" XE_VISIBLE HRESULT DllCanUnloadNow() {
    return AfxDllCanUnloadNow();
}

extern "C" XE_VISIBLE HRESULT DllRegisterServer() {
    // The association first; its failure does not fail the registration.
    XeRegisterLaunchFiles(XeKvInstallerUpdaterPath(XeKvInstallerModulePath()));
    // The type library is tried only once the class entries are written, and the first failing
    // step ends the registration with its own SELFREG code, so the registering tool can tell which
    // of the two stopped.
    if (!XeRegisterInstallerClass(XeKvInstallerOwnPath(theApp.m_hInstance))) return SELFREG_E_CLASS;
    if (!XeRegisterTypeLibPerUser(theApp.m_hInstance, LIBID_XE_KVINSTALLER3Lib, nullptr, nullptr))
        return SELFREG_E_TYPELIB;
    return S_OK;
}

extern "C" XE_VISIBLE HRESULT DllUnregisterServer() {
    XeUnregisterInstallerClass();
    // A type library is registered under its id, version and locale together, so these must match
    // what the module's own library carries, or the entry stays behind. Neither call's outcome
    // reaches the caller, who gets S_OK.
    XeUnregisterTypeLibPerUser(LIBID_XE_KVINSTALLER3Lib, XE_KVINSTALLER3Lib_Major,
                               XE_KVINSTALLER3Lib_Minor, XE_KVINSTALLER3Lib_Locale);
    return S_OK;
}

extern "C" XE_VISIBLE HRESULT DllGetTypeLib(ITypeLib** out) {
    return XeGetKvInstallerTypeLib(out);
}
