/*
 * Checks a tooltip control in its two modes of use. In the first, mouse messages are relayed to it
 * by hand and a simulated clock is moved on, so that the tip appears after its waiting time and
 * goes away on other messages. In the second, a tracking tip is placed, shown and hidden by
 * messages alone, and input at its place is followed to the window that receives it. In both,
 * sizes come from the text, the margins and the frame, measured with a fixed font.
 */
#include "ctl_test_util.h"

#include <xeport/commctrl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>

using ctltest::ControlTest;

namespace {

// One tool, registered by its window. The control is not asked to subclass the tool, so it knows
// only of the messages that Relay hands it.
struct ToolTipTest : ControlTest {
    HWND tip = nullptr;
    HWND tool = nullptr;
    void SetUp() override {
        ControlTest::SetUp();
        tool = Make(u"Static", WS_VISIBLE, 20, 20, 60, 30, 3);
        // TTS_ALWAYSTIP lets the tip show even when its owner is not the active window. It is
        // created without a size, since it takes one from its text when it is shown.
        tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                              top, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, tip);
        TOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        // Makes uId a window handle: a relayed message belongs to this tool when it is addressed
        // to that window, and no rectangle is needed.
        ti.uFlags = TTF_IDISHWND;
        ti.hwnd = top;
        ti.uId = (UINT_PTR)tool;
        ti.lpszText = const_cast<LPWSTR>(u"Tip");
        ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, (LPARAM)&ti));
        SendMessageW(tip, TTM_ACTIVATE, TRUE, 0);
    }
    // Builds the message as a message loop would hold it. Only the window, the message and the
    // client position are filled in; the rest stays zero.
    void Relay(HWND from, UINT message, int x = 5, int y = 5) {
        MSG m{};
        m.hwnd = from;
        m.message = message;
        m.lParam = MAKELPARAM(x, y);
        SendMessageW(tip, TTM_RELAYEVENT, 0, (LPARAM)&m);
    }
    // Moving the clock on is not enough by itself: the timer's message has to be pumped before the
    // tip can react.
    void Rest(UINT ms) {
        xeport::ClockAdvance(ms);
        uitest::Pump();
    }
    // The whole window, frame included, so the numbers in the tests are text plus margins plus 2
    // for the frame.
    SIZE Size() {
        RECT r;
        GetWindowRect(tip, &r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }
};

TEST_F(ToolTipTest, ShowsAfterTheWaitSizedByItsMargins) {
    Relay(tool, WM_MOUSEMOVE);
    // 399 and then 1 pin the default wait at exactly 400 ms.
    Rest(399);
    EXPECT_FALSE(IsWindowVisible(tip));
    Rest(1);
    ASSERT_TRUE(IsWindowVisible(tip));
    // "Tip" is 24 × 16; 2 of margin on every side and the 1-pixel frame.
    EXPECT_EQ(30, Size().cx);
    EXPECT_EQ(22, Size().cy);
    // The four fields are widths, not a rectangle: 5 left, 1 above, 7 right, 3 below. They replace
    // the default 2 on each side, and the tip on show takes its new size at once: 24 + 12 + 2 = 38
    // by 16 + 4 + 2 = 22.
    RECT margin{5, 1, 7, 3};
    SendMessageW(tip, TTM_SETMARGIN, 0, (LPARAM)&margin);
    RECT got{};
    SendMessageW(tip, TTM_GETMARGIN, 0, (LPARAM)&got);
    EXPECT_EQ(7, got.right);
    EXPECT_EQ(24 + 12 + 2, Size().cx);
    EXPECT_EQ(16 + 4 + 2, Size().cy);
    // Its colours, and the rule's rectangles.
    SendMessageW(tip, TTM_SETTIPBKCOLOR, RGB(1, 2, 3), 0);
    SendMessageW(tip, TTM_SETTIPTEXTCOLOR, RGB(200, 210, 220), 0);
    EXPECT_EQ((LRESULT)RGB(1, 2, 3), SendMessageW(tip, TTM_GETTIPBKCOLOR, 0, 0));
    const int w = Size().cx, h = Size().cy;
    const auto want = ctltest::Drawn(w, h, [&](HDC dc) {
        RECT all{0, 0, w, h};
        HBRUSH back = CreateSolidBrush(RGB(1, 2, 3));
        FillRect(dc, &all, back);
        DeleteObject(back);
        HBRUSH frame = CreateSolidBrush(RGB(200, 210, 220));
        // The frame has the colour of the text, not one of its own.
        FrameRect(dc, &all, frame);
        DeleteObject(frame);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(200, 210, 220));
        // Inside the frame and margins the text has 30 - 6 = 24 pixels, exactly the width of
        // "Tip".
        RECT text{1 + 5, 1 + 1, w - 1 - 7, h - 1 - 3};
        DrawTextW(dc, u"Tip", -1, &text, DT_NOPREFIX | DT_SINGLELINE);
    });
    EXPECT_EQ("", ctltest::Difference(Pixels(tip), want, w));
    // A shorter wait once set.
    SendMessageW(tip, TTM_POP, 0, 0);
    // The tip was popped first; otherwise it would still be visible from before and the last check
    // would prove nothing.
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(100, 0));
    Relay(tool, WM_MOUSEMOVE, 6, 6);
    Rest(100);
    EXPECT_TRUE(IsWindowVisible(tip));
}

