/*
 * Answers the installer's questions about the system it runs on by asking the Windows API layer or
 * the POSIX user and group calls. Folder lookups read wide text, turn it into 8-bit text and pass
 * it through one bounded copy, so callers get a whole path or an empty buffer. The version tests
 * share one answer, which can be overridden at run time; the elevation test depends on it too.
 */
#include "installer/env/Xe_KvpSystem.h"

#include <grp.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "installer/env/Xe_EnvText.h"
#include "installer/env/Xe_KvpTables.h"
#include "xeport/shlobj.h"
#include "xeport/sysdir.h"
#include "xeport/sysinfo.h"

namespace {

// Copies 8-bit text whole into a buffer of size bytes; false (buffer emptied) when it
// does not fit.
bool CopyOut(const Xe_AString& text, char* buffer, UINT size) {
    if (!buffer || size == 0) return false;
    buffer[0] = 0;
    const int n = text.GetLength();
    // The terminator needs a byte of its own: a size of 260 takes at most 259 characters.
    if ((UINT)n >= size) return false;
    if (n) std::memcpy(buffer, (const char*)text, (size_t)n);
    buffer[n] = 0;
    return true;
}

bool ShellFolder(int csidl, Xe_AString& out) {
    WCHAR path[MAX_PATH] = {};
    // FALSE asks for the folder without creating it.
    if (!SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE)) return false;
    out = XeEnvAnsi(path);
    return !out.IsEmpty();
}

struct Version {
    DWORD major = 0, minor = 0, platform = 0;
};

// All three at 0 means no override. They are checked before the cached answer, so an override
// works even after the system has been read.
std::atomic<DWORD> g_answerMajor{0}, g_answerMinor{0}, g_answerPlatform{0};

// Read once; the same answer from any thread.
Version TheVersion() {
    if (g_answerMajor || g_answerMinor || g_answerPlatform)
        return Version{g_answerMajor.load(), g_answerMinor.load(), g_answerPlatform.load()};
    static const Version v = [] {
        Version r;
        OSVERSIONINFOW info{};
        info.dwOSVersionInfoSize = sizeof info;
        // If the call fails, the fields stay 0 and every version test answers false.
        if (GetVersionExW(&info)) {
            r.major = info.dwMajorVersion;
            r.minor = info.dwMinorVersion;
            r.platform = info.dwPlatformId;
        }
        return r;
    }();
    return v;
}

} // namespace

int XeGetWindowsFolder(char* buffer, UINT size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    WCHAR folder[MAX_PATH] = {};
    const UINT n = GetWindowsDirectoryW(folder, MAX_PATH);
    // For a buffer too small, the call returns the size it needs, so n must be below MAX_PATH
    // before folder can be used.
    if (n > 0 && n < MAX_PATH) CopyOut(XeEnvAnsi(folder), buffer, size);
    return 1;
}

bool XeGetProgramFilesFolder(char* buffer, UINT size) {
    Xe_AString folder;
    // Relies on the program-files rule staying first in the table.
    if (!ShellFolder(xekvp::kPcShellFolders[0].csidl, folder)) {
        if (buffer && size) buffer[0] = 0;
        return false;
    }
    return CopyOut(folder, buffer, size);
}

// Finds its rule by field, so table order does not matter here; a shell folder "/d" gives
// "/d/kestrova".
bool XeGetLocalLowFolder(char* buffer) {
    if (!buffer) return false;
    buffer[0] = 0;
    for (const auto& rule : xekvp::kPcShellFolders) {
        if (rule.field != xekvp::kFieldLocalLow) continue;
        Xe_AString folder;
        if (!ShellFolder(rule.csidl, folder)) return false;
        if (*rule.below) {
            XeEnvEndSlash(folder);
            folder += rule.below;
        }
        return CopyOut(folder, buffer, 1024);
    }
    return false;
}

void XeSetWindowsVersionAnswer(DWORD major, DWORD minor, DWORD platform) {
    g_answerMajor = major;
    g_answerMinor = minor;
    g_answerPlatform = platform;
}

bool XeIsVistaOrLater() { return TheVersion().major > 5; }

bool XeIsWin9x() { return TheVersion().platform == VER_PLATFORM_WIN32_WINDOWS; }

bool XeIsWinNT() { return TheVersion().platform == VER_PLATFORM_WIN32_NT; }

// Version 5.0 counts as before XP, 5.1 does not.
bool XeIsNTBeforeXP() {
    const Version v = TheVersion();
    return v.platform == VER_PLATFORM_WIN32_NT && (v.major < 5 || (v.major == 5 && v.minor == 0));
}

bool XeIs64BitWindows() { return false; }

// With a version answer of 5 or lower this is false even for root.
bool XeIsElevatedProcess() { return XeIsVistaOrLater() && ::geteuid() == 0; }

bool XeIsAdministratorsGroup() {
    if (::getuid() == 0 || ::geteuid() == 0) return true;
    std::vector<gid_t> groups(64);
    int n = ::getgroups((int)groups.size(), groups.data());
    // More than 64 groups makes the call fail, so the count is asked for and the list read again.
    if (n < 0) {
        n = ::getgroups(0, nullptr);
        if (n <= 0) return false;
        groups.resize((size_t)n);
        n = ::getgroups(n, groups.data());
        if (n < 0) return false;
    }
    groups.resize((size_t)n);
    // The list from getgroups need not include the effective group.
    groups.push_back(::getegid());
    for (const char* name : {"sudo", "wheel"}) {
        const group* g = ::getgrnam(name);
        if (!g) continue;
        for (gid_t id : groups)
            if (id == g->gr_gid) return true;
    }
    return false;
}

bool XeIsPowerUsersGroup() { return false; }

bool XeIsProtectedModeProcess() { return false; }

void XeSplitPath(const char* path, Xe_AString& folder, Xe_AString& file) {
    const Xe_AString text(path ? path : "");
    folder.Empty();
    file.Empty();
    if (text.Find('.') < 0) {
        folder = text;
        return;
    }
    const int slash = XeEnvLastSlash(text);
    if (slash < 0) {
        file = text;
        return;
    }
    // "/a/x.exe" gives "/a" and "x.exe"; the separator goes to neither.
    folder = text.Left(slash);
    file = text.Mid(slash + 1);
}

void XeJoinPath(Xe_AString& folder, const char* relative) {
    XeEnvEndSlash(folder);
    // Only one separator is dropped: "/a" with "//b" gives "/a//b".
    if (relative && XeEnvIsSlash(*relative)) ++relative;
    folder += relative ? relative : "";
}
