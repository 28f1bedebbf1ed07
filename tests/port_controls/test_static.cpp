/*
 * Checks the Static control through the messages it answers, the commands it sends its parent and
 * the pixels it paints. A painting case compares the control's pixels with a picture that GDI
 * calls draw at the same size, where an empty difference means a match. Clicks depend on the
 * shared clock and on the message log, so the steps of a test must keep their order.
 */
#include "ctl_test_util.h"

#include <xeport/staticctl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>

using ctltest::ControlTest;

namespace {

using StaticTest = ControlTest;

TEST_F(StaticTest, NotifyStyleReportsClicksOthersLetThemThrough) {
    HWND notify = Make(u"Static", SS_NOTIFY | WS_VISIBLE, 10, 10, 60, 20, 3, u"link");
    HWND plain = Make(u"Static", WS_VISIBLE, 10, 40, 60, 20, 4, u"label");
    // The second press comes at the same point with the clock unmoved, so it counts as a double
    // click and gives STN_DBLCLK, not a second STN_CLICKED.
    Press(notify, 5, 5);
    Release(notify, 5, 5);
    Press(notify, 5, 5);
    Release(notify, 5, 5);
    EXPECT_EQ((std::vector<UINT>{STN_CLICKED, STN_DBLCLK}), Commands(notify));
    EXPECT_EQ(HTCLIENT, SendMessageW(notify, WM_NCHITTEST, 0, 0));
    EXPECT_EQ(HTTRANSPARENT, SendMessageW(plain, WM_NCHITTEST, 0, 0));
    // Time has to pass and the log to be emptied, or this click might pair with the earlier
    // presses and the loop below might find an old one.
    xeport::ClockAdvance(1000);
    uitest::ClearLog();
    Click(plain, 5, 6);
    EXPECT_TRUE(Commands(plain).empty());
    // The parent gets the press at its own coordinates.
    bool seen = false;
    for (const uitest::Logged& l : uitest::Log())
        if (l.hwnd == top && l.msg == WM_LBUTTONDOWN) {
            seen = true;
            // The control stands at 10, 40, so 5, 6 inside it is 10 + 5 = 15 and 40 + 6 = 46 in
            // the parent.
            EXPECT_EQ(15, GET_X_LPARAM(l.lParam));
            EXPECT_EQ(46, GET_Y_LPARAM(l.lParam));
        }
    EXPECT_TRUE(seen);
    EnableWindow(notify, FALSE);
    EnableWindow(notify, TRUE);
    EXPECT_EQ((std::vector<UINT>{STN_DISABLE, STN_ENABLE}), Commands(notify));
}

TEST_F(StaticTest, PaintsTheRuleRectangles) {
    const int w = 64, h = 40;
    const struct {
        const char* what;
        DWORD style;
        std::function<void(HDC)> draw;
    } cases[] = {
        {"wrapped centred text", SS_CENTER,
         [&](HDC dc) {
             RECT r{0, 0, w, h};
             FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
             SetBkMode(dc, TRANSPARENT);
             SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
             DrawTextW(dc, u"one two three", -1, &r, DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS);
         }},
        {"right, one line", SS_RIGHT | SS_CENTERIMAGE | SS_NOPREFIX,
         [&](HDC dc) {
             RECT r{0, 0, w, h};
             FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
             SetBkMode(dc, TRANSPARENT);
             SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
             // SS_CENTERIMAGE makes it one line, centred in height, in place of word wrapping;
             // SS_NOPREFIX keeps an & as it is.
             DrawTextW(dc, u"one two three", -1, &r,
                       DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_EXPANDTABS);
         }},
        {"etched frame", SS_ETCHEDFRAME,
         [&](HDC dc) {
             RECT r{0, 0, w, h};
             FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
             // A frame style leaves out the text, though the loop gives one to every case.
             DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
         }},
        {"grey frame", SS_GRAYFRAME,
         [&](HDC dc) {
             RECT r{0, 0, w, h};
             FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
             FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HWND s = Make(u"Static", c.style | WS_VISIBLE, 5, 5, w, h, 2, u"one two three");
        EXPECT_EQ("", ctltest::Difference(Pixels(s), ctltest::Drawn(w, h, c.draw), w));
        DestroyWindow(s);
    }
}

TEST_F(StaticTest, OwnerDrawnAndBitmapStatics) {
    UINT type = 0;
    uitest::SetHandler(top, [&](HWND, UINT msg, WPARAM, LPARAM l, LRESULT* r) {
        if (msg != WM_DRAWITEM) return false;
        type = ((const DRAWITEMSTRUCT*)l)->CtlType;
        *r = TRUE;
        return true;
    });
    HWND owner = Make(u"Static", SS_OWNERDRAW | WS_VISIBLE, 5, 5, 30, 30);
    // Reading the pixels makes the control paint, and that sends WM_DRAWITEM.
    Pixels(owner);
    EXPECT_EQ((UINT)ODT_STATIC, type);
    // A bitmap static takes the size of its bitmap.
    HBITMAP bmp = CreateBitmap(12, 7, 1, 32, nullptr);
    HWND pic = Make(u"Static", SS_BITMAP | WS_VISIBLE, 50, 5, 100, 100);
    EXPECT_EQ(nullptr, (HBITMAP)SendMessageW(pic, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bmp));
    EXPECT_EQ(bmp, (HBITMAP)SendMessageW(pic, STM_GETIMAGE, IMAGE_BITMAP, 0));
    RECT r;
    GetClientRect(pic, &r);
    EXPECT_EQ(12, r.right);
    EXPECT_EQ(7, r.bottom);
    // The control goes first, so that it no longer shows the bitmap when that is deleted.
    DestroyWindow(pic);
    DeleteObject(bmp);
}

} // namespace
