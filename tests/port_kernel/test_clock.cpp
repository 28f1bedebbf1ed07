#include <xeport/clock.h>
#include <xeport/synch.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <thread>

#include <gtest/gtest.h>

namespace {
// 2026-12-16 13:05:09.250 UTC
constexpr int64_t kInstant = 1797426309250;

struct PinnedClock : testing::Test {
    void SetUp() override { xeport::ClockPin(5000, kInstant); }
    void TearDown() override { xeport::ClockUnpin(); }
};
} // namespace

TEST_F(PinnedClock, MovesOnlyWhenAdvanced) {
    EXPECT_EQ(GetTickCount(), 5000u);
    EXPECT_EQ(xeport::ClockUnixMs(), kInstant);
    xeport::ClockAdvance(1234);
    EXPECT_EQ(GetTickCount64(), 6234u);
    EXPECT_EQ(xeport::ClockUnixMs(), kInstant + 1234);
}

// A sleep on the pinned clock lasts until the clock was moved on that far; moved a
// millisecond at a time, it ends no earlier than 30 of them.
TEST_F(PinnedClock, SleepWaitsForTheClockToMoveOn) {
    Sleep(0);
    std::atomic<bool> started{false}, woke{false};
    uint64_t from = 0, to = 0;
    std::thread sleeper([&] {
        from = xeport::ClockTickMs();
        started = true;
        Sleep(30);
        to = xeport::ClockTickMs();
        woke = true;
    });
    while (!started.load()) std::this_thread::yield();
    int advanced = 0;
    while (!woke.load() && advanced < 10000) {
        xeport::ClockAdvance(1);
        ++advanced;
        for (int i = 0; i < 100 && !woke.load(); ++i) std::this_thread::yield();
    }
    sleeper.join();
    ASSERT_TRUE(woke.load());
    EXPECT_GE(to - from, 30u);
    EXPECT_GE(advanced, 30);
}

TEST_F(PinnedClock, SystemAndLocalTimeFollowTheZone) {
    SYSTEMTIME st;
    GetSystemTime(&st);
    EXPECT_EQ(st.wYear, 2026);
    EXPECT_EQ(st.wMonth, 12);
    EXPECT_EQ(st.wDay, 16);
    EXPECT_EQ(st.wDayOfWeek, 3); // Wednesday
    EXPECT_EQ(st.wHour, 13);
    EXPECT_EQ(st.wMinute, 5);
    EXPECT_EQ(st.wSecond, 9);
    EXPECT_EQ(st.wMilliseconds, 250);

    setenv("TZ", "Asia/Seoul", 1);
    tzset();
    GetLocalTime(&st);
    EXPECT_EQ(st.wHour, 22);
    EXPECT_EQ(st.wDay, 16);
    setenv("TZ", "UTC", 1);
    tzset();

    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    const uint64_t v = ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    EXPECT_EQ(v, (uint64_t)kInstant * 10000 + 116444736000000000ull);
}

TEST(Clock, UnpinnedTickIsMonotonic) {
    xeport::ClockUnpin();
    const uint64_t a = xeport::ClockTickMs();
    const uint64_t b = xeport::ClockTickMs();
    EXPECT_LE(a, b);
    EXPECT_GT(xeport::ClockUnixMs(), kInstant - 400LL * 86400 * 1000);
}

TEST(Clock, InstantsBeforeTheEpochRoundDown) {
    SYSTEMTIME st;
    xeport::UnixMsToSystemTime(-1, false, &st);
    EXPECT_EQ(st.wYear, 1969);
    EXPECT_EQ(st.wSecond, 59);
    EXPECT_EQ(st.wMilliseconds, 999);
}

// A sleep on the pinned clock ends exactly when the clock has been moved on by its
// time: a driver that advances only while someone sleeps moves it that far.
TEST_F(PinnedClock, SleepWaitsForTheClockToMove) {
    std::atomic<bool> done{false};
    std::thread sleeper([&] {
        for (int i = 0; i < 3; ++i) Sleep(500);
        done = true;
    });
    int advances = 0;
    while (!done) {
        if (xeport::ClockSleeperCount() > 0) {
            xeport::ClockAdvance(100);
            ++advances;
        } else {
            std::this_thread::yield();
        }
    }
    sleeper.join();
    EXPECT_EQ(advances, 15);
    EXPECT_EQ(GetTickCount(), 6500u);
    EXPECT_EQ(xeport::ClockSleeperCount(), 0);
}

TEST_F(PinnedClock, UnpinningEndsTheWaitWithWhatIsLeftSlept) {
    std::atomic<bool> done{false};
    std::thread sleeper([&] {
        Sleep(60000);
        done = true;
    });
    while (xeport::ClockSleeperCount() == 0) std::this_thread::yield();
    xeport::ClockAdvance(59990);
    EXPECT_FALSE(done);
    xeport::ClockUnpin();
    sleeper.join(); // the 10 ms left pass on the system's clock
    EXPECT_TRUE(done);
}
