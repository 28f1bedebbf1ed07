#include "ctl_test_util.h"

#include <xeport/commctrl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>

using ctltest::ControlTest;

namespace {

struct ToolTipTest : ControlTest {
    HWND tip = nullptr;
    HWND tool = nullptr;
    void SetUp() override {
        ControlTest::SetUp();
        tool = Make(u"Static", WS_VISIBLE, 20, 20, 60, 30, 3);
        tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, top, nullptr,
                              nullptr, nullptr);
        ASSERT_NE(nullptr, tip);
        TOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.uFlags = TTF_IDISHWND;
        ti.hwnd = top;
        ti.uId = (UINT_PTR)tool;
        ti.lpszText = const_cast<LPWSTR>(u"Tip");
        ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, (LPARAM)&ti));
        SendMessageW(tip, TTM_ACTIVATE, TRUE, 0);
    }
    void Relay(HWND from, UINT message, int x = 5, int y = 5) {
        MSG m{};
        m.hwnd = from;
        m.message = message;
        m.lParam = MAKELPARAM(x, y);
        SendMessageW(tip, TTM_RELAYEVENT, 0, (LPARAM)&m);
    }
    void Rest(UINT ms) {
        xeport::ClockAdvance(ms);
        uitest::Pump();
    }
    SIZE Size() {
        RECT r;
        GetWindowRect(tip, &r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }
};

TEST_F(ToolTipTest, ShowsAfterTheWaitSizedByItsMargins) {
    Relay(tool, WM_MOUSEMOVE);
    Rest(399);
    EXPECT_FALSE(IsWindowVisible(tip));
    Rest(1);
    ASSERT_TRUE(IsWindowVisible(tip));
    // "Tip" is 24 × 16; 2 of margin on every side and the 1-pixel frame.
    EXPECT_EQ(30, Size().cx);
    EXPECT_EQ(22, Size().cy);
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
        FrameRect(dc, &all, frame);
        DeleteObject(frame);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(200, 210, 220));
        RECT text{1 + 5, 1 + 1, w - 1 - 7, h - 1 - 3};
        DrawTextW(dc, u"Tip", -1, &text, DT_NOPREFIX | DT_SINGLELINE);
    });
    EXPECT_EQ("", ctltest::Difference(Pixels(tip), want, w));
    // A shorter wait once set.
    SendMessageW(tip, TTM_POP, 0, 0);
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(100, 0));
    Relay(tool, WM_MOUSEMOVE, 6, 6);
    Rest(100);
    EXPECT_TRUE(IsWindowVisible(tip));
}

TEST_F(ToolTipTest, MessagesOfAnyWindowMayBeRelayed) {
    HWND other = Make(u"Static", WS_VISIBLE, 100, 20, 60, 30, 4);
    const struct {
        const char* what;
        std::function<void()> relay;
    } cases[] = {
        {"a window that is no tool", [&] { Relay(other, WM_MOUSEMOVE); }},
        {"a window no longer there", [&] {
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
        Rest(1000);
        EXPECT_FALSE(IsWindowVisible(tip));
    }
}

} // namespace
