// The Windows Installer and CE remote-API loaders when neither library is there (none
// ships): every call answers its fixed code.
#include <gtest/gtest.h>

#include "installer/env/Xe_Device.h"
#include "installer/env/Xe_KvpConfiguration.h"
#include "installer/env/Xe_Msi.h"
#include "installer/env/Xe_Rapi.h"
#include "installer/env/Xe_Registry.h"
#include "installer_test_util.h"

using namespace installertest;

namespace {

// With no library to forward to, each wrapper reports failure in its own return type: all ones for
// attributes, 1167 (ERROR_DEVICE_NOT_CONNECTED) from the registry calls, FALSE, a null handle or a
// zero length.
TEST(RemoteApiWithoutLibrary, EveryWrapperFailsAsUnreachable) {
    EXPECT_EQ(0xFFFFFFFFu, XeCeGetFileAttributes(u"\\Windows"));
    HKEY key = nullptr;
    EXPECT_EQ(1167, XeCeRegOpenKeyEx(HKEY_CURRENT_USER, u"Software", 0, 0, &key));
    EXPECT_EQ(1167u, XeRapiGetLastError());
    EXPECT_FALSE(XeRapiIsLoaded());
    EXPECT_FALSE(XeRapiConnect());
    // Read straight after the failed connect, because a later call may overwrite the thread's last
    // error.
    EXPECT_EQ(1167u, GetLastError());
    EXPECT_FALSE(XeRapiDisconnect());
    // Failure is a null handle here, not INVALID_HANDLE_VALUE, so callers have to test for null.
    EXPECT_EQ(nullptr, XeCeCreateFile(u"\\x", GENERIC_READ, 0, nullptr, 3, 0, nullptr));
    EXPECT_FALSE(XeCeCreateProcess(u"\\Windows\\x.exe", u"", nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, nullptr, nullptr));
    WCHAR buffer[MAX_PATH];
    EXPECT_EQ(0u, XeCeGetTempPath(MAX_PATH, buffer));
    EXPECT_EQ(1167, XeCeRegCloseKey(key));

    // The device's registry fails the same way.
    Xe_RegistryCe ce;
    EXPECT_FALSE(ce.Open(HKEY_CURRENT_USER, "Software", KEY_READ));
    EXPECT_FALSE(ce.Create(HKEY_CURRENT_USER, "Software", KEY_ALL_ACCESS));
    EXPECT_EQ(1167u, ce.GetError());
    // Both opens failed, so no key is held and closing succeeds, although XeCeRegCloseKey itself
    // answers 1167.
    EXPECT_TRUE(ce.Close());
}

TEST(RemoteApiWithoutLibrary, TheDeviceTypeComesFromThePcRegistry) {
    char buffer[32] = {};
    // One byte is held back, 31 of 32, so the zeroed last byte still ends the text.
    DWORD size = sizeof buffer - 1;
    // Has to run before the value is written below; a DeviceType already in the user's store would
    // make it succeed.
    EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, XeCeGetDeviceType(buffer, &size));
    Xe_RegistryWin32 pc;
    ASSERT_TRUE(pc.Create(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows CE Services", KEY_ALL_ACCESS));
    ASSERT_TRUE(pc.WriteText("DeviceType", "PocketPC"));
    // The size goes in as capacity and comes back as length, 8 for "PocketPC" without its
    // terminator, so it is set again before each call.
    size = sizeof buffer - 1;
    EXPECT_EQ((DWORD)ERROR_SUCCESS, XeCeGetDeviceType(buffer, &size));
    EXPECT_STREQ("PocketPC", buffer);
    EXPECT_EQ(8u, size);
}

TEST(WindowsInstallerWithoutLibrary, WrappersAnswerTheirFixedCodes) {
    Xe_Msi msi;
    EXPECT_FALSE(Xe_Msi::IsLoaded());
    // 120 is ERROR_CALL_NOT_IMPLEMENTED.
    EXPECT_EQ(120u, Xe_Msi::MsiCloseHandle(1));
    DWORD length = 0;
    EXPECT_EQ(120u, Xe_Msi::MsiGetPropertyA(1, "X", nullptr, &length));
    EXPECT_EQ(120u, Xe_Msi::MsiGetProductInfoA("{P}", "X", nullptr, &length));
    MSIHANDLE h = 0;
    EXPECT_EQ(120u, Xe_Msi::MsiOpenPackageExA("p", 1, &h));
    EXPECT_EQ(120u, Xe_Msi::MsiVerifyPackageA("p"));
    // This one returns an INSTALLSTATE, not an error code: -2 is INSTALLSTATE_INVALIDARG.
    EXPECT_EQ(-2, Xe_Msi::MsiQueryProductStateA("{P}"));
    EXPECT_EQ(1, msi.SetInternalUI(5, nullptr));

    const std::string folder = CaseFolder();
    WriteFile(folder + "/p.msi", "[kestrova-package]\n");
    // The missing file wins over the missing library: the low word is 2, file not found, while the
    // existing package gets 0x78, which is 120.
    EXPECT_EQ((HRESULT)0x80070002, msi.VerifyPackage((folder + "/missing.msi").c_str()));
    EXPECT_EQ((HRESULT)0x800F0078, msi.VerifyPackage((folder + "/p.msi").c_str()));
    // The low word 0xA0 is 160, ERROR_BAD_ARGUMENTS, not the 120 of the neighbouring calls.
    EXPECT_EQ((HRESULT)0x800700A0, msi.IsProductInstalled("{P}"));
    // Filled beforehand so that the empty text afterwards shows the failing call cleared it; the 7
    // in flag serves the same end.
    Xe_AString text = "left";
    EXPECT_EQ((HRESULT)0x800F0078, msi.GetPackageVersion((folder + "/p.msi").c_str(), text));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ((HRESULT)0x800F0078, msi.GetProductVersion("{P}", text));
    int flag = 7;
    EXPECT_EQ((HRESULT)0x800F0078, msi.IsProductPerMachine("{P}", flag));
    EXPECT_EQ(0, flag);
    // A second object tries no second load while the first lives.
    Xe_Msi again;
    EXPECT_FALSE(Xe_Msi::IsLoaded());
}

TEST(RemoteApiWithoutLibrary, TheCeDeviceCannotBeReached) {
    Xe_KvpConfiguration config;
    Xe_DeviceCE device(&config, nullptr);
    EXPECT_STREQ("CE", device.GetName());
    EXPECT_EQ(XE_E_DEVICE_UNREACHABLE, device.Init());
    // The PC side is available even though Init failed.
    EXPECT_STREQ("WIN32", device.GetLocalDevice()->GetName());
    // A bool carries no error, so an unreachable device looks the same as an absent file.
    EXPECT_FALSE(device.FileExists("\\Windows"));
    const std::string folder = CaseFolder();
    WriteFile(folder + "/a", "a");
    EXPECT_EQ(XeDeviceError(1167), device.PutFile((folder + "/a").c_str(), "\\x"));
    // A missing local file is reported as 2, ahead of the 1167 for the device.
    EXPECT_EQ(XeDeviceError(2), device.PutFile((folder + "/none").c_str(), "\\x"));
    Xe_AStrList list;
    EXPECT_EQ(XeDeviceError(1167), device.ListFiles("\\", "*", list));
}

} // namespace
