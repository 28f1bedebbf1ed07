// Classes, creation and destruction, window data, the tree, text.
#include <cstring>

#include <xeport/userflash.h>

#include "ui_test_util.h"

using namespace uitest;

namespace {

// Checks window classes, creation and destruction, window data, the tree, text and flashing,
// mostly by comparing the messages the windows received. Windows from MakeTop and MakeChild log
// their messages; MessagesOf gives those of one window, and Only gives chosen messages of all
// windows in the order they came. SetHandler lets a test answer a message itself by returning
// true, or look on and return false. ClearLog has to come right before the step under test, as
// creation fills the log too. The messages in kChatter are queries that MessagesOf leaves out when
// given this list.
const std::vector<UINT> kChatter = {WM_GETTEXT, WM_GETTEXTLENGTH, WM_NCHITTEST, WM_SETCURSOR};

// Adds nothing to the default handling and logs nothing, for tests in which only the class itself
// matters.
LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcW(h, m, w, l);
}

// Returns 0 when registration fails, so callers test the atom as a truth value. A class belongs to
// the pair of module and name, which is why inst can make a second class of the same name
// possible.
ATOM Register(LPCWSTR name, WNDPROC proc, UINT style = 0, HINSTANCE inst = nullptr) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = inst;
    wc.lpszClassName = name;
    return RegisterClassExW(&wc);
}

} // namespace

struct Windows : UiTest {};

