// The shortcut list view: its report columns, the layout of the shortcut items,
// the item images, the background image's place, sorting, dragging and keys.
#include <xeport/oleauto.h>

#include "shortcut_view_fixture.h"

namespace {

// A bitmap of the given size and depth, for the item images.
HBITMAP MakeBitmap(int width, int height, int bits = 32) {
    // Room for the colour table of a palette bitmap.
    struct {
        BITMAPINFOHEADER header;
        // With biClrUsed left at zero, an 8-bit bitmap makes CreateDIBSection read 256 colour
        // entries right after the header, so a plain BITMAPINFO with its single entry would be
        // read past its end.
        RGBQUAD colours[256];
    } bi{};
    bi.header.biSize = sizeof bi.header;
    bi.header.biWidth = width;
    // The negative height asks for a top-down bitmap, whose first row is the top one.
    bi.header.biHeight = -height;
    bi.header.biPlanes = 1;
    bi.header.biBitCount = (WORD)bits;
    void* pixels = nullptr;
    // The pixel address has to be received but is not used. The caller owns the returned bitmap
    // and has to delete it.
    return CreateDIBSection(nullptr, (const BITMAPINFO*)&bi, DIB_RGB_COLORS, &pixels, nullptr, 0);
}

// A memory context over a 32-bit bitmap of the given size.
struct Canvas {
    // The bitmap is made in the initialiser list, so it exists when the body selects it into the
    // context. The struct holds raw handles that its destructor frees, so it must not be copied.
    Canvas(int width, int height) : bitmap(MakeBitmap(width, height)) {
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~Canvas() {
        // The old object goes back first, because GDI does not delete a bitmap that is still
        // selected into a context.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HBITMAP bitmap;
    HDC dc;
    HGDIOBJ old;
};

} // namespace

// The title string is split at the colon into the first two column titles, and the third column
// gets an empty one. The first two widths are each a third of the client width by integer
// division, while the third is a fixed 900.
TEST_F(ShortcutViewTest, ReportModeMakesThreeColumnsFromTheHeaderTitle) {
    frame.m_strShortcutHeaderTitle = Xe_WString(u"Title:Description");
    MakeView(600, 400);
    view->SetReportMode(0);
    EXPECT_EQ(view->m_nDisplayMode, 1);
    EXPECT_TRUE(view->GetStyle() & LVS_REPORT);
    EXPECT_FALSE(view->GetStyle() & LVS_NOSCROLL);
    CHeaderCtrl* header = List().GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->GetItemCount(), 3);
    // The expected widths start from the client width the window reports, not from the 600 passed
    // in, so they hold whatever the window's edges take.
    RECT client{};
    view->GetClientRect(&client);
    const int widths[3] = {(int)client.right / 3, (int)client.right / 3, 900};
    const char16_t* titles[3] = {u"Title", u"Description", u""};
    for (int i = 0; i < 3; ++i) {
        WCHAR text[64] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT | HDI_FORMAT | HDI_WIDTH;
        // HDITEM does not bring its own text storage: GetItem writes into this buffer, up to
        // cchTextMax characters. Both are set up afresh for each column, so no text is left from
        // the one before.
        item.pszText = text;
        item.cchTextMax = 64;
        ASSERT_TRUE(header->GetItem(i, &item));
        EXPECT_EQ(std::u16string(text), titles[i]) << i;
        EXPECT_EQ(item.cxy, widths[i]) << i;
        // Every column but the last is drawn by the view's header.
        EXPECT_EQ((item.fmt & HDF_OWNERDRAW) != 0, i < 2) << i;
    }
    // The view's m_header is bound to the same window as the list's own header, which is how the
    // drawing and the sort state kept there apply to these columns.
    EXPECT_EQ(view->m_header.m_hWnd, header->m_hWnd);
    // Back to icons: the columns stay for the next switch.
    view->SetIconMode(0);
    EXPECT_EQ(view->m_nDisplayMode, 0);
    EXPECT_TRUE(view->GetStyle() & LVS_NOSCROLL);
    // A second switch that inserted its columns again would leave 6 instead of 3.
    view->SetReportMode(0);
    EXPECT_EQ(header->GetItemCount(), 3);
}

TEST_F(ShortcutViewTest, TheDisplayTypeDecidesTheModeAtTheInitialUpdate) {
    // The odd capitals show that the comparison ignores case. The string has to be set before
    // MakeView, because the mode is chosen while the view comes up.
    frame.m_strShortcutDisplayType = Xe_WString(u"rEPORT");
    AddShortcut(u"a");
    MakeView();
    EXPECT_EQ(view->m_nDisplayMode, 1);
    EXPECT_TRUE(view->GetStyle() & LVS_REPORT);
}

// In the horizontal layout a zero coordinate counts as not given, so the first item lands at 20,
// 10 and each next one 45 further right: 65, then 110. In the second case the first x of 100 is
// kept while its zero y becomes 10, and the second item's own 7, 7 is overridden by 145, 10.
TEST_F(ShortcutViewTest, ItemsArePlacedByTheAlignment) {
    struct Case {
        int align;
        POINT first, second, third; // given
        POINT wantFirst, wantSecond, wantThird;
    };
    const Case cases[] = {
        // Horizontal: each next item one margin and image width to the right.
        {0, {0, 0}, {0, 0}, {0, 0}, {20, 10}, {65, 10}, {110, 10}},
        // The first keeps its own non-zero coordinate; the others follow it.
        {0, {100, 0}, {7, 7}, {0, 0}, {100, 10}, {145, 10}, {190, 10}},
        // Align 2: every item where its description put it.
        {2, {300, 40}, {7, 9}, {500, 200}, {300, 40}, {7, 9}, {500, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        // The entries of the previous case can go here because its view was destroyed at the end
        // of the loop body. Items keep pointers to their entries, so entries must not be deleted
        // under a living view.
        frame.DeleteDescriptions();
        frame.m_nShortcutAlign = c.align;
        // The entries come before MakeView, since they are placed while the view is being made.
        // That is also why each case needs a view of its own.
        XeICon* a = AddShortcut(u"a", c.first.x, c.first.y);
        XeICon* b = AddShortcut(u"b", c.second.x, c.second.y);
        XeICon* d = AddShortcut(u"c", c.third.x, c.third.y);
        MakeView();
        EXPECT_EQ(ItemPosition(a).x, c.wantFirst.x);
        EXPECT_EQ(ItemPosition(a).y, c.wantFirst.y);
        EXPECT_EQ(ItemPosition(b).x, c.wantSecond.x);
        EXPECT_EQ(ItemPosition(b).y, c.wantSecond.y);
        EXPECT_EQ(ItemPosition(d).x, c.wantThird.x);
        EXPECT_EQ(ItemPosition(d).y, c.wantThird.y);
        // The computed place is written back to the entry as well: in the first case this x goes
        // from 0 to 65.
        EXPECT_EQ(b->m_nX, c.wantSecond.x);
        view->DestroyWindow();
        view = nullptr;
    }
}

TEST_F(ShortcutViewTest, VerticalItemsStepByImageAndTextHeight) {
    frame.m_nShortcutAlign = 1;
    XeICon* a = AddShortcut(u"a");
    XeICon* b = AddShortcut(u"b");
    MakeView();
    EXPECT_EQ(ItemPosition(a).y, 10);
    EXPECT_EQ(ItemPosition(b).x, 20);
    // The second item lies below the first one's 10 by the frame's top margin plus the height of a
    // text line, and its x stays at 20. Both amounts are read at run time, so the test does not
    // depend on the system font.
    EXPECT_EQ(ItemPosition(b).y, 10 + frame.m_nShortcutTopMargin + view->GetTextHeight());
}

TEST_F(ShortcutViewTest, ItemsShowTheirEntryWithDescriptionOverlayAndState) {
    // This entry passes 0 as its last argument where the next one takes the default, and its item
    // is the one checked for the overlay below.
    XeICon* multi = AddShortcut(u"many", 0, 0, u"f", 0);
    multi->m_strDescription = Xe_WString(u"opens several");
    XeICon* open = AddShortcut(u"open");
    // State 0 is that of an entry whose window is open. Such an entry gets no item, so the lookup
    // after MakeView gives -1.
    open->m_nState = 0;
    MakeView();
    EXPECT_EQ(view->FindItemByData(open), -1);
    const int item = view->FindItemByData(multi);
    ASSERT_GE(item, 0);
    EXPECT_EQ(ItemText(item, 0), u"many");
    EXPECT_EQ(ItemText(item, 1), u"opens several");
    // The overlay index sits in bits 8 to 11 of the item state, so index 1 reads back as 0x100 and
    // has to be compared in its shifted form.
    EXPECT_EQ(List().GetItemState(item, LVIS_OVERLAYMASK), (UINT)INDEXTOOVERLAYMASK(1));
    // The item data is the entry pointer itself, and FindItemByData relies on it to find an item
    // again.
    EXPECT_EQ((XeICon*)List().GetItemData(item), multi);
    // A minimised window's item says so in the third column, under its own text.
    open->m_nState = 2;
    // The state has to be 2 before the insertion, which fills the third column from it. Passing
    // the item count as the index appends, and the returned index is the one to use afterwards.
    const int minimised = view->InsertItem(List().GetItemCount(), open, u"Window title");
    EXPECT_EQ(ItemText(minimised, 0), u"Window title");
    EXPECT_EQ(ItemText(minimised, 2), u"Min");
    // An item without an entry is refused, and -1 is returned.
    EXPECT_EQ(view->InsertItem(0, nullptr, u"x"), -1);
}

// The first bitmap fixes the image size for the whole list. The second is twice as large, for
// example 64 after 32, and must leave that size alone. The label width is 50 for the 16-pixel
// image and 70 for 32 and 48.
TEST_F(ShortcutViewTest, TheFirstImageSizesTheListAndTheMinimisedLabels) {
    struct Case {
        int size;
        int labelWidth;
    };
    for (const Case c : {Case{32, 70}, Case{16, 50}, Case{48, 70}}) {
        SCOPED_TRACE(c.size);
        MakeView();
        XeICon* a = AddShortcut(u"a");
        XeICon* b = AddShortcut(u"b");
        HBITMAP first = MakeBitmap(c.size, c.size);
        HBITMAP other = MakeBitmap(c.size * 2, c.size * 2);
        view->AddItemBitmap(a, first);
        view->AddItemBitmap(b, other);
        EXPECT_EQ(view->m_sizeIcon.cx, c.size);
        EXPECT_EQ(view->m_sizeIcon.cy, c.size);
        EXPECT_EQ(view->m_nLabelWidth, c.labelWidth);
        // Image 0 is the overlay of the several-window shortcuts.
        EXPECT_EQ(a->m_nImage, 1);
        EXPECT_EQ(b->m_nImage, 2);
        int cx = 0, cy = 0;
        ImageList_GetIconSize(view->m_imageList, &cx, &cy);
        EXPECT_EQ(cx, c.size);
        // One image list serves both the normal and the small role, so the image indexes in the
        // entries stay valid in icon and in report display.
        EXPECT_EQ(List().GetImageList(LVSIL_NORMAL), view->m_imageList.GetSafeHandle());
        EXPECT_EQ(List().GetImageList(LVSIL_SMALL), view->m_imageList.GetSafeHandle());
        // The bitmaps still belong to the caller after AddItemBitmap, because an image list keeps
        // its own copy of the pixels.
        DeleteObject(first);
        DeleteObject(other);
        view->DestroyWindow();
        view = nullptr;
        // The entries go only after the view, whose items point to them.
        frame.DeleteDescriptions();
    }
}

TEST_F(ShortcutViewTest, APaletteImageIsScaledToTheListSize) {
    MakeView();
    XeICon* a = AddShortcut(u"a");
    XeICon* b = AddShortcut(u"b");
    HBITMAP first = MakeBitmap(32, 32);
    // This bitmap is 8 by 8 at 8 bits per pixel, so it differs from the list in both size and
    // depth.
    HBITMAP small = MakeBitmap(8, 8, 8);
    view->AddItemBitmap(a, first);
    view->AddItemBitmap(b, small);
    EXPECT_EQ(b->m_nImage, 2);
    // The three images are the overlay and one for each entry. An image list works out how many
    // images a bitmap holds from its width, so an unscaled 8-pixel bitmap would add none to a
    // 32-pixel list.
    EXPECT_EQ(ImageList_GetImageCount(view->m_imageList), 3);
    DeleteObject(first);
    DeleteObject(small);
}

TEST_F(ShortcutViewTest, TheBackgroundImageIsSizedAndAligned) {
    struct Case {
        const char16_t* width;
        const char16_t* height;
        int align, valign;
        // The word max, in any case, takes the full client extent. An empty, zero or negative
        // number falls back to the bitmap's own. Alignment 1 centres, (400 - 100) / 2 = 150, and 2
        // goes to the far edge, 400 - 100 = 300. In the last case the width of 200 gives a left of
        // (400 - 200) / 2 = 100, and the height of -3 becomes 50.
        RECT want;
    };
    // Client 400 x 300, bitmap 100 x 50.
    const Case cases[] = {
        {u"max", u"", 0, 0, {0, 0, 400, 50}},
        {u"MAX", u"Max", 1, 1, {0, 0, 400, 300}},
        {u"0", u"", 0, 0, {0, 0, 100, 50}},
        {u"", u"", 2, 2, {300, 250, 400, 300}},
        {u"", u"", 1, 1, {150, 125, 250, 175}},
        {u"200", u"-3", 1, 0, {100, 0, 300, 50}},
    };
    MakeView(400, 300);
    // The client area is passed in, so the results follow from these numbers and not from the real
    // window.
    const RECT client{0, 0, 400, 300};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.width, c.width + std::char_traits<char16_t>::length(c.width)));
        view->m_strBkWidth = Xe_WString(c.width);
        view->m_strBkHeight = Xe_WString(c.height);
        view->m_nBkAlign = c.align;
        view->m_nBkVAlign = c.valign;
        const RECT r = view->BackgroundImageRect(client, SIZE{100, 50});
        EXPECT_EQ(r.left, c.want.left);
        EXPECT_EQ(r.top, c.want.top);
        EXPECT_EQ(r.right, c.want.right);
        EXPECT_EQ(r.bottom, c.want.bottom);
    }
    // No bitmap, or one of no size: nothing is drawn and the colour fills all.
    EXPECT_TRUE(IsRectEmpty(&(const RECT&)view->BackgroundImageRect(client, SIZE{0, 50})));
}

