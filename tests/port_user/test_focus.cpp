// Focus, activation and capture, with their messages in Windows' order.
#include <xeport/threadid.h>

#include "ui_test_util.h"

using namespace uitest;

// Checks how focus, activation and capture pass between windows, and which messages and return
// values go with each change. A typical test sets up a state, clears the shared message log, makes
// one call and compares what was logged; without the clearing, messages from the setup would be
// counted too. Two tests put a CBT hook in the way and check that a refused change leaves things
// as they were. Handlers and hook procedures here capture nothing, so what they share with a test
// body is static.
struct Focus : UiTest {};

TEST_F(Focus, SetFocusSendsKillFocusThenSetFocusWithTheOtherWindow) {
    HWND top = MakeTop();
    HWND a = MakeChild(top, 1, 0, 0, 10, 10);
    HWND b = MakeChild(top, 2, 20, 0, 10, 10);
    SetFocus(a);
    static HWND s_focusInKill = nullptr;
    SetHandler(a, [](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
        // Asked from inside WM_KILLFOCUS, GetFocus already names the window that gains the focus,
        // not the one being told.
        if (m == WM_KILLFOCUS) s_focusInKill = GetFocus();
        return false;
    });
    ClearLog();
    EXPECT_EQ(SetFocus(b), a);
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].hwnd, a);
    EXPECT_EQ(Log()[0].msg, (UINT)WM_KILLFOCUS);
    // Each message names the other party in wParam: the loser learns who gains, the gainer learns
    // who lost.
    EXPECT_EQ((HWND)Log()[0].wParam, b);
    EXPECT_EQ(Log()[1].hwnd, b);
    EXPECT_EQ(Log()[1].msg, (UINT)WM_SETFOCUS);
    EXPECT_EQ((HWND)Log()[1].wParam, a);
    EXPECT_EQ(s_focusInKill, b);
    EXPECT_EQ(GetFocus(), b);
    ClearLog();
    EXPECT_EQ(SetFocus(b), b); // no change, no messages
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(SetFocus(nullptr), b);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].msg, (UINT)WM_KILLFOCUS);
    // Nobody gains the focus, so wParam is null and no WM_SETFOCUS follows.
    EXPECT_EQ(Log()[0].wParam, 0u);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(Focus, ACbtHookVetoesAFocusChange) {
    HWND top = MakeTop();
    HWND a = MakeChild(top, 1, 0, 0, 10, 10);
    HWND b = MakeChild(top, 2, 20, 0, 10, 10);
    SetFocus(a);
    static HWND s_guarded = nullptr;
    // Assigned apart from the declaration, because a static initializer runs once and would keep
    // an old handle if the test were repeated.
    s_guarded = b;
    HHOOK hook = SetWindowsHookExW(
        WH_CBT,
        [](int code, WPARAM w, LPARAM l) -> LRESULT {
            // A nonzero answer from a CBT hook refuses the change.
            if (code == HCBT_SETFOCUS && (HWND)w == s_guarded) return 1;
            return CallNextHookEx(nullptr, code, w, l);
        },
        nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);
    ClearLog();
    // A refusal is answered with null rather than the previous focus, and it happens before either
    // window is told.
    EXPECT_EQ(SetFocus(b), nullptr);
    EXPECT_EQ(GetFocus(), a);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(SetFocus(top), a); // other changes pass
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
    EXPECT_EQ(SetFocus(b), top);
}