// Each case starts from a visible tip, relays one message that is not a move over the tool, and
// expects the tip to hide and to stay hidden.
TEST_F(ToolTipTest, MessagesOfAnyWindowMayBeRelayed) {
    HWND other = Make(u"Static", WS_VISIBLE, 100, 20, 60, 30, 4);
    const struct {
        const char* what;
        std::function<void()> relay;
    } cases[] = {
        {"a window that is no tool", [&] { Relay(other, WM_MOUSEMOVE); }},
        {"a window no longer there",
         [&] {
             // Leaves a handle whose window is gone, so the control is given a value that no
             // longer names anything.
             HWND gone = Make(u"Static", WS_VISIBLE, 100, 100, 10, 10, 5);
             DestroyWindow(gone);
             Relay(gone, WM_MOUSEMOVE);
         }},
        {"no window", [&] { Relay(nullptr, WM_MOUSEMOVE); }},
        {"a key", [&] { Relay(other, WM_KEYDOWN); }},
        {"a move out of the client area", [&] { Relay(tool, WM_NCMOUSEMOVE); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Relay(tool, WM_MOUSEMOVE);
        Rest(400);
        ASSERT_TRUE(IsWindowVisible(tip));
        c.relay();
        EXPECT_FALSE(IsWindowVisible(tip));
        // Well past the wait of 400, so a wait started by the relayed message would show up here.
        Rest(1000);
        EXPECT_FALSE(IsWindowVisible(tip));
    }
}

} // namespace

namespace {

// A tracking tool over a recording child: shown and hidden by TTM_TRACKACTIVATE
// alone, where TTM_TRACKPOSITION puts it, transparent to clicks.
struct TrackingTipTest : ControlTest {
    HWND tip = nullptr;
    // Records the messages it gets, which tells where input over the tip ends up.
    HWND under = nullptr;
    // Two tools of the same window, told apart by uId: this one is placed exactly and lets the
    // mouse through, the other does neither.
    TOOLINFOW tool{};
    TOOLINFOW beside{};
    void SetUp() override {
        ControlTest::SetUp();
        under = uitest::MakeChild(top, 7, 50, 40, 200, 100);
        tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, 0, 0, 0, 0, top, nullptr,
                              nullptr, nullptr);
        ASSERT_NE(nullptr, tip);
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT;
        tool.hwnd = under;
        tool.uId = 0;
        tool.lpszText = const_cast<LPWSTR>(u"Tip");
        ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, (LPARAM)&tool));
        beside = tool;
        beside.uFlags = TTF_TRACK;
        beside.uId = 1;
        ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, (LPARAM)&beside));
    }
    // In screen coordinates, like the points given to TTM_TRACKPOSITION.
    RECT Where() {
        RECT r{};
        GetWindowRect(tip, &r);
        return r;
    }
    void Relay(UINT message) {
        MSG m{under, message, 0, MAKELPARAM(5, 5), 0, {}};
        SendMessageW(tip, TTM_RELAYEVENT, 0, (LPARAM)&m);
    }
    // The position goes first, so the tip appears at its place instead of appearing elsewhere and
    // then moving.
    void Track(TOOLINFOW& which, int x, int y, BOOL on) {
        SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(x, y));
        SendMessageW(tip, TTM_TRACKACTIVATE, on, (LPARAM)&which);
    }
};

