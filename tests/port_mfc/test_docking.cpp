// Bars in rows on a frame's dock sites, dragged between sides and floating
// frames by their dock context, toggled, shown and hidden while floating.
#include <xeport/mfcdock.h>

#include <vector>

#include "ui_test_util.h"

using namespace uitest;

namespace {

// A bar of a fixed length and thickness, whichever way it lies.
class FixedBar : public CControlBar {
public:
    FixedBar(LONG length, LONG thickness) : m_length(length), m_thickness(thickness) {}
    BOOL Make(CWnd* parent, UINT id) {
        m_dwStyle = CBRS_TOP;
        const RECT none{0, 0, 0, 0};
        return CWnd::Create(BarClass(), u"bar", WS_CHILD | WS_VISIBLE, none, parent, id);
    }
    SIZE CalcFixedLayout(BOOL, BOOL horz) override {
        return horz ? SIZE{m_length, m_thickness} : SIZE{m_thickness, m_length};
    }
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}

private:
    LONG m_length, m_thickness;
};

// A floating frame of the test's own kind, to see the frame's class is used.
class OwnFloatingFrame : public CMiniDockFrameWnd {
    DECLARE_DYNCREATE(OwnFloatingFrame)
};
IMPLEMENT_DYNCREATE(OwnFloatingFrame, CMiniDockFrameWnd)

struct Docking : UiTest {
    CFrameWnd* frame = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        frame = new CFrameWnd; // deletes itself with its window
        ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
        frame->MoveWindow(100, 100, 400, 300);
        frame->EnableDocking(CBRS_ALIGN_ANY);
        frame->RecalcLayout();
    }
    void TearDown() override {
        if (frame && IsWindow(frame->m_hWnd)) frame->DestroyWindow();
        Pump();
        UiTest::TearDown();
    }
    CDockBar* Site(UINT id) const { return frame->DockSite(id); }
    RECT ClientRectOf(HWND h) const {
        RECT r;
        GetWindowRect(h, &r);
        MapWindowPoints(nullptr, frame->m_hWnd, (LPPOINT)&r, 2);
        return r;
    }
    POINT ClientToScreenPt(LONG x, LONG y) const {
        POINT p{x, y};
        ClientToScreen(frame->m_hWnd, &p);
        return p;
    }
    // A drag from the bar's own corner to the point, the release queued before.
    static void Drag(CControlBar& bar, POINT from, POINT to) {
        xeport::InputMouseMove(to.x, to.y);
        xeport::InputMouseButton(VK_LBUTTON, true);
        bar.m_pDockContext->StartDrag(from);
    }
    static POINT TopLeft(HWND h) {
        RECT r;
        GetWindowRect(h, &r);
        return POINT{r.left, r.top};
    }
};

