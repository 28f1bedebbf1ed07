// Frames as the user works them: caption parts hit and pressed, double clicks,
// the system menu, the move and size loops with the mouse and the keyboard, for
// top-level and child windows, placements, the update lock and icons.
#include <xeport/gditools.h>
#include <xeport/icon.h>
#include <xeport/menu.h>
#include <xeport/threadid.h>
#include <xeport/userdraw.h>
#include <xeport/userframe.h>
#include <xeport/vkeys.h>
#include <xeport/wingdi.h>

#include <atomic>
#include <memory>
#include <thread>

#include "ui_test_util.h"

using namespace uitest;

namespace {

struct Frames : UiTest {
    void TearDown() override {
        SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, TRUE, nullptr, 0);
        UiTest::TearDown();
    }
};

POINT Center(const RECT& r) {
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TITLEBARINFOEX TitleBar(HWND w) {
    TITLEBARINFOEX t{};
    t.cbSize = sizeof t;
    SendMessageW(w, WM_GETTITLEBARINFOEX, 0, (LPARAM)&t);
    return t;
}

// Input as the display injects it; later clicks come after the double-click time.
void MoveTo(POINT p) {
    xeport::InputMouseMove(p.x, p.y);
}
void Press(POINT p) {
    xeport::ClockAdvance(1000);
    MoveTo(p);
    xeport::InputMouseButton(VK_LBUTTON, false);
}
void Release(POINT p) {
    MoveTo(p);
    xeport::InputMouseButton(VK_LBUTTON, true);
}
void Click(POINT p) {
    Press(p);
    Release(p);
}
void Tap(WORD vk) {
    xeport::InputKey(vk, false);
    xeport::InputKey(vk, true);
}

// A drag from a press through steps, each step coming once the loop took the
// one before (as a user's moves come), then the release; extra sees every message
// first.
void Drag(HWND w, POINT press, std::vector<POINT> steps, Handler extra = {}) {
    auto next = std::make_shared<size_t>(0);
    SetHandler(w, [=](HWND h, UINT msg, WPARAM wp, LPARAM lp, LRESULT* r) {
        const bool took = extra && extra(h, msg, wp, lp, r);
        if (msg == WM_ENTERSIZEMOVE || msg == WM_MOVING || msg == WM_SIZING) {
            if (*next < steps.size())
                MoveTo(steps[(*next)++]);
            else if ((*next)++ == steps.size())
                xeport::InputMouseButton(VK_LBUTTON, true);
        }
        return took;
    });
    Press(press);
    Pump();
    SetHandler(w, extra);
}

RECT WindowRect(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return r;
}

std::vector<WPARAM> SysCommands() {
    std::vector<WPARAM> out;
    for (const Logged& l : Log())
        if (l.msg == WM_SYSCOMMAND) out.push_back(l.wParam);
    return out;
}

TEST_F(Frames, CaptionPartsAreHitWhereTheyAreDrawn) {
    struct Case {
        DWORD style;
        DWORD exStyle;
        int x, y; // window coordinates
        LRESULT hit;
    };
    // A window of 300 x 200: frame 4, bar 4..21; close 278..293, maximise
    // 260..275, minimise 244..259 (6..19 high), icon 4..21.
    const Case cases[] = {
        {WS_OVERLAPPEDWINDOW, 0, 285, 12, HTCLOSE},
        {WS_OVERLAPPEDWINDOW, 0, 276, 12, HTCAPTION}, // the gap beside the close button
        {WS_OVERLAPPEDWINDOW, 0, 267, 12, HTMAXBUTTON},
        {WS_OVERLAPPEDWINDOW, 0, 259, 12, HTMINBUTTON},
        {WS_OVERLAPPEDWINDOW, 0, 244, 12, HTMINBUTTON},
        {WS_OVERLAPPEDWINDOW, 0, 243, 12, HTCAPTION},
        {WS_OVERLAPPEDWINDOW, 0, 10, 12, HTSYSMENU},
        {WS_OVERLAPPEDWINDOW, 0, 22, 12, HTCAPTION},
        {WS_OVERLAPPEDWINDOW, 0, 285, 5, HTCAPTION}, // above the buttons, on the bar
        {WS_OVERLAPPEDWINDOW, 0, 1, 100, HTLEFT},
        {WS_OVERLAPPEDWINDOW, 0, 298, 198, HTBOTTOMRIGHT},
        // Without a system menu: no buttons, no icon.
        {WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME, 0, 285, 12, HTCAPTION},
        {WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME, 0, 10, 12, HTCAPTION},
        // A tool window: the close button alone on a 14-pixel bar.
        {WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW, 288, 10, HTCLOSE},
        {WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW, 270, 10, HTCAPTION},
        {WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW, 10, 10, HTCAPTION},
        // A modal-frame dialog without an icon of its own has none: frame 3.
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, 10, 12, HTCAPTION},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, 286, 12, HTCLOSE},
    };
    for (const Case& c : cases) {
        HWND w = MakeTop(c.style | WS_VISIBLE, 100, 100, 300, 200, c.exStyle);
        const LRESULT got =
            SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(100 + c.x, 100 + c.y));
        EXPECT_EQ(got, c.hit) << std::hex << c.style << " " << c.exStyle << std::dec << " at "
                              << c.x << "," << c.y;
        DestroyWindow(w);
    }
    // A maximised window sizes nothing by its frame.
    HWND w = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ShowWindow(w, SW_MAXIMIZE);
    const RECT r = WindowRect(w);
    EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(r.left + 1, r.top + 100)), HTBORDER);
}

