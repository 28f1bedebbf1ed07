// The owner-drawn menu: records per position, menus built from resource templates
// (and refused when a template breaks off), entries others appended made owner-drawn
// again, mnemonics, and the row sizes.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <xeport/sysparams.h>
#include <xeport/wingdi.h>

#include "XeHostFrame/XeMenus.h"
#include "text_width.h"

namespace {

// A null string pointer is turned into an empty string, because constructing a std::u16string from
// null is undefined. The tests can therefore compare records without text directly with u"".
std::u16string Text(const Xe_WString& s) {
    const WCHAR* p = s;
    return p ? p : u"";
}

// A menu template: the header, then per entry its flags, the id unless a popup,
// and the caption.
struct Template {
    // The four zero bytes are the template header: a version word of 0, then an offset word of 0.
    // BrokenTemplatesAreRefusedLeavingAnEmptyMenu patches bytes 0 and 2 to spoil one or the other.
    std::vector<uint8_t> bytes{0, 0, 0, 0};
    // Templates hold 16-bit words with the low byte first, so both halves are pushed by hand and
    // the result does not depend on the host's byte order. Anything above 16 bits is dropped.
    void Word(unsigned w) {
        bytes.push_back((uint8_t)w);
        bytes.push_back((uint8_t)(w >> 8));
    }
    // For a popup the id argument is ignored, since a popup entry has no id word in the template.
    // Its children must be the entries appended next, and the last entry of every level needs
    // MF_END, which the caller has to pass. Returning the template lets a level be written as one
    // chain.
    Template& Entry(unsigned flags, unsigned id, const std::u16string& caption) {
        Word(flags);
        if (!(flags & MF_POPUP)) Word(id);
        for (char16_t c : caption) Word(c);
        Word(0);
        return *this;
    }
};

// The program's own menu, its last popup ending the top level too.
Template ProgramMenu() {
    Template t;
    t.Entry(MF_POPUP, 0, u"&File").Entry(MF_END, 1012, u"E&xit");
    // The third child, with no flags, id 0 and an empty caption, is how a template spells a
    // separator; the first test checks position 2 of this popup for MF_SEPARATOR.
    t.Entry(MF_POPUP, 0, u"&Device")
        .Entry(0, 32778, u"&Reload\tF5")
        .Entry(0, 32782, u"&Source View")
        .Entry(0, 0, u"")
        .Entry(0, 32783, u"Alway on &Top")
        .Entry(MF_END, 32780, u"Disabled warning message");
    t.Entry(MF_POPUP, 0, u"&Window").Entry(0, 57650, u"&Cascade").Entry(0, 57651, u"Tile &Horizontally");
    t.Entry(MF_END, 57652, u"Tile &Vertically");
    t.Entry(MF_POPUP | MF_END, 0, u"&Help").Entry(MF_END, 57664, u"&About");
    return t;
}

// A window that stands in as the application's main window while it lives.
struct MainWindow {
    MainWindow() {
        // The window has to exist before the thread's main window pointer is switched to it. The
        // former pointer is kept, because the tests share one thread object and some of them
        // depend on there being no main window.
        wnd.CreateEx(0, u"STATIC", u"main", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr);
        before = AfxGetThread()->m_pMainWnd;
        AfxGetThread()->m_pMainWnd = &wnd;
    }
    ~MainWindow() {
        // The pointer goes back before the window is destroyed, so the thread does not refer to a
        // dead window in between.
        AfxGetThread()->m_pMainWnd = before;
        wnd.DestroyWindow();
    }
    LONG Width(const std::u16string& s) { return TextWidth(wnd.m_hWnd, nullptr, s); }
    CWnd wnd;
    CWnd* before = nullptr;
};

// By the entry's type: a popup's state word counts its entries where the flag sits.
bool OwnerDrawn(HMENU m, int pos) {
    // GetMenuState would mislead here: for a popup it returns the entry count in the high byte, so
    // a popup holding one entry gives 0x100, which is also the value of MF_OWNERDRAW. MIIM_FTYPE
    // reads the type alone. A failed query counts as not owner-drawn.
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_FTYPE;
    return GetMenuItemInfoW(m, (UINT)pos, TRUE, &mi) && (mi.fType & MFT_OWNERDRAW);
}

} // namespace