TEST_F(TrackingTipTest, ShowsAtOnceWhereItIsPutAndRelayedMessagesLeaveItAlone) {
    // Parked off the screen, as the grid arms its tip; the control was never activated.
    Track(tool, 10000, 10000, TRUE);
    ASSERT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ((RECT{10000, 10000, 10030, 10022}), Where());
    // Each of these is followed by a second of clock time, so neither the message nor a timer it
    // might start may hide or move the tip.
    for (UINT m :
         {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSELEAVE, WM_NCMOUSEMOVE, WM_KEYDOWN}) {
        Relay(m);
        xeport::ClockAdvance(1000);
        uitest::Pump();
        EXPECT_TRUE(IsWindowVisible(tip)) << m;
        EXPECT_EQ((RECT{10000, 10000, 10030, 10022}), Where()) << m;
    }
    SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(20, 30));
    EXPECT_EQ((RECT{20, 30, 50, 52}), Where());
    SendMessageW(tip, TTM_TRACKACTIVATE, FALSE, (LPARAM)&tool);
    EXPECT_FALSE(IsWindowVisible(tip));
    // Hidden, relayed moves over the tool bring it back no more than they hid it.
    SendMessageW(tip, TTM_ACTIVATE, TRUE, 0);
    // A tracking tool takes no part in the waiting of ordinary tools, even with the control
    // activated.
    for (int i = 0; i < 3; ++i) {
        Relay(WM_MOUSEMOVE);
        xeport::ClockAdvance(1000);
        uitest::Pump();
        EXPECT_FALSE(IsWindowVisible(tip));
    }
}

TEST_F(TrackingTipTest, AClickOnTheTipArrivesAtTheWindowUnderIt) {
    // Over the child, whose client area starts at (50, 40) on the screen.
    Track(tool, 70, 60, TRUE);
    ASSERT_TRUE(IsWindowVisible(tip));
    // HTTRANSPARENT makes the system look for the next window of the thread under the point, which
    // is how the click gets through. The point is in screen coordinates.
    EXPECT_EQ(HTTRANSPARENT, SendMessageW(tip, WM_NCHITTEST, 0, MAKELPARAM(75, 65)));
    uitest::ClearLog();
    xeport::InputMouseMove(75, 65);
    // The second argument is true for a release, so this pair is one click.
    xeport::InputMouseButton(VK_LBUTTON, false);
    xeport::InputMouseButton(VK_LBUTTON, true);
    uitest::Pump();
    const std::vector<std::pair<HWND, UINT>> want = {{under, WM_LBUTTONDOWN},
                                                     {under, WM_LBUTTONUP}};
    EXPECT_EQ(want, uitest::Only({WM_LBUTTONDOWN, WM_LBUTTONUP}));
    for (const uitest::Logged& l : uitest::Log())
        if (l.msg == WM_LBUTTONDOWN) {
            // The position is the child's own: (75, 65) less its origin (50, 40).
            EXPECT_EQ(MAKELPARAM(25, 25), l.lParam);
        }
    EXPECT_TRUE(IsWindowVisible(tip));
    // Moves over the tip are the window's: its mouse tracking sees no leave until the
    // mouse leaves the window itself.
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, under, 0};
    ASSERT_TRUE(TrackMouseEvent(&track));
    uitest::ClearLog();
    xeport::InputMouseMove(80, 70);
    uitest::Pump();
    EXPECT_EQ((std::vector<std::pair<HWND, UINT>>{{under, WM_MOUSEMOVE}}),
              uitest::Only({WM_MOUSEMOVE, WM_MOUSELEAVE}));
    // Outside both the tip and the child, which ends at (250, 140). The log still holds the move
    // to (80, 70), so that one comes first in the list.
    xeport::InputMouseMove(290, 190);
    uitest::Pump();
    EXPECT_EQ((std::vector<std::pair<HWND, UINT>>{
                  {under, WM_MOUSEMOVE}, {under, WM_MOUSELEAVE}, {top, WM_MOUSEMOVE}}),
              uitest::Only({WM_MOUSEMOVE, WM_MOUSELEAVE}));
    // A tool without TTF_TRANSPARENT keeps its clicks: the tip answers as a window.
    Track(tool, 70, 60, FALSE);
    // At the same place as before, so the only difference is the missing flag.
    Track(beside, 70, 60, TRUE);
    ASSERT_TRUE(IsWindowVisible(tip));
    EXPECT_NE(HTTRANSPARENT, SendMessageW(tip, WM_NCHITTEST, 0, MAKELPARAM(75, 65)));
    uitest::ClearLog();
    xeport::InputMouseMove(75, 66);
    xeport::InputMouseButton(VK_LBUTTON, false);
    xeport::InputMouseButton(VK_LBUTTON, true);
    uitest::Pump();
    EXPECT_TRUE(uitest::Only({WM_LBUTTONDOWN, WM_LBUTTONUP}).empty()) << "the tip took them";
}