TEST_F(Frames, TitleBarInfoDescribesTheButtons) {
    HWND w = MakeTop(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, 100,
                     100, 300, 200);
    TITLEBARINFOEX t = TitleBar(w);
    EXPECT_EQ(t.rcTitleBar.left, 103); // a dialog frame of 3
    EXPECT_EQ(t.rcTitleBar.top, 103);
    EXPECT_EQ(t.rcTitleBar.bottom, 103 + 18);
    EXPECT_EQ(t.rgstate[0], (DWORD)STATE_SYSTEM_FOCUSABLE);
    EXPECT_EQ(t.rgstate[2], 0u);                                // minimise
    EXPECT_EQ(t.rgstate[3], (DWORD)STATE_SYSTEM_UNAVAILABLE);   // no maximise box
    EXPECT_EQ(t.rgstate[4], (DWORD)STATE_SYSTEM_INVISIBLE);     // help
    EXPECT_EQ(t.rgstate[5], 0u);                                // close
    for (int i : {2, 3, 5})
        EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0,
                               MAKELPARAM(Center(t.rgrect[i]).x, Center(t.rgrect[i]).y)),
                  i == 2 ? HTMINBUTTON : i == 3 ? HTMAXBUTTON : HTCLOSE);
    // The system menu's Close grayed or gone disables the close button.
    EnableMenuItem(GetSystemMenu(w, FALSE), SC_CLOSE, MF_GRAYED);
    EXPECT_EQ(TitleBar(w).rgstate[5], (DWORD)STATE_SYSTEM_UNAVAILABLE);
    GetSystemMenu(w, TRUE);
    EXPECT_EQ(TitleBar(w).rgstate[5], 0u);
    HWND bare = MakeTop(WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(TitleBar(bare).rgstate[0], (DWORD)STATE_SYSTEM_INVISIBLE);
}

// A press on a button pushes it; where it is released decides.
TEST_F(Frames, CaptionButtonsActOnRelease) {
    HWND w = MakeTop();
    const TITLEBARINFOEX t = TitleBar(w);
    const POINT close = Center(t.rgrect[5]), max = Center(t.rgrect[3]), min = Center(t.rgrect[2]);
    // Pushed while held over it: seen as the release is read.
    DWORD stateAtRelease = 0;
    SetHandler(w, [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT*) {
        if (msg == WM_CAPTURECHANGED) stateAtRelease = TitleBar(h).rgstate[3];
        return false;
    });
    // Released away from the button: nothing.
    Press(max);
    Release(POINT{max.x - 100, max.y + 50});
    Pump();
    EXPECT_TRUE(SysCommands().empty());
    EXPECT_FALSE(IsZoomed(w));
    EXPECT_EQ(TitleBar(w).rgstate[3], 0u) << "no longer pushed";
    // Off and back on before the release: it counts. (The pointer leaves over
    // another window: moves over one window, not yet read, make one.)
    HWND below = MakeTop(WS_POPUP | WS_VISIBLE, 100, 320, 300, 100);
    Press(max);
    MoveTo(POINT{max.x, 350});
    MoveTo(max);
    Release(max);
    Pump();
    EXPECT_EQ(stateAtRelease & STATE_SYSTEM_PRESSED, (DWORD)STATE_SYSTEM_PRESSED);
    EXPECT_TRUE(IsZoomed(w));
    // Maximised, the same button restores.
    const POINT restore = Center(TitleBar(w).rgrect[3]);
    Click(restore);
    Pump();
    EXPECT_FALSE(IsZoomed(w));
    Click(min);
    Pump();
    EXPECT_TRUE(IsIconic(w));
    ShowWindow(w, SW_RESTORE);
    Click(close);
    Pump();
    EXPECT_EQ(SysCommands(), (std::vector<WPARAM>{SC_MAXIMIZE, SC_RESTORE, SC_MINIMIZE, SC_CLOSE}));
    EXPECT_FALSE(IsWindow(w));
    DestroyWindow(below);
}

