#include "Xe_KvpSystem.h"

#include <cstring>
#include <string>

#include "Xe_EnvText.h"
#include "Xe_KvpTables.h"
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
    if ((UINT)n >= size) return false;
    if (n) std::memcpy(buffer, (const char*)text, (size_t)n);
    buffer[n] = 0;
    return true;
}

bool ShellFolder(int csidl, Xe_AString& out) {
    WCHAR path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE)) return false;
    out = XeEnvAnsi(path);
    return !out.IsEmpty();
}

struct Version {
    DWORD major = 0, minor = 0, platform = 0;
};

// Read once; the same answer from any thread.
const Version& TheVersion() {
    static const Version v = [] {
        Version r;
        OSVERSIONINFOW info{};
        info.dwOSVersionInfoSize = sizeof info;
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
    if (n > 0 && n < MAX_PATH) CopyOut(XeEnvAnsi(folder), buffer, size);
    return 1;
}

bool XeGetProgramFilesFolder(char* buffer, UINT size) {
    Xe_AString folder;
    if (!ShellFolder(xekvp::kPcShellFolders[0].csidl, folder)) {
        if (buffer && size) buffer[0] = 0;
        return false;
    }
    return CopyOut(folder, buffer, size);
}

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

bool XeIsVistaOrLater() { return TheVersion().major > 5; }

bool XeIsWin9x() { return TheVersion().platform == VER_PLATFORM_WIN32_WINDOWS; }

bool XeIsWinNT() { return TheVersion().platform == VER_PLATFORM_WIN32_NT; }

bool XeIsNTBeforeXP() {
    const Version& v = TheVersion();
    return v.platform == VER_PLATFORM_WIN32_NT && (v.major < 5 || (v.major == 5 && v.minor == 0));
}

bool XeIs64BitWindows() { return false; }