TEST_F(TrackingTipTest, AdjustRectGoesBothWaysByFrameAndMargins) {
    const RECT text{100, 100, 150, 120};
    RECT r = text;
    EXPECT_TRUE(SendMessageW(tip, TTM_ADJUSTRECT, TRUE, (LPARAM)&r));
    // Frame 1 and margin 2 make 3 on each side; FALSE takes the same 3 off again.
    EXPECT_EQ((RECT{97, 97, 153, 123}), r);
    EXPECT_TRUE(SendMessageW(tip, TTM_ADJUSTRECT, FALSE, (LPARAM)&r));
    EXPECT_EQ(text, r);
    RECT margin{4, 1, 2, 3};
    SendMessageW(tip, TTM_SETMARGIN, 0, (LPARAM)&margin);
    r = text;
    SendMessageW(tip, TTM_ADJUSTRECT, TRUE, (LPARAM)&r);
    // Margins of 4, 1, 2 and 3 with the frame give 5, 2, 3 and 4: left 100 - 5 = 95, top 98, right
    // 153, bottom 124.
    EXPECT_EQ((RECT{95, 98, 153, 124}), r);
    SendMessageW(tip, TTM_ADJUSTRECT, FALSE, (LPARAM)&r);
    EXPECT_EQ(text, r);
    EXPECT_FALSE(SendMessageW(tip, TTM_ADJUSTRECT, TRUE, 0));
}

// Without TTF_ABSOLUTE the tip goes beside its point and stays in the work area.
TEST_F(TrackingTipTest, WithoutAbsoluteTheTipStaysInTheWorkArea) {
    // The work area is read from the primary monitor, so the cases hold for whatever screen size
    // the test runs on. cbSize must be set before the call.
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info));
    const RECT work = info.rcWork;
    const struct {
        const char* what;
        POINT at;
    } cases[] = {
        {"inside", {work.left + 40, work.top + 40}},
        {"near the right edge", {work.right - 5, work.top + 40}},
        {"near the bottom right corner", {work.right - 2, work.bottom - 2}},
        {"past the left edge", {work.left - 50, work.top + 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Track(beside, c.at.x, c.at.y, TRUE);
        ASSERT_TRUE(IsWindowVisible(tip));
        const RECT r = Where();
        // Near an edge the tip is moved, not cut: it keeps its full width of 30.
        EXPECT_EQ(30, r.right - r.left);
        EXPECT_GE(r.left, work.left);
        EXPECT_GE(r.top, work.top);
        EXPECT_LE(r.right, work.right);
        EXPECT_LE(r.bottom, work.bottom);
        Track(beside, c.at.x, c.at.y, FALSE);
    }
    // Inside, its top-left is the point.
    Track(beside, work.left + 40, work.top + 40, TRUE);
    EXPECT_EQ(work.left + 40, Where().left);
    EXPECT_EQ(work.top + 40, Where().top);
}

} // namespace
