// The resizable docking bar: rows whose sizing bars share length and thickness,
// the non-client parts (edges, gripper band, close button) and what the mouse finds
// on them, the sizing edge, the close button, and the sizing floating frame.
#include <xeport/mfcdock.h>

#include <vector>

#include "XeHostFrame/XeSizingControlBar.h"
#include "ui_test_util.h"

using namespace uitest;

namespace {

struct SizingBars : UiTest {
    CFrameWnd* frame = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        frame = new CFrameWnd; // deletes itself with its window
        ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
        frame->MoveWindow(100, 100, 400, 300);
        frame->EnableDocking(CBRS_ALIGN_ANY);
        frame->m_pFloatingFrameClass = RUNTIME_CLASS(CSCBMiniDockFrameWnd);
    }
    void TearDown() override {
        if (IsWindow(frame->m_hWnd)) frame->DestroyWindow();
        Pump();
        UiTest::TearDown();
    }
    // A bar as the main frame makes one: its caption, control id, style 0x50002800
    // and then the bar styles 0x34.
    void Make(CSizingControlBarG& bar, SIZE horz, SIZE vert, UINT id = 10000) {
        bar.m_szHorz = horz;
        bar.m_szVert = vert;
        bar.m_szFloat = horz;
        ASSERT_TRUE(bar.Create(u"bar", frame, id, 0x50002800));
        bar.SetBarStyle(bar.GetBarStyle() | 0x34);
        bar.EnableDocking(CBRS_ALIGN_ANY);
    }
    RECT InFrame(HWND h) const {
        RECT r;
        GetWindowRect(h, &r);
        MapWindowPoints(nullptr, frame->m_hWnd, (LPPOINT)&r, 2);
        return r;
    }
    LONG ClientWidth() const {
        RECT c;
        GetClientRect(frame->m_hWnd, &c);
        return c.right;
    }
    // A hint just right of a docked bar: the same row, after it.
    static RECT RightOf(const CWnd& bar) {
        RECT r;
        GetWindowRect(bar.m_hWnd, &r);
        return RECT{r.right, r.top + 1, r.right + 1, r.top + 2};
    }
    static LRESULT HitAt(HWND h, LONG x, LONG y) { // window coordinates
        RECT r;
        GetWindowRect(h, &r);
        return SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(r.left + x, r.top + y));
    }
};

TEST_F(SizingBars, TheSizingBarsOfARowShareItsLengthAndThickness) {
    CSizingControlBarG a, b, c;
    Make(a, SIZE{100, 40}, SIZE{50, 100}, 10000);
    Make(b, SIZE{300, 60}, SIZE{70, 100}, 10001);
    Make(c, SIZE{100, 30}, SIZE{60, 100}, 10002);
    frame->DockControlBar(&a, AFX_IDW_DOCKBAR_TOP);
    const RECT hint = RightOf(a);
    frame->DockControlBar(&b, AFX_IDW_DOCKBAR_TOP, &hint);
    frame->DockControlBar(&c, AFX_IDW_DOCKBAR_TOP);
    const LONG width = ClientWidth();
    RECT ra = InFrame(a.m_hWnd), rb = InFrame(b.m_hWnd), rc = InFrame(c.m_hWnd);
    EXPECT_EQ(ra.right - ra.left, width * 100 / 400);
    EXPECT_EQ(rb.left, ra.right);
    EXPECT_EQ(rb.right, width) << "the row is filled";
    EXPECT_EQ(ra.bottom - ra.top, 60) << "the row's thickest";
    EXPECT_EQ(rb.bottom - rb.top, 60);
    EXPECT_EQ(rc.top, 60);
    EXPECT_EQ(rc.right - rc.left, width) << "alone in its row";
    EXPECT_EQ(rc.bottom - rc.top, 30);
    EXPECT_EQ(a.GetRowIndex(), 0);
    EXPECT_EQ(b.GetRowPosition(), 1);
    EXPECT_EQ(c.GetRowIndex(), 1);
    EXPECT_EQ(c.GetRowPosition(), 0);
    // A wider frame widens the row in the same proportion.
    frame->MoveWindow(100, 100, 800, 300);
    ra = InFrame(a.m_hWnd);
    EXPECT_EQ(ra.right - ra.left, ClientWidth() * 100 / 400);
    // A hidden bar gives its share to the others.
    frame->ShowControlBar(&a, FALSE, FALSE);
    rb = InFrame(b.m_hWnd);
    EXPECT_EQ(rb.left, 0);
    EXPECT_EQ(rb.right, ClientWidth());

    // On the left side the vertical sizes count, the thickness across.
    frame->ShowControlBar(&a, TRUE, FALSE);
    frame->DockControlBar(&a, AFX_IDW_DOCKBAR_LEFT);
    frame->DockControlBar(&b, AFX_IDW_DOCKBAR_LEFT, &hint); // no row there yet: its own
    ra = InFrame(a.m_hWnd);
    rb = InFrame(b.m_hWnd);
    EXPECT_EQ(ra.right - ra.left, 50);
    EXPECT_EQ(rb.left, 50) << "a second row";
    EXPECT_EQ(rb.right - rb.left, 70);
    EXPECT_EQ(ra.top, 30) << "below the top row";
    EXPECT_EQ(b.GetRowIndex(), 1);
}

