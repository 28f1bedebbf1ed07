// WH_GETMESSAGE and WH_CBT.
#include <atomic>
#include <thread>

#include <xeport/threadid.h>

#include "ui_test_util.h"

using namespace uitest;

namespace {

// Installs WH_GETMESSAGE and WH_CBT hooks on a thread, triggers them with messages, focus changes
// and window creation, and checks what they saw, changed or refused. The callbacks are lambdas
// without captures, as a hook procedure is a plain function pointer, so they report through
// globals and static locals. The fixture empties the shared vectors after each test, and each test
// removes the hooks it installed.
struct Seen {
    UINT msg;
    // The hook's wParam: PM_REMOVE when the message leaves the queue, PM_NOREMOVE when it is only
    // peeked at.
    WPARAM remove;
};
std::vector<Seen> g_seen;
// Global so that each callback can name its own hook to CallNextHookEx, and the second can remove
// itself.
HHOOK g_first = nullptr;
HHOOK g_second = nullptr;
std::vector<int> g_order;

} // namespace

struct Hooks : UiTest {
    void TearDown() override {
        g_seen.clear();
        g_order.clear();
        UiTest::TearDown();
    }
};

TEST_F(Hooks, GetMessageHookSeesAndMayChangeWhatIsTaken) {
    HWND w = MakeTop(WS_POPUP);
    HHOOK h = SetWindowsHookExW(
        WH_GETMESSAGE,
        [](int code, WPARAM remove, LPARAM l) -> LRESULT {
            MSG* m = (MSG*)l;
            // Stored before the rewrite below, so the record keeps the message as it was posted.
            g_seen.push_back(Seen{m->message, remove});
            // A consumer turns the message it took into WM_NULL.
            if (code == HC_ACTION && remove == PM_REMOVE && m->message == WM_USER + 1) {
                // The hook gets the caller's message itself, so this is what GetMessageW hands
                // out. The PM_REMOVE test leaves a mere peek unchanged.
                m->message = WM_NULL;
                m->wParam = m->lParam = 0;
            }
            return CallNextHookEx(nullptr, code, remove, l);
        },
        nullptr, GetCurrentThreadId());
    ASSERT_TRUE(h);
    PostMessageW(w, WM_USER + 1, 5, 6);
    MSG m;
    // The peek leaves the message queued, so one post runs the hook twice: here unchanged, then as
    // WM_NULL in GetMessageW.
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, (UINT)WM_USER + 1);
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_NULL);
    EXPECT_EQ(m.wParam, 0u);
    ClearLog();
    DispatchMessageW(&m);
    EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_NULL}));
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].remove, (WPARAM)PM_NOREMOVE);
    EXPECT_EQ(g_seen[1].remove, (WPARAM)PM_REMOVE);
    // Sent messages never pass the hook.
    SendMessageW(w, WM_USER + 2, 0, 0);
    // A send within the thread calls the window procedure directly and takes nothing from the
    // queue.
    EXPECT_EQ(g_seen.size(), 2u);
    EXPECT_TRUE(UnhookWindowsHookEx(h));
    // The handle died with the first call, so a second removal fails with its own error.
    EXPECT_FALSE(UnhookWindowsHookEx(h));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HOOK_HANDLE);
}

TEST_F(Hooks, ChainsRunNewestFirstAndCanBeLeftFromInside) {
    HWND top = MakeTop();
    HWND child = MakeChild(top, 1, 0, 0, 10, 10);
    g_first = SetWindowsHookExW(
        WH_CBT,
        [](int code, WPARAM w, LPARAM l) -> LRESULT {
            // CBT hooks are called for other events too; recording only focus changes keeps the
            // order exact.
            if (code == HCBT_SETFOCUS) g_order.push_back(1);
            return CallNextHookEx(g_first, code, w, l);
        },
        nullptr, GetCurrentThreadId());
    g_second = SetWindowsHookExW(
        WH_CBT,
        [](int code, WPARAM w, LPARAM l) -> LRESULT {
            if (code == HCBT_SETFOCUS) {
                g_order.push_back(2);
                // The hook drops out in the middle of its own call. CallNextHookEx with the
                // removed handle must still find the older hook, or the order would be 2 alone
                // instead of 2, 1.
                UnhookWindowsHookEx(g_second); // still passes the call on
            }
            return CallNextHookEx(g_second, code, w, l);
        },
        nullptr, GetCurrentThreadId());
    SetFocus(child);
    EXPECT_EQ(g_order, (std::vector<int>{2, 1}));
    g_order.clear();
    SetFocus(nullptr);
    EXPECT_EQ(g_order, (std::vector<int>{1}));
    UnhookWindowsHookEx(g_first);
    // The module is null and the thread 0 as well, yet the error names the hook kind.
    EXPECT_EQ(SetWindowsHookExW(
                  WH_KEYBOARD, [](int, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr, 0),
              nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HOOK_FILTER);
}

TEST_F(Hooks, CbtHookRefusesCreationAndDestruction) {
    // Static, so the lambda can read it without a capture and the test can switch it off between
    // the two destroy calls.
    static bool s_refuseDestroy = true;
    HHOOK h = SetWindowsHookExW(
        WH_CBT,
        [](int code, WPARAM w, LPARAM l) -> LRESULT {
            if (code == HCBT_CREATEWND) {
                auto* cbt = (CBT_CREATEWNDW*)l;
                // A nonzero return refuses the creation. The name may be null, so it is tested
                // before its first character.
                if (cbt->lpcs->lpszName && cbt->lpcs->lpszName[0] == u'X') return 1;
                cbt->lpcs->cx = 77; // may change where the window goes
                // The window exists and may be subclassed here.
                EXPECT_TRUE(IsWindow((HWND)w));
            }
            if (code == HCBT_DESTROYWND && s_refuseDestroy) return 1;
            return CallNextHookEx(nullptr, code, w, l);
        },
        nullptr, GetCurrentThreadId());
    // The count shows that the refused window leaves nothing behind, which a null result alone
    // would not prove.
    const int before = xeport::UiWindowCount();
    EXPECT_EQ(CreateWindowExW(0, RecordClass(), u"X", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    EXPECT_EQ(xeport::UiWindowCount(), before);
    HWND ok = CreateWindowExW(0, RecordClass(), u"ok", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_TRUE(ok);
    RECT r;
    GetWindowRect(ok, &r);
    // Created 10 wide at x 0, but the hook's cx of 77 won.
    EXPECT_EQ(r.right, 77);
    EXPECT_FALSE(DestroyWindow(ok));
    EXPECT_TRUE(IsWindow(ok));
    s_refuseDestroy = false;
    EXPECT_TRUE(DestroyWindow(ok));
    UnhookWindowsHookEx(h);
}

TEST_F(Hooks, AThreadHookSeesOnlyItsThread) {
    // Atomic because a hook that reached the other thread would count from there.
    static std::atomic<int> s_calls{0};
    HHOOK h = SetWindowsHookExW(
        WH_GETMESSAGE,
        [](int code, WPARAM w, LPARAM l) -> LRESULT {
            ++s_calls;
            return CallNextHookEx(nullptr, code, w, l);
        },
        nullptr, GetCurrentThreadId());
    // The thread posts to itself and takes the message from its own queue. Joining first makes the
    // zero below final; the same steps on the hooked thread then count exactly one.
    std::thread other([] {
        PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0);
        MSG m;
        PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);
    });
    other.join();
    EXPECT_EQ(s_calls.load(), 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0);
    MSG m;
    PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);
    EXPECT_EQ(s_calls.load(), 1);
    UnhookWindowsHookEx(h);
}
