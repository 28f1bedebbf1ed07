// Critical sections: recursive locks owned by a thread. The uncontended path is
// inline (one compare-and-swap); waiting spins briefly, then sleeps on a futex.
#pragma once

#include <atomic>

#include "xeport/assert.h"
#include "xeport/export.h"
#include "xeport/wintypes.h"

struct CRITICAL_SECTION {
    std::atomic<int32_t> state;     // 0 free, 1 held, 2 held with sleepers
    std::atomic<uintptr_t> owner;   // CurrentThreadKey() of the holder, 0 when free
    int32_t recursion;              // touched only by the holder
    DWORD spinCount;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

XE_PORT_KERNEL_API void InitializeCriticalSection(LPCRITICAL_SECTION cs);
XE_PORT_KERNEL_API BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spin);
XE_PORT_KERNEL_API void DeleteCriticalSection(LPCRITICAL_SECTION cs);

namespace xeport::detail {
// The calling thread's own thread-pointer value: unique among the live threads of
// the process, never 0, and read without a call.
inline uintptr_t CurrentThreadKey() { return (uintptr_t)__builtin_thread_pointer(); }
XE_PORT_KERNEL_API void EnterCriticalSectionSlow(LPCRITICAL_SECTION cs, uintptr_t self);
XE_PORT_KERNEL_API void WakeCriticalSection(LPCRITICAL_SECTION cs);
} // namespace xeport::detail

inline void EnterCriticalSection(LPCRITICAL_SECTION cs) {
    const uintptr_t self = xeport::detail::CurrentThreadKey();
    if (cs->owner.load(std::memory_order_relaxed) == self) {
        ++cs->recursion;
        return;
    }
    int32_t expected = 0;
    if (!cs->state.compare_exchange_strong(expected, 1, std::memory_order_acquire,
                                           std::memory_order_relaxed)) {
        xeport::detail::EnterCriticalSectionSlow(cs, self);
        return;
    }
    cs->owner.store(self, std::memory_order_relaxed);
    cs->recursion = 1;
}

inline BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
    const uintptr_t self = xeport::detail::CurrentThreadKey();
    if (cs->owner.load(std::memory_order_relaxed) == self) {
        ++cs->recursion;
        return TRUE;
    }
    int32_t expected = 0;
    if (!cs->state.compare_exchange_strong(expected, 1, std::memory_order_acquire,
                                           std::memory_order_relaxed))
        return FALSE;
    cs->owner.store(self, std::memory_order_relaxed);
    cs->recursion = 1;
    return TRUE;
}

inline void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
    // Only the thread that holds the section leaves it.
    XE_ASSERT(cs->owner.load(std::memory_order_relaxed) == xeport::detail::CurrentThreadKey() &&
              cs->recursion > 0);
    if (--cs->recursion > 0)
        return;
    cs->recursion = 0;
    cs->owner.store(0, std::memory_order_relaxed);
    if (cs->state.exchange(0, std::memory_order_release) == 2)
        xeport::detail::WakeCriticalSection(cs);
}