TEST_F(Frames, DisabledButtonsTakeNoPress) {
    HWND w = MakeTop(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE);
    const TITLEBARINFOEX t = TitleBar(w);
    Click(Center(t.rgrect[3]));
    Pump();
    EXPECT_FALSE(IsZoomed(w));
    DeleteMenu(GetSystemMenu(w, FALSE), SC_CLOSE, MF_BYCOMMAND);
    Click(Center(t.rgrect[5]));
    Pump();
    EXPECT_TRUE(IsWindow(w));
    EXPECT_TRUE(SysCommands().empty());
}

TEST_F(Frames, DoubleClicksOnTheCaptionAndTheIcon) {
    HWND w = MakeTop();
    for (int i = 0; i < 2; ++i) {
        const POINT caption{200, TitleBar(w).rcTitleBar.top + 8};
        Click(caption);
        MoveTo(caption);
        xeport::InputMouseButton(VK_LBUTTON, false);
        xeport::InputMouseButton(VK_LBUTTON, true);
        Pump();
        EXPECT_EQ(IsZoomed(w), i == 0);
    }
    // Without a maximise box a double click changes nothing.
    HWND fixed = MakeTop(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 100);
    Click(POINT{200, 112});
    xeport::InputMouseButton(VK_LBUTTON, false);
    xeport::InputMouseButton(VK_LBUTTON, true);
    Pump();
    EXPECT_FALSE(IsZoomed(fixed));
    DestroyWindow(fixed);
    // On the icon it closes, once the menu of the first click is gone.
    SetHandler(w, [](HWND h, UINT msg, WPARAM, LPARAM, LRESULT*) {
        if (msg == WM_INITMENUPOPUP) EndMenu();
        (void)h;
        return false;
    });
    ShowWindow(w, SW_RESTORE);
    const POINT icon{112, 112};
    Click(icon);
    xeport::InputMouseButton(VK_LBUTTON, false);
    xeport::InputMouseButton(VK_LBUTTON, true);
    Pump();
    EXPECT_FALSE(IsWindow(w));
}

// A caption dragged: the loop's messages in order, the window following each step.
TEST_F(Frames, CaptionDragMovesTheWindowStepByStep) {
    HWND w = MakeTop();
    ClearLog();
    std::vector<RECT> moving;
    // The second step comes while the loop runs, as a user's would.
    SetHandler(w, [&](HWND, UINT msg, WPARAM, LPARAM l, LRESULT*) {
        if (msg == WM_MOVING) {
            moving.push_back(*(RECT*)l);
            if (moving.size() == 1) {
                MoveTo(POINT{250, 160});
                Release(POINT{250, 160});
            }
        }
        return false;
    });
    Press(POINT{200, 110});
    MoveTo(POINT{210, 115});
    Pump();
    EXPECT_EQ(WindowRect(w).left, 150);
    EXPECT_EQ(WindowRect(w).top, 150);
    ASSERT_EQ(moving.size(), 2u);
    EXPECT_EQ(moving[0].left, 110);
    EXPECT_EQ(moving[0].top, 105);
    EXPECT_EQ(moving[0].right, 410);
    const auto order = Only({WM_SYSCOMMAND, WM_ENTERSIZEMOVE, WM_MOVING, WM_WINDOWPOSCHANGED,
                             WM_EXITSIZEMOVE});
    std::vector<UINT> msgs;
    for (const auto& [h, m] : order)
        if (h == w) msgs.push_back(m);
    EXPECT_EQ(msgs, (std::vector<UINT>{WM_SYSCOMMAND, WM_ENTERSIZEMOVE, WM_MOVING,
                                       WM_WINDOWPOSCHANGED, WM_MOVING, WM_WINDOWPOSCHANGED,
                                       WM_EXITSIZEMOVE}));
    EXPECT_EQ(SysCommands(), (std::vector<WPARAM>{SC_MOVE + HTCAPTION}));
    EXPECT_EQ(GetCapture(), nullptr);
    DestroyWindow(w); // its handler holds this test's locals
}

