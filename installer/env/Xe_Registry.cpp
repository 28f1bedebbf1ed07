#include "installer/env/Xe_Registry.h"

#include <cstring>
#include <string>
#include <vector>

#include "installer/env/Xe_EnvText.h"
#include "installer/env/Xe_Rapi.h"

namespace {

bool KnownKind(DWORD kind) {
    return (kind >= kXeRegText && kind <= kXeRegDwordBig) || kind == kXeRegMultiText;
}

bool TextKind(DWORD kind) {
    return kind == kXeRegText || kind == kXeRegExpandText || kind == kXeRegMultiText;
}

// The registry calls answer their code without setting the thread's last error;
// GetError reads it there, so a failure leaves it.
bool Ok(LSTATUS rc) {
    if (rc == ERROR_SUCCESS) return true;
    SetLastError((DWORD)rc);
    return false;
}

// A device name in UTF-16, refused (not cut) when longer than the device takes.
bool DeviceName(const char* text, size_t limit, std::u16string& out) {
    out = XeEnvWide(text ? text : "");
    return out.size() <= limit;
}

constexpr size_t kCeSubKeyLimit = 255;
constexpr size_t kCeReadNameLimit = 256;
constexpr size_t kCeWriteNameLimit = 1024;

} // namespace

// ---- the members on top of the virtual operations

Xe_Registry::~Xe_Registry() = default;

BYTE* Xe_Registry::NewBlock(DWORD size) {
    BYTE* block = new BYTE[size ? size : 1];
    std::memset(block, 0, size ? size : 1);
    return block;
}

void Xe_Registry::FreeBlock(BYTE* block) { delete[] block; }

bool Xe_Registry::ReadValue(const char* name, BYTE** block, DWORD* size) {
    DWORD kind = 0;
    const bool ok = QueryValue(name, &kind, block, size);
    if (TextKind(kind)) return ok;
    if (block) {
        FreeBlock(*block);
        *block = nullptr;
    }
    return false;
}

bool Xe_Registry::ReadText(const char* name, char* buffer, DWORD* size) {
    const DWORD room = size ? *size : 0;
    if (buffer && room) std::memset(buffer, 0, room);
    BYTE* block = nullptr;
    DWORD length = 0;
    const bool ok = ReadValue(name, &block, &length);
    if (buffer && block) std::memcpy(buffer, block, length < room ? length : room);
    if (size) *size = length;
    FreeBlock(block);
    return ok;
}

bool Xe_Registry::ReadDword(const char* name, DWORD* number) {
    DWORD kind = 0, size = 4;
    BYTE* block = nullptr;
    const bool ok = QueryValue(name, &kind, &block, &size);
    bool answer = ok;
    if (kind == kXeRegDword || kind == kXeRegDwordBig) {
        // A value shorter than four bytes reads as if zero-filled.
        BYTE b[4] = {};
        if (block) std::memcpy(b, block, size < 4 ? size : 4);
        const DWORD v = kind == kXeRegDword
                            ? (DWORD)b[0] | (DWORD)b[1] << 8 | (DWORD)b[2] << 16 | (DWORD)b[3] << 24
                            : (DWORD)b[3] | (DWORD)b[2] << 8 | (DWORD)b[1] << 16 | (DWORD)b[0] << 24;
        if (ok && number) *number = v;
    } else {
        answer = false;
    }
    FreeBlock(block);
    return answer;
}

bool Xe_Registry::WriteText(const char* name, const char* text, int length) {
    DWORD kind = 0, size = 0;
    if (QueryValue(name, &kind, nullptr, &size)) {
        if (!TextKind(kind)) return false;
    } else {
        kind = kXeRegText;
    }
    if (!text) length = 0;
    else if (length < 0) length = (int)std::strlen(text);
    return SetValue(name, kind, text, (DWORD)length);
}

bool Xe_Registry::WriteDword(const char* name, DWORD number) {
    DWORD kind = 0, size = 0;
    if (QueryValue(name, &kind, nullptr, &size)) {
        if (kind != kXeRegDword && kind != kXeRegDwordBig) return false;
    } else {
        kind = kXeRegDword;
    }
    BYTE b[4];
    for (int i = 0; i < 4; ++i) {
        const int shift = kind == kXeRegDword ? 8 * i : 8 * (3 - i);
        b[i] = (BYTE)(number >> shift);
    }
    return SetValue(name, kind, b, 4);
}

// ---- the PC

