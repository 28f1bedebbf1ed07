#include <xeport/threadid.h>

#include <sys/syscall.h>
#include <unistd.h>

namespace {
thread_local DWORD t_threadId = 0;
}

DWORD GetCurrentThreadId() {
    if (!t_threadId) t_threadId = (DWORD)syscall(SYS_gettid);
    return t_threadId;
}

DWORD GetCurrentProcessId() {
    return (DWORD)getpid();
}
