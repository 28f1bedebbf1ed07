// Posting, sending across threads, retrieval order and filters, modal loops.
#include <atomic>
#include <cstring>
#include <thread>

#include <xeport/event.h>
#include <xeport/processmsg.h>
#include <xeport/threadid.h>

#include "ui_test_util.h"

using namespace uitest;

struct Messages : UiTest {};

TEST_F(Messages, APostedMessageIsDispatchedByPumping) {
    HWND w = MakeTop(WS_POPUP);
    ClearLog();
    ASSERT_TRUE(PostMessageW(w, WM_USER + 1, 11, 22));
    EXPECT_TRUE(MessagesOf(w).empty()); // nothing happens until the queue is pumped
    MSG m;
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.hwnd, w);
    EXPECT_EQ(m.message, (UINT)WM_USER + 1);
    EXPECT_EQ(m.wParam, 11u);
    EXPECT_EQ(m.lParam, 22);
    EXPECT_EQ(m.time, 100000u);
    DispatchMessageW(&m);
    EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_USER + 1}));
}

TEST_F(Messages, RetrievalOrderAndFilters) {
    HWND a = MakeTop(WS_POPUP);
    HWND b = MakeTop(WS_POPUP);
    HWND child = MakeChild(a, 1, 0, 0, 5, 5, WS_CHILD);
    PostMessageW(a, WM_USER + 1, 0, 0);
    PostMessageW(b, WM_USER + 2, 0, 0);
    PostMessageW(child, WM_USER + 3, 0, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_USER + 4, 0, 0);
    PostMessageW(a, WM_APP, 0, 0);
    MSG m;
    // A window filter takes the window and its children.
    ASSERT_TRUE(PeekMessageW(&m, a, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_USER + 1);
    ASSERT_TRUE(PeekMessageW(&m, a, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_USER + 3);
    // -1 takes only thread messages.
    ASSERT_TRUE(PeekMessageW(&m, (HWND)-1, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_USER + 4);
    EXPECT_EQ(m.hwnd, nullptr);
    // A range filter; PM_NOREMOVE leaves the message.
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_APP, WM_APP, PM_NOREMOVE));
    EXPECT_EQ(m.message, (UINT)WM_APP);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_USER + 2);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_APP);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(GetMessageW(&m, (HWND)(uintptr_t)0x7FFF0001, 0, 0), -1);
}

TEST_F(Messages, QuitComesAfterPostedMessagesAndBeforePaintAndTimers) {
    HWND w = MakeTop(WS_POPUP | WS_VISIBLE);
    Pump();
    SetTimer(w, 1, 10, nullptr);
    xeport::ClockAdvance(10);
    InvalidateRect(w, nullptr, FALSE);
    PostQuitMessage(3);
    PostMessageW(w, WM_USER, 0, 0);
    MSG m;
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_USER);
    EXPECT_FALSE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_PAINT);
    DispatchMessageW(&m);
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_TIMER);
}

TEST_F(Messages, PointerMessagesCannotBePostedAndQueuesAreBounded) {
    HWND w = MakeTop(WS_POPUP);
    EXPECT_FALSE(PostMessageW(w, WM_SETTEXT, 0, (LPARAM)u"x"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MESSAGE_SYNC_ONLY);
    EXPECT_FALSE(PostMessageW(w, WM_COPYDATA, 0, 0));
    int posted = 0;
    while (PostMessageW(w, WM_USER, 0, 0)) ++posted;
    EXPECT_EQ(posted, 10000);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_QUOTA);
    EXPECT_FALSE(PostThreadMessageW(0x7FFFFFF0, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_THREAD_ID);
}

// A window owned by a thread of its own that pumps until told to stop.
struct OwnerThread {
    std::atomic<HWND> hwnd{nullptr};
    std::atomic<DWORD> tid{0};
    std::thread thread;

    explicit OwnerThread(std::function<void(HWND)> setup = {}) {
        thread = std::thread([this, setup] {
            HWND w = MakeTop(WS_POPUP);
            if (setup) setup(w);
            tid = GetCurrentThreadId();
            hwnd = w;
            MSG m;
            while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
        });
        while (!hwnd) std::this_thread::yield();
    }
    ~OwnerThread() {
        PostThreadMessageW(tid, WM_QUIT, 0, 0);
        thread.join();
    }
};

TEST_F(Messages, CrossThreadSendRunsOnTheOwnerWhileTheSenderWaits) {
    static std::atomic<DWORD> s_handledOn{0};
    OwnerThread owner([](HWND w) {
        SetHandler(w, [](HWND, UINT m, WPARAM wp, LPARAM, LRESULT* r) {
            if (m != WM_USER) return false;
            s_handledOn = GetCurrentThreadId();
            *r = (LRESULT)wp * 2;
            return true;
        });
    });
    EXPECT_EQ(SendMessageW(owner.hwnd, WM_USER, 21, 0), 42);
    EXPECT_EQ(s_handledOn.load(), owner.tid.load());
    EXPECT_NE(s_handledOn.load(), GetCurrentThreadId());
    // Text travels through the sent message too.
    EXPECT_TRUE(SetWindowTextW(owner.hwnd, u"across"));
    WCHAR buf[16];
    EXPECT_EQ(GetWindowTextW(owner.hwnd, buf, 16), 6);
}

TEST_F(Messages, ASendBackToTheWaitingSenderDoesNotDeadlock) {
    HWND mine = MakeTop(WS_POPUP);
    static std::atomic<HWND> s_back{nullptr};
    s_back = mine;
    SetHandler(mine, [](HWND, UINT m, WPARAM wp, LPARAM, LRESULT* r) {
        if (m != WM_USER + 7) return false;
        *r = (LRESULT)wp + 1;
        return true;
    });
    OwnerThread owner([](HWND w) {
        SetHandler(w, [](HWND, UINT m, WPARAM wp, LPARAM, LRESULT* r) {
            if (m != WM_USER) return false;
            // Sent back to the thread that is waiting in SendMessageW for us.
            *r = SendMessageW(s_back, WM_USER + 7, wp, 0) * 10;
            return true;
        });
    });
    EXPECT_EQ(SendMessageW(owner.hwnd, WM_USER, 4, 0), 50);
    EXPECT_EQ(MessagesOf(mine, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}),
              (std::vector<UINT>{WM_USER + 7}));
}

