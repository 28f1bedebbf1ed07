// Injected keyboard and mouse input: routing, encodings, key state, tracking.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <xeport/threadid.h>

#include "ui_test_util.h"

using namespace uitest;

namespace {

// Takes the next message (dispatching it), skipping cursor and hit-test chatter.
MSG Next() {
    MSG m{};
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        // Translating here posts the character of a key press, so after a WM_KEYDOWN for a letter
        // the next call returns its WM_CHAR. A test that presses such a key must take both
        // messages.
        TranslateMessage(&m);
        DispatchMessageW(&m);
        // The skipped messages have already been dispatched, so their window procedures still run;
        // only the caller does not see them.
        if (m.message != WM_PAINT && m.message != WM_NCMOUSEMOVE) return m;
    }
    // An empty queue gives a zeroed MSG, so a message of 0 tells a test that nothing was left.
    return MSG{};
}

} // namespace

struct Input : UiTest {};

TEST_F(Input, KeysGoToTheFocusWithWindowsEncodings) {
    HWND top = MakeTop();
    HWND edit = MakeChild(top, 1, 0, 0, 50, 20);
    SetFocus(edit);
    Pump();
    xeport::InputKey('A', false);
    MSG m = Next();
    EXPECT_EQ(m.hwnd, edit);
    EXPECT_EQ(m.message, (UINT)WM_KEYDOWN);
    EXPECT_EQ(m.wParam, (WPARAM)'A');
    // In lParam the low word is the repeat count, bits 16 to 23 the scan code, bit 24 the extended
    // flag, bit 30 the previous state and bit 31 the release.
    EXPECT_EQ(m.lParam, 0x001E0001); // repeat 1, scan code 0x1E, first press
    m = Next();
    EXPECT_EQ(m.message, (UINT)WM_CHAR);
    EXPECT_EQ(m.wParam, (WPARAM)u'a');
    xeport::InputKey('A', false); // auto-repeat: the previous-state bit
    m = Next();
    EXPECT_EQ(m.lParam, 0x401E0001);
    // Takes the WM_CHAR of the repeated press, so that the release is next in the queue.
    Next();
    xeport::InputKey('A', true);
    m = Next();
    EXPECT_EQ(m.message, (UINT)WM_KEYUP);
    // A release sets bit 30 (the key was down) and bit 31 (it goes up): 0x001E0001 + 0x40000000 +
    // 0x80000000 = 0xC01E0001. The cast compares the low 32 bits as unsigned, free of the sign
    // that bit 31 can give.
    EXPECT_EQ((DWORD)m.lParam, 0xC01E0001u);
    xeport::InputKey(VK_LEFT, false);
    // An arrow key makes no character, so one call takes all that the press produced.
    m = Next();
    EXPECT_EQ(m.wParam, (WPARAM)VK_LEFT);
    EXPECT_EQ(m.lParam, 0x014B0001); // extended key
    xeport::InputKey(VK_LEFT, true);
    Next();
}