TEST_F(Frames, EscapePutsTheWindowBackAndTheWindowMayChangeTheStep) {
    HWND w = MakeTop();
    // Steps snap to a grid of 50.
    std::vector<POINT> places;
    SetHandler(w, [&](HWND, UINT msg, WPARAM, LPARAM l, LRESULT*) {
        if (msg == WM_WINDOWPOSCHANGED) places.push_back(POINT{((WINDOWPOS*)l)->x, ((WINDOWPOS*)l)->y});
        if (msg == WM_MOVING) {
            RECT* r = (RECT*)l;
            const LONG x = r->left / 50 * 50, y = r->top / 50 * 50;
            *r = RECT{x, y, x + r->right - r->left, y + r->bottom - r->top};
        }
        return false;
    });
    Press(POINT{200, 110});
    MoveTo(POINT{273, 181});
    Tap(VK_ESCAPE);
    Pump();
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0].x, 150);
    EXPECT_EQ(places[0].y, 150);
    EXPECT_EQ(WindowRect(w).left, 100);
    EXPECT_EQ(WindowRect(w).top, 100);
    EXPECT_EQ(GetCapture(), nullptr);
    DestroyWindow(w); // its handler holds this test's locals
}

TEST_F(Frames, SizingByTheFrameKeepsTheTrackingSizes) {
    HWND w = MakeTop();
    std::vector<WPARAM> edges;
    auto limits = [&](HWND, UINT msg, WPARAM wp, LPARAM l, LRESULT*) {
        if (msg == WM_GETMINMAXINFO) {
            ((MINMAXINFO*)l)->ptMinTrackSize = POINT{200, 150};
            ((MINMAXINFO*)l)->ptMaxTrackSize = POINT{500, 400};
        }
        if (msg == WM_SIZING) edges.push_back(wp);
        return false;
    };
    // The bottom-right corner: 30 wider, 20 higher, in two steps.
    Drag(w, POINT{399, 299}, {POINT{410, 310}, POINT{429, 319}}, limits);
    EXPECT_EQ(WindowRect(w).right, 430);
    EXPECT_EQ(WindowRect(w).bottom, 320);
    // The left edge past the least width stops there, the right edge staying.
    Drag(w, POINT{100, 200}, {POINT{300, 200}}, limits);
    const RECT r = WindowRect(w);
    EXPECT_EQ(r.right, 430);
    EXPECT_EQ(r.left, 230);
    // The bottom edge past the greatest height stops there.
    Drag(w, POINT{300, 319}, {POINT{300, 700}}, limits);
    EXPECT_EQ(WindowRect(w).top, 100);
    EXPECT_EQ(WindowRect(w).bottom, 500);
    EXPECT_EQ(edges.front(), (WPARAM)WMSZ_BOTTOMRIGHT);
    EXPECT_EQ(edges.back(), (WPARAM)WMSZ_BOTTOM);
    DestroyWindow(w); // its handler holds this test's locals
}

