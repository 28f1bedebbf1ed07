// The loaders over the stand-ins of the two libraries in the system folder: the
// remote API's connection rule and wrappers, the device's registry, and the Windows
// Installer queries.
#include <dlfcn.h>

#include <thread>

#include <gtest/gtest.h>

#include "installer/env/Xe_Device.h"
#include "installer/env/Xe_KvpConfiguration.h"
#include "installer/env/Xe_Msi.h"
#include "installer/env/Xe_Rapi.h"
#include "installer/env/Xe_Registry.h"
#include "installer_test_util.h"
#include "xe_clock_run.h"
#include "xeport/clock.h"
#include "xeport/event.h"
#include "xeport/module.h"
#include "xeport/sysdir.h"
#include "xeport/utf.h"

using namespace installertest;

namespace {

// The system folder of the whole program holds the two stand-ins.
class Doubles : public testing::Environment {
public:
    void SetUp() override {
        folder = CaseFolder();
        std::filesystem::create_symlink(XE_INSTALLER_DOUBLES "/rapi.so", folder + "/rapi.so");
        std::filesystem::create_symlink(XE_INSTALLER_DOUBLES "/msi.so", folder + "/msi.so");
        ASSERT_TRUE(xeport::SetSystemFolder(folder));
    }
    void TearDown() override { xeport::SetSystemFolder(""); }
    std::string folder;
};
// Registered while the program's globals are initialised, before any case runs. googletest takes
// ownership of the object, so nothing here deletes it.
testing::Environment* const g_doubles = testing::AddGlobalTestEnvironment(new Doubles);

void* Control(const char* library, const char* name) {
    void* module = dlopen((std::string(XE_INSTALLER_DOUBLES "/") + library).c_str(), RTLD_NOW);
    return module ? dlsym(module, name) : nullptr;
}

struct RapiDouble {
    RapiDouble() {
        // The casts are unchecked: each signature has to agree with the function that the library
        // exports under that name.
        reset = (void (*)())Control("rapi.so", "XeRapiDoubleReset");
        setRoot = (void (*)(const char*))Control("rapi.so", "XeRapiDoubleSetRoot");
        setMode = (void (*)(int))Control("rapi.so", "XeRapiDoubleSetMode");
        calls = (int (*)(const char*))Control("rapi.so", "XeRapiDoubleCalls");
        setLastError = (void (*)(DWORD))Control("rapi.so", "XeRapiDoubleSetLastError");
    }
    void (*reset)();
    void (*setRoot)(const char*);
    void (*setMode)(int);
    int (*calls)(const char*);
    void (*setLastError)(DWORD);
};

class RemoteApi : public testing::Test {
protected:
    void SetUp() override {
        // Stands for all five pointers: if the library could not be opened, this one is null and
        // the case stops before calling through it.
        ASSERT_NE(nullptr, d.reset);
        d.reset();
        root = CaseFolder();
        d.setRoot(root.c_str());
        // A case begins with no connection left open.
        while (XeRapiDisconnect()) {
        }
        // A second reset, because each connection closed by the loop above was counted as a
        // CeRapiUninit. The cases compare exact numbers and need to start from 0.
        d.reset();
    }
    RapiDouble d;
    std::string root;
};

TEST_F(RemoteApi, NestedConnectsShareOneConnection) {
    ASSERT_TRUE(XeRapiLoad());
    EXPECT_TRUE(XeRapiIsLoaded());
    EXPECT_FALSE(XeRapiDisconnect()); // nothing to leave
    EXPECT_EQ(0, d.calls("CeRapiUninit"));
    ASSERT_TRUE(XeRapiConnect());
    ASSERT_TRUE(XeRapiConnect());
    EXPECT_TRUE(XeRapiDisconnect());
    // The first of two disconnects only lowers the nesting. The library is left when the last one
    // comes.
    EXPECT_EQ(0, d.calls("CeRapiUninit"));
    EXPECT_TRUE(XeRapiDisconnect());
    EXPECT_EQ(1, d.calls("CeRapiInitEx"));
    EXPECT_EQ(1, d.calls("CeRapiUninit"));

    // Each wrapper connects and leaves; a caller's connection spans its calls.
    WriteFile(root + "/Windows/x.txt", "x");
    EXPECT_EQ(0x80u, XeCeGetFileAttributes(u"\\Windows\\x.txt"));
    EXPECT_EQ(0x10u, XeCeGetFileAttributes(u"\\Windows"));
    // One connection for the nested pair above and one for each of the two wrapper calls make 3.
    // The wrapper call below runs inside a connection that is already held and adds none, so the
    // total ends at 4.
    EXPECT_EQ(3, d.calls("CeRapiInitEx"));
    ASSERT_TRUE(XeRapiConnect());
    EXPECT_EQ(0xFFFFFFFFu, XeCeGetFileAttributes(u"\\missing"));
    // Asked before the disconnect, while the connection on which the error arose is still held.
    EXPECT_EQ(2u, XeRapiGetLastError()); // the device's own error
    EXPECT_TRUE(XeRapiDisconnect());
    EXPECT_EQ(4, d.calls("CeRapiInitEx"));
    EXPECT_EQ(4, d.calls("CeRapiUninit"));
}

TEST_F(RemoteApi, ADeviceThatRefusesOrIsSilentFailsTheConnect) {
    d.setMode(1); // refuses
    EXPECT_FALSE(XeRapiConnect());
    // A failed connect still calls CeRapiUninit, so the caller has nothing to leave afterwards.
    EXPECT_EQ(1, d.calls("CeRapiUninit"));
    // The wrapper makes its own attempt to connect, which fails too. It answers with the value for
    // invalid attributes and adds the second CeRapiUninit.
    EXPECT_EQ(0xFFFFFFFFu, XeCeGetFileAttributes(u"\\Windows"));
    EXPECT_EQ(1167u, XeRapiGetLastError());
    EXPECT_EQ(2, d.calls("CeRapiUninit"));

    d.setMode(3); // an event that is none: the failed wait counts as no answer
    EXPECT_FALSE(XeRapiConnect());
    EXPECT_EQ(3, d.calls("CeRapiUninit"));

    d.setMode(2); // never answers: the wait ends after 30 s of the layer's clock
    // With the clock pinned, the 30 seconds pass only when the case moves the clock, so the run
    // does not really wait that long.
    xetest::PinnedClock pinned;
    // The clock is moved only while somebody waits on it. Moved earlier, the step would be over
    // before the connect began its wait, and the wait would never run out.
    const bool connected = xetest::MoveClockWhile<bool>(
        [] { return xeport::ClockWaiterCount() > 0; }, XE_RAPI_CONNECT_WAIT,
        [] { return XeRapiConnect(); }, [] {});
    EXPECT_FALSE(connected);
    EXPECT_EQ(4, d.calls("CeRapiUninit"));
}

TEST_F(RemoteApi, TheDeviceRegistryStoresUtf16AndReplacesKinds) {
    Xe_RegistryCe key;
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, "Software\\Pellmora\\Kestrova3", KEY_READ));
    // The held key keeps the session joined.
    EXPECT_EQ(1, d.calls("CeRapiInitEx"));
    // The key was created with KEY_READ, and yet writing has to work: the access asked for does
    // not limit a key on the device.
    ASSERT_TRUE(key.WriteDword("Value", 5));
    // The device answers no kind without data: a text write replaces the number.
    EXPECT_TRUE(key.WriteText("Value", "abc"));
    char buffer[261];
    // On the way in, size is the room for characters, one less than the buffer so that the
    // terminator fits. On the way out it is the length without the terminator, here 3, so it has
    // to be set again before the next read.
    DWORD size = 260;
    ASSERT_TRUE(key.ReadText("Value", buffer, &size));
    EXPECT_EQ(3u, size);
    EXPECT_STREQ("abc", buffer);
    DWORD number = 0;
    EXPECT_FALSE(key.ReadDword("Value", &number));

    // The bytes 00 00 00 01 are stored with the highest first. ReadDword has to turn them round,
    // or a little-endian machine would read 16777216 instead of 1.
    ASSERT_TRUE(key.SetValue("Big", REG_DWORD_BIG_ENDIAN, "\0\0\0\x01", 4));
    ASSERT_TRUE(key.ReadDword("Big", &number));
    EXPECT_EQ(1u, number);
    // Each word takes 4 bytes with its zero, and the literal adds one more at the end, so sizeof
    // gives 9 and includes the double zero that closes such a list.
    const char list[] = "one\0two\0";
    ASSERT_TRUE(key.SetValue("List", REG_MULTI_SZ, list, sizeof list));
    BYTE* block = nullptr;
    ASSERT_TRUE(key.ReadValue("List", &block, &size));
    EXPECT_EQ(sizeof list, size);
    EXPECT_EQ(0, std::memcmp(block, list, sizeof list));
    // ReadValue allocates the block and passes it to the caller, who must give it back through
    // FreeBlock.
    Xe_Registry::FreeBlock(block);
    EXPECT_FALSE(key.SetValue("Null", REG_SZ, nullptr, 0)); // the device needs data

    Xe_RegistryCe sub;
    ASSERT_TRUE(sub.OpenSub(&key, "", KEY_READ));
    size = 260;
    EXPECT_TRUE(sub.ReadText("Value", buffer, &size));
    EXPECT_TRUE(sub.Close());
    EXPECT_TRUE(key.Close());
    // Each open key holds a session of its own, so the two counts agree only after both keys are
    // closed. They must agree again after the failed Open below, which may not keep the session it
    // joined.
    EXPECT_EQ(d.calls("CeRapiInitEx"), d.calls("CeRapiUninit"));
    EXPECT_FALSE(key.Open(HKEY_CURRENT_USER, "Software\\Missing", KEY_READ));
    EXPECT_EQ(d.calls("CeRapiInitEx"), d.calls("CeRapiUninit"));
}

