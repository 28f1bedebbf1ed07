// Events whose waits are measured on the layer's clock: with the clock pinned only a
// set or a move of the clock ends a wait.
#include <xeport/clock.h>
#include <xeport/event.h>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

using xeport::ClockEvent;
using xeport::WaitClock;

// Moves the pinned clock by ms once the code under test waits on it.
void AdvanceWhenWaiting(int64_t ms) {
    while (xeport::ClockWaiterCount() == 0) std::this_thread::yield();
    xeport::ClockAdvance(ms);
}

struct EventsOnAPinnedClock : ::testing::Test {
    void SetUp() override { xeport::ClockPin(5000, 0); }
    void TearDown() override { xeport::ClockUnpin(); }
};

TEST(ClockEvent, ASetEventLetsEveryWaitThroughUntilReset) {
    ClockEvent e;
    EXPECT_FALSE(e.IsSet());
    EXPECT_FALSE(e.Wait(0));
    e.Set();
    EXPECT_TRUE(e.IsSet());
    EXPECT_TRUE(e.Wait(0));
    EXPECT_TRUE(e.Wait(xeport::kWaitForever));
    EXPECT_TRUE(e.Wait(0, WaitClock::System));
    e.Reset();
    EXPECT_FALSE(e.Wait(0));
}

TEST(ClockEvent, ASetFromAnotherThreadEndsAWaitWithoutLimit) {
    ClockEvent e;
    std::thread setter([&] { e.Set(); });
    EXPECT_TRUE(e.Wait(xeport::kWaitForever));
    setter.join();
}

TEST_F(EventsOnAPinnedClock, AWaitEndsOnlyWhenTheClockPassesItsLimit) {
    ClockEvent e;
    std::atomic<int> answer{-1};
    std::thread waiter([&] { answer = e.Wait(100) ? 1 : 0; });
    // 99 of 100 ms: still waiting, as the set that follows shows.
    AdvanceWhenWaiting(99);
    e.Set();
    waiter.join();
    EXPECT_EQ(answer, 1);

    e.Reset();
    std::thread late([&] { answer = e.Wait(100) ? 1 : 0; });
    AdvanceWhenWaiting(60);
    AdvanceWhenWaiting(40);
    late.join();
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(xeport::ClockWaiterCount(), 0);
}

TEST_F(EventsOnAPinnedClock, SleepsFollowTheClock) {
    std::atomic<bool> woke{false};
    std::thread sleeper([&] {
        xeport::ClockSleep(10);
        woke = true;
    });
    AdvanceWhenWaiting(10);
    sleeper.join();
    EXPECT_TRUE(woke);
    EXPECT_EQ(xeport::ClockTickMs(), 5010u);
}

TEST_F(EventsOnAPinnedClock, AWaitOnTheSystemClockEndsWhileTheLayersStandsStill) {
    ClockEvent e;
    EXPECT_FALSE(e.Wait(5, WaitClock::System));
    EXPECT_EQ(xeport::ClockTickMs(), 5000u);
}

TEST_F(EventsOnAPinnedClock, AClockLetGoDuringAWaitMeasuresAgainOnTheSystemClock) {
    ClockEvent e;
    std::atomic<int> answer{-1};
    std::thread waiter([&] { answer = e.Wait(20) ? 1 : 0; });
    while (xeport::ClockWaiterCount() == 0) std::this_thread::yield();
    xeport::ClockUnpin();
    waiter.join();
    EXPECT_EQ(answer, 0);
}

} // namespace
