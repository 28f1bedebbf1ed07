// The Windows, system and temporary folders. There is no system folder to write
// into here: the Windows and system folders are the program's own folder (or the
// folder a test sets), so that nothing that moves files "into the system" or
// resolves a system path ever reaches a real system folder.
#pragma once

#include <string>

#include "xeport/export.h"
#include "xeport/wintypes.h"

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

extern "C" {
// The folder without a trailing separator. size counts characters of buffer; the
// answer is the length written without the terminator, or, when it does not fit,
// the size needed with the terminator (buffer untouched); 0 when the folder is
// unknown.
XE_PORT_KERNEL_API UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);
XE_PORT_KERNEL_API UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);
// $TMPDIR when it holds an absolute path, else /tmp, with a trailing "/"; the
// answer counts as above.
XE_PORT_KERNEL_API DWORD GetTempPathW(DWORD size, LPWSTR buffer);
}

namespace xeport {

// The folder the Windows and system folders answer (UTF-8, absolute, no trailing
// separator): the one set, else the running program's folder.
XE_PORT_KERNEL_API std::string SystemFolder();
// Sets it (an absolute path; a trailing separator is dropped); empty goes back to
// the program's folder. False, with nothing changed, for a relative path.
XE_PORT_KERNEL_API bool SetSystemFolder(const std::string& folder);

} // namespace xeport
