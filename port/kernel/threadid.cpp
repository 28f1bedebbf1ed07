/*
 * Answers thread and process ids with the kernel's own numbers and measures the stack left to the
 * calling thread, caching the thread's values in thread-local variables.
 */
#include <xeport/threadid.h>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
thread_local DWORD t_threadId = 0;
thread_local const char* t_stackLow = nullptr; // asked once per thread
thread_local bool t_stackKnown = false;
}

DWORD GetCurrentThreadId() {
    if (!t_threadId) t_threadId = (DWORD)syscall(SYS_gettid);
    return t_threadId;
}

DWORD GetCurrentProcessId() {
    return (DWORD)getpid();
}

size_t XeThreadStackLeft() {
    if (!t_stackKnown) {
        // Set before the query, so a failed one is not repeated and later calls keep returning 0.
        t_stackKnown = true;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* low = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attr, &low, &size) == 0) t_stackLow = static_cast<const char*>(low);
            pthread_attr_destroy(&attr);
        }
    }
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    // The stack grows down towards t_stackLow, so the distance is what remains.
    if (!t_stackLow || here <= t_stackLow) return 0;
    return (size_t)(here - t_stackLow);
}