TEST_F(ShortcutViewTest, WithoutAPictureTheBackgroundColourFillsTheView) {
    frame.m_crBack = RGB(10, 20, 30);
    MakeView(100, 80);
    Canvas canvas(100, 80);
    // The name leads to no picture, so drawing falls back to the plain colour. The two opposite
    // corners checked below show that the fill reaches the whole area.
    view->m_strBkImage = Xe_WString(u"missing");
    view->DrawBackground(canvas.dc);
    EXPECT_EQ(GetPixel(canvas.dc, 0, 0), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(canvas.dc, 99, 79), RGB(10, 20, 30));
}

TEST_F(ShortcutViewTest, CustomDrawPaintsTheBackgroundAndColoursEachEntry) {
    XeICon* a = AddShortcut(u"a");
    a->m_crText = RGB(1, 2, 3);
    a->m_crBack = RGB(4, 5, 6);
    MakeView();
    NMLVCUSTOMDRAW cd{};
    cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    // The handler takes the colours from the entry behind lItemlParam, so a hand-made notification
    // has to carry a real entry pointer.
    cd.nmcd.lItemlParam = (LPARAM)a;
    cd.nmcd.hdc = GetDC(view->m_hWnd);
    // CDRF_NEWFONT makes the control use the colours that the handler put into the structure.
    EXPECT_EQ(Notify(cd.nmcd.hdr, NM_CUSTOMDRAW), CDRF_NEWFONT);
    EXPECT_EQ(cd.clrText, RGB(1, 2, 3));
    EXPECT_EQ(cd.clrTextBk, RGB(4, 5, 6));
    const DWORD stages[] = {CDDS_POSTPAINT, CDDS_ITEMPOSTPAINT, CDDS_SUBITEM | CDDS_ITEMPREPAINT,
                            CDDS_SUBITEM | CDDS_ITEMPOSTPAINT};
    for (DWORD stage : stages) {
        cd.nmcd.dwDrawStage = stage;
        EXPECT_EQ(Notify(cd.nmcd.hdr, NM_CUSTOMDRAW), CDRF_SKIPDEFAULT) << stage;
    }
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    // Without this answer to the first stage the control would not send the item stages, and the
    // entries would lose their own colours.
    EXPECT_EQ(Notify(cd.nmcd.hdr, NM_CUSTOMDRAW), CDRF_NOTIFYITEMDRAW);
    // One window: the control draws everything itself.
    frame.m_bMDI = 0;
    cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    EXPECT_EQ(Notify(cd.nmcd.hdr, NM_CUSTOMDRAW), CDRF_DODEFAULT);
    ReleaseDC(view->m_hWnd, cd.nmcd.hdc);
}

