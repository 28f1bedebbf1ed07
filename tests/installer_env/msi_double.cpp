// A stand-in for the Windows Installer library, loaded by the installer as "msi.so"
// from the system folder. A package is a small property file: the line
// "[kestrova-package]", then "Name=Value" lines; a file without that first line is a
// damaged package (ERROR_INSTALL_PACKAGE_INVALID). Installed products are property
// files named by their product code in the folder XE_MSI_DOUBLE_PRODUCTS names.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

// Each Msi entry first counts its own call by name, then works on one State object shared by the
// whole module. Opening a package parses its file into a property map kept under a new handle, and
// property reads go to that map, so a later change of the file shows after it is opened again.
// Product queries read the product's file anew on each call and keep nothing. Both kinds of read
// end in Answer, which settles the buffer and length rules.
#define XE_DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

typedef unsigned int UINT;
typedef uint32_t DWORD;
typedef DWORD MSIHANDLE;
typedef void* HWND;

namespace {

constexpr UINT kMoreData = 234;
constexpr UINT kOpenFailed = 1619;
constexpr UINT kInvalidPackage = 1620;
constexpr UINT kUnknownProduct = 1605;
constexpr UINT kInvalidHandle = 6;

typedef std::map<std::string, std::string> Properties;

// The mutex guards all the other fields. Handles count up from 1, so the first package opened does
// not get 0, which callers may hold as "no handle".
struct State {
    std::mutex mu;
    std::map<MSIHANDLE, Properties> packages;
    MSIHANDLE next = 1;
    int uiLevel = 1;
    std::map<std::string, int> calls;
};

// Created on the first call and never deleted, so exports called while the process is shutting
// down still find it.
State& S() {
    static State* s = new State;
    return *s;
}

// Takes the lock and releases it before returning. The mutex is not recursive, so an entry must
// call this before it takes the lock itself, or it would block on its own lock.
void Count(const char* name) {
    std::lock_guard<std::mutex> lock(S().mu);
    ++S().calls[name];
}

// 0, kOpenFailed or kInvalidPackage.
UINT Load(const std::string& path, Properties& out, bool package) {
    std::ifstream in(path);
    if (!in) return package ? kOpenFailed : kUnknownProduct;
    std::string line;
    // An empty file fails here too, because there is no first line to read. Product files skip
    // this test, and their first line is already a property.
    if (package && (!std::getline(in, line) || line != "[kestrova-package]")) return kInvalidPackage;
    while (std::getline(in, line)) {
        // The split is at the first "=", so "A=b=c" stores "b=c" under "A". Lines without "=" are
        // skipped, and a repeated name keeps its last value.
        const size_t eq = line.find('=');
        if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return 0;
}

// The answer of an 8-bit property read, as the library gives it.
UINT Answer(const std::string& value, char* buffer, DWORD* length) {
    if (!length) return 87;
    const DWORD n = (DWORD)value.size();
    if (!buffer) {
        *length = n;
        return 0;
    }
    // The length passed in counts the terminator, the one handed back does not: "3.0" needs at
    // least 4, and a length of 3 gives kMoreData with 3 handed back.
    if (*length <= n) {
        *length = n;
        return kMoreData;
    }
    std::memcpy(buffer, value.c_str(), n + 1);
    *length = n;
    return 0;
}

std::string ProductFile(const char* product) {
    const char* folder = std::getenv("XE_MSI_DOUBLE_PRODUCTS");
    return std::string(folder ? folder : "/nonexistent") + "/" + (product ? product : "");
}

} // namespace

XE_DOUBLE_EXPORT int XeMsiDoubleCalls(const char* name) {
    std::lock_guard<std::mutex> lock(S().mu);
    auto it = S().calls.find(name);
    return it == S().calls.end() ? 0 : it->second;
}

XE_DOUBLE_EXPORT int XeMsiDoubleOpenPackages() {
    std::lock_guard<std::mutex> lock(S().mu);
    return (int)S().packages.size();
}

XE_DOUBLE_EXPORT UINT MsiVerifyPackageA(const char* path) {
    Count("MsiVerifyPackageA");
    Properties p;
    return Load(path ? path : "", p, true);
}

XE_DOUBLE_EXPORT UINT MsiOpenPackageExA(const char* path, DWORD, MSIHANDLE* handle) {
    Count("MsiOpenPackageExA");
    if (!handle) return 87;
    Properties p;
    // A package that fails to load returns before a handle is drawn, so it adds nothing to the
    // open packages.
    if (UINT rc = Load(path ? path : "", p, true)) return rc;
    std::lock_guard<std::mutex> lock(S().mu);
    *handle = S().next++;
    S().packages[*handle] = std::move(p);
    return 0;
}

XE_DOUBLE_EXPORT UINT MsiGetPropertyA(MSIHANDLE handle, const char* name, char* buffer,
                                      DWORD* length) {
    Count("MsiGetPropertyA");
    std::string value;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        auto it = S().packages.find(handle);
        if (it == S().packages.end()) return kInvalidHandle;
        auto v = it->second.find(name ? name : "");
        // A property the package lacks is no error: the value stays empty and the call succeeds
        // with length 0.
        if (v != it->second.end()) value = v->second;
    }
    return Answer(value, buffer, length);
}

XE_DOUBLE_EXPORT UINT MsiCloseHandle(MSIHANDLE handle) {
    Count("MsiCloseHandle");
    std::lock_guard<std::mutex> lock(S().mu);
    return S().packages.erase(handle) ? 0 : kInvalidHandle;
}

XE_DOUBLE_EXPORT int MsiQueryProductStateA(const char* product) {
    Count("MsiQueryProductStateA");
    Properties p;
    // 5 is the installer's state for an installed product and -1 the one for an unknown product.
    return Load(ProductFile(product), p, false) == 0 ? 5 : -1;
}

XE_DOUBLE_EXPORT UINT MsiGetProductInfoA(const char* product, const char* property, char* buffer,
                                         DWORD* length) {
    Count("MsiGetProductInfoA");
    Properties p;
    if (UINT rc = Load(ProductFile(product), p, false)) return rc;
    auto v = p.find(property ? property : "");
    return Answer(v == p.end() ? std::string() : v->second, buffer, length);
}

XE_DOUBLE_EXPORT int MsiSetInternalUI(int level, HWND*) {
    Count("MsiSetInternalUI");
    std::lock_guard<std::mutex> lock(S().mu);
    const int previous = S().uiLevel;
    S().uiLevel = level;
    return previous;
}
