// The product configuration: rows, device records, path aliases and registry keys,
// on the folders of this system.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "installer/env/Xe_KvpConfiguration.h"
#include "installer/env/Xe_Registry.h"
#include "installer_test_util.h"
#include "xeport/codepage.h"
#include "xeport/sysdir.h"
#include "xeport/utf.h"

using namespace installertest;

namespace {

// Each case starts with an empty registry, writes the values it needs, and then asks a new
// Xe_KvpConfiguration for rows, folders and keys. The expected texts are built from the same
// environment variables and system folder the fixture reads, so the cases do not depend on one
// machine's paths. Values meant for the constructor are written before the object exists, others
// before the setter that selects the row or instance. Device 0 is the PC and 1 the CE device,
// while 99 gives the answer for the device selected at that moment.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Gives the comparisons a std::string, so a failing check prints readable text. Empty strings are
// answered without using the pointer conversion.
std::string S(const Xe_AString& s) { return s.IsEmpty() ? std::string() : std::string((const char*)s); }

class Configuration : public testing::Test {
protected:
    void SetUp() override {
        // Kept for TearDown, because the fixed language set next would otherwise reach later tests
        // in the same process.
        keepLang = Env("LANG");
        setenv("LANG", "en_US.UTF-8", 1);
        // The system locale is read again after LANG changes, and TearDown does the same once it
        // has restored the variable.
        xeport::ReloadSystemLocale();
        // The stores are closed before their files go, so that no open store carries values into
        // the next case. The "-wal" and "-shm" files are SQLite's companions of the database and
        // have to go with it.
        xeport::RegCloseStores();
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(Env("KESTROVA_REGISTRY") + suffix);
        data = Env("XDG_DATA_HOME") + "/";
        config = Env("XDG_CONFIG_HOME") + "/";
        system = xeport::SystemFolder() + "/";
    }
    void TearDown() override {
        if (keepLang.empty()) unsetenv("LANG");
        else setenv("LANG", keepLang.c_str(), 1);
        xeport::ReloadSystemLocale();
    }
    // The object closes over its key for this one write and is gone afterwards. A failed ASSERT
    // leaves this helper, not the case that called it.
    void WriteValue(const char* key, const char* name, const char* text) {
        Xe_RegistryWin32 r;
        ASSERT_TRUE(r.Create(HKEY_CURRENT_USER, key, KEY_ALL_ACCESS));
        ASSERT_TRUE(r.WriteText(name, text));
    }
    // A missing key and a missing value give different marker texts, so a failed comparison shows
    // which of the two was absent.
    std::string ReadValue(const char* key, const char* name) {
        Xe_RegistryWin32 r;
        if (!r.Open(HKEY_CURRENT_USER, key, KEY_READ)) return "<no key>";
        char buffer[512] = {};
        // One byte less than the buffer is offered. The last byte stays zero and ends the text
        // even if the value fills the rest.
        DWORD size = sizeof buffer - 1;
        if (!r.ReadText(name, buffer, &size)) return "<no value>";
        return buffer;
    }
    std::string keepLang, data, config, system;
};

TEST_F(Configuration, ANewObjectAnswersForWin32Version30) {
    Xe_KvpConfiguration c;
    EXPECT_EQ(3, c.GetCurrentRow());
    // The selected device is 0 although the row is 3: the row number runs over the whole product
    // table, the device index over the device records.
    EXPECT_EQ(0, c.GetDeviceIndex());
    EXPECT_EQ("WIN32", S(c.GetDeviceType()));
    EXPECT_EQ("3.0", S(c.GetVersion()));
    EXPECT_EQ("Demo", S(c.GetInstanceName()));
    EXPECT_FALSE(c.IsCEDevice());
    EXPECT_EQ(data + "Pellmora/Kestrova3/", S(c.GetInstallFolder(99)));
    EXPECT_EQ(system + "Kestrova3", S(c.GetProgramPath(99)));
    EXPECT_EQ("Kestrova3", S(c.GetProgramFileName(99)));
    EXPECT_EQ("Software\\Pellmora\\Kestrova3", S(c.GetRegistryRoot(99)));
    EXPECT_EQ("Software\\Pellmora\\Kestrova3\\Settings", S(c.GetSettingsKey(99)));
    EXPECT_EQ("Software\\Pellmora\\Kestrova3\\Demo", S(c.GetInstanceKey(99)));
}

TEST_F(Configuration, ThePcRecordHoldsThisSystemsFolders) {
    Xe_KvpConfiguration c;
    EXPECT_EQ("/", S(c.GetRootFolder(0)));
    EXPECT_EQ(system, S(c.GetWindowsFolder(0)));
    EXPECT_EQ(system, S(c.GetSystemFolder(0)));
    EXPECT_EQ(data, S(c.GetProgramFilesFolder(0)));
    EXPECT_EQ(config, S(c.GetAppDataFolder(0)));
    EXPECT_EQ(data, S(c.GetLocalAppDataFolder(0)));
    EXPECT_EQ(data + "kestrova/", S(c.GetLocalLowFolder(0)));
    EXPECT_EQ(Env("HOME") + "/Desktop/", S(c.GetDesktopFolder(0)));
    EXPECT_EQ(Env("HOME") + "/Documents/", S(c.GetPersonalFolder(0)));
    EXPECT_EQ(data + "applications/", S(c.GetProgramsFolder(0)));
    EXPECT_EQ(data + "applications/", S(c.GetStartMenuFolder(0)));
    // The CE record keeps its defaults.
    EXPECT_EQ("/Windows/", S(c.GetWindowsFolder(1)));
    EXPECT_EQ("/Program Files/", S(c.GetProgramFilesFolder(1)));
    Xe_AString folder;
    // 0x26 asks for the program files folder and must agree with GetProgramFilesFolder. 0x27 has
    // no folder in the PC record, so FALSE is expected.
    EXPECT_TRUE(c.GetSpecialFolder(0, 0x26, folder));
    EXPECT_EQ(data, S(folder));
    EXPECT_FALSE(c.GetSpecialFolder(0, 0x27, folder));
}

TEST_F(Configuration, TheExplorersShellFoldersComeFirst) {
    WriteValue("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Desktop",
               "C:\\Users\\bob\\Desk");
    Xe_KvpConfiguration c;
    // The stored backslashes come back as "/", so "C:\Users\bob\Desk" reads "C:/Users/bob/Desk".
    EXPECT_EQ("C:/Users/bob/Desk", S(c.GetDesktopFolder(0))); // no separator added
    // The key opened: values it lacks take the fallbacks.
    EXPECT_EQ("/Documents And Settings/" + S(c.GetUserName()) + "/Start Menu/",
              S(c.GetStartMenuFolder(0)));
    EXPECT_EQ("/Documents And Settings/" + S(c.GetUserName()) + "/Start Menu/Programs/",
              S(c.GetProgramsFolder(0)));
}

TEST_F(Configuration, DeviceTypesAndVersionsSelectRows) {
    Xe_KvpConfiguration c;
    // The type is matched without regard to case but returned as it was given, here in lower case.
    c.SetDeviceType("simu");
    EXPECT_EQ("simu", S(c.GetDeviceType()));
    EXPECT_TRUE(c.IsSimulator());
    EXPECT_EQ(6, c.GetCurrentRow()); // SIMU 3.0
    // "PDA" is expected to end at the PC's type and row, and the simulator state set just before
    // must be gone.
    c.SetDeviceType("PDA");
    EXPECT_EQ("WIN32", S(c.GetDeviceType()));
    EXPECT_FALSE(c.IsSimulator());
    EXPECT_EQ(3, c.GetCurrentRow());

    c.SetVersion("3.1p");
    EXPECT_EQ("3.1p", S(c.GetVersion()));
    EXPECT_EQ(15, c.GetCurrentRow());
    // The other device's row compares the version exactly and falls back to 3.0.
    EXPECT_EQ(0, c.FindProduct(1));
    c.SetVersion("3.2");
    // Version 3.2 has a row for both devices, 2 for CE and 21 for the PC, so the fallback is not
    // used here.
    EXPECT_EQ(2, c.FindProduct(1));
    EXPECT_EQ(21, c.FindProduct(0));
    // An unknown version does not stay: GetVersion itself must answer "3.0" afterwards, and the
    // row goes back to 3.
    c.SetVersion("9.9");
    EXPECT_EQ("3.0", S(c.GetVersion()));
    EXPECT_EQ(3, c.GetCurrentRow());

    // CE with 3.11 has no row: the current one stays, the device is still a CE type.
    c.SetVersion("3.11");
    EXPECT_EQ(17, c.GetCurrentRow());
    c.SetDeviceType("CE");
    EXPECT_EQ(17, c.GetCurrentRow());
    EXPECT_EQ(0, c.GetDeviceIndex());
    EXPECT_TRUE(c.IsCEDevice());
    EXPECT_TRUE(c.IsCEDevice("pda"));
    EXPECT_FALSE(c.IsCEDevice("win32u"));
    // With an empty argument the expected answer is that of the object's own type, which is CE
    // since the call above.
    EXPECT_TRUE(c.IsCEDevice(""));
}

TEST_F(Configuration, AliasesExpandForTheDevice) {
    Xe_KvpConfiguration c;
    c.SetVersion("3.3");
    // The case stops here if the row is wrong, because the paths in the table below are built on
    // the folders of this row.
    ASSERT_EQ(25, c.GetCurrentRow());
    const std::string install = data + "Pellmora/Kestrova330/";
    // The code is the return value of ExpandAlias. "%abc" has no closing "%", so it gives 0xFFFF
    // and unchanged text, while plain paths give 0 and have their backslashes turned.
    struct Case {
        const char* input;
        std::string output;
        DWORD code;
    } cases[] = {
        {"%install%bin/x.so", install + "bin/x.so", 0x3007},
        {"%INSTALL%bin\\x.dll", install + "bin/x.dll", 0x3007},
        {"%FOO%a", install + "a", 0x300A},
        {"%ALIAS%a", install + "a", 0x300A},
        {"%abc", "%abc", 0xFFFF},
        {"/x", "/x", 0},
        {"C:\\x", "C:/x", 0},
        {"", "", 0},
        {"%ROOT%x", "/x", 0x0001},
        {"%SYSTEM%", system, 0x0003},
        {"%PROGRAM FILES%p", data + "p", 0x0004},
        {"%PELL%", data + "Pellmora/", 0x1005},
        {"%APPDATA%", data, 0x800C},
        {"%APPDATAROM%", config, 0x800B},
        {"%APPDATALOW%", data + "kestrova/", 0x800D},
        {"%USERAPP%Pellmora/", data + "kestrova/Pellmora/", 0x3013},
        {"%USER%", S(c.GetUserName()) + "/", 0x8018},
        {"%USERAPP_KVP%x", "%USERAPP_KVP%x", 0xC021},
        {"%ENGINE%", install, 0x1011},
        {"%COMPONENT%", install + "Component/", 0x3008},
        {"%SETUP%", data + "kestrova/Pellmora/Kestrova330/Setup/WIN32_3.3/", 0x1009},
    };
    for (const Case& k : cases) {
        // The output starts with other text, so an input that should produce a result, even the
        // empty one, cannot pass by leaving it alone.
        Xe_AString out = "before";
        EXPECT_EQ(k.code, c.ExpandAlias(k.input, out, 0)) << k.input;
        EXPECT_EQ(k.output, S(out)) << k.input;
    }
    Xe_AString out = "untouched";
    // A text in braces also returns 0, but unlike a plain path it must leave the output as it was.
    EXPECT_EQ(0u, c.ExpandAlias("{7BA60C95-0000-0000-0000-000000000000}", out, 0));
    EXPECT_EQ("untouched", S(out));
    // The CE device's install folder.
    EXPECT_EQ(0x3007u, c.ExpandAlias("%INSTALL%", out, 1));
    EXPECT_EQ("/Program Files/Pellmora/Kestrova3/", S(out)); // CE has no 3.3: its 3.0 row
}

TEST_F(Configuration, DerivedFoldersOfTheUserFolderVersions) {
    Xe_KvpConfiguration c;
    c.SetVersion("3.3");
    // From this version on, user data lies below the "kestrova/" folder, while the program stays
    // below the data folder itself. The cache and version folders follow the user data.
    const std::string user = data + "kestrova/Pellmora/Kestrova330/";
    EXPECT_EQ(user, S(c.GetUserDataFolder(0)));
    EXPECT_EQ(user + "Cache/", S(c.GetCacheFolder(99)));
    EXPECT_EQ(user + "Ver/", S(c.GetVersionFolder(0)));
    EXPECT_EQ(data + "Pellmora/Kestrova330/Cache/", S(c.GetProductScriptFolder(99)));
    EXPECT_EQ(data + "Pellmora/Kestrova330/", S(c.GetExecFolder(99)));
    EXPECT_EQ(data + "Pellmora/Kestrova330/Kestrova330", S(c.GetProgramPath(99)));
    EXPECT_EQ("Software\\AppDataLow\\SoftWare\\Pellmora\\Kestrova330", S(c.GetRegistryRoot(99)));
    // The older versions: the setup folder lies in the temporary folder.
    c.SetVersion("3.0");
    // TMPDIR is taken without a closing separator and gets one here. The expected setup folder
    // adds another, so "/tmp/" leads to "/tmp//SetupWIN32_3.0/".
    const std::string temp = Env("TMPDIR").empty() ? "/tmp/" : Env("TMPDIR") + "/";
    EXPECT_EQ(temp + "/SetupWIN32_3.0/", S(c.GetSetupFolder(99)));
    EXPECT_EQ(system + "Ver/", S(c.GetVersionFolder(0)));
    EXPECT_EQ(system, S(c.GetEngineFolder(0)));
}

TEST_F(Configuration, SettersOverrideFolders) {
    Xe_KvpConfiguration c;
    // The alias text is expanded against the row's program location: the system folder already
    // ends with "/", and "/Tools/" follows it.
    c.SetAlias("%ALIAS%Tools");
    // The row's program location is %SYSTEM%; the doubled separator is kept.
    EXPECT_EQ(system + "/Tools/", S(c.GetExecFolder(99)));
    c.SetAlias("/opt/alias");
    EXPECT_EQ("/opt/alias/", S(c.GetAliasFolder(99)));

    // Alias names are found in lower case too, and the closing backslash becomes the one separator
    // at the end. "/c" below has none and gets one.
    c.SetComponentPath("%component%Sub\\");
    EXPECT_EQ(data + "Pellmora/Kestrova3/Component/Sub/", S(c.GetComponentFolder(99)));
    c.SetComponentPath("/c");
    EXPECT_EQ("/c/", S(c.GetComponentFolder(99)));

    c.SetExecPath("/opt/x");
    // The ending ".exe" is dropped in either case of letters, and the name is joined to the path
    // set above. Other dots belong to the name and stay.
    c.SetProgramName("KvRododer331.exe");
    EXPECT_EQ("/opt/x/KvRododer331", S(c.GetProgramPath(99)));
    c.SetProgramName("Other.EXE");
    EXPECT_EQ("Other", S(c.GetProgramName(99)));
    c.SetProgramName("name.with.dots");
    EXPECT_EQ("name.with.dots", S(c.GetProgramName(99)));
}

TEST_F(Configuration, AStoredComponentAliasIsResolvedAndWrittenBack) {
    WriteValue("Software\\Pellmora\\Kestrova3\\Settings", "ComponentPath", "%COMPONENT%Sub\\");
    WriteValue("Software\\Pellmora\\Kestrova3\\Settings", "CacheDir", "/cache/dir");
    WriteValue("Software\\Pellmora\\Kestrova3", "EXECPATH", "/exec\\path");
    Xe_KvpConfiguration c;
    // The constructor selects row 3 but does not load its registry values. SetVersion does, even
    // though the version is the one already selected.
    EXPECT_FALSE(c.IsRowLoaded(3));
    c.SetVersion("3.0");
    ASSERT_TRUE(c.IsRowLoaded(3));
    const std::string resolved = data + "Pellmora/Kestrova3/Component/Sub/";
    EXPECT_EQ(resolved, S(c.GetRowComponentPath(3)));
    // Read from the registry, not from the object, to show that the expanded path replaced the
    // stored alias.
    EXPECT_EQ(resolved, ReadValue("Software\\Pellmora\\Kestrova3\\Settings", "ComponentPath"));
    EXPECT_EQ(resolved, S(c.GetComponentFolder(99)));
    EXPECT_EQ("/cache/dir/", S(c.GetCacheFolder(99)));
    EXPECT_EQ("/exec/path/", S(c.GetDefaultExecFolder(99)));
    // The simulator reads its own program location.
    WriteValue("Software\\Pellmora\\Kestrova3", "SEXECPATH", "/sim");
    // The value was written after the object was built, so selecting the simulator has to read the
    // registry at this point.
    c.SetDeviceType("SIM");
    EXPECT_EQ(5, c.GetCurrentRow());
    EXPECT_EQ("/sim/", S(c.GetDefaultExecFolder(99)));
}

TEST_F(Configuration, InstanceSettingsFollowTheInstanceName) {
    WriteValue("Software\\Pellmora\\Kestrova3\\site_app1", "EXECPATH", "/instance/");
    // The alias stands inside the text here, not at its start. The whole value is expected to be
    // replaced, so the leading "x" does not survive.
    WriteValue("Software\\Pellmora\\Kestrova3\\site_app1", "ComponentPath", "x%component%");
    WriteValue("Software\\Pellmora\\Kestrova3\\site_app1", "CacheDir", "/instance-cache");
    Xe_KvpConfiguration c;
    c.SetInstanceName("site_app1");
    EXPECT_EQ("Software\\Pellmora\\Kestrova3\\site_app1", S(c.GetInstanceKey(99)));
    EXPECT_EQ("/instance/", S(c.GetExecFolder(99)));
    EXPECT_EQ("/instance-cache/", S(c.GetCacheFolder(99)));
    // A component path naming its alias becomes the row's, as stored, written back.
    EXPECT_EQ("%INSTALL%Component/",
              ReadValue("Software\\Pellmora\\Kestrova3\\site_app1", "ComponentPath"));
    EXPECT_EQ(data + "Pellmora/Kestrova3/Component/", S(c.GetComponentFolder(99)));
    // Without an instance name the key is the product's root, with no separator left at the end.
    c.SetInstanceName("");
    EXPECT_EQ("Software\\Pellmora\\Kestrova3", S(c.GetInstanceKey(99)));
}

TEST_F(Configuration, AnAliasNamingItselfStops) {
    Xe_KvpConfiguration c;
    // The path names itself, so expanding it without a limit would never end. The length is
    // checked against a bound, since what counts is that the call returns and the text stays
    // short.
    c.SetExecPath("%EXECPATH%x");
    const Xe_AString folder = c.GetExecFolder(99);
    EXPECT_LT(folder.GetLength(), 200);
    Xe_AString out;
    EXPECT_EQ(0x3010u, c.ExpandAlias("%EXECPATH%y", out, 99));
    EXPECT_LT(out.GetLength(), 200);
    // The same through the registry's program location.
    WriteValue("Software\\Pellmora\\Kestrova3", "EXECPATH", "%EXECPATH%");
    // A second object is needed because the first still has the path from its setter. This one
    // takes the self-naming text from the registry when SetVersion loads the row.
    Xe_KvpConfiguration d;
    d.SetVersion("3.0");
    EXPECT_LT(d.GetProgramPath(99).GetLength(), 2000);
}

} // namespace