// The items go in as b, c, a, so neither sort order can match by chance. Sorting by description
// gives 1, 2, 3, which is b, a, c. A click on the current sort column flips the direction, and a
// click on another column starts ascending again.
TEST_F(ShortcutViewTest, ColumnClicksSortAndASecondClickReverses) {
    XeICon* b = AddShortcut(u"b");
    b->m_strDescription = Xe_WString(u"1");
    XeICon* c = AddShortcut(u"c");
    c->m_strDescription = Xe_WString(u"3");
    XeICon* a = AddShortcut(u"a");
    a->m_strDescription = Xe_WString(u"2");
    MakeView();
    view->SetReportMode(0);
    auto order = [&] {
        std::u16string s;
        for (int i = 0; i < List().GetItemCount(); ++i) s += ItemText(i, 0);
        return s;
    };
    auto click = [&](int column) {
        NMLISTVIEW lv{};
        // A column click concerns no item: the list view sends -1 for it and the column in
        // iSubItem.
        lv.iItem = -1;
        lv.iSubItem = column;
        Notify(lv.hdr, LVN_COLUMNCLICK);
    };
    auto ownerDrawn = [&](int column) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        List().GetHeaderCtrl()->GetItem(column, &item);
        return (item.fmt & HDF_OWNERDRAW) != 0;
    };
    click(0);
    EXPECT_EQ(order(), u"abc");
    EXPECT_EQ(view->m_header.m_nSortColumn, 0);
    EXPECT_EQ(view->m_header.m_bSortAscending, 1);
    click(0);
    EXPECT_EQ(order(), u"cba");
    EXPECT_EQ(view->m_header.m_bSortAscending, 0);
    click(0);
    EXPECT_EQ(order(), u"abc");
    click(1);
    EXPECT_EQ(order(), u"bac");
    EXPECT_EQ(view->m_header.m_nSortColumn, 1);
    EXPECT_EQ(view->m_header.m_bSortAscending, 1);
    // After a sort only the sorted one of the two columns is drawn by the header, although both
    // are right after the switch to report display.
    EXPECT_FALSE(ownerDrawn(0));
    EXPECT_TRUE(ownerDrawn(1));
    // The third column does not sort: the order, the sort column and its direction survive the
    // click.
    click(2);
    EXPECT_EQ(order(), u"bac");
    EXPECT_EQ(view->m_header.m_nSortColumn, 1);
}