TEST_F(RemoteApi, ADestroyedKeyLeavesOnlyItsOwnSession) {
    ASSERT_TRUE(XeRapiConnect()); // a device operation holds the connection
    {
        Xe_RegistryCe key;
        ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, "Software\\A", KEY_ALL_ACCESS));
    }
    // The destructor closes the key and leaves its session, but the connection taken at the start
    // of the case still stands, so the library is not left yet.
    EXPECT_EQ(0, d.calls("CeRapiUninit"));
    EXPECT_TRUE(XeRapiDisconnect());
    EXPECT_EQ(1, d.calls("CeRapiUninit"));
}

TEST_F(RemoteApi, TheCeDeviceCurrentReadsItsOwnRegistry) {
    {
        // The inner block closes the key and its session before the configuration reads the value.
        Xe_RegistryCe key;
        ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, "Software\\Pellmora\\Kestrova3", KEY_ALL_ACCESS));
        ASSERT_TRUE(key.WriteText("EXECPATH", "\\Windows\\Kv"));
    }
    Xe_KvpConfiguration c;
    c.SetDeviceType("CE");
    EXPECT_EQ(0, c.GetCurrentRow());
    EXPECT_EQ(1, c.GetDeviceIndex());
    // The stored text is brought into the configuration's form: "\Windows\Kv" becomes
    // "/Windows/Kv/". The install folder below does not follow this value.
    EXPECT_EQ("/Windows/Kv/", std::string(c.GetDefaultExecFolder(99)));
    EXPECT_EQ("/Windows/Kv/Kestrova3", std::string(c.GetProgramPath(99)));
    EXPECT_EQ("/Program Files/Pellmora/Kestrova3/", std::string(c.GetInstallFolder(99)));
}