TEST(OwnerDrawnMenu, TemplateBuildsPlainBarOverOwnerDrawnPopups) {
    Template t = ProgramMenu();
    CMenuEx menu;
    ASSERT_TRUE(menu.BuildFromTemplate(t.bytes.data(), t.bytes.size()));
    ASSERT_EQ(menu.GetMenuItemCount(), 4) << "the nested end closed both levels";
    EXPECT_EQ(menu.m_subMenus.size(), 4u);
    const char16_t* bar[] = {u"&File", u"&Device", u"&Window", u"&Help"};
    for (int p = 0; p < 4; ++p) {
        WCHAR text[32] = {};
        menu.GetMenuString((UINT)p, text, 32, MF_BYPOSITION);
        EXPECT_EQ(std::u16string(text), bar[p]);
        // Bar entries stay plain for the system to draw, yet each still has a record with its
        // text, as the next check shows. In the popup below, every entry down to the separator is
        // owner-drawn.
        EXPECT_FALSE(OwnerDrawn(menu.m_hMenu, p)) << p;
        EXPECT_EQ(Text(menu.GetItemData(p)->m_strText), bar[p]);
    }
    // "Device" sits at the count less three; the window popup holds the arrange ids.
    HMENU device = GetSubMenu(menu.m_hMenu, menu.GetMenuItemCount() - 3);
    // Four bar entries less three is position 1, the device popup. The count is asserted first
    // because the checks after it address its entries by position.
    ASSERT_EQ(GetMenuItemCount(device), 5);
    EXPECT_EQ(GetMenuItemID(device, 0), 32778u);
    EXPECT_TRUE(GetMenuState(device, 2, MF_BYPOSITION) & MF_SEPARATOR);
    for (int p = 0; p < 5; ++p)
        EXPECT_TRUE(OwnerDrawn(device, p)) << p;
    HMENU window = GetSubMenu(menu.m_hMenu, 2);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(GetMenuItemID(window, p), 57650u + (UINT)p);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu.m_hMenu, 3), 0), 57664u);
}

TEST(OwnerDrawnMenu, BrokenTemplatesAreRefusedLeavingAnEmptyMenu) {
    // The popup carries MF_END, which closes the top level, but its one child does not, so the
    // data runs out while the popup's own level is still open.
    Template popupWithoutEnd;
    popupWithoutEnd.Entry(MF_POPUP | MF_END, 0, u"&File").Entry(0, 5, u"New");
    Template noTerminator;
    // MF_END and the id 7 are complete, but the caption is a lone x without the zero word that
    // ends a caption, so a reader has to stop at the size it was given.
    noTerminator.Word(MF_END);
    noTerminator.Word(7);
    noTerminator.Word(u'x');
    Template version1 = ProgramMenu();
    version1.bytes[0] = 1;
    Template farOffset = ProgramMenu();
    farOffset.bytes[2] = 0xFF;
    // The last row is a whole header followed by the flags word 0x0080, which is MF_END, and then
    // nothing where the id belongs. In the first row the vector is empty, so data() may be null
    // and the size has to be looked at before any byte.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"short header", {0, 0, 0}},
        {"header only", {0, 0, 0, 0}},
        {"version", version1.bytes},
        {"offset past the end", farOffset.bytes},
        {"popup left open", popupWithoutEnd.bytes},
        {"caption without end", noTerminator.bytes},
        {"entry cut in its id", {0, 0, 0, 0, 0x80, 0}},
    };
    for (const auto& c : cases) {
        CMenuEx menu;
        EXPECT_FALSE(menu.BuildFromTemplate(c.bytes.data(), c.bytes.size())) << c.name;
        // A refused template still leaves a valid, empty menu handle, and no records or submenus
        // from entries read before the break. Some cases fail after a popup was already read, so a
        // partial build has to be undone.
        EXPECT_NE(menu.m_hMenu, nullptr) << c.name;
        EXPECT_EQ(menu.GetMenuItemCount(), 0) << c.name;
        EXPECT_TRUE(menu.m_items.empty()) << c.name;
        EXPECT_TRUE(menu.m_subMenus.empty()) << c.name;
    }
    CMenuEx missing;
    // When the resource itself is not found no menu is created at all, so the handle stays null,
    // unlike after a refused build.
    EXPECT_FALSE(missing.LoadMenu(4321u));
    EXPECT_EQ(missing.m_hMenu, nullptr);
}

