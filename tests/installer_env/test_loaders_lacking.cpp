// The remote API over a library that lacks one entry: that wrapper alone fails, and
// the error it leaves is answered without asking the device.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include "installer/env/Xe_Rapi.h"
#include "installer_test_util.h"
#include "xeport/sysdir.h"

using namespace installertest;

namespace {

TEST(RemoteApiLackingAnEntry, TheMissingEntryFailsItsWrapperAlone) {
    const std::string folder = CaseFolder();
    std::filesystem::create_symlink(XE_INSTALLER_DOUBLES_LACKING "/rapi.so", folder + "/rapi.so");
    ASSERT_TRUE(xeport::SetSystemFolder(folder));
    void* module = dlopen(XE_INSTALLER_DOUBLES_LACKING "/rapi.so", RTLD_NOW);
    ASSERT_NE(nullptr, module);
    auto calls = (int (*)(const char*))dlsym(module, "XeRapiDoubleCalls");
    auto setRoot = (void (*)(const char*))dlsym(module, "XeRapiDoubleSetRoot");
    setRoot(CaseFolder().c_str());

    WCHAR link[] = u"\\x.lnk", target[] = u"\"\\Windows\\x.exe\"";
    EXPECT_EQ(0u, XeCeSHCreateShortcut(link, target));
    EXPECT_EQ(1u, XeRapiGetLastError());
    EXPECT_EQ(0, calls("CeGetLastError")); // the device was not asked
    EXPECT_EQ(1, calls("CeRapiInitEx"));
    EXPECT_EQ(1, calls("CeRapiUninit"));
    // The next wrapper that reaches its entry clears the stored error.
    EXPECT_EQ(0x10u, XeCeGetFileAttributes(u"\\"));
    EXPECT_EQ(0u, XeRapiGetLastError());
    EXPECT_EQ(1, calls("CeGetLastError"));
    xeport::SetSystemFolder("");
}

} // namespace
