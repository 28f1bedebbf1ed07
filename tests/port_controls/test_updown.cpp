/*
 * Drives an up-down control through window messages, mouse clicks, held arrows and the buddy's
 * keys, and checks its position, the buddy's text, its layout and its pixels. The fixture puts a
 * handler on the parent window that records what the control sends while stepping into one shared
 * list and can refuse a step. Tests clear that list just before the action they measure, then
 * compare it in order, so a stale entry would break the comparison. Repeats depend on the layer's
 * clock, which the tests advance by hand and follow with a pump of messages.
 */
#include "ctl_test_util.h"

#include <xeport/commctrl.h>
#include <xeport/editctl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>

using ctltest::ControlTest;

namespace {

// What the parent heard: a step asked (UDN_DELTAPOS) or told (WM_VSCROLL/WM_HSCROLL).
struct Heard {
    UINT what; // UDN_DELTAPOS, WM_VSCROLL or WM_HSCROLL
    int a;     // the position asked from, or the scroll code
    int b;     // the delta asked, or the position told
    // Lets whole vectors of messages be compared, so order and count are checked together with the
    // values.
    bool operator==(const Heard& o) const { return what == o.what && a == o.a && b == o.b; }
};

// Makes a failed comparison print the messages in words instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const Heard& h) {
    return o << (h.what == UDN_DELTAPOS ? "ask " : h.what == WM_VSCROLL ? "vscroll " : "hscroll ") << h.a
             << " " << h.b;
}

struct UpDownTest : ControlTest {
    std::vector<Heard> heard;
    // While true, the parent answers UDN_DELTAPOS with a nonzero result, which forbids the step.
    bool refuse = false;
    void SetUp() override {
        ControlTest::SetUp();
        // The handler captures the fixture, so heard and refuse can be read and changed by a test
        // between two actions.
        uitest::SetHandler(top, [this](HWND, UINT msg, WPARAM w, LPARAM l, LRESULT* r) {
            if (msg == WM_NOTIFY && ((NMHDR*)l)->code == UDN_DELTAPOS) {
                const auto* nm = (const NMUPDOWN*)l;
                heard.push_back({UDN_DELTAPOS, nm->iPos, nm->iDelta});
                *r = refuse;
                return true;
            }
            // The low word carries the scroll code and the high word the position. The cast to
            // short keeps the sign of a 16-bit position.
            if (msg == WM_VSCROLL || msg == WM_HSCROLL)
                heard.push_back({msg, LOWORD(w), (short)HIWORD(w)});
            return false;
        });
    }
    // The default size gives two arrows 12 pixels high, so y = 3 lies in the upper one and y = 20
    // in the lower one.
    HWND UpDown(DWORD style, int x = 10, int y = 10, int w = 16, int h = 24) {
        return Make(UPDOWN_CLASSW, style | WS_VISIBLE, x, y, w, h, 3);
    }
    // With UDS_SETBUDDYINT and a buddy this reads the number from the buddy's text, so it checks
    // the text as well as the stored position.
    int Pos(HWND u) { return (int)SendMessageW(u, UDM_GETPOS32, 0, 0); }
};