TEST_F(ShortcutViewTest, TheSortColumnShowsItsDirection) {
    MakeView(300, 200);
    view->SetReportMode(0);
    CHeaderCtrlEx& header = view->m_header;
    RECT rc{0, 0, 100, 20};
    // With a width of 100 and m = 5 the triangle spans x from 85 to 95, with its apex at x = 90.
    // Ascending puts the apex at 90, 5 and the lower left corner at 84, 14. Descending puts the
    // top edge at y = 5, where 88 is in shadow and 94 is lit.
    const int m = 5; // a quarter of the height
    // DrawItem is called directly for item 0, so a sort column of 0 means the drawn column and 1
    // means some other one.
    auto draw = [&](int column, int ascending, HDC dc) {
        header.m_nSortColumn = column;
        header.m_bSortAscending = ascending;
        DRAWITEMSTRUCT di{};
        di.CtlType = ODT_HEADER;
        di.itemID = 0;
        di.hDC = dc;
        di.rcItem = rc;
        header.DrawItem(&di);
    };
    Canvas canvas(100, 20);
    HDC dc = canvas.dc;
    const COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT),
                   shadow = GetSysColor(COLOR_BTNSHADOW);
    // Not the sort column: a plain face where the triangle would be.
    draw(1, 1, dc);
    EXPECT_EQ(GetPixel(dc, 100 - 2 * m, m), face);
    // Ascending: the apex at the top, lit on its right side.
    draw(0, 1, dc);
    EXPECT_EQ(GetPixel(dc, 100 - 2 * m, m), light);
    EXPECT_EQ(GetPixel(dc, 100 - 3 * m - 1, 20 - m - 1), shadow);
    // Descending: the top edge in shadow, the apex at the bottom.
    draw(0, 0, dc);
    EXPECT_EQ(GetPixel(dc, 100 - 2 * m - 2, m), shadow);
    EXPECT_EQ(GetPixel(dc, 100 - m - 1, m), light);
}