Xe_RegistryWin32::~Xe_RegistryWin32() {
    if (m_hKey) Close();
}

bool Xe_RegistryWin32::Create(HKEY root, const char* subKey, REGSAM access) {
    if (!Close()) return false;
    if (!root) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    HKEY key = nullptr;
    if (!Ok(RegCreateKeyExA(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                            &key, nullptr)))
        return false;
    m_hKey = key;
    return true;
}

bool Xe_RegistryWin32::CreateSub(Xe_Registry* other, const char* subKey, REGSAM) {
    if (!other) return false;
    // A key made below another is always made with full access.
    return Create(other->GetKey(), subKey, KEY_ALL_ACCESS);
}

bool Xe_RegistryWin32::Open(HKEY root, const char* subKey, REGSAM access) {
    if (!Close()) return false;
    HKEY key = nullptr;
    if (!Ok(RegOpenKeyExA(root, subKey, 0, access, &key))) return false;
    m_hKey = key;
    return true;
}

bool Xe_RegistryWin32::OpenSub(Xe_Registry* other, const char* subKey, REGSAM access) {
    if (!Close()) return false;
    if (!other || !other->GetKey()) return false;
    HKEY key = nullptr;
    if (!Ok(RegOpenKeyExA(other->GetKey(), subKey, 0, access, &key))) return false;
    m_hKey = key;
    return true;
}

bool Xe_RegistryWin32::Close() {
    if (!m_hKey) return true;
    HKEY key = m_hKey;
    m_hKey = nullptr;
    RegFlushKey(key);
    return Ok(RegCloseKey(key));
}

DWORD Xe_RegistryWin32::GetError() { return GetLastError(); }

bool Xe_RegistryWin32::SetValue(const char* name, DWORD kind, const void* data, DWORD size) {
    if (!m_hKey || !KnownKind(kind)) return false;
    return Ok(RegSetValueExA(m_hKey, name, 0, kind, static_cast<const BYTE*>(data), size));
}

bool Xe_RegistryWin32::QueryValue(const char* name, DWORD* kind, BYTE** block, DWORD* size) {
    if (!m_hKey) return false;
    DWORD type = 0, cb = 0;
    const LSTATUS rc = RegQueryValueExA(m_hKey, name, nullptr, &type, nullptr, &cb);
    if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) return Ok(rc);
    if (!KnownKind(type)) return false;
    if (kind) *kind = type;
    if (!block) {
        if (size) *size = cb;
        return true;
    }
    *block = NewBlock(cb);
    DWORD read = cb;
    if (!Ok(RegQueryValueExA(m_hKey, name, nullptr, &type, *block, &read)) || read > cb) {
        if (size) *size = 0;
        return false;
    }
    if (size) *size = read;
    return true;
}

// ---- the CE device

Xe_RegistryCe::Xe_RegistryCe() { XeRapiLoad(); }

// The key held keeps the session joined; Close leaves it once, for that key.
Xe_RegistryCe::~Xe_RegistryCe() {
    if (m_hKey) Close();
}

bool Xe_RegistryCe::Join(bool create, HKEY root, const char* subKey) {
    std::u16string sub;
    if (!DeviceName(subKey, kCeSubKeyLimit, sub)) return false;
    XeRapiConnect();
    HKEY key = nullptr;
    const LONG rc = create ? XeCeRegCreateKeyEx(root, sub.c_str(), 0, nullptr, 0, 0, nullptr, &key,
                                                nullptr)
                           : XeCeRegOpenKeyEx(root, sub.c_str(), 0, 0, &key);
    if (rc != ERROR_SUCCESS || !key) {
        XeRapiDisconnect();
        return false;
    }
    m_hKey = key;
    return true;
}

bool Xe_RegistryCe::Create(HKEY root, const char* subKey, REGSAM) {
    if (!Close()) return false;
    if (!root) return false;
    return Join(true, root, subKey);
}

bool Xe_RegistryCe::CreateSub(Xe_Registry* other, const char* subKey, REGSAM) {
    if (!other || !other->GetKey()) return false;
    if (!Close()) return false;
    return Join(true, other->GetKey(), subKey);
}

bool Xe_RegistryCe::Open(HKEY root, const char* subKey, REGSAM) {
    if (!Close()) return false;
    return Join(false, root, subKey);
}

bool Xe_RegistryCe::OpenSub(Xe_Registry* other, const char* subKey, REGSAM) {
    if (!Close()) return false;
    if (!other || !other->GetKey()) return false;
    return Join(false, other->GetKey(), subKey);
}