TEST_F(Input, CharactersFollowShiftCapsAndControl) {
    HWND top = MakeTop();
    SetFocus(top);
    Pump();
    // Injects the whole chord, releases included, before reading a message. The result is right
    // only because translation uses the key state as of each message taken: by then the held keys
    // are physically up again. Returns the last character seen, or 0 if the keys made none.
    auto charOf = [](std::initializer_list<WORD> held, WORD key) {
        for (WORD k : held) xeport::InputKey(k, false);
        xeport::InputKey(key, false);
        xeport::InputKey(key, true);
        for (WORD k : held) xeport::InputKey(k, true);
        WPARAM ch = 0;
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            // Translating without dispatching is enough, since the posted character is read from
            // the queue by this same loop.
            TranslateMessage(&m);
            if (m.message == WM_CHAR || m.message == WM_SYSCHAR) ch = m.wParam;
        }
        return ch;
    };
    EXPECT_EQ(charOf({}, '1'), (WPARAM)u'1');
    EXPECT_EQ(charOf({VK_SHIFT}, '1'), (WPARAM)u'!');
    EXPECT_EQ(charOf({VK_SHIFT}, 'Q'), (WPARAM)u'Q');
    // Control with a letter gives its control code: 'C' is 0x43, less 0x40 is 3.
    EXPECT_EQ(charOf({VK_CONTROL}, 'C'), 3u);
    EXPECT_EQ(charOf({VK_SHIFT}, VK_OEM_2), (WPARAM)u'?');
    EXPECT_EQ(charOf({}, VK_RETURN), (WPARAM)u'\r');
    EXPECT_EQ(charOf({}, VK_LEFT), 0u);
    EXPECT_EQ(charOf({}, VK_CAPITAL), 0u); // caps lock on
    // This line and the next depend on the caps lock press above: caps alone gives the capital,
    // and Shift with caps turns it back to the small letter.
    EXPECT_EQ(charOf({}, 'Q'), (WPARAM)u'Q');
    EXPECT_EQ(charOf({VK_SHIFT}, 'Q'), (WPARAM)u'q');
    // The syllable is a single UTF-16 unit, so one WM_CHAR carries it whole, with no key press
    // behind it.
    xeport::InputChar(u'한');
    MSG m;
    WPARAM ch = 0;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        if (m.message == WM_CHAR) ch = m.wParam;
    }
    EXPECT_EQ(ch, (WPARAM)u'한');
}

TEST_F(Input, AltMakesSystemKeysAndKeyStateFollowsTheMessagesTaken) {
    HWND top = MakeTop();
    SetFocus(top);
    Pump();
    xeport::InputKey(VK_MENU, false);
    xeport::InputKey('F', false);
    // The physical state moves at once, the thread's state when it takes the message.
    EXPECT_LT(GetAsyncKeyState(VK_MENU), 0);
    // The high bit means "down", which makes the SHORT negative. Alt is already pressed, but its
    // message has not been taken, so this still reads as up.
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    MSG m = Next();
    EXPECT_EQ(m.message, (UINT)WM_SYSKEYDOWN);
    EXPECT_EQ(m.wParam, (WPARAM)VK_MENU);
    EXPECT_LT(GetKeyState(VK_MENU), 0);
    // The generic Alt code also marks the left Alt key as down.
    EXPECT_LT(GetKeyState(VK_LMENU), 0);
    m = Next();
    EXPECT_EQ(m.message, (UINT)WM_SYSKEYDOWN);
    EXPECT_EQ(m.wParam, (WPARAM)'F');
    // KF_ALTDOWN is a flag of the high word, bit 29 of lParam, set here because Alt is held while
    // F goes down.
    EXPECT_TRUE(HIWORD(m.lParam) & KF_ALTDOWN);
    m = Next();
    EXPECT_EQ(m.message, (UINT)WM_SYSCHAR);
    EXPECT_EQ(m.wParam, (WPARAM)u'f');
    // F goes up while Alt is still held, so its release is a system message too.
    xeport::InputKey('F', true);
    xeport::InputKey(VK_MENU, true);
    EXPECT_EQ(Next().message, (UINT)WM_SYSKEYUP);
    EXPECT_EQ(Next().message, (UINT)WM_SYSKEYUP);
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    // F10 is a system key by itself: Alt was released above.
    xeport::InputKey(VK_F10, false);
    EXPECT_EQ(Next().message, (UINT)WM_SYSKEYDOWN);
    xeport::InputKey(VK_F10, true);
    Next();
    // Toggle keys keep their state in the low bit.
    xeport::InputKey(VK_CAPITAL, false);
    xeport::InputKey(VK_CAPITAL, true);
    Pump();
    // The press flips the toggle bit and the release leaves it, so one full stroke turns it from 0
    // to 1.
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    // keybd_event is one keyboard record of SendInput.
    keybd_event(VK_KANA, (BYTE)MapVirtualKeyW(VK_KANA, MAPVK_VK_TO_VSC), 0, 0);
    m = Next();
    EXPECT_EQ(m.message, (UINT)WM_KEYDOWN);
    EXPECT_EQ(m.wParam, (WPARAM)VK_KANA);
    // The release gives no scan code; the virtual key alone identifies it.
    keybd_event(VK_KANA, 0, KEYEVENTF_KEYUP, 0);
    EXPECT_EQ(Next().message, (UINT)WM_KEYUP);
    EXPECT_EQ(GetKeyState(VK_KANA) & 1, 1);
}

