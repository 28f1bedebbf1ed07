/*
 * Checks that the mutex is recursive for its owning thread and that a second thread waits in
 * TryLock as it does in Lock. Atomics carry the second thread's progress to the first, which holds
 * the lock meanwhile.
 */
#include "XeBaseLib/Xe_ThreadMutex.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

TEST(ThreadMutex, OwnerRelocksAtOnce) {
    Xe_ThreadMutex m;
    m.Lock();
    m.Lock();
    EXPECT_EQ(m.TryLock(), 1);
    m.Unlock();
    m.Unlock();
    m.Unlock();
}

TEST(ThreadMutex, TryLockWaitsForTheHolderAndGivesOne) {
    Xe_ThreadMutex m;
    std::atomic<int> phase{0};
    std::atomic<int> result{0};
    m.Lock();
    std::thread t([&] {
        phase = 1;
        result = m.TryLock(); // must wait, not fail
        phase = 2;
        m.Unlock();
    });
    while (phase.load() != 1)
        std::this_thread::yield();
    // Gives a TryLock that returns early time to set phase to 2.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(phase.load(), 1) << "TryLock returned while another thread held the lock";
    m.Unlock();
    t.join();
    EXPECT_EQ(phase.load(), 2);
    EXPECT_EQ(result.load(), 1);
}

TEST(ThreadMutex, NestedLocksMustAllBeReleased) {
    Xe_ThreadMutex m;
    std::atomic<bool> got{false};
    m.Lock();
    m.Lock();
    std::thread t([&] {
        m.Lock();
        got = true;
        m.Unlock();
    });
    m.Unlock();
    // One of two holds is released, so the second thread must still be waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(got.load());
    m.Unlock();
    t.join();
    EXPECT_TRUE(got.load());
}
