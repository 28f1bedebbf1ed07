/*
 * Drives a ComboBox through window messages and simulated mouse and key input, then checks its
 * inner windows, its notification order, owner drawing and painted pixels. The fixture makes a
 * filled combo and finds its list and edit again through GetComboBoxInfo. Notifications gather in
 * a shared log that Commands reads, so tests clear it just before the action under check;
 * otherwise codes from setup would join the expected sequence. The drawing tests also put a
 * handler on the parent window, top, to see what the combo asks of it.
 */
#include "ctl_test_util.h"

#include <xeport/editctl.h>
#include <xeport/listctl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>

using ctltest::ControlTest;

namespace {

const int kH = 16; // the fixed font's line

struct ComboTest : ControlTest {
    HWND Combo(DWORD style, int id = 6) {
        // The 150 is the height with the list dropped; the closed combo comes out 20 high.
        HWND c = Make(u"ComboBox", style | WS_VISIBLE | WS_VSCROLL, 10, 10, 120, 150, id);
        // Tests rely on these indexes, 0 for apple to 3 for damson, and on the differing first
        // letters.
        for (const char16_t* t : {u"apple", u"banana", u"cherry", u"damson"})
            SendMessageW(c, CB_ADDSTRING, 0, (LPARAM)t);
        // Drops whatever making and filling the combo logged, so a test starts with an empty
        // record.
        uitest::ClearLog();
        return c;
    }
    static HWND ListOf(HWND c) {
        // GetComboBoxInfo refuses a structure whose size member is not filled in first.
        COMBOBOXINFO info{sizeof info, {}, {}, 0, nullptr, nullptr, nullptr};
        EXPECT_TRUE(GetComboBoxInfo(c, &info));
        return info.hwndList;
    }
    static HWND EditOf(HWND c) {
        COMBOBOXINFO info{sizeof info, {}, {}, 0, nullptr, nullptr, nullptr};
        GetComboBoxInfo(c, &info);
        // Null for a drop-down list, which shows its choice without an edit window.
        return info.hwndItem;
    }
    static std::u16string Text(HWND h) {
        // Holds 63 characters and the terminator; zeroed, so a call that copies nothing gives an
        // empty string.
        WCHAR b[64] = {};
        GetWindowTextW(h, b, 64);
        return b;
    }
    // Clicks the drop button.
    void ClickButton(HWND c) {
        RECT r;
        GetClientRect(c, &r);
        // Six pixels from the right passes the 2-pixel edge and lands in the button, which ends at
        // the width less 2.
        Click(c, r.right - 6, r.bottom / 2);
    }
};

TEST_F(ComboTest, MadeOfAFieldAnEditAndATopLevelList) {
    HWND drop = Combo(CBS_DROPDOWN);
    HWND edit = EditOf(drop);
    ASSERT_NE(nullptr, edit);
    WCHAR name[16] = {};
    GetClassNameW(edit, name, 16);
    EXPECT_EQ(std::u16string(u"Edit"), name);
    // The edit has an id of its own, unrelated to the combo's id of 6.
    EXPECT_EQ(1001, GetDlgCtrlID(edit));
    EXPECT_EQ(edit, FindWindowExW(drop, nullptr, u"Edit", nullptr));
    HWND list = ListOf(drop);
    GetClassNameW(list, name, 16);
    EXPECT_EQ(std::u16string(u"ComboLBox"), name);
    // A child of the desktop is not clipped to the combo or its parent, so the list can reach
    // beyond both. Ownership by the top window still ties the two together.
    EXPECT_EQ(GetDesktopWindow(), GetAncestor(list, GA_PARENT));
    EXPECT_EQ(top, GetWindow(list, GW_OWNER));
    EXPECT_FALSE(IsWindowVisible(list));
    // The closed combo is its field and the edges high; the height made is the
    // dropped rectangle's.
    RECT w, d;
    GetWindowRect(drop, &w);
    // The 16-pixel field and a 2-pixel edge above and below: 16 + 4 = 20.
    EXPECT_EQ(kH + 4, w.bottom - w.top);
    SendMessageW(drop, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&d);
    EXPECT_EQ(150, d.bottom - d.top);
    EXPECT_EQ(kH, SendMessageW(drop, CB_GETITEMHEIGHT, (WPARAM)-1, 0));
    // Index -1 means the field, so the closed combo grows with it: 30 + 4 = 34. Index 0 below sets
    // the height of the list's items instead.
    SendMessageW(drop, CB_SETITEMHEIGHT, (WPARAM)-1, 30);
    GetWindowRect(drop, &w);
    EXPECT_EQ(34, w.bottom - w.top);
    SendMessageW(drop, CB_SETITEMHEIGHT, 0, 22);
    EXPECT_EQ(22, SendMessageW(drop, CB_GETITEMHEIGHT, 0, 0));
    // The dropped list stays on the work area however wide it is asked to be.
    SendMessageW(drop, CB_SETDROPPEDWIDTH, 1 << 28, 0);
    SendMessageW(drop, CB_SHOWDROPDOWN, TRUE, 0);
    RECT work, shown;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(list, &shown);
    // The width asked for, 1 << 28, exceeds any work area, so both bounds hold only if the list is
    // cut to fit when it is shown.
    EXPECT_GE(shown.left, work.left);
    EXPECT_LE(shown.right, work.right);
    SendMessageW(drop, CB_SHOWDROPDOWN, FALSE, 0);
    // A drop-down list has no edit.
    HWND fixed = Combo(CBS_DROPDOWNLIST);
    EXPECT_EQ(nullptr, EditOf(fixed));
    EXPECT_EQ(CB_ERR, SendMessageW(fixed, CB_LIMITTEXT, 3, 0));
}

TEST_F(ComboTest, EnterChoosesTheHighlightedItem) {
    HWND c = Combo(CBS_DROPDOWNLIST);
    ClickButton(c);
    HWND list = ListOf(c);
    EXPECT_TRUE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(IsWindowVisible(list));
    EXPECT_EQ(list, GetCapture());
    EXPECT_EQ(c, GetFocus());
    // The click gives the combo the focus before the list drops, so the codes come in that order.
    EXPECT_EQ((std::vector<UINT>{CBN_SETFOCUS, CBN_DROPDOWN}), Commands(c));
    // Hovering highlights; nothing is chosen yet.
    MoveTo(list, 5, 2 * kH + 3);
    // The pointer is at y = 2 * 16 + 3 = 35, inside the row of item 2. CB_GETCURSEL already
    // follows the highlight, though no notification has told the parent.
    EXPECT_EQ(2, SendMessageW(c, CB_GETCURSEL, 0, 0));
    uitest::ClearLog();
    Tap(VK_RETURN);
    // Nothing was selected when the list dropped and item 2 is now, so the change is told first,
    // then the acceptance, then the closing.
    EXPECT_EQ((std::vector<UINT>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}), Commands(c));
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_NE(list, GetCapture());
    EXPECT_EQ(u"cherry", Text(c));
    // Dropping again and choosing the same item tells no change.
    Key(VK_MENU, false);
    // Alt must be held here: Down alone would move the selection at once instead of dropping the
    // list. The second argument of Key is false to press and true to release.
    Tap(VK_DOWN);
    Key(VK_MENU, true);
    EXPECT_TRUE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
    uitest::ClearLog();
    // F4 accepts like Enter. Item 2 was selected at the drop and still is, so no CBN_SELCHANGE
    // comes.
    Tap(VK_F4);
    EXPECT_EQ((std::vector<UINT>{CBN_SELENDOK, CBN_CLOSEUP}), Commands(c));
}

