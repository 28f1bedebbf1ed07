/*
 * A recursive lock around one futex word: 0 is free, 1 held, 2 held with possible sleepers. The
 * slow path spins for a while, then sleeps in the kernel until the word can be taken; owner and
 * recursion are written only by the thread that has it.
 */
#include <xeport/critsec.h>

#include <climits>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr DWORD kDefaultSpin = 100;

// Returns at once if the word no longer equals expected, so a release just before the call is not
// missed. It may also return early, so callers check again.
void FutexWait(std::atomic<int32_t>* word, int32_t expected) {
    syscall(SYS_futex, reinterpret_cast<int32_t*>(word), FUTEX_WAIT_PRIVATE, expected, nullptr,
            nullptr, 0);
}

void FutexWake(std::atomic<int32_t>* word, int count) {
    syscall(SYS_futex, reinterpret_cast<int32_t*>(word), FUTEX_WAKE_PRIVATE, count, nullptr,
            nullptr, 0);
}

} // namespace

static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t), "futex word");

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
    InitializeCriticalSectionAndSpinCount(cs, kDefaultSpin);
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spin) {
    cs->state.store(0, std::memory_order_relaxed);
    cs->owner.store(0, std::memory_order_relaxed);
    cs->recursion = 0;
    cs->spinCount = spin;
    return TRUE;
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
    cs->owner.store(0, std::memory_order_relaxed);
    cs->recursion = 0;
}

namespace xeport::detail {

void EnterCriticalSectionSlow(LPCRITICAL_SECTION cs, uintptr_t self) {
    // The plain load spares the cache line while the lock is held. A spin count of 0 goes straight
    // to sleeping.
    for (DWORD i = 0; i < cs->spinCount; ++i) {
        int32_t expected = 0;
        if (cs->state.load(std::memory_order_relaxed) == 0 &&
            cs->state.compare_exchange_weak(expected, 1, std::memory_order_acquire,
                                            std::memory_order_relaxed))
            goto taken;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    // Mark the lock contended before sleeping so the holder knows to wake someone.
    while (cs->state.exchange(2, std::memory_order_acquire) != 0)
        FutexWait(&cs->state, 2);
taken:
    cs->owner.store(self, std::memory_order_relaxed);
    cs->recursion = 1;
}

// Leaves state alone: it must already be 0, or the woken thread finds it taken and sleeps again.
void WakeCriticalSection(LPCRITICAL_SECTION cs) { FutexWake(&cs->state, 1); }

} // namespace xeport::detail
