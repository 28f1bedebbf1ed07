// Invalidation and painting, device contexts, scrolling and scroll bars.
#include "ui_test_util.h"

using namespace uitest;

namespace {

// The WM_PAINT rectangles a window painted, recorded by BeginPaint in its handler.
struct PaintProbe {
    std::vector<RECT> rects;
    std::vector<BOOL> erase;
};

void Probe(HWND w, PaintProbe* p, bool eraseBackground = true) {
    SetHandler(w, [p, eraseBackground](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m == WM_ERASEBKGND) {
            *r = eraseBackground;
            return true;
        }
        if (m != WM_PAINT) return false;
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        p->rects.push_back(ps.rcPaint);
        p->erase.push_back(ps.fErase);
        EndPaint(h, &ps);
        *r = 0;
        return true;
    });
}

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

struct Paint : UiTest {};

TEST_F(Paint, PaintIsMadeFromTheUpdateRegionWhenTheQueueIsIdle) {
    HWND w = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    PaintProbe p;
    Probe(w, &p);
    Pump();
    ASSERT_EQ(p.rects.size(), 1u); // shown: the whole window
    EXPECT_TRUE(Same(p.rects[0], RECT{0, 0, 200, 100}));
    p.rects.clear();
    RECT a{10, 10, 20, 20}, b{50, 5, 60, 30};
    InvalidateRect(w, &a, FALSE);
    InvalidateRect(w, &b, FALSE);
    PostMessageW(w, WM_USER, 0, 0);
    MSG m;
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_USER); // posted messages first
    RECT u;
    EXPECT_TRUE(GetUpdateRect(w, &u, FALSE));
    EXPECT_TRUE(Same(u, RECT{10, 5, 60, 30}));
    Pump();
    ASSERT_EQ(p.rects.size(), 1u); // one WM_PAINT for both areas
    EXPECT_TRUE(Same(p.rects[0], RECT{10, 5, 60, 30}));
    EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
    ValidateRect(w, nullptr);
    InvalidateRect(w, &a, FALSE);
    ValidateRect(w, &a);
    EXPECT_EQ(Pump(), 0);
}

TEST_F(Paint, BeginPaintErasesAndReportsWhetherTheBackgroundIsLeft) {
    HWND w = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    PaintProbe p;
    Probe(w, &p, false); // WM_ERASEBKGND answers 0: the background is left to WM_PAINT
    Pump();
    p.erase.clear();
    ClearLog();
    InvalidateRect(w, nullptr, TRUE);
    Pump();
    EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    ASSERT_EQ(p.erase.size(), 1u);
    EXPECT_TRUE(p.erase[0]);
    Probe(w, &p, true);
    p.erase.clear();
    InvalidateRect(w, nullptr, TRUE);
    Pump();
    EXPECT_FALSE(p.erase[0]);
    p.erase.clear();
    InvalidateRect(w, nullptr, FALSE);
    Pump();
    EXPECT_FALSE(p.erase[0]);
}

TEST_F(Paint, ChildrenAreInvalidatedUnlessThePArentClipsThem) {
    HWND parent = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND child = MakeChild(parent, 1, 50, 50, 50, 50);
    Pump();
    RECT over{60, 60, 70, 70};
    InvalidateRect(parent, &over, FALSE);
    RECT u;
    EXPECT_TRUE(GetUpdateRect(child, &u, FALSE));
    EXPECT_TRUE(Same(u, RECT{10, 10, 20, 20})); // in the child's coordinates
    Pump();
    SetWindowLongW(parent, GWL_STYLE, GetWindowLongW(parent, GWL_STYLE) | WS_CLIPCHILDREN);
    InvalidateRect(parent, &over, FALSE);
    EXPECT_FALSE(GetUpdateRect(child, nullptr, FALSE));
    RedrawWindow(parent, &over, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    EXPECT_TRUE(GetUpdateRect(child, nullptr, FALSE));
    Pump();
    // Parents paint before their children.
    ClearLog();
    RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    Pump();
    EXPECT_EQ(Only({WM_PAINT}),
              (std::vector<std::pair<HWND, UINT>>{{parent, WM_PAINT}, {child, WM_PAINT}}));
}

TEST_F(Paint, RedrawWindowFlags) {
    HWND parent = MakeTop(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 200);
    HWND child = MakeChild(parent, 1, 10, 10, 50, 50, WS_CHILD | WS_VISIBLE | WS_BORDER);
    Pump();
    ClearLog();
    // Painted before the call returns, frame, background and client.
    RedrawWindow(child, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ERASENOW);
    EXPECT_EQ(MessagesOf(child), (std::vector<UINT>{WM_NCPAINT, WM_ERASEBKGND, WM_PAINT}));
    ClearLog();
    RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW);
    EXPECT_EQ(MessagesOf(child), (std::vector<UINT>{WM_ERASEBKGND}));
    Pump();
    ClearLog();
    // An internal paint gives WM_PAINT with nothing to update.
    RedrawWindow(child, nullptr, nullptr, RDW_INTERNALPAINT);
    EXPECT_FALSE(GetUpdateRect(child, nullptr, FALSE));
    Pump();
    EXPECT_EQ(MessagesOf(child), (std::vector<UINT>{WM_PAINT}));
    ClearLog();
    InvalidateRect(child, nullptr, TRUE);
    RedrawWindow(child, nullptr, nullptr, RDW_VALIDATE | RDW_NOERASE);
    EXPECT_EQ(Pump(), 0);
    // UpdateWindow paints now, and only what needs it.
    InvalidateRect(child, nullptr, FALSE);
    UpdateWindow(parent);
    EXPECT_EQ(MessagesOf(child), (std::vector<UINT>{WM_PAINT}));
    EXPECT_TRUE(MessagesOf(parent).empty());
}