TEST_F(Docking, HintsPlaceBarsInRowsAndTheFrameLaysThemOut) {
    FixedBar a(100, 20), b(80, 30), c(60, 10), d(50, 20);
    for (FixedBar* bar : {&a, &b, &c, &d}) {
        ASSERT_TRUE(bar->Make(frame, 200));
        bar->EnableDocking(CBRS_ALIGN_ANY);
    }
    frame->DockControlBar(&a, AFX_IDW_DOCKBAR_TOP);
    RECT ra;
    GetWindowRect(a.m_hWnd, &ra);
    // Right of a, inside its row: the same row after it.
    const RECT afterA{ra.right, ra.top + 2, ra.right + 1, ra.top + 3};
    frame->DockControlBar(&b, AFX_IDW_DOCKBAR_TOP, &afterA);
    // No hint: a row of its own.
    frame->DockControlBar(&c, AFX_IDW_DOCKBAR_TOP);
    // Left of a in the first row: before it.
    const RECT beforeA{ra.left - 5, ra.top + 1, ra.left, ra.top + 2};
    frame->DockControlBar(&d, AFX_IDW_DOCKBAR_TOP, &beforeA);

    CDockBar* top = Site(AFX_IDW_DOCKBAR_TOP);
    ASSERT_EQ(top->m_rows.size(), 2u);
    EXPECT_EQ(top->m_rows[0], (std::vector<CControlBar*>{&d, &a, &b}));
    EXPECT_EQ(top->m_rows[1], (std::vector<CControlBar*>{&c}));
    EXPECT_EQ(top->m_arrBars, (std::vector<CControlBar*>{&d, &a, &b, &c}));
    int row = -1, pos = -1;
    EXPECT_TRUE(top->FindBar(&b, &row, &pos));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(pos, 2);
    // The first row is as thick as b, its bars one after the other; the site holds
    // both rows and the frame's client area starts below them.
    const RECT site = ClientRectOf(top->m_hWnd);
    EXPECT_EQ(site.bottom - site.top, 30 + 10);
    RECT inSite;
    GetWindowRect(a.m_hWnd, &inSite);
    MapWindowPoints(nullptr, top->m_hWnd, (LPPOINT)&inSite, 2);
    EXPECT_EQ(inSite.left, 50);
    EXPECT_EQ(inSite.right, 150);
    EXPECT_EQ(inSite.bottom - inSite.top, 30);
    GetWindowRect(c.m_hWnd, &inSite);
    MapWindowPoints(nullptr, top->m_hWnd, (LPPOINT)&inSite, 2);
    EXPECT_EQ(inSite.top, 30);
    EXPECT_EQ(a.GetBarStyle() & CBRS_ALIGN_ANY, (DWORD)CBRS_ALIGN_TOP);

    // A bar whose window goes leaves its row; an emptied row goes with it.
    c.DestroyWindow();
    EXPECT_EQ(top->m_rows.size(), 1u);
    EXPECT_EQ(c.m_pDockBar, nullptr);
    // Docking on another side takes the bar out of the first.
    frame->DockControlBar(&a, AFX_IDW_DOCKBAR_LEFT);
    EXPECT_EQ(top->m_rows[0], (std::vector<CControlBar*>{&d, &b}));
    EXPECT_EQ(a.m_pDockBar, Site(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_EQ(a.GetBarStyle() & CBRS_ALIGN_ANY, (DWORD)CBRS_ALIGN_LEFT);
    const RECT left = ClientRectOf(a.m_hWnd);
    EXPECT_EQ(left.right - left.left, 20) << "lies across the left side";
    EXPECT_EQ(left.bottom - left.top, 100);
}

// Where a release of a drag lands the bar: the site under the pointer (or just
// inside the frame from it), else floating.
TEST_F(Docking, ADragDocksOnTheSiteUnderThePointerOrFloats) {
    struct Case {
        const char* where;
        LONG x, y;   // release point in the frame's client area
        UINT site;   // 0: floats
        DWORD allow; // sides the bar may use
    };
    const Case cases[] = {
        {"top edge", 200, 3, AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_ANY},
        {"bottom edge", 200, 0, AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_ANY}, // y from the bottom
        {"left edge", 5, 120, AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_ANY},
        {"right edge", -5, 120, AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_ANY}, // x from the right
        {"middle", 200, 120, 0, CBRS_ALIGN_ANY},
        {"left edge, only top and bottom allowed", 5, 120, 0, CBRS_ORIENT_HORZ},
    };
    RECT client;
    GetClientRect(frame->m_hWnd, &client);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        FixedBar bar(120, 24);
        ASSERT_TRUE(bar.Make(frame, 201));
        bar.EnableDocking(c.allow);
        frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_BOTTOM);
        const UINT startSite =
            c.site == AFX_IDW_DOCKBAR_BOTTOM ? AFX_IDW_DOCKBAR_TOP : AFX_IDW_DOCKBAR_BOTTOM;
        frame->DockControlBar(&bar, startSite);
        Pump();
        const POINT from = TopLeft(bar.m_hWnd);
        const LONG x = c.x < 0 ? client.right + c.x : c.x;
        const LONG y = c.site == AFX_IDW_DOCKBAR_BOTTOM ? client.bottom - 3 : c.y;
        const POINT to = ClientToScreenPt(x, y);
        Drag(bar, POINT{from.x + 4, from.y + 4}, to);
        if (c.site) {
            ASSERT_NE(bar.m_pDockBar, nullptr);
            EXPECT_EQ((UINT)GetDlgCtrlID(bar.m_pDockBar->m_hWnd), c.site);
            EXPECT_FALSE(bar.IsFloating());
        } else {
            EXPECT_TRUE(bar.IsFloating());
            HWND floating = GetParent(GetParent(bar.m_hWnd));
            EXPECT_TRUE(dynamic_cast<CMiniDockFrameWnd*>(CWnd::FromHandlePermanent(floating)));
            EXPECT_EQ(GetWindow(floating, GW_OWNER), frame->m_hWnd);
            // The floating frame's corner moved as far as the pointer did.
            const POINT at = TopLeft(floating);
            EXPECT_EQ(at.x, from.x + (to.x - from.x - 4));
            EXPECT_EQ(at.y, from.y + (to.y - from.y - 4));
        }
        bar.DestroyWindow();
        Pump();
    }
}

