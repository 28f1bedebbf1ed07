// Event handles: waits on the layer's clock, manual and automatic reset.
#include <xeport/clock.h>
#include <xeport/event.h>
#include <xeport/synch.h>

#include <thread>

#include <gtest/gtest.h>

#include "xe_clock_run.h"

namespace {

TEST(EventHandles, SetResetAndWait) {
    HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(nullptr, manual);
    // A limit of 0 polls: the call reports the state at once and does not wait on the clock.
    EXPECT_EQ((DWORD)WAIT_TIMEOUT, WaitForSingleObject(manual, 0));
    ASSERT_TRUE(SetEvent(manual));
    EXPECT_EQ((DWORD)WAIT_OBJECT_0, WaitForSingleObject(manual, 0));
    EXPECT_EQ((DWORD)WAIT_OBJECT_0, WaitForSingleObject(manual, 0)); // stays set
    ASSERT_TRUE(ResetEvent(manual));
    EXPECT_EQ((DWORD)WAIT_TIMEOUT, WaitForSingleObject(manual, 0));

    HANDLE automatic = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ((DWORD)WAIT_OBJECT_0, WaitForSingleObject(automatic, 0));
    EXPECT_EQ((DWORD)WAIT_TIMEOUT, WaitForSingleObject(automatic, 0)); // one waiter per setting

    EXPECT_TRUE(CloseHandle(manual));
    EXPECT_TRUE(CloseHandle(automatic));
    // A closed handle must be recognised as such by both calls, not used.
    EXPECT_FALSE(SetEvent(manual));
    EXPECT_EQ((DWORD)ERROR_INVALID_HANDLE, GetLastError());
    EXPECT_EQ((DWORD)WAIT_FAILED, WaitForSingleObject(manual, 0));
    // Named events are refused with a null handle.
    EXPECT_EQ(nullptr, CreateEventW(nullptr, TRUE, FALSE, u"named"));
}

TEST(EventHandles, AWaitEndsAtItsLimitOnThePinnedClock) {
    xetest::PinnedClock pinned;
    HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The first function holds once a waiter is counted on the clock, and the distance of 30000
    // equals the wait's own limit. The expected timeout shows that the SetEvent passed last did
    // not end the wait.
    const DWORD result = xetest::MoveClockWhile<DWORD>(
        [] { return xeport::ClockWaiterCount() > 0; }, 30000,
        [e] { return WaitForSingleObject(e, 30000); }, [e] { SetEvent(e); });
    EXPECT_EQ((DWORD)WAIT_TIMEOUT, result);
    // Set from another thread, the wait ends at once.
    std::thread setter([e] { SetEvent(e); });
    // The order of the two threads does not matter: a manual event stays set, so a wait that
    // begins after SetEvent still succeeds.
    EXPECT_EQ((DWORD)WAIT_OBJECT_0, WaitForSingleObject(e, INFINITE));
    // The thread must be done with the handle before it is closed.
    setter.join();
    CloseHandle(e);
}

} // namespace