TEST_F(Windows, CreationSendsItsMessagesInOrder) {
    HWND top = MakeTop(WS_OVERLAPPEDWINDOW, 10, 20, 300, 200);
    ASSERT_TRUE(top);
    // The list is exact, so an extra message fails the test as surely as a missing one. No
    // WM_SHOWWINDOW is expected because the style lacks WS_VISIBLE.
    EXPECT_EQ(MessagesOf(top, kChatter),
              (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
    ClearLog();
    HWND child = MakeChild(top, 7, 5, 5, 50, 20);
    ASSERT_TRUE(child);
    auto order =
        Only({WM_NCCREATE, WM_CREATE, WM_PARENTNOTIFY, WM_SHOWWINDOW, WM_WINDOWPOSCHANGED});
    // Stops the test on a wrong count, since the indexing below would otherwise run past the end.
    // Parent and child messages are interleaved, so each entry carries its window.
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[0], std::make_pair(child, (UINT)WM_NCCREATE));
    EXPECT_EQ(order[1], std::make_pair(child, (UINT)WM_CREATE));
    EXPECT_EQ(order[2], std::make_pair(top, (UINT)WM_PARENTNOTIFY));
    EXPECT_EQ(order[3], std::make_pair(child, (UINT)WM_SHOWWINDOW));
    EXPECT_EQ(order[4], std::make_pair(child, (UINT)WM_WINDOWPOSCHANGED));
    // WM_PARENTNOTIFY carries the event, the child's id and the child.
    for (const Logged& l : Log()) {
        if (l.msg == WM_PARENTNOTIFY) {
            EXPECT_EQ(LOWORD(l.wParam), WM_CREATE);
            EXPECT_EQ(HIWORD(l.wParam), 7);
            EXPECT_EQ((HWND)l.lParam, child);
        }
    }
    // An overlapped window always gets a caption.
    EXPECT_EQ(GetWindowLongW(top, GWL_STYLE) & WS_CAPTION, WS_CAPTION);
}

TEST_F(Windows, CreationFailsWhenTheProcedureRefuses) {
    // A procedure can refuse creation at two points, with different values: -1 from WM_CREATE and
    // FALSE from WM_NCCREATE. Each lambda refuses at one point and leaves the rest to the default.
    LRESULT (*refuseCreate)
    (HWND, UINT, WPARAM, LPARAM) = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_CREATE) return -1;
        return DefWindowProcW(h, m, w, l);
    };
    LRESULT (*refuseNcCreate)
    (HWND, UINT, WPARAM, LPARAM) = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_NCCREATE) return FALSE;
        return DefWindowProcW(h, m, w, l);
    };
    ASSERT_TRUE(Register(u"RefuseCreate", refuseCreate));
    ASSERT_TRUE(Register(u"RefuseNcCreate", refuseNcCreate));
    // Taken before the attempts, so that the comparison afterwards shows that no half-made window
    // stays behind.
    const int before = xeport::UiWindowCount();
    EXPECT_EQ(CreateWindowExW(0, u"RefuseCreate", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    EXPECT_EQ(CreateWindowExW(0, u"RefuseNcCreate", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    EXPECT_EQ(xeport::UiWindowCount(), before);
    // Clears the error left by the refusals above, so the code checked next must come from the
    // unknown class.
    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CANNOT_FIND_WND_CLASS);
    // The class is valid here; what is wrong is a WS_CHILD window without a parent, which has an
    // error code of its own.
    EXPECT_EQ(CreateWindowExW(0, RecordClass(), u"", WS_CHILD, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_TLW_WITH_WSCHILD);
}

TEST_F(Windows, ClassesAreFoundWithoutRegardToCaseAndKeptWhileUsed) {
    ASSERT_TRUE(Register(u"Xe_Sample", PlainProc));
    SetLastError(0);
    EXPECT_FALSE(Register(u"XE_SAMPLE", PlainProc));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLASS_ALREADY_EXISTS);
    // Another module may have its own class of the same name.
    EXPECT_TRUE(Register(u"Xe_Sample", PlainProc, 0, (HINSTANCE)0x1234));
    HWND w = CreateWindowExW(0, u"xe_sample", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_TRUE(w);
    WCHAR name[32];
    // The name comes back as it was registered, not as CreateWindowExW spelled it. Its 9
    // characters do not count the terminator.
    EXPECT_EQ(GetClassNameW(w, name, 32), 9);
    EXPECT_EQ(std::u16string(name), u"Xe_Sample");
    EXPECT_EQ(GetClassNameW(w, name, 4), 3); // cut, terminated
    EXPECT_EQ(std::u16string(name), u"Xe_");
    // The window w still uses the class, so it cannot be removed; the same call succeeds once w is
    // destroyed.
    EXPECT_FALSE(UnregisterClassW(u"Xe_Sample", nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLASS_HAS_WINDOWS);
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClassW(u"Xe_Sample", nullptr));
    WNDCLASSEXW wc{};
    // Removing the class of the null module leaves the one registered under 0x1234 in place, so
    // just the first lookup fails.
    EXPECT_FALSE(GetClassInfoExW(nullptr, u"Xe_Sample", &wc));
    EXPECT_TRUE(GetClassInfoExW((HINSTANCE)0x1234, u"Xe_Sample", &wc));
}

TEST_F(Windows, SubclassingChainsToThePreviousProcedure) {
    HWND w = MakeTop(WS_POPUP);
    // Both variables are static because the procedure must be a lambda without captures to convert
    // to a WNDPROC, and such a lambda can still reach statics. s_seen is emptied since statics
    // outlive a single run of the test.
    static WNDPROC s_previous = nullptr;
    static std::vector<UINT> s_seen;
    s_seen.clear();
    auto sub = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        s_seen.push_back(m);
        if (m == WM_USER + 5) return 42 + CallWindowProcW(s_previous, h, m, wp, lp);
        return CallWindowProcW(s_previous, h, m, wp, lp);
    };
    // The inner cast turns the lambda into a function pointer before it is stored as a number. The
    // call returns the procedure it replaces, which sub needs from its first message on.
    s_previous = (WNDPROC)SetWindowLongPtrW(w, GWLP_WNDPROC, (LONG_PTR)(WNDPROC)sub);
    ASSERT_TRUE(s_previous);
    SetHandler(w, [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_USER + 5) return false;
        *r = 100;
        return true;
    });
    ClearLog();
    // The handler behind the original procedure answers 100 and sub adds 42, giving 142. Once the
    // original is put back below, the same message gives the bare 100.
    EXPECT_EQ(SendMessageW(w, WM_USER + 5, 0, 0), 142);
    EXPECT_EQ(s_seen, (std::vector<UINT>{WM_USER + 5}));
    EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_USER + 5})); // the original saw it too
    EXPECT_EQ((WNDPROC)GetWindowLongPtrW(w, GWLP_WNDPROC), (WNDPROC)sub);
    SetWindowLongPtrW(w, GWLP_WNDPROC, (LONG_PTR)s_previous);
    EXPECT_EQ(SendMessageW(w, WM_USER + 5, 0, 0), 100);
}