TEST_F(Frames, ChildWindowsMoveWithinTheirParent) {
    HWND top = MakeTop(WS_POPUP | WS_VISIBLE, 100, 100, 400, 300);
    HWND child = MakeChild(top, 1, 50, 50, 150, 100, WS_CHILD | WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    RECT r = WindowRect(child);
    ASSERT_EQ(r.left, 150);
    // Its size by the keyboard: Right picks the right edge, then 8 pixels a key.
    Tap(VK_RIGHT);
    Tap(VK_RIGHT);
    Tap(VK_RIGHT);
    Tap(VK_RETURN);
    SendMessageW(child, WM_SYSCOMMAND, SC_SIZE, 0);
    EXPECT_EQ(WindowRect(child).right - WindowRect(child).left, 150 + 16);
    // The caption of the child, dragged far right and below: the pointer stops at
    // the parent's client edge (499, 399), so the child goes 349 and 289 further.
    Drag(child, POINT{200, 160}, {POINT{900, 700}});
    r = WindowRect(child);
    EXPECT_EQ(r.left, 150 + 299);
    EXPECT_EQ(r.top, 150 + 239);
    RECT inParent = r;
    MapWindowPoints(nullptr, top, (LPPOINT)&inParent, 2);
    EXPECT_EQ(inParent.left, 50 + 299);
}

TEST_F(Frames, KeyboardMoveAndFullDragOff) {
    HWND w = MakeTop();
    SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, FALSE, nullptr, 0);
    BOOL full = TRUE;
    SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &full, 0);
    EXPECT_FALSE(full);
    int changes = 0;
    SetHandler(w, [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT*) {
        if (msg == WM_WINDOWPOSCHANGED) ++changes;
        return false;
    });
    // Two steps right and one down, then Enter: one move, at the end.
    Tap(VK_RIGHT);
    Tap(VK_RIGHT);
    Tap(VK_DOWN);
    Tap(VK_RETURN);
    SendMessageW(w, WM_SYSCOMMAND, SC_MOVE, 0);
    EXPECT_EQ(WindowRect(w).left, 116);
    EXPECT_EQ(WindowRect(w).top, 108);
    EXPECT_EQ(changes, 1);
    // Sizing by keys: Left picks the left edge, the next Left moves it.
    SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, TRUE, nullptr, 0);
    Tap(VK_LEFT);
    Tap(VK_LEFT);
    Tap(VK_LEFT);
    Tap(VK_DOWN);
    Tap(VK_DOWN);
    Tap(VK_RETURN);
    SendMessageW(w, WM_SYSCOMMAND, SC_SIZE, 0);
    const RECT r = WindowRect(w);
    EXPECT_EQ(r.left, 116 - 16);
    EXPECT_EQ(r.right, 416);
    EXPECT_EQ(r.bottom, 308 + 8);
    DestroyWindow(w); // its handler holds this test's locals
}

TEST_F(Frames, MaximisedAndMinimisedWindowsStayPut) {
    HWND w = MakeTop();
    ShowWindow(w, SW_MAXIMIZE);
    const RECT before = WindowRect(w);
    Tap(VK_RIGHT);
    Tap(VK_RETURN);
    SendMessageW(w, WM_SYSCOMMAND, SC_MOVE, 0);
    Pump();
    EXPECT_EQ(WindowRect(w).left, before.left);
    EXPECT_TRUE(Only({WM_ENTERSIZEMOVE}).empty());
}

TEST_F(Frames, SystemMenuFromTheKeyboardTheIconAndTheCaption) {
    HWND w = MakeTop();
    HMENU sys = GetSystemMenu(w, FALSE);
    ASSERT_TRUE(sys);
    EXPECT_EQ(GetSystemMenu(w, FALSE), sys);
    const std::vector<UINT> ids = {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0,
                                   SC_CLOSE};
    ASSERT_EQ(GetMenuItemCount(sys), (int)ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i]) {
            EXPECT_EQ(GetMenuItemID(sys, (int)i), ids[i]);
        }
    }
    // The menu opens owned by the window, its items as the state allows.
    HWND popupOwner = nullptr;
    UINT restoreState = 0, maximizeState = 0;
    int opened = 0;
    SetHandler(w, [&](HWND, UINT msg, WPARAM wp, LPARAM, LRESULT*) {
        if (msg == WM_INITMENUPOPUP && (HMENU)wp == sys) {
            ++opened;
        }
        if (msg == WM_MENUSELECT) {
            popupOwner = GetWindow(FindWindowW(u"#32768", nullptr), GW_OWNER);
            restoreState = GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND);
            maximizeState = GetMenuState(sys, SC_MAXIMIZE, MF_BYCOMMAND);
        }
        return false;
    });
    // Alt+Space, then down to Maximize and Enter.
    xeport::InputKey(VK_MENU, false);
    Tap(VK_SPACE);
    xeport::InputKey(VK_MENU, true);
    for (int i = 0; i < 5; ++i) Tap(VK_DOWN);
    Tap(VK_RETURN);
    Pump();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(popupOwner, w);
    EXPECT_TRUE(restoreState & MF_GRAYED);
    EXPECT_FALSE(maximizeState & MF_GRAYED);
    EXPECT_TRUE(IsZoomed(w));
    EXPECT_EQ(SysCommands(), (std::vector<WPARAM>{SC_KEYMENU, SC_MAXIMIZE}));
    // Maximised: Restore enabled, Maximize and Move grayed; the icon opens it too.
    ClearLog();
    const POINT icon = Center(RECT{WindowRect(w).left + 4, WindowRect(w).top + 4,
                                   WindowRect(w).left + 22, WindowRect(w).top + 22});
    Click(icon);
    Tap(VK_DOWN);
    Tap(VK_RETURN);
    Pump();
    EXPECT_EQ(opened, 2);
    EXPECT_FALSE(restoreState & MF_GRAYED);
    EXPECT_TRUE(maximizeState & MF_GRAYED);
    EXPECT_FALSE(IsZoomed(w));
    EXPECT_EQ(SysCommands(), (std::vector<WPARAM>{SC_MOUSEMENU + HTSYSMENU, SC_RESTORE}));
    // A right click on the caption shows it at the pointer; Escape leaves it.
    xeport::ClockAdvance(1000);
    MoveTo(POINT{200, 110});
    xeport::InputMouseButton(VK_RBUTTON, false);
    xeport::InputMouseButton(VK_RBUTTON, true);
    Tap(VK_ESCAPE);
    Pump();
    EXPECT_EQ(opened, 3);
    EXPECT_TRUE(IsWindow(w));
    // Reverting drops the copy.
    EXPECT_EQ(GetSystemMenu(w, TRUE), nullptr);
    EXPECT_FALSE(IsMenu(sys));
    EXPECT_TRUE(GetSystemMenu(w, FALSE));
    DestroyWindow(w); // its handler holds this test's locals
}

