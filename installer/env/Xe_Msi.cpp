/*
 * Calls Windows Installer through entries looked up at run time and turns its answers into
 * HRESULTs. The library and a count of live objects sit in one shared static state; constructing
 * an object triggers the load, and the static wrappers then find their entry by its index in the
 * name table. The higher-level queries go through those wrappers, so an absent library surfaces as
 * an error code. Property reads, from a package file or an installed product, share one two-call
 * routine.
 */
#include "installer/env/Xe_Msi.h"

#include <string>
#include <vector>

#include "XeClassLib/Xe_File.h"
#include "installer/env/Xe_EnvText.h"
#include "installer/env/Xe_EnvBind.h"

const char* const g_XeMsiEntryNames[19] = {
    "MsiApplyPatchA",
    "MsiApplyMultiplePatchesA",
    "MsiCloseHandle",
    "MsiConfigureProductA",
    "MsiDetermineApplicablePatchesA",
    "MsiDeterminePatchSequenceA",
    "MsiEnumPatchesA",
    "MsiGetPatchInfoA",
    "MsiGetPatchInfoExA",
    "MsiGetProductInfoA",
    "MsiGetProductInfoExA",
    "MsiGetPropertyA",
    "MsiInstallProductA",
    "MsiIsProductElevatedA",
    "MsiOpenPackageA",
    "MsiOpenPackageExA",
    "MsiQueryProductStateA",
    "MsiVerifyPackageA",
    "MsiSetInternalUI",
};

namespace {

// Each value is a position in g_XeMsiEntryNames, so the two must change together: kGetProperty is
// 11 because "MsiGetPropertyA" is the twelfth name, and kEntries is the table's length.
enum Entry {
    kCloseHandle = 2,
    kGetProductInfo = 9,
    kGetProperty = 11,
    kOpenPackageEx = 15,
    kQueryProductState = 16,
    kVerifyPackage = 17,
    kSetInternalUI = 18,
    kEntries = 19
};

typedef UINT (*PFN_MsiCloseHandle)(MSIHANDLE);
typedef UINT (*PFN_MsiGetProductInfoA)(const char*, const char*, char*, DWORD*);
typedef UINT (*PFN_MsiGetPropertyA)(MSIHANDLE, const char*, char*, DWORD*);
typedef UINT (*PFN_MsiOpenPackageExA)(const char*, DWORD, MSIHANDLE*);
typedef INSTALLSTATE (*PFN_MsiQueryProductStateA)(const char*);
typedef UINT (*PFN_MsiVerifyPackageA)(const char*);
typedef INSTALLUILEVEL (*PFN_MsiSetInternalUI)(INSTALLUILEVEL, HWND*);

struct MsiState {
    Xe_BoundLibrary<kEntries> library;
    int live = 0;
};

MsiState& S() {
    static MsiState state;
    return state;
}

template <class F>
F EntryOf(Entry e) {
    return S().library.Entry<F>(e);
}

// Keeps the installer error in the low bits: 1620 (0x654) becomes 0x800F0654, while 0 stays 0 for
// success.
HRESULT Coded(UINT error) { return error == 0 ? 0 : (HRESULT)(0x800F0000u | error); }

// The two-step read of a property: its length, then a buffer one larger.
template <class Read>
HRESULT ReadProperty(Read read, Xe_AString& text) {
    text.Empty();
    char none[1] = {0};
    DWORD length = 0;
    // Length 0 leaves no room even for the terminator, so a non-empty value answers
    // XE_ERROR_MORE_DATA and reports its length; that code is expected here, not a failure.
    UINT rc = read(none, &length);
    if (rc != 0 && rc != XE_ERROR_MORE_DATA) return Coded(rc);
    if (length == 0) return 0;
    std::vector<char> buffer((size_t)length + 1, 0);
    // For "1.2.3" the first call gives length 5, so buffer and room are 6, counting the terminator
    // that the reported length leaves out.
    DWORD room = length + 1;
    rc = read(buffer.data(), &room);
    if (rc != 0) return Coded(rc);
    text = buffer.data();
    return 0;
}

} // namespace

Xe_Msi::Xe_Msi() {
    MsiState& s = S();
    // After a failed load, the next object built while none is alive tries again; once module is
    // set, later objects skip the load.
    if (s.live == 0 && !s.library.module) s.library.Load(u"msi.dll", g_XeMsiEntryNames);
    ++s.live;
}

Xe_Msi::~Xe_Msi() { --S().live; }

bool Xe_Msi::IsLoaded() { return S().library.module != nullptr; }

UINT Xe_Msi::MsiCloseHandle(MSIHANDLE handle) {
    auto f = EntryOf<PFN_MsiCloseHandle>(kCloseHandle);
    return f ? f(handle) : XE_ERROR_CALL_NOT_IMPLEMENTED;
}

UINT Xe_Msi::MsiGetProductInfoA(const char* product, const char* property, char* buffer,
                                DWORD* length) {
    auto f = EntryOf<PFN_MsiGetProductInfoA>(kGetProductInfo);
    return f ? f(product, property, buffer, length) : XE_ERROR_CALL_NOT_IMPLEMENTED;
}

