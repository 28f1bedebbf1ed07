/*
 * Checks where a status bar places itself, how it splits into parts, what the parts keep and how
 * it paints. The first test takes one bar through a chain of changes, so the expected rectangles
 * rest on the steps before them. The second compares the bar with a picture drawn by GDI calls,
 * then makes one part owner-drawn and looks at what the parent is sent.
 */
#include "ctl_test_util.h"

#include <xeport/commctrl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>

using ctltest::ControlTest;

namespace {

using StatusBarTest = ControlTest;

// The rectangle is mapped from the screen (the null window) as two points, so both corners move
// into the parent's client coordinates.
RECT InParent(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, GetParent(h), (LPPOINT)&r, 2);
    return r;
}

RECT PartRect(HWND sb, int part) {
    RECT r{};
    EXPECT_TRUE(SendMessageW(sb, SB_GETRECT, (WPARAM)part, (LPARAM)&r));
    return r;
}

TEST_F(StatusBarTest, SitsAtTheParentsBottomInParts) {
    // The fixed font's line (16) plus 2, plus 2 above and below: 22 high.
    HWND sb = CreateStatusWindowW(WS_CHILD | WS_VISIBLE, u"Ready", top, 7);
    ASSERT_NE(nullptr, sb);
    EXPECT_EQ((RECT{0, 178, 300, 200}), InParent(sb));
    WCHAR text[32] = {};
    EXPECT_EQ(MAKELRESULT(5, 0), SendMessageW(sb, SB_GETTEXTW, 0, (LPARAM)text));
    EXPECT_EQ(std::u16string(u"Ready"), text);
    int borders[3] = {};
    EXPECT_TRUE(SendMessageW(sb, SB_GETBORDERS, 0, (LPARAM)borders));
    EXPECT_EQ(2, borders[1]);

    // These are right edges, with -1 for the end of the bar. The next part starts 2 further on:
    // 100 + 2 = 102, 200 + 2 = 202.
    int rights[3] = {100, 200, -1};
    EXPECT_TRUE(SendMessageW(sb, SB_SETPARTS, 3, (LPARAM)rights));
    EXPECT_EQ((RECT{0, 2, 100, 20}), PartRect(sb, 0));
    EXPECT_EQ((RECT{102, 2, 200, 20}), PartRect(sb, 1));
    EXPECT_EQ((RECT{202, 2, 300, 20}), PartRect(sb, 2));
    RECT none{};
    EXPECT_FALSE(SendMessageW(sb, SB_GETRECT, 3, (LPARAM)&none));
    int got[3] = {};
    EXPECT_EQ(3, SendMessageW(sb, SB_GETPARTS, 3, (LPARAM)got));
    EXPECT_EQ(-1, got[2]);

    // Texts keep their kind; owner-drawn parts keep a value.
    EXPECT_TRUE(SendMessageW(sb, SB_SETTEXTW, 1 | SBT_POPOUT, (LPARAM)u"two"));
    EXPECT_EQ(MAKELRESULT(3, SBT_POPOUT), SendMessageW(sb, SB_GETTEXTLENGTHW, 1, 0));
    EXPECT_TRUE(SendMessageW(sb, SB_SETTEXTW, 2 | SBT_OWNERDRAW, 1234));
    EXPECT_EQ(1234, SendMessageW(sb, SB_GETTEXTW, 2, 0));
    EXPECT_FALSE(SendMessageW(sb, SB_SETTEXTW, 5, (LPARAM)u"none"));

    // A minimum height, the top side, and a new parent size.
    SendMessageW(sb, SB_SETMINHEIGHT, 30, 0);
    // The minimum is for the inside; 2 above and 2 below make 34, and 200 - 34 = 166.
    EXPECT_EQ((RECT{0, 166, 300, 200}), InParent(sb));
    SetWindowPos(top, nullptr, 0, 0, 250, 150, SWP_NOMOVE | SWP_NOZORDER);
    // The bar fits itself to the parent's present size, not to the 0 sent here: 150 - 34 = 116.
    SendMessageW(sb, WM_SIZE, 0, 0);
    EXPECT_EQ((RECT{0, 116, 250, 150}), InParent(sb));
    HWND topBar = CreateStatusWindowW(WS_CHILD | WS_VISIBLE | CCS_TOP, nullptr, top, 8);
    EXPECT_EQ((RECT{0, 0, 250, 22}), InParent(topBar));

    // Simple mode: one part over the width, with a text of its own.
    SendMessageW(sb, SB_SIMPLE, TRUE, 0);
    EXPECT_TRUE(SendMessageW(sb, SB_ISSIMPLE, 0, 0));
    EXPECT_EQ((RECT{0, 2, 250, 32}), PartRect(sb, 0));
    SendMessageW(sb, SB_SETTEXTW, SB_SIMPLEID, (LPARAM)u"simple");
    SendMessageW(sb, SB_SIMPLE, FALSE, 0);
    // The simple text went to a place of its own, so part 1 still has its 3 characters and its
    // kind.
    EXPECT_EQ(MAKELRESULT(3, SBT_POPOUT), SendMessageW(sb, SB_GETTEXTLENGTHW, 1, 0));
}

