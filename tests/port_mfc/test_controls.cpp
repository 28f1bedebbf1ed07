// The framework's control classes over the layer's standard controls.
#include <xeport/mfcctrl.h>
#include <xeport/wingdi.h>

#include "ui_test_util.h"

using namespace uitest;

namespace {

// A parent window object that hears its controls' commands.
class Host : public CWnd {
public:
    // Notification codes in order of arrival, from whichever child sent them; the control's id is
    // not kept, so the tests look at the last entry.
    std::vector<UINT> codes;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        codes.push_back(HIWORD(wParam));
        // The base class still gets the command, so recording it does not cut off the normal
        // routing.
        return CWnd::OnCommand(wParam, lParam);
    }
};

// Gives each test a visible host window. The fixed font of the base fixture is what lets the tests
// state pixel positions as plain numbers.
struct ControlClassesTest : FixedFontUiTest {
    void SetUp() override {
        FixedFontUiTest::SetUp();
        ASSERT_TRUE(host.CreateEx(0, nullptr, u"host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                                  nullptr, nullptr));
    }
    void TearDown() override {
        // Runs after the test body, when the control objects local to it are already gone, and
        // before the base fixture takes down what the window was built on.
        host.DestroyWindow();
        FixedFontUiTest::TearDown();
    }
    Host host;
};

TEST_F(ControlClassesTest, EditMembersSendTheirMessages) {
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL,
                            RECT{0, 0, 160, 64}, &host, 4));
    EXPECT_EQ(&edit, CWnd::FromHandlePermanent(edit.m_hWnd));
    edit.ReplaceSel(u"one\r\ntwo", TRUE);
    EXPECT_EQ(2, edit.GetLineCount());
    EXPECT_EQ(5, edit.LineIndex(1));
    EXPECT_EQ(1, edit.LineFromChar(6));
    // LineLength takes a character index, not a line number: 6 selects the line "two".
    EXPECT_EQ(3, edit.LineLength(6));
    WCHAR line[8] = {};
    // GetLine returns the number of characters copied and adds no terminator, so the string is
    // built from exactly 3 of them.
    EXPECT_EQ(3, edit.GetLine(1, line, 8));
    EXPECT_EQ(std::u16string(u"two"), std::u16string(line, 3));
    edit.SetSel(1, 3);
    int a = 0, b = 0;
    edit.GetSel(a, b);
    EXPECT_EQ(1, a);
    EXPECT_EQ(3, b);
    // The form without arguments packs the selection into one value, start in the low word and end
    // in the high word.
    EXPECT_EQ(MAKELONG(1, 3), (LONG)edit.GetSel());
    // Character 6 is one character into the second line, and a cell is 8 by 16 pixels, hence (8,
    // 16).
    const POINT p = edit.PosFromChar(6);
    EXPECT_EQ(8, p.x);
    EXPECT_EQ(16, p.y);
    // One pixel inside that cell, the reverse lookup gives the character in the low word and the
    // line in the high word.
    EXPECT_EQ(MAKELONG(6, 1), edit.CharFromPos(POINT{p.x + 1, p.y + 1}));
    EXPECT_TRUE(edit.CanUndo());
    // The TRUE given to ReplaceSel made it undoable. The control was empty before, so undoing it
    // leaves no text.
    EXPECT_TRUE(edit.Undo());
    EXPECT_EQ(0, edit.GetWindowTextLength());
    edit.SetLimitText(2);
    EXPECT_EQ(2u, edit.GetLimitText());
    EXPECT_TRUE(edit.SetReadOnly());
    EXPECT_TRUE(edit.GetStyle() & ES_READONLY);
    // The parent heard the changes.
    EXPECT_FALSE(host.codes.empty());
    // EN_CHANGE is still the last code because setting the limit and the read-only style sends no
    // command.
    EXPECT_EQ((UINT)EN_CHANGE, host.codes.back());
}