TEST_F(Input, KeysWithoutFocusGoToTheActiveWindowAsSystemKeys) {
    HWND top = MakeTop();
    Pump();
    // Takes the focus away but leaves the window active, which is where the key then goes. No Alt
    // is involved in the system message expected below.
    SetFocus(nullptr);
    xeport::InputKey('B', false);
    MSG m = Next();
    EXPECT_EQ(m.hwnd, top);
    EXPECT_EQ(m.message, (UINT)WM_SYSKEYDOWN);
    xeport::InputKey('B', true);
    Pump();
}

TEST_F(Input, MouseMessagesCarryClientCoordinatesAndKeys) {
    HWND top = MakeTop(WS_POPUP | WS_VISIBLE, 100, 100, 300, 200);
    HWND child = MakeChild(top, 1, 50, 40, 100, 60, WS_CHILD | WS_VISIBLE | WS_BORDER);
    Pump();
    ClearLog();
    // The child's corner is at 150,140 on the screen (100 + 50, 100 + 40), and its one-pixel
    // border puts the client origin at 151,141. The point 160,150 is therefore 9,9 in client
    // coordinates.
    xeport::InputMouseMove(160, 150);
    MSG m = Next();
    EXPECT_EQ(m.hwnd, child);
    EXPECT_EQ(m.message, (UINT)WM_MOUSEMOVE);
    EXPECT_EQ(m.lParam, MAKELPARAM(9, 9)); // inside the border
    // Unlike lParam, the pt member stays in screen coordinates.
    EXPECT_EQ(m.pt.x, 160);
    // The hit test comes first, as its answer decides what kind of mouse message follows; the
    // cursor is then set before the move is delivered.
    EXPECT_EQ(MessagesOf(child), (std::vector<UINT>{WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE}));
    EXPECT_EQ(xeport::CursorResourceId(GetCursor()), 32512u); // the class cursor
    xeport::InputKey(VK_SHIFT, false);
    xeport::InputMouseButton(VK_LBUTTON, false);
    // The Shift press was injected first, so its WM_KEYDOWN has to be passed over before the
    // button message.
    m = Next();
    while (m.message == WM_KEYDOWN) m = Next();
    EXPECT_EQ(m.message, (UINT)WM_LBUTTONDOWN);
    EXPECT_EQ(m.wParam, (WPARAM)(MK_LBUTTON | MK_SHIFT));
    xeport::InputMouseButton(VK_LBUTTON, true);
    xeport::InputKey(VK_SHIFT, true);
    m = Next();
    EXPECT_EQ(m.message, (UINT)WM_LBUTTONUP);
    // The button's own flag is gone on its release, while Shift is still reported although its
    // release was injected before this message was read.
    EXPECT_EQ(m.wParam, (WPARAM)MK_SHIFT);
    Pump();
    // On the border: a non-client message in screen coordinates.
    xeport::InputMouseMove(150, 140);
    MSG nc{};
    // Peeks directly, because Next() would skip the very WM_NCMOUSEMOVE wanted here.
    PeekMessageW(&nc, nullptr, 0, 0, PM_REMOVE);
    EXPECT_EQ(nc.message, (UINT)WM_NCMOUSEMOVE);
    EXPECT_EQ(nc.wParam, (WPARAM)HTBORDER);
    EXPECT_EQ(nc.lParam, MAKELPARAM(150, 140));
}