TEST_F(ComboTest, AClickOutsideCancelsAndPutsTheSelectionBack) {
    HWND c = Combo(CBS_DROPDOWNLIST);
    SendMessageW(c, CB_SETCURSEL, 1, 0);
    ClickButton(c);
    HWND list = ListOf(c);
    // y = 3 * 16 + 3 = 51 highlights item 3, so the cancel has something to take back to item 1.
    MoveTo(list, 5, 3 * kH + 3);
    EXPECT_EQ(3, SendMessageW(c, CB_GETCURSEL, 0, 0));
    uitest::ClearLog();
    // Outside the combo and its dropped rectangle, which end at x = 130 and y = 160 in the parent.
    Click(top, 250, 180);
    EXPECT_EQ((std::vector<UINT>{CBN_SELENDCANCEL, CBN_CLOSEUP}), Commands(c));
    EXPECT_EQ(1, SendMessageW(c, CB_GETCURSEL, 0, 0));
    EXPECT_FALSE(IsWindowVisible(list));
    // Escape cancels too; a click on an item chooses it.
    ClickButton(c);
    uitest::ClearLog();
    Tap(VK_ESCAPE);
    EXPECT_EQ((std::vector<UINT>{CBN_SELENDCANCEL, CBN_CLOSEUP}), Commands(c));
    ClickButton(c);
    uitest::ClearLog();
    // y = 2 is in the first row. Item 1 was selected at the drop, so choosing item 0 counts as a
    // change.
    Click(list, 5, 2);
    EXPECT_EQ((std::vector<UINT>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}), Commands(c));
    EXPECT_EQ(0, SendMessageW(c, CB_GETCURSEL, 0, 0));
}