class WindowsInstaller : public testing::Test {
protected:
    void SetUp() override {
        calls = (int (*)(const char*))Control("msi.so", "XeMsiDoubleCalls");
        open = (int (*)())Control("msi.so", "XeMsiDoubleOpenPackages");
        folder = CaseFolder();
        setenv("XE_MSI_DOUBLE_PRODUCTS", folder.c_str(), 1);
        WriteFile(folder + "/good.msi",
                  "[kestrova-package]\nVersionString=3.3.0.12\nProductName=Kestrova\nALLUSERS=1\n");
        WriteFile(folder + "/bare.msi", "[kestrova-package]\n");
        WriteFile(folder + "/damaged.msi", "MZ not a package\n");
        WriteFile(folder + "/{PRODUCT}", "VersionString=3.2\nALLUSERS=2\n");
    }
    std::string At(const char* name) const { return folder + "/" + name; }
    int (*calls)(const char*) = nullptr;
    int (*open)() = nullptr;
    std::string folder;
};

TEST_F(WindowsInstaller, PackagesAreVerifiedAndRead) {
    Xe_Msi msi;
    ASSERT_TRUE(Xe_Msi::IsLoaded());
    // The fixture does not reset the library's counters, so the case compares with the number
    // found here instead of with 0.
    const int before = calls("MsiVerifyPackageA");
    EXPECT_EQ((HRESULT)0x80070002, msi.VerifyPackage(At("missing.msi").c_str()));
    EXPECT_EQ(before, calls("MsiVerifyPackageA")); // nothing asked of the library
    // A damaged package gives 1, which is not a failure code as an HRESULT. A caller has to
    // compare with 0, because a test for success alone would accept it.
    EXPECT_EQ((HRESULT)1, msi.VerifyPackage(At("damaged.msi").c_str()));
    EXPECT_EQ((HRESULT)0, msi.VerifyPackage(At("good.msi").c_str()));

    Xe_AString text;
    EXPECT_EQ((HRESULT)0, msi.GetPackageVersion(At("good.msi").c_str(), text));
    EXPECT_STREQ("3.3.0.12", text);
    EXPECT_EQ((HRESULT)0, msi.GetPackageProductName(At("good.msi").c_str(), text));
    EXPECT_STREQ("Kestrova", text);
    // A property that is absent is no error: the result is 0 and the text, which still held
    // "Kestrova", is emptied.
    EXPECT_EQ((HRESULT)0, msi.GetPackageVersion(At("bare.msi").c_str(), text));
    EXPECT_TRUE(text.IsEmpty());
    // The library's own error sits in the low 16 bits. 1620 is 0x654, so the whole code is
    // 0x800F0654.
    EXPECT_EQ((HRESULT)(0x800F0000 | 1620), msi.GetPackageVersion(At("damaged.msi").c_str(), text));
    int flag = 0;
    EXPECT_EQ((HRESULT)0, msi.IsPackagePerMachine(At("good.msi").c_str(), flag));
    EXPECT_EQ(1, flag);
    EXPECT_EQ((HRESULT)0, msi.IsPackagePerMachine(At("bare.msi").c_str(), flag));
    EXPECT_EQ(0, flag);
    EXPECT_EQ(0, open()); // every package handle closed
}

