/*
 * Checks the tab control: its items, the layout of its buttons, selection by mouse, key and
 * message, the scrolling of a row that is too long, and painting. The fixture puts a handler on
 * the parent window that notes the notifications of the current tab control, each with the
 * selection at that moment, and can refuse a change. Tab makes that control, fills it and empties
 * the notes, so a test starts with a clean record. Layout and painting run through tables of
 * cases, with expected rectangles or a picture drawn by GDI calls.
 */
#include "ctl_test_util.h"

#include <cstring>

#include <xeport/commctrl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>

using ctltest::ControlTest;

namespace {

// With the fixed font (8 × 16) and the standard padding (6, 3) a button is 12 longer
// than its text and 22 deep.
struct TabTest : ControlTest {
    // The selection tells on which side of a change a notification came: TCN_SELCHANGING still
    // sees the old one, TCN_SELCHANGE the new one.
    struct Heard {
        UINT code;
        int sel; // the selection when it came
        bool operator==(const Heard& o) const { return code == o.code && sel == o.sel; }
    };
    std::vector<Heard> heard;
    // While this is true the handler answers TCN_SELCHANGING with TRUE, which forbids the change.
    // It stays on until a test clears it.
    bool refuse = false;
    // The handler passes over notifications from other windows. Tab sets this only when Make has
    // returned, so what a new control sends while it is being created is not noted.
    HWND tab = nullptr;
    // The fixture owns this list, not the control. Whoever frees it early must set it to null, or
    // TearDown would free it a second time.
    HIMAGELIST pictures = nullptr;

    void TearDown() override {
        if (pictures) ImageList_Destroy(pictures);
        ControlTest::TearDown();
    }
    // Pictures 16 wide and 20 high; the first button shows picture 0.
    void GivePictures(HWND t) {
        pictures = ImageList_Create(16, 20, ILC_COLORDDB | ILC_MASK, 1, 1);
        // Setting the count makes picture 0 exist without a bitmap being added; the layout needs
        // only its size. The list replaces whatever pictures held, so an earlier one has to be
        // freed before.
        ImageList_SetImageCount(pictures, 1);
        SendMessageW(t, TCM_SETIMAGELIST, 0, (LPARAM)pictures);
        TCITEMW item{};
        item.mask = TCIF_IMAGE;
        item.iImage = 0;
        SendMessageW(t, TCM_SETITEMW, 0, (LPARAM)&item);
    }

