// Paths in host settings and resource documents may start with a macro naming a
// base folder ("%COMPONENT%/img/main.ico", "%USERAPP%logs/"). The hosts resolve
// them against a set of base folders by one rule:
// - "\" separates as "/" does, and every "\" becomes "/";
// - a leading "%...%" is the macro, compared without regard to case once blanks
//   are taken out: "%SYSTEM%", "%PROGRAMFILES%", "%PELL%" (the maker folder),
//   "%WINDOW%", "%ALIAS%" and "%KESTROVA%" (the application folder),
//   "%COMPONENT%", "%USERAPP%" (Xe_GetUserApp); any other, and a "%" without its
//   closing one (whose whole text then is the rest), stands for the maker folder;
// - after a macro one leading "/" of the rest is dropped;
// - a relative rest (not starting with "/") is joined to the macro's base folder
//   (the application folder without a macro) with one "/" between; an absolute one
//   is the result as it stands.
#pragma once

#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_WString.h"

// The base folders, each ending in "/" but the application folder; an empty one
// joins nothing (the rest is the result).
struct Xe_PathMacroBases {
    Xe_WString strProgramFiles;
    Xe_WString strMaker;       // the local application data folder + "Pellmora/"
    Xe_WString strApplication; // the maker folder + "Kestrova330U"
    Xe_WString strWindows;
    Xe_WString strSystem;
    Xe_WString strComponent;   // the host's "ComponentPath" setting
};

// Every base folder of this system but the component folder, which is the host's:
// the shell's folders, or when the shell cannot tell: the folder above the
// program's for the Program Files folder, the temporary folder for the local
// application data folder, the Windows folder + "System32/" for the system folder.
XE_PLATFORM_API void XeGetPathMacroFolders(Xe_PathMacroBases& bases);

// Resolves the path in place by the rule above; an empty path stays empty.
XE_PLATFORM_API void XeResolvePathMacro(Xe_WString& path, const Xe_PathMacroBases& bases);