// The comparison is strict and works on each axis and in both directions: a move by exactly the
// label width does not count, one pixel more does, to the left as well.
TEST_F(ShortcutViewTest, AMinimisedItemCountsAsMovedOnlyBeyondItsLabel) {
    struct Case {
        int dx, dy;
        int moved;
    };
    MakeView();
    // The label is the minimised window's title.
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, u"Window", WS_CHILD, 0, 0, 10, 10, view->m_hWnd, nullptr));
    // Only the size of this rectangle matters. It is measured with the same text as the window
    // title, so the thresholds follow the current font.
    const RECT label = view->GetLabelRect(100, 300, u"Window");
    const int lw = label.right - label.left, lh = label.bottom - label.top;
    ASSERT_GT(lw, 0);
    ASSERT_GT(lh, 0);
    const Case cases[] = {{lw - 1, lh - 1, 0}, {lw, 0, 0}, {lw + 1, 0, 1}, {0, lh + 1, 1}, {-(lw + 1), 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx * 1000 + c.dy);
        XeICon* e = AddShortcut(u"Window");
        e->m_nState = 2;
        e->m_hWnd = window.m_hWnd;
        e->m_nMinX = 100;
        e->m_nMinY = 300;
        // The state, the window and the minimised place are set before the item exists. Items of
        // earlier cases stay in the list, so the new one is appended and addressed by the returned
        // index.
        const int item = view->InsertItem(List().GetItemCount(), e, u"Window");
        List().SetItemPosition(item, POINT{100, 300});
        List().SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
        NMLISTVIEW lv{};
        lv.iItem = item;
        // The item is at 100, 300 and is grabbed at 110, 310, which gives a hot spot of 10, 10. A
        // release at 110 + dx therefore puts it at 100 + dx.
        lv.ptAction = POINT{110, 310};
        Notify(lv.hdr, LVN_BEGINDRAG);
        ASSERT_EQ(view->m_bDragging, 1);
        EXPECT_EQ(view->m_pDragEntry, e);
        EXPECT_EQ(view->m_ptDragHotSpot.x, 10);
        view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(110 + c.dx, 310 + c.dy));
        EXPECT_EQ(view->m_bDragging, 0);
        EXPECT_EQ(view->m_pDragImage, nullptr);
        EXPECT_EQ(e->m_bMinMoved, c.moved);
        // The new place is stored even when the move is too small to count as moved.
        EXPECT_EQ(e->m_nMinX, 100 + c.dx);
        EXPECT_EQ(e->m_nMinY, 300 + c.dy);
        // The shortcut's own place is left alone.
        EXPECT_EQ(e->m_nX, 0);
        // The selection is taken back so that the next case starts with its own item alone
        // selected.
        List().SetItemState(item, 0, LVIS_SELECTED);
        // The entries outlive this window, so each lets go of the handle before the window is
        // destroyed.
        e->m_hWnd = nullptr;
    }
    window.DestroyWindow();
}

