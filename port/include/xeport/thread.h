// Threads of the system's own code: started detached, never suspended or ended
// from outside (a thread stops itself at its safe points).
#pragma once

#include "xeport/export.h"

namespace xeport {

typedef void (*ThreadEntry)(void* context);

// Starts entry(context) on a new detached thread: 0, or the C run-time's error
// number as _beginthreadex reports it (EAGAIN when the system has no room for
// another thread, EINVAL for no entry).
XE_PORT_KERNEL_API int ThreadStartDetached(ThreadEntry entry, void* context);

} // namespace xeport
