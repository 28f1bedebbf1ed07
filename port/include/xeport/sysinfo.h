// The version of the system and the name of the logged-on user. This system
// answers as Windows NT 6.1, workstation, without a service pack.
#pragma once

#include "xeport/export.h"
#include "xeport/lasterror.h"
#include "xeport/wintypes.h"

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

#define VER_NT_WORKSTATION 0x0000001
#define VER_NT_DOMAIN_CONTROLLER 0x0000002
#define VER_NT_SERVER 0x0000003

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
typedef OSVERSIONINFOW* LPOSVERSIONINFOW;

struct OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
typedef OSVERSIONINFOEXW* LPOSVERSIONINFOEXW;

extern "C" {
// Fills the record whose dwOSVersionInfoSize is the size of OSVERSIONINFOW or of
// OSVERSIONINFOEXW (the extended fields only then); FALSE with
// ERROR_INVALID_PARAMETER for any other size or a null record.
XE_PORT_KERNEL_API BOOL GetVersionExW(LPOSVERSIONINFOW info);
// The user's login name with its terminator; size in and out counts characters with
// the terminator. Too small a buffer: FALSE, ERROR_INSUFFICIENT_BUFFER and the size
// needed; a null size: FALSE, ERROR_INVALID_PARAMETER. The name comes from the
// account database, else from the environment's USER, else it is the decimal user id.
XE_PORT_KERNEL_API BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);
// Replaces each "%NAME%" of source by the environment variable NAME (a name that
// is not set, or a "%" without its pair, stays as written). size counts
// characters of dest; the answer is the length needed with the terminator, and
// dest is written only when that fits. 0 with ERROR_INVALID_PARAMETER for a null
// source.
XE_PORT_KERNEL_API DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR dest, DWORD size);
}
