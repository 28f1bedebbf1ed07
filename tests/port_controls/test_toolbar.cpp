/*
 * Drives a toolbar control with messages and simulated mouse input and checks its layout, hit
 * testing, button states, hot tracking, notifications and painted pixels. The fixture hooks the
 * parent window, so commands and notifications of the bar land in one ordered list, while a few
 * answer fields decide what the parent replies. A test makes the bar first, then gives it texts,
 * pictures and buttons, and empties the list before the step it judges. Painting is judged by
 * drawing the expected picture with plain GDI calls and comparing it with the bar's own pixels.
 */
#include "ctl_resources.h"
#include "ctl_test_util.h"

#include <cstring>

#include <xeport/btnctl.h>
#include <xeport/commctrl.h>
#include <xeport/module.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>

using ctltest::ControlTest;

namespace {

// With the fixed font a character is 8 wide and a line 16 high.
struct ToolbarTest : ControlTest {
    // One message as the parent received it, flattened to three numbers so that commands, clicks,
    // hot changes and drawing stages can be compared as one sequence. Equality takes in all three.
    struct Heard {
        UINT code;
        DWORD_PTR spec; // the command id, or the stage for custom drawing
        UINT extra;     // the item state for custom drawing, the flags for hot changes
        bool operator==(const Heard& o) const {
            return code == o.code && spec == o.spec && extra == o.extra;
        }
    };
    // In order of arrival. Bar() and Standard() empty it, so a test starts without what the set-up
    // caused.
    std::vector<Heard> heard;
    // The handler compares senders with this handle. It is assigned only once Make returns, so
    // what a new bar sends while it is being created is not recorded.
    HWND bar = nullptr;
    HIMAGELIST images = nullptr;
    // With CDRF_DODEFAULT here the control sends no item stages; a test that wants them sets
    // CDRF_NOTIFYITEMDRAW, and only then does itemAnswer matter.
    LRESULT prepaintAnswer = CDRF_DODEFAULT;
    LRESULT itemAnswer = CDRF_DODEFAULT;
    // Returned as the answer to TBN_HOTITEMCHANGE, where non-zero refuses the change.
    bool vetoHot = false;