TEST_F(Messages, ASendToAThreadThatEndsIsAnsweredWithZero) {
    std::atomic<HWND> w{nullptr};
    std::atomic<bool> stop{false};
    std::thread t([&] {
        HWND h = MakeTop(WS_POPUP);
        w = h;
        // Never pumps: the pending send is answered when the thread ends.
        while (!stop) std::this_thread::yield();
    });
    while (!w) std::this_thread::yield();
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop = true;
    });
    EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 0);
    t.join();
    stopper.join();
    EXPECT_FALSE(IsWindow(w)); // its windows went with it
}

TEST_F(Messages, CallsOnAnotherThreadsWindowRunOnItsThread) {
    static std::atomic<DWORD> s_posOn{0};
    OwnerThread owner([](HWND w) {
        SetHandler(w, [](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
            if (m == WM_WINDOWPOSCHANGING) s_posOn = GetCurrentThreadId();
            return false;
        });
    });
    EXPECT_TRUE(MoveWindow(owner.hwnd, 5, 6, 70, 80, TRUE));
    EXPECT_EQ(s_posOn.load(), owner.tid.load());
    RECT r;
    GetWindowRect(owner.hwnd, &r);
    EXPECT_EQ(r.right, 75);
    EXPECT_FALSE(DestroyWindow(owner.hwnd)); // never from another thread
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetWindowThreadProcessId(owner.hwnd, nullptr), owner.tid.load());
}

TEST_F(Messages, ANestedModalLoopEndsWithAPostedMessage) {
    HWND w = MakeTop(WS_POPUP);
    static int s_depth = 0, s_maxDepth = 0;
    static bool s_done = false;
    SetHandler(w, [](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == WM_USER + 1) {
            // A modal loop of its own, as a dialog or a message box would run.
            ++s_depth;
            s_maxDepth = std::max(s_maxDepth, s_depth);
            PostMessageW(h, WM_USER + 2, 0, 0);
            PostMessageW(h, WM_USER + 3, 0, 0);
            MSG msg;
            while (!s_done && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
            --s_depth;
            return true;
        }
        if (m == WM_USER + 3) s_done = true;
        return false;
    });
    PostMessageW(w, WM_USER + 1, 0, 0);
    PostMessageW(w, WM_USER + 4, 0, 0);
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    DispatchMessageW(&msg); // runs the nested loop to its end
    EXPECT_TRUE(s_done);
    EXPECT_EQ(s_maxDepth, 1);
    EXPECT_EQ(MessagesOf(w, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}),
              (std::vector<UINT>{WM_USER + 1, WM_USER + 4, WM_USER + 2, WM_USER + 3}));
}

TEST_F(Messages, RegisteredMessagesShareOneNumberPerName) {
    const UINT a = RegisterWindowMessageW(u"MSH_SCROLL_LINES_MSG");
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageW(u"msh_scroll_lines_msg"), a);
    EXPECT_NE(RegisterWindowMessageW(u"Other"), a);
    EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
}

TEST_F(Messages, InSendMessageAndEarlyReply) {
    static std::atomic<bool> s_inSend{false};
    static std::atomic<bool> s_replied{false};
    static std::atomic<bool> s_release{false};
    OwnerThread owner([](HWND w) {
        SetHandler(w, [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
            if (m != WM_USER) return false;
            s_inSend = InSendMessage() != FALSE;
            ReplyMessage(5); // the sender goes on while this handler still runs
            s_replied = (InSendMessageEx(nullptr) & ISMEX_REPLIED) != 0;
            while (!s_release) std::this_thread::yield();
            *r = 9;
            return true;
        });
    });
    EXPECT_EQ(SendMessageW(owner.hwnd, WM_USER, 0, 0), 5);
    s_release = true;
    EXPECT_TRUE(s_inSend);
    EXPECT_FALSE(InSendMessage());
    // The handler's own answer is dropped once it has replied.
    EXPECT_EQ(SendMessageW(owner.hwnd, WM_NULL, 0, 0), 0);
    EXPECT_TRUE(s_replied);
}