TEST_F(ControlClassesTest, StaticAndButtonMembers) {
    CStatic label;
    ASSERT_TRUE(label.Create(u"text", WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_REALSIZECONTROL,
                             RECT{0, 0, 40, 20}, &host));
    // Much smaller than the 40 by 20 control, so a control that shrank to its picture would be
    // noticed.
    HBITMAP bmp = CreateBitmap(4, 4, 1, 32, nullptr);
    // SetBitmap returns the bitmap it replaces, and there was none.
    EXPECT_EQ(nullptr, label.SetBitmap(bmp));
    EXPECT_EQ(bmp, label.GetBitmap());
    RECT r;
    label.GetClientRect(&r);
    EXPECT_EQ(40, r.right); // SS_REALSIZECONTROL keeps the size
    CButton box;
    ASSERT_TRUE(box.Create(u"check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, RECT{0, 30, 80, 50},
                           &host, 9));
    // BM_CLICK plays a whole press and release. The automatic style flips the check itself before
    // the parent hears BN_CLICKED.
    box.SendMessage(BM_CLICK);
    EXPECT_EQ(BST_CHECKED, box.GetCheck());
    EXPECT_EQ((UINT)BN_CLICKED, host.codes.back());
    box.SetButtonStyle(BS_CHECKBOX);
    EXPECT_EQ((UINT)BS_CHECKBOX, box.GetButtonStyle());
    // The window goes before the bitmap it shows; the bitmap was created here and has to be
    // deleted here.
    label.DestroyWindow();
    DeleteObject(bmp);
}

// Owner-drawn lists draw in their own DrawItem, however the parent hands the
// notification back.
class RowList : public CListBox {
public:
    // Item numbers in the order they were painted.
    std::vector<UINT> drawn;
    void DrawItem(LPDRAWITEMSTRUCT d) override { drawn.push_back(d->itemID); }
    // 18 differs from the font's 16-pixel line, so reading 18 back proves that this override was
    // asked.
    void MeasureItem(LPMEASUREITEMSTRUCT m) override { m->itemHeight = 18; }
};

class FieldCombo : public CComboBox {
public:
    std::vector<UINT> drawn;
    void DrawItem(LPDRAWITEMSTRUCT d) override { drawn.push_back(d->itemID); }
};

TEST_F(ControlClassesTest, OwnerDrawnListsAndCombosDrawInTheirObjects) {
    RowList list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                                LBS_NOINTEGRALHEIGHT,
                            RECT{0, 0, 100, 80}, &host, 5));
    // The list is still empty: a list with fixed-height rows asks for the height once, while it is
    // being created.
    EXPECT_EQ(18, list.GetItemHeight(0));
    list.AddString(u"one");
    list.AddString(u"two");
    list.SetCurSel(1);
    EXPECT_EQ(1, list.GetCurSel());
    WCHAR text[8] = {};
    EXPECT_EQ(3, list.GetText(1, text));
    BOOL outside = FALSE;
    // Rows are 18 pixels high, so y = 20 falls in row 1 (18 to 35). The two rows end at 36, which
    // leaves y = 70 inside the control but outside the items.
    EXPECT_EQ(1u, list.ItemFromPoint(POINT{5, 20}, outside));
    EXPECT_FALSE(outside);
    list.ItemFromPoint(POINT{5, 70}, outside);
    EXPECT_TRUE(outside);
    // RDW_UPDATENOW paints before the call returns, so the result can be checked without pumping
    // messages. The exact list also shows that adding and selecting the items had drawn nothing
    // yet.
    RedrawWindow(host.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_EQ((std::vector<UINT>{0, 1}), list.drawn);
    FieldCombo combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED,
                             RECT{110, 0, 200, 120}, &host, 6));
    combo.AddString(u"a");
    RedrawWindow(host.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ASSERT_FALSE(combo.drawn.empty());
    // An item exists but none is selected, so the closed field is drawn with item number -1.
    EXPECT_EQ((UINT)-1, combo.drawn.back());
    combo.SetCurSel(0);
    EXPECT_EQ(0, combo.GetCurSel());
    // The first member is the structure's size, which has to be set before the call.
    COMBOBOXINFO info{sizeof info, {}, {}, 0, nullptr, nullptr, nullptr};
    EXPECT_TRUE(combo.GetComboBoxInfo(&info));
    EXPECT_EQ(combo.m_hWnd, info.hwndCombo);
    // A drop-down list has no edit control in its field, hence no item window.
    EXPECT_EQ(nullptr, info.hwndItem);
    combo.ShowDropDown();
    EXPECT_TRUE(combo.GetDroppedState());
    combo.ShowDropDown(FALSE);
    EXPECT_FALSE(combo.GetDroppedState());
}