TEST_F(ShortcutViewTest, DraggingMovesAShortcutAndNothingStartsInReportDisplay) {
    XeICon* a = AddShortcut(u"a", 40, 50);
    MakeView();
    const int item = view->FindItemByData(a);
    List().SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
    NMLISTVIEW lv{};
    lv.iItem = item;
    // The item is at 40, 50, so the hot spot is 5, 10. The release at 205, 160 then gives 200,
    // 150, which both the entry and the item on screen take over.
    lv.ptAction = POINT{45, 60};
    Notify(lv.hdr, LVN_BEGINDRAG);
    ASSERT_EQ(view->m_bDragging, 1);
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(205, 160));
    EXPECT_EQ(a->m_nX, 200);
    EXPECT_EQ(a->m_nY, 150);
    EXPECT_EQ(ItemPosition(a).x, 200);
    EXPECT_EQ(ItemPosition(a).y, 150);

    // Losing the capture ends a drag without moving anything.
    Notify(lv.hdr, LVN_BEGINDRAG);
    ASSERT_EQ(view->m_bDragging, 1);
    // The message is sent by hand with the frame as the window that takes the capture. The drag
    // must then clean up its image as it would after a release, but leave the entry at 200.
    view->SendMessage(WM_CAPTURECHANGED, 0, (LPARAM)frame.m_hWnd);
    EXPECT_EQ(view->m_bDragging, 0);
    EXPECT_EQ(view->m_pDragImage, nullptr);
    EXPECT_EQ(a->m_nX, 200);

    // The view is still in icon mode here. The refusal comes from the frame's display type string,
    // which is read when a drag begins.
    frame.m_strShortcutDisplayType = Xe_WString(u"report");
    // The pointer is cleared first so that the check below shows that the refused drag did not set
    // it.
    view->m_pDragEntry = nullptr;
    Notify(lv.hdr, LVN_BEGINDRAG);
    EXPECT_EQ(view->m_bDragging, 0);
    EXPECT_EQ(view->m_pDragEntry, nullptr);
    // Nor for no item.
    frame.m_strShortcutDisplayType = Xe_WString(u"ICon");
    // The display type is back to icons, again in mixed case, so only the missing item can stop
    // this drag.
    lv.iItem = -1;
    Notify(lv.hdr, LVN_BEGINDRAG);
    EXPECT_EQ(view->m_bDragging, 0);
}

