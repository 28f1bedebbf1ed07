// The 8-bit forms of the registry calls: names and string data convert between
// the process code page (GetACP) and the UTF-16 the store holds, as Windows does,
// and sizes count the 8-bit bytes the caller sees.
#include <cstring>
#include <string>
#include <vector>

#include "xeport/codepage.h"
#include "xeport/registry.h"

namespace {

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// A null name stays null (the default value), so the W call sees what the caller meant.
struct Name {
    explicit Name(const char* text) : null(text == nullptr), wide(xeport::AnsiToUtf16(text)) {}
    LPCWSTR get() const { return null ? nullptr : wide.c_str(); }
    bool null;
    std::u16string wide;
};

// The value as the 8-bit caller sees it: text kinds converted, the others as stored.
LSTATUS ReadAnsi(HKEY key, LPCWSTR name, DWORD* type, std::vector<BYTE>* out) {
    std::vector<BYTE> raw;
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD cb = 0;
        LSTATUS e = RegQueryValueExW(key, name, nullptr, type, nullptr, &cb);
        if (e != ERROR_SUCCESS) return e;
        raw.assign(cb, 0);
        e = RegQueryValueExW(key, name, nullptr, type, raw.data(), &cb);
        if (e == ERROR_MORE_DATA) continue; // written meanwhile by another process
        if (e != ERROR_SUCCESS) return e;
        raw.resize(cb);
        if (!IsText(*type)) {
            *out = std::move(raw);
            return ERROR_SUCCESS;
        }
        std::u16string units(raw.size() / 2, u'\0');
        if (!units.empty()) std::memcpy(units.data(), raw.data(), units.size() * 2);
        const std::string text = xeport::Utf16ToAnsi(units.data(), units.size());
        out->assign(text.begin(), text.end());
        return ERROR_SUCCESS;
    }
    return ERROR_MORE_DATA;
}

} // namespace

LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                      PHKEY phkResult) {
    const Name sub(lpSubKey);
    return RegOpenKeyExW(hKey, sub.get(), ulOptions, samDesired, phkResult);
}

LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass,
                        DWORD dwOptions, REGSAM samDesired,
                        LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                        LPDWORD lpdwDisposition) {
    const Name sub(lpSubKey);
    std::u16string cls = xeport::AnsiToUtf16(lpClass);
    return RegCreateKeyExW(hKey, sub.get(), Reserved, lpClass ? cls.data() : nullptr, dwOptions,
                           samDesired, lpSecurityAttributes, phkResult, lpdwDisposition);
}

LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                       const BYTE* lpData, DWORD cbData) {
    if (!lpData && cbData) return ERROR_NOACCESS;
    const Name name(lpValueName);
    if (!IsText(dwType) || cbData == 0)
        return RegSetValueExW(hKey, name.get(), Reserved, dwType, lpData, cbData);
    // The bytes given are converted as they are, a terminator among them included.
    const std::u16string wide = xeport::AnsiToUtf16(reinterpret_cast<const char*>(lpData), (int)cbData);
    return RegSetValueExW(hKey, name.get(), Reserved, dwType,
                          reinterpret_cast<const BYTE*>(wide.data()),
                          (DWORD)(wide.size() * sizeof(char16_t)));
}

LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                         LPBYTE lpData, LPDWORD lpcbData) {
    if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    const Name name(lpValueName);
    DWORD type = 0;
    std::vector<BYTE> value;
    if (LSTATUS e = ReadAnsi(hKey, name.get(), &type, &value)) return e;
    if (lpType) *lpType = type;
    const DWORD size = (DWORD)value.size();
    if (!lpData) {
        if (lpcbData) *lpcbData = size;
        return ERROR_SUCCESS;
    }
    if (*lpcbData < size) {
        *lpcbData = size;
        return ERROR_MORE_DATA;
    }
    if (size) std::memcpy(lpData, value.data(), size);
    // As the wide form: text gets a terminator after it when there is room.
    if (IsText(type) && *lpcbData > size && (size == 0 || value[size - 1] != 0)) lpData[size] = 0;
    *lpcbData = size;
    return ERROR_SUCCESS;
}