TEST_F(WindowsInstaller, InstalledProducts) {
    Xe_Msi msi;
    // Here 0 means installed and 1 means not installed, so the result must not be read as a truth
    // value.
    EXPECT_EQ((HRESULT)0, msi.IsProductInstalled("{PRODUCT}"));
    EXPECT_EQ((HRESULT)1, msi.IsProductInstalled("{OTHER}"));
    Xe_AString text;
    EXPECT_EQ((HRESULT)0, msi.GetProductVersion("{PRODUCT}", text));
    EXPECT_STREQ("3.2", text);
    EXPECT_EQ((HRESULT)(0x800F0000 | 1605), msi.GetProductVersion("{OTHER}", text));
    // Starts at 1 so that the 0 below must have been written by the call.
    int flag = 1;
    EXPECT_EQ((HRESULT)0, msi.IsProductPerMachine("{PRODUCT}", flag));
    EXPECT_EQ(0, flag); // "2" is not "1"
    // SetInternalUI returns the level that was set before. The second call thus answers 3 and also
    // restores the level found at the start.
    const int previous = msi.SetInternalUI(3, nullptr);
    EXPECT_EQ(3, msi.SetInternalUI(previous, nullptr));
}

} // namespace

namespace {

class DeviceCe : public RemoteApi {
protected:
    void SetUp() override {
        RemoteApi::SetUp();
        pcFolder = CaseFolder();
        config = std::make_unique<Xe_KvpConfiguration>();
        config->SetDeviceType("CE");
        device = std::make_unique<Xe_DeviceCE>(config.get(), nullptr);
    }
    std::string Processes() { return ReadFile(root + "/.processes"); }
    std::string pcFolder;
    std::unique_ptr<Xe_KvpConfiguration> config;
    std::unique_ptr<Xe_DeviceCE> device;
};

TEST_F(DeviceCe, InitMakesTheProductFoldersOnTheDevice) {
    EXPECT_STREQ("CE", device->GetName());
    EXPECT_EQ(1, device->GetDeviceIndex());
    EXPECT_EQ(0, device->Init());
    EXPECT_TRUE(std::filesystem::is_directory(root + "/Program Files/Pellmora/Kestrova3/Component"));
    EXPECT_EQ(d.calls("CeRapiInitEx"), d.calls("CeRapiUninit")); // no connection left open
}

TEST_F(DeviceCe, FilesGoBothWays) {
    WriteFile(pcFolder + "/a.txt", "alpha");
    // A device path with backslashes lands below the root folder, so the cases can check the
    // result as an ordinary local file.
    EXPECT_EQ(0, device->PutFile((pcFolder + "/a.txt").c_str(), "\\Windows\\a.txt"));
    EXPECT_EQ("alpha", ReadFile(root + "/Windows/a.txt"));
    EXPECT_TRUE(device->FileExists("\\Windows\\a.txt"));
    EXPECT_EQ(0, device->GetFile("\\Windows\\a.txt", (pcFolder + "/back.txt").c_str()));
    EXPECT_EQ("alpha", ReadFile(pcFolder + "/back.txt"));
    Xe_Buffer data;
    EXPECT_EQ(0, device->ReadFile("\\Windows\\a.txt", data));
    EXPECT_EQ(5, data.GetLength());
    EXPECT_EQ(0, device->WriteFile("\\Windows\\b.txt", data));
    EXPECT_EQ("alpha", ReadFile(root + "/Windows/b.txt"));
    Xe_AStrList list;
    EXPECT_EQ(0, device->ListFiles("\\Windows", "*.txt", list));
    EXPECT_EQ(2, list.Count());
    EXPECT_EQ(0, device->DeleteFiles("\\Windows", "a.*"));
    EXPECT_FALSE(device->FileExists("\\Windows\\a.txt"));
    EXPECT_EQ(0, device->DeleteFile("\\Windows\\b.txt"));
    // Deleting a file that is already gone succeeds, as it does on the PC, while reading a missing
    // one fails with the device's error 2.
    EXPECT_EQ(0, device->DeleteFile("\\Windows\\b.txt"));
    EXPECT_EQ(XeDeviceError(2), device->ReadFile("\\Windows\\none", data));
}

TEST_F(DeviceCe, ProgramsAreStartedOnTheDeviceAndNeverWaitedFor) {
    DWORD code = 5;
    EXPECT_EQ(0, device->Execute("\\Windows\\app.exe", "-x 1", "", 1, &code));
    // The wait asked for is ignored and the code is set from 5 to 0, so a caller cannot learn here
    // how the program ended.
    EXPECT_EQ(0u, code);
    EXPECT_EQ(0, device->RegisterServer("\\Windows\\x.dll", 0, 0));
    EXPECT_EQ(0, device->RegisterServer("\\Windows\\y.dll", 0, 1));
    // Flag 0 puts "/u" before the file to unregister it, and flag 1 passes the file alone. The
    // lines stand in the order of the calls.
    EXPECT_EQ("\\Windows\\app.exe|-x 1\n\\Windows\\regsvrce.exe|/u \\Windows\\x.dll\n"
              "\\Windows\\regsvrce.exe|\\Windows\\y.dll\n",
              Processes());
    EXPECT_FALSE(device->IsModuleInUse("\\Windows\\x.dll"));
    // Succeeds although nothing was ended, unlike the PC device, which reports a failure when no
    // process uses the module.
    EXPECT_EQ(0, device->KillProcesses("\\Windows\\x.dll"));
}

TEST_F(DeviceCe, OnlyCabFilesAreInstalled) {
    WriteFile(pcFolder + "/x.zip", "zip");
    const int created = d.calls("CeCreateFile");
    EXPECT_EQ(XE_E_FAIL, device->InstallCab("a", (pcFolder + "/x.zip").c_str(), "c"));
    // The ending is checked before anything is sent. The check ignores case, so "x.CAB" below is
    // accepted, copied to the device's Temp folder and passed to wceload.exe from there.
    EXPECT_EQ(created, d.calls("CeCreateFile")); // nothing copied
    WriteFile(pcFolder + "/x.CAB", "cab");
    EXPECT_EQ(0, device->InstallCab("a", (pcFolder + "/x.CAB").c_str(), "c"));
    EXPECT_EQ("cab", ReadFile(root + "/Temp/x.CAB"));
    EXPECT_EQ("\\Windows\\wceload.exe|\\Temp\\x.CAB\n", Processes());
}

TEST_F(DeviceCe, ShortcutsTypesAndFolders) {
    EXPECT_EQ(0, device->CreateShortcut("\\Windows\\Start Menu\\Kv", "\\Windows\\app.exe", "-k", "", "", ""));
    // A shortcut on the device is a small text file with the target in quotes and the arguments
    // behind it. The ".lnk" ending is added to the name.
    EXPECT_EQ("\"\\Windows\\app.exe\" -k", ReadFile(root + "/Windows/Start Menu/Kv.lnk"));
    Xe_AString text;
    EXPECT_EQ(0, device->GetDeviceType(text));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(0, device->GetSpecialFolder(0x24, text));
    EXPECT_STREQ("/Windows/", text); // the configuration's record
    EXPECT_EQ(0, device->GetSpecialFolder(0x27, text)); // asked of the device
    EXPECT_EQ(XE_E_FAIL, device->GetSpecialFolder(0x30, text));
    EXPECT_EQ(0, device->GetTempFolder(text));
    // Keeps the device's backslashes, while the folder taken from the configuration above has
    // forward slashes.
    EXPECT_STREQ("\\Temp\\", text);
    // Created for the caller, who owns it and deletes it through the base type.
    Xe_Registry* registry = device->CreateRegistry();
    EXPECT_TRUE(registry->Create(HKEY_CURRENT_USER, "Software\\X", KEY_ALL_ACCESS));
    delete registry;
}

} // namespace
