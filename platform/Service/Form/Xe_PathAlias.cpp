// Path aliases and the system's answers behind them.
#include "XePlatformLib/Xe_PathAlias.h"

#include <xeport/shlobj.h>
#include <xeport/sysinfo.h>

#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XePlatformLib/Xe_Registry.h"
#include "XePlatformLib/Xe_SystemHelpers.h"

namespace {

// SHGetSpecialFolderPathW takes no buffer size and expects room for MAX_PATH characters, 260 with
// the terminator, so a smaller value would let it write past the buffer.
constexpr int kMaxPath = 260;
constexpr int kMaxUserName = 1024;

// Each value needs a case in FolderOf; several names in kAliases may lead to the same value.
enum class Alias {
    Root,
    Window,
    System,
    ProgramFiles,
    Pell,
    Kestrova,
    ExecPath,
    Component,
    AppDataRoaming,
    AppData,
    UserApp,
    Desktop,
    StartMenu,
    Programs,
    Personal,
    User,
};

struct AliasRow {
    // The name carries both percent signs, because ExpandRounds cuts the alias out of the path
    // together with them.
    const WCHAR* name;
    Alias alias;
};

// Searched in this order; names sharing a meaning expand alike.
constexpr AliasRow kAliases[] = {
    {u"%ROOT%", Alias::Root},
    {u"%WINDOW%", Alias::Window},
    {u"%SYSTEM%", Alias::System},
    {u"%PROGRAMFILES%", Alias::ProgramFiles},
    {u"%PROGRAM FILES%", Alias::ProgramFiles},
    {u"%PELL%", Alias::Pell},
    {u"%KESTROVA%", Alias::Kestrova},
    {u"%ALIAS%", Alias::Kestrova},
    {u"%INSTALL%", Alias::Kestrova},
    {u"%ENGINE%", Alias::Kestrova},
    {u"%EXECPATH%", Alias::ExecPath},
    {u"%COMPONENT%", Alias::Component},
    {u"%APPDATAROM%", Alias::AppDataRoaming},
    {u"%APPDATA%", Alias::AppData},
    {u"%APPDATALOW%", Alias::UserApp},
    {u"%USERAPP%", Alias::UserApp},
    {u"%DESKTOP%", Alias::Desktop},
    {u"%STARTMENU%", Alias::StartMenu},
    {u"%PROGRAMS%", Alias::Programs},
    {u"%PERSONAL%", Alias::Personal},
    {u"%USER%", Alias::User},
};

bool IsSeparator(WCHAR c) {
    return c == u'/' || c == u'\\';
}

bool EndsWithSeparator(const Xe_WString& text) {
    const int n = text.GetLength();
    // The length test comes first, so an empty string is never indexed at -1.
    return n > 0 && IsSeparator(text[n - 1]);
}

// A folder and a name below it.
Xe_WString Below(const Xe_WString& folder, const WCHAR* name) {
    Xe_WString path = folder;
    if (!EndsWithSeparator(path)) path += u"/";
    path += name;
    return path;
}

// Where the system keeps no folder of that kind, the folder a Windows installation
// of that age would have, written with aliases.
Xe_WString ByAge(Xe_PathAliasSource& source, const WCHAR* vista, const WCHAR* win9x,
                 const WCHAR* older) {
    // The order of the tests decides: a system that is neither after Vista nor Win98 gets the
    // third text, the one with "Documents And Settings".
    if (source.IsAfterVista()) return Xe_WString(vista);
    if (source.IsWin98()) return Xe_WString(win9x);
    return Xe_WString(older);
}

// A shell folder from the user's Explorer key, else the special folder, else the
// fallback.
Xe_WString ShellFolder(Xe_PathAliasSource& source, const WCHAR* value, int csidl,
                       const Xe_WString& fallback) {
    // An empty string means "no answer" at each stage. The fallback was already built by the
    // caller, even when an earlier stage answers.
    Xe_WString folder = source.GetShellFolderValue(value);
    if (folder.IsEmpty()) folder = source.GetSpecialFolder(csidl);
    if (folder.IsEmpty()) folder = fallback;
    return folder;
}

// Takes one step only: the result may itself hold aliases, which later rounds of ExpandRounds
// resolve. Most cases ask the system first and return a text with aliases when the answer is
// empty.
Xe_WString FolderOf(Alias alias, Xe_PathAliasSource& source) {
    Xe_WString folder;
    switch (alias) {
    case Alias::Root:
        // One tree, one root.
        return Xe_WString(u"/");
    case Alias::Window: {
        folder = source.GetSpecialFolder(CSIDL_WINDOWS);
        if (!folder.IsEmpty()) return folder;
        // The zeros matter, because GetVersion leaves its arguments untouched on failure; platform
        // then differs from VER_PLATFORM_WIN32_NT and the folder becomes "%ROOT%Windows/".
        DWORD major = 0, minor = 0, platform = 0;
        source.GetVersion(major, minor, platform);
        // Version 5.0 is Windows 2000, whose default system folder was still WinNT; 5.1 and later
        // use Windows.
        if (platform == VER_PLATFORM_WIN32_NT && major == 5 && minor == 0)
            return Xe_WString(u"%ROOT%WinNT/");
        return Xe_WString(u"%ROOT%Windows/");
    }
    case Alias::System:
        folder = source.GetSpecialFolder(CSIDL_SYSTEM);
        if (!folder.IsEmpty()) return folder;
        return Xe_WString(source.IsWin98() ? u"%WINDOW%System/" : u"%WINDOW%System32/");
    case Alias::ProgramFiles:
        folder = source.GetSpecialFolder(CSIDL_PROGRAM_FILES);
        return folder.IsEmpty() ? Xe_WString(u"%ROOT%Program Files/") : folder;
    case Alias::Pell:
        // Part of a chain: "%KESTROVA%" becomes "%PELL%Kestrova330U/", then
        // "%APPDATA%Pellmora/Kestrova330U/", and a third round puts in the application data
        // folder. The round limit has to leave room for such chains.
        return Xe_WString(u"%APPDATA%Pellmora/");
    case Alias::Kestrova:
        return Xe_WString(u"%PELL%Kestrova330U/");
    case Alias::ExecPath:
        // The name of the registry value depends on the mode, so the two modes can run from
        // different folders. Without a value the alias falls back on %KESTROVA%.
        folder =
            source.GetRegistryValue(Xe_WString(source.IsRealMode() ? u"ExecPath" : u"SExecPath"));
        return folder.IsEmpty() ? Xe_WString(u"%KESTROVA%") : folder;
    case Alias::Component:
        return source.GetComponentPath();
    case Alias::AppDataRoaming:
        folder = source.GetSpecialFolder(CSIDL_APPDATA);
        if (!folder.IsEmpty()) return folder;
        folder = source.GetSpecialFolder(CSIDL_PROFILE);
        if (!folder.IsEmpty()) {
            const Xe_WString below = source.IsAfterVista() ? source.GetRoamingBelowProfile()
                                                           : Xe_WString(u"Application Data/");
            return Below(folder, below);
        }
        return ByAge(source, u"%ROOT%Users%USER%AppData/Roaming/", u"%WINDOW%Application Data/",
                     u"%ROOT%Documents And Settings%USER%Application Data/");
    case Alias::AppData:
        folder = source.GetSpecialFolder(CSIDL_LOCAL_APPDATA);
        if (!folder.IsEmpty()) return folder;
        folder = source.GetSpecialFolder(CSIDL_PROFILE);
        // With a known profile the folder is built below it, so neither %ROOT% nor %USER% is
        // needed; ByAge serves just the case where the profile is missing too.
        if (!folder.IsEmpty())
            return Below(folder, source.IsAfterVista() ? u"AppData/Local/"
                                                       : u"Local Settings/Application Data/");
        return ByAge(source, u"%ROOT%Users%USER%AppData/Local/",
                     u"%WINDOW%Local Settings/Application Data/",
                     u"%ROOT%Documents And Settings%USER%Local Settings/Application Data/");
    case Alias::UserApp:
        return source.GetUserAppFolder();
    case Alias::Desktop:
        return ShellFolder(source, u"Desktop", CSIDL_DESKTOP,
                           ByAge(source, u"%ROOT%Users%USER%Desktop", u"%WINDOW%Desktop/",
                                 u"%ROOT%Documents And Settings%USER%Desktop/"));
    case Alias::StartMenu:
        return ShellFolder(source, u"Start Menu", CSIDL_STARTMENU,
                           ByAge(source, u"%ROOT%Users%USER%Start Menu/", u"%WINDOW%Start Menu/",
                                 u"%ROOT%Documents And Settings%USER%Start Menu/"));
    case Alias::Programs:
        return ShellFolder(source, u"Programs", CSIDL_PROGRAMS, Xe_WString(u"%STARTMENU%Programs"));
    case Alias::Personal:
        return ShellFolder(source, u"Personal", CSIDL_PERSONAL,
                           ByAge(source, u"%ROOT%Users%USER%My Documents/",
                                 u"%WINDOW%My Documents/",
                                 u"%ROOT%Documents And Settings%USER%My Documents/"));
    case Alias::User:
        return source.GetUserName();
    }
    // Every enumerator above returns by itself, so this is reached only with a value outside the
    // enum and gives an empty string.
    return folder;
}

// Looks a written alias up without regard to case. A name missing from the table, even a bare
// "%%", counts as %KESTROVA% instead of staying in the text.
Xe_WString FolderOf(const Xe_WString& alias, Xe_PathAliasSource& source) {
    for (const AliasRow& row : kAliases)
        if (alias.CompareNoCase(row.name) == 0) return FolderOf(row.alias, source);
    return FolderOf(Alias::Kestrova, source);
}

// The aliases of a path replaced, round by round, without the final placing of a
// relative path.
Xe_WString ExpandRounds(const Xe_WString& path, Xe_PathAliasSource& source) {
    Xe_WString text = path;
    int from = 0;
    // The limit ends expansions that would feed themselves, such as an ExecPath value that
    // contains %EXECPATH%. Aliases still left when it is reached stay in the text as written.
    for (int round = 0; round < XE_PATH_ALIAS_ROUNDS; ++round) {
        const int open = text.Find(u'%', from);
        if (open < 0) break;
        const int close = text.Find(u'%', open + 1);
        // A percent sign without a partner is plain text, so "50%" comes back unchanged.
        if (close < 0) break;
        Xe_WString prefix = text.Left(open);
        const Xe_WString alias = text.Mid(open, close - open + 1);
        Xe_WString rest = text.Mid(close + 1);
        Xe_WString folder = FolderOf(alias, source);

        if (!prefix.IsEmpty()) {
            // An alias inside a path starts a new folder level: in "/Users%USER%Desktop" the
            // prefix becomes "/Users/", and with the user name "kim" the text ends up as
            // "/Users/kim/Desktop".
            if (!EndsWithSeparator(prefix)) prefix += u"/";
            if (!folder.IsEmpty() && IsSeparator(folder[0])) folder = folder.Mid(1);
        }
        // Tested after the cut above, which can empty the folder: in "a%ROOT%b" the "/" of the
        // root is dropped, the prefix "a/" already has its separator, and the result is "a/b".
        if (!folder.IsEmpty()) {
            // Some folders come without a final separator, for instance "%STARTMENU%Programs" or a
            // user name; the rest would otherwise run into the last name.
            if (!EndsWithSeparator(folder)) folder += u"/";
            if (!rest.IsEmpty() && IsSeparator(rest[0])) rest = rest.Mid(1);
        }
        // The search resumes where the folder was put in, not behind it, so aliases within the
        // folder are expanded next. The prefix holds no percent sign and need not be searched
        // again.
        from = prefix.GetLength();
        text = prefix;
        text += folder;
        text += rest;
    }
    return text;
}

} // namespace