TEST_F(Frames, PlacementsKeepTheRestoredRectangle) {
    HWND w = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    WINDOWPLACEMENT p{};
    EXPECT_FALSE(GetWindowPlacement(w, &p)) << "the length must be set";
    p.length = sizeof p;
    ASSERT_TRUE(GetWindowPlacement(w, &p));
    EXPECT_EQ(p.showCmd, (UINT)SW_SHOWNORMAL);
    EXPECT_EQ(p.rcNormalPosition.left, 100);
    EXPECT_EQ(p.ptMaxPosition.x, -1);
    ShowWindow(w, SW_MAXIMIZE);
    ShowWindow(w, SW_MINIMIZE);
    ASSERT_TRUE(GetWindowPlacement(w, &p));
    EXPECT_EQ(p.showCmd, (UINT)SW_SHOWMINIMIZED);
    EXPECT_EQ(p.flags, (UINT)WPF_RESTORETOMAXIMIZED);
    EXPECT_EQ(p.rcNormalPosition.right, 400);
    // A new restored rectangle while minimised, shown normal at once.
    p.rcNormalPosition = RECT{20, 30, 220, 180};
    p.showCmd = SW_SHOWNORMAL;
    p.flags = 0;
    ASSERT_TRUE(SetWindowPlacement(w, &p));
    EXPECT_FALSE(IsZoomed(w)) << "the placement says restore to normal";
    EXPECT_EQ(WindowRect(w).left, 20);
    EXPECT_EQ(WindowRect(w).bottom, 180);
    // Work-area coordinates: the work area starts at 0, 50 here.
    const xeport::DisplayMonitor mon{RECT{0, 0, 1024, 768}, RECT{0, 50, 1024, 768}};
    xeport::SetDisplayMonitors(&mon, 1);
    ASSERT_TRUE(GetWindowPlacement(w, &p));
    EXPECT_EQ(p.rcNormalPosition.top, 30 - 50);
    p.rcNormalPosition = RECT{0, 0, 100, 100};
    p.showCmd = SW_SHOWMINIMIZED;
    p.flags = WPF_RESTORETOMAXIMIZED;
    ASSERT_TRUE(SetWindowPlacement(w, &p));
    EXPECT_TRUE(IsIconic(w));
    ShowWindow(w, SW_RESTORE);
    EXPECT_TRUE(IsZoomed(w));
    ShowWindow(w, SW_RESTORE);
    EXPECT_EQ(WindowRect(w).top, 50);
    p.length = 0;
    EXPECT_FALSE(SetWindowPlacement(w, &p));
}