TEST_F(Paint, HiddenWindowsAndRedrawOffCollectNothing) {
    HWND w = MakeTop(WS_POPUP, 0, 0, 100, 100);
    InvalidateRect(w, nullptr, TRUE);
    EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
    ShowWindow(w, SW_SHOWNA);
    Pump();
    SendMessageW(w, WM_SETREDRAW, FALSE, 0);
    EXPECT_FALSE(GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE);
    InvalidateRect(w, nullptr, TRUE);
    EXPECT_EQ(Pump(), 0);
    SendMessageW(w, WM_SETREDRAW, TRUE, 0);
    EXPECT_EQ(Pump(), 0); // turning redraw on paints nothing by itself
    InvalidateRect(w, nullptr, TRUE);
    EXPECT_EQ(Pump(), 1);
    // Hiding drops what was waiting; showing invalidates everything.
    RECT a{0, 0, 5, 5};
    InvalidateRect(w, &a, FALSE);
    ShowWindow(w, SW_HIDE);
    EXPECT_EQ(Pump(), 0);
}

TEST_F(Paint, DeviceContextsAreHandlesThatGoBack) {
    HWND w = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HDC a = GetDC(w);
    HDC b = GetWindowDC(w);
    HDC s = GetDC(nullptr);
    ASSERT_TRUE(a && b && s);
    EXPECT_NE(a, b);
    EXPECT_EQ(WindowFromDC(a), w);
    EXPECT_EQ(WindowFromDC(s), nullptr);
    EXPECT_EQ(ReleaseDC(w, a), 1);
    EXPECT_EQ(ReleaseDC(w, a), 0); // a stale handle
    EXPECT_EQ(WindowFromDC(a), nullptr);
    ReleaseDC(w, b);
    ReleaseDC(nullptr, s);
    PAINTSTRUCT ps;
    HDC p = BeginPaint(w, &ps);
    EXPECT_EQ(ReleaseDC(w, p), 0); // a paint DC ends with EndPaint only
    EXPECT_TRUE(EndPaint(w, &ps));
    EXPECT_EQ(WindowFromDC(p), nullptr);
}

TEST_F(Paint, ScrollingMovesTheUpdateRegionAndTheChildren) {
    HWND w = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND c = MakeChild(w, 1, 10, 100, 50, 20);
    Pump();
    RECT dirty{0, 150, 10, 160};
    InvalidateRect(w, &dirty, FALSE);
    RECT uncovered;
    const int kind = ScrollWindowEx(w, 0, -50, nullptr, nullptr, nullptr, &uncovered,
                                    SW_INVALIDATE | SW_SCROLLCHILDREN);
    EXPECT_EQ(kind, SIMPLEREGION);
    EXPECT_TRUE(Same(uncovered, RECT{0, 150, 200, 200}));
    RECT u;
    GetUpdateRect(w, &u, FALSE);
    EXPECT_TRUE(Same(u, RECT{0, 100, 200, 200})); // the old dirty area moved up with the contents
    RECT r;
    GetWindowRect(c, &r);
    EXPECT_EQ(r.top, 50);
    // ScrollWindow without a rectangle scrolls the children too.
    ScrollWindow(w, 5, 0, nullptr, nullptr);
    GetWindowRect(c, &r);
    EXPECT_EQ(r.left, 15);
    RECT only{0, 0, 100, 100};
    ScrollWindow(w, 5, 0, &only, nullptr);
    GetWindowRect(c, &r);
    EXPECT_EQ(r.left, 15);
}