Xe_PathAliasSource::~Xe_PathAliasSource() {}

Xe_WString Xe_PathAliasSource::GetRegistryValue(const Xe_WString&) {
    // This source knows no such settings, so %EXECPATH% resolves through %KESTROVA% with it.
    return Xe_WString();
}

Xe_WString Xe_PathAliasSource::GetComponentPath() {
    // An empty answer makes the alias vanish: "%COMPONENT%x.dll" becomes "x.dll", which
    // Xe_ExpandPathAlias then places below %KESTROVA%.
    return Xe_WString();
}

int Xe_PathAliasSource::IsRealMode() {
    // The leading :: picks the global function; without it the method would call itself without
    // end. The same goes for IsWin98 and IsAfterVista.
    return ::IsRealMode();
}

Xe_WString Xe_PathAliasSource::GetSpecialFolder(int csidl) {
    WCHAR buffer[kMaxPath] = {};
    // FALSE asks for the path without creating the folder. A failure gives the empty string that
    // FolderOf takes as the sign to fall back.
    if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE)) return Xe_WString();
    return Xe_WString(buffer);
}

Xe_WString Xe_PathAliasSource::GetShellFolderValue(const WCHAR* name) {
    CRegistry key;
    Xe_WString value;
    // If the key cannot be opened, value stays empty and ShellFolder goes on to the special
    // folder.
    if (key.OpenKey(HKEY_CURRENT_USER,
                    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                    KEY_READ))
        key.GetValue(name, value);
    return value;
}