TEST_F(Docking, PressesThatDoNotTravelAndCancelledDragsChangeNothing) {
    FixedBar bar(120, 24);
    ASSERT_TRUE(bar.Make(frame, 202));
    bar.EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
    const POINT from = TopLeft(bar.m_hWnd);
    // A release one pixel away.
    Drag(bar, from, POINT{from.x + 1, from.y + 1});
    EXPECT_EQ(bar.m_pDockBar, Site(AFX_IDW_DOCKBAR_TOP));
    // Escape after travelling to the middle.
    const POINT middle = ClientToScreenPt(200, 150);
    xeport::InputMouseMove(middle.x, middle.y);
    xeport::InputKey(VK_ESCAPE, false);
    bar.m_pDockContext->StartDrag(from);
    EXPECT_EQ(bar.m_pDockBar, Site(AFX_IDW_DOCKBAR_TOP));
    EXPECT_FALSE(bar.m_pDockContext->m_bDragging);
    EXPECT_EQ(GetCapture(), nullptr);
    xeport::InputMouseButton(VK_LBUTTON, true); // the release the loop left
    Pump();
    bar.DestroyWindow();
}

TEST_F(Docking, FloatingFramesFollowTheBarAndGoOnceEmpty) {
    frame->m_pFloatingFrameClass = RUNTIME_CLASS(OwnFloatingFrame);
    FixedBar bar(120, 24);
    ASSERT_TRUE(bar.Make(frame, 203));
    bar.EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_LEFT);
    const RECT docked = ClientRectOf(bar.m_hWnd);

    // Toggling floats it where it stands, the frame's own floating kind sized to it.
    bar.m_pDockContext->ToggleDocking();
    ASSERT_TRUE(bar.IsFloating());
    HWND floating = GetParent(GetParent(bar.m_hWnd));
    auto* mini = dynamic_cast<OwnFloatingFrame*>(CWnd::FromHandlePermanent(floating));
    ASSERT_NE(mini, nullptr);
    EXPECT_TRUE(IsWindowVisible(floating));
    RECT c;
    GetClientRect(floating, &c);
    EXPECT_EQ(c.right, 120);
    EXPECT_EQ(c.bottom, 24);
    EXPECT_EQ(Site(AFX_IDW_DOCKBAR_LEFT)->m_arrBars.size(), 0u);
    EXPECT_EQ(bar.m_pDockBar, &mini->m_wndDockBar);

    // Floating again moves the same frame.
    frame->FloatControlBar(&bar, POINT{300, 320});
    EXPECT_EQ(GetParent(GetParent(bar.m_hWnd)), floating);
    EXPECT_EQ(TopLeft(floating).x, 300);
    EXPECT_EQ(TopLeft(floating).y, 320);

    // Hidden and shown, the floating frame with it.
    frame->ShowControlBar(&bar, FALSE, FALSE);
    EXPECT_FALSE(IsWindowVisible(floating));
    frame->ShowControlBar(&bar, TRUE, FALSE);
    EXPECT_TRUE(IsWindowVisible(floating));

    // A double click on its caption docks it back where it was; the empty frame
    // hides at once and goes from its queue.
    SendMessageW(floating, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(310, 325));
    EXPECT_EQ(bar.m_pDockBar, Site(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_FALSE(IsWindowVisible(floating));
    EXPECT_TRUE(IsWindow(floating));
    Pump();
    EXPECT_FALSE(IsWindow(floating));
    EXPECT_EQ(ClientRectOf(bar.m_hWnd).top, docked.top);
    // And the next toggle floats it where it last floated.
    bar.m_pDockContext->ToggleDocking();
    floating = GetParent(GetParent(bar.m_hWnd));
    EXPECT_EQ(TopLeft(floating).x, 300);
    // A floating bar whose window goes leaves no empty frame behind.
    bar.DestroyWindow();
    EXPECT_FALSE(IsWindowVisible(floating));
    Pump();
    EXPECT_FALSE(IsWindow(floating));
}

TEST_F(Docking, TheFloatingCaptionDragsTheBarBackOntoASide) {
    FixedBar bar(120, 24);
    ASSERT_TRUE(bar.Make(frame, 204));
    bar.EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
    frame->FloatControlBar(&bar, POINT{250, 250});
    HWND floating = GetParent(GetParent(bar.m_hWnd));
    RECT client;
    GetClientRect(frame->m_hWnd, &client);
    const POINT right = ClientToScreenPt(client.right - 5, 150);
    xeport::InputMouseMove(right.x, right.y);
    xeport::InputMouseButton(VK_LBUTTON, true);
    SendMessageW(floating, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(260, 255));
    EXPECT_EQ(bar.m_pDockBar, Site(AFX_IDW_DOCKBAR_RIGHT));
    EXPECT_EQ(GetParent(bar.m_hWnd), Site(AFX_IDW_DOCKBAR_RIGHT)->m_hWnd);
    Pump();
    EXPECT_FALSE(IsWindow(floating));
    bar.DestroyWindow();
}

} // namespace

