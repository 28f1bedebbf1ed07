/*
 * Checks that a critical section can be entered repeatedly by its owner, shuts other threads out
 * until every entry is matched by a leave, and protects a plain counter under contention.
 */
#include <xeport/critsec.h>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

TEST(CriticalSection, RecursiveForTheOwnerAndExclusiveForOthers) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    // Another thread cannot take it until the owner has left as often as it entered.
    std::atomic<int> tries{0};
    // The attempt needs a thread of its own, since the owner would simply enter again. Joining it
    // settles tries before the caller looks.
    auto probe = [&] {
        std::thread t([&] {
            if (TryEnterCriticalSection(&cs)) {
                tries = 1;
                LeaveCriticalSection(&cs);
            } else {
                tries = -1;
            }
        });
        t.join();
    };
    probe();
    EXPECT_EQ(tries, -1);
    LeaveCriticalSection(&cs);
    probe();
    EXPECT_EQ(tries, -1);
    LeaveCriticalSection(&cs);
    probe();
    EXPECT_EQ(tries, 1);
    DeleteCriticalSection(&cs);
}

TEST(CriticalSection, ContendedCounterStaysExact) {
    CRITICAL_SECTION cs;
    InitializeCriticalSectionAndSpinCount(&cs, 4);
    // Deliberately not atomic: only the section keeps the 8 × 20000 = 160000 increments from being
    // lost, even with each entry nested twice.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                EnterCriticalSection(&cs);
                EnterCriticalSection(&cs);
                ++counter;
                LeaveCriticalSection(&cs);
                LeaveCriticalSection(&cs);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 8 * 20000);
    DeleteCriticalSection(&cs);
}