TEST_F(StatusBarTest, PaintsTheRuleRectangles) {
    HWND sb = CreateStatusWindowW(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, nullptr, top, 7);
    int rights[2] = {120, -1};
    SendMessageW(sb, SB_SETPARTS, 2, (LPARAM)rights);
    SendMessageW(sb, SB_SETTEXTW, 0, (LPARAM)u"left\tmid\tright");
    SendMessageW(sb, SB_SETTEXTW, 1 | SBT_POPOUT, (LPARAM)u"two");
    const int w = 300, h = 22;
    const auto want = ctltest::Drawn(w, h, [&](HDC dc) {
        RECT all{0, 0, w, h};
        FillRect(dc, &all, GetSysColorBrush(COLOR_3DFACE));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        const UINT f = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
        RECT a{0, 2, 120, 20}, b{122, 2, 300, 20};
        DrawEdge(dc, &a, BDR_SUNKENOUTER, BF_RECT);
        // The text keeps 3 from the left and right ends, 0 + 3 and 120 - 3. The tabs split it into
        // three pieces that share this rectangle.
        RECT ta{3, 2, 117, 20};
        DrawTextW(dc, u"left", -1, &ta, f | DT_LEFT);
        DrawTextW(dc, u"mid", -1, &ta, f | DT_CENTER);
        DrawTextW(dc, u"right", -1, &ta, f | DT_RIGHT);
        DrawEdge(dc, &b, BDR_RAISEDINNER, BF_RECT);
        RECT tb{125, 2, 297, 20};
        DrawTextW(dc, u"two", -1, &tb, f | DT_LEFT);
        // The grip comes last, as it covers the corner of the second part.
        RECT grip{w - GetSystemMetrics(SM_CXVSCROLL), h - GetSystemMetrics(SM_CYHSCROLL), w, h};
        DrawFrameControl(dc, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    });
    EXPECT_EQ("", ctltest::Difference(Pixels(sb), want, w));

    // An owner-drawn part is the parent's, inside its edge.
    std::vector<DRAWITEMSTRUCT> draws;
    uitest::SetHandler(top, [&](HWND, UINT msg, WPARAM, LPARAM l, LRESULT* r) {
        if (msg != WM_DRAWITEM) return false;
        // A copy is kept, since the structure behind the pointer lasts only as long as the
        // message.
        draws.push_back(*(const DRAWITEMSTRUCT*)l);
        *r = TRUE;
        return true;
    });
    SendMessageW(sb, SB_SETTEXTW, 1 | SBT_OWNERDRAW, 99);
    Pixels(sb);
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(1u, draws[0].itemID);
    // This is {122, 2, 300, 20} with 1 taken off each side.
    EXPECT_EQ((RECT{123, 3, 299, 19}), draws[0].rcItem);
    EXPECT_EQ(99u, draws[0].itemData);
}

} // namespace