TEST_F(Paint, ScrollBarsAreWindowStateThatShapesTheClientArea) {
    HWND w = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    EXPECT_FALSE(GetScrollInfo(w, SB_VERT, &si)); // no bar yet
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_SCROLLBARS);
    ClearLog();
    si = SCROLLINFO{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 299, 100, 250, 0};
    EXPECT_EQ(SetScrollInfo(w, SB_VERT, &si, TRUE), 200); // max - page + 1
    EXPECT_TRUE(GetWindowLongW(w, GWL_STYLE) & WS_VSCROLL);
    RECT r;
    GetClientRect(w, &r);
    EXPECT_EQ(r.right, 184);
    auto sizes = Only({WM_SIZE});
    ASSERT_EQ(sizes.size(), 1u);
    SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(w, SB_VERT, &got));
    EXPECT_EQ(got.nMax, 299);
    EXPECT_EQ(got.nPage, 100u);
    EXPECT_EQ(got.nPos, 200);
    EXPECT_EQ(got.nTrackPos, 200);
    EXPECT_EQ(SetScrollPos(w, SB_VERT, -5, TRUE), 200);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);
    // A range that fits in a page hides the bar again, unless asked to keep it.
    si = SCROLLINFO{sizeof si, SIF_RANGE | SIF_PAGE, 0, 99, 100, 0, 0};
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    EXPECT_FALSE(GetWindowLongW(w, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(w, &r);
    EXPECT_EQ(r.right, 200);
    si.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    EXPECT_TRUE(GetWindowLongW(w, GWL_STYLE) & WS_VSCROLL);
    // The page is limited to the range.
    si = SCROLLINFO{sizeof si, SIF_RANGE | SIF_PAGE, 10, 20, 50, 0, 0};
    SetScrollInfo(w, SB_HORZ, &si, FALSE);
    GetScrollInfo(w, SB_HORZ, &got);
    EXPECT_EQ(got.nPage, 11u);
    EXPECT_EQ(got.nPos, 10);
    ShowScrollBar(w, SB_BOTH, FALSE);
    GetClientRect(w, &r);
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 100);
    EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(195, 50)), HTCLIENT);
    ShowScrollBar(w, SB_VERT, TRUE);
    EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(195, 50)), HTVSCROLL);
}

// The bars as objects: where each lies on the screen, and whether it shows at all.
TEST_F(Paint, ScrollBarInfoTellsWhereABarIsAndWhetherItShows) {
    HWND w = MakeTop(WS_POPUP | WS_VISIBLE, 40, 30, 200, 100);
    SetWindowLongW(w, GWL_EXSTYLE, WS_EX_CLIENTEDGE);
    SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    SCROLLBARINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetScrollBarInfo(w, OBJID_HSCROLL, &info));
    EXPECT_EQ(info.rgstate[0], (DWORD)STATE_SYSTEM_INVISIBLE);
    // A range wider than the page shows the bar under the client area, inside the edge.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 391, 196, 98, 0};
    SetScrollInfo(w, SB_HORZ, &si, TRUE);
    ASSERT_TRUE(GetScrollBarInfo(w, OBJID_HSCROLL, &info));
    EXPECT_EQ(info.rgstate[0], 0u);
    EXPECT_TRUE(Same(info.rcScrollBar, RECT{42, 112, 238, 128}));
    EXPECT_EQ(info.dxyLineButton, 16);
    // The track is 164 wide, the thumb half of it, half way along what it can travel.
    EXPECT_EQ(info.xyThumbTop, 16 + 41);
    EXPECT_EQ(info.xyThumbBottom, 16 + 41 + 82);
    ASSERT_TRUE(GetScrollBarInfo(w, OBJID_VSCROLL, &info));
    EXPECT_EQ(info.rgstate[0], (DWORD)STATE_SYSTEM_INVISIBLE);
    // Disabled arrows make the bar unavailable; too little room puts it off the screen.
    EnableScrollBar(w, SB_HORZ, ESB_DISABLE_BOTH);
    ASSERT_TRUE(GetScrollBarInfo(w, OBJID_HSCROLL, &info));
    EXPECT_EQ(info.rgstate[0], (DWORD)STATE_SYSTEM_UNAVAILABLE);
    EXPECT_EQ(info.rgstate[3], (DWORD)STATE_SYSTEM_UNAVAILABLE);
    SetWindowPos(w, nullptr, 0, 0, 200, 18, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_TRUE(GetScrollBarInfo(w, OBJID_HSCROLL, &info));
    EXPECT_EQ(info.rgstate[0], (DWORD)STATE_SYSTEM_OFFSCREEN);
    EXPECT_EQ(info.rcScrollBar.right, info.rcScrollBar.left);
    // Other objects and records of another size are refused.
    EXPECT_FALSE(GetScrollBarInfo(w, (LONG)0xFFFFFFFC, &info));
    info.cbSize = 4;
    EXPECT_FALSE(GetScrollBarInfo(w, OBJID_HSCROLL, &info));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}