TEST_F(Windows, SuperclassingTakesTheBaseClassAndChains) {
    WNDCLASSEXW wc{};
    ASSERT_TRUE(GetClassInfoExW(nullptr, RecordClass(), &wc));
    static WNDPROC s_base = nullptr;
    // The base procedure must be saved before lpfnWndProc is overwritten, or the new class would
    // have nothing to chain to.
    s_base = wc.lpfnWndProc;
    wc.lpszClassName = u"XeSuper";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
        return CallWindowProcW(s_base, h, m, wp, lp);
    };
    ASSERT_TRUE(RegisterClassExW(&wc));
    HWND w = CreateWindowExW(0, u"XeSuper", u"s", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_TRUE(w);
    EXPECT_EQ(SendMessageW(w, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
    EXPECT_EQ(MessagesOf(w, kChatter).front(), (UINT)WM_NCCREATE); // base procedure ran
    // The style was copied along with the rest of the class record, so CS_DBLCLKS carries over
    // from the base class.
    EXPECT_EQ(GetClassLongW(w, GCL_STYLE) & CS_DBLCLKS, (DWORD)CS_DBLCLKS);
}

TEST_F(Windows, WindowDataAndStyleChanges) {
    HWND w = MakeTop(WS_POPUP);
    // The setter returns the previous value, which is 0 for data that was never set.
    EXPECT_EQ(SetWindowLongPtrW(w, GWLP_USERDATA, 77), 0);
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), 77);
    // Extra window bytes of the class (16 for the recording class).
    EXPECT_EQ(SetWindowLongPtrW(w, 8, (LONG_PTR)0x123456789), 0);
    EXPECT_EQ(GetWindowLongPtrW(w, 8), (LONG_PTR)0x123456789);
    SetLastError(0);
    // A value takes 8 bytes, so offset 8 ends exactly at the 16 bytes available, while offset 12
    // would end at 20 and is refused. The last error is cleared first because 0 is also a valid
    // value.
    EXPECT_EQ(GetWindowLongPtrW(w, 12), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_INDEX);
    ClearLog();
    SetWindowLongW(w, GWL_STYLE, (LONG)(WS_POPUP | WS_BORDER));
    EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
    EXPECT_EQ((DWORD)GetWindowLongW(w, GWL_STYLE), (DWORD)(WS_POPUP | WS_BORDER));
    // The handler may change the style being set.
    SetHandler(w, [](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
        // This runs before the style is stored, so the added bit ends up in the window. Returning
        // false lets the usual handling go on. The handler does not look at which style is
        // changing, so it would add the bit to a GWL_STYLE change as well.
        if (m == WM_STYLECHANGING) ((STYLESTRUCT*)l)->styleNew |= WS_EX_TOOLWINDOW;
        return false;
    });
    SetWindowLongW(w, GWL_EXSTYLE, WS_EX_CLIENTEDGE);
    EXPECT_EQ((DWORD)GetWindowLongW(w, GWL_EXSTYLE), (DWORD)(WS_EX_CLIENTEDGE | WS_EX_TOOLWINDOW));
    HWND c = MakeChild(w, 33, 0, 0, 5, 5);
    EXPECT_EQ(GetWindowLongPtrW(c, GWLP_ID), 33);
    EXPECT_EQ(GetDlgCtrlID(c), 33);
    EXPECT_EQ(GetDlgItem(w, 33), c);
    EXPECT_EQ((HWND)GetWindowLongPtrW(c, GWLP_HWNDPARENT), w);
}

