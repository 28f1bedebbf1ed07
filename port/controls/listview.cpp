// The list view ("SysListView32"): items, each a picture and a label, shown as
// large icons where they have been placed (LVS_ICON), as small icons with their
// labels on the right (LVS_SMALLICON), or one row each (LVS_REPORT, under a header
// with a column per sub-item; LVS_LIST the same rows without a header, in one
// column). The view changes with the style, at once.
//
// Geometry (Windows leaves it open; the tests draw the same). L is the font's line
// height, iw × ih the picture size of the view's image list (the normal list for
// large icons, the small list otherwise; 0 × 0 without one). Items inserted
// without LVIF_IMAGE have no picture.
// - Large icons: an item at position P has its picture at P. Its label is at most
//   W = max(iw, icon spacing width) - 4 wide (LVM_SETICONSPACING; SM_CXICONSPACING
//   by SM_CYICONSPACING until set): the text (DrawTextW, no prefix) on one line
//   when it fits, else broken into lines W wide, two at most unless the item has
//   the focus (one line cut at W with LVS_NOLABELWRAP). The label's box is the
//   text's width plus 4 by its lines' height plus 2, centred under the picture, 2
//   pixels below it.
// - Small icons: the picture at P, the label's box (one line, the text's width
//   plus 4 by max(L, ih)) 2 pixels right of it.
// - An item not placed takes, when inserted, the grid slot of its index (LVM_ARRANGE
//   and LVS_AUTOARRANGE put every item in the slot of its index): cells as large as
//   the icon spacing (small icons: spacing width + iw by max(L, ih) + 4), from
//   (2, 2), as many in a row as the client width holds (at least one; LVS_ALIGNLEFT
//   fills columns down the client height instead), large pictures centred in their
//   cell's width.
// - Rows: the header (LVM_GETHEADER; its HDM_LAYOUT height, none with
//   LVS_NOCOLUMNHEADER or LVS_LIST) at the top, rows max(L, ih) + 2 high below it,
//   moved by the scrolling. A row's bounds run over all the columns; its picture
//   stands 2 pixels into column 0 (further by its indent times iw), centred in the
//   row; its label runs from 2 pixels after the picture (2 pixels into the column
//   without one) to column 0's end; sub-item cells are their columns. The list
//   view's column is as wide as LVM_SETCOLUMNWIDTH said, else as the widest label
//   and picture plus 8.
// - Texts are drawn into the label less 2 pixels at either side (sub-items: 6), one
//   line in rows (ellipsis, justified as the column's format says), centred under
//   large icons.
// - Unless LVS_NOSCROLL, scroll bars come when the items pass the client area:
//   icons scroll by pixels, rows by rows.
// - Painting: WM_ERASEBKGND fills the client area with the background colour
//   (LVM_SETBKCOLOR; CLR_NONE: nothing). Pictures are drawn by ImageList_Draw with
//   their overlay (LVIS_OVERLAYMASK), and ILD_SELECTED when selected while the
//   control has the focus. A label selected while the control has the focus is
//   filled with COLOR_HIGHLIGHT, its text in COLOR_HIGHLIGHTTEXT; one selected
//   without the focus under LVS_SHOWSELALWAYS with COLOR_3DFACE, its text in the
//   text colour; any other with the text background colour (LVM_SETTEXTBKCOLOR;
//   CLR_NONE: not filled), its text in the text colour (LVM_SETTEXTCOLOR). With
//   LVS_EX_FULLROWSELECT a selected row is highlighted over its bounds. The focused
//   item's label gets DrawFocusRect while the control has the focus.
// - Custom drawing asks the parent (NM_CUSTOMDRAW, NMLVCUSTOMDRAW) before the paint
//   (CDDS_PREPAINT); when that answers CDRF_NOTIFYITEMDRAW, before each item that
//   shows (CDDS_ITEMPREPAINT, its bounds, index, lParam and CDIS_ state), in rows
//   before each sub-item when that answers CDRF_NOTIFYSUBITEMDRAW
//   (CDDS_ITEMPREPAINT | CDDS_SUBITEM), and after each stage that answered
//   CDRF_NOTIFYPOSTPAINT (the paint's own CDDS_POSTPAINT last). CDRF_SKIPDEFAULT
//   leaves that drawing to the parent; CDRF_NEWFONT draws with the font the parent
//   selected and the colours it put in clrText and clrTextBk. With
//   LVS_OWNERDRAWFIXED rows are the parent's (WM_DRAWITEM, ODT_LISTVIEW).
//
// Mouse and keys: a press selects the item under it (Ctrl adds or removes it,
// Shift takes the range from the selection mark, both only without LVS_SINGLESEL),
// focuses it and makes it the mark; a press on nothing clears the selection.
// Moving SM_CXDRAG or SM_CYDRAG away with the button held begins a drag
// (LVN_BEGINDRAG, the press point); a release without one tells NM_CLICK, a double
// click NM_DBLCLK and, on an item, LVN_ITEMACTIVATE. The arrow keys move the focus
// and the selection to the next row, or to the nearest icon that way; Home, End,
// Page Up and Page Down likewise; Enter tells NM_RETURN. Every state change asks
// LVN_ITEMCHANGING (a non-zero answer refuses it) and tells LVN_ITEMCHANGED. A
// header click tells LVN_COLUMNCLICK; the header's notifications go on to the
// parent.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <xeport/commctrl.h>
#include <xeport/crtlocale.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>

#include "port/controls/classes.h"
#include "port/controls/ctlcommon.h"

