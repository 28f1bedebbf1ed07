// Helpers of the installer environment's tests: a folder per case, and the registry's
// raw bytes for checking what the wrappers wrote.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "xeport/registry.h"

namespace installertest {

// A new folder for the case below the test process's own folders (removed with them).
inline std::string CaseFolder() {
    static int counter = 0;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string base = std::string(config ? config : "/tmp") + "/../cases";
    std::filesystem::create_directories(base);
    std::string path = std::filesystem::weakly_canonical(base).string() + "/case-" +
                       std::to_string(getpid()) + "-" + std::to_string(++counter);
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A value's type and bytes as stored (UTF-16 for text).
inline LONG RawValue(HKEY root, const char16_t* key, const char16_t* name, DWORD* type,
                     std::vector<BYTE>* data) {
    HKEY h = nullptr;
    LONG e = RegOpenKeyExW(root, key, 0, KEY_READ, &h);
    if (e != ERROR_SUCCESS) return e;
    DWORD cb = 0;
    e = RegQueryValueExW(h, name, nullptr, type, nullptr, &cb);
    if (e == ERROR_SUCCESS) {
        data->assign(cb, 0);
        e = RegQueryValueExW(h, name, nullptr, type, data->data(), &cb);
        data->resize(cb);
    }
    RegCloseKey(h);
    return e;
}

inline LONG SetRaw(HKEY root, const char16_t* key, const char16_t* name, DWORD type,
                   const std::vector<BYTE>& data) {
    HKEY h = nullptr;
    LONG e = RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
    if (e != ERROR_SUCCESS) return e;
    e = RegSetValueExW(h, name, 0, type, data.data(), (DWORD)data.size());
    RegCloseKey(h);
    return e;
}

inline std::vector<BYTE> Utf16Bytes(const std::u16string& s) {
    std::vector<BYTE> out(s.size() * 2);
    if (!s.empty()) std::memcpy(out.data(), s.data(), out.size());
    return out;
}

} // namespace installertest
