// Path aliases: the expansion rounds, the joins and the fallbacks of the folders
// behind each alias, over a source that answers what each case sets; the form's
// expansion and its script method.
#include <cstdlib>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <xeport/shlobj.h>
#include <xeport/sysinfo.h>

#include "XePlatformLib/Xe_PathAlias.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_Registry.h"
#include "form_fixtures.h"
#include "recording_host.h"

namespace {

std::string U8(const Xe_WString& s) {
    return RecordingHost::Text(s);
}

// Answers only what a case sets; every folder is unknown otherwise.
class ScriptedSource : public Xe_PathAliasSource {
public:
    std::map<std::u16string, std::u16string> registry;
    std::map<int, std::u16string> folders;
    std::map<std::u16string, std::u16string> shellValues;
    std::u16string component, userApp, user = u"bob";
    int realMode = 1, win98 = 0, afterVista = 1;
    DWORD major = 6, minor = 1;
    int registryReads = 0;
    std::u16string lastRegistryName;

    Xe_WString GetRegistryValue(const Xe_WString& name) override {
        ++registryReads;
        lastRegistryName = (const WCHAR*)name;
        auto it = registry.find(lastRegistryName);
        return it == registry.end() ? Xe_WString() : Xe_WString(it->second.c_str());
    }
    Xe_WString GetComponentPath() override { return Xe_WString(component.c_str()); }
    int IsRealMode() override { return realMode; }
    Xe_WString GetSpecialFolder(int csidl) override {
        auto it = folders.find(csidl);
        return it == folders.end() ? Xe_WString() : Xe_WString(it->second.c_str());
    }
    Xe_WString GetShellFolderValue(const WCHAR* name) override {
        auto it = shellValues.find(name);
        return it == shellValues.end() ? Xe_WString() : Xe_WString(it->second.c_str());
    }
    Xe_WString GetUserAppFolder() override { return Xe_WString(userApp.c_str()); }
    Xe_WString GetUserName() override { return Xe_WString(user.c_str()); }
    void GetVersion(DWORD& ma, DWORD& mi, DWORD& platform) override {
        ma = major;
        mi = minor;
        platform = VER_PLATFORM_WIN32_NT;
    }
    int IsWin98() override { return win98; }
    int IsAfterVista() override { return afterVista; }
};

std::string Expand(const char16_t* path, Xe_PathAliasSource& source) {
    return U8(Xe_ExpandPathAlias(Xe_WString(path), source));
}

// The install folder below the local data folder "/l" of the scripted cases.
const std::string kHome = "/l/Pellmora/Kestrova330U/";

ScriptedSource WithLocalData() {
    ScriptedSource source;
    source.folders[CSIDL_LOCAL_APPDATA] = u"/l";
    return source;
}

} // namespace

TEST(PathAlias, CasesOfTheExpansion) {
    struct Case {
        const char16_t* path;
        std::string expected;
    } cases[] = {
        {u"%ROOT%", "/"},
        {u"/abs/f", "/abs/f"},
        {u"/abs\\f", "/abs\\f"},
        // Case does not matter; the user name lands relative, under the install folder.
        {u"%user%", kHome + "bob/"},
        {u"%UsEr%x", kHome + "bob/x"},
        // A name not in the table stands for the install folder; the text in front stays,
        // joined with "/", and the relative whole goes under the install folder again.
        {u"a%zz%b", kHome + "a/" + kHome.substr(1) + "b"},
        // One percent sign is no alias.
        {u"x%y", kHome + "x%y"},
        {u"%%", kHome},
        // "\" separates like "/": no doubled separators at either join.
        {u"%ROOT%\\x", "/x"},
        // The root dropped to nothing leaves the separator that follows.
        {u"/p\\%ROOT%/q", "/p\\/q"},
        {u"%KESTROVA%f", kHome + "f"},
        {u"%ALIAS%f", kHome + "f"},
        {u"%install%", kHome},
        {u"%Engine%", kHome},
        {u"%PELL%x", "/l/Pellmora/x"},
        {u"%APPDATA%", "/l/"},
        // Without the system folders the Windows layout of the same age stands in.
        {u"%WINDOW%", "/Windows/"},
        {u"%SYSTEM%", "/Windows/System32/"},
        {u"%PROGRAMFILES%a", "/Program Files/a"},
        {u"%PROGRAM FILES%a", "/Program Files/a"},
        {u"%DESKTOP%", "/Users/bob/Desktop/"},
        {u"%STARTMENU%", "/Users/bob/Start Menu/"},
        {u"%PROGRAMS%", "/Users/bob/Start Menu/Programs/"},
        {u"%PERSONAL%d.txt", "/Users/bob/My Documents/d.txt"},
        {u"%APPDATAROM%", "/Users/bob/AppData/Roaming/"},
        // No registry value: the install folder.
        {u"%EXECPATH%run", kHome + "run"},
        // Two aliases in one path, each replaced in its round.
        {u"%ROOT%%USER%", "/bob/"},
    };
    for (const Case& c : cases) {
        ScriptedSource source = WithLocalData();
        EXPECT_EQ(Expand(c.path, source), c.expected) << U8(Xe_WString(c.path));
    }
}