UINT Xe_Msi::MsiGetPropertyA(MSIHANDLE package, const char* name, char* buffer, DWORD* length) {
    auto f = EntryOf<PFN_MsiGetPropertyA>(kGetProperty);
    return f ? f(package, name, buffer, length) : XE_ERROR_CALL_NOT_IMPLEMENTED;
}

UINT Xe_Msi::MsiOpenPackageExA(const char* path, DWORD options, MSIHANDLE* package) {
    auto f = EntryOf<PFN_MsiOpenPackageExA>(kOpenPackageEx);
    return f ? f(path, options, package) : XE_ERROR_CALL_NOT_IMPLEMENTED;
}

INSTALLSTATE Xe_Msi::MsiQueryProductStateA(const char* product) {
    auto f = EntryOf<PFN_MsiQueryProductStateA>(kQueryProductState);
    return f ? f(product) : XE_INSTALLSTATE_INVALIDARG;
}

UINT Xe_Msi::MsiVerifyPackageA(const char* path) {
    auto f = EntryOf<PFN_MsiVerifyPackageA>(kVerifyPackage);
    return f ? f(path) : XE_ERROR_CALL_NOT_IMPLEMENTED;
}

INSTALLUILEVEL Xe_Msi::MsiSetInternalUI(INSTALLUILEVEL level, HWND* window) {
    auto f = EntryOf<PFN_MsiSetInternalUI>(kSetInternalUI);
    return f ? f(level, window) : 1;
}

HRESULT Xe_Msi::VerifyPackage(const char* path) {
    // Checked first, so a null path or missing file gets 0x80070002 even when the library is
    // absent.
    if (!path || !Xe_File::IsExist(XeEnvWide(path).c_str())) return (HRESULT)0x80070002;
    const UINT rc = MsiVerifyPackageA(path);
    if (rc == 0) return 0;
    if (rc == XE_ERROR_INSTALL_PACKAGE_INVALID) return 1;
    return Coded(rc);
}

HRESULT Xe_Msi::IsProductInstalled(const char* product) {
    const INSTALLSTATE state = MsiQueryProductStateA(product);
    // Covers a product code the installer rejects as well as a missing library or entry, since the
    // wrapper answers the same state for those.
    if (state == XE_INSTALLSTATE_INVALIDARG) return (HRESULT)0x800700A0;
    // Other states, such as advertised only, count as not installed.
    return state == XE_INSTALLSTATE_DEFAULT ? 0 : 1;
}

HRESULT Xe_Msi::PackageProperty(const char* path, const char* name, Xe_AString& text) {
    text.Empty();
    MSIHANDLE package = 0;
    const UINT rc = MsiOpenPackageExA(path, XE_MSIOPENPACKAGEFLAGS_IGNOREMACHINESTATE, &package);
    if (rc != 0) return Coded(rc);
    const HRESULT hr = ReadProperty(
        [&](char* buffer, DWORD* length) { return MsiGetPropertyA(package, name, buffer, length); },
        text);
    // The package is closed after a failed read too, and the read's code is the one returned.
    MsiCloseHandle(package);
    return hr;
}

HRESULT Xe_Msi::ProductProperty(const char* product, const char* name, Xe_AString& text) {
    return ReadProperty(
        [&](char* buffer, DWORD* length) {
            return MsiGetProductInfoA(product, name, buffer, length);
        },
        text);
}

HRESULT Xe_Msi::GetPackageVersion(const char* path, Xe_AString& text) {
    return PackageProperty(path, "VersionString", text);
}

HRESULT Xe_Msi::GetPackageProductName(const char* path, Xe_AString& text) {
    return PackageProperty(path, "ProductName", text);
}

HRESULT Xe_Msi::GetProductVersion(const char* product, Xe_AString& text) {
    return ProductProperty(product, "VersionString", text);
}

INSTALLUILEVEL Xe_Msi::SetInternalUI(INSTALLUILEVEL level, HWND* window) {
    return MsiSetInternalUI(level, window);
}

// Installed for the machine: "ALLUSERS" is exactly "1".
static HRESULT PerMachine(HRESULT read, const Xe_AString& value, int& flag) {
    // A failed read also sets flag to 0, so callers must check the returned code to tell it from a
    // value that was read but is not "1", such as "2" or an empty one.
    flag = read == 0 && value.Compare("1") == 0 ? 1 : 0;
    return read;
}

HRESULT Xe_Msi::IsPackagePerMachine(const char* path, int& flag) {
    Xe_AString value;
    // value is bound by reference, so PerMachine sees the text PackageProperty fills in, whichever
    // argument is evaluated first.
    return PerMachine(PackageProperty(path, "ALLUSERS", value), value, flag);
}

HRESULT Xe_Msi::IsProductPerMachine(const char* product, int& flag) {
    Xe_AString value;
    return PerMachine(ProductProperty(product, "ALLUSERS", value), value, flag);
}