// Accelerator text lines up behind the widest label plus a space, padded just far
// enough: a level is aligned once, when it ends.
TEST(OwnerDrawnMenu, AcceleratorsAlignBehindTheWidestLabel) {
    MainWindow main;
    Template t;
    t.Entry(MF_POPUP | MF_END, 0, u"&Edit")
        .Entry(0, 1, u"&Go\tCtrl+G")
        .Entry(MF_END, 2, u"A much longer caption");
    CMenuEx menu;
    ASSERT_TRUE(menu.BuildFromTemplate(t.bytes.data(), t.bytes.size()));
    CMenuEx* edit = menu.m_subMenus.at(0);
    const std::u16string padded = Text(edit->GetItemData(0)->m_strText);
    const size_t tab = padded.find(u'\t');
    ASSERT_NE(tab, std::u16string::npos);
    EXPECT_EQ(padded.substr(tab), u"\tCtrl+G");
    const std::u16string label = padded.substr(0, tab);
    const LONG widest = main.Width(u"A much longer caption ");
    EXPECT_GE(main.Width(label), widest);
    // The unpadded label &Go has three characters, so a longer one proves that padding was added;
    // it also keeps the substr below from starting with an empty label.
    ASSERT_GT(label.size(), 3u);
    // Together with the check above this pins the padding to the minimum: the label reaches the
    // widest width, and with one character fewer it falls short of it. Aligning the same level
    // twice, or after every entry, could overshoot.
    EXPECT_LT(main.Width(label.substr(0, label.size() - 1)), widest) << "padded once, no further";
    EXPECT_EQ(Text(edit->GetItemData(1)->m_strText), u"A much longer caption");

    // Without a main window nothing is padded.
    AfxGetThread()->m_pMainWnd = nullptr;
    CMenuEx plain;
    ASSERT_TRUE(plain.BuildFromTemplate(t.bytes.data(), t.bytes.size()));
    EXPECT_EQ(Text(plain.m_subMenus.at(0)->GetItemData(0)->m_strText), u"&Go\tCtrl+G");
    // The fixture is put back as its constructor left it; its destructor then restores the pointer
    // from before the test.
    AfxGetThread()->m_pMainWnd = &main.wnd;
}

