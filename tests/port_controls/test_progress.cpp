/*
 * Moves a progress bar by messages and checks the positions, ranges and colours it answers, then
 * compares what it paints with pictures drawn from rectangles worked out by hand. The first test
 * keeps one bar throughout, so its later steps build on the range, step and position left by
 * earlier ones. The second makes a new bar for every picture.
 */
#include "ctl_test_util.h"

#include <xeport/commctrl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>

using ctltest::ControlTest;

namespace {

using ProgressTest = ControlTest;

TEST_F(ProgressTest, PositionsStayInTheRangeAndStepsWrap) {
    HWND p = Make(PROGRESS_CLASSW, WS_VISIBLE, 10, 10, 100, 20);
    PBRANGE r{};
    // The WPARAM picks which limit is answered, TRUE the low and FALSE the high one; the
    // structure, when given, receives both.
    EXPECT_EQ(100, SendMessageW(p, PBM_GETRANGE, FALSE, (LPARAM)&r));
    EXPECT_EQ(0, r.iLow);
    EXPECT_EQ(10, SendMessageW(p, PBM_GETSTEP, 0, 0));
    // Setting the range answers the old one, 16 bits each.
    EXPECT_EQ(MAKELRESULT(0, 100), SendMessageW(p, PBM_SETRANGE32, (WPARAM)-50, 250));
    EXPECT_EQ(-50, SendMessageW(p, PBM_GETRANGE, TRUE, 0));
    EXPECT_EQ(250, SendMessageW(p, PBM_GETRANGE, FALSE, 0));
    EXPECT_EQ(0, SendMessageW(p, PBM_GETPOS, 0, 0));

    // Each row sets before, sends msg and expects the position from before the move as the answer,
    // then reads after. The range is -50 to 250 and the step 10. Setting and adding stop at the
    // limits; only stepping wraps.
    const struct {
        const char* what;
        UINT msg;
        WPARAM w;
        int before, answer, after;
    } moves[] = {
        {"set", PBM_SETPOS, 100, -50, -50, 100},
        {"set past the end", PBM_SETPOS, 1000, 100, 100, 250},
        {"set below", PBM_SETPOS, (WPARAM)-1000, 250, 250, -50},
        {"delta", PBM_DELTAPOS, 30, 0, 0, 30},
        {"delta past the end", PBM_DELTAPOS, 500, 30, 30, 250},
        {"step", PBM_STEPIT, 0, 10, 10, 20},
        // 245 + 10 passes 250 by 5: it starts over 5 past the minimum.
        {"step wraps", PBM_STEPIT, 0, 245, 245, -45},
        {"step lands on the end", PBM_STEPIT, 0, 240, 240, 250},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.what);
        SendMessageW(p, PBM_SETPOS, (WPARAM)m.before, 0);
        EXPECT_EQ(m.answer, SendMessageW(p, m.msg, m.w, 0));
        EXPECT_EQ(m.after, SendMessageW(p, PBM_GETPOS, 0, 0));
    }
    // A step below zero wraps the other way.
    EXPECT_EQ(10, SendMessageW(p, PBM_SETSTEP, (WPARAM)-20, 0));
    // -40 - 20 = -60 passes the minimum of -50 by 10, so the bar goes on 10 below the maximum, at
    // 240.
    SendMessageW(p, PBM_SETPOS, (WPARAM)-40, 0);
    SendMessageW(p, PBM_STEPIT, 0, 0);
    EXPECT_EQ(240, SendMessageW(p, PBM_GETPOS, 0, 0));
    // The 16-bit range.
    SendMessageW(p, PBM_SETRANGE, 0, MAKELPARAM(-3, 3));
    EXPECT_EQ(-3, SendMessageW(p, PBM_GETRANGE, TRUE, 0));
    // The position was 240 and is pulled in to the new maximum. The -3 read above also shows that
    // the packed words are taken as signed.
    EXPECT_EQ(3, SendMessageW(p, PBM_GETPOS, 0, 0));

    // Colours: CLR_DEFAULT until set; the common controls' background message is
    // the bar's.
    EXPECT_EQ((LRESULT)CLR_DEFAULT, SendMessageW(p, PBM_SETBARCOLOR, 0, RGB(1, 2, 3)));
    EXPECT_EQ((LRESULT)RGB(1, 2, 3), SendMessageW(p, PBM_GETBARCOLOR, 0, 0));
    EXPECT_EQ((LRESULT)CLR_DEFAULT, SendMessageW(p, CCM_SETBKCOLOR, 0, RGB(4, 5, 6)));
    EXPECT_EQ((LRESULT)RGB(4, 5, 6), SendMessageW(p, PBM_GETBKCOLOR, 0, 0));
}

