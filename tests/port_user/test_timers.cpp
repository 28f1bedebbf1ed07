// Timers on the layer's clock, and waits that wake when a test moves it.
#include <atomic>
#include <thread>

#include <xeport/threadid.h>

#include "ui_test_util.h"

using namespace uitest;

namespace {

int CountTimers(HWND w, UINT_PTR id) {
    int n = 0;
    MSG m;
    while (PeekMessageW(&m, w, WM_TIMER, WM_TIMER, PM_REMOVE))
        if (m.wParam == id) ++n;
    return n;
}

} // namespace

struct Timers : UiTest {};

TEST_F(Timers, FireOnlyWhenTheClockIsAdvanced) {
    HWND w = MakeTop(WS_POPUP);
    ASSERT_EQ(SetTimer(w, 7, 100, nullptr), 7u);
    EXPECT_EQ(CountTimers(w, 7), 0);
    xeport::ClockAdvance(99);
    EXPECT_EQ(CountTimers(w, 7), 0);
    xeport::ClockAdvance(1);
    EXPECT_EQ(CountTimers(w, 7), 1);
    EXPECT_EQ(CountTimers(w, 7), 0); // due again an interval after it was taken
    // However long it was overdue, one message.
    xeport::ClockAdvance(1000);
    EXPECT_EQ(CountTimers(w, 7), 1);
    xeport::ClockAdvance(100);
    EXPECT_EQ(CountTimers(w, 7), 1);
    EXPECT_TRUE(KillTimer(w, 7));
    xeport::ClockAdvance(500);
    EXPECT_EQ(CountTimers(w, 7), 0);
    EXPECT_FALSE(KillTimer(w, 7));
}

TEST_F(Timers, ResettingAndOrderAndLimits) {
    HWND w = MakeTop(WS_POPUP);
    SetTimer(w, 1, 50, nullptr);
    SetTimer(w, 2, 30, nullptr);
    xeport::ClockAdvance(40);
    SetTimer(w, 2, 30, nullptr); // setting again starts the interval over
    xeport::ClockAdvance(20);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 1u);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    xeport::ClockAdvance(10);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 2u);
    // An interval below the minimum is raised to it.
    SetTimer(w, 3, 1, nullptr);
    xeport::ClockAdvance(9);
    EXPECT_EQ(CountTimers(w, 3), 0);
    xeport::ClockAdvance(1);
    EXPECT_EQ(CountTimers(w, 3), 1);
    // Timers die with their window.
    SetTimer(w, 4, 10, nullptr);
    DestroyWindow(w);
    xeport::ClockAdvance(100);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Timers, ThreadTimersAndTimerProcedures) {
    static std::vector<UINT_PTR> s_calls;
    s_calls.clear();
    TIMERPROC proc = [](HWND, UINT msg, UINT_PTR id, DWORD) {
        EXPECT_EQ(msg, (UINT)WM_TIMER);
        s_calls.push_back(id);
    };
    const UINT_PTR a = SetTimer(nullptr, 0, 20, proc);
    const UINT_PTR b = SetTimer(nullptr, 0, 20, nullptr);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(SetTimer(nullptr, a, 40, proc), a); // an existing id is reset, not made anew
    xeport::ClockAdvance(20);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, nullptr);
    EXPECT_EQ(m.wParam, b);
    EXPECT_EQ(m.lParam, 0);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    xeport::ClockAdvance(20);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, a);
    DispatchMessageW(&m);
    EXPECT_EQ(s_calls, (std::vector<UINT_PTR>{a}));
    // A WM_TIMER made up by someone else calls no procedure.
    PostThreadMessageW(GetCurrentThreadId(), WM_TIMER, 99, (LPARAM)proc);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    DispatchMessageW(&m);
    EXPECT_EQ(s_calls.size(), 1u);
    KillTimer(nullptr, a);
    KillTimer(nullptr, b);
}

TEST_F(Timers, ABlockedGetMessageWakesWhenTheTestAdvancesTheClock) {
    std::atomic<HWND> w{nullptr};
    std::atomic<bool> got{false};
    std::atomic<UINT_PTR> id{0};
    std::thread t([&] {
        HWND h = MakeTop(WS_POPUP);
        SetTimer(h, 5, 1000, nullptr);
        w = h;
        MSG m;
        if (GetMessageW(&m, nullptr, 0, 0) > 0) {
            id = m.wParam;
            got = true;
        }
    });
    while (!w) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(got); // the system clock ran on, the pinned one did not
    xeport::ClockAdvance(1000);
    t.join();
    EXPECT_TRUE(got);
    EXPECT_EQ(id.load(), 5u);
}

TEST_F(Timers, OnTheSystemClockAWaitEndsWhenTheTimerIsDue) {
    xeport::ClockUnpin();
    HWND w = MakeTop(WS_POPUP);
    SetTimer(w, 1, 20, nullptr);
    MSG m;
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_TIMER);
}