namespace xeport::controls {

namespace {

// Keeps the items, columns and scroll position of one list control, and paints, hit-tests and
// scrolls them in client coordinates. ListViewProc takes each message to a helper; Measure turns
// an item into its rectangles, which painting, hit testing, scrolling and the rectangle queries
// share, so what is drawn is what can be clicked. A change that can move things ends in Changed,
// which runs UpdateScroll and then repaints. After insertion an item's state bits change through
// SetState, which asks and tells the parent. The parent's handlers run inside these calls and may
// destroy the control or delete items, so code that goes on afterwards checks Alive, and Valid for
// an index, before touching the state.
const int kHeaderId = 0;
// Pixels between a picture and its label: below it for large icons, to its right in the other
// views.
const int kLabelGap = 2;
// Room kept free at either side of a sub-item's text; DrawItem draws with it and AutoWidth adds it
// twice, so a column sized to its texts does not cut them.
const int kCellInset = 6;
// The limit for stored coordinates and widths. The sum or difference of two values within it still
// fits a 32-bit int, since 2 * 0x3FFFFFFF is 0x7FFFFFFE.
const int kMost = 0x3FFFFFFF;

struct Item {
    std::u16string text;
    // When set, text is empty and TextOf asks the parent each time the label is needed.
    bool textCallback = false;
    int image = I_IMAGENONE;
    // LVIS_ bits. LVIS_FOCUSED is also mirrored in ListView::focus, so change it through SetState,
    // which updates both.
    UINT state = 0;
    LPARAM param = 0;
    int indent = 0;
    std::vector<std::u16string> sub; // by sub-item number; [0] unused
    // The picture's place in the content, before scrolling. Measure subtracts the origin from it
    // in the icon views and ignores it in rows, so positions outlast a change of view.
    POINT pos{0, 0};
};

struct Column {
    int fmt = LVCFMT_LEFT;
    int width = 0;
    std::u16string text;
    // The sub-item whose text the column shows. It need not equal the column's index: drawing and
    // hit testing go from the index to this number.
    int sub = 0;
    int image = -1;
};

// The state of one control, tied to its window and got back through StateOf. The indexes in it are
// -1 for none, and inserting, deleting and sorting must correct them along with the items.
struct ListView {
    std::vector<Item> items;
    std::vector<Column> columns;
    HWND header = nullptr;
    // Indexed by LVSIL_NORMAL, LVSIL_SMALL and LVSIL_STATE, which are 0, 1 and 2.
    HIMAGELIST lists[3] = {nullptr, nullptr, nullptr};
    COLORREF bk = 0, text = 0, textBk = 0;
    HFONT font = nullptr;
    int focus = -1;
    // The fixed end of a Shift range. Presses and keys without Shift move it; a Shift range starts
    // from it and leaves it where it is.
    int mark = -1;
    int hot = -1;
    // How far the content is scrolled, in pixels, in rows too. UpdateScroll brings it back into
    // range, and in rows to a multiple of the row height.
    POINT origin{0, 0};
    DWORD ex = 0;
    bool focused = false;
    UINT callbackMask = 0;
    int spaceX = 0, spaceY = 0;
    int listWidth = 0; // the list view's column; 0: from the labels
    // The left button held since a press on downItem (-1: on nothing).
    bool down = false;
    int downItem = -1;
    POINT downAt{0, 0};
    bool narrowOnRelease = false; // a press on a selected item keeps the others until release
    bool scrolling = false;       // setting the scroll bars (which resizes the client area)
};

// An item's rectangles in client coordinates, so already less the scroll origin. Bounds covers the
// picture and the label, and in rows the whole width of the columns.
struct Geometry {
    RECT bounds{}, icon{}, label{};
};

DWORD Style(HWND h) {
    return (DWORD)GetWindowLongW(h, GWL_STYLE);
}

UINT View(HWND h) {
    return Style(h) & LVS_TYPEMASK;
}

bool Rows(HWND h) {
    const UINT v = View(h);
    return v == LVS_REPORT || v == LVS_LIST;
}

// Tells whether the control still has this very state. Comparing the pointer as well as the handle
// also catches a handle that now belongs to another window. Once this is false, lv must not be
// read.
bool Alive(HWND h, const ListView* lv) {
    return IsWindow(h) && StateOf<ListView>(h) == lv;
}

bool Valid(const ListView* lv, INT_PTR i) {
    return i >= 0 && i < (INT_PTR)lv->items.size();
}

// Narrows a coordinate worked out in 64 bits. A far row, such as index 16 million times its
// height, would pass the int range without it.
int Clamp(long long v) {
    return (int)std::clamp<long long>(v, -kMost, kMost);
}

// Rows and small icons share the small list; only LVS_ICON uses the normal one.
HIMAGELIST ViewList(HWND h, const ListView* lv) {
    return lv->lists[View(h) == LVS_ICON ? LVSIL_NORMAL : LVSIL_SMALL];
}

void PictureSize(HWND h, const ListView* lv, int* w, int* hgt) {
    *w = *hgt = 0;
    if (HIMAGELIST l = ViewList(h, lv)) ImageList_GetIconSize(l, w, hgt);
}

// A device context with the control's font, for measuring.
class Measuring : public MeasureDC {
public:
    Measuring(HWND h, const ListView* lv) : MeasureDC(h, lv->font) {}
};

std::u16string TextOf(HWND h, ListView* lv, int i, int sub);

int TextWidth(HDC dc, const std::u16string& t) {
    // No device call for an empty text; its width is 0.
    if (t.empty()) return 0;
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT measures without drawing. DT_NOPREFIX must match DrawCellText, or an ampersand
    // would be measured as a mark and drawn as a character.
    DrawTextW(dc, t.c_str(), (int)t.size(), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return r.right - r.left;
}

int HeaderHeight(HWND h, const ListView* lv) {
    // Read from the header's own window, so PlaceHeader must have laid it out before this height
    // is relied on.
    if (View(h) != LVS_REPORT || (Style(h) & LVS_NOCOLUMNHEADER) || !IsWindow(lv->header)) return 0;
    RECT r;
    GetWindowRect(lv->header, &r);
    return r.bottom - r.top;
}

int RowHeight(HDC dc, HWND h, const ListView* lv) {
    int iw = 0, ih = 0;
    PictureSize(h, lv, &iw, &ih);
    // The extra 2 pixels part the rows. With a 16 pixel line and 20 pixel pictures a row is 22
    // high.
    return std::max(LineHeight(dc), ih) + 2;
}

long long ColumnsWidth(const ListView* lv) {
    long long w = 0;
    for (const Column& c : lv->columns) w += c.width;
    return w;
}

int ListWidth(HWND h, ListView* lv, HDC dc) {
    // A width set by LVM_SETCOLUMNWIDTH wins; 0 means the width is worked out from the labels on
    // each call, which asks the parent for the texts it keeps.
    if (lv->listWidth > 0) return lv->listWidth;
    int iw = 0, ih = 0;
    PictureSize(h, lv, &iw, &ih);
    int widest = 0;
    for (int i = 0; i < (int)lv->items.size(); ++i) widest = std::max(widest, TextWidth(dc, TextOf(h, lv, i, 0)));
    // The 8 are the margins Measure and DrawItem leave: 2 before the picture, 2 after it and 2 at
    // either side of the text. A widest label of 50 with 16 pixel pictures gives 74.
    return widest + iw + 8;
}

// Column c's left and right in client coordinates (rows).
void ColumnSpan(HWND h, ListView* lv, HDC dc, int c, long long* left, long long* right) {
    // Scrolling right moves the columns left, so the origin comes off first.
    long long x = -(long long)lv->origin.x;
    if (View(h) == LVS_LIST) {
        *left = x;
        *right = x + ListWidth(h, lv, dc);
        return;
    }
    // An index past the last column gives an empty span at the right end, which is how a report
    // without columns gets through the callers.
    for (int k = 0; k < c && k < (int)lv->columns.size(); ++k) x += lv->columns[(size_t)k].width;
    *left = x;
    *right = x + (c < (int)lv->columns.size() ? lv->columns[(size_t)c].width : 0);
}

void LabelSize(HWND h, ListView* lv, HDC dc, int i, int iw, int* width, int* height) {
    const std::u16string t = TextOf(h, lv, i, 0);
    const int line = LineHeight(dc);
    // The widest a label may be. With 32 pixel pictures and a spacing of 75 this is 71: a text of
    // 60 stays on one line and one of 150 is broken, unless LVS_NOLABELWRAP cuts it at 71.
    const int most = std::max(iw, lv->spaceX) - 4;
    const int one = TextWidth(dc, t);
    if (one <= most || (Style(h) & LVS_NOLABELWRAP)) {
        *width = std::min(one, std::max(most, 0));
        *height = line;
        return;
    }
    RECT r{0, 0, std::max(most, 1), 0};
    // The break flags are the ones DrawCellText uses for large icons, so the lines counted here
    // are the lines drawn.
    DrawTextW(dc, t.c_str(), (int)t.size(), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    int lines = std::max(1, (r.bottom - r.top) / std::max(line, 1));
    // The focused item shows its whole label. A text of three 16 pixel lines is 48 high with the
    // focus and 32 without, so moving the focus can change an item's bounds.
    if (i != lv->focus) lines = std::min(lines, 2);
    *width = std::min<int>(r.right - r.left, most);
    *height = lines * line;
}

// The one place where an item's rectangles are worked out; i must be valid. The device context
// must hold the control's font, as Measuring and Paint see to, or labels are measured with the
// wrong widths.
Geometry Measure(HWND h, ListView* lv, HDC dc, int i) {
    Geometry g;
    const Item& it = lv->items[(size_t)i];
    int iw = 0, ih = 0;
    PictureSize(h, lv, &iw, &ih);
    const UINT view = View(h);
    if (view == LVS_ICON || view == LVS_SMALLICON) {
        // Content to client coordinates, in 64 bits so that a far position less a far origin does
        // not overflow before Clamp.
        const long long x = (long long)it.pos.x - lv->origin.x, y = (long long)it.pos.y - lv->origin.y;
        g.icon = RECT{Clamp(x), Clamp(y), Clamp(x + iw), Clamp(y + ih)};
        if (view == LVS_ICON) {
            int lw = 0, lh = 0;
            LabelSize(h, lv, dc, i, iw, &lw, &lh);
            const long long cx = x + iw / 2, top = y + ih + kLabelGap;
            // The right edge is taken from the left one, so an odd width loses no pixel to the
            // halving. A 32 by 32 picture at (100, 50) with a 40 by 16 text has its centre at 116
            // and its label from (94, 84) to (138, 102).
            g.label = RECT{Clamp(cx - (lw + 4) / 2), Clamp(top), Clamp(cx - (lw + 4) / 2 + lw + 4), Clamp(top + lh + 2)};
        } else {
            const int tw = TextWidth(dc, TextOf(h, lv, i, 0));
            const long long left = x + iw + kLabelGap;
            g.label = RECT{Clamp(left), Clamp(y), Clamp(left + tw + 4), Clamp(y + std::max(LineHeight(dc), ih))};
        }
        // The box around both, so for large icons it also holds the gap between picture and label,
        // which HitTest does not count as the item.
        UnionRect(&g.bounds, &g.icon, &g.label);
        return g;
    }
    const int row = RowHeight(dc, h, lv);
    // The header stays put while rows scroll beneath it, so its height is added and the origin
    // taken off. With a header of 20, rows of 18 and an origin of 36, row 3 starts at 20 + 54 - 36
    // = 38.
    const long long top = HeaderHeight(h, lv) + (long long)i * row - lv->origin.y;
    long long left = 0, right = 0;
    ColumnSpan(h, lv, dc, 0, &left, &right);
    const long long total = view == LVS_LIST ? right - left : ColumnsWidth(lv);
    g.bounds = RECT{Clamp(left), Clamp(top), Clamp(left + total), Clamp(top + row)};
    const bool picture = ViewList(h, lv) && it.image != I_IMAGENONE;
    const long long px = left + 2 + (long long)std::max(it.indent, 0) * iw;
    if (picture && iw > 0) {
        g.icon = RECT{Clamp(px), Clamp(top + (row - ih) / 2), Clamp(px + iw), Clamp(top + (row - ih) / 2 + ih)};
        // The max keeps the label from turning inside out when column 0 is narrower than the
        // indent and the picture; it is then empty.
        g.label = RECT{Clamp(px + iw + kLabelGap), Clamp(top), Clamp(std::max(right, px + iw + kLabelGap)), Clamp(top + row)};
    } else {
        // Without a picture the icon is a rectangle of no width, so it cannot be hit and the label
        // starts where the picture would.
        g.icon = RECT{Clamp(px), Clamp(top), Clamp(px), Clamp(top + row)};
        g.label = RECT{Clamp(px), Clamp(top), Clamp(std::max(right, px)), Clamp(top + row)};
    }
    return g;
}

// For callers without a device context. Loops over items make one Measuring and call Measure with
// it instead.
Geometry MeasureOne(HWND h, ListView* lv, int i) {
    Measuring m(h, lv);
    return Measure(h, lv, m.dc(), i);
}

// The grid slot of an index.
POINT Slot(HWND h, ListView* lv, HDC dc, int k) {
    int iw = 0, ih = 0;
    PictureSize(h, lv, &iw, &ih);
    // Row views take this branch too, so an item inserted there still gets a position for a later
    // change to icons.
    const bool large = View(h) != LVS_SMALLICON;
    const int cw = std::max(1, large ? lv->spaceX : lv->spaceX + iw);
    const int ch = std::max(1, large ? lv->spaceY : std::max(LineHeight(dc), ih) + 4);
    RECT c;
    GetClientRect(h, &c);
    long long col, row;
    if (Style(h) & LVS_ALIGNLEFT) {
        // Cells that fit down one column, at least one, so that a tiny or still empty client area
        // does not lead to a division by zero.
        const int per = std::max(1, (int)((c.bottom - 4) / ch));
        col = k / per;
        row = k % per;
    } else {
        // With a client width of 320 and cells of 75, 316 / 75 gives 4 in a row, so index 5 is in
        // column 1 of row 1. A 32 pixel picture then stands at x = 2 + 75 + 21 = 98 and, with
        // cells 75 high, at y = 77.
        const int per = std::max(1, (int)((c.right - 4) / cw));
        col = k % per;
        row = k / per;
    }
    const long long x = 2 + col * cw + (large ? (cw - iw) / 2 : 0);
    return POINT{Clamp(x), Clamp(2 + row * ch)};
}

// Puts the items on the grid by index and drops positions given by the application. It neither
// scrolls nor repaints, so the callers follow it with Changed.
void Arrange(HWND h, ListView* lv) {
    Measuring m(h, lv);
    for (int k = 0; k < (int)lv->items.size(); ++k) lv->items[(size_t)k].pos = Slot(h, lv, m.dc(), k);
}

// The items' extent from the origin of the content.
SIZE Extent(HWND h, ListView* lv) {
    Measuring m(h, lv);
    long long w = 0, hgt = 0;
    if (Rows(h)) {
        long long left = 0, right = 0;
        ColumnSpan(h, lv, m.dc(), 0, &left, &right);
        w = View(h) == LVS_LIST ? right - left : ColumnsWidth(lv);
        // Rows alone, without the header: UpdateScroll takes the header off the view's height
        // instead.
        hgt = (long long)lv->items.size() * RowHeight(m.dc(), h, lv);
    } else {
        for (int i = 0; i < (int)lv->items.size(); ++i) {
            const Geometry g = Measure(h, lv, m.dc(), i);
            // Measure has taken the origin off, so it is put back here; otherwise the extent would
            // shrink as the user scrolls.
            w = std::max<long long>(w, (long long)g.bounds.right + lv->origin.x);
            hgt = std::max<long long>(hgt, (long long)g.bounds.bottom + lv->origin.y);
        }
    }
    return SIZE{Clamp(w), Clamp(hgt)};
}

void PlaceHeader(HWND h, ListView* lv) {
    if (!IsWindow(lv->header)) return;
    const bool shown = View(h) == LVS_REPORT && !(Style(h) & LVS_NOCOLUMNHEADER);
    if (!shown) {
        // The header window is hidden rather than destroyed, so its columns are there when the
        // report view comes back.
        if (IsWindowVisible(lv->header)) ShowWindow(lv->header, SW_HIDE);
        return;
    }
    RECT c;
    GetClientRect(h, &c);
    // Moving the left edge by the horizontal scroll keeps the titles above their columns.
    c.left -= lv->origin.x;
    WINDOWPOS pos{};
    HDLAYOUT layout{&c, &pos};
    SendMessageW(lv->header, HDM_LAYOUT, 0, (LPARAM)&layout);
    // Neither the order of the windows nor the activation changes; the header only takes the place
    // its own layout answered.
    SetWindowPos(lv->header, nullptr, pos.x, pos.y, pos.cx, pos.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    if (!IsWindowVisible(lv->header)) ShowWindow(lv->header, SW_SHOWNA);
}

// Keeps the origin within the items' extent and the scroll bars in step.
void UpdateScroll(HWND h, ListView* lv) {
    // Setting a scroll bar can resize the client area, and the WM_SIZE that follows comes back
    // here through Changed. The flag turns that inner call away; the second pass below takes the
    // new size into account.
    if (lv->scrolling) return;
    lv->scrolling = true;
    // The header goes first, because HeaderHeight below reads the height of its window.
    PlaceHeader(h, lv);
    const bool rows = Rows(h);
    for (int pass = 0; pass < 2; ++pass) { // a bar that comes narrows the other way
        if (Style(h) & LVS_NOSCROLL) {
            // Nothing scrolls, so the items' extent (every label measured) is not needed.
            lv->origin = POINT{0, 0};
            SCROLLINFO none{sizeof none, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
            SetScrollInfo(h, SB_HORZ, &none, TRUE);
            SetScrollInfo(h, SB_VERT, &none, TRUE);
            break;
        }
        RECT c;
        GetClientRect(h, &c);
        const SIZE ext = Extent(h, lv);
        const int head = HeaderHeight(h, lv);
        const int viewW = c.right, viewH = std::max(0, (int)c.bottom - head);
        int row = 1;
        if (rows) {
            Measuring m(h, lv);
            row = RowHeight(m.dc(), h, lv);
        }
        const long long maxX = std::max<long long>(0, (long long)ext.cx - viewW);
        long long maxY = std::max<long long>(0, (long long)ext.cy - viewH);
        // The last position is rounded up to a whole row, so the last row can be seen in full. Ten
        // rows of 18 in a view of 100 leave 80, which becomes 90: row 5 at the top. That agrees
        // with the bar set below, whose last position is 9 - 5 + 1 = 5.
        if (rows) maxY = (maxY + row - 1) / row * row;
        lv->origin.x = Clamp(std::clamp<long long>(lv->origin.x, 0, maxX));
        lv->origin.y = Clamp(std::clamp<long long>(lv->origin.y, 0, maxY));
        // Keeps a whole row at the top, rounding towards the start. EnsureVisible and LVM_SCROLL
        // round beforehand, because a part of a row would be lost here.
        if (rows) lv->origin.y -= lv->origin.y % row;
        SCROLLINFO hs{sizeof hs, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, (int)ext.cx - 1), (UINT)viewW,
                      lv->origin.x, 0};
        SetScrollInfo(h, SB_HORZ, &hs, TRUE);
        SCROLLINFO vs{sizeof vs, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
        if (rows) {
            // In rows the vertical bar counts rows, not pixels; ScrollMessage multiplies by the
            // row height to get back.
            const int count = (int)std::min<size_t>(lv->items.size(), INT_MAX);
            vs.nMax = std::max(0, count - 1);
            // Whole rows that fit, at least one, so the bar has a page even in a very low window.
            vs.nPage = (UINT)std::max(1, viewH / std::max(row, 1));
            vs.nPos = lv->origin.y / std::max(row, 1);
        } else {
            vs.nMax = std::max(0, (int)ext.cy - 1);
            vs.nPage = (UINT)viewH;
            vs.nPos = lv->origin.y;
        }
        SetScrollInfo(h, SB_VERT, &vs, TRUE);
        if (!Alive(h, lv)) return;
    }
    lv->scrolling = false;
    // Again, since the origin and the client width may both have changed in the passes above.
    PlaceHeader(h, lv);
}

// The usual end of a change that can affect sizes or places. It may send messages, so callers that
// go on check Alive after it.
void Changed(HWND h, ListView* lv) {
    UpdateScroll(h, lv);
    if (Alive(h, lv)) InvalidateRect(h, nullptr, TRUE);
}

// The text of an item or sub-item, as a copy, so it outlives later changes to the item. For a
// callback label the parent runs inside this call, so lv and references into items may no longer
// hold when it returns.
std::u16string TextOf(HWND h, ListView* lv, int i, int sub) {
    Item& it = lv->items[(size_t)i];
    // A sub-item beyond those stored is empty, not an error.
    if (sub > 0) return (size_t)sub < it.sub.size() ? it.sub[(size_t)sub] : std::u16string();
    if (!it.textCallback) return it.text;
    // Texts the parent keeps are asked for each time.
    WCHAR buf[260] = {};
    NMLVDISPINFOW di{};
    di.item.mask = LVIF_TEXT;
    di.item.iItem = i;
    di.item.pszText = buf;
    di.item.cchTextMax = 260;
    di.item.lParam = it.param;
    NotifyParent(h, &di.hdr, LVN_GETDISPINFOW);
    // The parent may have filled buf or pointed pszText at a text of its own; both are read below,
    // at most 259 characters. No pointer, or the callback mark once more, counts as empty.
    if (!di.item.pszText || di.item.pszText == LPSTR_TEXTCALLBACKW) return std::u16string();
    const WCHAR* t = di.item.pszText;
    size_t n = 0;
    while (n < 259 && t[n]) ++n;
    return std::u16string(t, n);
}

// A notification about item i with its lParam filled in. An index that is not valid, such as -1
// for the list as a whole, leaves lParam 0.
NMLISTVIEW Note(const ListView* lv, int i) {
    NMLISTVIEW nm{};
    nm.iItem = i;
    if (Valid(lv, i)) nm.lParam = lv->items[(size_t)i].param;
    return nm;
}

// Changes an item's state bits as mask says, asking and telling the parent; false
// when refused or nothing changed.
bool SetState(HWND h, ListView* lv, int i, UINT state, UINT mask) {
    if (!Valid(lv, i)) return false;
    const UINT old = lv->items[(size_t)i].state;
    // Bits outside the mask stay as they are. With selected and focused set (3), a state of 0 and
    // a mask of LVIS_SELECTED (2) leave 1, focused only.
    const UINT now = (old & ~mask) | (state & mask);
    // No change, no notifications, so callers may set a state again without the parent hearing of
    // it.
    if (now == old) return false;
    NMLISTVIEW ask = Note(lv, i);
    ask.uNewState = now;
    ask.uOldState = old;
    ask.uChanged = LVIF_STATE;
    if (NotifyParent(h, &ask.hdr, LVN_ITEMCHANGING)) return false;
    // The parent has just been asked and may have destroyed the control or deleted the item.
    if (!Alive(h, lv) || !Valid(lv, i)) return false;
    lv->items[(size_t)i].state = now;
    if (now & LVIS_FOCUSED) {
        if (lv->focus != i && Valid(lv, lv->focus)) {
            const int before = lv->focus;
            // The new focus is stored before the old item loses its bit. The nested call then
            // finds that lv->focus is not its own item and does not reset it to -1.
            lv->focus = i;
            SetState(h, lv, before, 0, LVIS_FOCUSED);
            if (!Alive(h, lv)) return false;
        }
        lv->focus = i;
    } else if (lv->focus == i) {
        lv->focus = -1;
    }
    InvalidateRect(h, nullptr, TRUE);
    NMLISTVIEW told = Note(lv, i);
    told.uNewState = now;
    told.uOldState = old;
    told.uChanged = LVIF_STATE;
    NotifyParent(h, &told.hdr, LVN_ITEMCHANGED);
    // False here means the control ended while the parent was told, not that the change was
    // refused.
    return Alive(h, lv);
}

// Selects only item i (none for -1).
void SelectOnly(HWND h, ListView* lv, int i) {
    // The others are cleared first, so the parent never hears of two selected items on the way,
    // unless it refuses a change. The size is read anew each time because its handlers may alter
    // the list.
    for (int k = 0; k < (int)lv->items.size() && Alive(h, lv); ++k)
        if (k != i && (lv->items[(size_t)k].state & LVIS_SELECTED)) SetState(h, lv, k, 0, LVIS_SELECTED);
    if (Alive(h, lv) && Valid(lv, i)) SetState(h, lv, i, LVIS_SELECTED, LVIS_SELECTED);
}

void SelectRange(HWND h, ListView* lv, int a, int b) {
    // The ends may come in either order: from 5 to 2 selects items 2 to 5 and clears the rest.
    const int lo = std::min(a, b), hi = std::max(a, b);
    for (int k = 0; k < (int)lv->items.size() && Alive(h, lv); ++k) {
        const bool in = k >= lo && k <= hi;
        SetState(h, lv, k, in ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
}

// Scrolls just far enough to show item i. With partial, an item that shows at all is left where it
// is.
void EnsureVisible(HWND h, ListView* lv, int i, bool partial) {
    if (!Valid(lv, i) || (Style(h) & LVS_NOSCROLL)) return;
    const Geometry g = MeasureOne(h, lv, i);
    RECT c;
    GetClientRect(h, &c);
    // The header covers the top of the client area, so a row beneath it does not count as seen.
    c.top += HeaderHeight(h, lv);
    POINT o = lv->origin;
    if (partial && g.bounds.bottom > c.top && g.bounds.top < c.bottom && g.bounds.right > c.left &&
        g.bounds.left < c.right)
        return;
    if (g.bounds.top < c.top)
        o.y -= c.top - g.bounds.top;
    else if (g.bounds.bottom > c.bottom)
        o.y += std::min(g.bounds.bottom - c.bottom, g.bounds.top - c.top);
    // Rows are as wide as all the columns, so moving sideways to show one would only jerk the
    // view; they scroll vertically here.
    if (!Rows(h)) {
        if (g.bounds.left < c.left)
            o.x -= c.left - g.bounds.left;
        else if (g.bounds.right > c.right)
            o.x += std::min(g.bounds.right - c.right, g.bounds.left - c.left);
    }
    if (o.x == lv->origin.x && o.y == lv->origin.y) return;
    if (Rows(h)) {
        Measuring m(h, lv);
        const int row = RowHeight(m.dc(), h, lv);
        // Scrolling down is rounded up to a whole row, because UpdateScroll rounds down. With rows
        // of 18 and a view of 100, row 6 ends at 126 and needs 26 more pixels; 26 becomes 36,
        // while rounding down to 18 would leave it cut off.
        if (o.y > lv->origin.y) o.y = (o.y + row - 1) / row * row;
    }
    lv->origin = o;
    Changed(h, lv);
}

// Moves the focus (and with it the selection, as the keys do) to item i.
void MoveFocus(HWND h, ListView* lv, int i, bool shift, bool ctrl) {
    if (!Valid(lv, i)) return;
    const bool single = (Style(h) & LVS_SINGLESEL) != 0;
    // With LVS_SINGLESEL the modifier keys mean nothing. Otherwise Ctrl alone falls through both
    // branches: only the focus moves, and selection and mark stay.
    if (single || (!shift && !ctrl)) {
        SelectOnly(h, lv, i);
        if (!Alive(h, lv)) return;
        lv->mark = i;
    } else if (shift) {
        // The first Shift move without a mark starts its range at the item itself.
        if (!Valid(lv, lv->mark)) lv->mark = i;
        SelectRange(h, lv, lv->mark, i);
        if (!Alive(h, lv)) return;
    }
    // The focus comes after the selection, and EnsureVisible last, since a large icon's label may
    // grow with the focus and change what has to be shown.
    SetState(h, lv, i, LVIS_FOCUSED, LVIS_FOCUSED);
    if (Alive(h, lv)) EnsureVisible(h, lv, i, false);
}

// What lies under a point. The sub member is a sub-item number, not a column index.
struct Hit {
    int item = -1;
    UINT flags = LVHT_NOWHERE;
    int sub = 0;
};

Hit HitTest(HWND h, ListView* lv, POINT pt, bool anyColumn) {
    Hit hit;
    // A point outside the client area gets its direction flags and no item.
    const UINT outside = OutsideFlags(h, pt, LVHT_ABOVE, LVHT_BELOW, LVHT_TOLEFT, LVHT_TORIGHT);
    if (outside) {
        hit.flags = outside;
        return hit;
    }
    Measuring m(h, lv);
    if (Rows(h)) {
        const int head = HeaderHeight(h, lv);
        if (pt.y < head) return hit;
        const int row = RowHeight(m.dc(), h, lv);
        // The row comes by division instead of a search. With a header of 20, rows of 18 and an
        // origin of 36, y = 50 gives (50 - 20 + 36) / 18 = 3.
        const long long r = ((long long)pt.y - head + lv->origin.y) / std::max(row, 1);
        if (r < 0 || r >= (long long)lv->items.size()) return hit;
        const int i = (int)r;
        const Geometry g = Measure(h, lv, m.dc(), i);
        // Without columns there is still one span to look at, but it is empty, so no x falls in it
        // and lv->columns is not read.
        const int cols = View(h) == LVS_LIST ? 1 : std::max(1, (int)lv->columns.size());
        for (int k = 0; k < cols; ++k) {
            long long left = 0, right = 0;
            ColumnSpan(h, lv, m.dc(), k, &left, &right);
            if (pt.x >= left && pt.x < right) hit.sub = View(h) == LVS_LIST ? 0 : lv->columns[(size_t)k].sub;
        }
        if (PtInRect(&g.icon, pt))
            hit.flags = LVHT_ONITEMICON;
        else if (PtInRect(&g.label, pt) || ((lv->ex & LVS_EX_FULLROWSELECT) && PtInRect(&g.bounds, pt)))
            hit.flags = LVHT_ONITEMLABEL;
        else if (anyColumn && PtInRect(&g.bounds, pt))
            hit.flags = LVHT_ONITEMLABEL;
        else
            return hit;
        hit.item = i;
        return hit;
    }
    // Later items are drawn over earlier ones.
    for (int i = (int)lv->items.size() - 1; i >= 0; --i) {
        const Geometry g = Measure(h, lv, m.dc(), i);
        if (PtInRect(&g.icon, pt))
            hit.flags = LVHT_ONITEMICON;
        else if (PtInRect(&g.label, pt))
            hit.flags = LVHT_ONITEMLABEL;
        else
            continue;
        hit.item = i;
        return hit;
    }
    return hit;
}

// The nearest item from `from` in a direction (LVNI_ABOVE, BELOW, TOLEFT, TORIGHT).
int Nearest(HWND h, ListView* lv, int from, UINT dir) {
    if (!Valid(lv, from)) return -1;
    if (Rows(h)) {
        // In rows the neighbour is simply the index before or after; there is nothing to the left
        // or right.
        if (dir == LVNI_ABOVE) return from > 0 ? from - 1 : -1;
        if (dir == LVNI_BELOW) return from + 1 < (int)lv->items.size() ? from + 1 : -1;
        return -1;
    }
    // Pictures' positions are compared, not labels, so the scroll origin does not matter.
    const POINT p = lv->items[(size_t)from].pos;
    int best = -1;
    long long bestAlong = 0, bestAcross = 0;
    for (int i = 0; i < (int)lv->items.size(); ++i) {
        if (i == from) continue;
        const POINT q = lv->items[(size_t)i].pos;
        long long along = 0, across = 0;
        switch (dir) {
        case LVNI_ABOVE:
            along = (long long)p.y - q.y, across = std::llabs((long long)q.x - p.x);
            break;
        case LVNI_BELOW:
            along = (long long)q.y - p.y, across = std::llabs((long long)q.x - p.x);
            break;
        case LVNI_TOLEFT:
            along = (long long)p.x - q.x, across = std::llabs((long long)q.y - p.y);
            break;
        case LVNI_TORIGHT:
            along = (long long)q.x - p.x, across = std::llabs((long long)q.y - p.y);
            break;
        default:
            // Two directions at once match no case and find nothing.
            return -1;
        }
        // An item must lie strictly that way. Each step therefore gets further along, which is
        // what ends the walk in NextItem.
        if (along <= 0) continue;
        // The distance along the direction decides and the distance across breaks ties. Going down
        // from (77, 2), items at (2, 77) and (77, 77) are both 75 away, and the second wins
        // because it is 0 across instead of 75.
        if (best < 0 || along < bestAlong || (along == bestAlong && across < bestAcross)) {
            best = i;
            bestAlong = along;
            bestAcross = across;
        }
    }
    return best;
}

int NextItem(HWND h, ListView* lv, int start, UINT flags) {
    const UINT dir = flags & (LVNI_ABOVE | LVNI_BELOW | LVNI_TOLEFT | LVNI_TORIGHT);
    // An item fits when it has all the states asked for. With none asked for, want is 0 and each
    // item fits.
    UINT want = 0;
    if (flags & LVNI_FOCUSED) want |= LVIS_FOCUSED;
    if (flags & LVNI_SELECTED) want |= LVIS_SELECTED;
    if (flags & LVNI_CUT) want |= LVIS_CUT;
    if (flags & LVNI_DROPHILITED) want |= LVIS_DROPHILITED;
    auto fits = [&](int i) { return (lv->items[(size_t)i].state & want) == want; };
    if (dir) {
        // Walks from neighbour to neighbour until one fits, so items without the wanted states are
        // stepped over. A start that is not valid gives -1 at once.
        for (int i = Nearest(h, lv, start, dir); i >= 0; i = Nearest(h, lv, i, dir))
            if (fits(i)) return i;
        return -1;
    }
    // The start itself is left out, and -1 begins at item 0. In 64 bits, start + 1 cannot
    // overflow.
    for (long long i = std::max<long long>((long long)start + 1, 0); i < (long long)lv->items.size(); ++i)
        if (fits((int)i)) return (int)i;
    return -1;
}

int Find(HWND h, ListView* lv, int start, const LVFINDINFOW& f) {
    const int n = (int)lv->items.size();
    if (!n) return -1;
    // A search by place looks at all the items and returns the closest picture position; neither
    // start nor the texts play a part. On equal distances the lower index stays.
    if (f.flags & LVFI_NEARESTXY) {
        int best = -1;
        long long bestD = 0;
        for (int i = 0; i < n; ++i) {
            const POINT q = lv->items[(size_t)i].pos;
            const long long dx = (long long)q.x - f.pt.x, dy = (long long)q.y - f.pt.y;
            const long long d = dx * dx + dy * dy;
            if (best < 0 || d < bestD) best = i, bestD = d;
        }
        return best;
    }
    // The search begins after start, and at 0 when start is no item.
    const int from = start < 0 || start >= n ? 0 : start + 1;
    const std::u16string want = (f.flags & (LVFI_STRING | LVFI_PARTIAL | LVFI_SUBSTRING)) && f.psz
                                    ? std::u16string(f.psz)
                                    : std::u16string();
    const bool prefix = (f.flags & (LVFI_PARTIAL | LVFI_SUBSTRING)) != 0;
    auto matches = [&](int i) {
        // Data goes before text: with LVFI_PARAM set the string flags are not looked at.
        if (f.flags & LVFI_PARAM) return lv->items[(size_t)i].param == f.lParam;
        if (!(f.flags & (LVFI_STRING | LVFI_PARTIAL | LVFI_SUBSTRING)) || !f.psz) return false;
        const std::u16string t = TextOf(h, lv, i, 0);
        if (!Alive(h, lv)) return false;
        if (prefix)
            return t.size() >= want.size() &&
                   xeport::CrtCollateNoCase(t.c_str(), (int)want.size(), want.c_str(), (int)want.size()) == 0;
        return xeport::CrtCollateNoCase(t.c_str(), -1, want.c_str(), -1) == 0;
    };
    // Only a text search asks the parent (for texts it keeps), which may end the
    // control meanwhile; a search by data never leaves the list.
    const bool asks = !(f.flags & LVFI_PARAM) && (f.flags & (LVFI_STRING | LVFI_PARTIAL | LVFI_SUBSTRING)) && f.psz;
    // Tells whether the next index may be read. The size is looked at again because a parent asked
    // for a text may have deleted items.
    auto goOn = [&](int i) { return (!asks || Alive(h, lv)) && i < (int)lv->items.size(); };
    for (int i = from; i < n && goOn(i); ++i)
        if (matches(i)) return i;
    // The second leg covers what the first left out and ends with start itself. From 2 in a list
    // of 5 the order is 3, 4, 0, 1, 2.
    if (f.flags & LVFI_WRAP)
        for (int i = 0; i < from && goOn(i); ++i)
            if (matches(i)) return i;
    return -1;
}

// A merge sort of the items by the application's comparison, whatever it answers.
void Sort(HWND h, ListView* lv, PFNLVCOMPARE compare, LPARAM data) {
    const size_t n = lv->items.size();
    if (!compare || n < 2) return;
    // Indexes are sorted and the items stay in place until the end, so giving up halfway leaves
    // the old order whole. std::sort would need a consistent comparison; merging only ever moves
    // each index once per pass and ends whatever the answers are.
    std::vector<size_t> order(n), spare(n);
    // The data are copied, so comparing does not read items that the application's function may be
    // changing.
    std::vector<LPARAM> params(n);
    for (size_t i = 0; i < n; ++i) order[i] = i, params[i] = lv->items[i].param;
    // Sorted runs double each pass. Five items go through runs of 1, 2 and 4, and mid and hi are
    // cut at n for the short run at the end.
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t a = lo, b = mid, out = lo;
            while (a < mid && b < hi) {
                // The right run wins only when strictly smaller, so items that compare equal keep
                // their order.
                const bool takeB = compare(params[order[b]], params[order[a]], data) < 0;
                spare[out++] = takeB ? order[b++] : order[a++];
            }
            while (a < mid) spare[out++] = order[a++];
            while (b < hi) spare[out++] = order[b++];
        }
        order.swap(spare);
        // The comparison may have done anything, the control's end included.
        if (!Alive(h, lv) || lv->items.size() != n) return;
    }
    std::vector<Item> sorted;
    sorted.reserve(n);
    int focus = -1, mark = -1;
    for (size_t k = 0; k < n; ++k) {
        // Focus and mark follow their items to the new index. When there was none, no index
        // matches and -1 stays.
        if ((int)order[k] == lv->focus) focus = (int)k;
        if ((int)order[k] == lv->mark) mark = (int)k;
        sorted.push_back(std::move(lv->items[order[k]]));
    }
    lv->items.swap(sorted);
    lv->focus = focus;
    lv->mark = mark;
    if (Style(h) & LVS_AUTOARRANGE) Arrange(h, lv);
    Changed(h, lv);
}

// Draws one text into r (already inset).
void DrawCellText(HDC dc, const std::u16string& t, RECT r, int fmt, bool large) {
    if (t.empty() || r.right <= r.left) return;
    UINT f = DT_NOPREFIX;
    // Large labels are centred over several lines and ignore the column's format; the other views
    // draw one line as the format says.
    if (large) {
        f |= DT_CENTER | DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS;
    } else {
        f |= DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
        const int j = fmt & LVCFMT_JUSTIFYMASK;
        f |= j == LVCFMT_RIGHT ? DT_RIGHT : j == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
    }
    // The clipping holds for this text only; RestoreDC takes it off again for the next cell.
    SaveDC(dc);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    DrawTextW(dc, t.c_str(), (int)t.size(), &r, f);
    RestoreDC(dc, -1);
}

// The text and background colour pair of a cell.
struct Colours {
    COLORREF text;
    COLORREF back;
};

// Sends one stage and returns the parent's answer. The same structure is used through a whole
// paint, so colours the parent writes come back in cd, and callers must set the fields anew before
// a stage that depends on them.
LRESULT CustomDraw(HWND h, NMLVCUSTOMDRAW& cd, DWORD stage) {
    cd.nmcd.dwDrawStage = stage;
    return NotifyParent(h, &cd.nmcd.hdr, NM_CUSTOMDRAW);
}

// Draws item i; false once the control is gone.
bool DrawItem(HWND h, ListView* lv, HDC dc, int i, DWORD itemAnswer, NMLVCUSTOMDRAW& cd) {
    const Geometry g = Measure(h, lv, dc, i);
    // A copy, since the parent is called several times below and may change or remove the item
    // meanwhile.
    const Item it = lv->items[(size_t)i];
    const DWORD s = Style(h);
    const bool rows = Rows(h);
    const bool selected = (it.state & LVIS_SELECTED) != 0;
    const bool lit = selected && lv->focused;
    const bool grey = selected && !lv->focused && (s & LVS_SHOWSELALWAYS);
    Colours base{lv->text, lv->textBk};
    // The colours the parent chose for the item replace the control's own, but a highlight still
    // goes over them in the label.
    if (itemAnswer & CDRF_NEWFONT) base = Colours{cd.clrText, cd.clrTextBk};
    Colours label = base;
    if (lit)
        label = Colours{GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_HIGHLIGHT)};
    else if (grey)
        label = Colours{base.text, GetSysColor(COLOR_3DFACE)};
    const bool full = rows && (lv->ex & LVS_EX_FULLROWSELECT) && (lit || grey);
    // The whole row is filled once here; the sub-item cells below then leave out their own
    // background.
    if (full) FillColour(dc, g.bounds, label.back);

    // Column 0 is the picture and the label; in rows the parent may be asked of
    // every column, the first included.
    const bool report = View(h) == LVS_REPORT;
    const int columns = report ? std::max(1, (int)lv->columns.size()) : 1;
    for (int c = 0; c < columns; ++c) {
        // A report without columns still draws its labels, with a default column for the format.
        const Column col = c < (int)lv->columns.size() ? lv->columns[(size_t)c] : Column{};
        long long left = 0, right = 0;
        ColumnSpan(h, lv, dc, c, &left, &right);
        const RECT cellRect{Clamp(left), g.bounds.top, Clamp(right), g.bounds.bottom};
        Colours cell = c == 0 || full ? label : base;
        LRESULT subAnswer = CDRF_DODEFAULT;
        if (report && (itemAnswer & CDRF_NOTIFYSUBITEMDRAW)) {
            cd.iSubItem = col.sub;
            // Set again for each cell, or a colour the parent wrote for one column would run on
            // into the next. For column 0 the parent sees the plain colours, not the highlight.
            cd.clrText = c == 0 ? base.text : cell.text;
            cd.clrTextBk = c == 0 ? base.back : cell.back;
            cd.nmcd.rc = c == 0 ? g.bounds : cellRect;
            subAnswer = CustomDraw(h, cd, CDDS_ITEMPREPAINT | CDDS_SUBITEM);
            if (!Alive(h, lv) || !Valid(lv, i)) return false;
            // In column 0 the highlight outranks the parent's colours, so a selected label still
            // looks selected. Other cells take them, though under a full-row highlight only the
            // text colour shows.
            if ((subAnswer & CDRF_NEWFONT) && !(c == 0 && (lit || grey)))
                cell = Colours{cd.clrText, cd.clrTextBk};
        }
        if (!(subAnswer & CDRF_SKIPDEFAULT)) {
            if (c == 0) {
                if (HIMAGELIST list = ViewList(h, lv); list && it.image >= 0)
                    ImageList_Draw(list, it.image, dc, g.icon.left, g.icon.top,
                                   ILD_TRANSPARENT | (it.state & LVIS_OVERLAYMASK) | (lit ? ILD_SELECTED : 0));
                const std::u16string text = TextOf(h, lv, i, 0);
                if (!Alive(h, lv)) return false;
                // The background has been chosen by the fill, so the text must not paint a box of
                // its own.
                SetBkMode(dc, TRANSPARENT);
                FillColour(dc, g.label, cell.back);
                SetTextColor(dc, cell.text);
                // Icon labels are 2 pixels higher than their text, so they are drawn 1 pixel in at
                // top and bottom; in rows the text is centred in the full height.
                RECT tr{g.label.left + 2, g.label.top + (rows ? 0 : 1), g.label.right - 2,
                        g.label.bottom - (rows ? 0 : 1)};
                DrawCellText(dc, text, tr, col.fmt, View(h) == LVS_ICON);
            } else {
                if (!full) FillColour(dc, cellRect, cell.back);
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, cell.text);
                RECT ct{cellRect.left + kCellInset, cellRect.top, cellRect.right - kCellInset, cellRect.bottom};
                DrawCellText(dc, TextOf(h, lv, i, col.sub), ct, col.fmt, false);
            }
        }
        if (subAnswer & CDRF_NOTIFYPOSTPAINT) {
            CustomDraw(h, cd, CDDS_ITEMPOSTPAINT | CDDS_SUBITEM);
            if (!Alive(h, lv) || !Valid(lv, i)) return false;
        }
    }
    // Drawn last, over pictures and cells, and around the same area that the highlight covers.
    if (lv->focused && i == lv->focus) {
        RECT fr = full ? g.bounds : g.label;
        DrawFocusRect(dc, &fr);
    }
    return true;
}

void Paint(HWND h, HDC dc, ListView* lv, const RECT& area) {
    // Puts the control's font into the device context for the length of the paint; Measure below
    // depends on it.
    FontIn font(dc, lv->font);
    // A font the parent selects for one item (CDRF_NEWFONT) stays with that item.
    const HGDIOBJ itemFont = GetCurrentObject(dc, OBJ_FONT);
    NMLVCUSTOMDRAW cd{};
    cd.nmcd.hdc = dc;
    GetClientRect(h, &cd.nmcd.rc);
    const LRESULT first = CustomDraw(h, cd, CDDS_PREPAINT);
    if (!Alive(h, lv)) return;
    const DWORD s = Style(h);
    if (!(first & CDRF_SKIPDEFAULT)) {
        const int head = HeaderHeight(h, lv);
        SaveDC(dc);
        // Keeps items from being drawn over the header's strip.
        if (head) ExcludeClipRect(dc, cd.nmcd.rc.left, 0, cd.nmcd.rc.right, head);
        for (int i = 0; Valid(lv, i); ++i) {
            // Undoes a font that the parent selected for the item before, ahead of measuring this
            // one.
            SelectObject(dc, itemFont);
            const Geometry g = Measure(h, lv, dc, i);
            RECT show;
            // Items outside the area to be painted are passed over before the parent is asked
            // about them.
            if (!IntersectRect(&show, &g.bounds, &area)) continue;
            const Item& it = lv->items[(size_t)i];
            // Owner drawing works in the report view only. The parent gets the whole row, and
            // neither custom drawing nor DrawItem follows for it.
            if ((s & LVS_OWNERDRAWFIXED) && View(h) == LVS_REPORT) {
                DRAWITEMSTRUCT di{};
                di.CtlType = ODT_LISTVIEW;
                di.CtlID = (UINT)GetDlgCtrlID(h);
                di.itemID = (UINT)i;
                di.itemAction = ODA_DRAWENTIRE;
                di.itemState = ((it.state & LVIS_SELECTED) ? ODS_SELECTED : 0) |
                               ((lv->focused && i == lv->focus) ? ODS_FOCUS : 0);
                di.hwndItem = h;
                di.hDC = dc;
                di.rcItem = g.bounds;
                di.itemData = (ULONG_PTR)it.param;
                if (HWND p = NotifyTarget(h)) SendMessageW(p, WM_DRAWITEM, di.CtlID, (LPARAM)&di);
                if (!Alive(h, lv)) return;
                continue;
            }
            LRESULT answer = CDRF_DODEFAULT;
            if (first & CDRF_NOTIFYITEMDRAW) {
                // Filled in for each item, because the stages share cd and the sub-item stages of
                // the previous item have overwritten parts of it.
                cd.nmcd.rc = g.bounds;
                cd.nmcd.dwItemSpec = (DWORD_PTR)i;
                cd.nmcd.lItemlParam = it.param;
                cd.nmcd.uItemState = ((it.state & LVIS_SELECTED) ? CDIS_SELECTED : 0) |
                                     ((lv->focused && i == lv->focus) ? CDIS_FOCUS : 0);
                cd.clrText = lv->text;
                cd.clrTextBk = lv->textBk;
                cd.iSubItem = 0;
                answer = CustomDraw(h, cd, CDDS_ITEMPREPAINT);
                if (!Alive(h, lv) || !Valid(lv, i)) return;
            }
            if (!(answer & CDRF_SKIPDEFAULT) && !DrawItem(h, lv, dc, i, (DWORD)answer, cd)) return;
            if (answer & CDRF_NOTIFYPOSTPAINT) {
                // The sub-item stages have narrowed the rectangle to cells; the item's closing
                // stage gets its full bounds again.
                cd.nmcd.rc = g.bounds;
                CustomDraw(h, cd, CDDS_ITEMPOSTPAINT);
                if (!Alive(h, lv)) return;
            }
        }
        RestoreDC(dc, -1);
    }
    if (first & CDRF_NOTIFYPOSTPAINT) {
        // The closing stage speaks for the whole control, so the rectangle is the client area and
        // the item's fields are cleared.
        GetClientRect(h, &cd.nmcd.rc);
        cd.nmcd.dwItemSpec = 0;
        cd.nmcd.lItemlParam = 0;
        cd.nmcd.uItemState = 0;
        CustomDraw(h, cd, CDDS_POSTPAINT);
    }
}

// Fills in the parts the caller's mask asks for. The text comes first, as the only part that may
// call the parent; if the item is gone afterwards the rest is left untouched.
void Give(HWND h, ListView* lv, int i, LVITEMW& out) {
    Item& it = lv->items[(size_t)i];
    if ((out.mask & LVIF_TEXT) && out.pszText && out.cchTextMax > 0) {
        const std::u16string t = TextOf(h, lv, i, out.iSubItem);
        if (!Alive(h, lv) || !Valid(lv, i)) return;
        CopyText(t, out.pszText, out.cchTextMax);
    }
    // Sub-items keep nothing but a text; picture, data, state and indent belong to the item.
    if (out.iSubItem != 0) return;
    if (out.mask & LVIF_IMAGE) out.iImage = it.image;
    if (out.mask & LVIF_PARAM) out.lParam = it.param;
    if (out.mask & LVIF_STATE) out.state = it.state & out.stateMask;
    if (out.mask & LVIF_INDENT) out.iIndent = it.indent;
}

// Stores a label or a sub-item's text. Only the label can be left to the parent; a sub-item given
// LPSTR_TEXTCALLBACKW becomes empty, as does a null text.
void TakeText(Item& it, int sub, LPCWSTR text) {
    if (sub == 0) {
        it.textCallback = text == LPSTR_TEXTCALLBACKW;
        it.text = text && !it.textCallback ? std::u16string(text) : std::u16string();
        return;
    }
    // Bounds the vector, which grows to the highest number used. Setting sub-item 5 first leaves
    // empty texts for those before it.
    if (sub < 0 || sub > 0xFFFF) return;
    if (it.sub.size() <= (size_t)sub) it.sub.resize((size_t)sub + 1);
    it.sub[(size_t)sub] = text && text != LPSTR_TEXTCALLBACKW ? std::u16string(text) : std::u16string();
}

// LVM_SETITEMW: the parts the mask names, told the parent as a change.
bool SetItem(HWND h, ListView* lv, const LVITEMW& in) {
    if (!Valid(lv, in.iItem)) return false;
    if (in.iSubItem != 0) {
        if (!(in.mask & LVIF_TEXT)) return in.iSubItem > 0;
        TakeText(lv->items[(size_t)in.iItem], in.iSubItem, in.pszText);
        // A repaint is enough: sub-item texts affect neither the row height nor the column widths,
        // so the scroll bars cannot change.
        InvalidateRect(h, nullptr, TRUE);
        return true;
    }
    const UINT parts = in.mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT);
    if (parts) {
        NMLISTVIEW ask = Note(lv, in.iItem);
        ask.uChanged = parts;
        // One question covers all the parts but the state, and a refusal keeps them all, the state
        // included. The state goes through SetState below with a question of its own.
        if (NotifyParent(h, &ask.hdr, LVN_ITEMCHANGING)) return false;
        if (!Alive(h, lv) || !Valid(lv, in.iItem)) return false;
        Item& it = lv->items[(size_t)in.iItem];
        if (in.mask & LVIF_TEXT) TakeText(it, 0, in.pszText);
        if (in.mask & LVIF_IMAGE) it.image = in.iImage;
        if (in.mask & LVIF_PARAM) it.param = in.lParam;
        if (in.mask & LVIF_INDENT) it.indent = std::clamp(in.iIndent, 0, 0xFFFF);
        Changed(h, lv);
        if (!Alive(h, lv)) return false;
        NMLISTVIEW told = Note(lv, in.iItem);
        told.uChanged = parts;
        NotifyParent(h, &told.hdr, LVN_ITEMCHANGED);
        if (!Alive(h, lv)) return false;
    }
    if (in.mask & LVIF_STATE) SetState(h, lv, in.iItem, in.state, in.stateMask);
    return Alive(h, lv);
}

int InsertItem(HWND h, ListView* lv, const LVITEMW& in) {
    // Sub-items are set, not inserted, so a sub-item number is refused here, as is a list that is
    // already at its limit.
    if (in.iItem < 0 || in.iSubItem != 0 || lv->items.size() >= 0x1000000) return -1;
    // An index past the end appends.
    int at = std::min<int>(in.iItem, (int)lv->items.size());
    Item it;
    if (in.mask & LVIF_TEXT) TakeText(it, 0, in.pszText);
    if (in.mask & LVIF_IMAGE) it.image = in.iImage;
    if (in.mask & LVIF_PARAM) it.param = in.lParam;
    if (in.mask & LVIF_INDENT) it.indent = std::clamp(in.iIndent, 0, 0xFFFF);
    const UINT state = (in.mask & LVIF_STATE) ? (in.state & in.stateMask) : 0;
    // Focus and selection are held back and set through SetState once the item is in the list, so
    // the parent is told and the previous focus is cleared.
    it.state = state & ~(UINT)(LVIS_FOCUSED | LVIS_SELECTED);
    const DWORD s = Style(h);
    if ((s & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) && !it.textCallback) {
        // Sorted lists keep the order of their texts.
        const bool down = (s & LVS_SORTDESCENDING) != 0;
        at = 0;
        while (at < (int)lv->items.size()) {
            const int c = xeport::CrtCollateNoCase(lv->items[(size_t)at].text.c_str(), -1, it.text.c_str(), -1);
            // Stops at the first item that belongs after the new one, so equal texts keep the
            // order they came in. Putting "b" among "a" and "c" passes "a" and stops at 1. The
            // index the caller gave is not used then, and the one returned tells where the item
            // went.
            if (down ? c < 0 : c > 0) break;
            ++at;
        }
    }
    lv->items.insert(lv->items.begin() + at, std::move(it));
    // These name items, not places, so they move up with the item they stand for. A value of -1 is
    // below any insertion index and stays.
    for (int* k : {&lv->focus, &lv->mark, &lv->hot})
        if (*k >= at) ++*k;
    {
        Measuring m(h, lv);
        if (s & LVS_AUTOARRANGE)
            for (int k = 0; k < (int)lv->items.size(); ++k) lv->items[(size_t)k].pos = Slot(h, lv, m.dc(), k);
        else
            lv->items[(size_t)at].pos = Slot(h, lv, m.dc(), at);
    }
    Changed(h, lv);
    if (!Alive(h, lv)) return -1;
    NMLISTVIEW told = Note(lv, at);
    NotifyParent(h, &told.hdr, LVN_INSERTITEM);
    // The parent may have deleted the item while being told of it.
    if (!Alive(h, lv) || !Valid(lv, at)) return -1;
    if (state & (LVIS_FOCUSED | LVIS_SELECTED))
        SetState(h, lv, at, state, LVIS_FOCUSED | LVIS_SELECTED);
    return at;
}

bool DeleteItem(HWND h, ListView* lv, int i) {
    if (!Valid(lv, i)) return false;
    NMLISTVIEW told = Note(lv, i);
    // Told before the item goes, so that its lParam is still there for the parent to free what
    // belongs to it.
    NotifyParent(h, &told.hdr, LVN_DELETEITEM);
    if (!Alive(h, lv) || !Valid(lv, i)) return false;
    lv->items.erase(lv->items.begin() + i);
    // An index on the deleted item becomes none and later ones move down: deleting 2 turns a focus
    // of 5 into 4. With downItem at -1 a held button can no longer start a drag.
    for (int* k : {&lv->focus, &lv->mark, &lv->hot, &lv->downItem}) {
        if (*k == i)
            *k = -1;
        else if (*k > i)
            --*k;
    }
    if (Style(h) & LVS_AUTOARRANGE) Arrange(h, lv);
    Changed(h, lv);
    return true;
}

bool DeleteAll(HWND h, ListView* lv) {
    NMLISTVIEW all = Note(lv, -1);
    // A non-zero answer asks for no LVN_DELETEITEM of each.
    const bool quiet = NotifyParent(h, &all.hdr, LVN_DELETEALLITEMS) != 0;
    if (!Alive(h, lv)) return false;
    if (!quiet)
        for (int i = 0; Alive(h, lv) && i < (int)lv->items.size(); ++i) {
            NMLISTVIEW told = Note(lv, i);
            NotifyParent(h, &told.hdr, LVN_DELETEITEM);
        }
    if (!Alive(h, lv)) return false;
    lv->items.clear();
    lv->focus = lv->mark = lv->hot = lv->downItem = -1;
    lv->origin = POINT{0, 0};
    Changed(h, lv);
    return true;
}

// Copies column c to the header's item of the same index. The column must already be in
// lv->columns, and both must be inserted and deleted at the same index to stay in step.
void SyncHeaderItem(ListView* lv, int c, bool insert) {
    if (!IsWindow(lv->header)) return;
    const Column& col = lv->columns[(size_t)c];
    HDITEMW hi{};
    hi.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_LPARAM;
    hi.cxy = col.width;
    hi.pszText = const_cast<LPWSTR>(col.text.c_str());
    // The justify bits have the same values in the LVCFMT_ and HDF_ flags, so they pass without
    // translation.
    hi.fmt = (col.fmt & LVCFMT_JUSTIFYMASK) | HDF_STRING;
    hi.lParam = c;
    SendMessageW(lv->header, insert ? HDM_INSERTITEMW : HDM_SETITEMW, (WPARAM)c, (LPARAM)&hi);
}

// Takes only the fields the mask names. The others keep what col held: the defaults for a new
// column, the old values for an existing one.
void TakeColumn(Column& col, const LVCOLUMNW& in) {
    if (in.mask & LVCF_FMT) col.fmt = in.fmt;
    if (in.mask & LVCF_WIDTH) col.width = std::clamp(in.cx, 0, kMost);
    if (in.mask & LVCF_TEXT)
        col.text = in.pszText && in.pszText != LPSTR_TEXTCALLBACKW ? std::u16string(in.pszText) : std::u16string();
    if (in.mask & LVCF_SUBITEM) col.sub = std::clamp(in.iSubItem, 0, 0xFFFF);
    if (in.mask & LVCF_IMAGE) col.image = in.iImage;
}

int AutoWidth(HWND h, ListView* lv, int c, bool useHeader) {
    Measuring m(h, lv);
    int widest = 0;
    const int sub = lv->columns[(size_t)c].sub;
    for (int i = 0; i < (int)lv->items.size(); ++i) widest = std::max(widest, TextWidth(m.dc(), TextOf(h, lv, i, sub)));
    int iw = 0, ih = 0;
    PictureSize(h, lv, &iw, &ih);
    // Column 0 needs the same 8 pixels of margin as in ListWidth plus the picture, other columns
    // the inset on both sides. A widest text of 50 gives 74 with 16 pixel pictures in column 0 and
    // 62 elsewhere.
    int w = widest + (c == 0 ? iw + 2 * kLabelGap + 4 : 2 * kCellInset);
    if (useHeader) w = std::max(w, TextWidth(m.dc(), lv->columns[(size_t)c].text) + 2 * kCellInset);
    return w;
}

// A picture of item i (its picture and its label) for dragging; *upLeft its place.
HIMAGELIST DragImage(HWND h, ListView* lv, int i, POINT* upLeft) {
    if (!Valid(lv, i)) return nullptr;
    // The picture is made at the size of the item's bounds, and icon and label are moved into it
    // further down. The list returned is the caller's to destroy.
    Geometry g = MeasureOne(h, lv, i);
    const int w = std::max(1, (int)(g.bounds.right - g.bounds.left));
    const int hgt = std::max(1, (int)(g.bounds.bottom - g.bounds.top));
    // Very wide rows or labels get no drag picture rather than huge bitmaps.
    if (w > 4096 || hgt > 4096) return nullptr;
    HIMAGELIST out = ImageList_Create(w, hgt, ILC_COLORDDB | ILC_MASK, 1, 0);
    if (!out) return nullptr;
    HDC screen = GetDC(nullptr);
    HDC colourDC = CreateCompatibleDC(screen), maskDC = CreateCompatibleDC(screen);
    HBITMAP colour = CreateCompatibleBitmap(screen, w, hgt);
    HBITMAP mask = CreateCompatibleBitmap(screen, w, hgt);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldC = SelectObject(colourDC, colour), oldM = SelectObject(maskDC, mask);
    RECT all{0, 0, w, hgt};
    FillColour(colourDC, all, lv->bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : lv->bk);
    // White in the mask means see-through. It starts all white, then the icon's own mask and the
    // black label box make those parts solid.
    FillRect(maskDC, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    OffsetRect(&g.icon, -g.bounds.left, -g.bounds.top);
    OffsetRect(&g.label, -g.bounds.left, -g.bounds.top);
    const Item& it = lv->items[(size_t)i];
    if (HIMAGELIST list = ViewList(h, lv); list && it.image >= 0) {
        ImageList_Draw(list, it.image, colourDC, g.icon.left, g.icon.top, ILD_TRANSPARENT);
        ImageList_Draw(list, it.image, maskDC, g.icon.left, g.icon.top, ILD_MASK);
    }
    FillRect(maskDC, &g.label, (HBRUSH)GetStockObject(BLACK_BRUSH));
    {
        FontIn font(colourDC, lv->font);
        SetBkMode(colourDC, TRANSPARENT);
        SetTextColor(colourDC, lv->text);
        RECT tr{g.label.left + 2, g.label.top + 1, g.label.right - 2, g.label.bottom - 1};
        DrawCellText(colourDC, TextOf(h, lv, i, 0), tr, LVCFMT_LEFT, View(h) == LVS_ICON);
    }
    // The bitmaps must be out of their device contexts before ImageList_Add can read them. It
    // copies them, so they are deleted right after.
    SelectObject(colourDC, oldC);
    SelectObject(maskDC, oldM);
    DeleteDC(colourDC);
    DeleteDC(maskDC);
    ImageList_Add(out, colour, mask);
    DeleteObject(colour);
    DeleteObject(mask);
    if (upLeft) {
        // In view coordinates: client ones plus the origin.
        *upLeft = POINT{g.bounds.left + lv->origin.x, g.bounds.top + lv->origin.y};
    }
    return out;
}

UINT KeyFlags() {
    UINT f = 0;
    // GetKeyState is negative while a key is down. It tells the state as of the message being
    // handled, not of this instant.
    if (GetKeyState(VK_MENU) < 0) f |= LVKF_ALT;
    if (GetKeyState(VK_CONTROL) < 0) f |= LVKF_CONTROL;
    if (GetKeyState(VK_SHIFT) < 0) f |= LVKF_SHIFT;
    return f;
}

// Tells the parent a click, double click or activation, whichever code says. A hit on no item is
// told as well, with item -1 and an lParam of 0.
void Activate(HWND h, ListView* lv, UINT code, const Hit& hit, POINT pt) {
    NMITEMACTIVATE nm{};
    nm.iItem = hit.item;
    nm.iSubItem = hit.sub;
    nm.ptAction = pt;
    if (Valid(lv, hit.item)) nm.lParam = lv->items[(size_t)hit.item].param;
    nm.uKeyFlags = KeyFlags();
    NotifyParent(h, &nm.hdr, code);
}

// What a button press does to selection, mark and focus. With track the button is then followed
// for a drag or a click; the right button and the double click go without.
void Press(HWND h, ListView* lv, POINT pt, WPARAM keys, bool track) {
    // Taking the focus sends messages that may end the control, so it comes before the hit test
    // and is checked after it.
    if (GetFocus() != h) SetFocus(h);
    if (!Alive(h, lv)) return;
    const Hit hit = HitTest(h, lv, pt, false);
    const bool single = (Style(h) & LVS_SINGLESEL) != 0;
    // With LVS_SINGLESEL both modifiers are dropped, and a press with them works as a plain one.
    const bool ctrl = (keys & MK_CONTROL) && !single, shift = (keys & MK_SHIFT) && !single;
    lv->narrowOnRelease = false;
    if (hit.item < 0) {
        // Ctrl held on empty ground keeps the selection, so a slip while picking several items
        // does not lose them.
        if (!ctrl) SelectOnly(h, lv, -1);
    } else if (ctrl) {
        const bool on = (lv->items[(size_t)hit.item].state & LVIS_SELECTED) != 0;
        SetState(h, lv, hit.item, on ? 0 : LVIS_SELECTED, LVIS_SELECTED);
        if (Alive(h, lv)) lv->mark = hit.item;
    } else if (shift) {
        if (!Valid(lv, lv->mark)) lv->mark = hit.item;
        SelectRange(h, lv, lv->mark, hit.item);
    } else if (lv->items[(size_t)hit.item].state & LVIS_SELECTED) {
        // The selection stays for a drag; a release narrows it to this item.
        lv->narrowOnRelease = true;
        lv->mark = hit.item;
    } else {
        SelectOnly(h, lv, hit.item);
        if (Alive(h, lv)) lv->mark = hit.item;
    }
    if (!Alive(h, lv)) return;
    // The item gets the focus even when Ctrl has just taken it out of the selection.
    if (Valid(lv, hit.item)) SetState(h, lv, hit.item, LVIS_FOCUSED, LVIS_FOCUSED);
    if (!Alive(h, lv) || !track) return;
    lv->down = true;
    lv->downItem = hit.item;
    lv->downAt = pt;
    // With the capture, moves and the release come here even when the pointer has left the window.
    SetCapture(h);
}

void Release(HWND h, ListView* lv) {
    // Cleared before the capture is let go, since that sends WM_CAPTURECHANGED back to this
    // window.
    lv->down = false;
    if (GetCapture() == h) ReleaseCapture();
}

LRESULT OnHeaderNotify(HWND h, ListView* lv, NMHDR* nm) {
    if (nm->code == HDN_ITEMCLICKW) {
        const auto* hn = (const NMHEADERW*)nm;
        if (hn->iItem >= 0 && hn->iItem < (int)lv->columns.size()) {
            // A column click concerns no item, so the item is -1 and iSubItem carries the column's
            // index.
            NMLISTVIEW told = Note(lv, -1);
            told.iSubItem = hn->iItem;
            NotifyParent(h, &told.hdr, LVN_COLUMNCLICK);
            if (!Alive(h, lv)) return 0;
        }
    }
    if (nm->code == HDN_ITEMCHANGEDW || nm->code == HDN_TRACKW) {
        const auto* hn = (const NMHEADERW*)nm;
        if (nm->code == HDN_ITEMCHANGEDW && hn->iItem >= 0 && hn->iItem < (int)lv->columns.size()) {
            HDITEMW hi{};
            hi.mask = HDI_WIDTH;
            // The header owns the width while the user drags a divider, so the column takes it
            // back from there; then the rows and the scroll bars follow.
            if (SendMessageW(lv->header, HDM_GETITEMW, (WPARAM)hn->iItem, (LPARAM)&hi))
                lv->columns[(size_t)hn->iItem].width = hi.cxy;
            Changed(h, lv);
            if (!Alive(h, lv)) return 0;
        }
    }
    // The parent hears the header too.
    HWND p = NotifyTarget(h);
    // The parent's answer is returned to the header, so it can decide on notifications that ask
    // something.
    return p ? SendMessageW(p, WM_NOTIFY, nm->idFrom, (LPARAM)nm) : 0;
}

// Moves by pixels. The target may be out of range: UpdateScroll brings it back, and the repaint is
// left out when nothing moved in the end, as at either edge.
void Scroll(HWND h, ListView* lv, long long dx, long long dy) {
    const POINT before = lv->origin;
    lv->origin.x = Clamp(lv->origin.x + dx);
    lv->origin.y = Clamp(lv->origin.y + dy);
    UpdateScroll(h, lv);
    if (Alive(h, lv) && (before.x != lv->origin.x || before.y != lv->origin.y)) InvalidateRect(h, nullptr, TRUE);
}

void ScrollMessage(HWND h, ListView* lv, int bar, WORD code) {
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(h, bar, &si);
    int row = 1;
    if (Rows(h)) {
        Measuring m(h, lv);
        row = RowHeight(m.dc(), h, lv);
    }
    const bool byRows = bar == SB_VERT && Rows(h);
    // Icons move 10 pixels to a line. In rows the vertical position is already counted in rows, so
    // a line is 1.
    const long long unit = byRows ? row : 10;
    long long to = byRows ? (long long)si.nPos : (long long)si.nPos;
    // The horizontal codes have the same values as these vertical ones (SB_LINELEFT is SB_LINEUP),
    // so one switch serves both bars.
    switch (code) {
    case SB_LINEUP:
        to -= byRows ? 1 : unit;
        break;
    case SB_LINEDOWN:
        to += byRows ? 1 : unit;
        break;
    case SB_PAGEUP:
        to -= std::max<long long>(1, si.nPage);
        break;
    case SB_PAGEDOWN:
        to += std::max<long long>(1, si.nPage);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        // The 32-bit thumb position from GetScrollInfo; the one in the message has 16 bits.
        to = si.nTrackPos;
        break;
    case SB_TOP:
        to = 0;
        break;
    case SB_BOTTOM:
        // Beyond the last position, but the clamp in UpdateScroll turns it into the end.
        to = si.nMax;
        break;
    default:
        return;
    }
    // Back to pixels. From row 3, a line down with rows of 18 asks for 4 * 18 = 72.
    const long long px = byRows ? to * row : to;
    if (bar == SB_VERT)
        Scroll(h, lv, 0, px - lv->origin.y);
    else
        Scroll(h, lv, px - lv->origin.x, 0);
}

LRESULT KeyDown(HWND h, ListView* lv, WPARAM key) {
    NMLVKEYDOWN nm{};
    nm.wVKey = (WORD)key;
    // The parent hears of each key first, also of those not handled below and when the list is
    // empty.
    NotifyParent(h, &nm.hdr, LVN_KEYDOWN);
    if (!Alive(h, lv)) return 0;
    const int n = (int)lv->items.size();
    if (!n) return 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    // Without a focus the arrow keys begin at item 0.
    const int at = Valid(lv, lv->focus) ? lv->focus : -1;
    int to = -1;
    int perPage = 1;
    if (Rows(h)) {
        RECT c;
        GetClientRect(h, &c);
        Measuring m(h, lv);
        perPage = std::max(1, ((int)c.bottom - HeaderHeight(h, lv)) / std::max(1, RowHeight(m.dc(), h, lv)));
    }
    switch (key) {
    case VK_UP:
        to = at < 0 ? 0 : Nearest(h, lv, at, LVNI_ABOVE);
        break;
    case VK_DOWN:
        to = at < 0 ? 0 : Nearest(h, lv, at, LVNI_BELOW);
        break;
    case VK_LEFT:
        // Rows have no neighbour at the side, so left and right scroll the columns by 10 pixels
        // and leave the focus alone.
        to = at < 0 ? 0 : Rows(h) ? -1 : Nearest(h, lv, at, LVNI_TOLEFT);
        if (Rows(h)) Scroll(h, lv, -10, 0);
        break;
    case VK_RIGHT:
        to = at < 0 ? 0 : Rows(h) ? -1 : Nearest(h, lv, at, LVNI_TORIGHT);
        if (Rows(h)) Scroll(h, lv, 10, 0);
        break;
    case VK_HOME:
        to = 0;
        break;
    case VK_END:
        to = n - 1;
        break;
    case VK_PRIOR:
        // A page keeps one row in common with the last: with 5 rows to a page, Page Up goes from
        // 10 to 6. Icons move by a single item.
        to = std::max(0, (at < 0 ? 0 : at) - (Rows(h) ? perPage - 1 : 1));
        break;
    case VK_NEXT:
        to = std::min(n - 1, (at < 0 ? 0 : at) + (Rows(h) ? perPage - 1 : 1));
        break;
    case VK_SPACE:
        if (at >= 0) {
            // Ctrl with the space bar toggles the focused item; without Ctrl, or with
            // LVS_SINGLESEL, it can only select it.
            if (ctrl && !(Style(h) & LVS_SINGLESEL))
                SetState(h, lv, at, (lv->items[(size_t)at].state & LVIS_SELECTED) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
            else
                SetState(h, lv, at, LVIS_SELECTED, LVIS_SELECTED);
        }
        return 0;
    case VK_RETURN: {
        NMHDR ret{};
        NotifyParent(h, &ret, NM_RETURN);
        // The focus is looked up again, since the parent has just handled NM_RETURN and may have
        // changed the list.
        if (Alive(h, lv) && Valid(lv, lv->focus)) {
            Hit hit;
            hit.item = lv->focus;
            Activate(h, lv, LVN_ITEMACTIVATE, hit, POINT{0, 0});
        }
        return 0;
    }
    default:
        return 0;
    }
    if (!Alive(h, lv)) return 0;
    // A target of -1, such as above the first row, leaves focus and selection as they are.
    if (to >= 0) MoveFocus(h, lv, to, shift, ctrl);
    return 0;
}

LRESULT CALLBACK ListViewProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Finds the window's state. Without one the message gets the default handling, so the cases
    // below can use lv freely until they first call out.
    ListView* lv = Lifecycle<ListView>(h, msg);
    if (!lv) return DefWindowProcW(h, msg, wParam, lParam);
    // Means something in mouse messages only. The halves are signed, because with the capture held
    // the pointer may be left of or above the client area.
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg) {
    case WM_NCCREATE:
        // Defaults from the system are in place before WM_CREATE lays anything out.
        lv->bk = GetSysColor(COLOR_WINDOW);
        lv->textBk = GetSysColor(COLOR_WINDOW);
        lv->text = GetSysColor(COLOR_WINDOWTEXT);
        lv->spaceX = GetSystemMetrics(SM_CXICONSPACING);
        lv->spaceY = GetSystemMetrics(SM_CYICONSPACING);
        return DefWindowProcW(h, msg, wParam, lParam);
    case WM_CREATE:
        // Made in every view, without WS_VISIBLE; PlaceHeader shows it when the style asks for it,
        // so columns can be set up before the switch to the report view.
        lv->header = CreateWindowExW(0, WC_HEADERW, nullptr,
                                     WS_CHILD | HDS_HORZ | ((Style(h) & LVS_NOSORTHEADER) ? 0 : HDS_BUTTONS), 0, 0,
                                     0, 0, h, (HMENU)(INT_PTR)kHeaderId, nullptr, nullptr);
        Changed(h, lv);
        return 0;
    case WM_DESTROY:
        // Image lists are the control's unless LVS_SHAREIMAGELISTS.
        // (A list set twice is destroyed once; a second destroy finds none.)
        if (!(Style(h) & LVS_SHAREIMAGELISTS))
            for (HIMAGELIST& l : lv->lists) {
                if (l) ImageList_Destroy(l);
                l = nullptr;
            }
        return 0;
    case WM_SIZE:
        Changed(h, lv);
        return DefWindowProcW(h, msg, wParam, lParam);
    case WM_STYLECHANGED:
        if (wParam == (WPARAM)GWL_STYLE) {
            const auto* ss = (const STYLESTRUCT*)lParam;
            // Icons and rows scroll over different extents, so an offset from one view means
            // nothing in the other.
            if (ss && ((ss->styleOld ^ ss->styleNew) & LVS_TYPEMASK)) lv->origin = POINT{0, 0};
            // Only turning the style on arranges at once; other style changes leave the positions
            // alone.
            if (ss && (ss->styleNew & LVS_AUTOARRANGE) && !(ss->styleOld & LVS_AUTOARRANGE)) Arrange(h, lv);
            Changed(h, lv);
        }
        return 0;
    case WM_ERASEBKGND:
        if (lv->bk != CLR_NONE) {
            RECT c;
            GetClientRect(h, &c);
            FillColour((HDC)wParam, c, lv->bk);
        }
        // Also without a background colour, so the system does not try to erase again.
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintMessage(h, msg, wParam, [&](HDC dc, const RECT& area) { Paint(h, dc, lv, area); });
    case WM_SETFONT:
        lv->font = (HFONT)wParam;
        if (IsWindow(lv->header)) SendMessageW(lv->header, WM_SETFONT, wParam, lParam);
        // The font sets the line height and label sizes, so everything is measured anew.
        Changed(h, lv);
        return 0;
    case WM_GETFONT:
        return (LRESULT)lv->font;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        lv->focused = msg == WM_SETFOCUS;
        InvalidateRect(h, nullptr, TRUE);
        NMHDR nm{};
        NotifyParent(h, &nm, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    }
    case WM_GETDLGCODE:
        // In a dialog the arrow keys then come to the list instead of moving to another control.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
        Press(h, lv, pt, wParam, true);
        return 0;
    case WM_MOUSEMOVE:
        if (lv->down && lv->downItem >= 0 &&
            (std::abs(pt.x - lv->downAt.x) >= GetSystemMetrics(SM_CXDRAG) ||
             std::abs(pt.y - lv->downAt.y) >= GetSystemMetrics(SM_CYDRAG))) {
            // Kept for the notification below. The press ends before the parent is told, so that
            // the parent can take the capture for its drag, LVN_BEGINDRAG comes once, and no click
            // follows.
            const int item = lv->downItem;
            Release(h, lv);
            lv->narrowOnRelease = false;
            if (Valid(lv, item)) {
                NMLISTVIEW nm = Note(lv, item);
                nm.ptAction = lv->downAt;
                NotifyParent(h, &nm.hdr, LVN_BEGINDRAG);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (lv->down) {
            Release(h, lv);
            // Any column counts for the click, and the hit is taken before the selection is
            // narrowed, since that runs the parent's handlers.
            const Hit hit = HitTest(h, lv, pt, true);
            if (lv->narrowOnRelease && Valid(lv, lv->downItem)) SelectOnly(h, lv, lv->downItem);
            lv->narrowOnRelease = false;
            if (Alive(h, lv)) Activate(h, lv, NM_CLICK, hit, pt);
        }
        return 0;
    case WM_LBUTTONDBLCLK: {
        Press(h, lv, pt, wParam, false);
        if (!Alive(h, lv)) return 0;
        const Hit hit = HitTest(h, lv, pt, true);
        Activate(h, lv, NM_DBLCLK, hit, pt);
        // The parent may close the window on the double click, so the control is checked before
        // the activation is told.
        if (Alive(h, lv) && hit.item >= 0) Activate(h, lv, LVN_ITEMACTIVATE, hit, pt);
        return 0;
    }
    case WM_RBUTTONDOWN: {
        const Hit hit = HitTest(h, lv, pt, false);
        // An unselected item is pressed as with the plain left button. On a selected one the
        // selection stays, so a menu can apply to all of it.
        if (hit.item >= 0 && !(lv->items[(size_t)hit.item].state & LVIS_SELECTED))
            Press(h, lv, pt, 0, false);
        else if (GetFocus() != h)
            SetFocus(h);
        return 0;
    }
    case WM_RBUTTONUP: {
        const Hit hit = HitTest(h, lv, pt, true);
        Activate(h, lv, NM_RCLICK, hit, pt);
        // DefWindowProcW turns this message into WM_CONTEXTMENU, so it must still get it after the
        // parent has heard the click.
        return Alive(h, lv) ? DefWindowProcW(h, msg, wParam, lParam) : 0;
    }
    case WM_CAPTURECHANGED:
        // Another window took the mouse, so the press is dropped and neither a drag nor a click
        // comes of it.
        if ((HWND)lParam != h) lv->down = false;
        return 0;
    case WM_KEYDOWN:
        return KeyDown(h, lv, wParam);
    case WM_VSCROLL:
    case WM_HSCROLL:
        // A non-null lParam names a scroll bar control; only the window's own bars are handled.
        if (!lParam) ScrollMessage(h, lv, msg == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL: {
        const int delta = (short)HIWORD(wParam);
        if (Rows(h)) {
            Measuring m(h, lv);
            // One notch away from the user (120) moves three rows towards the start.
            Scroll(h, lv, 0, -(long long)delta / WHEEL_DELTA * 3 * RowHeight(m.dc(), h, lv));
        } else {
            Scroll(h, lv, 0, -(long long)delta / WHEEL_DELTA * 30);
        }
        return 0;
    }
    case WM_NOTIFY: {
        auto* nm = (NMHDR*)lParam;
        // The second test keeps a notification without a sender from matching a header that does
        // not exist.
        if (nm && nm->hwndFrom == lv->header && lv->header) return OnHeaderNotify(h, lv, nm);
        return DefWindowProcW(h, msg, wParam, lParam);
    }
    case WM_DRAWITEM:
        // The header's owner-drawn titles are the parent's.
        if (const auto* di = (const DRAWITEMSTRUCT*)lParam; di && di->hwndItem == lv->header && lv->header)
            if (HWND p = NotifyTarget(h)) return SendMessageW(p, msg, wParam, lParam);
        return DefWindowProcW(h, msg, wParam, lParam);
    case LVM_GETBKCOLOR:
        return (LRESULT)lv->bk;
    case LVM_SETBKCOLOR:
        lv->bk = (COLORREF)lParam;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case LVM_GETTEXTCOLOR:
        return (LRESULT)lv->text;
    case LVM_SETTEXTCOLOR:
        lv->text = (COLORREF)lParam;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case LVM_GETTEXTBKCOLOR:
        return (LRESULT)lv->textBk;
    case LVM_SETTEXTBKCOLOR:
        lv->textBk = (COLORREF)lParam;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case LVM_GETIMAGELIST:
        return wParam < 3 ? (LRESULT)lv->lists[wParam] : 0;
    case LVM_SETIMAGELIST: {
        if (wParam >= 3) return 0;
        const HIMAGELIST old = lv->lists[wParam];
        lv->lists[wParam] = (HIMAGELIST)lParam;
        Changed(h, lv);
        // The list replaced goes back to the caller and is not destroyed here; only those still
        // set at WM_DESTROY are.
        return (LRESULT)old;
    }
    case LVM_GETITEMCOUNT:
        return (LRESULT)lv->items.size();
    case LVM_SETITEMCOUNT:
        // A hint to make room; the number of items stays the same. Large counts are not reserved
        // ahead.
        if (wParam <= 0x10000) lv->items.reserve(wParam);
        return TRUE;
    case LVM_INSERTITEMW: {
        const auto* in = (const LVITEMW*)lParam;
        return in ? InsertItem(h, lv, *in) : -1;
    }
    case LVM_SETITEMW: {
        const auto* in = (const LVITEMW*)lParam;
        return in ? SetItem(h, lv, *in) : FALSE;
    }
    case LVM_GETITEMW: {
        auto* out = (LVITEMW*)lParam;
        if (!out || !Valid(lv, out->iItem)) return FALSE;
        Give(h, lv, out->iItem, *out);
        return TRUE;
    }
    case LVM_SETITEMTEXTW: {
        const auto* in = (const LVITEMW*)lParam;
        if (!in || !Valid(lv, (INT_PTR)wParam)) return FALSE;
        LVITEMW set{};
        set.mask = LVIF_TEXT;
        set.iItem = (int)wParam;
        set.iSubItem = in->iSubItem;
        // Built from the index in wParam, with LVIF_TEXT alone, so the caller need not have filled
        // in iItem or the mask.
        set.pszText = in->pszText;
        return SetItem(h, lv, set);
    }
    case LVM_GETITEMTEXTW: {
        auto* out = (LVITEMW*)lParam;
        if (!out || !Valid(lv, (INT_PTR)wParam) || !out->pszText || out->cchTextMax <= 0) return 0;
        // A copy, so the caller's mask and other fields stay as they were. It shares the caller's
        // buffer, so the text lands there and is then counted.
        LVITEMW get = *out;
        get.mask = LVIF_TEXT;
        Give(h, lv, (int)wParam, get);
        size_t n = 0;
        while ((int)n < out->cchTextMax && out->pszText[n]) ++n;
        return (LRESULT)n;
    }
    case LVM_SETITEMSTATE: {
        const auto* in = (const LVITEMW*)lParam;
        if (!in) return FALSE;
        // An index of -1 means all the items. The control and the size are checked each round, as
        // the parent is asked for each item.
        if ((INT_PTR)wParam == -1) {
            for (int i = 0; Alive(h, lv) && i < (int)lv->items.size(); ++i) SetState(h, lv, i, in->state, in->stateMask);
            return TRUE;
        }
        if (!Valid(lv, (INT_PTR)wParam)) return FALSE;
        SetState(h, lv, (int)wParam, in->state, in->stateMask);
        return TRUE;
    }
    case LVM_GETITEMSTATE:
        return Valid(lv, (INT_PTR)wParam) ? (LRESULT)(lv->items[wParam].state & (UINT)lParam) : 0;
    case LVM_DELETEITEM:
        return DeleteItem(h, lv, (int)(INT_PTR)wParam);
    case LVM_DELETEALLITEMS:
        return DeleteAll(h, lv);
    case LVM_GETNEXTITEM:
        // The flags are in the low word of lParam. Going through INT_PTR keeps a start of -1
        // negative.
        return NextItem(h, lv, (int)(INT_PTR)wParam, LOWORD(lParam));
    case LVM_GETSELECTEDCOUNT: {
        int n = 0;
        for (const Item& it : lv->items)
            if (it.state & LVIS_SELECTED) ++n;
        return n;
    }
    case LVM_GETSELECTIONMARK:
        return lv->mark;
    case LVM_SETSELECTIONMARK: {
        const int old = lv->mark;
        lv->mark = Valid(lv, (INT_PTR)lParam) ? (int)lParam : -1;
        return old;
    }
    case LVM_GETHOTITEM:
        return lv->hot;
    case LVM_SETHOTITEM: {
        const int old = lv->hot;
        lv->hot = Valid(lv, (INT_PTR)wParam) ? (int)wParam : -1;
        return old;
    }
    case LVM_GETCALLBACKMASK:
        return lv->callbackMask;
    case LVM_SETCALLBACKMASK:
        lv->callbackMask = (UINT)wParam;
        return TRUE;
    case LVM_SETITEMPOSITION:
    case LVM_SETITEMPOSITION32: {
        if (!Valid(lv, (INT_PTR)wParam)) return FALSE;
        POINT p{};
        if (msg == LVM_SETITEMPOSITION) {
            // This message packs two signed 16-bit values; the 32 variant points to a full POINT
            // for places beyond that range.
            p = POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)};
        } else {
            const auto* in = (const POINT*)lParam;
            if (!in) return FALSE;
            p = *in;
        }
        // Kept within the limit, so that adding the spacing or taking off the origin later stays
        // in range.
        lv->items[wParam].pos = POINT{std::clamp<LONG>(p.x, -kMost, kMost), std::clamp<LONG>(p.y, -kMost, kMost)};
        Changed(h, lv);
        return TRUE;
    }
    case LVM_GETITEMPOSITION: {
        auto* out = (POINT*)lParam;
        if (!out || !Valid(lv, (INT_PTR)wParam)) return FALSE;
        if (Rows(h)) {
            const Geometry g = MeasureOne(h, lv, (int)wParam);
            *out = POINT{g.bounds.left, g.bounds.top};
        } else {
            *out = POINT{lv->items[wParam].pos.x - lv->origin.x, lv->items[wParam].pos.y - lv->origin.y};
        }
        return TRUE;
    }
    case LVM_GETITEMRECT:
    case LVM_GETSUBITEMRECT: {
        auto* r = (RECT*)lParam;
        if (!r || !Valid(lv, (INT_PTR)wParam)) return FALSE;
        const Geometry g = MeasureOne(h, lv, (int)wParam);
        // The rectangle also carries the question: left holds the LVIR_ code and top the sub-item,
        // so both must be read before it is overwritten.
        const int code = r->left;
        if (msg == LVM_GETSUBITEMRECT && r->top > 0) {
            if (View(h) != LVS_REPORT) return FALSE;
            int c = -1;
            for (int k = 0; k < (int)lv->columns.size(); ++k)
                if (lv->columns[(size_t)k].sub == r->top) c = k;
            if (c < 0) return FALSE;
            Measuring m(h, lv);
            long long left = 0, right = 0;
            ColumnSpan(h, lv, m.dc(), c, &left, &right);
            *r = RECT{Clamp(left), g.bounds.top, Clamp(right), g.bounds.bottom};
            return TRUE;
        }
        switch (code) {
        case LVIR_ICON:
            *r = g.icon;
            break;
        case LVIR_LABEL:
            *r = g.label;
            break;
        case LVIR_SELECTBOUNDS:
            if (Rows(h))
                UnionRect(r, &g.icon, &g.label);
            else
                *r = g.bounds;
            break;
        case LVIR_BOUNDS:
            *r = g.bounds;
            break;
        default:
            return FALSE;
        }
        return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
        auto* info = (LVHITTESTINFO*)lParam;
        if (!info) return -1;
        const Hit hit = HitTest(h, lv, info->pt, msg == LVM_SUBITEMHITTEST);
        info->flags = hit.flags;
        info->iItem = hit.item;
        // A miss reports sub-item 0, whatever column the point was in.
        if (msg == LVM_SUBITEMHITTEST) info->iSubItem = hit.item >= 0 ? hit.sub : 0;
        return hit.item;
    }
    case LVM_ENSUREVISIBLE:
        EnsureVisible(h, lv, (int)(INT_PTR)wParam, lParam != 0);
        return Valid(lv, (INT_PTR)wParam);
    case LVM_SCROLL:
        if (Rows(h)) {
            Measuring m(h, lv);
            const int row = RowHeight(m.dc(), h, lv);
            // Rows scroll by whole rows: a part of one counts as one.
            const long long dy = (long long)(int)(INT_PTR)lParam;
            // Rounds away from zero. With rows of 18, 1 becomes one row (18) and -19 becomes two
            // rows back (-36), so a small step is not lost to the rounding in UpdateScroll.
            const long long rowsBy = dy > 0 ? (dy + row - 1) / row : -((-dy + row - 1) / row);
            Scroll(h, lv, (int)(INT_PTR)wParam, rowsBy * row);
        } else {
            Scroll(h, lv, (int)(INT_PTR)wParam, (int)(INT_PTR)lParam);
        }
        return TRUE;
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case LVM_ARRANGE:
        if (Rows(h)) return FALSE;
        Arrange(h, lv);
        Changed(h, lv);
        return TRUE;
    case LVM_GETORIGIN: {
        auto* out = (POINT*)lParam;
        if (!out) return FALSE;
        *out = Rows(h) ? POINT{0, 0} : lv->origin;
        return !Rows(h);
    }
    case LVM_GETVIEWRECT: {
        auto* out = (RECT*)lParam;
        if (!out || Rows(h)) return FALSE;
        RECT all{0, 0, 0, 0};
        Measuring m(h, lv);
        for (int i = 0; i < (int)lv->items.size(); ++i) {
            const Geometry g = Measure(h, lv, m.dc(), i);
            if (i == 0)
                all = g.bounds;
            else
                UnionRect(&all, &all, &g.bounds);
        }
        *out = all;
        return TRUE;
    }
    case LVM_GETTOPINDEX:
        if (!Rows(h)) return 0;
        {
            Measuring m(h, lv);
            // Exact, since UpdateScroll keeps the origin at a multiple of the row height.
            return lv->origin.y / std::max(1, RowHeight(m.dc(), h, lv));
        }
    case LVM_GETCOUNTPERPAGE: {
        if (!Rows(h)) return (LRESULT)lv->items.size();
        RECT c;
        GetClientRect(h, &c);
        Measuring m(h, lv);
        // Whole rows only: 100 pixels below the header hold 5 rows of 18.
        return std::max(0, ((int)c.bottom - HeaderHeight(h, lv)) / std::max(1, RowHeight(m.dc(), h, lv)));
    }
    case LVM_GETITEMSPACING: {
        if (wParam) { // small icons
            int iw = 0, ih = 0;
            if (lv->lists[LVSIL_SMALL]) ImageList_GetIconSize(lv->lists[LVSIL_SMALL], &iw, &ih);
            Measuring m(h, lv);
            // The same cell size that Slot uses for small icons, given even when another view is
            // showing.
            return MAKELRESULT(lv->spaceX + iw, std::max(LineHeight(m.dc()), ih) + 4);
        }
        return MAKELRESULT(lv->spaceX, lv->spaceY);
    }
    case LVM_SETICONSPACING: {
        const LRESULT old = MAKELRESULT(lv->spaceX, lv->spaceY);
        const short cx = (short)LOWORD(lParam), cy = (short)HIWORD(lParam);
        // Zero or a negative value, such as -1, brings back the system's spacing. The spacing also
        // limits the width of large labels, so they are measured again through Changed.
        lv->spaceX = cx > 0 ? cx : GetSystemMetrics(SM_CXICONSPACING);
        lv->spaceY = cy > 0 ? cy : GetSystemMetrics(SM_CYICONSPACING);
        Changed(h, lv);
        return old;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD old = lv->ex;
        // A mask of 0 stands for all the bits, so lParam then replaces the whole style; otherwise
        // only the bits in the mask change.
        const DWORD mask = wParam ? (DWORD)wParam : ~(DWORD)0;
        lv->ex = (old & ~mask) | ((DWORD)lParam & mask);
        InvalidateRect(h, nullptr, TRUE);
        return (LRESULT)old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return (LRESULT)lv->ex;
    case LVM_GETHEADER:
        return (LRESULT)lv->header;
    case LVM_GETEDITCONTROL:
        return 0;
    case LVM_GETSTRINGWIDTHW: {
        const auto* t = (LPCWSTR)lParam;
        if (!t) return 0;
        Measuring m(h, lv);
        return TextWidth(m.dc(), std::u16string(t));
    }
    case LVM_FINDITEMW: {
        const auto* f = (const LVFINDINFOW*)lParam;
        return f ? Find(h, lv, (int)(INT_PTR)wParam, *f) : -1;
    }
    case LVM_SORTITEMS:
        // The comparison is in lParam and its data in wParam.
        Sort(h, lv, (PFNLVCOMPARE)lParam, (LPARAM)wParam);
        return TRUE;
    case LVM_CREATEDRAGIMAGE:
        return (LRESULT)DragImage(h, lv, (int)(INT_PTR)wParam, (POINT*)lParam);
    case LVM_INSERTCOLUMNW: {
        const auto* in = (const LVCOLUMNW*)lParam;
        if (!in || (INT_PTR)wParam < 0 || lv->columns.size() >= 0x1000) return -1;
        const int at = (int)std::min((size_t)wParam, lv->columns.size());
        Column col;
        // The default is the column's own place; LVCF_SUBITEM in the mask overrides it.
        col.sub = at;
        TakeColumn(col, *in);
        if (at == 0) col.fmt = (col.fmt & ~LVCFMT_JUSTIFYMASK) | LVCFMT_LEFT; // the first column is left-aligned
        lv->columns.insert(lv->columns.begin() + at, col);
        // After the insertion, because SyncHeaderItem reads the column from the list by index.
        SyncHeaderItem(lv, at, true);
        Changed(h, lv);
        return at;
    }
    case LVM_SETCOLUMNW: {
        const auto* in = (const LVCOLUMNW*)lParam;
        if (!in || wParam >= lv->columns.size()) return FALSE;
        TakeColumn(lv->columns[wParam], *in);
        SyncHeaderItem(lv, (int)wParam, false);
        Changed(h, lv);
        return TRUE;
    }
    case LVM_GETCOLUMNW: {
        auto* out = (LVCOLUMNW*)lParam;
        if (!out || wParam >= lv->columns.size()) return FALSE;
        const Column& col = lv->columns[wParam];
        if (out->mask & LVCF_FMT) out->fmt = col.fmt;
        if (out->mask & LVCF_WIDTH) out->cx = col.width;
        if (out->mask & LVCF_TEXT) CopyText(col.text, out->pszText, out->cchTextMax);
        if (out->mask & LVCF_SUBITEM) out->iSubItem = col.sub;
        if (out->mask & LVCF_IMAGE) out->iImage = col.image;
        if (out->mask & LVCF_ORDER) out->iOrder = (int)wParam;
        return TRUE;
    }
    case LVM_DELETECOLUMN:
        if (wParam >= lv->columns.size()) return FALSE;
        // Only the column goes. The items keep their sub-item texts, and the remaining columns
        // find theirs by number, not by place.
        lv->columns.erase(lv->columns.begin() + (std::ptrdiff_t)wParam);
        if (IsWindow(lv->header)) SendMessageW(lv->header, HDM_DELETEITEM, wParam, 0);
        Changed(h, lv);
        return TRUE;
    case LVM_GETCOLUMNWIDTH:
        if (View(h) == LVS_LIST) {
            Measuring m(h, lv);
            return ListWidth(h, lv, m.dc());
        }
        return wParam < lv->columns.size() ? lv->columns[wParam].width : 0;
    case LVM_SETCOLUMNWIDTH: {
        // Signed, so that LVSCW_AUTOSIZE (-1) and LVSCW_AUTOSIZE_USEHEADER (-2) come out of the
        // low word as negative numbers.
        const int cx = (int)(short)LOWORD(lParam);
        if (View(h) == LVS_LIST) {
            // Negative values become 0, which hands the width back to the labels.
            lv->listWidth = std::clamp(cx, 0, kMost);
            Changed(h, lv);
            return TRUE;
        }
        if (wParam >= lv->columns.size()) return FALSE;
        int width = cx;
        if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER)
            width = AutoWidth(h, lv, (int)wParam, cx == LVSCW_AUTOSIZE_USEHEADER);
        lv->columns[wParam].width = std::clamp(width, 0, kMost);
        // The header must get the new width too, or its titles would no longer stand above the
        // cells.
        SyncHeaderItem(lv, (int)wParam, false);
        Changed(h, lv);
        return TRUE;
    }
    default:
        return DefWindowProcW(h, msg, wParam, lParam);
    }
}

} // namespace

// The way to the window procedure from outside; everything else here is in the unnamed namespace.
WNDPROC ListViewProcedure() {
    return ListViewProc;
}

} // namespace xeport::controls
