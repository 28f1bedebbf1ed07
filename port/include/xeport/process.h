// Child processes: started with posix_spawn from a program path and an argument
// vector, never through a shell or a command line, and waited for with a limit or
// let run on their own.
#pragma once

#include <string>
#include <vector>

#include "xeport/export.h"
#include "xeport/wintypes.h"

// The process's error mode. No system fault box exists here to switch off, so the
// mode is only kept: SetErrorMode answers the mode before and stores the new one.
#define SEM_FAILCRITICALERRORS 0x0001
#define SEM_NOGPFAULTERRORBOX 0x0002
#define SEM_NOOPENFILEERRORBOX 0x8000
XE_PORT_KERNEL_API UINT SetErrorMode(UINT mode);

namespace xeport {

class ClockEvent;
struct ProcessHandle;

// Starts program (an absolute path, run as given: no search of PATH) with
// argv[0..argc) as its arguments after the program name, the caller's environment
// and current folder; only standard input, output and error are inherited. Null
// when it cannot be started (the last error tells why).
XE_PORT_KERNEL_API ProcessHandle* ProcessStart(LPCWSTR program, const LPCWSTR* argv, int argc);
// As ProcessStart, with name as the child's own argv[0] in place of the program's
// path (a Windows program reads its name from the head of its command line, which
// need not be the file that runs).
XE_PORT_KERNEL_API ProcessHandle* ProcessStartNamed(LPCWSTR program, LPCWSTR name,
                                                    const LPCWSTR* argv, int argc);

// Starts program as ProcessStart does and lets it run on its own: the layer collects
// it when it ends; it is never waited for or ended from here. false when it cannot be
// started (the last error tells why); processId receives its id when given.
XE_PORT_KERNEL_API bool ProcessStartDetached(LPCWSTR program, const LPCWSTR* argv, int argc,
                                             DWORD* processId = nullptr);

// Waits up to ms milliseconds of the layer's clock for the process to end. 0 when
// it ended (exitCode receives its code; 128 + the signal when a signal ended it),
// 1 when the limit passed first, -1 for a null handle.
XE_PORT_KERNEL_API int ProcessWait(ProcessHandle* process, DWORD ms, DWORD* exitCode);

// Ends a process still running (SIGKILL) and collects it; nothing when it ended.
XE_PORT_KERNEL_API void ProcessKill(ProcessHandle* process);

// Lets go of the handle; a process that has not been collected is killed and
// collected first, so no child is left behind unwatched.
XE_PORT_KERNEL_API void ProcessClose(ProcessHandle* process);

// ProcessStart with the folder (null or empty: the caller's) as the child's working
// folder; a folder that cannot be entered fails the start.
XE_PORT_KERNEL_API ProcessHandle* ProcessStartIn(LPCWSTR program, const LPCWSTR* argv, int argc,
                                                 LPCWSTR folder);

// An event the layer sets once the process has ended, for waits on several things at
// once (MsgWaitForEvent); the process is not collected by it (ProcessWait does that).
// Valid while the handle is; null for a null handle.
XE_PORT_KERNEL_API ClockEvent* ProcessEndedEvent(ProcessHandle* process);

// The system's id of the process (0 for a null handle).
XE_PORT_KERNEL_API DWORD ProcessIdOf(ProcessHandle* process);

// Lets go of the handle without ending the process: a process still running is
// collected by the layer when it ends, as one started detached is.
XE_PORT_KERNEL_API void ProcessRelease(ProcessHandle* process);

// True when the process of this id has ended: none exists, or only its exit status
// is left for its parent to collect.
XE_PORT_KERNEL_API bool ProcessHasEnded(DWORD processId);

// Asks a process of this user to end (SIGTERM), or ends it (force: SIGKILL). Never
// this process or the first one; false with the error (ERROR_INVALID_PARAMETER for no
// such process, ERROR_ACCESS_DENIED for another user's).
XE_PORT_KERNEL_API bool ProcessSignalEnd(DWORD processId, bool force);

// True only when no process with this id exists any more (not when it exists but
// belongs to another user).
XE_PORT_KERNEL_API bool ProcessIsGone(DWORD processId);

// The arguments a Windows program would see in a command line's text after its
// program name: split at blanks and tabs outside double quotes; inside quotes blanks
// belong to the argument and "" is one quote; 2n backslashes before a quote are n
// backslashes (the quote opens or closes), 2n + 1 are n and a literal quote, and
// backslashes before anything else stay as written. A quoted empty text is an empty
// argument; blanks alone give none.
XE_PORT_KERNEL_API std::vector<std::u16string> CommandLineArguments(LPCWSTR text);

} // namespace xeport

// The process's environment, names and values in UTF-16. GetEnvironmentVariableW
// answers the value's length without its terminator when it fits size (copied
// with the terminator), else the size it needs with it; 0 with
// ERROR_ENVVAR_NOT_FOUND (203) when the variable is not set.
// SetEnvironmentVariableW sets the variable, or removes it when value is null;
// FALSE with ERROR_INVALID_PARAMETER for an empty name or one holding "=".
extern "C" {
XE_PORT_KERNEL_API DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
XE_PORT_KERNEL_API BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
}
