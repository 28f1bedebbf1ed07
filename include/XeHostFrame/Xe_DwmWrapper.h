// The desktop window manager's functions without linking its library: the library
// "dwmapi.dll" is loaded from the system folder while at least one wrapper lives,
// and its entry points are shared by the wrappers of the module. Used from the
// user-interface thread only.
#pragma once

#include <xeport/com.h>
#include <xeport/module.h>

class Xe_DwmWrapper {
public:
    Xe_DwmWrapper();
    virtual ~Xe_DwmWrapper();
    Xe_DwmWrapper(const Xe_DwmWrapper&) = delete;
    Xe_DwmWrapper& operator=(const Xe_DwmWrapper&) = delete;

    // 1 when this wrapper counts as a user (also when an earlier one found no
    // library), 0 when it was the first and the library did not load.
    static int LoadDwmApi();
    static void FreeDwmApi();

    // The library's functions of those names; E_FAIL without the library or the
    // entry point, so that a frame on a system without composition reads nothing.
    HRESULT DwmGetWindowAttribute(HWND hwnd, DWORD attribute, void* data, DWORD size);
    HRESULT DwmSetWindowAttribute(HWND hwnd, DWORD attribute, const void* data, DWORD size);

    // For tests: the module-wide state.
    static HMODULE LoadedLibrary();
    static int UserCount();
    // The entry point of that index in the order of resolution (23), null when unresolved.
    static FARPROC EntryPoint(int index);

    int m_nReserved = 0; // kept at 0
};
