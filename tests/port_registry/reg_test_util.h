// Fixture and helpers of the registry tests. Every test gets its own user and
// machine stores, so the tests also pass when run together in one process.
#pragma once

#include <xeport/registry.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace regtest {

// An unset and an empty XDG_CONFIG_HOME are treated alike: both give /tmp. No slash is appended,
// so the caller adds its own before the file name.
inline std::string TempRoot() {
    const char* base = std::getenv("XDG_CONFIG_HOME");
    return base && *base ? base : "/tmp";
}

class RegistryTest : public testing::Test {
protected:
    void SetUp() override {
        // The counter is shared by the fixtures derived from this class, so it tells apart tests
        // of one process, while the pid tells apart processes running side by side. The first test
        // of process 4321 under /tmp gets "/tmp/regtest-4321-1-user.db" and
        // "/tmp/regtest-4321-1-machine.db".
        static int counter = 0;
        const std::string stem = TempRoot() + "/regtest-" + std::to_string(getpid()) + "-" +
                                 std::to_string(++counter);
        userDb = stem + "-user.db";
        machineDb = stem + "-machine.db";
        // Both variables are set before the stores are closed, so a store opened after this point
        // finds the new paths.
        setenv("KESTROVA_REGISTRY", userDb.c_str(), 1);
        setenv("KESTROVA_MACHINE_REGISTRY", machineDb.c_str(), 1);
        xeport::RegCloseStores();
    }
    void TearDown() override { xeport::RegCloseStores(); }

    std::string userDb;
    std::string machineDb;
};

// The buffer starts zero-filled, so the terminator is simply the last two bytes that the copy
// leaves alone: "ab" gives 6 bytes, or 4 without terminator. Zeros inside the text are kept,
// because its size is used and not its first zero.
inline std::vector<BYTE> Sz(const std::u16string& s, bool terminator = true) {
    std::vector<BYTE> out((s.size() + (terminator ? 1 : 0)) * 2, 0);
    if (!s.empty())
        std::memcpy(out.data(), s.data(), s.size() * 2);
    return out;
}

inline std::vector<BYTE> Dword(DWORD v) {
    std::vector<BYTE> out(4);
    std::memcpy(out.data(), &v, 4);
    return out;
}

// Returns an open handle that the caller must close. The check is EXPECT and not ASSERT because
// ASSERT needs a function returning void, so after a failure the test goes on with the handle as
// it is.
inline HKEY Create(HKEY parent, const char16_t* path, REGSAM sam = KEY_ALL_ACCESS) {
    HKEY h = nullptr;
    const LONG e = RegCreateKeyExW(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, sam,
                                   nullptr, &h, nullptr);
    EXPECT_EQ(e, ERROR_SUCCESS);
    return h;
}

inline LONG Open(HKEY parent, const char16_t* path, REGSAM sam, HKEY* h) {
    return RegOpenKeyExW(parent, path, 0, sam, h);
}

inline LONG Set(HKEY h, const char16_t* name, DWORD type, const std::vector<BYTE>& data) {
    return RegSetValueExW(h, name, 0, type, data.data(), (DWORD)data.size());
}

inline LONG SetSz(HKEY h, const char16_t* name, const std::u16string& text) {
    return Set(h, name, REG_SZ, Sz(text));
}

// The value's type and bytes, read the Windows way: size first, then the data.
inline LONG Get(HKEY h, const char16_t* name, DWORD* type, std::vector<BYTE>* data) {
    DWORD cb = 0;
    LONG e = RegQueryValueExW(h, name, nullptr, type, nullptr, &cb);
    if (e != ERROR_SUCCESS)
        return e;
    // The filler 0xCC makes bytes that the second call fails to write show up as a mismatch, where
    // zeros could pass for a terminator.
    data->assign(cb, 0xCC);
    return RegQueryValueExW(h, name, nullptr, type, data->data(), &cb);
}

// A string value as text (cut at its first zero), or "<error N>".
inline std::u16string GetText(HKEY h, const char16_t* name) {
    DWORD type = 0;
    std::vector<BYTE> data;
    const LONG e = Get(h, name, &type, &data);
    if (e != ERROR_SUCCESS) {
        const std::string s = "<error " + std::to_string(e) + ">";
        return std::u16string(s.begin(), s.end());
    }
    // Halving the byte count drops an odd last byte, so the copy never runs past either buffer.
    std::u16string out(data.size() / 2, u'\0');
    std::memcpy(out.data(), data.data(), out.size() * 2);
    // Without a zero in the data, find gives npos and substr keeps the whole text, so unterminated
    // values work too.
    return out.substr(0, out.find(u'\0'));
}

// Names by index until ERROR_NO_MORE_ITEMS, through RegEnumKeyExW or RegEnumValueW.
template <typename Enum>
std::vector<std::u16string> Names(Enum next) {
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
        char16_t buf[512];
        // The count goes in as the room in the buffer and comes out as the name's length, so it
        // has to be set again for each index.
        DWORD cch = 512;
        const LONG e = next(i, buf, &cch);
        if (e != ERROR_SUCCESS) {
            // Any error ends the loop, but one other than the normal end of the list also fails
            // the test, so a broken enumeration isn't taken for a short one.
            EXPECT_EQ(e, ERROR_NO_MORE_ITEMS);
            break;
        }
        names.emplace_back(buf, cch);
    }
    return names;
}

inline std::vector<std::u16string> SubkeyNames(HKEY h) {
    return Names([h](DWORD i, char16_t* buf, DWORD* cch) {
        return RegEnumKeyExW(h, i, buf, cch, nullptr, nullptr, nullptr, nullptr);
    });
}

inline std::vector<std::u16string> ValueNames(HKEY h) {
    return Names([h](DWORD i, char16_t* buf, DWORD* cch) {
        return RegEnumValueW(h, i, buf, cch, nullptr, nullptr, nullptr, nullptr);
    });
}

// The whole tree below a key as text: subkeys, classes, values with type and bytes.
inline void Dump(HKEY h, const std::string& indent, std::string* out) {
    for (DWORD i = 0;; ++i) {
        char16_t name[16384];
        DWORD cch = 16384, type = 0, cb = 0;
        if (RegEnumValueW(h, i, name, &cch, nullptr, &type, nullptr, &cb) != ERROR_SUCCESS)
            break;
        std::vector<BYTE> data(cb);
        // The sizing call above replaced cch with the length of the name, which leaves no room for
        // the terminator, so the full size is restored before the data is fetched.
        cch = 16384;
        RegEnumValueW(h, i, name, &cch, nullptr, &type, data.data(), &cb);
        *out += indent + "value " + std::string(name, name + cch) + " type " +
                std::to_string(type) + " =";
        for (BYTE b : data)
            *out += " " + std::to_string(b);
        *out += "\n";
    }
    for (DWORD i = 0;; ++i) {
        char16_t name[256], cls[256];
        DWORD cch = 256, cchClass = 256;
        if (RegEnumKeyExW(h, i, name, &cch, nullptr, cls, &cchClass, nullptr) != ERROR_SUCCESS)
            break;
        *out += indent + "key " + std::string(name, name + cch) + " class " +
                std::string(cls, cls + cchClass) + "\n";
        HKEY sub = nullptr;
        if (RegOpenKeyExW(h, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
            // The deeper indent puts nesting into the text, so two trees with the same keys at
            // different depths give different dumps.
            Dump(sub, indent + "  ", out);
            RegCloseKey(sub);
        }
    }
}

inline std::string Dump(HKEY h) {
    std::string out;
    Dump(h, "", &out);
    return out;
}

} // namespace regtest
