/*
 * Exercises list boxes through their messages and through simulated mouse and keyboard input,
 * checking answers, item order, selection, notifications, owner drawing, scrolling and painted
 * pixels. The fixture's helpers create a list, fill it and read back its texts, its selection and
 * the changes told to the parent. Mouse positions are worked out from the row height kH, so tests
 * name the row they hit. Several tests change the same list step by step, and later expectations
 * build on the selection, anchor or scroll position left by earlier steps.
 */
#include "ctl_test_util.h"

#include <algorithm>
#include <random>

#include <xeport/crtlocale.h>
#include <xeport/listctl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>

using ctltest::ControlTest;

namespace {

// Row n of an unscrolled list covers n * kH up to (n + 1) * kH, so a click at kH + 3 = 19 hits row
// 1.
const int kH = 16; // the fixed font's line

struct ListBoxTest : ControlTest {
    // Shows five rows unless told otherwise. LBS_NOINTEGRALHEIGHT keeps the height exactly as
    // asked, which the row arithmetic in the tests relies on. The last argument, 3, is the control
    // id that the owner-draw test expects back.
    HWND List(DWORD style, int h = 5 * kH) {
        return Make(u"ListBox", style | WS_VISIBLE | LBS_NOINTEGRALHEIGHT, 10, 10, 120, h, 3);
    }
    static void Add(HWND l, std::initializer_list<const char16_t*> items) {
        for (const char16_t* t : items) SendMessageW(l, LB_ADDSTRING, 0, (LPARAM)t);
    }
    // A bad index answers LB_ERR, which is negative; it is raised to 0, so the result is an empty
    // string. The buffer has one place more than the text for the terminator, which the resize
    // then drops.
    static std::u16string Text(HWND l, int i) {
        const int n = (int)SendMessageW(l, LB_GETTEXTLEN, i, 0);
        std::u16string s((size_t)std::max(n, 0) + 1, u'\0');
        SendMessageW(l, LB_GETTEXT, i, (LPARAM)s.data());
        s.resize((size_t)std::max(n, 0));
        return s;
    }
    // Reads at most 64 selected items. A single-selection list answers LB_ERR to this message, and
    // that becomes an empty vector.
    static std::vector<int> Selected(HWND l) {
        int items[64];
        const int n = (int)SendMessageW(l, LB_GETSELITEMS, 64, (LPARAM)items);
        return std::vector<int>(items, items + std::max(n, 0));
    }
    // Counts over all the commands recorded for the list so far, so a test compares running totals
    // and not the effect of its last step.
    int Changes(HWND l) {
        int n = 0;
        for (UINT code : Commands(l)) n += code == LBN_SELCHANGE;
        return n;
    }
};

TEST_F(ListBoxTest, BadIndexesAnswerLbErr) {
    HWND l = List(0);
    Add(l, {u"a", u"b"});
    RECT r;
    int buf[4];
    WCHAR text[8];
    // The list has two items and single selection. Some entries fail by their index, others
    // because the message is for multiple-selection lists (LB_GETSELCOUNT, LB_GETSELITEMS,
    // LB_SETSEL), and the last because an item height of 300 does not fit the 255 allowed.
    const struct {
        UINT msg;
        WPARAM w;
        LPARAM lp;
    } bad[] = {
        {LB_GETTEXT, 5, (LPARAM)text},
        {LB_GETTEXTLEN, (WPARAM)-1, 0},
        {LB_DELETESTRING, 2, 0},
        {LB_GETITEMDATA, 9, 0},
        {LB_SETITEMDATA, 9, 1},
        {LB_GETSEL, 2, 0},
        {LB_SETCURSEL, 7, 0},
        {LB_SETTOPINDEX, 99, 0},
        {LB_GETITEMRECT, 3, (LPARAM)&r},
        {LB_INSERTSTRING, 9, (LPARAM)u"x"},
        {LB_SETCARETINDEX, 5, 0},
        {LB_SETANCHORINDEX, 5, 0},
        {LB_GETSELCOUNT, 0, 0},
        {LB_GETSELITEMS, 4, (LPARAM)buf},
        {LB_SETSEL, TRUE, 0},
        {LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)u"zz"},
        {LB_SETITEMHEIGHT, 0, MAKELPARAM(300, 0)},
    };
    for (const auto& b : bad) EXPECT_EQ(LB_ERR, SendMessageW(l, b.msg, b.w, b.lp)) << b.msg;
    // Neither the refused insert nor the refused delete has changed the items.
    EXPECT_EQ(2, SendMessageW(l, LB_GETCOUNT, 0, 0));
    // A multiple-selection list has no single current item to set.
    HWND m = List(LBS_EXTENDEDSEL);
    Add(m, {u"a"});
    EXPECT_EQ(LB_ERR, SendMessageW(m, LB_SETCURSEL, 0, 0));
    // LB_SETCURSEL -1 clears the selection and answers LB_ERR all the same.
    SendMessageW(l, LB_SETCURSEL, 1, 0);
    EXPECT_EQ(LB_ERR, SendMessageW(l, LB_SETCURSEL, (WPARAM)-1, 0));
    // The answer above looks like a failure, so only this shows that the selection was really
    // cleared.
    EXPECT_EQ(LB_ERR, SendMessageW(l, LB_GETCURSEL, 0, 0));
}

