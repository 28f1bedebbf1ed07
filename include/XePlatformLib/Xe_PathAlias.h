// Path aliases: "%DESKTOP%report.xml", "%USERAPP%logs/" and the like name local
// folders that are looked up where the script runs. Xe_ExpandPathAlias turns such
// a path into a real one; the folders behind the aliases come from a source, whose
// defaults ask the system, so that a container (or a test) can answer the
// registry, the component path and the rest itself.
#pragma once

#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_WString.h"

class XE_PLATFORM_API Xe_PathAliasSource {
public:
    virtual ~Xe_PathAliasSource();

    // A value of the application's registry key ("ExecPath", "SExecPath"); empty here.
    virtual Xe_WString GetRegistryValue(const Xe_WString& name);
    // The default folder of component modules; empty here.
    virtual Xe_WString GetComponentPath();
    // 1 outside simulation.
    virtual int IsRealMode();
    // A shell special folder by CSIDL; empty when the system has none.
    virtual Xe_WString GetSpecialFolder(int csidl);
    // A value ("Desktop", "Start Menu", "Programs", "Personal") of the user's
    // Explorer "Shell Folders" key; empty when absent or not text.
    virtual Xe_WString GetShellFolderValue(const WCHAR* name);
    // The per-user data folder.
    virtual Xe_WString GetUserAppFolder();
    // The logged-on user's name; empty when it cannot be read.
    virtual Xe_WString GetUserName();
    // The system's version: major, minor and platform id (VER_PLATFORM_*).
    virtual void GetVersion(DWORD& major, DWORD& minor, DWORD& platform);
    virtual int IsWin98();
    virtual int IsAfterVista();
    // Where the roaming data folder lies below the user's profile folder on Vista and
    // later, used when the system names no roaming folder: "AppData/Romaing/" here,
    // the spelling the installations of the platform's own settings expect.
    virtual Xe_WString GetRoamingBelowProfile();
};

// Expansion rounds of one path: an expansion may hold aliases again, and a value
// that holds its own alias would otherwise never end.
constexpr int XE_PATH_ALIAS_ROUNDS = 64;

// The real path of a path with aliases. Each round replaces the first alias at or
// after the text already expanded in front of it; an alias that is not known stands
// for "%KESTROVA%". Joins write "/", and "\" separates as well. A relative result
// (not starting with "/") is put under the "%KESTROVA%" folder.
XE_PLATFORM_API Xe_WString Xe_ExpandPathAlias(const Xe_WString& path, Xe_PathAliasSource& source);