TEST_F(ComboTest, ArrowsChooseAtOnceAndTypingNotifiesEditChanges) {
    HWND fixed = Combo(CBS_DROPDOWNLIST);
    SetFocus(fixed);
    uitest::ClearLog();
    // With the list closed, Down goes from no selection to 0 and then 1, and the letter d jumps to
    // damson at 3. These three steps tell only CBN_SELCHANGE, with no CBN_SELENDOK.
    Tap(VK_DOWN);
    Tap(VK_DOWN);
    SendMessageW(fixed, WM_CHAR, u'd', 0);
    EXPECT_EQ(3, SendMessageW(fixed, CB_GETCURSEL, 0, 0));
    EXPECT_EQ((std::vector<UINT>{CBN_SELCHANGE, CBN_SELCHANGE, CBN_SELCHANGE}), Commands(fixed));
    HWND drop = Combo(CBS_DROPDOWN | CBS_AUTOHSCROLL);
    HWND edit = EditOf(drop);
    SetFocus(drop);
    // The combo hands the focus on to its edit, which is where the keys tapped below arrive.
    EXPECT_EQ(edit, GetFocus());
    uitest::ClearLog();
    // The combo sets its edit's text itself without telling.
    SendMessageW(drop, CB_SETCURSEL, 2, 0);
    EXPECT_EQ(u"cherry", Text(edit));
    EXPECT_TRUE(Commands(drop).empty());
    SendMessageW(edit, WM_CHAR, u'x', 0);
    EXPECT_EQ((std::vector<UINT>{CBN_EDITUPDATE, CBN_EDITCHANGE}), Commands(drop));
    // The x replaces the whole of "cherry", so setting the selection had also left the edit's text
    // selected.
    EXPECT_EQ(u"x", Text(drop));
    uitest::ClearLog();
    // Moves from item 2 to 1 although the edit now reads "x", and puts that item's text in the
    // edit.
    Tap(VK_UP);
    EXPECT_EQ(1, SendMessageW(drop, CB_GETCURSEL, 0, 0));
    EXPECT_EQ(u"banana", Text(edit));
    EXPECT_EQ((std::vector<UINT>{CBN_SELCHANGE}), Commands(drop));
    // The edit's selection through the combo.
    SendMessageW(drop, CB_SETEDITSEL, 0, MAKELPARAM(1, 3));
    EXPECT_EQ(MAKELRESULT(1, 3), SendMessageW(drop, CB_GETEDITSEL, 0, 0));
    // The focus leaving the combo.
    SetFocus(top);
    EXPECT_EQ(CBN_KILLFOCUS, Commands(drop).back());
}

// A copy of the DRAWITEMSTRUCT members under test, since the structure itself may be used only
// while WM_DRAWITEM is being handled.
struct Drawn {
    UINT type, id, item, state;
    HWND hwnd;
    RECT rect;
};