// Owner-drawn tab controls draw their buttons in their own DrawItem too.
class PageTabs : public CTabCtrl {
public:
    std::vector<UINT> drawn;
    void DrawItem(LPDRAWITEMSTRUCT d) override { drawn.push_back(d->itemID); }
};

TEST_F(ControlClassesTest, SpinProgressAndTabMembers) {
    CEdit buddy;
    ASSERT_TRUE(buddy.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 60, 20}, &host, 3));
    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_SETBUDDYINT,
                            RECT{0, 0, 16, 20}, &host, 4));
    spin.SetRange32(-5, 50);
    // SetBuddy returns the previous buddy, and SetPos32 the previous position; neither had been
    // set.
    EXPECT_EQ(nullptr, spin.SetBuddy(&buddy));
    EXPECT_EQ(&buddy, spin.GetBuddy());
    EXPECT_EQ(0, spin.SetPos32(42));
    EXPECT_EQ(42, spin.GetPos32());
    // UDS_SETBUDDYINT makes the spin control write its position into the buddy as text. The lambda
    // only keeps the buffer local to this check.
    EXPECT_EQ(std::u16string(u"42"), [&] {
        WCHAR t[8] = {};
        buddy.GetWindowText(t, 8);
        return std::u16string(t);
    }());
    int lo = 0, hi = 0;
    spin.GetRange32(lo, hi);
    EXPECT_EQ(-5, lo);
    EXPECT_EQ(50, hi);
    spin.SetRange(1, 9);
    spin.GetRange(lo, hi);
    EXPECT_EQ(1, lo);
    EXPECT_EQ(9, hi);
    // Returns the base that was in use, decimal by default.
    EXPECT_EQ(10, spin.SetBase(16));
    EXPECT_EQ(16u, spin.GetBase());

    CProgressCtrl bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | PBS_SMOOTH, RECT{0, 30, 100, 44}, &host, 5));
    bar.SetRange32(0, 50);
    bar.SetStep(20);
    bar.SetPos(40);
    // StepIt returns the position before the step. 40 + 20 is 60, which is 10 past the maximum of
    // 50, so the bar goes on from 0 and stands at 10.
    EXPECT_EQ(40, bar.StepIt());
    EXPECT_EQ(10, bar.GetPos()); // past the end it starts over
    bar.GetRange(lo, hi);
    EXPECT_EQ(50, hi);
    EXPECT_EQ((COLORREF)CLR_DEFAULT, bar.SetBarColor(RGB(9, 9, 9)));
    EXPECT_EQ(RGB(9, 9, 9), bar.GetBarColor());

    PageTabs tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE | TCS_OWNERDRAWFIXED, RECT{0, 50, 200, 150},
                            &host, 6));
    EXPECT_EQ(0, tabs.InsertItem(0, u"one"));
    EXPECT_EQ(1, tabs.InsertItem(TCIF_TEXT | TCIF_PARAM, 1, u"two", -1, 55));
    EXPECT_EQ(2, tabs.GetItemCount());
    // The first tab inserted became the selected one by itself, so the previous selection is 0.
    EXPECT_EQ(0, tabs.SetCurSel(1));
    EXPECT_EQ(1, tabs.GetCurSel());
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    EXPECT_TRUE(tabs.GetItem(1, &item));
    EXPECT_EQ(55, item.lParam);
    // Returns the old size; a width of 0 means none had been set.
    EXPECT_EQ(0, tabs.SetItemSize(SIZE{40, 20}).cx);
    RECT r;
    EXPECT_TRUE(tabs.GetItemRect(1, &r));
    EXPECT_EQ(40, r.right - r.left); // owner-drawn buttons take the width given
    RECT page{0, 0, 200, 100};
    tabs.AdjustRect(FALSE, &page);
    // FALSE turns the control's rectangle into the area for the page. Its top moves below one row
    // of 20-pixel buttons with 2 pixels above and 2 below, from 0 to 24.
    EXPECT_EQ(2 + 20 + 2, page.top);
    TCHITTESTINFO hit{{r.left + 1, r.top + 1}, 0};
    EXPECT_EQ(1, tabs.HitTest(&hit));
    EXPECT_TRUE(tabs.SetItemState(0, TCIS_HIGHLIGHTED, TCIS_HIGHLIGHTED));
    // The mask asks for two states and only the one that was set comes back.
    EXPECT_EQ((DWORD)TCIS_HIGHLIGHTED, tabs.GetItemState(0, TCIS_HIGHLIGHTED | TCIS_BUTTONPRESSED));
    EXPECT_EQ(0u, tabs.SetExtendedStyle(TCS_EX_FLATSEPARATORS));
    EXPECT_EQ((DWORD)TCS_EX_FLATSEPARATORS, tabs.GetExtendedStyle());
    RedrawWindow(host.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_EQ((std::vector<UINT>{0, 1}), tabs.drawn); // the selected one last
    EXPECT_TRUE(tabs.DeleteItem(0));
    EXPECT_TRUE(tabs.DeleteAllItems());
    EXPECT_EQ(0, tabs.GetItemCount());
}