TEST_F(Frames, UpdateLockDrawsNothingUntilItIsLifted) {
    HWND w = MakeTop(WS_POPUP | WS_VISIBLE, 10, 10, 40, 30);
    HWND other = MakeTop(WS_POPUP | WS_VISIBLE, 100, 10, 40, 30);
    Pump();
    auto red = [](HWND h, DWORD flags) {
        HDC dc = GetDCEx(h, nullptr, flags);
        RECT r{0, 0, 40, 30};
        HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &r, b);
        DeleteObject(b);
        ReleaseDC(h, dc);
    };
    auto pixel = [](HWND h) {
        std::vector<uint32_t> px;
        int width = 0, height = 0;
        xeport::ReadWindowPixels(h, &px, &width, &height);
        return px.empty() ? 0u : px[(size_t)width * 5 + 5];
    };
    ASSERT_TRUE(LockWindowUpdate(w));
    EXPECT_FALSE(LockWindowUpdate(other));
    red(w, DCX_CACHE);
    EXPECT_NE(pixel(w), 0xFF0000u);
    red(w, DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    EXPECT_EQ(pixel(w), 0xFF0000u);
    ClearLog();
    EXPECT_TRUE(LockWindowUpdate(nullptr));
    EXPECT_FALSE(LockWindowUpdate(nullptr));
    Pump();
    EXPECT_EQ(MessagesOf(w, {WM_NCPAINT, WM_ERASEBKGND}), (std::vector<UINT>{WM_PAINT}));
}

TEST_F(Frames, AttachThreadInputIsAccepted) {
    MSG m;
    PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
    DWORD other = 0;
    std::atomic<bool> ready{false}, done{false};
    std::thread t([&] {
        MSG own;
        PeekMessageW(&own, nullptr, 0, 0, PM_NOREMOVE);
        other = GetCurrentThreadId();
        ready = true;
        while (!done) std::this_thread::yield();
    });
    while (!ready) std::this_thread::yield();
    EXPECT_TRUE(AttachThreadInput(GetCurrentThreadId(), other, TRUE));
    EXPECT_TRUE(AttachThreadInput(GetCurrentThreadId(), other, FALSE));
    EXPECT_FALSE(AttachThreadInput(other, other, TRUE));
    done = true;
    t.join();
}

HICON RedIcon() {
    const WORD and16[16] = {};
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, and16);
    HDC screen = GetDC(nullptr);
    HBITMAP color = CreateCompatibleBitmap(screen, 16, 16);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, color);
    RECT r{0, 0, 16, 16};
    HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(mem, &r, b);
    DeleteObject(b);
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    ICONINFO ii{TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&ii);
    DeleteObject(mask);
    DeleteObject(color);
    return icon;
}

TEST_F(Frames, IconsAreKeptAndShownInTheCaption) {
    HWND w = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    HICON icon = RedIcon();
    ASSERT_TRUE(icon);
    EXPECT_EQ(SendMessageW(w, WM_SETICON, ICON_SMALL, (LPARAM)icon), 0);
    EXPECT_EQ(SendMessageW(w, WM_GETICON, ICON_SMALL, 0), (LRESULT)icon);
    EXPECT_EQ(SendMessageW(w, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_EQ(SendMessageW(w, WM_GETICON, ICON_SMALL2, 0), (LRESULT)icon);
    Pump();
    std::vector<uint32_t> px;
    int width = 0, height = 0;
    ASSERT_TRUE(xeport::ReadWindowPixels(w, &px, &width, &height));
    // The icon cell is 4..21 in both directions: the icon 5..20.
    EXPECT_EQ(px[(size_t)width * 12 + 12], 0xFF0000u);
    EXPECT_NE(px[(size_t)width * 12 + 40], 0xFF0000u);
    // A modal-frame dialog shows an icon only when it has one of its own.
    HWND dlg = MakeTop(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 100, 300, 200,
                       WS_EX_DLGMODALFRAME);
    EXPECT_EQ(SendMessageW(dlg, WM_NCHITTEST, 0, MAKELPARAM(110, 112)), HTCAPTION);
    SendMessageW(dlg, WM_SETICON, ICON_BIG, (LPARAM)icon);
    EXPECT_EQ(SendMessageW(dlg, WM_NCHITTEST, 0, MAKELPARAM(110, 112)), HTSYSMENU);
    DestroyWindow(dlg);
    DestroyWindow(w);
    DestroyIcon(icon);
}

} // namespace