TEST_F(ListBoxTest, SortedListsPlaceStringsWithoutRegardToCase) {
    HWND l = List(LBS_SORT);
    // Each entry gives the place at the time of adding. "banana" goes between "Apple" and "pear",
    // at 1; "apple" equals "Apple" without regard to case and lands after it, also at 1; the empty
    // string comes before everything.
    const struct {
        const char16_t* text;
        int at;
    } adds[] = {{u"pear", 0},  {u"Apple", 0}, {u"banana", 1},
                {u"apple", 1}, {u"", 0},      {u"zebra", 5}};
    for (const auto& a : adds)
        EXPECT_EQ(a.at, SendMessageW(l, LB_ADDSTRING, 0, (LPARAM)a.text)) << (const char*)a.text;
    const std::vector<std::u16string> want{u"", u"Apple", u"apple", u"banana", u"pear", u"zebra"};
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(want[i], Text(l, (int)i));
    // Inserting at a place is not sorted.
    EXPECT_EQ(0, SendMessageW(l, LB_INSERTSTRING, 0, (LPARAM)u"zz"));
    EXPECT_EQ(u"zz", Text(l, 0));
    // "zz" at the front has moved the others down by one, so "Apple" is at 2 and "apple" at 3. A
    // search begins after the index given: -1 starts at the top, and 2 skips "Apple" itself.
    EXPECT_EQ(2, SendMessageW(l, LB_FINDSTRING, (WPARAM)-1, (LPARAM)u"APP"));
    EXPECT_EQ(3, SendMessageW(l, LB_FINDSTRING, 2, (LPARAM)u"app"));
    EXPECT_EQ(2, SendMessageW(l, LB_FINDSTRING, 3, (LPARAM)u"app")); // wraps
    EXPECT_EQ(4, SendMessageW(l, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)u"BANANA"));
}

TEST_F(ListBoxTest, StorageReservedBeforeTheFirstSortedItemHoldsNoItem) {
    HWND l = List(LBS_SORT);
    // Reserving room must not count as having items: the search for the sorted place has to run
    // over the items present, none at first, and not over the ten reserved.
    ASSERT_NE(LB_ERRSPACE, SendMessageW(l, LB_INITSTORAGE, 10, 0));
    EXPECT_EQ(0, SendMessageW(l, LB_ADDSTRING, 0, (LPARAM)u"pear"));
    EXPECT_EQ(0, SendMessageW(l, LB_ADDSTRING, 0, (LPARAM)u"apple"));
    EXPECT_EQ(2, SendMessageW(l, LB_GETCOUNT, 0, 0));
    EXPECT_EQ(u"apple", Text(l, 0));
    EXPECT_EQ(u"pear", Text(l, 1));
    // Items without strings are placed by their data (the owner compares them).
    HWND owned = List(LBS_OWNERDRAWFIXED | LBS_SORT);
    ASSERT_NE(LB_ERRSPACE, SendMessageW(owned, LB_INITSTORAGE, 10, 0));
    // Without LBS_HASSTRINGS the last parameter is the item's data itself and not a pointer to
    // text.
    EXPECT_EQ(0, SendMessageW(owned, LB_ADDSTRING, 0, 7));
    EXPECT_EQ(1, SendMessageW(owned, LB_GETCOUNT, 0, 0));
    EXPECT_EQ(7, SendMessageW(owned, LB_GETITEMDATA, 0, 0));
}