// The list's header, subclassed, draws its owner-drawn titles in its own DrawItem:
// the list object hands the header's WM_DRAWITEM back to it.
class SortHeader : public CHeaderCtrl {
public:
    std::vector<UINT> drawn;
    void DrawItem(LPDRAWITEMSTRUCT d) override { drawn.push_back(d->itemID); }
};

// Order for SortItems, which passes the items' data values and not their indexes. A negative
// result puts the first one ahead; the difference is enough for the small values used here.
int CALLBACK ByData(LPARAM a, LPARAM b, LPARAM) {
    return (int)(a - b);
}

TEST_F(ControlClassesTest, ListHeaderImageListToolTipAndStatusBarMembers) {
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, RECT{0, 0, 200, 120}, &host, 3));
    EXPECT_EQ(0, list.InsertColumn(0, u"Name", LVCFMT_LEFT, 80));
    EXPECT_EQ(1, list.InsertColumn(1, u"Note", LVCFMT_RIGHT, 60));
    // Inserted with data 2 and then 1, so sorting by data has to swap the rows; the later checks
    // rely on the swapped order.
    EXPECT_EQ(0, list.InsertItem(LVIF_TEXT | LVIF_PARAM, 0, u"b", 0, 0, 0, 2));
    EXPECT_EQ(1, list.InsertItem(LVIF_TEXT | LVIF_PARAM, 1, u"a", 0, 0, 0, 1));
    EXPECT_TRUE(list.SetItemText(0, 1, u"note"));
    WCHAR text[8] = {};
    EXPECT_EQ(4, list.GetItemText(0, 1, text, 8));
    EXPECT_TRUE(list.SortItems(ByData, 0));
    EXPECT_EQ(1u, list.GetItemData(0));
    LVFINDINFOW find{};
    find.flags = LVFI_PARAM;
    find.lParam = 2;
    // The item with data 2 was inserted first and stands at index 1 after the sort.
    EXPECT_EQ(1, list.FindItem(&find));
    EXPECT_TRUE(list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED));
    // Starting from -1 includes item 0 in the search.
    EXPECT_EQ(1, list.GetNextItem(-1, LVNI_SELECTED));
    RECT r;
    EXPECT_TRUE(list.GetItemRect(0, &r, LVIR_BOUNDS));
    // The row spans both columns: 80 + 60.
    EXPECT_EQ(140, r.right - r.left);
    EXPECT_EQ(0, list.HitTest(POINT{5, r.top + 2}));

    SortHeader header;
    // The list created this header window; the object only takes over its messages for a while.
    ASSERT_TRUE(header.SubclassWindow(list.GetHeaderCtrl()->m_hWnd));
    EXPECT_EQ(2, header.GetItemCount());
    HDITEMW item{};
    // Only the format is changed, and only for column 0, which is why the other title does not
    // reach DrawItem.
    item.mask = HDI_FORMAT;
    item.fmt = HDF_OWNERDRAW;
    EXPECT_TRUE(header.SetItem(0, &item));
    RedrawWindow(host.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_EQ((std::vector<UINT>{0}), header.drawn);
    // Detached before the object ends, because a CWnd destructor destroys the window it still
    // holds, and the header belongs to the list.
    header.UnsubclassWindow();

    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLORDDB | ILC_MASK, 0, 4));
    // The list was created with no images; this makes two blank ones, so that index 1 exists for
    // the overlay below.
    EXPECT_TRUE(images.SetImageCount(2));
    EXPECT_EQ(2, images.GetImageCount());
    EXPECT_TRUE(images.SetOverlayImage(1, 1));
    EXPECT_EQ(nullptr, list.SetImageList(&images, LVSIL_SMALL));
    EXPECT_EQ(images.m_hImageList, list.GetImageList(LVSIL_SMALL));
    // images is declared after list and therefore destroyed first, along with its handle, so the
    // control must let go of it. The cast selects the overload that takes a handle.
    list.SetImageList((HIMAGELIST) nullptr, LVSIL_SMALL);
    CImageList* drag = list.CreateDragImage(0, nullptr);
    ASSERT_NE(nullptr, drag);
    EXPECT_EQ(1, drag->GetImageCount());
    // CreateDragImage returns a new object that the caller has to delete.
    delete drag;

    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&host, TTS_ALWAYSTIP));
    EXPECT_TRUE(tip.AddTool(&list, u"the list"));
    EXPECT_EQ(1, tip.GetToolCount());
    WCHAR got[80] = {};
    tip.GetText(got, &list);
    EXPECT_EQ(std::u16string(u"the list"), got);
    RECT margin{2, 2, 2, 2};
    tip.SetMargin(&margin);
    tip.Activate(TRUE);
    MSG m{list.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), 0, {}};
    tip.RelayEvent(&m);
    // The mouse move relayed above starts the tip's delay. The test clock is moved on by 400 ms
    // without sleeping, and Pump then delivers the timer that shows the tip.
    xeport::ClockAdvance(400);
    Pump();
    EXPECT_TRUE(tip.IsWindowVisible());
    tip.DelTool(&list);
    EXPECT_EQ(0, tip.GetToolCount());
    // A tracking tool, as the grid keeps one for its window.
    TOOLINFOW track{};
    track.cbSize = sizeof track;
    track.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT;
    track.hwnd = list.m_hWnd;
    track.lpszText = const_cast<LPWSTR>(u"tracked");
    ASSERT_TRUE(tip.SendMessage(TTM_ADDTOOLW, 0, (LPARAM)&track));
    // Set before the tip is activated. With TTF_ABSOLUTE the window's corner is placed exactly
    // there, which the rectangle check relies on.
    tip.TrackPosition(33, 44);
    tip.TrackActivate(&track, TRUE);
    EXPECT_TRUE(tip.IsWindowVisible());
    RECT at{};
    tip.GetWindowRect(&at);
    EXPECT_EQ(33, at.left);
    EXPECT_EQ(44, at.top);
    RECT inner = at;
    // FALSE turns the window's rectangle into the text's and the default turns it back, so the
    // pair must return to the start.
    EXPECT_TRUE(tip.AdjustRect(&inner, FALSE));
    EXPECT_TRUE(tip.AdjustRect(&inner));
    EXPECT_EQ(at.left, inner.left);
    EXPECT_EQ(at.bottom, inner.bottom);
    tip.TrackActivate(&track, FALSE);
    EXPECT_FALSE(tip.IsWindowVisible());
    tip.DestroyWindow();

    CStatusBarCtrl bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, &host, 4));
    // Right edges of the parts; -1 stretches the last one to the end of the bar.
    int rights[2] = {100, -1};
    EXPECT_TRUE(bar.SetParts(2, rights));
    EXPECT_TRUE(bar.SetText(u"busy", 1, SBT_POPOUT));
    int type = 0;
    EXPECT_EQ(4, bar.GetText(text, 1, &type));
    EXPECT_EQ(SBT_POPOUT, type);
    EXPECT_TRUE(bar.GetRect(1, &r));
    // The first part ends at 100 and a gap of 2 pixels follows.
    EXPECT_EQ(102, r.left);
}

