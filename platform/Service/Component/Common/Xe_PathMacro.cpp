// Path macros of the hosts' settings and resource documents.
#include "XePlatformLib/Xe_PathMacro.h"

#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XePlatformLib/Xe_SystemHelpers.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "xeport/shlobj.h"
#include "xeport/sysdir.h"

namespace {

// Turns a settings path that may begin with a %NAME% macro into a full path written with "/".
// XeGetPathMacroFolders fills the base folders from the system, with fallbacks where a lookup
// gives nothing, and XeResolvePathMacro later puts the rest of the path behind the base that the
// macro names. The bases must be filled first, since resolving reads them as they stand.
// strApplication is built without a trailing "/", so the join adds one where it is needed.
constexpr int kMaxPath = 260;

// A folder text with its trailing "/".
Xe_WString Folder(const Xe_WString& text) {
    Xe_WString f = text;
    if (!f.IsEmpty() && f[f.GetLength() - 1] != u'/') f += u"/";
    return f;
}

Xe_WString Special(int csidl, const Xe_WString& fallback) {
    Xe_WString path;
    if (Xe_GetSpacialFolderPath(csidl, path) && !path.IsEmpty()) return Folder(path);
    return Folder(fallback);
}

Xe_WString TempFolder() {
    // The buffer starts zeroed, so a call that writes nothing gives an empty text, which Folder
    // leaves empty instead of turning it into "/".
    WCHAR buffer[kMaxPath] = {};
    GetTempPathW(kMaxPath, buffer);
    return Folder(Xe_WString(buffer));
}

Xe_WString WindowsFolder() {
    WCHAR buffer[kMaxPath] = {};
    GetWindowsDirectoryW(buffer, kMaxPath);
    return Folder(Xe_WString(buffer));
}

// The folder above a folder ("/a/b/" gives "/a/"); "/" stays.
Xe_WString Parent(const Xe_WString& folder) {
    int end = folder.GetLength() - 1;
    while (end > 0 && folder[end] == u'/') --end;
    while (end > 0 && folder[end] != u'/') --end;
    return end > 0 ? folder.Left(end + 1) : Xe_WString(u"/");
}

// Names are compared without regard to case, and an unknown macro gets strMaker. The result may
// refer to userApp, so the caller's string must outlive it.
const Xe_WString& BaseOf(const Xe_WString& macro, const Xe_PathMacroBases& b, Xe_WString& userApp) {
    struct Row {
        const WCHAR* name;
        const Xe_WString Xe_PathMacroBases::*base;
    };
    static const Row kRows[] = {
        {u"%SYSTEM%", &Xe_PathMacroBases::strSystem},
        {u"%PROGRAMFILES%", &Xe_PathMacroBases::strProgramFiles},
        {u"%PELL%", &Xe_PathMacroBases::strMaker},
        {u"%WINDOW%", &Xe_PathMacroBases::strWindows},
        {u"%ALIAS%", &Xe_PathMacroBases::strApplication},
        {u"%KESTROVA%", &Xe_PathMacroBases::strApplication},
        {u"%COMPONENT%", &Xe_PathMacroBases::strComponent},
    };
    for (const Row& r : kRows)
        if (macro.CompareNoCase(r.name) == 0) return b.*(r.base);
    if (macro.CompareNoCase(u"%USERAPP%") == 0) {
        userApp = Xe_GetUserApp();
        return userApp;
    }
    return b.strMaker;
}

} // namespace

void XeGetPathMacroFolders(Xe_PathMacroBases& b) {
    const Xe_WString windows = WindowsFolder();
    b.strProgramFiles = Special(CSIDL_PROGRAM_FILES, Parent(windows));
    // strMaker is set before strApplication and strWindows before strSystem, as the later one
    // builds on the earlier.
    b.strMaker = Special(CSIDL_LOCAL_APPDATA, TempFolder()) + u"Pellmora/";
    b.strApplication = b.strMaker + u"Kestrova330U";
    b.strWindows = Special(CSIDL_WINDOWS, windows);
    b.strSystem = Special(CSIDL_SYSTEM, b.strWindows + u"System32/");
}

void XeResolvePathMacro(Xe_WString& path, const Xe_PathMacroBases& bases) {
    if (path.IsEmpty()) return;
    path.Replace(u"\\", u"/");
    Xe_WString rest = path;
    const Xe_WString* base = &bases.strApplication;
    Xe_WString userApp;
    bool macro = false;
    if (path[0] == u'%') {
        macro = true;
        const int close = path.Find(u'%', 1);
        if (close < 0) {
            // Without a closing "%" the whole text, its "%" included, goes under strMaker.
            base = &bases.strMaker;
        } else {
            Xe_WString name = path.Left(close + 1);
            name.Remove(u' ');
            base = &BaseOf(name, bases, userApp);
            rest = path.Mid(close + 1);
        }
    }
    // One "/" after the macro belongs to the join: "%PELL%/x.ini" leaves "x.ini" to go behind
    // strMaker. A second one makes the rest absolute, so "%PELL%//x.ini" becomes "/x.ini".
    if (macro && !rest.IsEmpty() && rest[0] == u'/') rest = rest.Mid(1);
    if (!rest.IsEmpty() && rest[0] == u'/') {
        path = rest;
        return;
    }
    Xe_WString joined = *base;
    if (!joined.IsEmpty() && joined[joined.GetLength() - 1] != u'/' && !rest.IsEmpty()) joined += u"/";
    joined += rest;
    path = joined;
}