TEST(OwnerDrawnMenu, EntriesAppendedBehindItsBackBecomeOwnerDrawn) {
    CMenuEx menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(menu.AppendItem(0, 300, u"&Kept"));
    ASSERT_TRUE(menu.AppendItem(0, 301, u"Dropped"));
    // The record's address is kept so that the test can tell a reused record from a new one with
    // equal contents.
    CMenuExData* kept = menu.GetItemData(0);
    HMENU sub = CreatePopupMenu();
    // These calls go straight to the handle, so the menu object is not told. It still holds two
    // records while the system menu has four entries: two, plus three appended, less one deleted.
    ASSERT_TRUE(AppendMenuW(menu.m_hMenu, MF_STRING, 302, u"&Plain"));
    ASSERT_TRUE(AppendMenuW(menu.m_hMenu, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenuW(menu.m_hMenu, MF_POPUP, (UINT_PTR)sub, u"&Sub"));
    ASSERT_TRUE(DeleteMenu(menu.m_hMenu, 301, MF_BYCOMMAND));

    // A mnemonic sees the counts differ and resynchronises first.
    EXPECT_EQ(CMenuEx::MenuChar(u'p', MF_POPUP, &menu), MAKELRESULT(1, MNC_EXECUTE));
    ASSERT_EQ(menu.m_items.size(), 4u);
    EXPECT_EQ(menu.GetItemData(0), kept) << "a matching record is reused";
    // A popup has no command id, so its record holds the submenu handle instead, the same value
    // that AppendMenuW took in the id argument.
    const struct {
        UINT_PTR id;
        const char16_t* text;
        UINT flags;
    } want[] = {
        {300, u"&Kept", MF_BYPOSITION | MF_OWNERDRAW},
        {302, u"&Plain", MF_BYPOSITION | MF_OWNERDRAW},
        {0, u"", MF_BYPOSITION | MF_OWNERDRAW | MF_SEPARATOR},
        {(UINT_PTR)sub, u"&Sub", MF_BYPOSITION | MF_OWNERDRAW | MF_POPUP},
    };
    for (int p = 0; p < 4; ++p) {
        const CMenuExData* d = menu.GetItemData(p);
        EXPECT_EQ(d->m_nID, want[p].id) << p;
        EXPECT_EQ(Text(d->m_strText), want[p].text) << p;
        EXPECT_EQ(d->m_nFlags, want[p].flags) << p;
        EXPECT_TRUE(OwnerDrawn(menu.m_hMenu, p)) << p;
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_DATA;
        ASSERT_TRUE(GetMenuItemInfoW(menu.m_hMenu, (UINT)p, TRUE, &mi));
        // The system hands this value back as itemData when a row is measured or drawn, so it must
        // point at the current record of that position. An entry left with an old pointer would be
        // drawn from the wrong record.
        EXPECT_EQ(mi.dwItemData, (ULONG_PTR)d) << p;
    }
    // Making the entry owner-drawn must not detach or replace its submenu.
    EXPECT_EQ(GetSubMenu(menu.m_hMenu, 3), sub);
}

TEST(OwnerDrawnMenu, MnemonicsPickTheFirstMatchingEntry) {
    CMenuEx menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendItem(0, 1, u"&Open");
    menu.AppendItem(0, 2, u"&Options");
    menu.AppendItem(0, 0, nullptr);
    menu.AppendItem(0, 3, u"E&xit");
    // The low word of the answer is the position and the high word the action. Position 0 with
    // MNC_EXECUTE is 0x10000, which cannot be confused with the plain 0 for no match. E&xit
    // answers with 3 because the separator takes up position 2.
    const struct {
        UINT ch;
        UINT flags;
        LRESULT want;
    } cases[] = {
        {u'o', MF_POPUP, MAKELRESULT(0, MNC_EXECUTE)},
        {u'o', MF_POPUP, MAKELRESULT(0, MNC_EXECUTE)}, // typed again: still the first
        {u'O', MF_POPUP, MAKELRESULT(0, MNC_EXECUTE)},
        {u'X', MF_POPUP, MAKELRESULT(3, MNC_EXECUTE)},
        {u'q', MF_POPUP, 0},
        {u'o', 0, 0}, // not a popup
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMenuEx::MenuChar(c.ch, c.flags, &menu), c.want) << (char)c.ch;
    // The menu argument may be any CMenu. One that is not a CMenuEx gets 0 even though its caption
    // would match, as it has no records to search.
    CMenu plain;
    ASSERT_TRUE(plain.CreatePopupMenu());
    plain.AppendMenu(MF_STRING, 1, u"&Open");
    EXPECT_EQ(CMenuEx::MenuChar(u'o', MF_POPUP, &plain), 0);
}

TEST(OwnerDrawnMenu, RowsAreAtLeastTheMenuHeight) {
    CMenuEx menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendItem(0, 1, u"&Open\tCtrl+O");
    menu.AppendItem(MF_SEPARATOR, 0, nullptr);
    // Width and height start at 50 so that it shows which of them MeasureItem writes. A separator
    // is sized from the system metric alone and needs no main window.
    MEASUREITEMSTRUCT sep{ODT_MENU, 0, 0, 50, 50, (ULONG_PTR)menu.GetItemData(1)};
    menu.MeasureItem(&sep);
    EXPECT_EQ(sep.itemWidth, 0u);
    EXPECT_EQ(sep.itemHeight, (UINT)(GetSystemMetrics(SM_CYMENU) / 2));

    MEASUREITEMSTRUCT row{ODT_MENU, 0, 1, 50, 50, (ULONG_PTR)menu.GetItemData(0)};
    menu.MeasureItem(&row);
    EXPECT_EQ(row.itemWidth, 50u) << "without a main window the size stays";
    EXPECT_EQ(row.itemHeight, 50u);

    // The window is created halfway through, so the same row is measured first without and then
    // with a main window.
    MainWindow main;
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof menu.m_menuFont, &menu.m_menuFont);
    row.itemWidth = row.itemHeight = 0;
    menu.MeasureItem(&row);
    // The text is measured whole, ampersand and tab included, and 33 is added to its width.
    EXPECT_EQ(row.itemWidth, (UINT)(main.Width(u"&Open\tCtrl+O") + 33));
    EXPECT_GE(row.itemHeight, (UINT)GetSystemMetrics(SM_CYMENU));
    EXPECT_GE(row.itemHeight, 19u);
}