    void SetUp() override {
        ControlTest::SetUp();
        uitest::SetHandler(top, [this](HWND, UINT msg, WPARAM, LPARAM l, LRESULT* r) {
            if (msg != WM_NOTIFY) return false;
            const auto* nm = (const NMHDR*)l;
            if (nm->hwndFrom != tab) return false;
            // The control is asked from inside its own notification, so the answer is the
            // selection in force at that moment and not the one after the whole click or key.
            heard.push_back({nm->code, (int)SendMessageW(tab, TCM_GETCURSEL, 0, 0)});
            if (nm->code == TCN_KEYDOWN) {
                // VK_RIGHT is the only key these tests tap on a tab control; a test with another
                // key has to change this check.
                EXPECT_EQ(VK_RIGHT, ((const NMTCKEYDOWN*)l)->wVKey);
            }
            *r = nm->code == TCN_SELCHANGING && refuse;
            return true;
        });
    }
    HWND Tab(DWORD style, int w, int h, std::initializer_list<const char16_t*> texts = {u"One", u"Two", u"Three"}) {
        tab = Make(WC_TABCONTROLW, style | WS_VISIBLE, 10, 10, w, h, 9);
        int i = 0;
        for (const char16_t* t : texts) Insert(tab, i++, t);
        // Whatever was sent while the buttons went in is dropped, so the lists compared later
        // begin with the test's own steps.
        heard.clear();
        return tab;
    }
    // The result is the index the button really got, which can differ from the one asked for, or
    // -1 when it was refused. The text is only read here, which is what makes the const_cast
    // acceptable.
    static int Insert(HWND t, int at, const char16_t* text, LPARAM param = 0) {
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = const_cast<LPWSTR>(text);
        item.lParam = param;
        return (int)SendMessageW(t, TCM_INSERTITEMW, (WPARAM)at, (LPARAM)&item);
    }
    static RECT ItemRect(HWND t, int i) {
        RECT r{-1, -1, -1, -1};
        EXPECT_TRUE(SendMessageW(t, TCM_GETITEMRECT, (WPARAM)i, (LPARAM)&r));
        return r;
    }
    static std::vector<RECT> Rects(HWND t) {
        std::vector<RECT> out;
        const int n = (int)SendMessageW(t, TCM_GETITEMCOUNT, 0, 0);
        for (int i = 0; i < n; ++i) out.push_back(ItemRect(t, i));
        return out;
    }
    static int Sel(HWND t) { return (int)SendMessageW(t, TCM_GETCURSEL, 0, 0); }
};

// GoogleTest uses this to print a failed comparison. The codes are negative numbers kept in a
// UINT, so the cast shows them as such and not as huge values.
std::ostream& operator<<(std::ostream& o, const TabTest::Heard& h) {
    return o << (int)h.code << " at " << h.sel;
}

TEST_F(TabTest, ItemsKeepTheirTextImageStateAndData) {
    HWND t = Tab(0, 200, 100, {});
    EXPECT_EQ(-1, Sel(t));
    EXPECT_EQ(0, Insert(t, 0, u"First", 11));
    EXPECT_EQ(0, Sel(t)); // the first button is selected
    EXPECT_EQ(1, Insert(t, 99, u"Last", 33)); // past the end: appended
    EXPECT_EQ(1, Insert(t, 1, u"Middle", 22));
    EXPECT_EQ(-1, Insert(t, -1, u"Never"));
    EXPECT_EQ(3, SendMessageW(t, TCM_GETITEMCOUNT, 0, 0));
    EXPECT_EQ(0, Insert(t, 0, u"Zero", 0)); // before the selection: it moves along
    EXPECT_EQ(1, Sel(t));

    WCHAR text[5] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM | TCIF_IMAGE | TCIF_STATE;
    item.pszText = text;
    item.cchTextMax = 5;
    item.dwStateMask = TCIS_HIGHLIGHTED;
    // The order is now Zero, First, Middle, Last, so index 2 is Middle with its 22 and index 4 is
    // past the end. The 5 characters of room include the closing null, which leaves four letters.
    ASSERT_TRUE(SendMessageW(t, TCM_GETITEMW, 2, (LPARAM)&item));
    EXPECT_EQ(std::u16string(u"Midd"), text); // cut to the room given
    EXPECT_EQ(22, item.lParam);
    // A button inserted without TCIF_IMAGE has -1, since 0 would mean the first picture.
    EXPECT_EQ(-1, item.iImage);
    EXPECT_EQ(0u, item.dwState);
    EXPECT_FALSE(SendMessageW(t, TCM_GETITEMW, 4, (LPARAM)&item));

    // Only the parts the mask names change.
    TCITEMW change{};
    change.mask = TCIF_IMAGE | TCIF_STATE;
    change.iImage = 3;
    change.dwState = TCIS_HIGHLIGHTED;
    change.dwStateMask = TCIS_HIGHLIGHTED;
    ASSERT_TRUE(SendMessageW(t, TCM_SETITEMW, 2, (LPARAM)&change));
    EXPECT_TRUE(SendMessageW(t, TCM_HIGHLIGHTITEM, 3, MAKELPARAM(TRUE, 0)));
    ASSERT_TRUE(SendMessageW(t, TCM_GETITEMW, 2, (LPARAM)&item));
    EXPECT_EQ(std::u16string(u"Midd"), text);
    EXPECT_EQ(3, item.iImage);
    EXPECT_EQ((DWORD)TCIS_HIGHLIGHTED, item.dwState);
    // The structure that made the change held 0 here but did not name TCIF_PARAM, so the 22 had to
    // survive.
    EXPECT_EQ(22, item.lParam);
    // Removing an image moves the higher ones down and forgets its own.
    SendMessageW(t, TCM_REMOVEIMAGE, 3, 0);
    ASSERT_TRUE(SendMessageW(t, TCM_GETITEMW, 2, (LPARAM)&item));
    EXPECT_EQ(-1, item.iImage);

    // Deleting: the selection follows, and is lost with its button.
    EXPECT_FALSE(SendMessageW(t, TCM_DELETEITEM, 4, 0));
    // Without Zero, First moves from 1 to 0 and the selection goes with it. The next deletion
    // takes First itself, so nothing is selected, and Middle and Last remain.
    EXPECT_TRUE(SendMessageW(t, TCM_DELETEITEM, 0, 0));
    EXPECT_EQ(0, Sel(t));
    EXPECT_TRUE(SendMessageW(t, TCM_DELETEITEM, 0, 0));
    EXPECT_EQ(-1, Sel(t));
    EXPECT_EQ(2, SendMessageW(t, TCM_GETITEMCOUNT, 0, 0));
    EXPECT_TRUE(SendMessageW(t, TCM_DELETEALLITEMS, 0, 0));
    EXPECT_EQ(0, SendMessageW(t, TCM_GETITEMCOUNT, 0, 0));

    // More application bytes per item, set while the control is empty.
    struct Big {
        TCITEMW item;
        // These bytes must stand directly behind item, whose last field is lParam: the application
        // bytes start at lParam and run on into this array. Seven letters and their null fill the
        // 8.
        unsigned char more[8];
    };
    // The size counts all application bytes, lParam among them, so 8 more means sizeof(LPARAM) +
    // 8.
    EXPECT_TRUE(SendMessageW(t, TCM_SETITEMEXTRA, sizeof(LPARAM) + 8, 0));
    Big in{};
    in.item.mask = TCIF_PARAM;
    in.item.lParam = 77;
    std::memcpy(in.more, "abcdefg", 8);
    EXPECT_EQ(0, SendMessageW(t, TCM_INSERTITEMW, 0, (LPARAM)&in.item));
    EXPECT_FALSE(SendMessageW(t, TCM_SETITEMEXTRA, 4, 0)); // not once it has items
    Big out{};
    out.item.mask = TCIF_PARAM;
    // TCIF_PARAM alone brings back lParam and the bytes behind it, so the buffer must be as large
    // as Big; a bare TCITEMW would be written past its end.
    ASSERT_TRUE(SendMessageW(t, TCM_GETITEMW, 0, (LPARAM)&out.item));
    EXPECT_EQ(77, out.item.lParam);
    EXPECT_STREQ("abcdefg", (const char*)out.more);

    // The extended style takes the bits of the mask (all with none).
    EXPECT_EQ(0, SendMessageW(t, TCM_SETEXTENDEDSTYLE, 0, TCS_EX_FLATSEPARATORS | TCS_EX_REGISTERDROP));
    // The answer is the style before the call, here both bits. The mask names only
    // TCS_EX_REGISTERDROP and the new value has no bits, so that one is cleared and the other
    // stays.
    EXPECT_EQ(TCS_EX_FLATSEPARATORS | TCS_EX_REGISTERDROP,
              SendMessageW(t, TCM_SETEXTENDEDSTYLE, TCS_EX_REGISTERDROP, 0));
    EXPECT_EQ(TCS_EX_FLATSEPARATORS, SendMessageW(t, TCM_GETEXTENDEDSTYLE, 0, 0));
}

TEST_F(TabTest, LaysOutButtonsByTheRule) {
    const struct {
        const char* what;
        DWORD style;
        int w, h;
        // Runs once the three buttons are in and before anything is measured; null where the style
        // alone makes the case.
        std::function<void(HWND)> setup;
        // In the plain top case One is 3 × 8 + 12 = 36 long and runs from 2 to 38, Two ends at 38
        // + 36 = 74, and Three with 5 × 8 + 12 = 52 at 126. In a vertical strip the same lengths
        // run downwards.
        std::vector<RECT> rects;
        // One row ends at 2 + 22 = 24 and the area begins 2 further, at 26; on the other sides it
        // keeps 2 from the edge. A second row adds 22, which gives 48.
        RECT display; // of the client rectangle
        // In 100 pixels a row has 96 to use. One and Two take 72, so Three no longer fits and
        // starts a second row. Stretching shares the free 24 among the first two, 12 each, so they
        // become 48 long, and Three alone gets all 96. TCS_RAGGEDRIGHT leaves the lengths as they
        // were.
        int rows;
    } cases[] = {
        {"top", 0, 200, 150, nullptr, {{2, 2, 38, 24}, {38, 2, 74, 24}, {74, 2, 126, 24}}, {2, 26, 198, 148}, 1},
        {"bottom", TCS_BOTTOM, 200, 150, nullptr,
         {{2, 126, 38, 148}, {38, 126, 74, 148}, {74, 126, 126, 148}}, {2, 2, 198, 124}, 1},
        {"left", TCS_VERTICAL, 200, 150, nullptr,
         {{2, 2, 24, 38}, {2, 38, 24, 74}, {2, 74, 24, 126}}, {26, 2, 198, 148}, 1},
        {"right", TCS_VERTICAL | TCS_RIGHT, 200, 150, nullptr,
         {{176, 2, 198, 38}, {176, 38, 198, 74}, {176, 74, 198, 126}}, {2, 2, 174, 148}, 1},
        {"padding", 0, 200, 150, [](HWND t) { SendMessageW(t, TCM_SETPADDING, 0, MAKELPARAM(10, 5)); },
         {{2, 2, 46, 28}, {46, 2, 90, 28}, {90, 2, 150, 28}}, {2, 30, 198, 148}, 1},
        {"minimum width", 0, 200, 150, [](HWND t) { SendMessageW(t, TCM_SETMINTABWIDTH, 0, 50); },
         {{2, 2, 52, 24}, {52, 2, 102, 24}, {102, 2, 154, 24}}, {2, 26, 198, 148}, 1},
        {"fixed size", TCS_FIXEDWIDTH, 200, 150,
         [](HWND t) { SendMessageW(t, TCM_SETITEMSIZE, 0, MAKELPARAM(50, 30)); },
         {{2, 2, 52, 32}, {52, 2, 102, 32}, {102, 2, 152, 32}}, {2, 34, 198, 148}, 1},
        {"fixed width, longest", TCS_FIXEDWIDTH, 200, 150, nullptr,
         {{2, 2, 54, 24}, {54, 2, 106, 24}, {106, 2, 158, 24}}, {2, 26, 198, 148}, 1},
        {"height only", 0, 200, 150, [](HWND t) { SendMessageW(t, TCM_SETITEMSIZE, 0, MAKELPARAM(50, 30)); },
         {{2, 2, 38, 32}, {38, 2, 74, 32}, {74, 2, 126, 32}}, {2, 34, 198, 148}, 1},
        // The picture and the padding lengthen its button; the pictures' height
        // deepens every button.
        {"pictures", 0, 200, 150, [this](HWND t) { GivePictures(t); },
         {{2, 2, 60, 28}, {60, 2, 96, 28}, {96, 2, 148, 28}}, {2, 30, 198, 148}, 1},
        {"buttons", TCS_BUTTONS, 200, 150, nullptr, {{2, 2, 38, 24}, {41, 2, 77, 24}, {80, 2, 132, 24}},
         {2, 26, 198, 148}, 1},
        // Two rows, each stretched to 2 pixels before the end; the selected row
        // stands next to the display area.
        {"two rows", TCS_MULTILINE, 100, 150, nullptr, {{2, 24, 50, 46}, {50, 24, 98, 46}, {2, 2, 98, 24}},
         {2, 48, 98, 148}, 2},
        {"two rows, the second selected", TCS_MULTILINE, 100, 150,
         [](HWND t) { SendMessageW(t, TCM_SETCURSEL, 2, 0); },
         {{2, 2, 50, 24}, {50, 2, 98, 24}, {2, 24, 98, 46}}, {2, 48, 98, 148}, 2},
        {"ragged rows", TCS_MULTILINE | TCS_RAGGEDRIGHT, 100, 150, nullptr,
         {{2, 24, 38, 46}, {38, 24, 74, 46}, {2, 2, 54, 24}}, {2, 48, 98, 148}, 2},
        {"left, in columns", TCS_VERTICAL, 200, 100, nullptr, {{24, 2, 46, 50}, {24, 50, 46, 98}, {2, 2, 24, 98}},
         {48, 2, 198, 98}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HWND t = Tab(c.style, c.w, c.h);
        if (c.setup) c.setup(t);
        EXPECT_EQ(c.rects, Rects(t));
        EXPECT_EQ(c.rows, SendMessageW(t, TCM_GETROWCOUNT, 0, 0));
        RECT r{0, 0, c.w, c.h};
        SendMessageW(t, TCM_ADJUSTRECT, FALSE, (LPARAM)&r);
        EXPECT_EQ(c.display, r);
        // TRUE goes the other way, from a display area to the control around it, so it has to give
        // back the rectangle that FALSE started from.
        SendMessageW(t, TCM_ADJUSTRECT, TRUE, (LPARAM)&r);
        EXPECT_EQ((RECT{0, 0, c.w, c.h}), r);
        DestroyWindow(t);
        // Freed only after the control that uses it is gone, and set to null at once, because
        // later cases and TearDown look at the same pointer.
        if (pictures) ImageList_Destroy(pictures);
        pictures = nullptr;
    }

    // Hit tests find the button under a point, on its picture or its label; the
    // strip's rest and the display area are nowhere.
    HWND t = Tab(0, 200, 150);
    GivePictures(t);
    // With its picture the first button is 36 + 16 + 6 = 58 long and runs from 2 to 60, so x = 70
    // is in the second. The last one ends at 148, just before the point at 150, and y = 60 is
    // below the strip.
    const struct {
        POINT pt;
        int item;
        UINT flags;
    } hits[] = {
        {{70, 10}, 1, TCHT_ONITEMLABEL},
        {{10, 10}, 0, TCHT_ONITEMICON},
        {{40, 10}, 0, TCHT_ONITEMLABEL},
        {{150, 10}, -1, TCHT_NOWHERE},
        {{10, 60}, -1, TCHT_NOWHERE},
    };
    for (const auto& h : hits) {
        TCHITTESTINFO info{h.pt, 0};
        EXPECT_EQ(h.item, SendMessageW(t, TCM_HITTEST, 0, (LPARAM)&info)) << h.pt.x << "," << h.pt.y;
        EXPECT_EQ(h.flags, info.flags);
    }
    // The old size is answered: no width set, and the depth.
    EXPECT_EQ(MAKELRESULT(0, 26), SendMessageW(t, TCM_SETITEMSIZE, 0, MAKELPARAM(40, 20)));
    // The answer is the minimum before the call: 0 while none was set, then 30. Sending -1 goes
    // back to the default.
    EXPECT_EQ(0, SendMessageW(t, TCM_SETMINTABWIDTH, 0, 30));
    EXPECT_EQ(30, SendMessageW(t, TCM_SETMINTABWIDTH, 0, -1));
}

TEST_F(TabTest, AChangeIsAskedThenToldAndARefusalKeepsTheSelection) {
    HWND t = Tab(0, 200, 100);
    SetFocus(top);
    // Two covers 38 to 74, so x = 50 hits it; the 80 used further down falls on Three.
    Click(t, 50, 10);
    EXPECT_EQ(1, Sel(t));
    EXPECT_EQ(heard, (std::vector<Heard>{{TCN_SELCHANGING, 0}, {TCN_SELCHANGE, 1}, {NM_CLICK, 1}}));
    EXPECT_EQ(top, GetFocus()); // no TCS_FOCUSONBUTTONDOWN
    heard.clear();
    Click(t, 50, 10); // the selected button again: nothing to ask
    EXPECT_EQ(heard, (std::vector<Heard>{{NM_CLICK, 1}}));
    heard.clear();
    refuse = true;
    Click(t, 80, 10);
    EXPECT_EQ(1, Sel(t));
    // After a refusal no TCN_SELCHANGE follows, but the click itself is still reported.
    EXPECT_EQ(heard, (std::vector<Heard>{{TCN_SELCHANGING, 1}, {NM_CLICK, 1}}));
    refuse = false;

    // Keys: told first, then the selection moves to the next button, not past the end.
    SetFocus(t);
    heard.clear();
    Tap(VK_RIGHT);
    EXPECT_EQ(2, Sel(t));
    EXPECT_EQ(heard, (std::vector<Heard>{{TCN_KEYDOWN, 1}, {TCN_SELCHANGING, 1}, {TCN_SELCHANGE, 2}}));
    heard.clear();
    Tap(VK_RIGHT);
    EXPECT_EQ(2, Sel(t));
    // On the last button the key is still told, but as there is nowhere to go the parent is not
    // asked about a change.
    EXPECT_EQ(heard, (std::vector<Heard>{{TCN_KEYDOWN, 2}}));

    // TCM_SETCURSEL neither asks nor tells; it answers the old selection, -1 for a
    // bad index, and -1 selects nothing.
    heard.clear();
    EXPECT_EQ(2, SendMessageW(t, TCM_SETCURSEL, 0, 0));
    EXPECT_EQ(-1, SendMessageW(t, TCM_SETCURSEL, 3, 0));
    EXPECT_EQ(0, Sel(t));
    EXPECT_EQ(0, SendMessageW(t, TCM_SETCURSEL, (WPARAM)-1, 0));
    EXPECT_EQ(-1, Sel(t));
    EXPECT_TRUE(heard.empty());
    // TCM_SETCURFOCUS selects as the user does.
    SendMessageW(t, TCM_SETCURFOCUS, 1, 0);
    EXPECT_EQ(1, Sel(t));
    // The old selection is -1 because the step before left nothing selected; the parent is asked
    // even then.
    EXPECT_EQ(heard, (std::vector<Heard>{{TCN_SELCHANGING, -1}, {TCN_SELCHANGE, 1}}));
    EXPECT_EQ(1, SendMessageW(t, TCM_GETCURFOCUS, 0, 0));

    // With TCS_FOCUSONBUTTONDOWN a press takes the focus, after the change.
    DestroyWindow(t);
    // Tab also points the handler at the new control and empties the notes, so nothing of the
    // destroyed one is left over.
    HWND f = Tab(TCS_FOCUSONBUTTONDOWN, 200, 100);
    SetFocus(top);
    Click(f, 50, 10);
    EXPECT_EQ(f, GetFocus());
    EXPECT_EQ(1, Sel(f));
    // A disabled control takes no clicks.
    EnableWindow(f, FALSE);
    heard.clear();
    Click(f, 80, 10);
    EXPECT_EQ(1, Sel(f));
    EXPECT_TRUE(heard.empty());
}

TEST_F(TabTest, AnOverflowingRowScrollsWithItsUpDown) {
    // Five buttons 44 long in 100 pixels: the arrows stand at the row's end.
    HWND t = Tab(0, 100, 60, {u"Tab0", u"Tab1", u"Tab2", u"Tab3", u"Tab4"});
    HWND ud = FindWindowExW(t, nullptr, UPDOWN_CLASSW, nullptr);
    ASSERT_NE(nullptr, ud);
    EXPECT_EQ(1, GetDlgCtrlID(ud));
    EXPECT_TRUE(GetWindowLongW(ud, GWL_STYLE) & UDS_HORZ);
    EXPECT_TRUE(IsWindowVisible(ud));
    RECT r;
    GetWindowRect(ud, &r);
    MapWindowPoints(nullptr, t, (LPPOINT)&r, 2);
    // The two arrows are 32 wide together and 16 high. They end at the control's right side, 100 -
    // 32 = 68, and at the lower edge of the buttons, 24 - 16 = 8.
    EXPECT_EQ((RECT{68, 8, 100, 24}), r);
    int lo = -1, hi = -1;
    SendMessageW(ud, UDM_GETRANGE32, (WPARAM)&lo, (LPARAM)&hi);
    EXPECT_EQ(0, lo);
    // Two buttons from the start would reach 2 + 2 × 44 = 90, beyond the arrows at 68, while one
    // ends at 46. So the row may scroll until Tab4 alone is left.
    EXPECT_EQ(4, hi); // from Tab4 on the rest fits before the arrows
    EXPECT_EQ((RECT{2, 2, 46, 24}), ItemRect(t, 0));

    // The right arrow scrolls one button away to the left of 0.
    Click(ud, 24, 8);
    EXPECT_EQ(1, SendMessageW(ud, UDM_GETPOS32, 0, 0));
    // The button scrolled away ends at 0, not at 2 where the next one starts, so nothing of it
    // shows in the margin.
    EXPECT_EQ((RECT{-44, 2, 0, 24}), ItemRect(t, 0));
    EXPECT_EQ((RECT{2, 2, 46, 24}), ItemRect(t, 1));
    TCHITTESTINFO info{{80, 12}, 0};
    // Tab2 now runs from 46 to 90, so the point lies in its rectangle, but from 68 on the arrows
    // cover it and no button may be found there.
    EXPECT_EQ(-1, SendMessageW(t, TCM_HITTEST, 0, (LPARAM)&info)); // the arrows' place
    EXPECT_TRUE(heard.empty()); // the arrows talk to the tab control only
    Click(ud, 8, 8);
    EXPECT_EQ((RECT{2, 2, 46, 24}), ItemRect(t, 0));

    // Selecting a button out of view scrolls to it.
    SendMessageW(t, TCM_SETCURSEL, 3, 0);
    EXPECT_EQ((RECT{2, 2, 46, 24}), ItemRect(t, 3));
    EXPECT_EQ(3, SendMessageW(ud, UDM_GETPOS32, 0, 0));
    SendMessageW(t, TCM_SETCURSEL, 0, 0);
    EXPECT_EQ((RECT{2, 2, 46, 24}), ItemRect(t, 0));

    // Once everything fits the arrows go and the row starts over.
    SendMessageW(t, TCM_SETCURSEL, 4, 0);
    // The row needs 2 + 5 × 44 = 222, which fits in 300. It was scrolled to the last button just
    // before, so finding Tab0 at 2 shows that the scrolling was undone.
    SetWindowPos(t, nullptr, 0, 0, 300, 60, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_FALSE(IsWindowVisible(ud));
    EXPECT_EQ((RECT{2, 2, 46, 24}), ItemRect(t, 0));
    // A multi-line control wraps instead.
    HWND m = Tab(TCS_MULTILINE, 100, 60, {u"Tab0", u"Tab1", u"Tab2", u"Tab3", u"Tab4"});
    EXPECT_EQ(nullptr, FindWindowExW(m, nullptr, UPDOWN_CLASSW, nullptr));
    // Two buttons of 44 fit in the 96 of a row and three do not, so five of them make 3 rows.
    EXPECT_EQ(3, SendMessageW(m, TCM_GETROWCOUNT, 0, 0));
}

TEST_F(TabTest, PaintsTheRuleRectangles) {
    const int w = 160, h = 60;
    // The first rectangle is the one painted, the second the one the text is centred in. They
    // differ only for a selected tab, which is painted 2 larger on each side than its place in the
    // layout.
    auto button = [](HDC dc, RECT b, RECT item, UINT sides, const char16_t* text) {
        FillRect(dc, &b, GetSysColorBrush(COLOR_3DFACE));
        DrawEdge(dc, &b, EDGE_RAISED, sides);
        DrawTextW(dc, text, -1, &item, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    };
    auto grow = [](RECT r) { return RECT{r.left - 2, r.top - 2, r.right + 2, r.bottom + 2}; };
    // This has to run before the buttons: it fills the whole background and sets the text mode and
    // colour they are drawn with. With TCS_BUTTONS there is no frame around the display area,
    // hence the null.
    auto start = [&](HDC dc, const RECT* frame) {
        RECT all{0, 0, w, h};
        FillRect(dc, &all, GetSysColorBrush(COLOR_3DFACE));
        if (frame) DrawEdge(dc, const_cast<RECT*>(frame), EDGE_RAISED, BF_RECT);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    };
    const RECT one{2, 2, 38, 24}, two{38, 2, 74, 24}, three{74, 2, 126, 24};
    // The side towards the display area gets no edge, so a tab opens into the frame below it.
    const UINT topSides = BF_LEFT | BF_TOP | BF_RIGHT;
    const std::function<void(HDC)> topTabs = [&](HDC dc) {
        const RECT frame{0, 24, w, h};
        start(dc, &frame);
        button(dc, one, one, topSides, u"One");
        button(dc, three, three, topSides, u"Three");
        // The selected tab must come last. Grown to {36, 0, 76, 26}, it covers 2 pixels of each
        // neighbour and the part of the frame's edge that starts at 24.
        button(dc, grow(two), two, topSides, u"Two");
    };
    const struct {
        const char* what;
        DWORD style;
        bool focus;
        std::function<void(HDC)> draw;
    } cases[] = {
        {"top, the second selected", 0, false, topTabs},
        {"focused", 0, true,
         [&](HDC dc) {
             topTabs(dc);
             const RECT g = grow(two);
             const RECT f{g.left + 3, g.top + 3, g.right - 3, g.bottom - 3};
             // The focus rectangle is {39, 3, 73, 23}, 3 inside the grown tab. DrawFocusRect
             // inverts what is already there, so everything else must be painted before it.
             DrawFocusRect(dc, &f);
         }},
        {"bottom", TCS_BOTTOM, false,
         [&](HDC dc) {
             const RECT frame{0, 0, w, h - 24};
             start(dc, &frame);
             const UINT sides = BF_LEFT | BF_BOTTOM | BF_RIGHT;
             // Moves a top tab into the strip at the bottom: with h = 60 it runs from 36 to 58,
             // and the frame ends at 36.
             auto down = [&](RECT r) { return RECT{r.left, h - 24, r.right, h - 2}; };
             button(dc, down(one), down(one), sides, u"One");
             button(dc, down(three), down(three), sides, u"Three");
             button(dc, grow(down(two)), down(two), sides, u"Two");
         }},
        {"buttons", TCS_BUTTONS, false,
         [&](HDC dc) {
             start(dc, nullptr);
             const RECT b1{2, 2, 38, 24}, b2{41, 2, 77, 24}, b3{80, 2, 132, 24};
             button(dc, b1, b1, BF_RECT, u"One");
             button(dc, b3, b3, BF_RECT, u"Three");
             FillRect(dc, &b2, GetSysColorBrush(COLOR_3DFACE));
             // A selected button in this style keeps its size and is sunken, so it is drawn here
             // without the helper, which only knows the raised edge.
             DrawEdge(dc, const_cast<RECT*>(&b2), EDGE_SUNKEN, BF_RECT);
             DrawTextW(dc, u"Two", -1, const_cast<RECT*>(&b2),
                       DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HWND t = Tab(c.style, w, h);
        SendMessageW(t, TCM_SETCURSEL, 1, 0);
        if (c.focus) SetFocus(t);
        EXPECT_EQ("", ctltest::Difference(Pixels(t), ctltest::Drawn(w, h, c.draw), w));
        DestroyWindow(t);
    }

    // A vertical strip turns its text: read upwards on the left, centred by its
    // unturned extent (24 × 16 for "One" in a 22 × 36 button).
    const int vw = 80, vh = 120;
    HWND v = Tab(TCS_VERTICAL, vw, vh, {u"One"});
    const auto want = ctltest::Drawn(vw, vh, [&](HDC dc) {
        // The button's place is {2, 2, 24, 38}; as the selected one it grows by 2 to {0, 0, 26,
        // 40}. It hides part of the frame's left edge, so it is painted after the frame and
        // without a right edge.
        RECT all{0, 0, vw, vh}, frame{24, 0, vw, vh}, b{0, 0, 26, 40};
        FillRect(dc, &all, GetSysColorBrush(COLOR_3DFACE));
        DrawEdge(dc, &frame, EDGE_RAISED, BF_RECT);
        FillRect(dc, &b, GetSysColorBrush(COLOR_3DFACE));
        DrawEdge(dc, &b, EDGE_RAISED, BF_LEFT | BF_TOP | BF_BOTTOM);
        LOGFONTW lf{};
        GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof lf, &lf);
        // The angle is in tenths of a degree, so 900 is a quarter turn anticlockwise and the text
        // runs upwards.
        lf.lfEscapement = lf.lfOrientation = 900;
        HFONT turned = CreateFontIndirectW(&lf);
        HGDIOBJ old = SelectObject(dc, turned);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        // The text starts at its lower end: x is 2 + 3 = 5 and y is 2 + 30 = 32. It is 24 long and
        // ends at 8, which leaves 6 free at both ends of the button, 2 to 8 and 32 to 38.
        TextOutW(dc, 2 + (22 - 16) / 2, 2 + (36 + 24) / 2, u"One", 3);
        // The old font goes back first, because a font must not be deleted while it is selected
        // into a device context.
        SelectObject(dc, old);
        DeleteObject(turned);
    });
    EXPECT_EQ("", ctltest::Difference(Pixels(v), want, vw));
}

TEST_F(TabTest, OwnerDrawnButtonsAreTheParents) {
    std::vector<DRAWITEMSTRUCT> draws;
    HWND t = Tab(TCS_OWNERDRAWFIXED, 160, 60, {});
    Insert(t, 0, u"One", 100);
    Insert(t, 1, u"Two", 200);
    // The selected button is painted after the others. As it is also the last one here, the draw
    // requests come in the order of the items, and the table below relies on that.
    SendMessageW(t, TCM_SETCURSEL, 1, 0);
    uitest::SetHandler(top, [&](HWND, UINT msg, WPARAM, LPARAM l, LRESULT* r) {
        if (msg != WM_DRAWITEM) return false;
        draws.push_back(*(const DRAWITEMSTRUCT*)l);
        *r = TRUE;
        return true;
    });
    SetFocus(t);
    Pixels(t);
    // Stops the test unless there are exactly two requests, since the loop indexes both.
    ASSERT_EQ(2u, draws.size());
    const struct {
        UINT id;
        UINT state;
        RECT rect;
        ULONG_PTR data;
    } want[] = {
        {0, 0, {4, 4, 36, 22}, 100},                          // {2, 2, 38, 24} inside its edges
        {1, ODS_SELECTED | ODS_FOCUS, {38, 2, 74, 24}, 200}, // grown {36, 0, 76, 26}, inset
    };
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((UINT)ODT_TAB, draws[i].CtlType);
        // The 9 is the id that Tab gives the control.
        EXPECT_EQ(9u, draws[i].CtlID);
        EXPECT_EQ(want[i].id, draws[i].itemID);
        EXPECT_EQ((UINT)ODA_DRAWENTIRE, draws[i].itemAction);
        EXPECT_EQ(want[i].state, draws[i].itemState);
        EXPECT_EQ(want[i].rect, draws[i].rcItem);
        EXPECT_EQ(want[i].data, draws[i].itemData);
        EXPECT_EQ(t, draws[i].hwndItem);
    }
}

} // namespace