// A tree whose items are the window's own, as the tree component's is: texts asked
// for through the reflected notification; the right press hears the release first.
class RowTree : public CTreeCtrl {
public:
    // Log of the handlers in the order they ran; the test reads the nesting of the calls from it.
    std::vector<std::string> order;
    void OnGetDispInfo(NMHDR* nm, LRESULT* result) {
        auto* di = (NMTVDISPINFOW*)nm;
        // Static, because the control reads pszText after this handler has returned. The next
        // request overwrites it, and the digit arithmetic works only for data values 0 to 9.
        static std::u16string text;
        text = u"row " + std::u16string(1, (char16_t)(u'0' + di->item.lParam));
        di->item.pszText = text.data();
        order.push_back("text of " + std::to_string(di->item.lParam));
        *result = 0;
    }
    void OnRClick(NMHDR*, LRESULT* result) {
        order.push_back("right click");
        *result = 1;
    }
    void OnRButtonDown(UINT, POINT) {
        order.push_back("press");
        // Runs the control's own handling of the press. The entry after it shows what happened
        // before that handling returned.
        Default();
        order.push_back("press returns");
    }
    DECLARE_MESSAGE_MAP()
};
// The control sends these notifications to its parent; the reflect entries let the tree object
// answer them, so the host needs no handlers of its own.
BEGIN_MESSAGE_MAP(RowTree, CTreeCtrl)
ON_NOTIFY_REFLECT(TVN_GETDISPINFOW, OnGetDispInfo)
ON_NOTIFY_REFLECT(NM_RCLICK, OnRClick)
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