TEST_F(Windows, TreeAndZOrder) {
    HWND top = MakeTop(WS_OVERLAPPEDWINDOW);
    HWND a = MakeChild(top, 1, 0, 0, 10, 10);
    HWND b = MakeChild(top, 2, 0, 0, 10, 10);
    HWND c = MakeChild(top, 3, 0, 0, 10, 10);
    HWND grand = MakeChild(b, 4, 0, 0, 5, 5);
    // New children go to the bottom: the first one created comes first.
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    EXPECT_EQ(GetTopWindow(top), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDLAST), c);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetParent(grand), b);
    EXPECT_EQ(GetAncestor(grand, GA_ROOT), top);
    // A top-level window has the desktop as its parent in the tree, yet GetParent reports none for
    // it.
    EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
    EXPECT_EQ(GetParent(top), nullptr);
    EXPECT_TRUE(IsChild(top, grand));
    EXPECT_FALSE(IsChild(a, grand));
    // The children go from a, b, c to c, a, b, then back to a, b, c, and finally to b, a, c. The
    // enumeration and search below rely on that last order.
    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), c);
    SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    SetWindowPos(a, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); // after b
    EXPECT_EQ(GetWindow(top, GW_CHILD), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
    // An owned popup: its owner is its parent for GetParent, not its parent window.
    HWND popup =
        CreateWindowExW(0, RecordClass(), u"p", WS_POPUP, 0, 0, 5, 5, a, nullptr, nullptr, nullptr);
    // The popup was created with the child a, but ownership goes to the top-level window above it,
    // so the owner is top.
    EXPECT_EQ(GetWindow(popup, GW_OWNER), top);
    EXPECT_EQ(GetParent(popup), top);
    EXPECT_EQ(GetAncestor(popup, GA_PARENT), GetDesktopWindow());
    std::vector<HWND> seen;
    EnumChildWindows(
        top,
        [](HWND h, LPARAM p) {
            ((std::vector<HWND>*)p)->push_back(h);
            // TRUE asks for the next window. The walk visits each child before its own children,
            // so grand follows b directly; the popup is owned, not a child, and does not appear.
            return TRUE;
        },
        (LPARAM)&seen);
    EXPECT_EQ(seen, (std::vector<HWND>{b, grand, a, c}));
    EXPECT_EQ(FindWindowW(u"xerecord", u"TOP"), top);
    EXPECT_EQ(FindWindowW(nullptr, u"p"), popup);
    // The search begins behind a in the order b, a, c, so c is the match.
    EXPECT_EQ(FindWindowExW(top, a, nullptr, u"child"), c);
}

TEST_F(Windows, DestructionOrderAndStaleHandles) {
    HWND top = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND a = MakeChild(top, 1, 0, 0, 10, 10);
    HWND aa = MakeChild(a, 2, 0, 0, 5, 5);
    ClearLog();
    EXPECT_TRUE(DestroyWindow(top));
    auto order = Only({WM_DESTROY, WM_NCDESTROY});
    // WM_DESTROY goes from the parent down while the children still exist; WM_NCDESTROY comes back
    // up, so a parent gets its last message after its children have had theirs.
    EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{{top, WM_DESTROY},
                                                         {a, WM_DESTROY},
                                                         {aa, WM_DESTROY},
                                                         {aa, WM_NCDESTROY},
                                                         {a, WM_NCDESTROY},
                                                         {top, WM_NCDESTROY}}));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(aa));
    // A new window never answers to an old handle.
    HWND again = MakeTop(WS_POPUP);
    // The handles just freed must not be given out again, or code that kept an old one would reach
    // the wrong window.
    EXPECT_NE(again, top);
    EXPECT_NE(again, a);
    EXPECT_NE(again, aa);
    SetLastError(0);
    EXPECT_EQ(SendMessageW(top, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(PostMessageW(aa, WM_USER, 0, 0));
    // Handles are small 32-bit numbers.
    EXPECT_LE((uintptr_t)again, 0x7FFFFFFFu);
}

TEST_F(Windows, PostedMessagesOfADestroyedWindowAreDropped) {
    HWND w = MakeTop(WS_POPUP);
    PostMessageW(w, WM_USER, 1, 2);
    DestroyWindow(w);
    MSG m;
    // The null window covers all windows of the thread, and the filter lets through WM_USER alone,
    // so other waiting messages cannot affect the result.
    EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_USER, WM_USER, PM_REMOVE));
}