bool Xe_RegistryCe::Close() {
    if (!m_hKey) return true;
    HKEY key = m_hKey;
    m_hKey = nullptr;
    const LONG rc = XeCeRegCloseKey(key);
    XeRapiDisconnect();
    return rc == ERROR_SUCCESS;
}

DWORD Xe_RegistryCe::GetError() { return XeRapiGetLastError(); }

bool Xe_RegistryCe::SetValue(const char* name, DWORD kind, const void* data, DWORD size) {
    if (!m_hKey || !data || !KnownKind(kind)) return false;
    std::u16string wname;
    if (!DeviceName(name, kCeWriteNameLimit, wname)) return false;
    const char* bytes = static_cast<const char*>(data);
    std::u16string text;
    const BYTE* out = static_cast<const BYTE*>(data);
    DWORD outSize = size;
    if (kind == kXeRegText || kind == kXeRegExpandText) {
        text = XeEnvWide(bytes, (int)size);
        if (size && text.empty()) return false;
        out = reinterpret_cast<const BYTE*>(text.data());
        outSize = (DWORD)(text.size() * 2);
    } else if (kind == kXeRegMultiText) {
        // Each text of the list, then one more zero.
        DWORD at = 0;
        while (at < size && bytes[at]) {
            DWORD end = at;
            while (end < size && bytes[end]) ++end;
            text += XeEnvWide(bytes + at, (int)(end - at));
            text += u'\0';
            at = end + 1;
        }
        text += u'\0';
        out = reinterpret_cast<const BYTE*>(text.data());
        outSize = (DWORD)(text.size() * 2);
    }
    return XeCeRegSetValueEx(m_hKey, wname.c_str(), 0, kind, out, outSize) == ERROR_SUCCESS;
}

bool Xe_RegistryCe::QueryValue(const char* name, DWORD* kind, BYTE** block, DWORD* size) {
    if (!m_hKey) return false;
    std::u16string wname;
    if (!DeviceName(name, kCeReadNameLimit, wname)) return false;
    DWORD type = 0, cb = 0;
    const LONG rc = XeCeRegQueryValueEx(m_hKey, wname.c_str(), nullptr, &type, nullptr, &cb);
    if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) return false;
    if (!KnownKind(type)) return false;
    if (kind) *kind = type;
    if (!block) {
        // The device's answer without data tells nothing of the value itself.
        if (rc == ERROR_MORE_DATA && size) *size = cb;
        return false;
    }
    const bool number = type == kXeRegDword || type == kXeRegDwordBig;
    const DWORD room = number ? 4 : cb * 2;
    std::vector<BYTE> wide(room ? room : 2, 0);
    DWORD read = room;
    if (XeCeRegQueryValueEx(m_hKey, wname.c_str(), nullptr, &type, wide.data(), &read) !=
            ERROR_SUCCESS ||
        read > room) {
        *block = NewBlock(0);
        if (size) *size = 0;
        return false;
    }
    if (type == kXeRegText || type == kXeRegExpandText || type == kXeRegMultiText) {
        std::u16string units(read / 2, u'\0');
        if (!units.empty()) std::memcpy(units.data(), wide.data(), units.size() * 2);
        std::string bytes;
        if (type == kXeRegMultiText) {
            size_t at = 0;
            while (at < units.size() && units[at]) {
                size_t end = units.find(u'\0', at);
                if (end == std::u16string::npos) end = units.size();
                const Xe_AString piece = XeEnvAnsi(units.data() + at, (int)(end - at));
                bytes.append((const char*)piece ? (const char*)piece : "", (size_t)piece.GetLength());
                bytes += '\0';
                at = end + 1;
            }
            bytes += '\0';
        } else {
            const size_t end = units.find(u'\0');
            const size_t n = end == std::u16string::npos ? units.size() : end;
            const Xe_AString piece = XeEnvAnsi(units.data(), (int)n);
            bytes.assign((const char*)piece ? (const char*)piece : "", (size_t)piece.GetLength());
        }
        // Text kinds end with a zero the size does not count (a list counts all of its).
        const DWORD length = (DWORD)bytes.size();
        *block = NewBlock(length + 1);
        if (length) std::memcpy(*block, bytes.data(), length);
        if (size) *size = length;
        return true;
    }
    *block = NewBlock(read);
    if (read) std::memcpy(*block, wide.data(), read);
    if (size) *size = read;
    return true;
}