TEST_F(ControlClassesTest, TreeToolbarAndLoadedImageListMembers) {
    RowTree tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_CHECKBOXES, RECT{0, 0, 200, 120}, &host, 5));
    // No text is stored for this item: each time it is needed, the control asks OnGetDispInfo,
    // which builds "row 1" from the data value 1.
    HTREEITEM a = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, LPSTR_TEXTCALLBACKW, 0, 0, 0, 0, 1, TVI_ROOT, TVI_LAST);
    HTREEITEM b = tree.InsertItem(u"b", a);
    // TVI_FIRST puts this item ahead of the first root although it is inserted last. The visible
    // order becomes c, a and, once a is expanded, b.
    HTREEITEM c = tree.InsertItem(u"c", 1, 1, TVI_ROOT, TVI_FIRST);
    EXPECT_EQ(3u, tree.GetCount());
    EXPECT_EQ(c, tree.GetRootItem());
    EXPECT_EQ(a, tree.GetNextSiblingItem(c));
    EXPECT_EQ(c, tree.GetPrevSiblingItem(a));
    EXPECT_EQ(b, tree.GetChildItem(a));
    EXPECT_EQ(a, tree.GetParentItem(b));
    EXPECT_TRUE(tree.ItemHasChildren(a));
    EXPECT_FALSE(tree.ItemHasChildren(b));
    EXPECT_EQ(std::u16string(u"row 1"), tree.GetItemText(a));
    // Exactly one request so far, so the calls up to here did not ask for the text.
    EXPECT_EQ((std::vector<std::string>{"text of 1"}), tree.order);
    EXPECT_TRUE(tree.SetItemText(b, u"bee"));
    EXPECT_EQ(std::u16string(u"bee"), tree.GetItemText(b));
    EXPECT_TRUE(tree.SetItemData(b, 42));
    EXPECT_EQ(42u, tree.GetItemData(b));
    // Values no image index can have, so an output left unwritten would be noticed.
    int image = -9, selected = -9;
    EXPECT_TRUE(tree.GetItemImage(c, image, selected));
    EXPECT_EQ(1, image);
    EXPECT_TRUE(tree.SetCheck(c, TRUE));
    EXPECT_TRUE(tree.GetCheck(c));
    EXPECT_TRUE(tree.SetCheck(c, FALSE));
    EXPECT_FALSE(tree.GetCheck(c));
    EXPECT_TRUE(tree.Expand(a, TVE_EXPAND));
    EXPECT_EQ((UINT)TVIS_EXPANDED, tree.GetItemState(a, TVIS_EXPANDED));
    EXPECT_EQ(b, tree.GetNextVisibleItem(a));
    EXPECT_TRUE(tree.SelectItem(b));
    EXPECT_EQ(b, tree.GetSelectedItem());
    EXPECT_TRUE(tree.SelectDropTarget(c));
    EXPECT_EQ(c, tree.GetDropHilightItem());
    EXPECT_EQ(c, tree.GetFirstVisibleItem());
    RECT r{};
    EXPECT_TRUE(tree.GetItemRect(b, &r, FALSE));
    // b is the third visible row after c and a, and rows are 18 pixels high: its top is at 36.
    // This depends on a having been expanded.
    EXPECT_EQ(2 * 18, r.top);
    UINT flags = 0;
    // x = 190 is far to the right of the short label but still on its row.
    EXPECT_EQ(b, tree.HitTest(POINT{190, r.top + 2}, &flags));
    EXPECT_EQ((UINT)TVHT_ONITEMRIGHT, flags);
    tree.SetIndent(24);
    EXPECT_EQ(24u, tree.GetIndent());
    EXPECT_EQ(18, tree.SetItemHeight(30));
    EXPECT_EQ(30, tree.GetItemHeight());
    // -1 restores the default height, and the return value is the height just replaced.
    EXPECT_EQ(30, tree.SetItemHeight(-1));
    EXPECT_EQ((COLORREF)CLR_NONE, tree.SetBkColor(RGB(1, 2, 3)));
    EXPECT_EQ(RGB(1, 2, 3), tree.GetBkColor());
    EXPECT_EQ((COLORREF)CLR_NONE, tree.SetTextColor(RGB(4, 5, 6)));
    EXPECT_EQ(RGB(4, 5, 6), tree.GetTextColor());
    // 120 pixels hold six full rows of 18. The default height had to be restored first, since only
    // four rows of 30 would fit.
    EXPECT_EQ(6u, tree.GetVisibleCount());

    // The right press returns after the release, which its notification tells (the
    // control paints meanwhile, asking for texts).
    tree.order.clear();
    tree.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    std::vector<std::string> presses;
    // Text requests are left out, since their number depends on how often the control paints.
    for (const std::string& line : tree.order)
        if (line.rfind("text of", 0) != 0) presses.push_back(line);
    EXPECT_EQ((std::vector<std::string>{"press", "right click", "press returns"}), presses);

    // Image lists from a bitmap resource.
    CImageList strip;
    // The bitmap is cut into images 16 pixels wide, which gives three; white becomes the
    // transparent colour.
    ASSERT_TRUE(strip.Create(601, 16, 1, RGB(255, 255, 255)));
    EXPECT_EQ(3, strip.GetImageCount());
    IMAGEINFO info{};
    EXPECT_TRUE(strip.GetImageInfo(0, &info));
    EXPECT_EQ(16, info.rcImage.right - info.rcImage.left);
    EXPECT_EQ(nullptr, tree.SetImageList(&strip, TVSIL_NORMAL));
    EXPECT_EQ(strip.m_hImageList, tree.GetImageList(TVSIL_NORMAL));
    EXPECT_TRUE(tree.DeleteItem(a));
    // Deleting a took its child b along, so of three items only c is left.
    EXPECT_EQ(1u, tree.GetCount());
    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(0u, tree.GetCount());
    CImageList none;
    EXPECT_FALSE(none.Create(999, 16, 1, RGB(255, 255, 255)));

    CToolBarCtrl bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NORESIZE | CCS_NODIVIDER,
                           RECT{0, 130, 200, 160}, &host, 20));
    // The strings form a list closed by an empty one: the written \0 ends "Stop", and the
    // literal's own terminator closes the list. The result is the index of the first string added.
    EXPECT_EQ(0, bar.AddStrings(u"Go\0Stop\0"));
    bar.SetImageList(&strip);
    // The second number is the command and the last one the string index: command 7 shows "Go",
    // command 8 shows "Stop".
    const TBBUTTON buttons[] = {{0, 7, TBSTATE_ENABLED, BTNS_AUTOSIZE, {}, 0, 0},
                                {2, 8, TBSTATE_ENABLED, BTNS_AUTOSIZE | BTNS_CHECK, {}, 0, 1}};
    EXPECT_TRUE(bar.AddButtons(2, buttons));
    EXPECT_EQ(2, bar.GetButtonCount());
    // Commands and positions are different numbers: the calls for text, pressing, checking and
    // state take 7 or 8, while GetItemRect, SetHotItem, GetButton and DeleteButton take 0 or 1.
    EXPECT_EQ(1, bar.CommandToIndex(8));
    EXPECT_EQ(std::u16string(u"Stop"), bar.GetButtonText(8));
    EXPECT_TRUE(bar.GetItemRect(0, &r));
    EXPECT_EQ(0, r.left);
    // 43 in all: the 16-pixel image, 4, two letters of 8 pixels for "Go", and 7. The second button
    // begins at the same 43.
    EXPECT_EQ(16 + 4 + 16 + 7, r.right);
    EXPECT_EQ(17 + 7, r.bottom);
    EXPECT_TRUE(bar.GetRect(8, &r));
    EXPECT_EQ(43, r.left);
    POINT p{44, 3};
    EXPECT_EQ(1, bar.HitTest(&p));
    EXPECT_TRUE(bar.PressButton(7));
    EXPECT_TRUE(bar.IsButtonPressed(7));
    EXPECT_TRUE(bar.CheckButton(8));
    EXPECT_TRUE(bar.IsButtonChecked(8));
    EXPECT_TRUE(bar.EnableButton(7, FALSE));
    EXPECT_FALSE(bar.IsButtonEnabled(7));
    // Disabling cleared only the enabled bit, so the earlier press is still there.
    EXPECT_EQ(TBSTATE_PRESSED, bar.GetState(7));
    EXPECT_EQ(-1, bar.SetHotItem(1));
    EXPECT_EQ(1, bar.GetHotItem());
    EXPECT_TRUE(bar.SetButtonSize(SIZE{40, 30}));
    EXPECT_EQ(MAKELONG(40, 30), (LONG)bar.GetButtonSize());
    TBBUTTON got{};
    EXPECT_TRUE(bar.GetButton(1, &got));
    EXPECT_EQ(8, got.idCommand);
    EXPECT_EQ(1, got.iString);
    EXPECT_TRUE(bar.DeleteButton(0));
    EXPECT_EQ(1, bar.GetButtonCount());
    // Both controls give up the image list before strip is destroyed with it. The tree was
    // declared before strip and would otherwise outlive it while still holding the handle.
    bar.SetImageList((HIMAGELIST) nullptr);
    bar.DestroyWindow();
    tree.SetImageList((HIMAGELIST) nullptr, TVSIL_NORMAL);
    tree.DestroyWindow();
}

} // namespace
