// Classes as the per-user registration stores them, for tests of control modules:
// the keys below HKEY_CURRENT_USER "Software\Classes", and XeRegSvr run on a module.
#pragma once

#include <xeport/com.h>
#include <xeport/process.h>
#include <xeport/registry.h>
#include <xeport/utf.h>

#include <optional>
#include <string>

#include "xe_peer.h"

// A GUID in registry form, "{...}".
inline std::u16string XeGuidText(REFGUID g) {
    WCHAR t[40];
    StringFromGUID2(g, t, 40);
    return t;
}

inline const std::u16string kXeClasses = u"Software\\Classes\\";

// The text of a value below the classes' key; nothing when the key or the value is
// missing.
inline std::optional<std::u16string> XeClassValue(const std::u16string& key,
                                                  LPCWSTR name = nullptr) {
    HKEY k;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, (kXeClasses + key).c_str(), 0, KEY_READ, &k) !=
        ERROR_SUCCESS)
        return std::nullopt;
    WCHAR buf[512];
    DWORD size = sizeof buf, type = 0;
    const LSTATUS r = RegQueryValueExW(k, name, nullptr, &type, (BYTE*)buf, &size);
    RegCloseKey(k);
    if (r != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    return std::u16string(buf, size / 2 ? size / 2 - 1 : 0);
}

inline bool XeClassKeyExists(const std::u16string& key) {
    HKEY k;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, (kXeClasses + key).c_str(), 0, KEY_READ, &k) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(k);
    return true;
}

// XeRegSvr's exit status on a module (the program beside the test's).
inline DWORD XeRunRegSvr(const std::u16string& module, bool unregister) {
    const std::u16string program = xeport::Utf8ToUtf16(XePeerProgram("XeRegSvr"));
    const LPCWSTR withU[] = {u"-u", module.c_str()};
    const LPCWSTR plain[] = {module.c_str()};
    xeport::ProcessHandle* p = unregister ? xeport::ProcessStart(program.c_str(), withU, 2)
                                          : xeport::ProcessStart(program.c_str(), plain, 1);
    if (!p) return 99;
    DWORD code = 98;
    if (xeport::ProcessWait(p, 30000, &code) != 0) code = 97;
    xeport::ProcessClose(p);
    return code;
}
