// The shell's special folders by CSIDL, answered from the XDG folders of the user
// and the system folder.
#pragma once

#include "xeport/export.h"
#include "xeport/windef.h"

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PROGRAMS 0x0002
#define CSIDL_PERSONAL 0x0005
#define CSIDL_STARTMENU 0x000b
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_PROFILE 0x0028

extern "C" {
// Writes the folder (native path, no trailing separator, at most MAX_PATH
// characters with the terminator) into path; FALSE with an empty path for a CSIDL
// that has no folder here or when the user's home folder is unknown. The Windows
// and system folders are xeport::SystemFolder (xeport/sysdir.h). With create, the
// folder is made with its parents.
XE_PORT_KERNEL_API BOOL SHGetSpecialFolderPathW(HWND owner, WCHAR* path, int csidl, BOOL create);
}