// A wait for a message that also ends on an event or a limit, for code that must keep
// its thread's messages moving while it waits for another thread.
TEST_F(Messages, AWaitForAnEventAlsoEndsOnAMessageOrItsTime) {
    HWND w = MakeTop(WS_POPUP);
    xeport::ClockEvent e;
    using xeport::WaitClock;
    std::thread poster([&] { PostMessageW(w, WM_USER + 5, 0, 0); });
    EXPECT_EQ(WAIT_OBJECT_0 + 1,
              xeport::MsgWaitForEvent(&e, xeport::kWaitForever, WaitClock::Layer));
    poster.join();
    MSG m;
    EXPECT_TRUE(PeekMessageW(&m, w, 0, 0, PM_REMOVE));

    // A send from another thread is answered during the wait; the event then ends it.
    static std::atomic<int> s_answered;
    s_answered = 0;
    SetHandler(w, [](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        if (msg != WM_USER + 6) return false;
        ++s_answered;
        *r = 7;
        return true;
    });
    std::thread sender([&] {
        EXPECT_EQ(7, SendMessageW(w, WM_USER + 6, 0, 0));
        e.Set();
    });
    EXPECT_EQ(WAIT_OBJECT_0, xeport::MsgWaitForEvent(&e, xeport::kWaitForever, WaitClock::Layer));
    sender.join();
    EXPECT_EQ(s_answered, 1);
    e.Reset();

    // The limit: on the pinned clock once it has been moved past it, on the system clock
    // while the pinned one stands still.
    const uint64_t before = xeport::ClockTickMs();
    std::atomic<bool> done{false};
    std::thread mover([&] {
        while (!done) {
            xeport::ClockAdvance(10);
            std::this_thread::yield();
        }
    });
    EXPECT_EQ(WAIT_TIMEOUT, xeport::MsgWaitForEvent(&e, 100, WaitClock::Layer));
    done = true;
    mover.join();
    EXPECT_GE(xeport::ClockTickMs() - before, 100u);
    const uint64_t still = xeport::ClockTickMs();
    EXPECT_EQ(WAIT_TIMEOUT, xeport::MsgWaitForEvent(nullptr, 5, WaitClock::System));
    EXPECT_EQ(xeport::ClockTickMs(), still);
}

// A send with a limit: answered in time it gives the answer; past the limit the
// sender goes on, and a receiver still reading its copy data reads the bytes as
// they were sent, from a copy that outlives the sender's.
TEST_F(Messages, ASendWithALimitLeavesALateReceiverItsOwnCopy) {
    static std::atomic<bool> s_go{false};
    static std::atomic<int> s_read{-1};
    OwnerThread owner([](HWND w) {
        SetHandler(w, [](HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT* r) {
            if (m == WM_USER) {
                *r = (LRESULT)wp + 1;
                return true;
            }
            if (m != WM_COPYDATA) return false;
            while (!s_go) std::this_thread::yield();
            const auto* cds = (const COPYDATASTRUCT*)lp;
            s_read = cds->cbData == 4 && std::memcmp(cds->lpData, "data", 4) == 0 ? (int)cds->dwData : 0;
            *r = 1;
            return true;
        });
    });
    DWORD_PTR answer = 0;
    EXPECT_NE(0, SendMessageTimeoutW(owner.hwnd, WM_USER, 6, 0, SMTO_NORMAL, 5000, &answer));
    EXPECT_EQ(7u, answer);
    {
        char bytes[4] = {'d', 'a', 't', 'a'};
        COPYDATASTRUCT cds{9, 4, bytes};
        EXPECT_EQ(0, SendMessageTimeoutW(owner.hwnd, WM_COPYDATA, 0, (LPARAM)&cds, SMTO_NORMAL, 30, &answer));
        EXPECT_EQ((DWORD)ERROR_TIMEOUT, GetLastError());
        EXPECT_EQ(0u, answer);
        std::memset(bytes, 'x', sizeof bytes);
    }
    s_go = true;
    // The next send is handled after the late one, which has read its copy by then.
    EXPECT_NE(0, SendMessageTimeoutW(owner.hwnd, WM_USER, 1, 0, SMTO_NORMAL, 5000, &answer));
    EXPECT_EQ(9, s_read.load());
    // A stale handle, and this thread's own window, called directly.
    EXPECT_EQ(0, SendMessageTimeoutW((HWND)(uintptr_t)0x7ffe0001, WM_USER, 0, 0, SMTO_NORMAL, 10, &answer));
    HWND mine = MakeTop(WS_POPUP);
    SetHandler(mine, [](HWND, UINT m, WPARAM wp, LPARAM, LRESULT* r) {
        if (m != WM_USER) return false;
        *r = (LRESULT)wp * 3;
        return true;
    });
    EXPECT_NE(0, SendMessageTimeoutW(mine, WM_USER, 5, 0, SMTO_BLOCK, 0, &answer));
    EXPECT_EQ(15u, answer);
}
