// The Windows Installer library bound at run time ("msi.dll", here "msi.so" in the
// system folder, which is the program folder unless xeport::SetSystemFolder sets
// another): one object stands for a use of it. The first object alive loads the
// library and binds every name of the table; the library stays loaded. Without the
// library or an entry, each wrapper answers its fixed code without a call.
#pragma once

#include "XeBaseLib/Xe_AString.h"
#include "xeport/windef.h"

typedef DWORD MSIHANDLE;
typedef int INSTALLSTATE;
typedef int INSTALLUILEVEL;

#define XE_INSTALLSTATE_INVALIDARG (-2)
#define XE_INSTALLSTATE_DEFAULT 5
#define XE_ERROR_CALL_NOT_IMPLEMENTED 120L
#define XE_ERROR_MORE_DATA 234L
#define XE_ERROR_INSTALL_PACKAGE_INVALID 1620L
#define XE_MSIOPENPACKAGEFLAGS_IGNOREMACHINESTATE 1

// The names bound, in order.
extern const char* const g_XeMsiEntryNames[19];

class Xe_Msi {
public:
    Xe_Msi();
    Xe_Msi(const Xe_Msi&) = delete;
    Xe_Msi& operator=(const Xe_Msi&) = delete;
    virtual ~Xe_Msi();

    // The bound entries, or their fixed answers: 120 (ERROR_CALL_NOT_IMPLEMENTED),
    // -2 (INSTALLSTATE_INVALIDARG) for the product state, 1 for the interface level.
    static UINT MsiCloseHandle(MSIHANDLE handle);
    static UINT MsiGetProductInfoA(const char* product, const char* property, char* buffer,
                                   DWORD* length);
    static UINT MsiGetPropertyA(MSIHANDLE package, const char* name, char* buffer, DWORD* length);
    static UINT MsiOpenPackageExA(const char* path, DWORD options, MSIHANDLE* package);
    static INSTALLSTATE MsiQueryProductStateA(const char* product);
    static UINT MsiVerifyPackageA(const char* path);
    static INSTALLUILEVEL MsiSetInternalUI(INSTALLUILEVEL level, HWND* window);

    // 0 valid, 1 damaged (ERROR_INSTALL_PACKAGE_INVALID), 0x80070002 for a missing
    // file, else the error ORed with 0x800F0000.
    HRESULT VerifyPackage(const char* path);
    // 0 installed, 1 not installed, 0x800700A0 when the state cannot be asked.
    HRESULT IsProductInstalled(const char* product);
    HRESULT GetPackageVersion(const char* path, Xe_AString& text);
    HRESULT GetPackageProductName(const char* path, Xe_AString& text);
    HRESULT GetProductVersion(const char* product, Xe_AString& text);
    INSTALLUILEVEL SetInternalUI(INSTALLUILEVEL level, HWND* window);
    HRESULT IsPackagePerMachine(const char* path, int& flag);
    HRESULT IsProductPerMachine(const char* product, int& flag);

    // Whether the library is loaded (for tests and reports).
    static bool IsLoaded();

private:
    static HRESULT PackageProperty(const char* path, const char* name, Xe_AString& text);
    static HRESULT ProductProperty(const char* product, const char* name, Xe_AString& text);
};