namespace {

// Bars and a leftover child in a window that is no frame (a dialog's status bar).
TEST_F(Docking, RepositionBarsLaysOutTheBarsOfARangeAndGivesTheRestToOneChild) {
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, u"host", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200,
                              nullptr, nullptr));
    FixedBar top(100, 20), outside(100, 15);
    ASSERT_TRUE(top.Make(&host, 0xE810));
    ASSERT_TRUE(outside.Make(&host, 0x0100)); // not in the range: left alone
    CStatusBar status;
    ASSERT_TRUE(status.Create(&host));
    HWND rest = CreateWindowExW(0, u"Static", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 1, 1,
                                host.m_hWnd, (HMENU)5, nullptr, nullptr);
    RECT client;
    host.GetClientRect(&client);
    RECT sb;
    GetWindowRect(status.m_hWnd, &sb);
    const LONG statusHeight = sb.bottom - sb.top;

    // A query moves nothing and tells what remains; extra borders come off it.
    RECT left{};
    host.RepositionBars(0xE800, 0xE8FF, 5, CWnd::reposQuery, &left);
    EXPECT_EQ(left.top, 20);
    EXPECT_EQ(left.bottom, client.bottom - statusHeight);
    RECT extra{2, 3, 4, 5};
    host.RepositionBars(0xE800, 0xE8FF, 5, CWnd::reposQuery | CWnd::reposExtra, &extra);
    EXPECT_EQ(extra.left, 2);
    EXPECT_EQ(extra.top, 3 + 20);
    EXPECT_EQ(extra.right, client.right - 4);
    EXPECT_EQ(extra.bottom, client.bottom - 5 - statusHeight);
    RECT r;
    GetWindowRect(rest, &r);
    EXPECT_EQ(r.right - r.left, 1) << "a query moves nothing";

    host.RepositionBars(0xE800, 0xE8FF, 5);
    GetWindowRect(rest, &r);
    MapWindowPoints(nullptr, host.m_hWnd, (LPPOINT)&r, 2);
    EXPECT_TRUE(EqualRect(&r, &left));
    GetWindowRect(status.m_hWnd, &r);
    MapWindowPoints(nullptr, host.m_hWnd, (LPPOINT)&r, 2);
    EXPECT_EQ(r.bottom, client.bottom);
    EXPECT_EQ(r.right, client.right);
    GetWindowRect(outside.m_hWnd, &r);
    EXPECT_EQ(r.right - r.left, 0) << "outside the range";
    host.DestroyWindow();
}

} // namespace