TEST_F(ListBoxTest, AThousandSortedItemsStayInOrderThroughInsertsAndDeletes) {
    HWND l = Make(u"ListBox", LBS_SORT | LBS_NOINTEGRALHEIGHT, 0, 0, 50, 50);
    std::vector<std::u16string> want;
    // The fixed seed makes a failure repeatable.
    std::mt19937 rng(68);
    for (int i = 0; i < 1200; ++i) {
        std::u16string t;
        // Lower-case letters only, so that the plain std::sort below agrees with the order the
        // list uses.
        for (int k = 0; k < 4; ++k) t += (char16_t)(u'a' + rng() % 26);
        const int at = (int)SendMessageW(l, LB_ADDSTRING, 0, (LPARAM)t.c_str());
        ASSERT_GE(at, 0);
        SendMessageW(l, LB_SETITEMDATA, at, i);
        want.push_back(t);
    }
    for (int i = 0; i < 400; ++i) {
        const int at = (int)(rng() % want.size());
        // The text is read before the delete because the index means another item afterwards.
        // Should a string occur twice, it does not matter which copy is erased from want, as the
        // two are equal.
        const std::u16string gone = Text(l, at);
        ASSERT_EQ((LRESULT)want.size() - 1, SendMessageW(l, LB_DELETESTRING, at, 0));
        want.erase(std::find(want.begin(), want.end(), gone));
    }
    // want was kept in the order of adding and is sorted only now, so it is an independent check
    // on the places the list chose. 1200 added less 400 deleted leaves 800.
    std::sort(want.begin(), want.end());
    ASSERT_EQ((LRESULT)want.size(), SendMessageW(l, LB_GETCOUNT, 0, 0));
    for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(want[i], Text(l, (int)i)) << i;
}

TEST_F(ListBoxTest, OnlyTheUserChangesNotify) {
    HWND l = List(LBS_NOTIFY);
    Add(l, {u"one", u"two", u"three", u"four"});
    SendMessageW(l, LB_SETCURSEL, 2, 0);
    SendMessageW(l, LB_SETCARETINDEX, 1, TRUE);
    // Selecting or moving the caret by message is the program's own doing and tells the parent
    // nothing.
    EXPECT_EQ(0, Changes(l));
    Click(l, 5, kH + 3);
    EXPECT_EQ(1, SendMessageW(l, LB_GETCURSEL, 0, 0));
    EXPECT_EQ(1, Changes(l));
    Click(l, 5, kH + 3); // the same item again: no change
    EXPECT_EQ(1, Changes(l));
    Tap(VK_DOWN);
    EXPECT_EQ(2, SendMessageW(l, LB_GETCURSEL, 0, 0));
    Tap(VK_END);
    EXPECT_EQ(3, SendMessageW(l, LB_GETCURSEL, 0, 0));
    // The search starts after the current item 3, wraps past "one" and stops at "two", whatever
    // the case of the letter.
    SendMessageW(l, WM_CHAR, u'T', 0); // the next item beginning with t
    EXPECT_EQ(1, SendMessageW(l, LB_GETCURSEL, 0, 0));
    // The first click, Down, End and the typed letter make four changes.
    EXPECT_EQ(4, Changes(l));
    // Two presses at one spot with no clock advance between them make a double click.
    Press(l, 5, 3);
    Release(l, 5, 3);
    Press(l, 5, 3);
    Release(l, 5, 3);
    EXPECT_EQ(LBN_DBLCLK, Commands(l).back());
    // Without LBS_NOTIFY nothing is told.
    HWND quiet = Make(u"ListBox", WS_VISIBLE | LBS_NOINTEGRALHEIGHT, 150, 10, 100, 60, 4);
    Add(quiet, {u"a", u"b"});
    // Moves the clock on so that the next click is not taken as a continuation of the presses
    // before it.
    xeport::ClockAdvance(1000);
    Click(quiet, 5, kH + 3);
    EXPECT_EQ(1, SendMessageW(quiet, LB_GETCURSEL, 0, 0));
    EXPECT_TRUE(Commands(quiet).empty());
}

