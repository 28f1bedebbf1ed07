// Kernel handles of the kinds other than mutexes, which CloseHandle and
// WaitForSingleObject (mutex.cpp) hand on when the handle is none of their own. Each
// answers false for a handle it did not make.
#pragma once

#include "xeport/wintypes.h"

namespace xeport::kernel {

bool CloseSnapshotHandle(HANDLE handle);
bool CloseEventHandle(HANDLE handle);
// The wait's answer in *result when the handle is an event.
bool WaitEventHandle(HANDLE handle, DWORD ms, DWORD* result);

} // namespace xeport::kernel
