// The system version and the user name.
#include "xeport/sysinfo.h"

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "xeport/lasterror.h"
#include "xeport/utf.h"

namespace {

// Major, minor and build of the Windows release whose behaviour the system keeps.
constexpr DWORD kMajor = 6;
constexpr DWORD kMinor = 1;
constexpr DWORD kBuild = 7601;

// The name of the effective user, tried in order from the password database, USER and the bare
// user number, so the result is never empty.
std::string LoginName() {
    const uid_t uid = geteuid();
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when it has no fixed limit, hence the size of our own.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A missing entry is no error to getpwuid_r: it returns 0 and leaves found null. The name
    // points into buffer, so it must be copied out before the function returns.
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name && found->pw_name[0])
        return found->pw_name;
    const char* user = std::getenv("USER");
    if (user && user[0]) return user;
    return std::to_string(uid);
}

} // namespace

extern "C" BOOL GetVersionExW(LPOSVERSIONINFOW info) {
    // The caller's size field tells which of the two structures it passed; any other value is
    // refused before anything is written.
    if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW) &&
                  info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->dwMajorVersion = kMajor;
    info->dwMinorVersion = kMinor;
    info->dwBuildNumber = kBuild;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->szCSDVersion[0] = 0;
    // These fields lie past the end of the shorter structure, so they are written only when the
    // caller announced the longer one.
    if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW)) {
        auto* ex = reinterpret_cast<LPOSVERSIONINFOEXW>(info);
        ex->wServicePackMajor = 0;
        ex->wServicePackMinor = 0;
        ex->wSuiteMask = 0;
        ex->wProductType = VER_NT_WORKSTATION;
        ex->wReserved = 0;
    }
    return TRUE;
}

extern "C" BOOL GetUserNameW(LPWSTR buffer, LPDWORD size) {
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string name = xeport::Utf8ToUtf16(LoginName());
    // The count includes the terminator, on success as well as on failure: "root" needs and
    // reports 5.
    const DWORD needed = DWORD(name.size() + 1);
    if (!buffer || *size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    name.copy(buffer, name.size());
    buffer[name.size()] = 0;
    *size = needed;
    return TRUE;
}

extern "C" DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR dest, DWORD size) {
    if (!source) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string in(source), out;
    for (size_t i = 0; i < in.size();) {
        const size_t end = in[i] == u'%' ? in.find(u'%', i + 1) : std::u16string::npos;
        // A percent sign without a partner, or directly followed by another, is copied as plain
        // text and the scan moves on by one. In "%%HOME%" the first sign is copied and the second
        // then opens %HOME%.
        if (end == std::u16string::npos || end == i + 1) {
            out += in[i++];
            continue;
        }
        const std::string name = xeport::Utf16ToUtf8(in.substr(i + 1, end - i - 1));
        if (const char* value = std::getenv(name.c_str())) {
            out += xeport::Utf8ToUtf16(value);
            i = end + 1;
        } else {
            // An unknown variable stays in the text with both its percent signs.
            out.append(in, i, end - i + 1);
            i = end + 1;
        }
    }
    const DWORD needed = DWORD(out.size() + 1);
    // A buffer that is too small is left untouched; the caller learns the size it needs from the
    // result.
    if (dest && size >= needed) {
        out.copy(dest, out.size());
        dest[out.size()] = 0;
    }
    return needed;
}