// Ten rounds of one top window and 99 children make the thousand. Each child is given text, a
// timer, an invalid area and a posted message, and destroying the top window alone has to release
// them all.
TEST_F(Windows, AThousandWindowsComeAndGoWithoutALeak) {
    const int before = xeport::UiWindowCount();
    for (int round = 0; round < 10; ++round) {
        HWND top = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        for (int i = 0; i < 99; ++i) {
            HWND c = MakeChild(top, i, i, i, 20, 20);
            SetWindowTextW(c, u"some text that takes memory");
            SetTimer(c, 1, 100, nullptr);
            InvalidateRect(c, nullptr, TRUE);
            PostMessageW(c, WM_USER, 0, 0);
        }
        // Puts the focus on a child, so that the destruction also has to deal with a focused
        // window.
        SetFocus(GetWindow(top, GW_CHILD));
        DestroyWindow(top);
    }
    EXPECT_EQ(xeport::UiWindowCount(), before);
    MSG m;
    // No filter here: a posted message or a paint request left by a dead window would show up.
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Windows, TextThroughMessages) {
    HWND w = MakeTop(WS_POPUP);
    EXPECT_TRUE(SetWindowTextW(w, u"Hello, 세계"));
    // Counted in UTF-16 units: 7 for the Latin part with its comma and space, and 2 for the Korean
    // syllables.
    EXPECT_EQ(GetWindowTextLengthW(w), 9);
    WCHAR buf[16];
    EXPECT_EQ(GetWindowTextW(w, buf, 16), 9);
    EXPECT_EQ(std::u16string(buf), u"Hello, 세계");
    // The size includes the terminator, so room for 6 gives 5 characters. A size of 0 leaves no
    // room even for that and returns 0.
    EXPECT_EQ(GetWindowTextW(w, buf, 6), 5);
    EXPECT_EQ(std::u16string(buf), u"Hello");
    EXPECT_EQ(GetWindowTextW(w, buf, 0), 0);
    // A procedure that answers WM_GETTEXT itself decides the text.
    SetHandler(w, [](HWND, UINT m, WPARAM, LPARAM l, LRESULT* r) {
        if (m != WM_GETTEXT) return false;
        // Copies 8 bytes, which is three characters of 2 bytes and the terminator. The reported
        // length of 3 leaves the terminator out.
        std::memcpy((void*)l, u"own", 8);
        *r = 3;
        return true;
    });
    EXPECT_EQ(GetWindowTextW(w, buf, 16), 3);
    EXPECT_EQ(std::u16string(buf), u"own");
}

// FlashWindowEx answers whether the window was flashing; bad records and handles
// are refused.
TEST_F(Windows, AFlashIsKeptPerWindowUntilItEnds) {
    HWND w = MakeTop(WS_OVERLAPPEDWINDOW);
    // A rate of 0 stands for the caret blink time, as the state read below shows. The count of 0
    // goes with FLASHW_TIMER, which flashes until it is stopped.
    FLASHWINFO info{sizeof(FLASHWINFO), w, FLASHW_ALL | FLASHW_TIMER, 0, 0};
    EXPECT_FALSE(FlashWindowEx(&info));
    EXPECT_TRUE(FlashWindowEx(&info));
    xeport::FlashState state;
    ASSERT_TRUE(xeport::GetFlashState(w, &state));
    EXPECT_EQ((DWORD)(FLASHW_ALL | FLASHW_TIMER), state.flags);
    EXPECT_EQ(GetCaretBlinkTime(), state.rateMs);
    info.dwFlags = FLASHW_STOP;
    // Stopping reports that the window was flashing until now; a second stop finds nothing going
    // on and returns FALSE.
    EXPECT_TRUE(FlashWindowEx(&info));
    EXPECT_FALSE(FlashWindowEx(&info));
    // Two flashes at 50 ms: over after 100 ms of the layer's clock.
    info = FLASHWINFO{sizeof(FLASHWINFO), w, FLASHW_CAPTION, 2, 50};
    EXPECT_FALSE(FlashWindowEx(&info));
    // 2 x 50 = 100 ms, so at 99 the flash is still on and one more millisecond ends it. The state
    // can still be read afterwards, with FLASHW_STOP as its flags.
    xeport::ClockAdvance(99);
    ASSERT_TRUE(xeport::GetFlashState(w, &state));
    EXPECT_EQ((DWORD)FLASHW_CAPTION, state.flags);
    xeport::ClockAdvance(1);
    ASSERT_TRUE(xeport::GetFlashState(w, &state));
    EXPECT_EQ((DWORD)FLASHW_STOP, state.flags);

    info.cbSize = 4;
    EXPECT_FALSE(FlashWindowEx(&info));
    EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());
    EXPECT_FALSE(FlashWindowEx(nullptr));
    DestroyWindow(w);
    // The size is made valid again so that the next refusal comes from the destroyed window and
    // not from the record.
    info.cbSize = sizeof(FLASHWINFO);
    EXPECT_FALSE(FlashWindowEx(&info));
    EXPECT_EQ((DWORD)ERROR_INVALID_WINDOW_HANDLE, GetLastError());
    EXPECT_FALSE(xeport::GetFlashState(w, &state));
}