TEST_F(ListBoxTest, ItemFromPointMarksPointsOnNoItem) {
    HWND l = List(0);
    Add(l, {u"a", u"b", u"c"});
    // The low word of the answer is the nearest item, the high word 1 when the point is on none.
    // Three items end at 3 * 16 = 48, so y = 49 gives item 2, marked.
    const struct {
        int x, y;
        LRESULT answer;
    } cases[] = {
        {5, 2, MAKELRESULT(0, 0)},          {5, 2 * kH + 1, MAKELRESULT(2, 0)},
        {5, 3 * kH + 1, MAKELRESULT(2, 1)}, // below the items: the last one
        {5, 4 * kH + 9, MAKELRESULT(2, 1)}, {500, 2, MAKELRESULT(0, 1)}, // beside the list
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.answer, SendMessageW(l, LB_ITEMFROMPOINT, 0, MAKELPARAM(c.x, c.y))) << c.y;
    SendMessageW(l, LB_SETTOPINDEX, 1, 0);
    EXPECT_EQ(0, SendMessageW(l, LB_GETTOPINDEX, 0, 0)); // three items fit: no scrolling
    // An empty list still answers item 0, so a caller has to look at the high word before using
    // the index.
    EXPECT_EQ(MAKELRESULT(0, 1), SendMessageW(List(0), LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 5)));
}

TEST_F(ListBoxTest, ShiftAndCtrlMakeRanges) {
    HWND l = List(LBS_EXTENDEDSEL | LBS_NOTIFY);
    Add(l, {u"0", u"1", u"2", u"3", u"4"});
    Click(l, 5, 1 * kH + 2);
    // false holds the key down and true lets it go, so the click between the two calls counts as a
    // Shift click. It selects from the anchor, item 1, to item 3.
    Key(VK_SHIFT, false);
    Click(l, 5, 3 * kH + 2);
    Key(VK_SHIFT, true);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Selected(l));
    Key(VK_CONTROL, false);
    // Ctrl toggles the one item and leaves the others alone: 2 goes out of {1, 2, 3}.
    Click(l, 5, 2 * kH + 2);
    Key(VK_CONTROL, true);
    EXPECT_EQ((std::vector<int>{1, 3}), Selected(l));
    // The anchor moved to the item Ctrl clicked: Shift+Down goes from there.
    Key(VK_SHIFT, false);
    // The caret goes from 2 to 3, and the range from the anchor at 2 replaces the old selection,
    // which drops item 1.
    Tap(VK_DOWN);
    Key(VK_SHIFT, true);
    EXPECT_EQ((std::vector<int>{2, 3}), Selected(l));
    EXPECT_EQ(3, SendMessageW(l, LB_GETCARETINDEX, 0, 0));
    // A plain click selects one again; a drag selects the range it covers.
    Press(l, 5, 2);
    MoveTo(l, 5, 2 * kH + 2);
    Release(l, 5, 2 * kH + 2);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Selected(l));
    EXPECT_EQ(3, SendMessageW(l, LB_GETSELCOUNT, 0, 0));
    // A first index greater than the last means deselect, both ends included: 4 down to 1 go, and
    // 0 stays.
    SendMessageW(l, LB_SELITEMRANGEEX, 4, 1); // backwards: deselects
    EXPECT_EQ((std::vector<int>{0}), Selected(l));
    // Multiple selection toggles per click and per Space.
    HWND m =
        Make(u"ListBox", WS_VISIBLE | LBS_MULTIPLESEL | LBS_NOINTEGRALHEIGHT, 150, 10, 100, 80, 4);
    Add(m, {u"a", u"b", u"c"});
    xeport::ClockAdvance(1000);
    Click(m, 5, 2);
    Click(m, 5, 2 * kH + 2);
    EXPECT_EQ((std::vector<int>{0, 2}), Selected(m));
    // Space toggles the item with the caret, which the last click put on item 2.
    Tap(VK_SPACE);
    EXPECT_EQ((std::vector<int>{0}), Selected(m));
    // An index of -1 stands for all the items.
    SendMessageW(m, LB_SETSEL, TRUE, -1);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Selected(m));
}

