// Client areas, coordinate mapping, SetWindowPos and ShowWindow.
#include "ui_test_util.h"

using namespace uitest;

// Checks the rectangles, visibility and messages that follow from frame styles, moves, show
// commands and parent changes. Each test builds its own windows, acts on them, then reads back
// rectangles, return values or the shared message log. The log keeps growing until it is cleared,
// so the tests that compare messages call ClearLog just before the step they measure. Expected
// values are exact pixels and rest on fixed metrics: 1 for a border, 2 for a client edge, 4 for a
// sizing frame, 19 for a caption and a work area 728 high.
struct Geometry : UiTest {};

TEST_F(Geometry, ClientAreaFollowsTheFrameStyles) {
    struct Case {
        DWORD style;
        DWORD exStyle;
        // The window less its frame. WS_CAPTION takes 3 a side plus the 19 pixel title, so the
        // height is 100 - 6 - 19 = 75. A scroll bar takes 16 from one side only, so with a client
        // edge the width is 200 - 4 - 16 = 180.
        RECT client; // of a 200 x 100 window
    };
    const Case cases[] = {
        {WS_POPUP, 0, {0, 0, 200, 100}},
        {WS_POPUP | WS_BORDER, 0, {0, 0, 198, 98}},
        {WS_POPUP, WS_EX_CLIENTEDGE, {0, 0, 196, 96}},
        {WS_POPUP, WS_EX_DLGMODALFRAME, {0, 0, 194, 94}},
        {WS_POPUP | WS_THICKFRAME, 0, {0, 0, 192, 92}},
        {WS_POPUP | WS_CAPTION, 0, {0, 0, 194, 75}},
        {WS_POPUP | WS_VSCROLL, 0, {0, 0, 184, 100}},
        {WS_POPUP | WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE, {0, 0, 180, 80}},
        {WS_OVERLAPPEDWINDOW, 0, {0, 0, 192, 73}},
    };
    for (const Case& c : cases) {
        HWND w = MakeTop(c.style, 50, 60, 200, 100, c.exStyle);
        RECT r;
        GetClientRect(w, &r);
        // A client rectangle starts at 0,0, so right and bottom are its width and height. The hex
        // styles in the message tell which row of the table failed.
        EXPECT_EQ(r.right, c.client.right) << std::hex << c.style << " " << c.exStyle;
        EXPECT_EQ(r.bottom, c.client.bottom) << std::hex << c.style << " " << c.exStyle;
        // AdjustWindowRectEx gives back the window size for the client size.
        if (!(c.style & (WS_VSCROLL | WS_HSCROLL))) {
            // The reverse trip: for WS_OVERLAPPEDWINDOW the 192 x 73 client grows to -4..196 by
            // -23..77, which is 200 x 100 again. Rows with scroll bars stay out because
            // AdjustWindowRectEx makes no room for them.
            RECT a = r;
            AdjustWindowRectEx(&a, c.style, FALSE, c.exStyle);
            EXPECT_EQ(a.right - a.left, 200);
            EXPECT_EQ(a.bottom - a.top, 100);
        }
        DestroyWindow(w);
    }
}

TEST_F(Geometry, CoordinatesMapThroughTheTree) {
    HWND top = MakeTop(WS_POPUP | WS_BORDER | WS_VISIBLE, 100, 50, 300, 200);
    HWND child = MakeChild(top, 1, 10, 20, 100, 80, WS_CHILD | WS_VISIBLE, WS_EX_CLIENTEDGE);
    RECT r;
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 111); // 100 + border 1 + 10
    EXPECT_EQ(r.top, 71);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 113); // plus the client edge
    EXPECT_EQ(p.y, 73);
    // The client origin of top is 101,51, inside its border, so 113,73 becomes 12,22.
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 22);
    POINT pts[2] = {{0, 0}, {5, 5}};
    // The result packs the shift that was added to each point, x in the low word and y in the high
    // word. The shift is 12,22, so the second point 5,5 ends at 17,27.
    const int d = MapWindowPoints(child, top, pts, 2);
    EXPECT_EQ((SHORT)LOWORD(d), 12);
    EXPECT_EQ(pts[1].y, 27);
    // Points here are in client coordinates of top, where the child covers 10..110 by 20..100. A
    // hit on no child gives the parent itself, and a point outside the parent gives null.
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{15, 25}), child);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{200, 150}), top);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{-1, 0}), nullptr);
    // Takes screen coordinates instead: the child covers 111..211 by 71..151, so 120,80 hits it
    // and 300,200 falls through to top.
    EXPECT_EQ(WindowFromPoint(POINT{120, 80}), child);
    EXPECT_EQ(WindowFromPoint(POINT{300, 200}), top);
    EnableWindow(child, FALSE);
    EXPECT_EQ(WindowFromPoint(POINT{120, 80}), top); // a disabled child leaves it to its parent
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{15, 25}, CWP_SKIPDISABLED), top);
}