TEST(PathAlias, EachFolderPrefersItsOwnAnswerOverTheFallbacks) {
    ScriptedSource source = WithLocalData();
    source.shellValues[u"Desktop"] = u"/reg/desk";
    source.folders[CSIDL_DESKTOP] = u"/shell/desk";
    EXPECT_EQ(Expand(u"%DESKTOP%a.txt", source), "/reg/desk/a.txt");
    source.shellValues.clear();
    EXPECT_EQ(Expand(u"%DESKTOP%a.txt", source), "/shell/desk/a.txt");

    source.folders[CSIDL_STARTMENU] = u"/sm";
    EXPECT_EQ(Expand(u"%PROGRAMS%", source), "/sm/Programs/");
    source.folders[CSIDL_PROGRAMS] = u"/pr/";
    EXPECT_EQ(Expand(u"%PROGRAMS%", source), "/pr/");

    // A profile folder without the application data folders: joined with "/".
    source.folders[CSIDL_PROFILE] = u"/home/p";
    EXPECT_EQ(Expand(u"%APPDATAROM%", source), "/home/p/AppData/Romaing/");
    source.folders[CSIDL_APPDATA] = u"/roam";
    EXPECT_EQ(Expand(u"%APPDATAROM%", source), "/roam/");

    source.userApp = u"/ua/";
    EXPECT_EQ(Expand(u"%USERAPP%log", source), "/ua/log");
    EXPECT_EQ(Expand(u"%APPDATALOW%log", source), "/ua/log");
    source.component = u"/mods";
    EXPECT_EQ(Expand(u"%COMPONENT%x.so", source), "/mods/x.so");
}

TEST(PathAlias, FallbacksFollowTheSystemsAge) {
    ScriptedSource source;
    source.afterVista = 0;
    source.major = 5;
    source.minor = 0;
    EXPECT_EQ(Expand(u"%WINDOW%", source), "/WinNT/");
    EXPECT_EQ(Expand(u"%DESKTOP%", source), "/Documents And Settings/bob/Desktop/");
    EXPECT_EQ(Expand(u"%APPDATA%", source),
              "/Documents And Settings/bob/Local Settings/Application Data/");
    source.win98 = 1;
    EXPECT_EQ(Expand(u"%SYSTEM%", source), "/WinNT/System/");
    EXPECT_EQ(Expand(u"%PERSONAL%", source), "/WinNT/My Documents/");
}

TEST(PathAlias, TheRunPathComesFromTheRegistryByMode) {
    ScriptedSource source = WithLocalData();
    source.registry[u"ExecPath"] = u"/opt/run";
    source.registry[u"SExecPath"] = u"/opt/sim";
    EXPECT_EQ(Expand(u"%EXECPATH%x", source), "/opt/run/x");
    EXPECT_EQ(source.lastRegistryName, u"ExecPath");
    source.realMode = 0;
    EXPECT_EQ(Expand(u"%EXECPATH%x", source), "/opt/sim/x");
    EXPECT_EQ(source.lastRegistryName, u"SExecPath");
}

