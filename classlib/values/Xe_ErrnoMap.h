// Between the C library's errno values and the Windows error numbers the library
// reports (a file object's last error, XeSysErrorStr).
#pragma once

#include "Xe_ClassDefs.h"

namespace xe_class {

// The Windows number for an errno value; 31 (a device failure) for one without.
DWORD ErrnoToWin32(int error);
// The errno whose text describes a Windows number; 0 when none does.
int Win32ToErrno(DWORD code);
// ErrnoToWin32 of the value, stored as the thread's last error; gives it.
DWORD SetLastErrno(int error);

} // namespace xe_class