TEST_F(UpDownTest, RangesPositionsAndTheBuddysText) {
    HWND u = UpDown(UDS_SETBUDDYINT);
    // Made with the range 100 down to 0, at 0.
    EXPECT_EQ(MAKELRESULT(0, 100), SendMessageW(u, UDM_GETRANGE, 0, 0));
    EXPECT_EQ(0, Pos(u));
    // UDM_SETRANGE32 takes the lower bound first, while the packed answer of UDM_GETRANGE above
    // holds the upper bound in its low word.
    SendMessageW(u, UDM_SETRANGE32, (WPARAM)-5, 5000);
    int lo = 0, hi = 0;
    SendMessageW(u, UDM_GETRANGE32, (WPARAM)&lo, (LPARAM)&hi);
    EXPECT_EQ(-5, lo);
    EXPECT_EQ(5000, hi);
    // Positions stay within the range; the old one is answered.
    EXPECT_EQ(0, SendMessageW(u, UDM_SETPOS32, 0, 9999));
    EXPECT_EQ(5000, Pos(u));
    // The answer 5000 shows that the clamped value was stored, not the 9999 asked for; -70 is then
    // clamped to -5.
    EXPECT_EQ(5000, SendMessageW(u, UDM_SETPOS32, 0, -70));
    EXPECT_EQ(-5, Pos(u));

    HWND buddy = Make(u"Edit", WS_VISIBLE, 40, 10, 60, 20, 4);
    SendMessageW(u, UDM_SETBUDDY, (WPARAM)buddy, 0);
    EXPECT_EQ(buddy, (HWND)SendMessageW(u, UDM_GETBUDDY, 0, 0));
    const struct {
        const char* what;
        DWORD style;
        int base;
        int pos;
        const char16_t* text;
    } writes[] = {
        {"thousands", 0, 10, 1234, u"1,234"},
        {"no thousands", UDS_NOTHOUSANDS, 10, 1234, u"1234"},
        {"negative", 0, 10, -5, u"-5"},
        {"hexadecimal", 0, 16, 255, u"0x00FF"},
    };
    for (const auto& c : writes) {
        SCOPED_TRACE(c.what);
        // Setting GWL_STYLE replaces the whole style, so the child, visible and buddy bits must be
        // given again with the one under test.
        SetWindowLongW(u, GWL_STYLE, (LONG)(UDS_SETBUDDYINT | WS_CHILD | WS_VISIBLE | c.style));
        SendMessageW(u, UDM_SETBASE, (WPARAM)c.base, 0);
        // The position is set last because this is what writes the text, using the style and base
        // already in force.
        SendMessageW(u, UDM_SETPOS32, 0, c.pos);
        WCHAR text[32] = {};
        GetWindowTextW(buddy, text, 32);
        EXPECT_EQ(std::u16string(c.text), text);
    }
    // The buddy's text is read back; text that is no number in the range is an error
    // and leaves the position.
    SendMessageW(u, UDM_SETBASE, 10, 0);
    SetWindowTextW(buddy, u"2,500");
    // Starts as TRUE so that the FALSE expected below must have been written by the control.
    BOOL error = TRUE;
    EXPECT_EQ(2500, SendMessageW(u, UDM_GETPOS32, 0, (LPARAM)&error));
    EXPECT_FALSE(error);
    // 9999 is a well-formed number but lies above the upper bound of 5000, so it fails like text
    // that is no number.
    for (const char16_t* bad : {u"abc", u"9999", u""}) {
        SetWindowTextW(buddy, bad);
        EXPECT_EQ(2500, SendMessageW(u, UDM_GETPOS32, 0, (LPARAM)&error));
        EXPECT_TRUE(error);
        // The 16-bit message has no error pointer; it reports the error through a nonzero high
        // word.
        EXPECT_NE(0, HIWORD(SendMessageW(u, UDM_GETPOS, 0, 0)));
    }
}