TEST(PathAlias, AValueHoldingItsOwnAliasEndsAfterTheRoundLimit) {
    ScriptedSource source = WithLocalData();
    source.registry[u"ExecPath"] = u"%EXECPATH%";
    EXPECT_EQ(Expand(u"%EXECPATH%", source), kHome + "%EXECPATH%/");
    EXPECT_EQ(source.registryReads, XE_PATH_ALIAS_ROUNDS);

    // A value that grows each round stops as well, its length bounded by the rounds.
    source.component = u"%COMPONENT%%COMPONENT%";
    const Xe_WString grown = Xe_ExpandPathAlias(Xe_WString(u"/%COMPONENT%"), source);
    EXPECT_LT(grown.GetLength(), XE_PATH_ALIAS_ROUNDS * 32);
    EXPECT_EQ(grown[0], u'/');
}

TEST(PathAlias, TheSystemSourceReadsTheUsersShellFoldersKey) {
    {
        CRegistry key;
        ASSERT_TRUE(key.CreateKey(
            HKEY_CURRENT_USER,
            u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
            KEY_ALL_ACCESS));
        ASSERT_TRUE(key.SetValue(u"Desktop", u"/d"));
    }
    Xe_PathAliasSource system;
    EXPECT_EQ(Expand(u"%DESKTOP%a.txt", system), "/d/a.txt");
    EXPECT_EQ(Expand(u"%ROOT%", system), "/");
    const char* data = std::getenv("XDG_DATA_HOME");
    ASSERT_TRUE(data && data[0] == '/');
    EXPECT_EQ(Expand(u"x", system), std::string(data) + "/Pellmora/Kestrova330U/x");
    EXPECT_FALSE(system.GetUserName().IsEmpty());
}

namespace {

// A form whose registry values are a table; it records its reports.
class AliasForm : public TestForm {
public:
    AliasForm() : TestForm(u"paths", 0) {}
    std::map<std::u16string, std::u16string> registry;
    Xe_WString GetRegistryValue(const Xe_WString& name) override {
        auto it = registry.find((const WCHAR*)name);
        return it == registry.end() ? Xe_WString() : Xe_WString(it->second.c_str());
    }
};

} // namespace

TEST(PathAlias, TheFormAnswersTheRunPathAndTheComponentFolder) {
    AliasForm form;
    form.registry[u"ExecPath"] = u"/run";
    Xe_PlatformGlobal global;
    global.m_strComponentPath = u"/mods/";
    form.SetPlatformGlobal(&global);
    EXPECT_EQ(U8(form.AliasToRealPath(Xe_WString(u"%EXECPATH%a"))), "/run/a");
    EXPECT_EQ(U8(form.AliasToRealPath(Xe_WString(u"%component%b.so"))), "/mods/b.so");

    Xe_VariantList args;
    args.Add(Xe_Variant(Xe_WString(u"%ROOT%x")));
    Xe_Variant result;
    EXPECT_EQ(form.AliasToRealPath(&args, result), 0);
    EXPECT_EQ(U8(result.ToString()), "/x");
    form.SetPlatformGlobal(nullptr);
}

TEST(PathAlias, TheScriptMethodTakesOneTextThatIsNotEmpty) {
    AliasForm form;
    Xe_VariantList number, empty, two;
    number.Add(Xe_Variant((LONG)5));
    empty.Add(Xe_Variant(Xe_WString(u"")));
    two.Add(Xe_Variant(Xe_WString(u"a")));
    two.Add(Xe_Variant(Xe_WString(u"b")));
    const Xe_VariantList* cases[] = {&number, &empty, &two, nullptr};
    for (const Xe_VariantList* args : cases) {
        Xe_Variant result(Xe_WString(u"kept"));
        EXPECT_EQ(form.AliasToRealPath(args, result), (LONG)0x83b01008);
        EXPECT_EQ(U8(result.ToString()), "kept");
    }
    EXPECT_EQ(form.Reported((LONG)0x83b01008), 4);
    EXPECT_EQ(form.ArgOf((LONG)0x83b01008), "paths");
}
