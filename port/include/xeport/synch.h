// Mutexes by name, shared between the processes of one user, events of the process,
// and the kernel-handle calls that go with them (waiting, releasing, closing).
//
// A named mutex is a lock file in the user's socket folder (xeport/usersock.h),
// named from the mutex's name by UserObjectKey (names compare as written, as
// Windows' object names do). Every process holding a handle keeps a shared lock on
// it, so the name exists while some handle of the user is open and is gone once
// the last one closes, also when a process ends without closing (a killed
// process holds nothing). Ownership is a second lock file held exclusively by the
// owning process; within a process the owning thread is recorded and may wait
// again (counted). A process that ends while it owns the mutex leaves it
// abandoned: the next wait takes it and answers WAIT_ABANDONED. A mutex without a
// name lives in its process only.
#pragma once

#include "xeport/export.h"
#include "xeport/lasterror.h"
#include "xeport/wintypes.h"

#ifndef ERROR_ALREADY_EXISTS
#define ERROR_ALREADY_EXISTS 183L
#endif
#define ERROR_INVALID_NAME 123L
#define ERROR_NOT_OWNER 288L

#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED 0x00000080L
#define WAIT_TIMEOUT 0x00000102L
#define WAIT_FAILED 0xFFFFFFFF

#define SYNCHRONIZE 0x00100000L
#define MUTEX_MODIFY_STATE 0x0001
#define MUTEX_ALL_ACCESS 0x001F0001

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

extern "C" {
// A new handle of the mutex of that name (null or empty: a mutex of its own).
// When the name existed already the last error is ERROR_ALREADY_EXISTS and
// initialOwner is ignored; otherwise it is ERROR_SUCCESS and the calling thread owns
// the new mutex when initialOwner is set. Security attributes are not used. Null,
// with the error, when the lock files cannot be made.
XE_PORT_KERNEL_API HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner,
                                       LPCWSTR name);
// A new handle of an existing named mutex; null with ERROR_FILE_NOT_FOUND when no
// process of the user holds that name.
XE_PORT_KERNEL_API HANDLE OpenMutexW(DWORD access, BOOL inherit, LPCWSTR name);
// FALSE with ERROR_NOT_OWNER unless the calling thread owns the mutex.
XE_PORT_KERNEL_API BOOL ReleaseMutex(HANDLE mutex);
// Events of the process (a name is refused, ERROR_INVALID_PARAMETER): a manual-reset
// event lets every waiter through until it is reset, an auto-reset one a single waiter
// per setting.
XE_PORT_KERNEL_API HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset,
                                       BOOL initialState, LPCWSTR name);
XE_PORT_KERNEL_API BOOL SetEvent(HANDLE event);
XE_PORT_KERNEL_API BOOL ResetEvent(HANDLE event);
// Waits at most ms milliseconds of the layer's clock (INFINITE: no limit) for the
// mutex or the event: WAIT_OBJECT_0, WAIT_ABANDONED, WAIT_TIMEOUT, or WAIT_FAILED
// with ERROR_INVALID_HANDLE for anything that is no mutex or event handle.
XE_PORT_KERNEL_API DWORD WaitForSingleObject(HANDLE handle, DWORD ms);
// Waits ms milliseconds of the layer's clock; on a pinned clock, until the clock has
// been moved on that far (by another thread), or unpinned, whereupon the rest is
// slept (xeport::ClockSleeperCount counts the threads waiting). 0 only gives up
// the time slice.
XE_PORT_KERNEL_API void Sleep(DWORD ms);
// Closes a handle this header or xeport/tlhelp32.h made. The last handle of a mutex
// in the process lets go of its ownership and its name.
XE_PORT_KERNEL_API BOOL CloseHandle(HANDLE handle);
}