// A child's default procedure offers WM_SETCURSOR to its parent first and stops at a
// TRUE answer; a window's default procedure sets its class cursor only for its own
// client area, so the parent's arrow never hides the child's I-beam.
TEST_F(Input, AChildShowsItsClassCursorUnlessItsParentAnswers) {
    // The static runs the registration once per process; registering the same class name again
    // would fail if the test were repeated.
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
        wc.lpszClassName = u"XeBeamChild";
        return RegisterClassW(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    HWND top = MakeTop(WS_POPUP | WS_VISIBLE, 100, 100, 300, 200); // arrow class cursor
    HWND child = CreateWindowExW(0, u"XeBeamChild", u"", WS_CHILD | WS_VISIBLE, 50, 40, 100, 60,
                                 top, (HMENU)1, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    bool parentAnswers = false;
    SetHandler(top, [&](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT* result) {
        // For WM_SETCURSOR, wParam is the window under the cursor. Checking it limits the hand to
        // the child, so the parent's own area keeps the arrow even while parentAnswers is true.
        if (msg != WM_SETCURSOR || !parentAnswers || (HWND)wParam != child) return false;
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        *result = TRUE;
        return true;
    });
    Pump();
    struct Case {
        int x, y;
        bool parentAnswers;
        UINT cursor;
    } cases[] = {
        {160, 150, false, 32513}, // over the child: its I-beam
        {110, 110, false, 32512}, // over the parent: its arrow
        {165, 150, true, 32649},  // over the child, the parent answering with a hand
        {110, 115, true, 32512},
        {160, 155, false, 32513},
    };
    // The child covers 150..249 by 140..199 on the screen. Neighbouring cases expect different
    // cursors, so one left over from the case before cannot pass for the right answer.
    for (const Case& c : cases) {
        parentAnswers = c.parentAnswers;
        xeport::InputMouseMove(c.x, c.y);
        Pump();
        EXPECT_EQ(xeport::CursorResourceId(GetCursor()), c.cursor) << c.x << "," << c.y;
    }
}

TEST_F(Input, MouseMovesNotYetTakenAreMerged) {
    HWND top = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
    Pump();
    xeport::InputMouseMove(10, 10);
    xeport::InputMouseMove(20, 20);
    xeport::InputMouseMove(30, 30);
    MSG m = Next();
    EXPECT_EQ(m.lParam, MAKELPARAM(30, 30));
    // A message of 0 means the queue is empty: the three moves became one, holding the last
    // position.
    EXPECT_EQ(Next().message, 0u);
    EXPECT_TRUE(IsWindow(top));
}

TEST_F(Input, ASecondClickIsADoubleClickOnlyForClassesThatAskForIt) {
    HWND top = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
    WNDCLASSEXW wc{};
    // Copies the recording class and changes just its style and name. A style of 0 lacks
    // CS_DBLCLKS, the flag by which a class asks for double clicks.
    GetClassInfoExW(nullptr, RecordClass(), &wc);
    wc.style = 0;
    wc.lpszClassName = u"XeNoDouble";
    ASSERT_TRUE(RegisterClassExW(&wc));
    HWND plain = CreateWindowExW(0, u"XeNoDouble", u"", WS_CHILD | WS_VISIBLE, 200, 0, 100, 100,
                                 top, nullptr, nullptr, nullptr);
    Pump();
    // Clicks twice at one point and returns the button messages in order. The clock moves after
    // each click, so advance is the time in milliseconds between the two presses.
    auto clicks = [](int x, int y, int advance) {
        std::vector<UINT> out;
        xeport::InputMouseMove(x, y);
        for (int i = 0; i < 2; ++i) {
            xeport::InputMouseButton(VK_LBUTTON, false);
            xeport::InputMouseButton(VK_LBUTTON, true);
            xeport::ClockAdvance(advance);
        }
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
            if (m.message != WM_MOUSEMOVE && m.message != WM_PAINT) out.push_back(m.message);
        return out;
    };
    EXPECT_EQ(clicks(10, 10, 100),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    // Lets the double-click time run out, so that the first press of the next pair is not counted
    // with the last one of this pair.
    xeport::ClockAdvance(1000);
    EXPECT_EQ(clicks(250, 10, 100),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    xeport::ClockAdvance(1000);
    // Too slow for a double click.
    EXPECT_EQ(clicks(10, 10, 600),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_TRUE(IsWindow(plain));
}

TEST_F(Input, AClickActivatesUnlessTheWindowSaysOtherwise) {
    HWND one = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND two = MakeTop(WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
    Pump();
    // The window made last is the active one, so a click on the other has to change the
    // activation.
    EXPECT_EQ(GetActiveWindow(), two);
    ClearLog();
    xeport::InputMouseMove(10, 10);
    xeport::InputMouseButton(VK_LBUTTON, false);
    Pump();
    EXPECT_EQ(GetActiveWindow(), one);
    auto order = Only({WM_MOUSEACTIVATE, WM_ACTIVATE, WM_LBUTTONDOWN});
    // At least four: the question to the clicked window, a WM_ACTIVATE for the window losing
    // activation and one for the window gaining it, then the press.
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(order[0], std::make_pair(one, (UINT)WM_MOUSEACTIVATE));
    EXPECT_EQ(order.back(), std::make_pair(one, (UINT)WM_LBUTTONDOWN));
    for (const Logged& l : Log()) {
        if (l.msg == WM_ACTIVATE && l.hwnd == one) {
            EXPECT_EQ(LOWORD(l.wParam), WA_CLICKACTIVE);
        }
    }
    // Lets the button up before the second half, which needs a fresh press.
    xeport::InputMouseButton(VK_LBUTTON, true);
    Pump();
    // A window that answers MA_NOACTIVATEANDEAT stays inactive and never sees the click.
    SetHandler(two, [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_MOUSEACTIVATE) return false;
        *r = MA_NOACTIVATEANDEAT;
        return true;
    });
    ClearLog();
    xeport::InputMouseMove(210, 10);
    xeport::InputMouseButton(VK_LBUTTON, false);
    Pump();
    EXPECT_EQ(GetActiveWindow(), one);
    const auto got = MessagesOf(two);
    EXPECT_EQ(std::count(got.begin(), got.end(), (UINT)WM_LBUTTONDOWN), 0);
    xeport::InputMouseButton(VK_LBUTTON, true);
    Pump();
}

TEST_F(Input, TheCaptureTakesTheMouseAndDisabledChildrenPassItOn) {
    HWND top = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
    HWND a = MakeChild(top, 1, 0, 0, 100, 100);
    HWND b = MakeChild(top, 2, 150, 0, 100, 100);
    Pump();
    SetCapture(a);
    // The point lies over b, which spans 150 to 249, and outside a; only the capture sends it to
    // a.
    xeport::InputMouseMove(200, 50);
    MSG m = Next();
    EXPECT_EQ(m.hwnd, a);
    EXPECT_EQ(m.lParam, MAKELPARAM(200, 50)); // client coordinates of the capture window
    ReleaseCapture();
    Pump();
    EnableWindow(b, FALSE);
    // Again a point over b, but disabled children are passed over, so the parent receives the move
    // in its own coordinates.
    xeport::InputMouseMove(210, 50);
    m = Next();
    EXPECT_EQ(m.hwnd, top);
    EXPECT_EQ(m.lParam, MAKELPARAM(210, 50));
}

// A window that answers HTTRANSPARENT hands the point to the window beneath it of the
// same thread, which gets the message in its own client coordinates; with nothing of
// the thread beneath, the first window keeps it.
TEST_F(Input, APointAnsweredTransparentGoesToTheWindowBeneath) {
    HWND top = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
    HWND low = MakeChild(top, 1, 20, 20, 200, 100);
    HWND high = MakeChild(top, 2, 40, 30, 100, 60);
    // On the screen low covers 20..219 by 20..119, high 40..139 by 30..89 and glass 100..149 by
    // 50..349. The point 110,60 used below is inside all three and the form.
    HWND glass = MakeTop(WS_POPUP | WS_VISIBLE, 100, 50, 50, 300);
    // The window list keeps the child made first on top, as a dialog's template does.
    SetWindowPos(high, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(glass, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    auto transparent = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_NCHITTEST) return false;
        *r = HTTRANSPARENT;
        return true;
    };
    SetHandler(glass, transparent);
    SetHandler(high, transparent);
    Pump();
    ClearLog();
    // Through the top-level glass and the transparent child to the child beneath both.
    xeport::InputMouseMove(110, 60);
    xeport::InputMouseButton(VK_LBUTTON, false);
    xeport::InputMouseButton(VK_LBUTTON, true);
    Pump();
    std::vector<std::pair<HWND, UINT>> want = {
        {low, WM_MOUSEMOVE}, {low, WM_LBUTTONDOWN}, {low, WM_LBUTTONUP}};
    EXPECT_EQ(Only({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}), want);
    for (const Logged& l : Log())
        if (l.msg == WM_LBUTTONDOWN) {
            // The coordinates are relative to low, whose corner is at 20,20: 110 - 20 = 90 and 60
            // - 20 = 40.
            EXPECT_EQ(l.lParam, MAKELPARAM(90, 40));
        }
    // Below the form the glass is alone: it keeps the point, as its client area.
    ClearLog();
    // The form ends at y = 200, so at 120,300 there is just the glass, and the client point is 120
    // - 100, 300 - 50.
    xeport::InputMouseMove(120, 300);
    Pump();
    want = {{glass, WM_MOUSEMOVE}};
    EXPECT_EQ(Only({WM_MOUSEMOVE}), want);
    for (const Logged& l : Log())
        if (l.msg == WM_MOUSEMOVE) {
            EXPECT_EQ(l.lParam, MAKELPARAM(20, 250));
        }
    // A window of another thread beneath is never asked: the glass keeps the point.
    std::atomic<HWND> other{nullptr};
    std::atomic<bool> done{false};
    std::thread t([&] {
        // Made last, it lies under the topmost glass only.
        HWND w = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 300, 400);
        // Publishes the handle only once the window exists; the test's thread waits for it before
        // moving the mouse.
        other = w;
        // The thread has to keep pumping while its window lives, since a message sent from another
        // thread waits until the owner handles it.
        while (!done) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A window can be destroyed only by the thread that made it, so this cannot move to the
        // test's thread.
        DestroyWindow(w);
    });
    while (!other) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ClearLog();
    // The point 125,320 is inside both the glass and the other thread's window, which reaches down
    // to y = 400.
    xeport::InputMouseMove(125, 320);
    Pump();
    want = {{glass, WM_MOUSEMOVE}};
    EXPECT_EQ(Only({WM_MOUSEMOVE}), want);
    // The flag must be set before the join, or the thread would loop on and the join never return.
    // The checks above are EXPECT for a like reason: a failed ASSERT would leave the function with
    // the thread still joinable, which ends the process.
    done = true;
    t.join();
}

TEST_F(Input, MouseRecordsQueuedBehindAPressFollowTheCaptureItTakes) {
    HWND top = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
    HWND a = MakeChild(top, 1, 0, 0, 100, 100);
    HWND b = MakeChild(top, 2, 150, 0, 100, 100);
    // Takes the capture on the press and gives it up on the release, as a button does. Returning
    // false leaves the message to its normal handling.
    SetHandler(a, [](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == WM_LBUTTONDOWN) SetCapture(h);
        if (m == WM_LBUTTONUP) ReleaseCapture();
        return false;
    });
    // Puts the cursor over a and drains that move before the log is cleared, so the one move
    // logged later is the drag.
    xeport::InputMouseMove(50, 50);
    Pump();
    ClearLog();
    // All three arrive before the press is handled, as a fast click and drag does.
    xeport::InputMouseButton(VK_LBUTTON, false);
    xeport::InputMouseMove(200, 50);
    xeport::InputMouseButton(VK_LBUTTON, true);
    Pump();
    // The target is settled when a record is taken, not when it is injected. Otherwise the move
    // and the release at 200,50 would go to b, since no capture existed when they were queued.
    const std::vector<std::pair<HWND, UINT>> want = {
        {a, WM_LBUTTONDOWN}, {a, WM_MOUSEMOVE}, {a, WM_LBUTTONUP}};
    EXPECT_EQ(Only({WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}), want)
        << "the move and the release over the other child go to the capture";
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Input, TrackMouseEventLeaveAndHover) {
    HWND top = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
    HWND a = MakeChild(top, 1, 0, 0, 100, 100);
    Pump();
    xeport::InputMouseMove(50, 50);
    Pump();
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE | TME_HOVER, a, HOVER_DEFAULT};
    ASSERT_TRUE(TrackMouseEvent(&tme));
    // TME_QUERY fills the structure with the current request instead of making one. It reports the
    // resolved hover time, 400 ms, in place of HOVER_DEFAULT.
    TRACKMOUSEEVENT q{sizeof q, TME_QUERY, nullptr, 0};
    TrackMouseEvent(&q);
    EXPECT_EQ(q.hwndTrack, a);
    EXPECT_EQ(q.dwFlags, (DWORD)(TME_LEAVE | TME_HOVER));
    EXPECT_EQ(q.dwHoverTime, 400u);
    ClearLog();
    // One millisecond short of the hover time, then the last one: 399 gives no message and 400
    // does. The test's own clock makes this exact.
    xeport::ClockAdvance(399);
    Pump();
    EXPECT_TRUE(MessagesOf(a).empty());
    xeport::ClockAdvance(1);
    Pump();
    EXPECT_EQ(MessagesOf(a), (std::vector<UINT>{WM_MOUSEHOVER}));
    EXPECT_EQ(Log().back().lParam, MAKELPARAM(50, 50));
    ClearLog();
    // The leave request is still standing after the hover message, so it needs no renewal here.
    xeport::InputMouseMove(150, 50); // onto the parent: leave
    Pump();
    EXPECT_EQ(MessagesOf(a), (std::vector<UINT>{WM_MOUSELEAVE}));
    ClearLog();
    xeport::InputMouseMove(160, 50);
    Pump();
    EXPECT_TRUE(MessagesOf(a).empty()); // once only
    // Asking while the cursor is elsewhere answers at once.
    tme.dwFlags = TME_LEAVE;
    // The structure still names a, while the cursor is at 160,50 over the parent, so WM_MOUSELEAVE
    // comes without a further move.
    TrackMouseEvent(&tme);
    Pump();
    EXPECT_EQ(MessagesOf(a), (std::vector<UINT>{WM_MOUSELEAVE}));
}

TEST_F(Input, TheWheelGoesToTheFocusAndUpItsParents) {
    HWND top = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
    HWND a = MakeChild(top, 1, 0, 0, 100, 100);
    SetFocus(a);
    Pump();
    ClearLog();
    // The cursor is over the parent and not over a, which shows that the wheel follows the focus
    // and not the position.
    xeport::InputMouseMove(250, 150);
    xeport::InputKey(VK_CONTROL, false);
    xeport::InputMouseWheel(-WHEEL_DELTA);
    // Control is up again before anything is pumped; the wheel message must still report it as
    // held, as it was when the wheel turned.
    xeport::InputKey(VK_CONTROL, true);
    Pump();
    auto wheel = Only({WM_MOUSEWHEEL});
    ASSERT_EQ(wheel.size(), 2u);
    EXPECT_EQ(wheel[0].first, a);
    EXPECT_EQ(wheel[1].first, top); // the default procedure hands it up
    for (const Logged& l : Log()) {
        if (l.msg == WM_MOUSEWHEEL) {
            // The macro reads the high word as a signed value, so turning backwards gives -120 and
            // not 65416.
            EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(l.wParam), -WHEEL_DELTA);
            EXPECT_EQ(GET_KEYSTATE_WPARAM(l.wParam), MK_CONTROL);
            EXPECT_EQ(l.lParam, MAKELPARAM(250, 150)); // screen coordinates
        }
    }
}

TEST_F(Input, SendInputTakesAbsoluteCoordinatesAndReportsBadRecords) {
    INPUT in[2]{};
    in[0].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    in[0].mi.dx = 32768;
    in[0].mi.dy = 16384;
    in[1].type = 7;
    // The count covers the records accepted: the mouse record goes in, and the unknown type 7 does
    // not.
    EXPECT_EQ(SendInput(2, in, sizeof(INPUT)), 1u);
    POINT p;
    GetCursorPos(&p);
    // Absolute coordinates divide each axis of the screen into 65536 steps: 32768 is one half and
    // 16384 one quarter. The expected 512 and 192 thus stand for a screen of 1024 by 768.
    EXPECT_EQ(p.x, 512);
    EXPECT_EQ(p.y, 192);
    // A size other than sizeof(INPUT) rejects the whole call, even though this record was accepted
    // above.
    EXPECT_EQ(SendInput(1, in, 3), 0u);
    EXPECT_EQ(MapVirtualKeyW('A', MAPVK_VK_TO_VSC), 0x1Eu);
    EXPECT_EQ(MapVirtualKeyW(0x1E, MAPVK_VSC_TO_VK), (UINT)'A');
    EXPECT_EQ(MapVirtualKeyW('A', MAPVK_VK_TO_CHAR), (UINT)'A');
}

TEST_F(Input, TheCaretIsThreadStateHiddenWhilePainting) {
    HWND top = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    Pump();
    ASSERT_TRUE(CreateCaret(top, nullptr, 2, 14));
    SetCaretPos(5, 6);
    GUITHREADINFO gi{};
    // The size must be filled in before the call, which checks it.
    gi.cbSize = sizeof gi;
    ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &gi));
    EXPECT_EQ(gi.hwndCaret, top);
    // The rectangle is the caret's position plus its size: 5 + 2 = 7 across and 6 + 14 = 20 down.
    EXPECT_EQ(gi.rcCaret.right, 7);
    EXPECT_EQ(gi.rcCaret.bottom, 20);
    EXPECT_FALSE(gi.flags & GUI_CARETBLINKING); // created hidden
    ShowCaret(top);
    // Thread id 0 asks for the foreground thread, here expected to be this one.
    GetGUIThreadInfo(0, &gi);
    EXPECT_TRUE(gi.flags & GUI_CARETBLINKING);
    PAINTSTRUCT ps;
    // BeginPaint hides the caret so that drawing does not run over it, and EndPaint brings it
    // back; the flag is read inside and after the pair.
    BeginPaint(top, &ps);
    GetGUIThreadInfo(0, &gi);
    EXPECT_FALSE(gi.flags & GUI_CARETBLINKING);
    EndPaint(top, &ps);
    GetGUIThreadInfo(0, &gi);
    EXPECT_TRUE(gi.flags & GUI_CARETBLINKING);
    EXPECT_TRUE(DestroyCaret());
    // With the caret destroyed the thread has none left to move, so the call fails.
    EXPECT_FALSE(SetCaretPos(1, 1));
}
