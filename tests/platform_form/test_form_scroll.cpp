// Scrolling of the form window: bars for the content extent, line and page steps from
// the bars, the scroll events and their cancelling, positions past the end, and the
// wheel's distance per notch.
#include <gtest/gtest.h>

#include <memory>

#include <xeport/sysparams.h>
#include <xeport/userpaint.h>

#include "XePlatformLib/Xe_FormWin32.h"
#include "event_fixtures.h"
#include "window_fixtures.h"

namespace {

// Drives a real form window inside a visible top-level window and checks how content extents,
// scroll messages and wheel notches change its position. The fixture builds the parent first, then
// the window over the form; a test sets the extent with ResetScrollPos, sends messages
// synchronously, and reads back the position, the bar styles or a child's rectangle. The event
// table returned here is static because the form hands out a bare pointer to it.
inline _EXPR_OBJEVENT_INFO* ScrollEvents() {
    static _EXPR_OBJEVENT_INFO table[] = {
        {99945, u"OnHScroll", 0, 0, u"OnHScroll(obj,type,pos)", 0},
        {99946, u"OnVScroll", 0, 0, u"OnVScroll(obj,type,pos)", 0},
    };
    return table;
}

class ScrollForm : public EventForm {
public:
    explicit ScrollForm(int embedded = 0) : EventForm(u"f", embedded) { m_bScroll = 1; }
    int GetObjEventMapCount() override { return 2; }
    _EXPR_OBJEVENT_INFO* GetObjEventMap() override { return ScrollEvents(); }
};

struct Scroll : ::testing::Test {
    void SetUp() override {
        form.SetEventHandler(&host);
        top = CreateWindowExW(0, PlainWindowClass(), u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 400,
                              nullptr, nullptr, nullptr, nullptr);
        window = std::make_unique<Xe_FormWin32>(&form, nullptr);
        ASSERT_NE(nullptr, window->Create(RECT{0, 0, 300, 200}, top, 0));
        ::GetClientRect(window->GetDefaultHandle(), &client);
    }
    // Goes from the inside out: destroying a Win32 parent destroys its children too, so the form
    // window is taken down while its own handle is still valid.
    void TearDown() override {
        window->Destroy();
        window.reset();
        DestroyWindow(top);
    }
    HWND Hwnd() { return window->GetDefaultHandle(); }
    bool Shown(DWORD bar) { return (GetWindowLongW(Hwnd(), GWL_STYLE) & bar) != 0; }
    void Bar(UINT msg, UINT code) { SendMessageW(Hwnd(), msg, MAKEWPARAM(code, 0), 0); }

