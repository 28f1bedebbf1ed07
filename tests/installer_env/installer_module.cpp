// A module of the device tests, with the file version 3,3,0,12: registered, it writes
// the key HKEY_CURRENT_USER "Software\Classes\XeInstallerTest"; unregistered, it takes it
// away again.
#include "xeport/registry.h"

#define XE_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

XE_MODULE_EXPORT HRESULT DllRegisterServer() {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Classes\\XeInstallerTest", 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return (HRESULT)0x80004005;
    const char16_t value[] = u"registered";
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value);
    RegCloseKey(key);
    return 0;
}

XE_MODULE_EXPORT HRESULT DllUnregisterServer() {
    const LONG e = RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Classes\\XeInstallerTest");
    return e == ERROR_SUCCESS || e == ERROR_FILE_NOT_FOUND ? 0 : (HRESULT)0x80004005;
}