TEST_F(UpDownTest, AStepIsAskedThenToldAndARefusalKeepsThePosition) {
    HWND u = UpDown(0);
    SendMessageW(u, UDM_SETRANGE32, 0, 10);
    SendMessageW(u, UDM_SETPOS32, 0, 5);
    uitest::ClearLog();
    Click(u, 8, 3); // the upper arrow steps towards the upper bound
    EXPECT_EQ(6, Pos(u));
    // The question carries the old position 5 and the delta 1. The new position 6 is told before
    // the end of the scroll.
    EXPECT_EQ(heard, (std::vector<Heard>{{UDN_DELTAPOS, 5, 1},
                                         {WM_VSCROLL, SB_THUMBPOSITION, 6},
                                         {WM_VSCROLL, SB_ENDSCROLL, 6}}));
    heard.clear();
    refuse = true;
    Click(u, 8, 20);
    EXPECT_EQ(6, Pos(u));
    // A refused step leaves out SB_THUMBPOSITION, but the click still ends with SB_ENDSCROLL
    // carrying the unchanged 6.
    EXPECT_EQ(heard, (std::vector<Heard>{{UDN_DELTAPOS, 6, -1}, {WM_VSCROLL, SB_ENDSCROLL, 6}}));
    refuse = false;

    // The upper arrow goes towards the upper bound whichever way the range runs: the
    // default range runs down, so it lowers the number.
    const struct {
        const char* what;
        DWORD style;
        // lower may be the larger number: with lower 100 and upper 0, the upper arrow takes 7 to
        // 6.
        int lower, upper, start;
        // For UDS_HORZ the right arrow plays the part of the upper one.
        bool upper_arrow;
        int want;
    } steps[] = {
        {"reversed range, up", 0, 100, 0, 7, true, 6},
        {"reversed range, down", 0, 100, 0, 7, false, 8},
        {"stops at the top", 0, 0, 10, 10, true, 10},
        {"wraps at the top", UDS_WRAP, 0, 10, 10, true, 0},
        {"wraps at the bottom", UDS_WRAP, 0, 10, 0, false, 10},
        {"side by side, right", UDS_HORZ, 0, 10, 3, true, 4},
        {"side by side, left", UDS_HORZ, 0, 10, 3, false, 2},
    };
    for (const auto& c : steps) {
        SCOPED_TRACE(c.what);
        // A square of 24 by 24 lets the same offsets, 3 and 20, hit the two arrows in both
        // orientations.
        HWND s = UpDown(c.style, 100, 10, 24, 24);
        SendMessageW(s, UDM_SETRANGE32, (WPARAM)c.lower, c.upper);
        SendMessageW(s, UDM_SETPOS32, 0, c.start);
        heard.clear();
        const bool horz = (c.style & UDS_HORZ) != 0;
        if (horz)
            Click(s, c.upper_arrow ? 20 : 3, 12);
        else
            Click(s, 12, c.upper_arrow ? 3 : 20);
        EXPECT_EQ(c.want, Pos(s));
        // A step that does not move tells no position.
        const UINT bar = horz ? WM_HSCROLL : WM_VSCROLL;
        const bool moved = c.want != c.start;
        // Asked, told and ended make three messages; a step from 10 stopped at 10 is asked and
        // ended, which makes two. This must hold before heard[1] and heard.back() are read.
        ASSERT_EQ(moved ? 3u : 2u, heard.size());
        if (moved) {
            EXPECT_EQ(heard[1], (Heard{bar, SB_THUMBPOSITION, c.want}));
        }
        EXPECT_EQ(heard.back(), (Heard{bar, SB_ENDSCROLL, c.want}));
        DestroyWindow(s);
    }
    // A disabled control steps nothing.
    EnableWindow(u, FALSE);
    heard.clear();
    Click(u, 8, 3);
    EXPECT_EQ(6, Pos(u));
    EXPECT_TRUE(heard.empty());
}

TEST_F(UpDownTest, AHeldArrowRepeatsOnTheLayersClockFasterAsItIsHeld) {
    HWND u = UpDown(0);
    SendMessageW(u, UDM_SETRANGE32, 0, 1000);
    // The press itself steps at once, from 0 to 1; the button stays down so that the repeats can
    // follow.
    Press(u, 8, 3);
    EXPECT_EQ(1, Pos(u));
    // One millisecond short of the first repeat, which comes at 400 ms; later ones come 100 ms
    // apart.
    xeport::ClockAdvance(399);
    uitest::Pump();
    EXPECT_EQ(1, Pos(u));
    xeport::ClockAdvance(1);
    uitest::Pump();
    EXPECT_EQ(2, Pos(u));
    for (int i = 0; i < 5; ++i) {
        xeport::ClockAdvance(100);
        uitest::Pump();
    }
    EXPECT_EQ(7, Pos(u)); // 900 ms held: steps of 1
    // After 2 s steps of 5; moving off the arrow pauses, coming back goes on.
    xeport::ClockAdvance(1100);
    // The hold now totals 900 + 1100 = 2000 ms. The long jump yields a single step of 5, from 7 to
    // 12, not one for each 100 ms missed.
    uitest::Pump();
    EXPECT_EQ(12, Pos(u));
    // This point is on the other arrow, yet the position does not go down: the press belongs to
    // the arrow it began on.
    MoveTo(u, 8, 20);
    xeport::ClockAdvance(100);
    uitest::Pump();
    EXPECT_EQ(12, Pos(u));
    MoveTo(u, 8, 3);
    xeport::ClockAdvance(100);
    uitest::Pump();
    // Another step of 5 shows that the pause did not reset the acceleration to steps of 1.
    EXPECT_EQ(17, Pos(u));
    Release(u, 8, 3);
    xeport::ClockAdvance(1000);
    uitest::Pump();
    EXPECT_EQ(17, Pos(u));
    // Other accelerations replace the standard ones.
    UDACCEL accel[2] = {{0, 2}, {1, 50}};
    EXPECT_TRUE(SendMessageW(u, UDM_SETACCEL, 2, (LPARAM)accel));
    UDACCEL got[4] = {};
    // There is room for four entries, but the answer is the two that were set.
    EXPECT_EQ(2, SendMessageW(u, UDM_GETACCEL, 4, (LPARAM)got));
    EXPECT_EQ(50u, got[1].nInc);
    Press(u, 8, 3);
    EXPECT_EQ(19, Pos(u));
    xeport::ClockAdvance(1000);
    uitest::Pump();
    EXPECT_EQ(69, Pos(u));
    Release(u, 8, 3);
}

