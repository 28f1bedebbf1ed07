// The progress bar in a status-bar pane: where it sits for its share and text, its
// hiding after the end, the pane text it gives back, and the dock side names.
#include <string>

#include <gtest/gtest.h>

#include <xeport/clock.h>
#include <xeport/commctrl.h>
#include <xeport/wingdi.h>

#include "XeHostFrame/XeHostWindows.h"
#include "XeHostFrame/XeStatusProgress.h"
#include "text_width.h"

namespace {

// An owner window with a status bar of two panes, the second 200 pixels wide.
struct Owner {
    // Builds the window, the bar and its panes in that order. Pane 1 is the one the progress tests
    // name; pane 0 stretches over the rest of the bar. A small paneWidth, such as 20, makes a pane
    // narrower than its text.
    explicit Owner(int paneWidth = 200) {
        wnd.CreateEx(0, u"STATIC", u"owner", WS_POPUP, 0, 0, 500, 120, nullptr, nullptr);
        EXPECT_TRUE(bar.Create(&wnd));
        const UINT ids[] = {ID_SEPARATOR, ID_SEPARATOR};
        bar.SetIndicators(ids, 2);
        bar.SetPaneInfo(0, ID_SEPARATOR, SBPS_STRETCH, 100);
        bar.SetPaneInfo(1, ID_SEPARATOR, SBPS_NORMAL, paneWidth);
        bar.MoveWindow(0, 90, 500, 30);
        // This text has to come back once a progress bar that used the pane is gone.
        bar.SetPaneText(1, u"before");
        wnd.ShowWindow(SW_SHOWNOACTIVATE);
    }
    // Runs before the members are destructed, so the bar's window goes with its parent while both
    // C++ objects still exist.
    ~Owner() { wnd.DestroyWindow(); }
    RECT Pane(int i) {
        RECT r{};
        bar.GetItemRect(i, &r);
        return r;
    }
    LONG Width(const std::u16string& s) { return TextWidth(bar.m_hWnd, bar.GetFont(), s); }
    CWnd wnd;
    CStatusBar bar;
};

// The control's rectangle in its status bar.
RECT Placed(CProgressBar& p) {
    RECT r{};
    GetWindowRect(p.m_hWnd, &r);
    // The null source means screen coordinates, and the count of 2 maps the RECT as its two corner
    // points. The result compares directly with GetItemRect.
    MapWindowPoints(nullptr, GetParent(p.m_hWnd), (LPPOINT)&r, 2);
    return r;
}

// Dispatches what is waiting for one window and returns when nothing is left, without blocking. A
// timer that came due through ClockAdvance takes effect only when its message is dispatched here.
void Pump(HWND w) {
    MSG m;
    while (PeekMessageW(&m, w, 0, 0, PM_REMOVE))
        DispatchMessageW(&m);
}

} // namespace

TEST(StatusProgress, SitsInItsShareOfThePaneAfterTheText) {
    struct Case {
        const char* name;
        int paneWidth;
        const char16_t* text;
        int share;
    } cases[] = {
        {"whole pane", 200, u"", 100},
        {"half after a text", 200, u"Sending", 50},
        {"text past the pane", 20, u"A text far too wide for the pane", 100},
    };
    for (const Case& c : cases) {
        Owner o(c.paneWidth);
        CProgressBar p;
        ASSERT_TRUE(p.Create(&o.wnd, c.text, c.share, 100, TRUE, 1)) << c.name;
        EXPECT_EQ(GetParent(p.m_hWnd), o.bar.m_hWnd);
        EXPECT_EQ(GetDlgCtrlID(p.m_hWnd), 1);
        EXPECT_TRUE(GetWindowLongW(p.m_hWnd, GWL_STYLE) & PBS_SMOOTH);
        const RECT pane = o.Pane(1);
        RECT want = pane;
        const std::u16string text(c.text);
        // The bar starts four space widths after the text. With an empty text it starts at the
        // pane's own left edge.
        if (!text.empty()) want.left += o.Width(text) + 4 * o.Width(u" ");
        // The share is taken from the room left after the text, not from the whole pane. With 140
        // pixels left and a share of 50, the right edge moves in by 50 * 140 / 100 = 70.
        want.right -= (100 - c.share) * (want.right - want.left) / 100;
        // In the 20 pixel pane the text pushes left beyond right, so the expected width is cut to
        // 0 instead of going negative.
        if (want.right < want.left) want.right = want.left;
        // Whole-number division: a pane 26 pixels high gives 2 at the top and 2 at the bottom,
        // leaving 22.
        const int inset = (pane.bottom - pane.top) / 10;
        want.top += inset;
        want.bottom -= inset;
        const RECT got = Placed(p);
        EXPECT_TRUE(EqualRect(&got, &want))
            << c.name << ": " << got.left << "," << got.top << "," << got.right << "," << got.bottom;
        if (c.paneWidth == 20) {
            EXPECT_EQ(got.right - got.left, 0) << c.name;
        }
        if (c.share == 100 && text.empty()) {
            EXPECT_EQ(got.left, pane.left);
            EXPECT_EQ(got.right, pane.right);
        }
        xeport::ClockUnpin();
    }
}

