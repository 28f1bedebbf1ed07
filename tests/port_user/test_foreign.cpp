// Windows of another program wrapped as the layer's, headless, and the thread's
// messages taken from another program's loop through the layer's descriptor.
#include <poll.h>

#include <thread>

#include <xeport/foreign.h>
#include <xeport/threadid.h>

#include "ui_test_util.h"

using namespace uitest;

namespace {

// Checks windows wrapped around another program's native window, and this thread's messages being
// run from a loop the layer does not own. The layer's own resize of a wrap acts at once, while a
// size reported from another thread waits until this thread pumps. For the loop, a descriptor
// turns readable when messages wait, a pump runs a batch and returns a count, and a timeout tells
// how long to wait for the next timer. Readable polls that descriptor without blocking unless
// given milliseconds.
bool Readable(int fd, int ms = 0) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, ms) == 1 && (p.revents & POLLIN);
}

} // namespace

using Foreign = UiTest;

TEST_F(Foreign, AWrapIsASubclassableTopLevelWindowThatMovesOnlyWithItsNativeWindow) {
    // Zero is not accepted as a native window.
    EXPECT_FALSE(xeport::WrapForeignWindow(0, RECT{0, 0, 10, 10}));
    HWND h = xeport::WrapForeignWindow(0x4242, RECT{30, 40, 230, 140});
    ASSERT_TRUE(h);
    EXPECT_FALSE(xeport::WrapForeignWindow(0x4242, RECT{0, 0, 10, 10})) << "wrapped once at a time";
    EXPECT_EQ(xeport::ForeignWindowNative(h), 0x4242u);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(GetParent(h), nullptr);
    RECT r;
    ASSERT_TRUE(GetClientRect(h, &r));
    // A wrap has no frame, so its client area is the whole rectangle: 230 - 30 is 200 and 140 - 40
    // is 100.
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 100);

    // Subclassed as a plug-in does; the layer's own moves keep its place.
    static std::vector<LPARAM> sizes;
    sizes.clear();
    static WNDPROC previous;
    // The unary plus turns the lambda into a plain function pointer, which can then be cast to
    // LONG_PTR.
    previous = (WNDPROC)SetWindowLongPtrW(
        h, GWLP_WNDPROC, (LONG_PTR)+[](HWND w, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
            if (msg == WM_SIZE) sizes.push_back(lp);
            return CallWindowProcW(previous, w, msg, wp, lp);
        });
    ASSERT_TRUE(previous);
    // The position 0, 0 is ignored and only the size is taken, giving one WM_SIZE.
    EXPECT_TRUE(MoveWindow(h, 0, 0, 180, 90, TRUE));
    ASSERT_TRUE(GetWindowRect(h, &r));
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right - r.left, 180);
    ASSERT_EQ(sizes.size(), 1u);

    // The native side's resize arrives from another thread and is taken with the
    // thread's messages.
    std::thread([h] { EXPECT_TRUE(xeport::SetForeignWindowSize(h, 320, 160)); }).join();
    EXPECT_EQ(sizes.size(), 1u);
    Pump();
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[1], MAKELPARAM(320, 160));
    ASSERT_TRUE(GetWindowRect(h, &r));
    EXPECT_EQ(r.left, 30);
    // The left edge stays at 30, so the right one lands at 30 + 320.
    EXPECT_EQ(r.right, 350);

    HWND plain = MakeTop(WS_POPUP);
    EXPECT_FALSE(xeport::SetForeignWindowSize(plain, 10, 10));
    EXPECT_EQ(xeport::ForeignWindowNative(plain), 0u);
    SetWindowLongPtrW(h, GWLP_WNDPROC, (LONG_PTR)previous);
    EXPECT_TRUE(DestroyWindow(h));
    EXPECT_TRUE(xeport::WrapForeignWindow(0x4242, RECT{0, 0, 10, 10})) << "free again once gone";
}