TEST_F(ShortcutViewTest, LabelsWrapToTwoLinesPastTheLabelWidth) {
    MakeView();
    const RECT one = view->GetLabelRect(10, 20, u"ab");
    EXPECT_EQ(one.left, 5);
    // The label starts 5 pixels below the image and 5 to the left of the item, here at 10 - 5 = 5.
    EXPECT_EQ(one.top, 20 + view->m_sizeIcon.cy + 5);
    const RECT two = view->GetLabelRect(10, 20, u"a label far wider than fifty pixels");
    EXPECT_EQ(two.right - 10, view->m_nLabelWidth);
    // The short label gives the height of one line, so the wrapped one must be exactly twice that
    // in any font.
    EXPECT_EQ(two.bottom - two.top, 2 * (one.bottom - one.top));
}

TEST_F(ShortcutViewTest, EnterAndDoubleClickOpenTheSelectionMarksEntry) {
    AddForm(u"f");
    XeICon* a = AddShortcut(u"a");
    XeICon* b = AddShortcut(u"b");
    MakeView();
    // Only the selection mark is set and nothing is selected, so Enter goes by the mark.
    List().SetSelectionMark(view->FindItemByData(b));
    view->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_NE(b->m_hWnd, nullptr);
    EXPECT_EQ(b->m_nState, 0);
    // An opened entry loses its item, because the list shows only entries whose window is not open
    // normally.
    EXPECT_EQ(view->FindItemByData(b), -1);
    EXPECT_EQ(a->m_hWnd, nullptr);

    NMITEMACTIVATE act{};
    // The index is looked up again, since removing the other item may have shifted it.
    List().SetSelectionMark(view->FindItemByData(a));
    // A double click beside the items opens nothing, even though the mark still points at an
    // entry.
    act.iItem = -1;
    Notify(act.hdr, NM_DBLCLK);
    EXPECT_EQ(a->m_hWnd, nullptr);
    act.iItem = 0;
    Notify(act.hdr, NM_DBLCLK);
    EXPECT_NE(a->m_hWnd, nullptr);
}

TEST_F(ShortcutViewTest, TheKeyEventCarriesSevenValues) {
    HoldKey(VK_SHIFT, true);
    VARIANT v = CKestrovaSView::MakeKeyDownArgument(65, 3, 1u << 13 | 0x1E);
    ASSERT_EQ(V_VT(&v), VT_ARRAY | VT_VARIANT);
    LONG lo = 0, hi = 0;
    SafeArrayGetLBound(V_ARRAY(&v), 1, &lo);
    SafeArrayGetUBound(V_ARRAY(&v), 1, &hi);
    ASSERT_EQ(hi - lo + 1, 7);
    // The inputs come back at fixed places: the key 65 at index 1, the repeat count 3 at index 5
    // and the whole flags, 8192 + 30 = 8222, at index 6. The held Shift key and flag bit 13, the
    // context code, are the two switches turned on, and ones stand at indexes 2 and 4.
    const LONG want[7] = {0, 65, 1, 0, 1, 3, (LONG)(1u << 13 | 0x1E)};
    // The counter is used directly as the array index, so this also needs a lower bound of 0.
    for (LONG i = 0; i < 7; ++i) {
        VARIANT item;
        VariantInit(&item);
        // SafeArrayGetElement hands out a copy of the element, so each one is cleared in its own
        // turn.
        SafeArrayGetElement(V_ARRAY(&v), &i, &item);
        EXPECT_EQ(V_I4(&item), want[i]) << i;
        VariantClear(&item);
    }
    // The caller owns the returned variant, and clearing it frees the array with its elements.
    VariantClear(&v);
}