TEST(StatusProgress, HidesAfterItsEndAndShowsAgainWithoutReCreation) {
    // With the clock pinned, the timer's 20 ms pass only through ClockAdvance, so the test can
    // stop one millisecond short of the end.
    xeport::ClockPin(1000, 0);
    Owner o;
    {
        // The inner scope destroys p while the owner still lives, so the pane text can be read
        // after the control has gone.
        CProgressBar p;
        EXPECT_FALSE(p.SetRange(0, 10, 1)) << "not a window yet";
        p.SetPosVisible(5); // nothing to show
        ASSERT_TRUE(p.Create(&o.wnd, u"Sending", 100, 100, TRUE, 1));
        EXPECT_EQ(o.bar.GetPaneText(1), u"Sending") << "the pane shows the bar's text";
        // Kept to prove later that showing the bar again reuses this window.
        HWND first = p.m_hWnd;
        p.SetPosVisible(100);
        p.StartTimer(20);
        xeport::ClockAdvance(19);
        Pump(p.m_hWnd);
        // Reads the control's own style bit; IsWindowVisible would also depend on its parents.
        EXPECT_TRUE(GetWindowLongW(p.m_hWnd, GWL_STYLE) & WS_VISIBLE);
        xeport::ClockAdvance(1);
        Pump(p.m_hWnd);
        EXPECT_FALSE(GetWindowLongW(p.m_hWnd, GWL_STYLE) & WS_VISIBLE) << "hidden once the timer fired";
        p.SetPosVisible(0);
        EXPECT_EQ(p.m_hWnd, first);
        EXPECT_TRUE(GetWindowLongW(p.m_hWnd, GWL_STYLE) & WS_VISIBLE);
        EXPECT_EQ(p.GetPos(), 0);
        EXPECT_EQ(p.StepIt(), 0) << "the position before the step";
        EXPECT_EQ(p.GetPos(), 1);
        // Five times the timer's 20 ms: a timer still running would have hidden the bar again.
        xeport::ClockAdvance(100);
        Pump(p.m_hWnd);
        EXPECT_TRUE(GetWindowLongW(p.m_hWnd, GWL_STYLE) & WS_VISIBLE) << "the timer was killed";
        xeport::ClockUnpin(); // the control waits a moment when it goes
    }
    EXPECT_EQ(o.bar.GetPaneText(1), u"before") << "the pane's own text comes back";
}

TEST(StatusProgress, NeedsAStatusBarObject) {
    CWnd bare;
    bare.CreateEx(0, u"STATIC", u"owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr);
    // A window with the status bar's id that is no status bar object does not count.
    HWND impostor = CreateWindowExW(0, STATUSCLASSNAMEW, u"", WS_CHILD, 0, 0, 10, 10, bare.m_hWnd,
                                    (HMENU)(UINT_PTR)AFX_IDW_STATUS_BAR, nullptr, nullptr);
    ASSERT_NE(impostor, nullptr);
    CProgressBar p;
    EXPECT_FALSE(p.Create(&bare, u"", 100, 100, TRUE, 1));
    EXPECT_FALSE(p.Create(nullptr, u"", 100, 100, TRUE, 1));
    EXPECT_EQ(p.m_hWnd, nullptr);
    // Neither call has a window to work on after the failed Create calls; the test passes by
    // getting through them.
    p.StepIt();
    p.Resize();
    bare.DestroyWindow();
}

TEST(DockSideName, FromTheDockBarTheBarSitsIn) {
    CWnd frame;
    frame.CreateEx(0, u"STATIC", u"frame", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr);
    const struct {
        UINT id;
        const char16_t* name;
    } sides[] = {{AFX_IDW_DOCKBAR_TOP, u"Top"},
                 {AFX_IDW_DOCKBAR_LEFT, u"Left"},
                 {AFX_IDW_DOCKBAR_RIGHT, u"Right"},
                 {AFX_IDW_DOCKBAR_BOTTOM, u"Bottom"},
                 {0xE81F, u""}};
    // Each side gets a fresh dock and bar. The last id matches none of the four sides and expects
    // an empty name.
    for (const auto& s : sides) {
        CDockBar dock;
        ASSERT_TRUE(dock.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, s.id));
        XeKestrovaXBar bar;
        const WCHAR* none = bar.GetDockSideName();
        // A null name and an empty one both count as no side, and a string must not be built from
        // null.
        EXPECT_EQ(std::u16string(none ? none : u""), u"") << "not docked";
        bar.m_pDockBar = &dock;
        Xe_WString name = bar.GetDockSideName();
        const WCHAR* n = name;
        EXPECT_EQ(std::u16string(n ? n : u""), s.name);
        // The dock pointer is still set here, so the floating flag has to win over the dock's id.
        bar.m_dwStyle |= CBRS_FLOATING;
        Xe_WString floating = bar.GetDockSideName();
        EXPECT_TRUE(floating.IsEmpty()) << "a floating bar has no side";
        // Cleared first, so the bar does not keep a pointer to a dock whose window is gone.
        bar.m_pDockBar = nullptr;
        dock.DestroyWindow();
    }
    frame.DestroyWindow();
}