TEST_F(UpDownTest, AnAlignedControlNarrowsItsBuddyAndTakesItsArrowKeys) {
    const struct {
        const char* what;
        DWORD align;
        // The buddy is made from x 20 to 120. Aligned right, the arrows take 104 to 120 and the
        // buddy ends at 104; aligned left, the buddy starts at 36.
        RECT buddy; // in the parent, after
        RECT arrows;
        int madeWidth = 16;
    } cases[] = {
        {"right", UDS_ALIGNRIGHT, {20, 30, 104, 52}, {104, 30, 120, 52}},
        {"left", UDS_ALIGNLEFT, {36, 30, 120, 52}, {20, 30, 36, 52}},
        // Made as wide as the buddy, the control still takes only its default width.
        {"right, made wide", UDS_ALIGNRIGHT, {20, 30, 104, 52}, {104, 30, 120, 52}, 100},
        {"left, made without width", UDS_ALIGNLEFT, {36, 30, 120, 52}, {20, 30, 36, 52}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The buddy must be made before the control, because UDS_AUTOBUDDY takes the window
        // preceding it in z-order.
        HWND buddy = Make(u"Edit", WS_VISIBLE, 20, 30, 100, 22, 4, u"9");
        HWND u = UpDown(c.align | UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_AUTOBUDDY, 0, 0,
                        c.madeWidth, 10);
        EXPECT_EQ(buddy, (HWND)SendMessageW(u, UDM_GETBUDDY, 0, 0));
        RECT b, a;
        GetWindowRect(buddy, &b);
        GetWindowRect(u, &a);
        // A RECT is mapped as two points, from screen coordinates to the parent's, to match the
        // table.
        MapWindowPoints(nullptr, top, (LPPOINT)&b, 2);
        MapWindowPoints(nullptr, top, (LPPOINT)&a, 2);
        EXPECT_TRUE(EqualRect(&b, &c.buddy));
        // The arrows are also as high as the buddy, 22, though the control was made 10 high.
        EXPECT_TRUE(EqualRect(&a, &c.arrows));

        // The buddy's up and down keys step, reading its text first (taking the
        // buddy wrote the position into it).
        WCHAR text[8] = {};
        GetWindowTextW(buddy, text, 8);
        EXPECT_EQ(std::u16string(u"0"), text);
        // Replaces the default range, which runs down and would make the up key lower the number.
        SendMessageW(u, UDM_SETRANGE32, 0, 10);
        // Changes the text behind the control's back: its own position is still 0, so being asked
        // from 5 proves that the key read the text.
        SetWindowTextW(buddy, u"5");
        SetFocus(buddy);
        heard.clear();
        Tap(VK_UP);
        EXPECT_EQ(6, Pos(u));
        GetWindowTextW(buddy, text, 8);
        EXPECT_EQ(std::u16string(u"6"), text);
        // Unlike a mouse click, the key press sends no SB_ENDSCROLL here.
        EXPECT_EQ(heard, (std::vector<Heard>{{UDN_DELTAPOS, 5, 1}, {WM_VSCROLL, SB_THUMBPOSITION, 6}}));
        Tap(VK_DOWN);
        Tap(VK_DOWN);
        EXPECT_EQ(4, Pos(u));
        // Once the buddy is gone the control has none.
        DestroyWindow(buddy);
        EXPECT_EQ(nullptr, (HWND)SendMessageW(u, UDM_GETBUDDY, 0, 0));
        DestroyWindow(u);
    }
    // Taking another buddy gives the old one its keys back.
    HWND one = Make(u"Edit", WS_VISIBLE, 20, 100, 60, 22, 5, u"1");
    HWND two = Make(u"Edit", WS_VISIBLE, 20, 130, 60, 22, 6, u"1");
    HWND u = CreateUpDownControl(WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS | UDS_SETBUDDYINT, 0, 0, 16,
                                 16, top, 7, nullptr, one, 10, 0, 3);
    ASSERT_NE(nullptr, u);
    EXPECT_EQ(one, (HWND)SendMessageW(u, UDM_GETBUDDY, 0, 0));
    // The upper bound 10 is in the low word and the lower bound 0 in the high word, so this range
    // runs upwards.
    EXPECT_EQ(MAKELRESULT(10, 0), SendMessageW(u, UDM_GETRANGE, 0, 0));
    EXPECT_EQ(3, Pos(u));
    // UDM_SETBUDDY answers the buddy it replaces.
    EXPECT_EQ(one, (HWND)SendMessageW(u, UDM_SETBUDDY, (WPARAM)two, 0));
    SetFocus(one);
    Tap(VK_UP);
    EXPECT_EQ(3, Pos(u));
    SetFocus(two);
    Tap(VK_UP);
    EXPECT_EQ(4, Pos(u));
}

TEST_F(UpDownTest, PaintsTheRuleRectangles) {
    const int w = 20, h = 30;
    const struct {
        const char* what;
        DWORD style;
        bool disabled;
        // first is the arrow towards the upper bound, up or right; second is down or left. With h
        // = 30 the stacked halves are rows 0 to 15 and 15 to 30, while an odd height would leave
        // the middle row to the background.
        RECT first, second;
        UINT firstState, secondState;
    } cases[] = {
        {"stacked", 0, false, {0, 0, w, h / 2}, {0, h - h / 2, w, h}, DFCS_SCROLLUP, DFCS_SCROLLDOWN},
        {"side by side", UDS_HORZ, false, {w - w / 2, 0, w, h}, {0, 0, w / 2, h}, DFCS_SCROLLRIGHT,
         DFCS_SCROLLLEFT},
        {"disabled", 0, true, {0, 0, w, h / 2}, {0, h - h / 2, w, h}, DFCS_SCROLLUP | DFCS_INACTIVE,
         DFCS_SCROLLDOWN | DFCS_INACTIVE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HWND u = UpDown(c.style, 10, 10, w, h);
        if (c.disabled) EnableWindow(u, FALSE);
        // The expected picture is drawn with the same system calls at the same size, so the
        // comparison does not depend on fixed colours.
        const auto want = ctltest::Drawn(w, h, [&](HDC dc) {
            RECT all{0, 0, w, h};
            FillRect(dc, &all, GetSysColorBrush(COLOR_3DFACE));
            DrawFrameControl(dc, const_cast<RECT*>(&c.first), DFC_SCROLL, c.firstState);
            DrawFrameControl(dc, const_cast<RECT*>(&c.second), DFC_SCROLL, c.secondState);
        });
        EXPECT_EQ("", ctltest::Difference(Pixels(u), want, w));
        DestroyWindow(u);
    }
    // A pressed arrow is drawn pushed while the mouse stays on it.
    HWND u = UpDown(0, 10, 10, w, h);
    SendMessageW(u, UDM_SETRANGE32, 0, 10);
    // The button stays down until the pixels have been read, since releasing it would end the
    // pushed look.
    Press(u, 5, 5);
    const auto pushed = ctltest::Drawn(w, h, [&](HDC dc) {
        RECT all{0, 0, w, h}, up{0, 0, w, h / 2}, down{0, h - h / 2, w, h};
        FillRect(dc, &all, GetSysColorBrush(COLOR_3DFACE));
        DrawFrameControl(dc, &up, DFC_SCROLL, DFCS_SCROLLUP | DFCS_PUSHED);
        DrawFrameControl(dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN);
    });
    EXPECT_EQ("", ctltest::Difference(Pixels(u), pushed, w));
    Release(u, 5, 5);
}

} // namespace