TEST_F(ProgressTest, PaintsTheRuleRectangles) {
    const int w = 60, h = 14;
    // Inside the sunken edge: {1, 1, 59, 13}, 58 wide, 12 high; blocks 8 long, 2 apart.
    auto frame = [&](HDC dc, COLORREF back) {
        RECT all{0, 0, w, h};
        HBRUSH b = CreateSolidBrush(back);
        FillRect(dc, &all, b);
        DeleteObject(b);
        DrawEdge(dc, &all, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    };
    auto fill = [](HDC dc, RECT r, COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        FillRect(dc, &r, b);
        DeleteObject(b);
    };
    const COLORREF face = GetSysColor(COLOR_3DFACE), high = GetSysColor(COLOR_HIGHLIGHT);
    // The range stays at 0 to 100, so pos is a percentage of the 58 pixels inside the edge.
    // CLR_DEFAULT stands for the system colours: the highlight for the bar and the button face
    // behind it.
    const struct {
        const char* what;
        DWORD style;
        int pos;
        COLORREF bar, back;
        std::function<void(HDC)> draw;
    } cases[] = {
        {"smooth half", PBS_SMOOTH, 50, CLR_DEFAULT, CLR_DEFAULT,
         [&](HDC dc) {
             frame(dc, face);
             // 50% of 58 is 29, so the bar runs from 1 to 30.
             fill(dc, RECT{1, 1, 30, 13}, high);
         }},
        {"blocks, the last one cut", 0, 40, CLR_DEFAULT, CLR_DEFAULT,
         [&](HDC dc) {
             frame(dc, face);
             // 40% of 58 is 23: blocks 0-8, 10-18, 20-23.
             for (RECT r : {RECT{1, 1, 9, 13}, RECT{11, 1, 19, 13}, RECT{21, 1, 24, 13}})
                 fill(dc, r, high);
         }},
        {"own colours", PBS_SMOOTH, 100, RGB(200, 0, 0), RGB(0, 0, 90),
         [&](HDC dc) {
             frame(dc, RGB(0, 0, 90));
             fill(dc, RECT{1, 1, 59, 13}, RGB(200, 0, 0));
         }},
        {"empty", 0, 0, CLR_DEFAULT, CLR_DEFAULT, [&](HDC dc) { frame(dc, face); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The style is given at creation, and a new window also keeps the colours of one case from
        // reaching the next.
        HWND p = Make(PROGRESS_CLASSW, c.style | WS_VISIBLE, 5, 5, w, h);
        SendMessageW(p, PBM_SETPOS, (WPARAM)c.pos, 0);
        SendMessageW(p, PBM_SETBARCOLOR, 0, (LPARAM)c.bar);
        SendMessageW(p, PBM_SETBKCOLOR, 0, (LPARAM)c.back);
        EXPECT_EQ("", ctltest::Difference(Pixels(p), ctltest::Drawn(w, h, c.draw), w));
        DestroyWindow(p);
    }
    // A vertical bar grows from the bottom, its blocks as long as it is wide.
    const int vw = 14, vh = 60;
    HWND v = Make(PROGRESS_CLASSW, PBS_VERTICAL | WS_VISIBLE, 5, 5, vw, vh);
    SendMessageW(v, PBM_SETPOS, 25, 0);
    const auto want = ctltest::Drawn(vw, vh, [&](HDC dc) {
        RECT all{0, 0, vw, vh};
        FillRect(dc, &all, GetSysColorBrush(COLOR_3DFACE));
        DrawEdge(dc, &all, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        // 25% of 58 is 14: blocks from the bottom (59) up, 8 long, 2 apart.
        fill(dc, RECT{1, 51, 13, 59}, high);
        // The 14 pixels reach from 59 up to 45. The first block takes 8 and the gap 2, which
        // leaves 4 for a block cut off at its upper end.
        fill(dc, RECT{1, 45, 13, 49}, high);
    });
    EXPECT_EQ("", ctltest::Difference(Pixels(v), want, vw));
}

} // namespace