TEST_F(Geometry, FrameChangeRecalculatesAndRepaintsTheFrame) {
    HWND top = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    Pump();
    // Creation and the first paint have already logged messages; without Pump and ClearLog they
    // would mix into the exact list below.
    ClearLog();
    // Changing the style only sends the two style messages. The client area keeps its old size
    // until SWP_FRAMECHANGED asks for WM_NCCALCSIZE.
    SetWindowLongW(top, GWL_EXSTYLE, WS_EX_CLIENTEDGE);
    SetWindowPos(top, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // WM_MOVE and WM_SIZE arrive despite SWP_NOMOVE and SWP_NOSIZE, since they report the client
    // area: the new edge shifts its origin by 2,2 and narrows it from 200 to 196. The second
    // argument names messages to leave out of the list.
    EXPECT_EQ(
        MessagesOf(top, {WM_GETTEXT}),
        (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED, WM_WINDOWPOSCHANGING, WM_NCCALCSIZE,
                           WM_NCPAINT, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    RECT r;
    GetClientRect(top, &r);
    EXPECT_EQ(r.right, 196);
    // Without a frame change nothing is recalculated.
    ClearLog();
    SetWindowPos(top, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(MessagesOf(top), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
}

TEST_F(Geometry, MovingAndSizingSendOnlyWhatChanged) {
    HWND top = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
    HWND c = MakeChild(top, 1, 5, 5, 50, 50);
    Pump();
    ClearLog();
    // Same size, new position: no WM_NCCALCSIZE and no WM_SIZE.
    MoveWindow(c, 20, 30, 50, 50, TRUE);
    EXPECT_EQ(MessagesOf(c),
              (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}));
    for (const Logged& l : Log()) {
        if (l.msg == WM_MOVE) {
            // WM_MOVE carries the client origin relative to the parent's client area, which for a
            // child without a frame is the position passed to MoveWindow.
            EXPECT_EQ(l.lParam, MAKELPARAM(20, 30));
        }
    }
    ClearLog();
    // Same position, new size: WM_NCCALCSIZE must come before WM_WINDOWPOSCHANGED, and WM_MOVE is
    // absent.
    MoveWindow(c, 20, 30, 60, 40, TRUE);
    EXPECT_EQ(
        MessagesOf(c, {WM_NCPAINT, WM_ERASEBKGND}),
        (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE}));
    ClearLog();
    MoveWindow(c, 20, 30, 60, 40, TRUE); // nothing changes
    EXPECT_EQ(MessagesOf(c), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
    // The changing message may alter the new position.
    SetHandler(c, [](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
        // lParam points at the live WINDOWPOS, so the write replaces the x of 0 asked for below.
        // Returning false lets normal handling go on with the altered structure.
        if (m == WM_WINDOWPOSCHANGING) ((WINDOWPOS*)l)->x = 99;
        return false;
    });
    MoveWindow(c, 0, 0, 60, 40, TRUE);
    RECT r;
    GetWindowRect(c, &r);
    POINT p{r.left, r.top};
    // GetWindowRect answers in screen coordinates, so the corner is brought back to the parent's
    // client area before comparing: 113 less the parent's client origin at 10 + 4 gives 99.
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 99);
    EXPECT_EQ(p.y, 0);
}

TEST_F(Geometry, ShowWindowStates) {
    HWND top = MakeTop(WS_OVERLAPPEDWINDOW, 50, 50, 300, 200);
    ClearLog();
    // ShowWindow returns whether the window was visible before the call, not whether it succeeded.
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(top));
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(GetFocus(), top);
    // Activation, focus and paint messages are left out, so the list pins only the order of the
    // show and position messages.
    const auto shown = MessagesOf(top, {WM_GETTEXT, WM_NCPAINT, WM_ERASEBKGND, WM_NCACTIVATE,
                                        WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS});
    EXPECT_EQ(shown, (std::vector<UINT>{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
    ShowWindow(top, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(top));
    RECT r;
    GetWindowRect(top, &r);
    EXPECT_EQ(r.left, -4); // the work area with the frame outside it
    EXPECT_EQ(r.bottom, 728 + 4);
    bool sawMaximized = false;
    // The log was last cleared before the first show, so this searches for one matching WM_SIZE
    // rather than comparing a whole list.
    for (const Logged& l : Log())
        sawMaximized = sawMaximized || (l.msg == WM_SIZE && l.wParam == SIZE_MAXIMIZED);
    EXPECT_TRUE(sawMaximized);
    ShowWindow(top, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(top));
    // Iconic and zoomed exclude each other, even while the window remembers that it was maximised.
    EXPECT_FALSE(IsZoomed(top));
    // Minimised from maximised, a restore maximises it again; the next one restores.
    ShowWindow(top, SW_RESTORE);
    EXPECT_FALSE(IsIconic(top));
    EXPECT_TRUE(IsZoomed(top));
    ShowWindow(top, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(top));
    GetWindowRect(top, &r);
    // The normal rectangle from creation, 50 to 350, survived both the maximise and the minimise.
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.right, 350);
    EXPECT_TRUE(ShowWindow(top, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(top));
    // No other window of this test can take over the activation, so none is active.
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_FALSE(ShowWindow(top, SW_HIDE));
    EXPECT_FALSE(ShowWindow(top, 99));
    // FALSE alone would also mean "was hidden before", as in the call above; the error code is
    // what tells a bad command apart.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_SHOWWIN_COMMAND);
}

TEST_F(Geometry, DefaultPlacementCascadesOverTheWorkArea) {
    // CW_USEDEFAULT in x and in the width asks for a default position and size; the zeros beside
    // them are not used as y and height.
    HWND a = CreateWindowExW(0, RecordClass(), u"a", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                             CW_USEDEFAULT, 0, nullptr, nullptr, nullptr, nullptr);
    HWND b = CreateWindowExW(0, RecordClass(), u"b", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                             CW_USEDEFAULT, 0, nullptr, nullptr, nullptr, nullptr);
    RECT ra, rb;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    // Only the step between the two windows is compared, so the place of the first one does not
    // matter. The height of 546 is three quarters of the 728 high work area.
    EXPECT_EQ(rb.left - ra.left, 26);
    EXPECT_EQ(ra.right - ra.left, 768);
    EXPECT_EQ(ra.bottom - ra.top, 546);
}

TEST_F(Geometry, ReparentingKeepsTheRelativePosition) {
    HWND p1 = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND p2 = MakeTop(WS_POPUP | WS_VISIBLE, 300, 0, 200, 200);
    HWND c = MakeChild(p1, 1, 10, 10, 20, 20);
    // SetParent returns the previous parent. The child keeps 10,10 within its parent, so under p2
    // its screen left is 300 + 10.
    EXPECT_EQ(SetParent(c, p2), p1);
    EXPECT_EQ(GetParent(c), p2);
    RECT r;
    GetWindowRect(c, &r);
    EXPECT_EQ(r.left, 310);
    EXPECT_TRUE(IsWindowVisible(c));
    // p2 is now the parent of c, so putting it under c would close a loop; the call fails with
    // null.
    EXPECT_EQ(SetParent(p2, c), nullptr); // no cycles
}