TEST_F(ComboTest, OwnerDrawnFieldAndItemsAreTheCombos) {
    std::vector<Drawn> draws;
    std::vector<UINT> measured;
    // Must be in place before the combo is made, because the heights are asked for during
    // creation.
    uitest::SetHandler(top, [&](HWND, UINT msg, WPARAM, LPARAM l, LRESULT* r) {
        if (msg == WM_MEASUREITEM) {
            auto* m = (MEASUREITEMSTRUCT*)l;
            measured.push_back(m->itemID);
            // Two different heights show which of the answers, for the field or for the items,
            // ends up where.
            m->itemHeight = m->itemID == (UINT)-1 ? 18 : 20;
            *r = TRUE;
            return true;
        }
        if (msg != WM_DRAWITEM) return false;
        const auto* d = (const DRAWITEMSTRUCT*)l;
        draws.push_back({d->CtlType, d->CtlID, d->itemID, d->itemState, d->hwndItem, d->rcItem});
        *r = TRUE;
        return true;
    });
    // Made directly, not through Combo, which would add string pointers as items.
    HWND c =
        Make(u"ComboBox", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VISIBLE, 10, 10, 120, 150, 8);
    // The field is measured first, as -1, then the items once, as item 0, since the fixed style
    // gives them one common height.
    EXPECT_EQ((std::vector<UINT>{(UINT)-1, 0}), measured);
    EXPECT_EQ(18, SendMessageW(c, CB_GETITEMHEIGHT, (WPARAM)-1, 0));
    EXPECT_EQ(20, SendMessageW(c, CB_GETITEMHEIGHT, 0, 0));
    // Without CBS_HASSTRINGS the value passed is kept as the item's data and never read as text.
    for (ULONG_PTR d : {1, 2, 3}) SendMessageW(c, CB_ADDSTRING, 0, (LPARAM)d);
    draws.clear();
    Pixels(c);
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ((UINT)ODT_COMBOBOX, draws[0].type);
    // With nothing selected the field is still drawn, once, as item -1.
    EXPECT_EQ((UINT)-1, draws[0].item);
    EXPECT_EQ((UINT)ODS_COMBOBOXEDIT, draws[0].state);
    EXPECT_EQ(c, draws[0].hwnd);
    EXPECT_EQ(3, draws[0].rect.left);
    EXPECT_EQ(3, draws[0].rect.top);
    // The combo is 18 + 4 = 22 high and the item lies 3 pixels in on each side, so it ends at 22 -
    // 3 = 19.
    EXPECT_EQ(19, draws[0].rect.bottom);
    SetFocus(c);
    SendMessageW(c, CB_SETCURSEL, 1, 0);
    draws.clear();
    Pixels(c);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(1u, draws.back().item);
    EXPECT_EQ((UINT)(ODS_COMBOBOXEDIT | ODS_SELECTED | ODS_FOCUS), draws.back().state);
    // The items of the list are the combo's as well.
    SendMessageW(c, CB_SHOWDROPDOWN, TRUE, 0);
    draws.clear();
    // RDW_UPDATENOW paints before the call returns, so the draws can be counted straight away.
    RedrawWindow(ListOf(c), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    ASSERT_EQ(3u, draws.size());
    EXPECT_EQ((UINT)ODT_COMBOBOX, draws[0].type);
    EXPECT_EQ(8u, draws[0].id);
    EXPECT_EQ(c, draws[0].hwnd);
    // Only the selected bit is compared; the other state bits are left open.
    EXPECT_EQ((UINT)ODS_SELECTED, draws[1].state & ODS_SELECTED);
}

TEST_F(ComboTest, ColourRequestsOfTheChildrenReachTheParent) {
    HWND c = Combo(CBS_DROPDOWN);
    std::vector<std::pair<UINT, HWND>> asked;
    uitest::SetHandler(top, [&](HWND, UINT msg, WPARAM, LPARAM l, LRESULT*) {
        // The WM_CTLCOLOR messages have consecutive numbers, so a range test catches them; LPARAM
        // carries the window asking.
        if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) asked.emplace_back(msg, (HWND)l);
        return false;
    });
    Pixels(c);
    bool edit = false;
    for (auto& a : asked) edit |= a.first == WM_CTLCOLOREDIT && a.second == EditOf(c);
    EXPECT_TRUE(edit);
    asked.clear();
    SendMessageW(c, CB_SHOWDROPDOWN, TRUE, 0);
    RedrawWindow(ListOf(c), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    bool list = false;
    for (auto& a : asked) list |= a.first == WM_CTLCOLORLISTBOX && a.second == ListOf(c);
    EXPECT_TRUE(list);
}

TEST_F(ComboTest, PaintsTheRuleRectangles) {
    const int w = 120, h = kH + 4;
    HWND c = Combo(CBS_DROPDOWNLIST);
    SendMessageW(c, CB_SETCURSEL, 1, 0);
    const int bw = GetSystemMetrics(SM_CXVSCROLL);
    // The wanted picture is drawn with the same system calls in layers: window colour, sunken
    // edge, button, then the item. A later layer covers an earlier one.
    const auto want = ctltest::Drawn(w, h, [&](HDC dc) {
        RECT all{0, 0, w, h};
        FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
        RECT edge = all;
        DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
        RECT b{w - 2 - bw, 2, w - 2, h - 2};
        DrawFrameControl(dc, &b, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
        // One pixel further in than the 2-pixel edge, and one short of the button.
        RECT item{3, 3, w - 2 - bw - 1, h - 3};
        FillRect(dc, &item, GetSysColorBrush(COLOR_WINDOW));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        RECT t = item;
        t.left += 2;
        DrawTextW(dc, u"banana", -1, &t,
                  DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
    });
    EXPECT_EQ("", ctltest::Difference(Pixels(c), want, w));
}

} // namespace