TEST_F(SizingBars, EdgesGripperAndCloseButtonAndWhatTheMouseFindsOnThem) {
    struct Case {
        const char* what;
        UINT side;
        int border, xbutton, fixedSize;
        RECT client;          // in window coordinates, of a 200 x 100 (or 100 x 200) bar
        POINT close, gripper; // {-1,-1}: none there
        POINT edge;
        LRESULT edgeHit;
    };
    // Edges: left 2, top 3, right 4, bottom 5.
    const Case cases[] = {
        {"top, all parts",
         AFX_IDW_DOCKBAR_TOP,
         1,
         1,
         0,
         {15, 4, 195, 94},
         {4, 5},
         {4, 50},
         {100, 98},
         HTBOTTOM},
        {"bottom",
         AFX_IDW_DOCKBAR_BOTTOM,
         1,
         1,
         0,
         {15, 4, 195, 94},
         {4, 5},
         {4, 50},
         {100, 1},
         HTTOP},
        {"left",
         AFX_IDW_DOCKBAR_LEFT,
         1,
         1,
         0,
         {3, 16, 95, 194},
         {92, 5},
         {20, 6},
         {97, 100},
         HTRIGHT},
        {"right",
         AFX_IDW_DOCKBAR_RIGHT,
         1,
         1,
         0,
         {3, 16, 95, 194},
         {92, 5},
         {20, 6},
         {1, 100},
         HTLEFT},
        {"no close button",
         AFX_IDW_DOCKBAR_TOP,
         1,
         0,
         0,
         {3, 4, 195, 94},
         {-1, -1},
         {-1, -1},
         {100, 98},
         HTBOTTOM},
        {"fixed size",
         AFX_IDW_DOCKBAR_TOP,
         1,
         1,
         1,
         {15, 4, 195, 94},
         {4, 5},
         {4, 50},
         {100, 98},
         HTBORDER},
        {"no border",
         AFX_IDW_DOCKBAR_TOP,
         0,
         1,
         0,
         {0, 0, 200, 100},
         {-1, -1},
         {-1, -1},
         {100, 98},
         HTCLIENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSizingControlBarG bar;
        bar.m_nLEdge = 2;
        bar.m_nTEdge = 3;
        bar.m_nREdge = 4;
        bar.m_nBEdge = 5;
        bar.m_bBorder = c.border;
        bar.m_bXButton = c.xbutton;
        bar.m_bFixedSize = c.fixedSize;
        Make(bar, SIZE{200, 100}, SIZE{100, 200});
        frame->MoveWindow(100, 100, 200 + 16, 300);
        // The window is the frame's width across the top; measure against its own.
        frame->DockControlBar(&bar, c.side);
        RECT w;
        GetWindowRect(bar.m_hWnd, &w);
        const bool horz = c.side == AFX_IDW_DOCKBAR_TOP || c.side == AFX_IDW_DOCKBAR_BOTTOM;
        ASSERT_EQ(horz ? w.bottom - w.top : w.right - w.left, 100);
        // Lengths follow the frame: compare the far ends from the far edge.
        const LONG len = horz ? w.right - w.left : w.bottom - w.top;
        RECT expect = c.client;
        (horz ? expect.right : expect.bottom) += len - 200;
        RECT client;
        GetClientRect(bar.m_hWnd, &client);
        MapWindowPoints(bar.m_hWnd, nullptr, (LPPOINT)&client, 2);
        OffsetRect(&client, -w.left, -w.top);
        EXPECT_TRUE(EqualRect(&client, &expect))
            << client.left << "," << client.top << "," << client.right << "," << client.bottom;
        if (c.close.x >= 0) {
            EXPECT_EQ(HitAt(bar.m_hWnd, c.close.x, c.close.y), HTCLOSE);
            EXPECT_EQ(HitAt(bar.m_hWnd, c.gripper.x, c.gripper.y), HTCAPTION);
        }
        EXPECT_EQ(
            HitAt(bar.m_hWnd, (expect.left + expect.right) / 2, (expect.top + expect.bottom) / 2),
            HTCLIENT);
        EXPECT_EQ(HitAt(bar.m_hWnd, c.edge.x, horz ? c.edge.y : c.edge.y), c.edgeHit);
        bar.DestroyWindow();
    }
}

TEST_F(SizingBars, TheSizingEdgeSizesTheWholeRow) {
    CSizingControlBarG a, b;
    Make(a, SIZE{100, 40}, SIZE{50, 100}, 10000);
    Make(b, SIZE{100, 60}, SIZE{50, 100}, 10001);
    frame->DockControlBar(&a, AFX_IDW_DOCKBAR_TOP);
    const RECT hint = RightOf(a);
    frame->DockControlBar(&b, AFX_IDW_DOCKBAR_TOP, &hint);
    RECT w;
    GetWindowRect(a.m_hWnd, &w);
    const POINT press{w.left + 20, w.bottom - 1};
    ASSERT_EQ(SendMessageW(a.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(press.x, press.y)), HTBOTTOM);
    xeport::InputMouseMove(press.x, press.y + 25);
    xeport::InputMouseButton(VK_LBUTTON, true);
    SendMessageW(a.m_hWnd, WM_NCLBUTTONDOWN, HTBOTTOM, MAKELPARAM(press.x, press.y));
    EXPECT_EQ(a.m_szHorz.cy, 85);
    EXPECT_EQ(b.m_szHorz.cy, 85);
    EXPECT_EQ(InFrame(b.m_hWnd).bottom, 85);
    EXPECT_EQ(GetCapture(), nullptr);
    // Escape keeps the size.
    xeport::InputMouseMove(press.x, press.y + 60);
    xeport::InputKey(VK_ESCAPE, false);
    SendMessageW(a.m_hWnd, WM_NCLBUTTONDOWN, HTBOTTOM, MAKELPARAM(press.x, press.y + 25));
    EXPECT_EQ(a.m_szHorz.cy, 85);
    xeport::InputMouseButton(VK_LBUTTON, true);
    Pump();

    // The far end of a, followed by b, moves the border between them; b's far end,
    // the last of the row, sizes nothing.
    const RECT ra = InFrame(a.m_hWnd), rb = InFrame(b.m_hWnd);
    GetWindowRect(a.m_hWnd, &w);
    const POINT border{w.right - 1, w.top + 20};
    ASSERT_EQ(SendMessageW(a.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(border.x, border.y)), HTRIGHT);
    GetWindowRect(b.m_hWnd, &w);
    EXPECT_EQ(SendMessageW(b.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(w.right - 1, w.top + 20)),
              HTBORDER);
    xeport::InputMouseMove(border.x + 30, border.y);
    xeport::InputMouseButton(VK_LBUTTON, true);
    SendMessageW(a.m_hWnd, WM_NCLBUTTONDOWN, HTRIGHT, MAKELPARAM(border.x, border.y));
    EXPECT_EQ(InFrame(a.m_hWnd).right, ra.right + 30);
    EXPECT_EQ(InFrame(b.m_hWnd).left, rb.left + 30);
    EXPECT_EQ(InFrame(b.m_hWnd).right, rb.right) << "the row keeps its length";
    EXPECT_EQ(InFrame(a.m_hWnd).bottom - InFrame(a.m_hWnd).top, 85) << "and its thickness";
    // Not past the next bar's least length (input queued before the drag goes to
    // the window under the pointer then: it stays on the frame).
    RECT far;
    GetWindowRect(b.m_hWnd, &far);
    GetWindowRect(a.m_hWnd, &w);
    xeport::InputMouseMove(far.right - 2, border.y);
    xeport::InputMouseButton(VK_LBUTTON, true);
    SendMessageW(a.m_hWnd, WM_NCLBUTTONDOWN, HTRIGHT, MAKELPARAM(w.right - 1, border.y));
    EXPECT_EQ(InFrame(b.m_hWnd).right - InFrame(b.m_hWnd).left, b.m_szMin.cx);
}

TEST_F(SizingBars, TheCloseButtonHidesTheBar) {
    CSizingControlBarG bar;
    bar.m_bXButton = 1;
    Make(bar, SIZE{200, 50}, SIZE{50, 200});
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
    RECT w;
    GetWindowRect(bar.m_hWnd, &w);
    const LPARAM at = MAKELPARAM(w.left + 4, w.top + 4);
    ASSERT_EQ(SendMessageW(bar.m_hWnd, WM_NCHITTEST, 0, at), HTCLOSE);
    // A release alone does nothing; a press and a release there close it.
    SendMessageW(bar.m_hWnd, WM_NCLBUTTONUP, HTCLOSE, at);
    EXPECT_TRUE(bar.IsVisible());
    SendMessageW(bar.m_hWnd, WM_NCLBUTTONDOWN, HTCLOSE, at);
    SendMessageW(bar.m_hWnd, WM_NCLBUTTONUP, HTCLOSE, at);
    EXPECT_FALSE(bar.IsVisible());
    EXPECT_EQ(InFrame(frame->DockSite(AFX_IDW_DOCKBAR_TOP)->m_hWnd).bottom, 0);
}

TEST_F(SizingBars, TheFloatingFrameSizesTheBarAndDocksItBack) {
    CSizingControlBarG bar;
    bar.m_bXButton = 1;
    Make(bar, SIZE{200, 50}, SIZE{50, 200});
    bar.m_szFloat = SIZE{150, 90};
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_RIGHT);
    // A double click on the gripper floats it, without the band, in the kit's frame.
    RECT w;
    GetWindowRect(bar.m_hWnd, &w);
    const LPARAM grip = MAKELPARAM(w.left + 20, w.top + 6);
    ASSERT_EQ(SendMessageW(bar.m_hWnd, WM_NCHITTEST, 0, grip), HTCAPTION);
    SendMessageW(bar.m_hWnd, WM_NCLBUTTONDBLCLK, HTCAPTION, grip);
    ASSERT_TRUE(bar.IsFloating());
    CSCBMiniDockFrameWnd* floating = bar.GetFloatingFrame();
    ASSERT_NE(floating, nullptr);
    EXPECT_TRUE(GetWindowLongW(floating->m_hWnd, GWL_STYLE) & WS_THICKFRAME);
    RECT c;
    GetClientRect(floating->m_hWnd, &c);
    EXPECT_EQ(c.right, 150);
    EXPECT_EQ(c.bottom, 90);
    GetClientRect(bar.m_hWnd, &c);
    EXPECT_EQ(c.right, 150 - 2) << "only the 1-pixel frame";
    // Sizing the floating frame sizes the bar's floating pair.
    RECT fw;
    GetWindowRect(floating->m_hWnd, &fw);
    floating->SetWindowPos(nullptr, 0, 0, fw.right - fw.left + 30, fw.bottom - fw.top + 10,
                           SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(bar.m_szFloat.cx, 180);
    EXPECT_EQ(bar.m_szFloat.cy, 100);
    // Its caption's double click docks it where it was.
    const HWND gone = floating->m_hWnd;
    SendMessageW(gone, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(fw.left + 5, fw.top + 5));
    EXPECT_FALSE(bar.IsFloating());
    EXPECT_EQ(bar.m_pDockBar, frame->DockSite(AFX_IDW_DOCKBAR_RIGHT));
    Pump();
    EXPECT_FALSE(IsWindow(gone));
    // Its close box hides the bar and keeps the frame for it.
    SendMessageW(bar.m_hWnd, WM_NCLBUTTONDBLCLK, HTCAPTION, grip);
    floating = bar.GetFloatingFrame();
    ASSERT_NE(floating, nullptr);
    SendMessageW(floating->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(bar.IsVisible());
    EXPECT_FALSE(IsWindowVisible(floating->m_hWnd));
    EXPECT_TRUE(IsWindow(floating->m_hWnd));
}

} // namespace
