// Special folders: each CSIDL the system asks for maps to one folder of the XDG
// layout (the one written table below); the Windows and system folders are the
// system folder of xeport/sysdir.h (the program's folder unless a test sets one).
#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "xeport/shlobj.h"
#include "xeport/sysdir.h"
#include "xeport/utf.h"

namespace {

constexpr int kMaxPath = 260;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// An XDG base folder: the variable when it holds an absolute path, else the
// default below the home folder.
std::string XdgBase(const char* variable, const char* underHome) {
    std::string v = Env(variable);
    if (!v.empty() && v[0] == '/') return v;
    std::string home = Env("HOME");
    if (home.empty()) return std::string();
    return home + "/" + underHome;
}

std::string HomeChild(const char* child) {
    std::string home = Env("HOME");
    if (home.empty()) return std::string();
    return child[0] ? home + "/" + child : home;
}

std::string FolderOf(int csidl) {
    switch (csidl & 0xff) {
    case CSIDL_DESKTOP:
        return HomeChild("Desktop");
    case CSIDL_PERSONAL:
        return HomeChild("Documents");
    case CSIDL_PROGRAMS:
    case CSIDL_STARTMENU:
        return XdgBase("XDG_DATA_HOME", ".local/share") + "/applications";
    case CSIDL_APPDATA:
        return XdgBase("XDG_CONFIG_HOME", ".config");
    case CSIDL_LOCAL_APPDATA:
    // Programs a user installs for themself live below the data folder, as the
    // runtime itself does (its ExecPath base).
    case CSIDL_PROGRAM_FILES:
        return XdgBase("XDG_DATA_HOME", ".local/share");
    case CSIDL_PROFILE:
        return HomeChild("");
    case CSIDL_WINDOWS:
    case CSIDL_SYSTEM:
        return xeport::SystemFolder();
    default:
        return std::string();
    }
}

bool MakeDirs(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

} // namespace

extern "C" BOOL SHGetSpecialFolderPathW(HWND, WCHAR* path, int csidl, BOOL create) {
    if (!path) return FALSE;
    path[0] = 0;
    std::string folder = FolderOf(csidl);
    // "/applications" alone means the base was unknown.
    if (folder.empty() || folder[0] != '/') return FALSE;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::u16string wide = xeport::Utf8ToUtf16(folder);
    if (wide.size() >= size_t(kMaxPath)) return FALSE;
    if (create && !MakeDirs(folder)) return FALSE;
    wide.copy(path, wide.size());
    path[wide.size()] = 0;
    return TRUE;
}