TEST(OwnerDrawnMenu, DeletingEntriesFreesTheirRecordsAndSubMenus) {
    CMenuEx menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendItem(0, 1, u"One");
    CMenuEx* sub = menu.AppendPopup(0, u"Sub");
    ASSERT_NE(sub, nullptr);
    // The handle is copied now, because deleting the entry also frees the submenu object that sub
    // points to.
    HMENU subHandle = sub->m_hMenu;
    menu.AppendItem(0, 2, u"Two");
    // The two ways of missing an entry differ: a position past the end reports success, while an
    // unknown command id reports failure. Neither changes the menu, which still holds One, Sub and
    // Two for the deletions that follow.
    EXPECT_TRUE(menu.DeleteItem(9, MF_BYPOSITION)) << "past the end: nothing to do";
    EXPECT_FALSE(menu.DeleteItem(77, MF_BYCOMMAND));
    EXPECT_TRUE(menu.DeleteItem(2, MF_BYCOMMAND));
    EXPECT_TRUE(menu.DeleteItem(1, MF_BYPOSITION));
    EXPECT_TRUE(menu.m_subMenus.empty());
    EXPECT_FALSE(IsMenu(subHandle));
    ASSERT_EQ(menu.m_items.size(), 1u);
    EXPECT_EQ(menu.GetMenuItemCount(), 1);
    EXPECT_EQ(Text(menu.GetItemData(0)->m_strText), u"One");
    // A position beyond the last record yields null, so callers can probe without checking the
    // count first.
    EXPECT_EQ(menu.GetItemData(1), nullptr);
}

namespace {

// A row of 120 by 20 drawn into a bitmap of the menu's colours.
struct Canvas {
    Canvas() {
        screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        // The bitmap is made for the screen DC, because a new memory DC holds a monochrome bitmap
        // and one compatible with it would have no colours. It is larger than the row, and its
        // fill colour is not among those the test sets, so untouched pixels can be recognised.
        bitmap = CreateCompatibleBitmap(screen, 140, 30);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, 140, 30};
        HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
        FillRect(dc, &all, b);
        DeleteObject(b);
    }
    ~Canvas() {
        // The old bitmap is selected back first, since a bitmap cannot be deleted while it is
        // selected into a DC.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
    }
    // The bounds of the pixels of exactly one colour; empty when there is none.
    RECT Bounds(COLORREF colour) {
        // The start values lie outside the bitmap on the wrong sides, so the first match replaces
        // all four. Right and bottom are exclusive: a single pixel at 5, 3 gives 5, 3, 6, 4. If
        // right is still negative, nothing matched.
        RECT r{1000, 1000, -1, -1};
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 140; ++x)
                if (GetPixel(dc, x, y) == colour) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r.right < 0 ? RECT{0, 0, 0, 0} : r;
    }
    void Draw(CMenuEx& menu, int position, UINT state, RECT row = {0, 0, 120, 20}) {
        // This is the structure an owner receives with WM_DRAWITEM, filled in by hand; itemData
        // carries the record, as it does for a real menu row.
        DRAWITEMSTRUCT d{ODT_MENU, 0, menu.GetMenuItemID(position), ODA_DRAWENTIRE, state, nullptr, dc, row,
                         (ULONG_PTR)menu.GetItemData(position)};
        menu.DrawItem(&d);
    }
    HDC screen, dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

} // namespace