TEST_F(ShortcutViewTest, TheItemFontFollowsTheDescription) {
    MakeView();
    view->SetItemFont(u"Arial,-14,Bold,Italic");
    ASSERT_NE(view->m_hItemFont, nullptr);
    LOGFONTW lf{};
    GetObjectW(view->m_hItemFont, sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, -14);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_TRUE(lf.lfItalic);
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"Arial");
    // A positive size must end as a negative lfHeight, which GDI takes as character height. The
    // name Default leaves the face name empty, so the system picks the face.
    view->SetItemFont(u"Default,10");
    GetObjectW(view->m_hItemFont, sizeof lf, &lf);
    EXPECT_LT(lf.lfHeight, 0);
    EXPECT_EQ(lf.lfFaceName[0], 0);
    // An empty description keeps the font there is.
    HFONT kept = view->m_hItemFont;
    view->SetItemFont(u"");
    EXPECT_EQ(view->m_hItemFont, kept);
}

TEST_F(ShortcutViewTest, TheDocumentHasNoMenuUntilOneIsSet) {
    CKestrovaSDoc doc;
    EXPECT_EQ(doc.GetDefaultMenu(), nullptr);
    CMenu menu;
    menu.CreateMenu();
    doc.m_pMenu = &menu;
    EXPECT_EQ(doc.GetDefaultMenu(), menu.GetSafeHmenu());
    doc.SetModifiedFlag(TRUE);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(ShortcutViewTest, TheViewIsAClippingSingleSelectionList) {
    MakeView();
    const DWORD style = view->GetStyle();
    EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE), (DWORD)(WS_CHILD | WS_VISIBLE));
    // Comparing with the full mask demands every one of these bits, where a plain truth test would
    // pass with a single one.
    EXPECT_EQ(style & 0x0600000Cu, 0x0600000Cu);
    // The view's border is the sunken edge, which a frame without border drops.
    EXPECT_TRUE(view->GetExStyle() & WS_EX_CLIENTEDGE);
    EXPECT_EQ(frame.m_pView, view);
    view->DestroyWindow();
    // The border is decided when the window is created, so the change needs a new view to show.
    frame.m_bBorder = 0;
    MakeView();
    EXPECT_FALSE(view->GetExStyle() & WS_EX_CLIENTEDGE);
}

TEST_F(ShortcutViewTest, ThePaintedViewShowsTheBackgroundBehindItsItems) {
    frame.m_crBack = RGB(10, 20, 30);
    XeICon* a = AddShortcut(u"A shortcut", 40, 40);
    a->m_crText = RGB(250, 0, 0);
    MakeView(300, 200);
    // RDW_UPDATENOW paints before the call returns, so the pixels can be read straight away.
    view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    HDC dc = GetDC(view->m_hWnd);
    // This point is far from the single item at 40, 40, so it can only show the background.
    EXPECT_EQ(GetPixel(dc, 250, 150), RGB(10, 20, 30));
    // The label is written in the entry's colour.
    RECT label{};
    List().GetItemRect(view->FindItemByData(a), &label, LVIR_LABEL);
    bool red = false;
    // Smoothed text blends its edge pixels with the background, so one pixel of the exact colour
    // anywhere in the label is enough.
    for (int y = label.top; y < label.bottom && !red; ++y)
        for (int x = label.left; x < label.right && !red; ++x) red = GetPixel(dc, x, y) == RGB(250, 0, 0);
    EXPECT_TRUE(red);
    ReleaseDC(view->m_hWnd, dc);
}

TEST_F(ShortcutViewTest, AnEntryTakesTheIconOfItsFormOrTheShortcutsDefault) {
    frame.m_strShortcutImageID = Xe_WString(u"default_icon");
    AddForm(u"f")->m_strIconID = Xe_WString(u"form_icon");
    MakeView();
    XeICon* e = AddShortcut(u"a");
    view->SetItemImageFromForm(e, u"f");
    EXPECT_EQ(e->m_strImageID, Xe_WString(u"form_icon"));
    // An unknown form replaces the image id taken from the earlier form with the frame's default,
    // so no old id is left behind.
    view->SetItemImageFromForm(e, u"no such form");
    EXPECT_EQ(e->m_strImageID, Xe_WString(u"default_icon"));
    // Without a picture from the application the entry keeps its image.
    EXPECT_EQ(e->m_nImage, -1);
}
