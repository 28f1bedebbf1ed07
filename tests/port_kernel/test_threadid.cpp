/*
 * Checks that a thread's id is nonzero, stays the same within that thread and differs from
 * another's, and that the process id matches getpid().
 */
#include <xeport/threadid.h>

#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

TEST(ThreadId, DiffersBetweenLiveThreadsAndStaysPerThread) {
    const DWORD mine = GetCurrentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(GetCurrentThreadId(), mine);
    DWORD other = 0;
    std::thread t([&] { other = GetCurrentThreadId(); });
    t.join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, mine);
    EXPECT_EQ(GetCurrentProcessId(), (DWORD)getpid());
}