// The parts of a DRAWITEMSTRUCT that the test compares, copied because the struct is good only
// while its message is handled. The device context and the rectangle are left out. This type has
// nothing to do with the function ctltest::Drawn.
struct Drawn {
    UINT type, id, item, action, state;
    ULONG_PTR data;
    HWND hwnd;
};

TEST_F(ListBoxTest, OwnerDrawnItemsAreMeasuredDrawnComparedAndDeleted) {
    std::vector<Drawn> draws;
    std::vector<ULONG_PTR> deleted;
    int compares = 0;
    // Has to be in place before the list is created: a fixed-height owner-drawn list asks for its
    // item height once, at creation.
    uitest::SetHandler(top, [&](HWND, UINT msg, WPARAM, LPARAM l, LRESULT* r) {
        switch (msg) {
        case WM_MEASUREITEM:
            ((MEASUREITEMSTRUCT*)l)->itemHeight = 20;
            *r = TRUE;
            return true;
        case WM_DRAWITEM: {
            const auto* d = (const DRAWITEMSTRUCT*)l;
            draws.push_back({d->CtlType, d->CtlID, d->itemID, d->itemAction, d->itemState,
                             d->itemData, d->hwndItem});
            *r = TRUE;
            return true;
        }
        case WM_COMPAREITEM: {
            ++compares;
            // The data is unsigned, so it is compared and not subtracted; the answer is -1, 0 or 1
            // for before, equal or after.
            const auto* c = (const COMPAREITEMSTRUCT*)l;
            *r = c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
            return true;
        }
        case WM_DELETEITEM:
            deleted.push_back(((const DELETEITEMSTRUCT*)l)->itemData);
            *r = TRUE;
            return true;
        default:
            return false;
        }
    });
    HWND l = List(LBS_OWNERDRAWFIXED | LBS_SORT, 100);
    EXPECT_EQ(20, SendMessageW(l, LB_GETITEMHEIGHT, 0, 0));
    // Added as 30, 10, 20 and placed by the parent's comparisons as 10, 20, 30.
    for (ULONG_PTR d : {30, 10, 20}) SendMessageW(l, LB_ADDSTRING, 0, (LPARAM)d);
    EXPECT_GT(compares, 0);
    EXPECT_EQ(10u, (ULONG_PTR)SendMessageW(l, LB_GETITEMDATA, 0, 0));
    EXPECT_EQ(30u, (ULONG_PTR)SendMessageW(l, LB_GETITEMDATA, 2, 0));
    // Without strings, a search looks for the data.
    EXPECT_EQ(1, SendMessageW(l, LB_FINDSTRING, (WPARAM)-1, 20));
    SendMessageW(l, LB_SETCURSEL, 1, 0);
    SetFocus(l);
    // Drops whatever was drawn while the list was set up, so that the three entries counted below
    // come from one full paint.
    draws.clear();
    Pixels(l);
    ASSERT_EQ(3u, draws.size());
    EXPECT_EQ((UINT)ODT_LISTBOX, draws[1].type);
    EXPECT_EQ(3u, draws[1].id);
    EXPECT_EQ(1u, draws[1].item);
    EXPECT_EQ(20u, draws[1].data);
    EXPECT_EQ(l, draws[1].hwnd);
    EXPECT_EQ((UINT)ODA_DRAWENTIRE, draws[1].action);
    // Item 1 is both the selection and the focused item; item 0 is neither and must have no state
    // at all.
    EXPECT_EQ((UINT)(ODS_SELECTED | ODS_FOCUS), draws[1].state);
    EXPECT_EQ(0u, draws[0].state);
    // Item 0 holds 10 after sorting. The reset then reports the remaining items one by one in list
    // order, so the parent can release what belongs to each.
    SendMessageW(l, LB_DELETESTRING, 0, 0);
    EXPECT_EQ((std::vector<ULONG_PTR>{10}), deleted);
    SendMessageW(l, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ((std::vector<ULONG_PTR>{10, 20, 30}), deleted);
}

TEST_F(ListBoxTest, ScrollsByTopIndexBarsAndWheel) {
    HWND l = List(WS_VSCROLL | WS_HSCROLL, 3 * kH);
    for (int i = 0; i < 10; ++i) SendMessageW(l, LB_ADDSTRING, 0, (LPARAM)u"item");
    SendMessageW(l, LB_SETCURSEL, 8, 0);
    // With three rows visible, item 8 is at the bottom when the top is 8 - 2 = 6.
    EXPECT_EQ(6, SendMessageW(l, LB_GETTOPINDEX, 0, 0)); // the selection shown at the bottom
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(l, SB_VERT, &si);
    // The range runs over item indexes, 0 to 9, with a page of three items. The furthest top index
    // is therefore 10 - 3 = 7, which SB_BOTTOM reaches below.
    EXPECT_EQ(9, si.nMax);
    EXPECT_EQ(6, si.nPos);
    EXPECT_EQ(3u, si.nPage);
    SendMessageW(l, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    // One wheel notch upwards scrolls three lines, from 6 to 3.
    EXPECT_EQ(3, SendMessageW(l, LB_GETTOPINDEX, 0, 0));
    SendMessageW(l, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(7, SendMessageW(l, LB_GETTOPINDEX, 0, 0));
    // The extent must be wider than the list, here 300 against 120, for there to be anything to
    // scroll sideways. The range then ends at 300 - 1 = 299.
    SendMessageW(l, LB_SETHORIZONTALEXTENT, 300, 0);
    EXPECT_EQ(300, SendMessageW(l, LB_GETHORIZONTALEXTENT, 0, 0));
    SendMessageW(l, WM_HSCROLL, SB_RIGHT, 0);
    GetScrollInfo(l, SB_HORZ, &si);
    EXPECT_EQ(299, si.nMax);
    EXPECT_GT(si.nPos, 0);
    // Without LBS_NOINTEGRALHEIGHT the list shows whole items only.
    HWND whole = Make(u"ListBox", WS_VISIBLE, 150, 10, 100, 3 * kH + 7, 5);
    RECT c;
    GetClientRect(whole, &c);
    // The 55 pixels asked for are cut down to three whole rows, 48.
    EXPECT_EQ(3 * kH, c.bottom);
}

TEST_F(ListBoxTest, PaintsTheRuleRectangles) {
    const int w = 80, h = 3 * kH;
    HWND l = Make(u"ListBox", WS_VISIBLE | LBS_NOINTEGRALHEIGHT, 10, 10, w, h, 3);
    Add(l, {u"ab", u"cd"});
    SendMessageW(l, LB_SETCURSEL, 1, 0);
    // Without the focus the list would not draw the focus rectangle that the expected picture
    // contains.
    SetFocus(l);
    const auto want = ctltest::Drawn(w, h, [&](HDC dc) {
        RECT all{0, 0, w, h};
        FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
        SetBkMode(dc, TRANSPARENT);
        const UINT f = DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP;
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        RECT a{2, 0, w, kH};
        DrawTextW(dc, u"ab", 2, &a, f);
        // The highlight spans the full width, while the text starts 2 pixels in. The focus
        // rectangle is drawn by inverting pixels, so it has to come after the fill and the text.
        RECT sel{0, kH, w, 2 * kH};
        FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        RECT b{2, kH, w, 2 * kH};
        DrawTextW(dc, u"cd", 2, &b, f);
        DrawFocusRect(dc, &sel);
    });
    EXPECT_EQ("", ctltest::Difference(Pixels(l), want, w));
}

} // namespace
