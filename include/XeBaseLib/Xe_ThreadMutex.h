// The system's one lock type: a recursive critical section.
#pragma once

#include <xeport/critsec.h>

#include "XeBaseLib/Xe_BaseDefs.h"

class XE_BASE_API Xe_ThreadMutex {
public:
    Xe_ThreadMutex() { InitializeCriticalSection(&m_cs); }
    ~Xe_ThreadMutex() { DeleteCriticalSection(&m_cs); }

    Xe_ThreadMutex(const Xe_ThreadMutex&) = delete;
    Xe_ThreadMutex& operator=(const Xe_ThreadMutex&) = delete;

    // Waits until the lock is free; a thread that holds it continues at once.
    void Lock() { EnterCriticalSection(&m_cs); }
    // Waits exactly like Lock and always gives 1.
    int TryLock() {
        EnterCriticalSection(&m_cs);
        return 1;
    }
    void Unlock() { LeaveCriticalSection(&m_cs); }

private:
    CRITICAL_SECTION m_cs;
};

// Holds a mutex for the life of a scope.
class Xe_MutexLock {
public:
    explicit Xe_MutexLock(Xe_ThreadMutex& m) : m_mutex(m) { m_mutex.Lock(); }
    ~Xe_MutexLock() { m_mutex.Unlock(); }
    Xe_MutexLock(const Xe_MutexLock&) = delete;
    Xe_MutexLock& operator=(const Xe_MutexLock&) = delete;

private:
    Xe_ThreadMutex& m_mutex;
};