    RecordingHost host;
    ScrollForm form;
    HWND top = nullptr;
    std::unique_ptr<Xe_FormWin32> window;
    RECT client{};
};

TEST_F(Scroll, BarsFollowTheContentExtent) {
    const int W = client.right, H = client.bottom;
    const int cyH = GetSystemMetrics(SM_CYHSCROLL);
    // An extent equal to the client area needs no bar; one pixel more does. If the client were
    // 300x200 and the bar 17 high, 301x184 would need both bars because 183 rows remain, while
    // 301x183 would need the horizontal one alone.
    struct Case {
        int cx, cy;
        bool h, v;
    } cases[] = {
        {W, H, false, false},
        {W + 1, 10, true, false},
        {W + 1, H - cyH + 1, true, true}, // the horizontal bar leaves too little height
        {W + 1, H - cyH, true, false},
        {10, H + 1, false, true},
        {0, 0, false, false},
    };
    for (const Case& c : cases) {
        window->ResetScrollPos(SIZE{c.cx, c.cy});
        EXPECT_EQ(c.h, Shown(WS_HSCROLL)) << c.cx << "x" << c.cy;
        EXPECT_EQ(c.v, Shown(WS_VSCROLL)) << c.cx << "x" << c.cy;
    }
}

TEST_F(Scroll, LinesArePixelsPagesTheVisibleExtentAndTheEndHolds) {
    window->ResetScrollPos(SIZE{1000, 2000});
    Bar(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(10, window->GetVScroll());
    Bar(WM_HSCROLL, SB_LINERIGHT);
    EXPECT_EQ(10, window->GetHScroll());
    // Measured again because the bars now take part of the client area, and a page is what remains
    // visible.
    RECT now;
    ::GetClientRect(Hwnd(), &now);
    Bar(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(10 + now.bottom, window->GetVScroll());
    Bar(WM_VSCROLL, SB_LINEUP);
    EXPECT_EQ(now.bottom, window->GetVScroll());
    // Past the end stops at the last position.
    EXPECT_EQ(0, window->SetScroll(5000, 5000));
    SCROLLINFO v{sizeof v, SIF_ALL};
    GetScrollInfo(Hwnd(), SB_VERT, &v);
    // Positions run from 0, so the last one leaves a full page: with nMax 1999 and a page of 183
    // it would be 1817.
    EXPECT_EQ(v.nMax - (int)v.nPage + 1, window->GetVScroll());
    EXPECT_GT(window->GetHScroll(), 0);
    // Back to the origin, and the bars hide.
    window->InitScroll(0);
    EXPECT_EQ(0, window->GetVScroll());
    EXPECT_FALSE(Shown(WS_VSCROLL));
}

TEST_F(Scroll, ChildWindowsMoveWithTheContents) {
    HWND child = CreateWindowExW(0, PlainWindowClass(), u"", WS_CHILD | WS_VISIBLE, 20, 300, 50, 20, Hwnd(),
                                 nullptr, nullptr, nullptr);
    window->ResetScrollPos(SIZE{200, 1000});
    window->SetScroll(0, 100);
    RECT r;
    ::GetWindowRect(child, &r);
    // GetWindowRect answers in screen coordinates; the two corners are mapped back to the form's
    // client area, where 300 less the 100 scrolled gives 200.
    MapWindowPoints(nullptr, Hwnd(), (LPPOINT)&r, 2);
    EXPECT_EQ(200, r.top);
    // Bring it into view from the origin.
    window->SetScroll(0, 0);
    window->ShowVisibleChildWindow(child);
    ::GetWindowRect(child, &r);
    MapWindowPoints(nullptr, Hwnd(), (LPPOINT)&r, 2);
    RECT now;
    ::GetClientRect(Hwnd(), &now);
    EXPECT_LE(r.bottom, now.bottom);
    EXPECT_GE(r.top, 0);
}

TEST_F(Scroll, EventsReportTypesAndMayKeepTheContents) {
    form.Script(u"var got = \"\"; var answer = 1;\n"
                u"function vs(obj, type, pos) { got = got + type + \":\" + pos + \";\"; return answer; }\n"
                u"function hs(obj, type, pos) { got = got + type + \";\"; }\n");
    form.SetEventFunction(Xe_WString(u"OnVScroll"), Xe_WString(u"vs"));
    form.SetEventFunction(Xe_WString(u"OnHScroll"), Xe_WString(u"hs"));
    window->ResetScrollPos(SIZE{1000, 2000});
    Bar(WM_VSCROLL, SB_LINEDOWN);
    // 9 is no scroll-bar code: the vertical event then has an empty type, the horizontal one says
    // Unknown, and the vertical position stays 10.
    Bar(WM_VSCROLL, 9);
    Bar(WM_HSCROLL, 9);
    Bar(WM_HSCROLL, SB_LINERIGHT);
    EXPECT_EQ("LINEDOWN:10;:10;Unknown;LINERIGHT;", form.Var(u"got"));

    // "false" moves the thumb, not the contents.
    HWND child = CreateWindowExW(0, PlainWindowClass(), u"", WS_CHILD | WS_VISIBLE, 0, 100, 50, 20, Hwnd(),
                                 nullptr, nullptr, nullptr);
    RECT before, after;
    ::GetWindowRect(child, &before);
    // Replaces the function under the same name, so the handler set above now returns the text
    // false. The position still goes from 10 to 20 while the child stays where it was.
    form.Script(u"function vs(obj, type, pos) { return \"false\"; }\n");
    Bar(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(20, window->GetVScroll());
    ::GetWindowRect(child, &after);
    EXPECT_EQ(before.top, after.top);
}

// A notch of 120 times 3 lines at 10 pixels gives 30, with the sign reversed. A delta of 20 is
// half a line and counts as one; 10 is a quarter and gives nothing. -1 lines means a page, the 300
// passed as height; ten notches of 10 lines would be 1000 and are cut to 300.
TEST(WheelDistance, NotchesLinesAndPages) {
    struct Case {
        short delta;
        int lines;
        int pixels;
    } cases[] = {
        {-120, 3, 30}, {120, 3, -30},  {40, 3, -10},  // a touchpad's small delta is a line
        {20, 3, -10},  {-20, 3, 10},   {10, 3, 0},    {120, -1, -300}, {-120, -1, 300},
        {-1200, 10, 300}, // no more than one form height
        {0, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pixels, Xe_FormWin32::WheelDistance(c.delta, c.lines, 300))
            << c.delta << "/" << c.lines;
}

TEST_F(Scroll, WheelScrollsTheFormAndModifiersAreLeft) {
    window->ResetScrollPos(SIZE{200, 2000});
    SendMessageW(Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)-120), 0);
    EXPECT_EQ(30, window->GetVScroll());
    SendMessageW(Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, (WORD)-120), 0);
    EXPECT_EQ(30, window->GetVScroll());
    SendMessageW(Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)40), 0);
    EXPECT_EQ(20, window->GetVScroll());
}

TEST_F(Scroll, ANotchAChildFormCannotTakeScrollsTheFormAroundIt) {
    window->ResetScrollPos(SIZE{200, 2000});
    // The inner form has no extent set, so it has nowhere to scroll and the notch goes on to the
    // outer form through the message queue; the position changes once the loop below dispatches
    // it.
    ScrollForm inner(1);
    inner.Embed(&form);
    Xe_FormWin32 innerWindow(&inner, nullptr);
    ASSERT_NE(nullptr, innerWindow.Create(RECT{10, 10, 110, 60}, Hwnd(), 0));
    SendMessageW(innerWindow.GetDefaultHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)-120), 0);
    EXPECT_EQ(0, window->GetVScroll()); // posted, not sent
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_EQ(30, window->GetVScroll());
    innerWindow.Destroy();
}

} // namespace