Xe_WString Xe_PathAliasSource::GetUserAppFolder() {
    return Xe_WString(Xe_GetUserApp());
}

Xe_WString Xe_PathAliasSource::GetUserName() {
    WCHAR buffer[kMaxUserName + 1] = {};
    // The size is counted in characters and includes the terminator, hence the one extra element.
    DWORD size = kMaxUserName + 1;
    if (!::GetUserNameW(buffer, &size)) return Xe_WString();
    return Xe_WString(buffer);
}

void Xe_PathAliasSource::GetVersion(DWORD& major, DWORD& minor, DWORD& platform) {
    OSVERSIONINFOW info{};
    // GetVersionExW needs the structure size filled in beforehand and fails without it.
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExW(&info)) return;
    major = info.dwMajorVersion;
    minor = info.dwMinorVersion;
    platform = info.dwPlatformId;
}

int Xe_PathAliasSource::IsWin98() {
    return ::IsWin98();
}

int Xe_PathAliasSource::IsAfterVista() {
    return ::IsAfterVista();
}

Xe_WString Xe_PathAliasSource::GetRoamingBelowProfile() {
    return Xe_WString(u"AppData/Romaing/");
}

Xe_WString Xe_ExpandPathAlias(const Xe_WString& path, Xe_PathAliasSource& source) {
    Xe_WString real = ExpandRounds(path, source);
    // Only a leading "/" makes a path absolute. Anything else, an empty path included, is placed
    // below the expanded %KESTROVA%.
    if (real.IsEmpty() || real[0] != u'/') {
        Xe_WString home = ExpandRounds(Xe_WString(u"%KESTROVA%"), source);
        // No separator is needed here, because the %KESTROVA% folder ends in one: "log/a.txt"
        // becomes ".../Kestrova330U/log/a.txt".
        home += real;
        real = home;
    }
    return real;
}