TEST_F(Focus, ActivationMessagesAndFocusFollowTheActiveWindow) {
    HWND one = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
    HWND child = MakeChild(one, 1, 0, 0, 10, 10);
    SetFocus(child);
    // Created without WS_VISIBLE, so the first window is still active when the log is cleared.
    HWND two = MakeTop(WS_OVERLAPPEDWINDOW, 50, 50, 100, 100);
    ClearLog();
    EXPECT_EQ(SetActiveWindow(two), one);
    const auto order = Only({WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS});
    // The old window is deactivated completely before the new one hears anything, and the focus
    // moves last.
    EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{{one, WM_NCACTIVATE},
                                                         {one, WM_ACTIVATE},
                                                         {two, WM_NCACTIVATE},
                                                         {two, WM_ACTIVATE},
                                                         {child, WM_KILLFOCUS},
                                                         {two, WM_SETFOCUS}}));
    for (const Logged& l : Log()) {
        if (l.msg == WM_ACTIVATE) {
            // The low word of wParam is the new state, and lParam is the window on the other side
            // of the change.
            EXPECT_EQ(LOWORD(l.wParam), l.hwnd == one ? WA_INACTIVE : WA_ACTIVE);
            EXPECT_EQ((HWND)l.lParam, l.hwnd == one ? two : one);
        }
    }
    EXPECT_EQ(GetActiveWindow(), two);
    EXPECT_EQ(GetForegroundWindow(), two);
    EXPECT_EQ(GetTopWindow(nullptr), two); // raised
    // Focus into the other window activates it first.
    ClearLog();
    SetFocus(child);
    EXPECT_EQ(GetActiveWindow(), one);
    EXPECT_EQ(GetFocus(), child);
    // A CBT hook can refuse an activation.
    HHOOK hook = SetWindowsHookExW(
        WH_CBT,
        [](int code, WPARAM w, LPARAM l) -> LRESULT {
            // Only activation is refused; other CBT events go on down the hook chain.
            return code == HCBT_ACTIVATE ? 1 : CallNextHookEx(nullptr, code, w, l);
        },
        nullptr, 0);
    EXPECT_EQ(SetActiveWindow(two), nullptr);
    EXPECT_EQ(GetActiveWindow(), one);
    UnhookWindowsHookEx(hook);
}

TEST_F(Focus, HidingOrDisablingOrDestroyingMovesFocusAndActivation) {
    HWND owner = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND child = MakeChild(owner, 1, 0, 0, 10, 10);
    HWND inner = MakeChild(child, 2, 0, 0, 5, 5);
    // The focus sits on a descendant of the window that is hidden and later disabled, so both
    // calls have to look below the window they are given.
    SetFocus(inner);
    ShowWindow(child, SW_HIDE);
    EXPECT_EQ(GetFocus(), owner); // to the parent of the hidden child
    ShowWindow(child, SW_SHOW);
    SetFocus(inner);
    EnableWindow(child, FALSE);
    // Unlike hiding, disabling hands the focus to no other window.
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_TRUE(EnableWindow(child, TRUE)); // answers that it was disabled
    // An owned window that goes away gives the activation back to its owner.
    HWND popup = CreateWindowExW(0, RecordClass(), u"p", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, owner,
                                 nullptr, nullptr, nullptr);
    // A popup created visible takes the activation at once.
    EXPECT_EQ(GetActiveWindow(), popup);
    DestroyWindow(popup);
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(GetFocus(), owner);
}

TEST_F(Focus, EnableWindowSendsCancelModeAndEnable) {
    HWND top = MakeTop();
    HWND c = MakeChild(top, 1, 0, 0, 10, 10);
    SetCapture(c);
    ClearLog();
    // The answer is whether the window was disabled before, so the first call gives FALSE and the
    // repeat gives TRUE.
    EXPECT_FALSE(EnableWindow(c, FALSE));
    // WM_CAPTURECHANGED falls in the middle because handling WM_CANCELMODE releases the capture,
    // before WM_ENABLE is sent.
    EXPECT_EQ(MessagesOf(c), (std::vector<UINT>{WM_CANCELMODE, WM_CAPTURECHANGED, WM_ENABLE}));
    EXPECT_EQ(GetCapture(), nullptr); // the default procedure let the capture go
    ClearLog();
    EXPECT_TRUE(EnableWindow(c, FALSE)); // already disabled: nothing sent
    EXPECT_TRUE(MessagesOf(c).empty());
}

TEST_F(Focus, CaptureChangesAreAnnounced) {
    HWND top = MakeTop();
    HWND a = MakeChild(top, 1, 0, 0, 10, 10);
    HWND b = MakeChild(top, 2, 20, 0, 10, 10);
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(GetCapture(), a);
    ClearLog();
    EXPECT_EQ(SetCapture(b), a);
    // Only the window losing the capture is told, with the new holder in lParam; the gainer gets
    // no message.
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].hwnd, a);
    EXPECT_EQ(Log()[0].msg, (UINT)WM_CAPTURECHANGED);
    EXPECT_EQ((HWND)Log()[0].lParam, b);
    ClearLog();
    EXPECT_TRUE(ReleaseCapture());
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].hwnd, b);
    // After a plain release there is no new holder to name.
    EXPECT_EQ(Log()[0].lParam, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    SetCapture(a);
    ClearLog();
    // Destroying the holder has to end the capture, or GetCapture would go on naming a dead
    // window.
    DestroyWindow(a);
    EXPECT_EQ(GetCapture(), nullptr);
}