    void SetUp() override {
        ControlTest::SetUp();
        uitest::SetHandler(top, [this](HWND, UINT msg, WPARAM w, LPARAM l, LRESULT* r) {
            // A control's WM_COMMAND carries its window in lParam, the command id in the low word
            // of wParam and the notification code in the high word.
            if (msg == WM_COMMAND && (HWND)l == bar) {
                heard.push_back({WM_COMMAND, LOWORD(w), HIWORD(w)});
                *r = 0;
                return true;
            }
            // False leaves the message to its usual handling; true means that the answer is in *r.
            if (msg != WM_NOTIFY || ((NMHDR*)l)->hwndFrom != bar) return false;
            const auto* nm = (const NMHDR*)l;
            *r = 0;
            switch (nm->code) {
            case NM_CUSTOMDRAW: {
                // For a toolbar the item of a drawing stage is the button's command id, not its
                // index.
                const auto* cd = (const NMTBCUSTOMDRAW*)l;
                heard.push_back({cd->nmcd.dwDrawStage, cd->nmcd.dwItemSpec, cd->nmcd.uItemState});
                *r = cd->nmcd.dwDrawStage == CDDS_PREPAINT       ? prepaintAnswer
                     : cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT ? itemAnswer
                                                                 : 0;
                return true;
            }
            case TBN_HOTITEMCHANGE: {
                const auto* hot = (const NMTBHOTITEM*)l;
                heard.push_back({nm->code, (DWORD_PTR)hot->idNew, hot->dwFlags});
                *r = vetoHot;
                return true;
            }
            case NM_CLICK:
                heard.push_back({nm->code, ((const NMMOUSE*)l)->dwItemSpec, 0});
                return true;
            // Other notifications are answered with 0 and not recorded, so they can't upset a
            // comparison of the whole list.
            default:
                return true;
            }
        });
    }
    // The bar goes before its image list: a toolbar uses the list it was given but does not own
    // it.
    void TearDown() override {
        if (bar) DestroyWindow(bar);
        if (images) ImageList_Destroy(images);
        ControlTest::TearDown();
    }
    // CCS_NORESIZE keeps the size given here; without it the bar would fit itself to its parent.
    // The pixel tests rely on w and h being the client size.
    HWND Bar(DWORD style, DWORD exStyle = 0, int w = 280, int h = 40) {
        bar = Make(TOOLBARCLASSNAMEW, style | WS_VISIBLE | CCS_NORESIZE, 10, 10, w, h, 20, u"",
                   exStyle);
        // Has to come before the first button is added, since it tells the control which TBBUTTON
        // layout the caller uses.
        SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        heard.clear();
        return bar;
    }
    HIMAGELIST Pictures(std::initializer_list<COLORREF> colours) {
        images = ctltest::SolidPictures(16, 16, ILC_COLORDDB | ILC_MASK, colours);
        return images;
    }
    void Add(std::initializer_list<TBBUTTON> buttons) {
        std::vector<TBBUTTON> v(buttons);
        EXPECT_TRUE(SendMessageW(bar, TB_ADDBUTTONSW, v.size(), (LPARAM)v.data()));
    }
    // Expects success, so it can't be used for a hidden button, which has no rectangle.
    RECT Rect(int index) {
        RECT r{};
        EXPECT_TRUE(SendMessageW(bar, TB_GETITEMRECT, (WPARAM)index, (LPARAM)&r));
        return r;
    }
    // A button gives its index. Otherwise the result is negative: -1 less the index for a
    // separator, and -1 less the button count outside the buttons.
    int HitAt(int x, int y) {
        POINT p{x, y};
        return (int)SendMessageW(bar, TB_HITTEST, 0, (LPARAM)&p);
    }
    // The list style bar of the rule's cases: "One" (picture 0), "Three" (picture 1),
    // "Open" (no picture), "Save" (not autosized), a separator, "&Go" given as a text.
    void Standard(DWORD style) {
        Bar(style | TBSTYLE_LIST);
        // The strings form a list that ends with an empty one; the literal's own terminator
        // supplies that last null. The result is the index of the first string added, here 0.
        EXPECT_EQ(0, SendMessageW(bar, TB_ADDSTRINGW, 0, (LPARAM)u"One\0Three\0"));
        // With a module handle, lParam is a string resource instead of a pointer. Its texts follow
        // the two already there, so they start at index 2.
        EXPECT_EQ(2, SendMessageW(bar, TB_ADDSTRINGW, (WPARAM)GetModuleHandleW(nullptr),
                                  IDS_TOOLBAR_TEXTS));
        SendMessageW(bar, TB_SETIMAGELIST, 0, (LPARAM)Pictures({RGB(200, 0, 0), RGB(0, 150, 0)}));
        const BYTE on = TBSTATE_ENABLED, fit = BTNS_AUTOSIZE;
        // The fields are picture, command id, state, style, padding, data and text. A small number
        // as text is an index into the strings added above, -1 is no text, and a larger value is
        // taken as a pointer.
        Add({{0, 10, on, fit, {}, 0, 0},
             {1, 11, on, fit, {}, 0, 1},
             {I_IMAGENONE, 12, on, fit, {}, 0, 2},
             {0, 13, on, BTNS_BUTTON, {}, 0, 3},
             {0, 0, 0, BTNS_SEP, {}, 0, -1},
             {1, 14, on, fit, {}, 0, (INT_PTR)u"&Go"}});
        heard.clear();
    }
};

// Lets a failed comparison print its records. Notification codes are negative numbers kept in a
// UINT, so the cast makes them readable.
std::ostream& operator<<(std::ostream& o, const ToolbarTest::Heard& h) {
    return o << (int)h.code << " " << h.spec << " " << h.extra;
}

TEST_F(ToolbarTest, ButtonsTakeTheirTextsAndPicturesAndAutosizeByTheRule) {
    Standard(TBSTYLE_FLAT | CCS_NODIVIDER);
    EXPECT_EQ(6, SendMessageW(bar, TB_BUTTONCOUNT, 0, 0));
    WCHAR text[16] = {};
    EXPECT_EQ(4, SendMessageW(bar, TB_GETBUTTONTEXTW, 12, (LPARAM)text));
    EXPECT_EQ(std::u16string(u"Open"), text);
    // The ampersand counts as a character of the text, though the widths below leave it out: "&Go"
    // is measured as 16, not 24.
    EXPECT_EQ(3, SendMessageW(bar, TB_GETBUTTONTEXTW, 14, (LPARAM)text));
    // Height: max(16, 16) + 7. Widths: picture, 4, text, then 7; "Save" the widest
    // of the buttons not autosized; the separator 8.
    const RECT want[] = {{0, 0, 51, 23},    {51, 0, 118, 23},  {118, 0, 157, 23},
                         {157, 0, 216, 23}, {216, 0, 224, 23}, {224, 0, 267, 23}};
    // "One" is 16 + 4 + 24 + 7 = 51 wide, "Three" 67, "Open" without a picture 32 + 7 = 39, "Save"
    // 59 and "&Go" 43. Each button starts where the one before it ends, which gives 51, 118, 157,
    // 216, 224 and 267.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(want[i], Rect(i)) << i;
    EXPECT_EQ(MAKELONG(59, 23), SendMessageW(bar, TB_GETBUTTONSIZE, 0, 0));
    // A set size gives every button its height and the others their width.
    SendMessageW(bar, TB_SETBUTTONSIZE, 0, MAKELONG(40, 30));
    // An autosized button keeps its own 51 and takes just the height; "Save" goes from 59 to 40
    // wide, so it ends at 157 + 40 = 197.
    EXPECT_EQ((RECT{0, 0, 51, 30}), Rect(0));
    EXPECT_EQ((RECT{157, 0, 197, 30}), Rect(3));
    // Zero for both gives the computed sizes back: the next rectangle is 23 high again.
    SendMessageW(bar, TB_SETBUTTONSIZE, 0, 0);
    // Without a bitmap size the pictures take no room.
    SendMessageW(bar, TB_SETBITMAPSIZE, 0, 0);
    // "One" is now 24 + 7 = 31 wide, and the height comes from the text line alone.
    EXPECT_EQ((RECT{0, 0, 31, 16 + 7}), Rect(0));
    // With the divider the row starts 2 lower.
    SetWindowLongW(bar, GWL_STYLE, GetWindowLongW(bar, GWL_STYLE) & ~CCS_NODIVIDER);
    EXPECT_EQ((RECT{0, 2, 31, 25}), Rect(0));
    // Hidden buttons take no room and have no rectangle.
    SendMessageW(bar, TB_HIDEBUTTON, 10, TRUE);
    RECT r{};
    // Sent directly because Rect() would report the expected refusal as a failure.
    EXPECT_FALSE(SendMessageW(bar, TB_GETITEMRECT, 0, (LPARAM)&r));
    EXPECT_EQ(0, Rect(1).left);
    // Without CCS_NORESIZE the toolbar takes its parent's width and its row's height.
    DestroyWindow(bar);
    bar = Make(TOOLBARCLASSNAMEW, WS_VISIBLE | TBSTYLE_FLAT, 10, 10, 50, 50, 20);
    RECT wr;
    GetWindowRect(bar, &wr);
    RECT pc;
    GetClientRect(top, &pc);
    EXPECT_EQ(pc.right, wr.right - wr.left);
    // 2 for the divider, 15 for the default picture height, as this new bar was given neither a
    // bitmap size nor an image list, and 7 around it.
    EXPECT_EQ(2 + 15 + 7, wr.bottom - wr.top);
}

TEST_F(ToolbarTest, HitTestingPressingAndStates) {
    Standard(TBSTYLE_FLAT | CCS_NODIVIDER);
    EXPECT_EQ(0, HitAt(3, 3));
    // Left and top edges belong to a button, right and bottom ones don't: 51 is the first column
    // of "Three" and 22 the last row of a height of 23.
    EXPECT_EQ(1, HitAt(51, 22));
    EXPECT_EQ(-1 - 4, HitAt(220, 3)); // the separator
    // 270 is past the last button, which ends at 267, and 30 is below the row. Both count as
    // outside, with 6 buttons in the bar.
    EXPECT_EQ(-1 - 6, HitAt(270, 3));
    EXPECT_EQ(-1 - 6, HitAt(3, 30));
    EXPECT_EQ(TBSTATE_ENABLED, SendMessageW(bar, TB_GETSTATE, 11, 0));
    EXPECT_TRUE(SendMessageW(bar, TB_PRESSBUTTON, 11, TRUE));
    EXPECT_EQ(TBSTATE_ENABLED | TBSTATE_PRESSED, SendMessageW(bar, TB_GETSTATE, 11, 0));
    EXPECT_NE(0, SendMessageW(bar, TB_ISBUTTONPRESSED, 11, 0));
    EXPECT_TRUE(SendMessageW(bar, TB_PRESSBUTTON, 11, FALSE));
    EXPECT_EQ(0, SendMessageW(bar, TB_ISBUTTONPRESSED, 11, 0));
    // An unknown command id is refused: -1 for a question about its state, FALSE for a change.
    EXPECT_EQ(-1, SendMessageW(bar, TB_GETSTATE, 999, 0));
    EXPECT_FALSE(SendMessageW(bar, TB_PRESSBUTTON, 999, TRUE));
    EXPECT_EQ(2, SendMessageW(bar, TB_COMMANDTOINDEX, 12, 0));
    // A click: pressed while held, then told.
    Press(bar, 60, 5);
    EXPECT_EQ(TBSTATE_ENABLED | TBSTATE_PRESSED, SendMessageW(bar, TB_GETSTATE, 11, 0));
    Release(bar, 60, 5);
    EXPECT_EQ(TBSTATE_ENABLED, SendMessageW(bar, TB_GETSTATE, 11, 0));
    const std::vector<Heard> click{{NM_CLICK, 11, 0}, {WM_COMMAND, 11, BN_CLICKED}};
    std::vector<Heard> told;
    // Pressing and releasing also move the mouse, so hot changes may be in the list; only the
    // click and the command are compared, in their order.
    for (const Heard& h : heard)
        if (h.code == NM_CLICK || h.code == WM_COMMAND) told.push_back(h);
    EXPECT_EQ(click, told);
    // Released elsewhere: nothing; disabled: nothing.
    heard.clear();
    Press(bar, 60, 5);
    Release(bar, 5, 5);
    SendMessageW(bar, TB_ENABLEBUTTON, 10, FALSE);
    // Sets the next click well apart in time, so that it can't join the press before it as a
    // double click.
    xeport::ClockAdvance(1000);
    Click(bar, 5, 5);
    for (const Heard& h : heard) EXPECT_NE((UINT)WM_COMMAND, h.code);
    // Check buttons turn over; a check group keeps one checked.
    SendMessageW(bar, TB_DELETEBUTTON, 5, 0);
    // The higher index was deleted first, so 4 still names the separator. Four buttons stay, and
    // the new ones get the indexes 4 to 6.
    SendMessageW(bar, TB_DELETEBUTTON, 4, 0);
    EXPECT_EQ(4, SendMessageW(bar, TB_BUTTONCOUNT, 0, 0));
    Add({{0, 30, TBSTATE_ENABLED, BTNS_CHECK, {}, 0, -1},
         {0, 31, TBSTATE_ENABLED, BTNS_CHECKGROUP, {}, 0, -1},
         {0, 32, TBSTATE_ENABLED | TBSTATE_CHECKED, BTNS_CHECKGROUP, {}, 0, -1}});
    const RECT c0 = Rect(4), c1 = Rect(5);
    Click(bar, c0.left + 2, 5);
    EXPECT_NE(0, SendMessageW(bar, TB_ISBUTTONCHECKED, 30, 0));
    Click(bar, c0.left + 2, 5);
    EXPECT_EQ(0, SendMessageW(bar, TB_ISBUTTONCHECKED, 30, 0));
    Click(bar, c1.left + 2, 5);
    EXPECT_NE(0, SendMessageW(bar, TB_ISBUTTONCHECKED, 31, 0));
    // Nobody clicked 32: checking 31 unchecked it, because neighbouring group buttons form one
    // group.
    EXPECT_EQ(0, SendMessageW(bar, TB_ISBUTTONCHECKED, 32, 0));
}

TEST_F(ToolbarTest, TheMouseMakesButtonsHotAndLeavingClearsIt) {
    Standard(TBSTYLE_FLAT | CCS_NODIVIDER);
    // Returns the hot changes since the last call and empties the whole list, so each check sees
    // only what its own step caused.
    auto hotChanges = [&] {
        std::vector<Heard> out;
        for (const Heard& h : heard)
            if (h.code == TBN_HOTITEMCHANGE) out.push_back(h);
        heard.clear();
        return out;
    };
    MoveTo(bar, 60, 5);
    // 60 lies in "Three", which covers 51 to 117. No button was hot before, hence the entering
    // flag.
    EXPECT_EQ(1, SendMessageW(bar, TB_GETHOTITEM, 0, 0));
    EXPECT_EQ((std::vector<Heard>{{TBN_HOTITEMCHANGE, 11, HICF_MOUSE | HICF_ENTERING}}),
              hotChanges());
    MoveTo(bar, 5, 5);
    EXPECT_EQ(0, SendMessageW(bar, TB_GETHOTITEM, 0, 0));
    MoveTo(bar, 220, 5); // a separator is never hot
    EXPECT_EQ(-1, SendMessageW(bar, TB_GETHOTITEM, 0, 0));
    vetoHot = true;
    MoveTo(bar, 60, 5);
    EXPECT_EQ(-1, SendMessageW(bar, TB_GETHOTITEM, 0, 0));
    vetoHot = false;
    // The refusal is not remembered: another move over the same button asks again, and this time
    // it is granted.
    MoveTo(bar, 61, 5);
    EXPECT_EQ(1, SendMessageW(bar, TB_GETHOTITEM, 0, 0));
    hotChanges();
    MoveTo(top, 5, 150); // off the toolbar
    EXPECT_EQ(-1, SendMessageW(bar, TB_GETHOTITEM, 0, 0));
    EXPECT_EQ((std::vector<Heard>{{TBN_HOTITEMCHANGE, 0, HICF_MOUSE | HICF_LEAVING}}),
              hotChanges());
    // The message returns the index that was hot before, so -1 here and 3 on the next call.
    EXPECT_EQ(-1, SendMessageW(bar, TB_SETHOTITEM, 3, 0));
    EXPECT_EQ(3, SendMessageW(bar, TB_GETHOTITEM, 0, 0));
    EXPECT_EQ(3, SendMessageW(bar, TB_SETHOTITEM, 4, 0)); // a separator: none
    EXPECT_EQ(-1, SendMessageW(bar, TB_GETHOTITEM, 0, 0));
    // Without TBSTYLE_FLAT the mouse makes nothing hot.
    DestroyWindow(bar);
    Standard(CCS_NODIVIDER);
    MoveTo(bar, 60, 5);
    EXPECT_EQ(-1, SendMessageW(bar, TB_GETHOTITEM, 0, 0));
}

// The test's own drawing of a list-style button: edges, picture, text.
void DrawButton(HDC dc, RECT r, int edge, bool picture, COLORREF colour, const char16_t* text,
                int shift) {
    // r is a copy, and without BF_ADJUST DrawEdge does not shrink it, so the content is centred in
    // the full button.
    if (edge) DrawEdge(dc, &r, (UINT)edge, BF_RECT);
    // For "ab" with a picture the content is 16 + 4 + 16 = 36; in a button of 43 it starts (43 -
    // 36) / 2 = 3 from the left.
    const int content = (picture ? 16 + 4 : 0) + 8 * (int)std::char_traits<char16_t>::length(text);
    const int left = r.left + (r.right - r.left - content) / 2;
    if (picture) {
        RECT p{left + shift, r.top + 3 + shift, left + 16 + shift, r.top + 19 + shift};
        HBRUSH b = CreateSolidBrush(colour);
        FillRect(dc, &p, b);
        DeleteObject(b);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT t{left + (picture ? 20 : 0) + shift, r.top + shift, r.right - 3 + shift, r.bottom + shift};
    DrawTextW(dc, text, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}

TEST_F(ToolbarTest, CustomDrawingAsksBeforeThePaintThenEachButtonAndNoEdgesLeavesThemOut) {
    const int w = 120, h = 23;
    Bar(TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NODIVIDER, 0, w, h);
    SendMessageW(bar, TB_ADDSTRINGW, 0, (LPARAM)u"ab\0cd\0");
    SendMessageW(bar, TB_SETIMAGELIST, 0, (LPARAM)Pictures({RGB(200, 0, 0)}));
    Add({{0, 7, TBSTATE_ENABLED | TBSTATE_PRESSED, BTNS_AUTOSIZE, {}, 0, 0},
         {0, 0, 0, BTNS_SEP, {}, 0, -1},
         {I_IMAGENONE, 8, TBSTATE_ENABLED | TBSTATE_CHECKED, BTNS_AUTOSIZE, {}, 0, 1}});
    // By index, unlike the drawing stages, which name the button by its id: index 2 is the button
    // with id 8.
    SendMessageW(bar, TB_SETHOTITEM, 2, 0);
    // "ab": 16 + 4 + 16 + 7 = 43 wide; the separator 8; "cd": 16 + 7 = 23.
    prepaintAnswer = CDRF_NOTIFYITEMDRAW;
    heard.clear();
    InvalidateRect(bar, nullptr, TRUE);
    const auto edged = Pixels(bar);
    // The separator gets no stage of its own. A pressed button is told as selected, and the hot
    // and checked bits arrive together.
    EXPECT_EQ((std::vector<Heard>{{CDDS_PREPAINT, 0, 0},
                                  {CDDS_ITEMPREPAINT, 7, CDIS_SELECTED},
                                  {CDDS_ITEMPREPAINT, 8, CDIS_HOT | CDIS_CHECKED}}),
              heard);
    const COLORREF face = GetSysColor(COLOR_3DFACE);
    auto drawn = [&](bool edges) {
        return ctltest::Drawn(w, h, [&](HDC dc) {
            RECT all{0, 0, w, h};
            HBRUSH b = CreateSolidBrush(face);
            FillRect(dc, &all, b);
            DeleteObject(b);
            // The separator's line is a 2-pixel etched edge 3 pixels into its width of 8.
            RECT sep{43 + 3, 0, 43 + 5, h};
            DrawEdge(dc, &sep, EDGE_ETCHED, BF_LEFT);
            DrawButton(dc, RECT{0, 0, 43, h}, edges ? BDR_SUNKENOUTER : 0, true, RGB(200, 0, 0),
                       u"ab", 1);
            // Pressed and checked buttons both shift their content by 1. The shift stays when the
            // edges are left out, so only the edge changes between the two pictures.
            DrawButton(dc, RECT{51, 0, 74, h}, edges ? BDR_SUNKENOUTER : 0, false, 0, u"cd", 1);
        });
    };
    EXPECT_EQ("", ctltest::Difference(edged, drawn(true), w));
    itemAnswer = TBCDRF_NOEDGES;
    InvalidateRect(bar, nullptr, TRUE);
    EXPECT_EQ("", ctltest::Difference(Pixels(bar), drawn(false), w));
    // Skipped by the parent: nothing of the buttons is drawn.
    itemAnswer = CDRF_SKIPDEFAULT;
    InvalidateRect(bar, nullptr, TRUE);
    // The separator is still expected, because it is never asked about and so can't be skipped.
    const auto skipped = ctltest::Drawn(w, h, [&](HDC dc) {
        RECT all{0, 0, w, h};
        HBRUSH b = CreateSolidBrush(face);
        FillRect(dc, &all, b);
        DeleteObject(b);
        RECT sep{46, 0, 48, h};
        DrawEdge(dc, &sep, EDGE_ETCHED, BF_LEFT);
    });
    EXPECT_EQ("", ctltest::Difference(Pixels(bar), skipped, w));
}

TEST_F(ToolbarTest, ATransparentToolbarDrawsNoBackgroundOfItsOwn) {
    const int w = 80, h = 23;
    // The parent paints its whole area, the toolbar's included.
    uitest::SetHandler(top, [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM, LRESULT* r) {
        // This handler takes the place of the fixture's, so nothing is recorded in this test. The
        // message brings the device context in wParam, and a non-zero answer says that the
        // background is done.
        if (msg != WM_ERASEBKGND) return false;
        RECT c;
        GetClientRect(hwnd, &c);
        HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
        FillRect((HDC)wParam, &c, b);
        DeleteObject(b);
        *r = 1;
        return true;
    });
    const struct {
        DWORD exStyle;
        COLORREF under;
    } cases[] = {{0, GetSysColor(COLOR_3DFACE)}, {WS_EX_TRANSPARENT, RGB(0, 0, 255)}};
    for (const auto& c : cases) {
        Bar(TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NODIVIDER, c.exStyle, w, h);
        SendMessageW(bar, TB_ADDSTRINGW, 0, (LPARAM)u"ab\0");
        Add({{I_IMAGENONE, 1, TBSTATE_ENABLED, BTNS_AUTOSIZE, {}, 0, 0}});
        SendMessageW(bar, TB_SETBITMAPSIZE, 0, 0);
        // The parent is invalidated, not just the bar, so that its blue is painted again beneath
        // the transparent bar.
        InvalidateRect(top, nullptr, TRUE);
        const auto want = ctltest::Drawn(w, h, [&](HDC dc) {
            RECT all{0, 0, w, h};
            HBRUSH b = CreateSolidBrush(c.under);
            FillRect(dc, &all, b);
            DeleteObject(b);
            DrawButton(dc, RECT{0, 0, 23, h}, 0, false, 0, u"ab", 0);
        });
        EXPECT_EQ("", ctltest::Difference(Pixels(bar), want, w)) << c.exStyle;
        DestroyWindow(bar);
        // The window is gone already; null keeps TearDown from destroying it a second time.
        bar = nullptr;
    }
}

} // namespace