TEST_F(Foreign, TheHostLoopDescriptorTellsOfMessagesAndThePumpRunsThemThroughTheHooks) {
    HWND w = MakeTop(WS_POPUP);
    const int fd = xeport::GetHostLoopFd();
    ASSERT_GE(fd, 0);
    // The same descriptor comes back on a second call, so a host can register it once.
    EXPECT_EQ(xeport::GetHostLoopFd(), fd);
    // Messages left from creating the window are run first, or the descriptor could already be
    // readable.
    xeport::PumpHostLoop();
    EXPECT_FALSE(Readable(fd));

    static int hooked;
    hooked = 0;
    HHOOK hook = SetWindowsHookExW(
        WH_GETMESSAGE,
        [](int code, WPARAM remove, LPARAM l) -> LRESULT {
            // Checking for PM_REMOVE leaves out mere peeks, so a message looked at and then taken
            // counts once.
            if (code == HC_ACTION && remove == PM_REMOVE && ((MSG*)l)->message == WM_APP) ++hooked;
            return CallNextHookEx(nullptr, code, remove, l);
        },
        nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);
    ClearLog();
    std::thread([w] { PostMessageW(w, WM_APP, 1, 2); }).join();
    // The 5000 ms are only an upper bound; poll returns as soon as the descriptor is readable.
    EXPECT_TRUE(Readable(fd, 5000));
    EXPECT_EQ(xeport::PumpHostLoop(), 1);
    EXPECT_EQ(hooked, 1);
    EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_APP}));
    EXPECT_FALSE(Readable(fd)) << "emptied by the pump";

    // A pump takes a bounded batch and leaves the descriptor readable for the rest.
    for (int i = 0; i < 300; ++i) PostMessageW(w, WM_APP, i, 0);
    const int first = xeport::PumpHostLoop();
    EXPECT_LT(first, 300);
    EXPECT_TRUE(Readable(fd));
    // The second pump must take all the rest, so with the same bound on both calls a batch holds
    // at least 150 messages.
    EXPECT_EQ(first + xeport::PumpHostLoop(), 300);

    // WM_QUIT is taken, not dispatched: it ends the pump.
    PostQuitMessage(3);
    // WM_QUIT is produced only once no posted message is left, so this later WM_APP still comes
    // first. The peek below shows that neither remains.
    PostMessageW(w, WM_APP, 0, 0);
    EXPECT_EQ(xeport::PumpHostLoop(), 1);
    MSG m;
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
    UnhookWindowsHookEx(hook);
}

TEST_F(Foreign, TheHostLoopTimeoutIsTheNextTimer) {
    HWND w = MakeTop(WS_POPUP);
    // With no timer set the answer is -1, which poll takes as waiting without limit.
    EXPECT_EQ(xeport::GetHostLoopTimeout(), -1);
    ASSERT_TRUE(SetTimer(w, 7, 300, nullptr));
    // On the pinned clock the clock's moves tell of timers.
    EXPECT_EQ(xeport::GetHostLoopTimeout(), -1);
    const int fd = xeport::GetHostLoopFd();
    xeport::PumpHostLoop();
    // Exactly the timer's period, so it is due now and the pump has one message to run.
    xeport::ClockAdvance(300);
    EXPECT_TRUE(Readable(fd));
    EXPECT_EQ(xeport::PumpHostLoop(), 1);

    xeport::ClockUnpin();
    // Using id 7 again replaces the earlier timer and starts its 300 ms afresh on the running
    // clock.
    ASSERT_TRUE(SetTimer(w, 7, 300, nullptr));
    const int left = xeport::GetHostLoopTimeout();
    EXPECT_GT(left, 0);
    // Real time passes between the two calls, so only a range can be checked.
    EXPECT_LE(left, 300);
    KillTimer(w, 7);
    EXPECT_EQ(xeport::GetHostLoopTimeout(), -1);
}