TEST(OwnerDrawnMenu, DisabledTextIsEmbossedUnlessSelected) {
    // Colours apart from one another, so each part of the drawing can be told.
    const int which[] = {COLOR_MENU, COLOR_MENUTEXT, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT, COLOR_BTNHIGHLIGHT,
                         COLOR_GRAYTEXT};
    // System colours outlive the test, so the current ones are saved here and put back at its end.
    COLORREF saved[6];
    for (int i = 0; i < 6; ++i)
        saved[i] = GetSysColor(which[i]);
    const COLORREF mine[] = {RGB(200, 200, 200), RGB(0, 0, 0),     RGB(0, 0, 128),
                             RGB(255, 255, 0),   RGB(255, 255, 255), RGB(128, 128, 128)};
    SetSysColors(6, which, mine);
    CMenuEx menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendItem(MF_GRAYED, 1, u"WWWW");
    menu.AppendItem(0, 0, nullptr);
    {
        Canvas c;
        c.Draw(menu, 0, ODS_GRAYED);
        const RECT gray = c.Bounds(RGB(128, 128, 128)), light = c.Bounds(RGB(255, 255, 255));
        ASSERT_LT(gray.left, gray.right) << "gray text drawn";
        ASSERT_LT(light.left, light.right) << "its highlight copy drawn";
        // The highlight copy lies one pixel right of and below the gray text, so its bounds end
        // exactly one further on both sides.
        EXPECT_EQ(light.right, gray.right + 1);
        EXPECT_EQ(light.bottom, gray.bottom + 1);
        EXPECT_GE(gray.left, 25) << "text starts after the check column";
        const RECT back = c.Bounds(RGB(200, 200, 200));
        EXPECT_EQ(back.left, 0);
        EXPECT_EQ(back.right, 120);
    }
    {
        Canvas c;
        c.Draw(menu, 0, ODS_GRAYED | ODS_SELECTED);
        const RECT high = c.Bounds(RGB(0, 0, 128));
        EXPECT_EQ(high.left, 0);
        EXPECT_EQ(high.right, 120);
        EXPECT_LT(c.Bounds(RGB(200, 200, 200)).left, c.Bounds(RGB(200, 200, 200)).right)
            << "selected gray text takes the menu colour";
        // Bounds gives an empty rectangle for an absent colour, so a right edge of 0 means that
        // neither gray text nor a highlight copy was drawn.
        EXPECT_EQ(c.Bounds(RGB(128, 128, 128)).right, 0);
        EXPECT_EQ(c.Bounds(RGB(255, 255, 255)).right, 0);
    }
    {
        Canvas c;
        // Top and bottom are both 5. The canvas colour must still reach the full 140 by 30 and the
        // menu colour must not appear.
        c.Draw(menu, 0, 0, RECT{0, 5, 120, 5});
        EXPECT_EQ(c.Bounds(RGB(1, 2, 3)).right, 140) << "a row without height stays undrawn";
        EXPECT_EQ(c.Bounds(RGB(1, 2, 3)).bottom, 30);
        EXPECT_EQ(c.Bounds(RGB(200, 200, 200)).right, 0);
    }
    SetSysColors(6, which, saved);
}

namespace {

// A menu that counts the rows it was asked to measure and draw.
struct CountingMenu : CMenuEx {
    void MeasureItem(LPMEASUREITEMSTRUCT item) override {
        ++measured;
        CMenuEx::MeasureItem(item);
        // The base class measures first; the result is then raised to at least 18 by 150, so the
        // test knows sizes to expect whatever the font.
        item->itemHeight = std::max(item->itemHeight, 18u);
        item->itemWidth = std::max(item->itemWidth, 150u);
    }
    void DrawItem(LPDRAWITEMSTRUCT item) override {
        ++drawn;
        if (item->itemState & ODS_SELECTED) ++selected;
        rows.push_back(item->rcItem);
        CMenuEx::DrawItem(item);
    }
    int measured = 0, drawn = 0, selected = 0;
    std::vector<RECT> rows;
};

// An owner that closes any open popup as soon as the menu loop goes idle.
struct ClosingOwner : CWnd {
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // TrackPopupMenuEx does not return while the popup is open. WM_ENTERIDLE reaches the owner
        // once the menu has no messages left to handle, so ending it here closes the popup without
        // any input.
        if (message == WM_ENTERIDLE) EndMenu();
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace

TEST(OwnerDrawnMenu, TheLayersPopupAsksItsOwnerToMeasureAndDrawEachRow) {
    ClosingOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, u"STATIC", u"owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    CountingMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendItem(0, 1, u"&Open\tCtrl+O");
    menu.AppendItem(0, 0, nullptr);
    menu.AppendItem(MF_GRAYED, 2, u"&Close");
    TrackPopupMenuEx(menu.m_hMenu, TPM_RETURNCMD, 10, 10, owner.m_hWnd, nullptr);
    EXPECT_EQ(menu.measured, 3);
    // Drawing is checked as a minimum because a row may be painted more than once, whereas each of
    // the three entries is measured exactly once.
    EXPECT_GE(menu.drawn, 3);
    EXPECT_EQ(menu.selected, 0);
    ASSERT_GE(menu.rows.size(), 3u);
    EXPECT_GE(menu.rows[0].bottom - menu.rows[0].top, 18) << "at least what the menu asked";
    EXPECT_EQ(menu.rows[1].bottom - menu.rows[1].top, 18) << "the separator as measured";
    EXPECT_EQ(menu.rows[1].top, menu.rows[0].bottom);
    EXPECT_GE(menu.rows[0].right - menu.rows[0].left, 150);
    owner.DestroyWindow();
}
