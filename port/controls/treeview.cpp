// The tree view ("SysTreeView32"): items linked to their parent, their first and
// last child and their siblings, one row each for every item whose ancestors are
// all expanded (a shown item). Nothing here recurses: inserting, deleting,
// expanding, numbering and drawing walk the links with loops, so a tree may nest as
// deep as it has items.
//
// Handles are the item's slot in the control's table with a generation beside it,
// so a handle of a deleted item is refused, never taken for a later item.
//
// Geometry (Windows leaves it open; the tests draw the same). H is the row height,
// I the indent (TVM_SETINDENT; SM_CXSMICON + 3 until set), iw × ih the picture
// size of the normal image list, sw × sh that of the state image list (0 × 0
// without one), L the line height of the control's font.
// - H is TVM_SETITEMHEIGHT's height, else max(L, ih, sh) + 2; either is made even
//   (rounded down, at least 2) unless TVS_NONEVENHEIGHT.
// - Rows follow the shown items in order from the top item (TVGN_FIRSTVISIBLE),
//   H each, from y 0. The vertical scroll position counts rows, the horizontal one
//   pixels; x below is before the horizontal scrolling, which moves everything left.
// - An item of level d (root items 0) has k = d + 1 columns I wide before it when
//   TVS_LINESATROOT and TVS_HASLINES or TVS_HASBUTTONS, else k = d. Its last column
//   [(k-1)·I, k·I) is its own: the button column when it has one (k ≥ 1).
// - Then, from x0 = k·I: its state image (sw wide) when it has a state image index
//   and there is a state list; its picture (iw wide) when there is a normal list and
//   its image is not I_IMAGENONE; then its label, the text's width (in the font it
//   is drawn with) plus 4. Pictures are centred in the row; the label is the row
//   high, its text drawn 2 pixels in, one line, centred vertically, no prefix.
// - Hit testing in a row: left of the own column TVHT_ONITEMINDENT; the own column
//   TVHT_ONITEMBUTTON when the item has a button (TVS_HASBUTTONS and children), else
//   TVHT_ONITEMINDENT; then TVHT_ONITEMSTATEICON, TVHT_ONITEMICON, TVHT_ONITEMLABEL
//   over their spans and TVHT_ONITEMRIGHT after the label; always exactly one, with
//   the row's item. Inside the client area below the last row: TVHT_NOWHERE;
//   outside it TVHT_ABOVE, TVHT_BELOW, TVHT_TOLEFT, TVHT_TORIGHT as they apply.
//   TVM_GETITEMRECT gives the label (wParam TRUE) or the row across the client area.
// - Painting fills the whole update area itself (WM_ERASEBKGND draws nothing): each
//   row with the background colour (TVM_SETBKCOLOR; COLOR_WINDOW, COLOR_3DFACE while
//   disabled, until set), the area below the rows likewise. TVS_HASLINES: dotted
//   lines (the pixels of even x + y in client coordinates, TVM_SETLINECOLOR;
//   COLOR_GRAYTEXT until set) through the centre of each column: in an ancestor's
//   own column across the row when that ancestor has a next sibling; in the item's
//   own column from the row's top (when it has a previous sibling or a parent) or its
//   centre down to the centre, on to the bottom when it has a next sibling, and
//   across from the column's centre to its end. TVS_HASBUTTONS: a 9 × 9 box centred
//   in the own column of an item with children, framed in COLOR_3DSHADOW over the
//   background, holding a minus five pixels wide in COLOR_WINDOWTEXT, and a plus for a
//   collapsed item. The state image and the picture are drawn by ImageList_Draw
//   (ILD_TRANSPARENT and the overlay; the selected image for a selected item).
//   The label: an item drop-highlighted, or selected while the control has the
//   focus, is filled with COLOR_HIGHLIGHT and written in COLOR_HIGHLIGHTTEXT; one
//   selected without the focus under TVS_SHOWSELALWAYS is filled with COLOR_3DFACE;
//   any other is written in the text colour (TVM_SETTEXTCOLOR; COLOR_WINDOWTEXT,
//   COLOR_GRAYTEXT while disabled, until set) over the background. TVIS_BOLD writes
//   the label in the bold face of the font. The caret item's label gets
//   DrawFocusRect while the control has the focus.
// - TVS_CHECKBOXES gives the control its own state list (when none is set): 16 × 16
//   pictures, 0 empty, 1 the box DrawFrameControl(DFC_BUTTON, DFCS_BUTTONCHECK)
//   draws in (2, 2, 15, 15), 2 the same checked; items inserted without a state
//   image take 1. A click on the state image, or Space on the caret item, turns its
//   index to the next picture, from the last back to 1.
// - The horizontal range is the widest row drawn since the tree was last emptied:
//   texts are asked for only when their rows are drawn. TVM_ENSUREVISIBLE and the
//   keys move the view by rows only.
// - Scroll bars (none with TVS_NOSCROLL, no horizontal one with TVS_NOHSCROLL):
//   vertical over the shown rows, a page being the rows wholly in the client area;
//   SB_LINE moves a row, SB_PAGE a page, SB_THUMBPOSITION and SB_THUMBTRACK go to the
//   high word's row, SB_TOP and SB_BOTTOM to the ends; horizontal by 10 pixels a
//   line and the client width a page. A wheel notch scrolls the wheel lines
//   (SPI_GETWHEELSCROLLLINES) rows; parts of a notch add up.
//
// Display information: an item inserted with a text, an image or children by
// callback gets one TVN_GETDISPINFOW for the parts it has by callback whenever the
// control needs them: once per row it draws, once per hit test or rectangle that
// needs its text, once per TVM_GETITEMW of such a part. The notification carries
// the item's handle, lParam and state; the parent may point pszText at a text of its
// own (read up to its NUL, at most cchTextMax units when it changed cchTextMax, else
// 65535) or copy one into the 260 units offered. State bits the parent puts under
// stateMask are the ones drawn for that row, so the parent decides what shows as
// selected, drop-highlighted or checked; TVIF_DI_SETITEM keeps the answer.
//
// Custom drawing: NM_CUSTOMDRAW (NMTVCUSTOMDRAW) before the paint; when that answers
// CDRF_NOTIFYITEMDRAW, before each row after its display information, offering the
// colours the label would take (clrText, clrTextBk), the level and CDIS_SELECTED and
// CDIS_FOCUS: the colours it leaves there are the label's, CDRF_NEWFONT draws the
// label in the font it selected, CDRF_SKIPDEFAULT leaves the row to it, and
// CDRF_NOTIFYPOSTPAINT asks for the stage after. The control's own changes to rc
// are not read back.
//
// Notifications: a change of the caret asks TVN_SELCHANGINGW (non-zero keeps the
// caret) and tells TVN_SELCHANGEDW, with TVC_BYMOUSE, TVC_BYKEYBOARD or TVC_UNKNOWN;
// expanding or collapsing an item with children asks TVN_ITEMEXPANDINGW (non-zero
// keeps it as it is) and tells TVN_ITEMEXPANDEDW; deleting an item tells
// TVN_DELETEITEMW for it and each of its descendants (children first), also when the
// control is destroyed. When the caret's item goes, the caret moves to its next
// sibling, else its previous one, else its parent, and the parent is told as for a
// change from no item (TVC_UNKNOWN; the asking cannot keep it); a collapse that hides
// the caret moves it to the collapsed item, told likewise. Items are inserted
// neither selected nor drop-highlighted; an item given after an item that is not a
// child of its parent goes last; TVI_SORT puts it before the first sibling whose
// text sorts after its own (without regard to case; callback texts sort last).
//
// Mouse and keys: a left press takes the focus, then on the button expands or
// collapses the item, on the state image checks (TVS_CHECKBOXES), on the picture or
// the label makes the item the caret (TVC_BYMOUSE); the release tells NM_CLICK; a
// move SM_CXDRAG or SM_CYDRAG away with the button held on an item tells
// TVN_BEGINDRAGW instead (not with TVS_DISABLEDRAGDROP). A double click does what
// a press does, tells NM_DBLCLK and, on the picture or the label, unless that
// answers non-zero, expands or collapses the item. A right press takes the focus and the capture
// and waits in its own loop for the release (taking the mouse messages meanwhile, handing on the
// others; a move away begins TVN_BEGINRDRAGW instead, Escape or a lost capture end
// it), and tells NM_RCLICK before WM_RBUTTONDOWN returns (non-zero answer: no
// WM_CONTEXTMENU follows). The loop ends at once when the thread's queue holds no
// message and the right button is up, so a press sent without input ends as a
// click; injected input therefore carries the press and the release before it is
// taken. Keys tell TVN_KEYDOWN first: Up and Down move the caret a row, Page Up and
// Page Down a page less one row, Home and End to the first and the last shown item;
// Left collapses an expanded item or goes to its parent, Right expands a collapsed
// one or goes to its first child; + expands, - collapses, * expands the caret's
// whole subtree; Space checks (TVS_CHECKBOXES); Backspace goes to the parent; Enter
// tells NM_RETURN; with Ctrl the movement keys scroll instead. WM_SETREDRAW off
// stops the control's painting and scroll bar updates until it is on again.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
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

static_assert(sizeof(uintptr_t) >= 8, "item handles carry a generation above the slot");

const uint32_t kMostItems = 0x1000000;
const uint32_t kMostGeneration = 0x7FFFFFFF;
const int kTextMax = 260;
const int kForeignTextMax = 65535;
const int kMostHeight = 0x7FFF;
const int kMostIndent = 0x7FFF;
const int kBox = 9;
const int kLineStep = 10;
const int kCheckSize = 16;
const int kAutoChildren = INT_MIN; // cChildren never set: whether it has children
const long long kMost = 0x3FFFFFFF;

struct Node {
    uint32_t gen = 0;
    uint32_t parent = 0, first = 0, last = 0, next = 0, prev = 0;
    uint32_t level = 0;
    int row = 0; // valid while the tree is numbered
    bool used = false;
    bool shown = false; // every ancestor expanded
    bool dying = false; // being deleted: no longer linked in
    bool textCallback = false;
    int image = 0, selImage = 0;
    int children = kAutoChildren;
    UINT state = 0;
    LPARAM param = 0;
    std::u16string text;
};

struct Tree {
    std::vector<Node> nodes; // [0] stands above the root items, always expanded
    std::vector<uint32_t> spare;
    uint32_t count = 0;
    uint32_t shownCount = 0;
    std::vector<uint32_t> order; // shown items by row, while numbered
    bool numbered = false;
    uint64_t changes = 0; // structural changes, for walks that notify
    uint32_t top = 0, caret = 0, drop = 0;
    long long scrollX = 0;
    long long widest = 0;
    int indent = 0;
    int height = 0; // 0: the system's
    int line = 0;   // the font's line height, 0 until measured
    HIMAGELIST normal = nullptr, state = nullptr, own = nullptr;
    COLORREF bk = CLR_NONE, text = CLR_NONE, lines = CLR_DEFAULT;
    HFONT font = nullptr, bold = nullptr;
    bool focused = false;
    bool redraw = true;
    bool scrolling = false;
    // The bars as this control last set them (when known), so that an unchanged range
    // is not set again.
    SCROLLINFO vbar{}, hbar{};
    bool vKnown = false, hKnown = false;
    bool down = false; // the left button held since a press on the control
    HTREEITEM downItem = nullptr;
    POINT downAt{0, 0};
    int wheel = 0;
    // Label widths measured in the control's font, by slot, kept while the text is
    // the same (a width depends on the text and the font alone).
    struct Measured {
        std::u16string text;
        int width = 0;
        bool bold = false;
    };
    std::unordered_map<uint32_t, Measured> widths;
};

DWORD Style(HWND h) {
    return (DWORD)GetWindowLongW(h, GWL_STYLE);
}

bool Alive(HWND h, const Tree* tv) {
    return IsWindow(h) && StateOf<Tree>(h) == tv;
}

HTREEITEM HandleOf(const Tree* tv, uint32_t s) {
    return s ? (HTREEITEM)(((uintptr_t)tv->nodes[s].gen << 32) | s) : nullptr;
}

// The slot of a live item's handle, 0 for anything else.
uint32_t SlotOf(const Tree* tv, HTREEITEM h) {
    const uintptr_t v = (uintptr_t)h;
    const uint32_t s = (uint32_t)(v & 0xFFFFFFFFu);
    const uint32_t g = (uint32_t)(v >> 32);
    if (!s || s >= tv->nodes.size()) return 0;
    const Node& n = tv->nodes[s];
    return n.used && n.gen == g ? s : 0;
}

// A live item that is not being deleted.
uint32_t LiveSlot(const Tree* tv, HTREEITEM h) {
    const uint32_t s = SlotOf(tv, h);
    return s && !tv->nodes[s].dying ? s : 0;
}

bool IsRootHandle(HTREEITEM h) {
    return !h || h == TVI_ROOT;
}

bool Expanded(const Tree* tv, uint32_t s) {
    return s == 0 || (tv->nodes[s].state & TVIS_EXPANDED) != 0;
}

uint32_t FirstRoot(const Tree* tv) {
    return tv->nodes[0].first;
}

// The shown item after s in row order, 0 after the last.
uint32_t NextShown(const Tree* tv, uint32_t s) {
    const Node* n = &tv->nodes[s];
    if (n->first && Expanded(tv, s)) return n->first;
    while (s) {
        if (tv->nodes[s].next) return tv->nodes[s].next;
        s = tv->nodes[s].parent;
    }
    return 0;
}

uint32_t LastShownUnder(const Tree* tv, uint32_t s) {
    while (tv->nodes[s].last && Expanded(tv, s)) s = tv->nodes[s].last;
    return s;
}

uint32_t PrevShown(const Tree* tv, uint32_t s) {
    const Node& n = tv->nodes[s];
    if (n.prev) return LastShownUnder(tv, n.prev);
    return n.parent;
}

uint32_t LastShown(const Tree* tv) {
    const uint32_t last = tv->nodes[0].last;
    return last ? LastShownUnder(tv, last) : 0;
}

void Number(Tree* tv) {
    if (tv->numbered) return;
    tv->order.clear();
    tv->order.reserve(tv->shownCount);
    for (uint32_t s = FirstRoot(tv); s; s = NextShown(tv, s)) {
        tv->nodes[s].row = (int)tv->order.size();
        tv->order.push_back(s);
    }
    tv->numbered = true;
}

void Changed(Tree* tv) {
    tv->numbered = false;
    ++tv->changes;
}

int TopRow(Tree* tv) {
    if (!tv->top || tv->top == FirstRoot(tv)) return 0;
    Number(tv);
    return tv->nodes[tv->top].row;
}

uint32_t NodeAtRow(Tree* tv, long long r) {
    if (r <= 0) return FirstRoot(tv);
    Number(tv);
    return r < (long long)tv->order.size() ? tv->order[(size_t)r] : 0;
}

// ---- measures

int LineOf(HWND h, Tree* tv) {
    if (tv->line <= 0) {
        MeasureDC m(h, tv->font);
        tv->line = LineHeight(m.dc());
    }
    return tv->line;
}

HIMAGELIST StateList(const Tree* tv) {
    return tv->state ? tv->state : tv->own;
}

SIZE PictureSize(HIMAGELIST list) {
    int w = 0, hgt = 0;
    if (list) ImageList_GetIconSize(list, &w, &hgt);
    return SIZE{w, hgt};
}

int MakeEven(HWND h, int height) {
    if (Style(h) & TVS_NONEVENHEIGHT) return std::max(height, 1);
    return std::max(height & ~1, 2);
}

int SystemHeight(HWND h, Tree* tv) {
    const int most = std::max(
        {LineOf(h, tv), (int)PictureSize(tv->normal).cy, (int)PictureSize(StateList(tv)).cy});
    return MakeEven(h, std::min(most + 2, kMostHeight));
}

int RowHeight(HWND h, Tree* tv) {
    return tv->height > 0 ? tv->height : SystemHeight(h, tv);
}

// Rows wholly in the client area.
int PageRows(HWND h, Tree* tv) {
    RECT c;
    GetClientRect(h, &c);
    return (int)c.bottom / RowHeight(h, tv);
}

bool RootColumn(HWND h) {
    const DWORD s = Style(h);
    return (s & TVS_LINESATROOT) && (s & (TVS_HASLINES | TVS_HASBUTTONS));
}

COLORREF Background(HWND h, const Tree* tv) {
    if (tv->bk != CLR_NONE) return tv->bk;
    return GetSysColor(IsWindowEnabled(h) ? COLOR_WINDOW : COLOR_3DFACE);
}

COLORREF Foreground(HWND h, const Tree* tv) {
    if (tv->text != CLR_NONE) return tv->text;
    return GetSysColor(IsWindowEnabled(h) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
}

COLORREF LineColour(const Tree* tv) {
    return tv->lines == CLR_DEFAULT ? GetSysColor(COLOR_GRAYTEXT) : tv->lines;
}

int Clamp(long long v) {
    return (int)std::clamp<long long>(v, -kMost, kMost);
}

// ---- what an item shows: its own parts, or the parent's answer for callbacks

struct Face {
    bool ok = true; // false once the control or the item went meanwhile
    std::u16string text;
    int image = 0, selImage = 0;
    int children = kAutoChildren;
    UINT state = 0;
};

UINT Callbacks(const Node& n) {
    UINT m = 0;
    if (n.textCallback) m |= TVIF_TEXT;
    if (n.image == I_IMAGECALLBACK) m |= TVIF_IMAGE;
    if (n.selImage == I_IMAGECALLBACK) m |= TVIF_SELECTEDIMAGE;
    if (n.children == I_CHILDRENCALLBACK) m |= TVIF_CHILDREN;
    return m;
}

// A text up to its NUL, at most max units.
void ReadTextInto(const WCHAR* p, int max, std::u16string& out) {
    if (!p || p == LPSTR_TEXTCALLBACKW) {
        out.clear();
        return;
    }
    size_t n = 0;
    while ((int)n < max && p[n]) ++n;
    out.assign(p, n);
}

// The parts `want` names into f, asking the parent once for those it keeps; false
// once the control or the item went meanwhile.
bool LookInto(HWND h, Tree* tv, uint32_t s, UINT want, Face& f) {
    f.ok = true;
    {
        const Node& n = tv->nodes[s];
        f.text = n.text;
        f.image = n.image;
        f.selImage = n.selImage;
        f.children = n.children;
        f.state = n.state;
    }
    const UINT ask = Callbacks(tv->nodes[s]) & want;
    if (!ask) return true;
    const HTREEITEM handle = HandleOf(tv, s);
    WCHAR buf[kTextMax] = {};
    NMTVDISPINFOW di{};
    di.item.mask = ask;
    di.item.hItem = handle;
    di.item.state = f.state;
    di.item.pszText = buf;
    di.item.cchTextMax = kTextMax;
    di.item.iImage = f.image;
    di.item.iSelectedImage = f.selImage;
    di.item.cChildren = f.children == kAutoChildren ? 0 : f.children;
    di.item.lParam = tv->nodes[s].param;
    NotifyParent(h, &di.hdr, TVN_GETDISPINFOW);
    if (!Alive(h, tv) || SlotOf(tv, handle) != s) {
        f.ok = false;
        return false;
    }
    if (ask & TVIF_TEXT) {
        const bool ours = di.item.pszText == buf;
        const int max = ours ? kTextMax - 1
                        : (di.item.cchTextMax > 0 && di.item.cchTextMax != kTextMax)
                            ? di.item.cchTextMax
                            : kForeignTextMax;
        ReadTextInto(di.item.pszText, std::min(max, kForeignTextMax), f.text);
    }
    if (ask & TVIF_IMAGE) f.image = di.item.iImage;
    if (ask & TVIF_SELECTEDIMAGE) f.selImage = di.item.iSelectedImage;
    if (ask & TVIF_CHILDREN) f.children = di.item.cChildren;
    if (di.item.stateMask)
        f.state = (f.state & ~di.item.stateMask) | (di.item.state & di.item.stateMask);
    if (di.item.mask & TVIF_DI_SETITEM) {
        Node& n = tv->nodes[s];
        if (ask & TVIF_TEXT) n.text = f.text, n.textCallback = false;
        if (ask & TVIF_IMAGE) n.image = f.image;
        if (ask & TVIF_SELECTEDIMAGE) n.selImage = f.selImage;
        if (ask & TVIF_CHILDREN) n.children = f.children;
    }
    return true;
}

Face Look(HWND h, Tree* tv, uint32_t s, UINT want) {
    Face f;
    LookInto(h, tv, s, want, f);
    return f;
}

bool HasChildren(const Tree* tv, uint32_t s, const Face& f) {
    if (f.children == kAutoChildren || f.children == I_CHILDRENCALLBACK)
        return tv->nodes[s].first != 0;
    return f.children != 0;
}

int StateIndex(UINT state) {
    return (int)((state & TVIS_STATEIMAGEMASK) >> 12);
}

// What the rows' spans depend on, read once per paint or hit test.
struct Geometry {
    DWORD style = 0;
    int indent = 0;
    bool rootColumn = false;
    HIMAGELIST states = nullptr, normal = nullptr;
    SIZE stateSize{0, 0}, normalSize{0, 0};
};

Geometry GeometryOf(HWND h, const Tree* tv) {
    Geometry g;
    g.style = Style(h);
    g.indent = tv->indent;
    g.rootColumn = RootColumn(h);
    g.states = StateList(tv);
    g.stateSize = PictureSize(g.states);
    g.normal = tv->normal;
    g.normalSize = PictureSize(g.normal);
    return g;
}

// The x spans of a row before the label's width is known.
struct Spans {
    long long own = 0;   // the own column's left (k - 1)·I; k·I == x0
    long long x0 = 0;    // after the columns
    long long pic = 0;   // the picture's left
    long long label = 0; // the label's left
    bool column = false; // the item has an own column
    bool state = false;
    bool picture = false;
};

Spans SpansOf(const Geometry& g, const Tree* tv, uint32_t s, const Face& f) {
    Spans sp;
    const long long k = (long long)tv->nodes[s].level + (g.rootColumn ? 1 : 0);
    sp.column = k >= 1;
    sp.x0 = k * g.indent;
    sp.own = sp.x0 - g.indent;
    long long x = sp.x0;
    sp.state = g.states && StateIndex(f.state) > 0;
    if (sp.state) x += g.stateSize.cx;
    sp.pic = x;
    sp.picture = g.normal && f.image != I_IMAGENONE;
    if (sp.picture) x += g.normalSize.cx;
    sp.label = x;
    return sp;
}

int TextWidth(HDC dc, const std::u16string& t) {
    if (t.empty()) return 0;
    SIZE sz{0, 0};
    GetTextExtentPoint32W(dc, t.c_str(), (int)t.size(), &sz);
    return sz.cx;
}

HFONT BoldFont(HDC dc, Tree* tv) {
    if (!tv->bold) {
        LOGFONTW lf{};
        HGDIOBJ current = tv->font ? (HGDIOBJ)tv->font : GetCurrentObject(dc, OBJ_FONT);
        if (current && GetObjectW(current, sizeof lf, &lf)) {
            lf.lfWeight = FW_BOLD;
            tv->bold = CreateFontIndirectW(&lf);
        }
    }
    return tv->bold;
}

const size_t kMostMeasured = 4096;

const Tree::Measured* Remembered(const Tree* tv, uint32_t s, const Face& f) {
    auto it = tv->widths.find(s);
    const bool bold = (f.state & TVIS_BOLD) != 0;
    return it != tv->widths.end() && it->second.bold == bold && it->second.text == f.text
               ? &it->second
               : nullptr;
}

// The width of the text in the control's font (or its bold face), measured in dc.
int TextWidthOf(Tree* tv, uint32_t s, const Face& f, HDC dc) {
    if (const Tree::Measured* m = Remembered(tv, s, f)) return m->width;
    const int w = TextWidth(dc, f.text);
    if (tv->widths.size() >= kMostMeasured) tv->widths.clear();
    Tree::Measured& m = tv->widths[s];
    m.text = f.text;
    m.width = w;
    m.bold = (f.state & TVIS_BOLD) != 0;
    return w;
}

// The label's width as it is drawn in the control's font.
int LabelWidth(HWND h, Tree* tv, uint32_t s, const Face& f) {
    if (const Tree::Measured* m = Remembered(tv, s, f)) return m->width + 4;
    MeasureDC m(h, tv->font);
    FontIn bold(m.dc(), (f.state & TVIS_BOLD) ? BoldFont(m.dc(), tv) : nullptr);
    return TextWidthOf(tv, s, f, m.dc()) + 4;
}

// ---- scrolling

void SetTop(HWND h, Tree* tv, long long row) {
    const long long page = std::max(1, PageRows(h, tv));
    const long long most = std::max<long long>(0, (long long)tv->shownCount - page);
    tv->top = NodeAtRow(tv, std::clamp<long long>(row, 0, most));
}

bool SameBar(const SCROLLINFO& a, const SCROLLINFO& b) {
    return a.nMin == b.nMin && a.nMax == b.nMax && a.nPage == b.nPage && a.nPos == b.nPos;
}

// Sets a bar unless it already stands so (as this control last set it).
void SetBar(HWND h, int bar, SCROLLINFO& last, bool& known, const SCROLLINFO& want) {
    if (known && SameBar(last, want)) return;
    SetScrollInfo(h, bar, &want, TRUE);
    last = want;
    known = true;
}

void UpdateScroll(HWND h, Tree* tv) {
    if (!tv->redraw || tv->scrolling) return;
    tv->scrolling = true;
    for (int pass = 0; pass < 2; ++pass) { // a bar that comes narrows the other way
        if (!tv->top) tv->top = FirstRoot(tv);
        const DWORD style = Style(h);
        RECT c;
        GetClientRect(h, &c);
        SCROLLINFO vs{sizeof vs, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
        SCROLLINFO hs = vs;
        if (style & TVS_NOSCROLL) {
            tv->top = FirstRoot(tv);
            tv->scrollX = 0;
        } else {
            const int page = PageRows(h, tv);
            const long long most =
                std::max<long long>(0, (long long)tv->shownCount - std::max(page, 1));
            if (TopRow(tv) > most) SetTop(h, tv, most);
            vs.nMax = (int)std::max<long long>(0, (long long)tv->shownCount - 1);
            vs.nPage = (UINT)std::max(page, 0);
            vs.nPos = TopRow(tv);
            const long long mostX =
                (style & TVS_NOHSCROLL) ? 0 : std::max<long long>(0, tv->widest - c.right);
            tv->scrollX = std::clamp<long long>(tv->scrollX, 0, mostX);
            if (!(style & TVS_NOHSCROLL)) {
                hs.nMax = (int)std::clamp<long long>(tv->widest - 1, 0, kMost);
                hs.nPage = (UINT)std::max(0, (int)c.right);
                hs.nPos = (int)tv->scrollX;
            }
        }
        SetBar(h, SB_VERT, tv->vbar, tv->vKnown, vs);
        if (!Alive(h, tv)) return;
        SetBar(h, SB_HORZ, tv->hbar, tv->hKnown, hs);
        if (!Alive(h, tv)) return;
        RECT after;
        GetClientRect(h, &after);
        if (after.right == c.right && after.bottom == c.bottom) break;
    }
    tv->scrolling = false;
}

void Refresh(HWND h, Tree* tv) {
    UpdateScroll(h, tv);
    if (Alive(h, tv) && tv->redraw) InvalidateRect(h, nullptr, TRUE);
}

void ScrollRowsTo(HWND h, Tree* tv, long long row) {
    if (Style(h) & TVS_NOSCROLL) return;
    const uint32_t before = tv->top;
    SetTop(h, tv, row);
    if (tv->top != before) Refresh(h, tv);
}

void ScrollXTo(HWND h, Tree* tv, long long x) {
    const long long before = tv->scrollX;
    tv->scrollX = std::max<long long>(0, x);
    UpdateScroll(h, tv);
    if (Alive(h, tv) && tv->scrollX != before && tv->redraw) InvalidateRect(h, nullptr, TRUE);
}

// The row of a shown item counted from the top row (negative above it).
long long RowFromTop(HWND h, Tree* tv, uint32_t s) {
    // Items in view are found by walking from the top; others by numbering.
    const int page = PageRows(h, tv) + 2;
    uint32_t x = tv->top ? tv->top : FirstRoot(tv);
    for (int k = 0; x && k <= page; ++k, x = NextShown(tv, x))
        if (x == s) return k;
    Number(tv);
    return (long long)tv->nodes[s].row - TopRow(tv);
}

void ScrollIntoView(HWND h, Tree* tv, uint32_t s) {
    if (!s || !tv->nodes[s].shown || (Style(h) & TVS_NOSCROLL)) return;
    const long long r = RowFromTop(h, tv, s);
    const int page = std::max(1, PageRows(h, tv));
    if (r < 0)
        ScrollRowsTo(h, tv, TopRow(tv) + r);
    else if (r >= page)
        ScrollRowsTo(h, tv, TopRow(tv) + r - page + 1);
}

// ---- structure

NMTREEVIEWW Note(const Tree* tv, uint32_t oldItem, uint32_t newItem, UINT action) {
    NMTREEVIEWW nm{};
    nm.action = action;
    auto fill = [&](TVITEMW& it, uint32_t s) {
        if (!s) return;
        it.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
        it.hItem = HandleOf(tv, s);
        it.state = tv->nodes[s].state;
        it.stateMask = 0xFFFF;
        it.lParam = tv->nodes[s].param;
    };
    fill(nm.itemOld, oldItem);
    fill(nm.itemNew, newItem);
    return nm;
}

// Marks s's descendants under expanded items shown or not; answers how many.
uint32_t Reveal(Tree* tv, uint32_t s, bool on) {
    uint32_t n = 0;
    uint32_t x = tv->nodes[s].first;
    while (x) {
        tv->nodes[x].shown = on;
        ++n;
        if (tv->nodes[x].first && Expanded(tv, x)) {
            x = tv->nodes[x].first;
            continue;
        }
        while (x != s && !tv->nodes[x].next) x = tv->nodes[x].parent;
        if (x == s) break;
        x = tv->nodes[x].next;
    }
    return n;
}

// Sets or clears TVIS_EXPANDED without asking, keeping the shown marks and counts.
void SetExpandedBit(Tree* tv, uint32_t s, bool on) {
    Node& n = tv->nodes[s];
    if (on == ((n.state & TVIS_EXPANDED) != 0)) return;
    if (on)
        n.state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    else
        n.state &= ~(UINT)TVIS_EXPANDED;
    if (tv->nodes[s].shown) {
        const uint32_t moved = Reveal(tv, s, on);
        if (on)
            tv->shownCount += moved;
        else
            tv->shownCount -= moved;
    }
    Changed(tv);
}

bool IsAncestor(const Tree* tv, uint32_t a, uint32_t s) {
    for (uint32_t x = s ? tv->nodes[s].parent : 0; x; x = tv->nodes[x].parent)
        if (x == a) return true;
    return false;
}

// Moves the caret without asking the parent whether it may (the item it was on is
// going or hidden), telling it the change.
void MoveCaret(HWND h, Tree* tv, uint32_t to, UINT action) {
    const uint32_t from = tv->caret;
    if (from == to) return;
    NMTREEVIEWW ask = Note(tv, from, to, action);
    const HTREEITEM toHandle = HandleOf(tv, to);
    NotifyParent(h, &ask.hdr, TVN_SELCHANGINGW);
    if (!Alive(h, tv)) return;
    to = LiveSlot(tv, toHandle);
    if (tv->caret && tv->nodes[tv->caret].used) tv->nodes[tv->caret].state &= ~(UINT)TVIS_SELECTED;
    tv->caret = to;
    if (to) tv->nodes[to].state |= TVIS_SELECTED;
    NMTREEVIEWW told = Note(tv, 0, to, action);
    told.itemOld = ask.itemOld;
    NotifyParent(h, &told.hdr, TVN_SELCHANGEDW);
}

void FreeSlot(Tree* tv, uint32_t s) {
    Node& n = tv->nodes[s];
    const uint32_t gen = n.gen;
    n = Node{};
    n.gen = gen + 1;
    if (n.gen <= kMostGeneration) tv->spare.push_back(s);
}

bool DeleteChildren(HWND h, Tree* tv, uint32_t s);

// Deletes s and its subtree (s 0: every item), telling the parent of each.
bool DeleteItem(HWND h, Tree* tv, uint32_t s) {
    if (s && tv->nodes[s].dying) return false;
    // The items going, children before their parents, found without recursion.
    std::vector<uint32_t> going;
    auto leftmost = [&](uint32_t x) {
        while (tv->nodes[x].first) x = tv->nodes[x].first;
        return x;
    };
    if (s || tv->nodes[0].first) {
        uint32_t x = leftmost(s);
        for (;;) {
            if (x == s) break;
            going.push_back(x);
            x = tv->nodes[x].next ? leftmost(tv->nodes[x].next) : tv->nodes[x].parent;
        }
        if (s) going.push_back(s);
    }
    // Where the caret, the top row and the drop target go when their items do.
    uint32_t caretTo = 0;
    const bool caretGoes =
        s == 0 ? tv->caret != 0 : (tv->caret == s || IsAncestor(tv, s, tv->caret));
    uint32_t topTo = tv->top;
    const bool topGoes = s == 0 ? true : (tv->top == s || IsAncestor(tv, s, tv->top));
    if (s) {
        const Node& n = tv->nodes[s];
        if (caretGoes) caretTo = n.next ? n.next : n.prev ? n.prev : n.parent;
        if (topGoes) {
            uint32_t after = 0;
            for (uint32_t x = s; x && !after; x = tv->nodes[x].parent) after = tv->nodes[x].next;
            topTo = after ? after : PrevShown(tv, s);
        }
    } else {
        topTo = 0;
    }
    const HTREEITEM caretToHandle = HandleOf(tv, caretTo);
    // Unlinked first, so that whatever the parent does while it is told finds none
    // of them.
    uint32_t shownGoing = 0;
    for (uint32_t x : going) {
        tv->nodes[x].dying = true;
        if (tv->nodes[x].shown) ++shownGoing;
    }
    if (s) {
        Node& n = tv->nodes[s];
        Node& p = tv->nodes[n.parent];
        if (n.prev)
            tv->nodes[n.prev].next = n.next;
        else
            p.first = n.next;
        if (n.next)
            tv->nodes[n.next].prev = n.prev;
        else
            p.last = n.prev;
        n.next = n.prev = 0;
    } else {
        tv->nodes[0].first = tv->nodes[0].last = 0;
    }
    tv->count -= (uint32_t)going.size();
    tv->shownCount -= shownGoing;
    Changed(tv);
    if (tv->drop && tv->nodes[tv->drop].dying) tv->drop = 0;
    if (topGoes) tv->top = topTo;
    if (tv->count == 0) {
        tv->widest = 0;
        tv->scrollX = 0;
        tv->top = 0;
    }
    if (caretGoes) tv->caret = 0; // nothing is the caret while they are told
    for (uint32_t x : going) {
        NMTREEVIEWW nm = Note(tv, x, 0, 0);
        NotifyParent(h, &nm.hdr, TVN_DELETEITEMW);
        if (!Alive(h, tv)) return false;
        FreeSlot(tv, x);
    }
    if (caretGoes) {
        // Told as a change from no item: the one that went is no longer the tree's.
        if (const uint32_t to = LiveSlot(tv, caretToHandle)) MoveCaret(h, tv, to, TVC_UNKNOWN);
        if (!Alive(h, tv)) return false;
    }
    if (tv->top && (!tv->nodes[tv->top].used || !tv->nodes[tv->top].shown)) tv->top = FirstRoot(tv);
    Refresh(h, tv);
    return Alive(h, tv);
}

bool DeleteChildren(HWND h, Tree* tv, uint32_t s) {
    const HTREEITEM handle = HandleOf(tv, s);
    while (Alive(h, tv) && SlotOf(tv, handle) == s && tv->nodes[s].first)
        if (!DeleteItem(h, tv, tv->nodes[s].first)) return false;
    return Alive(h, tv);
}

// Expands or collapses s (TVE_ codes), asking the parent first.
bool Expand(HWND h, Tree* tv, uint32_t s, UINT code) {
    if (!s || tv->nodes[s].dying) return false;
    UINT action = code & TVE_TOGGLE;
    const bool expanded = (tv->nodes[s].state & TVIS_EXPANDED) != 0;
    if (action == TVE_TOGGLE) action = expanded ? TVE_COLLAPSE : TVE_EXPAND;
    if (!action) return false;
    const bool reset = action == TVE_COLLAPSE && (code & TVE_COLLAPSERESET);
    if ((action == TVE_EXPAND) == expanded && !reset) return false;
    const HTREEITEM handle = HandleOf(tv, s);
    const Face f = Look(h, tv, s, TVIF_CHILDREN);
    if (!f.ok) return false;
    if (!HasChildren(tv, s, f)) return false;
    NMTREEVIEWW ask = Note(tv, 0, s, action);
    if (NotifyParent(h, &ask.hdr, TVN_ITEMEXPANDINGW)) return false;
    if (!Alive(h, tv) || LiveSlot(tv, handle) != s) return false;
    SetExpandedBit(tv, s, action == TVE_EXPAND);
    if (action == TVE_COLLAPSE) {
        if (tv->caret && IsAncestor(tv, s, tv->caret)) {
            MoveCaret(h, tv, s, TVC_UNKNOWN);
            if (!Alive(h, tv) || LiveSlot(tv, handle) != s) return false;
        }
        if (tv->top && !tv->nodes[tv->top].shown) {
            uint32_t x = tv->top;
            while (x && !tv->nodes[x].shown) x = tv->nodes[x].parent;
            tv->top = x ? x : FirstRoot(tv);
        }
        if (reset) {
            if (!DeleteChildren(h, tv, s) || LiveSlot(tv, handle) != s) return false;
            tv->nodes[s].state &= ~(UINT)TVIS_EXPANDEDONCE;
        }
    }
    NMTREEVIEWW told = Note(tv, 0, s, action);
    NotifyParent(h, &told.hdr, TVN_ITEMEXPANDEDW);
    if (!Alive(h, tv)) return false;
    Refresh(h, tv);
    return Alive(h, tv);
}

// Expands every collapsed ancestor of s, from the top; false when one stays so.
bool ShowItem(HWND h, Tree* tv, uint32_t s, bool* expandedAny) {
    std::vector<HTREEITEM> closed;
    for (uint32_t x = tv->nodes[s].parent; x; x = tv->nodes[x].parent)
        if (!(tv->nodes[x].state & TVIS_EXPANDED)) closed.push_back(HandleOf(tv, x));
    for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
        const uint32_t x = LiveSlot(tv, *it);
        if (!x) return false;
        Expand(h, tv, x, TVE_EXPAND);
        if (!Alive(h, tv)) return false;
        if (expandedAny) *expandedAny = true;
    }
    return tv->nodes[s].used && tv->nodes[s].shown;
}

bool EnsureVisible(HWND h, Tree* tv, uint32_t s) {
    const HTREEITEM handle = HandleOf(tv, s);
    bool expanded = false;
    if (!ShowItem(h, tv, s, &expanded) || LiveSlot(tv, handle) != s) return false;
    const uint32_t before = tv->top;
    ScrollIntoView(h, tv, s);
    return Alive(h, tv) && !expanded && tv->top != before;
}

// Makes s (0: none) the caret, asking the parent.
bool SelectCaret(HWND h, Tree* tv, uint32_t s, UINT action) {
    if (s == tv->caret) {
        if (s) EnsureVisible(h, tv, s);
        return true;
    }
    const HTREEITEM handle = HandleOf(tv, s);
    NMTREEVIEWW ask = Note(tv, tv->caret, s, action);
    if (NotifyParent(h, &ask.hdr, TVN_SELCHANGINGW)) return false;
    if (!Alive(h, tv)) return false;
    s = LiveSlot(tv, handle);
    if (handle && !s) return false;
    const uint32_t from = tv->caret;
    if (from && tv->nodes[from].used) tv->nodes[from].state &= ~(UINT)TVIS_SELECTED;
    tv->caret = s;
    if (s) tv->nodes[s].state |= TVIS_SELECTED;
    NMTREEVIEWW told = Note(tv, 0, s, action);
    told.itemOld = ask.itemOld;
    if (from && tv->nodes[from].used) told.itemOld.state = tv->nodes[from].state;
    if (tv->redraw) InvalidateRect(h, nullptr, TRUE);
    NotifyParent(h, &told.hdr, TVN_SELCHANGEDW);
    if (!Alive(h, tv)) return false;
    if (const uint32_t now = LiveSlot(tv, handle)) EnsureVisible(h, tv, now);
    return Alive(h, tv);
}

uint32_t NewSlot(Tree* tv) {
    if (!tv->spare.empty()) {
        const uint32_t s = tv->spare.back();
        tv->spare.pop_back();
        return s;
    }
    if (tv->nodes.size() >= (size_t)kMostItems + 1) return 0;
    tv->nodes.emplace_back();
    tv->nodes.back().gen = 1;
    return (uint32_t)tv->nodes.size() - 1;
}

void TakeText(Node& n, LPCWSTR text) {
    n.textCallback = text == LPSTR_TEXTCALLBACKW;
    ReadTextInto(text, kForeignTextMax, n.text);
}

int CompareText(const Node& a, const std::u16string& b) {
    return xeport::CrtCollateNoCase(a.text.c_str(), -1, b.c_str(), -1);
}

HTREEITEM Insert(HWND h, Tree* tv, const TVINSERTSTRUCTW& in) {
    uint32_t parent = 0;
    if (!IsRootHandle(in.hParent)) {
        parent = LiveSlot(tv, in.hParent);
        if (!parent) return nullptr;
    }
    if (tv->count >= kMostItems) return nullptr;
    const TVITEMW& it = in.item;
    Node made;
    if (it.mask & TVIF_TEXT) TakeText(made, it.pszText);
    if (it.mask & TVIF_IMAGE) made.image = it.iImage;
    if (it.mask & TVIF_SELECTEDIMAGE) made.selImage = it.iSelectedImage;
    if (it.mask & TVIF_PARAM) made.param = it.lParam;
    if (it.mask & TVIF_CHILDREN)
        made.children = it.cChildren < 0 ? I_CHILDRENCALLBACK : std::min(it.cChildren, 1);
    if (it.mask & TVIF_STATE)
        made.state = it.state & it.stateMask & ~(UINT)(TVIS_SELECTED | TVIS_DROPHILITED);
    if ((Style(h) & TVS_CHECKBOXES) && StateIndex(made.state) == 0)
        made.state |= INDEXTOSTATEIMAGEMASK(1);
    // Where among the siblings: after an item only when it is one of them.
    uint32_t after = 0; // 0: first
    const Node& p = tv->nodes[parent];
    if (in.hInsertAfter == TVI_FIRST) {
        after = 0;
    } else if (in.hInsertAfter == TVI_SORT) {
        after = 0;
        if (!made.textCallback)
            for (uint32_t x = p.first;
                 x && !tv->nodes[x].textCallback && CompareText(tv->nodes[x], made.text) <= 0;
                 x = tv->nodes[x].next)
                after = x;
    } else {
        const uint32_t a = SlotOf(tv, in.hInsertAfter);
        after = a && !tv->nodes[a].dying && tv->nodes[a].parent == parent ? a : p.last;
    }
    const uint32_t s = NewSlot(tv);
    if (!s) return nullptr;
    Node& n = tv->nodes[s];
    made.gen = n.gen;
    n = std::move(made);
    n.used = true;
    n.parent = parent;
    n.level = parent ? tv->nodes[parent].level + 1 : 0;
    n.shown = parent == 0 || (tv->nodes[parent].shown && Expanded(tv, parent));
    Node& q = tv->nodes[parent];
    n.prev = after;
    n.next = after ? tv->nodes[after].next : q.first;
    if (n.prev)
        tv->nodes[n.prev].next = s;
    else
        q.first = s;
    if (n.next)
        tv->nodes[n.next].prev = s;
    else
        q.last = s;
    ++tv->count;
    if (n.shown) ++tv->shownCount;
    Changed(tv);
    if (!tv->top) tv->top = FirstRoot(tv);
    // Inserted before the top row at the root: the new first root row is the top
    // while the view is at its start.
    if (parent == 0 && tv->nodes[s].prev == 0 && tv->top == tv->nodes[s].next) tv->top = s;
    const HTREEITEM handle = HandleOf(tv, s);
    if (tv->nodes[s].shown || (parent && tv->nodes[parent].shown)) Refresh(h, tv);
    return Alive(h, tv) ? handle : nullptr;
}

// ---- items asked for and changed

bool GetItem(HWND h, Tree* tv, TVITEMW& out) {
    const uint32_t s = SlotOf(tv, out.hItem);
    if (!s) return false;
    const Face f =
        Look(h, tv, s, out.mask & (TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN));
    if (!f.ok) return false;
    const Node& n = tv->nodes[s];
    if (out.mask & TVIF_TEXT) CopyText(f.text, out.pszText, out.cchTextMax);
    if (out.mask & TVIF_IMAGE) out.iImage = f.image;
    if (out.mask & TVIF_SELECTEDIMAGE) out.iSelectedImage = f.selImage;
    if (out.mask & TVIF_PARAM) out.lParam = n.param;
    if (out.mask & TVIF_STATE) out.state = n.state & out.stateMask;
    if (out.mask & TVIF_CHILDREN) out.cChildren = HasChildren(tv, s, f) ? 1 : 0;
    return true;
}

bool SetItem(HWND h, Tree* tv, const TVITEMW& in) {
    const uint32_t s = SlotOf(tv, in.hItem);
    if (!s) return false;
    Node& n = tv->nodes[s];
    if (in.mask & TVIF_TEXT) TakeText(n, in.pszText);
    if (in.mask & TVIF_IMAGE) n.image = in.iImage;
    if (in.mask & TVIF_SELECTEDIMAGE) n.selImage = in.iSelectedImage;
    if (in.mask & TVIF_PARAM) n.param = in.lParam;
    if (in.mask & TVIF_CHILDREN)
        n.children = in.cChildren < 0 ? I_CHILDRENCALLBACK : std::min(in.cChildren, 1);
    if (in.mask & TVIF_STATE) {
        const UINT mask = in.stateMask;
        if ((mask & TVIS_EXPANDED) && !n.dying)
            SetExpandedBit(tv, s, (in.state & TVIS_EXPANDED) != 0);
        Node& m = tv->nodes[s];
        const UINT keep = TVIS_EXPANDED;
        m.state = (m.state & ~(mask & ~keep)) | (in.state & mask & ~keep);
        if ((mask & TVIS_EXPANDED) && !(m.state & TVIS_EXPANDED) && tv->top &&
            !tv->nodes[tv->top].shown)
            tv->top = s;
    }
    Refresh(h, tv);
    return Alive(h, tv);
}

void ToggleCheck(HWND h, Tree* tv, uint32_t s) {
    HIMAGELIST states = StateList(tv);
    const int pictures = states ? ImageList_GetImageCount(states) : 3;
    Node& n = tv->nodes[s];
    int next = StateIndex(n.state) + 1;
    if (next >= pictures || next > 15) next = 1;
    n.state = (n.state & ~(UINT)TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK((UINT)next);
    if (tv->redraw) InvalidateRect(h, nullptr, TRUE);
}

HIMAGELIST MakeCheckBoxes() {
    HIMAGELIST list = ImageList_Create(kCheckSize, kCheckSize, ILC_COLOR32 | ILC_MASK, 3, 0);
    if (!list) return nullptr;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP strip = CreateCompatibleBitmap(screen, 3 * kCheckSize, kCheckSize);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, strip);
    const COLORREF clear = RGB(255, 0, 255);
    FillColour(mem, RECT{0, 0, 3 * kCheckSize, kCheckSize}, clear);
    for (int k = 1; k <= 2; ++k) {
        RECT box{k * kCheckSize + 2, 2, k * kCheckSize + 15, 15};
        DrawFrameControl(mem, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (k == 2 ? DFCS_CHECKED : 0));
    }
    SelectObject(mem, old);
    DeleteDC(mem);
    ImageList_AddMasked(list, strip, clear);
    DeleteObject(strip);
    return list;
}

// ---- hit testing

struct Hit {
    uint32_t item = 0;
    UINT flags = TVHT_NOWHERE;
};

// The item of the row at client y (0 below the rows).
uint32_t ItemAtY(HWND h, Tree* tv, int y) {
    if (y < 0) return 0;
    long long k = y / RowHeight(h, tv);
    uint32_t x = tv->top ? tv->top : FirstRoot(tv);
    while (x && k-- > 0) x = NextShown(tv, x);
    return x;
}

Hit HitTest(HWND h, Tree* tv, POINT pt) {
    Hit hit;
    const UINT outside = OutsideFlags(h, pt, TVHT_ABOVE, TVHT_BELOW, TVHT_TOLEFT, TVHT_TORIGHT);
    if (outside) {
        hit.flags = outside;
        return hit;
    }
    const uint32_t s = ItemAtY(h, tv, pt.y);
    if (!s) return hit;
    const HTREEITEM handle = HandleOf(tv, s);
    const long long x = (long long)pt.x + tv->scrollX;
    const Face f = Look(h, tv, s, TVIF_TEXT | TVIF_IMAGE | TVIF_CHILDREN);
    if (!f.ok || SlotOf(tv, handle) != s) return hit;
    const Spans sp = SpansOf(GeometryOf(h, tv), tv, s, f);
    hit.item = s;
    if (x < sp.x0) {
        const bool button =
            sp.column && x >= sp.own && (Style(h) & TVS_HASBUTTONS) && HasChildren(tv, s, f);
        hit.flags = button ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
    } else if (x < sp.pic) {
        hit.flags = TVHT_ONITEMSTATEICON;
    } else if (x < sp.label) {
        hit.flags = TVHT_ONITEMICON;
    } else if (x < sp.label + LabelWidth(h, tv, s, f)) {
        hit.flags = TVHT_ONITEMLABEL;
    } else {
        hit.flags = TVHT_ONITEMRIGHT;
    }
    return hit;
}

bool ItemRect(HWND h, Tree* tv, uint32_t s, bool label, RECT* out) {
    if (!s || !tv->nodes[s].shown) return false;
    const HTREEITEM handle = HandleOf(tv, s);
    const long long y = RowFromTop(h, tv, s) * RowHeight(h, tv);
    RECT c;
    GetClientRect(h, &c);
    const int H = RowHeight(h, tv);
    if (!label) {
        *out = RECT{0, Clamp(y), c.right, Clamp(y + H)};
        return true;
    }
    const Face f = Look(h, tv, s, TVIF_TEXT | TVIF_IMAGE);
    if (!f.ok || SlotOf(tv, handle) != s) return false;
    const Spans sp = SpansOf(GeometryOf(h, tv), tv, s, f);
    const long long left = sp.label - tv->scrollX;
    *out = RECT{Clamp(left), Clamp(y), Clamp(left + LabelWidth(h, tv, s, f)), Clamp(y + H)};
    return true;
}

// ---- painting

// A dotted run, vertical (x0 == x1) or horizontal, its end excluded: the pixels of
// even x + y in the line colour, the others in the background colour, from the
// pattern brush selected (both are over the background only).
void Dots(HDC dc, long long x0, long long y0, long long x1, long long y1, const RECT& clip) {
    if (x0 == x1) {
        if (x0 < clip.left || x0 >= clip.right) return;
        const long long top = std::max<long long>(y0, clip.top),
                        bottom = std::min<long long>(y1, clip.bottom);
        if (bottom > top) PatBlt(dc, (int)x0, (int)top, 1, (int)(bottom - top), PATCOPY);
    } else {
        if (y0 < clip.top || y0 >= clip.bottom) return;
        const long long left = std::max<long long>(x0, clip.left),
                        right = std::min<long long>(x1, clip.right);
        if (right > left) PatBlt(dc, (int)left, (int)y0, (int)(right - left), 1, PATCOPY);
    }
}

// The brush of the dotted lines: a 2 x 2 pattern aligned to the client area.
HBRUSH DotBrush(COLORREF line, COLORREF back) {
    auto px = [](COLORREF c) {
        return ((uint32_t)GetRValue(c) << 16) | ((uint32_t)GetGValue(c) << 8) | GetBValue(c);
    };
    const uint32_t bits[4] = {px(line), px(back), px(back), px(line)};
    HBITMAP pattern = CreateBitmap(2, 2, 1, 32, bits);
    HBRUSH brush = pattern ? CreatePatternBrush(pattern) : nullptr;
    if (pattern) DeleteObject(pattern);
    return brush;
}

void DrawButton(HDC dc, int cx, int cy, bool expanded, COLORREF back) {
    const RECT box{cx - kBox / 2, cy - kBox / 2, cx + kBox / 2 + 1, cy + kBox / 2 + 1};
    FillColour(dc, box, back);
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_3DSHADOW));
    FrameRect(dc, &box, frame);
    DeleteObject(frame);
    const COLORREF sign = GetSysColor(COLOR_WINDOWTEXT);
    FillColour(dc, RECT{cx - 2, cy, cx + 3, cy + 1}, sign);
    if (!expanded) FillColour(dc, RECT{cx, cy - 2, cx + 1, cy + 3}, sign);
}

struct PaintState {
    HDC dc;
    RECT client;
    int H;
    Geometry g;
    COLORREF back, fore, lines, hiText, hiBack, face;
    HBRUSH backBrush = nullptr, dotBrush = nullptr;
    HFONT base;
    LRESULT first;  // the answer before the paint
    bool ok = true; // false once the tree changed under the walk
    Face f;         // the row's, its text kept between rows
};

// Draws one row; `cont` holds for each level above the item whether the ancestor
// there has a next sibling.
void DrawRow(HWND h, Tree* tv, PaintState& ps, uint32_t s, int y,
             const std::vector<uint8_t>& cont) {
    const uint64_t changes = tv->changes;
    const HTREEITEM handle = HandleOf(tv, s);
    Face& f = ps.f;
    if (!LookInto(h, tv, s, TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN, f) ||
        tv->changes != changes || SlotOf(tv, handle) != s) {
        ps.ok = false;
        return;
    }
    HDC dc = ps.dc;
    const DWORD style = ps.g.style;
    const bool selected = (f.state & TVIS_SELECTED) != 0;
    const bool lit = (f.state & TVIS_DROPHILITED) || (selected && tv->focused);
    const bool grey = !lit && selected && (style & TVS_SHOWSELALWAYS);
    COLORREF text = lit ? ps.hiText : ps.fore;
    COLORREF textBk = lit ? ps.hiBack : grey ? ps.face : ps.back;
    SelectObject(dc, (f.state & TVIS_BOLD) ? BoldFont(dc, tv) : ps.base);
    const RECT row{0, y, ps.client.right, y + ps.H};
    LRESULT answer = CDRF_DODEFAULT;
    NMTVCUSTOMDRAW cd{};
    if (ps.first & CDRF_NOTIFYITEMDRAW) {
        cd.nmcd.hdc = dc;
        cd.nmcd.rc = row;
        cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        cd.nmcd.dwItemSpec = (DWORD_PTR)handle;
        cd.nmcd.lItemlParam = tv->nodes[s].param;
        cd.nmcd.uItemState =
            (selected ? CDIS_SELECTED : 0) | (tv->focused && s == tv->caret ? CDIS_FOCUS : 0);
        cd.clrText = text;
        cd.clrTextBk = textBk;
        cd.iLevel = (int)std::min<uint32_t>(tv->nodes[s].level, INT_MAX);
        answer = NotifyParent(h, &cd.nmcd.hdr, NM_CUSTOMDRAW);
        if (!Alive(h, tv) || tv->changes != changes || SlotOf(tv, handle) != s) {
            ps.ok = false;
            return;
        }
        text = cd.clrText;
        textBk = cd.clrTextBk;
        if (!(answer & CDRF_NEWFONT))
            SelectObject(dc, (f.state & TVIS_BOLD) ? BoldFont(dc, tv) : ps.base);
    }
    if (!(answer & CDRF_SKIPDEFAULT)) {
        FillRect(dc, &row, ps.backBrush);
        const Spans sp = SpansOf(ps.g, tv, s, f);
        const long long dx = -tv->scrollX;
        const int I = ps.g.indent;
        const long long cy = y + ps.H / 2;
        const RECT clip = row;
        const long long shift = ps.g.rootColumn ? 1 : 0;
        const long long k = (long long)tv->nodes[s].level + shift;
        const Node& n = tv->nodes[s];
        if ((style & TVS_HASLINES) && ps.dotBrush) {
            // Ancestors' columns in view, then the item's own.
            SelectObject(dc, ps.dotBrush);
            const long long firstCol = std::max<long long>(0, tv->scrollX / std::max(I, 1) - 1);
            const long long lastCol = (tv->scrollX + ps.client.right) / std::max(I, 1) + 1;
            for (long long col = firstCol; col < k - 1 && col <= lastCol; ++col) {
                const long long level = col - shift + 1; // the ancestor whose own column this is
                if (level < 0 || level >= (long long)cont.size() || !cont[(size_t)level]) continue;
                const long long x = col * I + I / 2 + dx;
                Dots(dc, x, y, x, y + ps.H, clip);
            }
            if (sp.column) {
                const long long x = sp.own + I / 2 + dx;
                const bool above = n.prev || n.parent;
                Dots(dc, x, above ? y : cy, x, cy, clip);
                if (n.next) Dots(dc, x, cy, x, y + ps.H, clip);
                Dots(dc, x, cy, sp.x0 + dx, cy, clip);
            }
        }
        if ((style & TVS_HASBUTTONS) && sp.column && HasChildren(tv, s, f))
            DrawButton(dc, Clamp(sp.own + I / 2 + dx), (int)cy, (n.state & TVIS_EXPANDED) != 0,
                       ps.back);
        if (sp.state)
            ImageList_Draw(ps.g.states, StateIndex(f.state), dc, Clamp(sp.x0 + dx),
                           y + (ps.H - ps.g.stateSize.cy) / 2, ILD_TRANSPARENT);
        if (sp.picture) {
            const int image = selected ? f.selImage : f.image;
            if (image >= 0)
                ImageList_Draw(ps.g.normal, image, dc, Clamp(sp.pic + dx),
                               y + (ps.H - ps.g.normalSize.cy) / 2,
                               ILD_TRANSPARENT | (f.state & TVIS_OVERLAYMASK));
        }
        // A font the parent selected is measured each time; the control's are kept.
        const int width =
            ((answer & CDRF_NEWFONT) ? TextWidth(dc, f.text) : TextWidthOf(tv, s, f, dc)) + 4;
        const RECT label{Clamp(sp.label + dx), y, Clamp(sp.label + dx + width), y + ps.H};
        if (textBk != ps.back) FillColour(dc, label, textBk);
        if (!f.text.empty()) {
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, text);
            RECT tr{label.left + 2, label.top, label.right - 2, label.bottom};
            DrawTextW(dc, f.text.c_str(), (int)f.text.size(), &tr,
                      DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
        }
        if (tv->focused && s == tv->caret) DrawFocusRect(dc, &label);
        tv->widest = std::max(tv->widest, sp.label + width);
    }
    SelectObject(dc, ps.base);
    if (answer & CDRF_NOTIFYPOSTPAINT) {
        cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
        cd.nmcd.rc = row;
        NotifyParent(h, &cd.nmcd.hdr, NM_CUSTOMDRAW);
        if (!Alive(h, tv) || tv->changes != changes) ps.ok = false;
    }
}

void Paint(HWND h, HDC dc, Tree* tv, const RECT& area) {
    FontIn font(dc, tv->font);
    PaintState ps{};
    ps.dc = dc;
    GetClientRect(h, &ps.client);
    ps.H = RowHeight(h, tv);
    ps.back = Background(h, tv);
    ps.fore = Foreground(h, tv);
    ps.lines = LineColour(tv);
    ps.hiText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    ps.hiBack = GetSysColor(COLOR_HIGHLIGHT);
    ps.face = GetSysColor(COLOR_3DFACE);
    ps.g = GeometryOf(h, tv);
    ps.base = (HFONT)GetCurrentObject(dc, OBJ_FONT);
    // Made once for the paint, given back however it ends.
    struct Brushes {
        PaintState& p;
        HGDIOBJ before;
        ~Brushes() {
            SelectObject(p.dc, before);
            if (p.backBrush) DeleteObject(p.backBrush);
            if (p.dotBrush) DeleteObject(p.dotBrush);
        }
    } brushes{ps, GetCurrentObject(dc, OBJ_BRUSH)};
    ps.backBrush = CreateSolidBrush(ps.back);
    if (ps.g.style & TVS_HASLINES) ps.dotBrush = DotBrush(ps.lines, ps.back);
    NMTVCUSTOMDRAW cd{};
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = ps.client;
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    ps.first = NotifyParent(h, &cd.nmcd.hdr, NM_CUSTOMDRAW);
    if (!Alive(h, tv)) return;
    if (!(ps.first & CDRF_SKIPDEFAULT)) {
        const long long firstRow = std::max(0, (int)area.top) / ps.H;
        uint32_t s = tv->top ? tv->top : FirstRoot(tv);
        for (long long k = 0; s && k < firstRow; ++k) s = NextShown(tv, s);
        std::vector<uint8_t> cont;
        if (s) {
            cont.resize(tv->nodes[s].level);
            long long level = (long long)tv->nodes[s].level - 1;
            for (uint32_t x = tv->nodes[s].parent; x && level >= 0;
                 x = tv->nodes[x].parent, --level)
                cont[(size_t)level] = tv->nodes[x].next != 0;
        }
        long long y = firstRow * ps.H;
        while (s && y < area.bottom) {
            DrawRow(h, tv, ps, s, (int)y, cont);
            if (!Alive(h, tv)) return;
            if (!ps.ok) {
                // The parent changed the tree while it was asked: all again.
                InvalidateRect(h, nullptr, FALSE);
                return;
            }
            y += ps.H;
            // The next shown item, the continuation marks kept in step.
            const Node& n = tv->nodes[s];
            if (n.first && Expanded(tv, s)) {
                cont.push_back(n.next != 0);
                s = n.first;
                continue;
            }
            while (s && !tv->nodes[s].next) {
                s = tv->nodes[s].parent;
                if (!cont.empty()) cont.pop_back();
            }
            if (s) s = tv->nodes[s].next;
        }
        if (y < area.bottom) {
            const RECT below{0, (int)std::max<long long>(y, area.top), ps.client.right,
                             area.bottom};
            FillRect(dc, &below, ps.backBrush);
        }
    }
    if (ps.first & CDRF_NOTIFYPOSTPAINT) {
        cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
        cd.nmcd.rc = ps.client;
        NotifyParent(h, &cd.nmcd.hdr, NM_CUSTOMDRAW);
    }
}

// ---- input

void Notify(HWND h, UINT code) {
    NMHDR nm{};
    NotifyParent(h, &nm, code);
}

// Holds the capture until the button (VK_RBUTTON or VK_LBUTTON) is released: true
// for a release, false for a drag begun (*dragged), Escape, a lost capture or the
// control's end.
bool WaitForRelease(HWND h, Tree* tv, int vk, UINT up, POINT from, bool dragAllowed,
                    bool* dragged) {
    SetCapture(h);
    bool released = false;
    for (;;) {
        if (!Alive(h, tv) || GetCapture() != h) break;
        MSG m;
        if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                PostQuitMessage((int)m.wParam);
                break;
            }
            if (m.message == up) {
                released = true;
                break;
            }
            if (m.message == WM_MOUSEMOVE && m.hwnd == h) {
                const POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
                if (dragAllowed && (std::abs(p.x - from.x) >= GetSystemMetrics(SM_CXDRAG) ||
                                    std::abs(p.y - from.y) >= GetSystemMetrics(SM_CYDRAG))) {
                    *dragged = true;
                    break;
                }
                continue;
            }
            if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) continue;
            if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) break;
            TranslateMessage(&m);
            DispatchMessageW(&m);
            continue;
        }
        if (GetAsyncKeyState(vk) >= 0) {
            released = true;
            break;
        }
        WaitMessage();
    }
    if (Alive(h, tv) && GetCapture() == h) ReleaseCapture();
    return released;
}

void BeginDrag(HWND h, Tree* tv, uint32_t s, POINT at, UINT code) {
    NMTREEVIEWW nm = Note(tv, 0, s, 0);
    nm.ptDrag = at;
    NotifyParent(h, &nm.hdr, code);
}

void TakeFocus(HWND h) {
    if (GetFocus() != h) SetFocus(h);
}

void LeftPress(HWND h, Tree* tv, POINT pt, bool twice) {
    TakeFocus(h);
    if (!Alive(h, tv)) return;
    const Hit hit = HitTest(h, tv, pt);
    if (!Alive(h, tv)) return;
    const HTREEITEM handle = HandleOf(tv, hit.item);
    const bool onItem = hit.flags == TVHT_ONITEMICON || hit.flags == TVHT_ONITEMLABEL;
    if (hit.item) {
        if (hit.flags == TVHT_ONITEMBUTTON)
            Expand(h, tv, hit.item, TVE_TOGGLE);
        else if (hit.flags == TVHT_ONITEMSTATEICON && (Style(h) & TVS_CHECKBOXES))
            ToggleCheck(h, tv, hit.item);
        else if (onItem)
            SelectCaret(h, tv, hit.item, TVC_BYMOUSE);
    }
    if (!Alive(h, tv)) return;
    if (twice) {
        NMHDR nm{};
        if (!NotifyParent(h, &nm, NM_DBLCLK) && onItem && Alive(h, tv))
            if (const uint32_t s = LiveSlot(tv, handle)) Expand(h, tv, s, TVE_TOGGLE);
        return;
    }
    tv->down = true;
    tv->downItem =
        hit.flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON) ? handle : nullptr;
    tv->downAt = pt;
    SetCapture(h);
}

void RightPress(HWND h, Tree* tv, POINT pt) {
    TakeFocus(h);
    if (!Alive(h, tv)) return;
    bool dragged = false;
    const bool allowed = !(Style(h) & TVS_DISABLEDRAGDROP);
    const bool released = WaitForRelease(h, tv, VK_RBUTTON, WM_RBUTTONUP, pt, allowed, &dragged);
    if (!Alive(h, tv)) return;
    if (dragged) {
        const Hit hit = HitTest(h, tv, pt);
        if (Alive(h, tv) && hit.item && (hit.flags & TVHT_ONITEM))
            BeginDrag(h, tv, hit.item, pt, TVN_BEGINRDRAGW);
        return;
    }
    if (!released) return;
    NMHDR nm{};
    if (NotifyParent(h, &nm, NM_RCLICK) || !Alive(h, tv)) return;
    POINT at{0, 0};
    GetCursorPos(&at);
    SendMessageW(h, WM_CONTEXTMENU, (WPARAM)h, MAKELPARAM(at.x, at.y));
}

void Navigate(HWND h, Tree* tv, uint32_t to) {
    if (to) SelectCaret(h, tv, to, TVC_BYKEYBOARD);
}

uint32_t Step(const Tree* tv, uint32_t s, long long rows) {
    for (; rows > 0 && s; --rows) {
        const uint32_t n = NextShown(tv, s);
        if (!n) break;
        s = n;
    }
    for (; rows < 0 && s; ++rows) {
        const uint32_t p = PrevShown(tv, s);
        if (!p) break;
        s = p;
    }
    return s;
}

// '*': every item under s expanded, walking as the items stand after each expansion.
void ExpandAll(HWND h, Tree* tv, uint32_t s) {
    const HTREEITEM top = HandleOf(tv, s);
    HTREEITEM at = top;
    for (uint32_t steps = 0; steps <= kMostItems; ++steps) {
        uint32_t x = LiveSlot(tv, at);
        if (!x || !LiveSlot(tv, top)) return;
        Expand(h, tv, x, TVE_EXPAND);
        if (!Alive(h, tv)) return;
        x = LiveSlot(tv, at);
        if (!x) return;
        const uint32_t root = LiveSlot(tv, top);
        if (tv->nodes[x].first) {
            x = tv->nodes[x].first;
        } else {
            while (x != root && x && !tv->nodes[x].next) x = tv->nodes[x].parent;
            if (!x || x == root) return;
            x = tv->nodes[x].next;
        }
        at = HandleOf(tv, x);
    }
}

void KeyDown(HWND h, Tree* tv, WPARAM key) {
    NMTVKEYDOWN nm{};
    nm.wVKey = (WORD)key;
    NotifyParent(h, &nm.hdr, TVN_KEYDOWN);
    if (!Alive(h, tv)) return;
    if (key == VK_RETURN) {
        Notify(h, NM_RETURN);
        return;
    }
    if (!tv->count) return;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const int page = std::max(1, PageRows(h, tv));
    if (ctrl) {
        switch (key) {
        case VK_UP:
            ScrollRowsTo(h, tv, TopRow(tv) - 1);
            return;
        case VK_DOWN:
            ScrollRowsTo(h, tv, TopRow(tv) + 1);
            return;
        case VK_PRIOR:
            ScrollRowsTo(h, tv, TopRow(tv) - page);
            return;
        case VK_NEXT:
            ScrollRowsTo(h, tv, TopRow(tv) + page);
            return;
        case VK_HOME:
            ScrollRowsTo(h, tv, 0);
            return;
        case VK_END:
            ScrollRowsTo(h, tv, tv->shownCount);
            return;
        default:
            break;
        }
    }
    uint32_t c = tv->caret;
    if (!c) {
        switch (key) {
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_LEFT:
        case VK_RIGHT:
            Navigate(h, tv, tv->top ? tv->top : FirstRoot(tv));
            return;
        default:
            break;
        }
    }
    switch (key) {
    case VK_UP:
        Navigate(h, tv, PrevShown(tv, c));
        break;
    case VK_DOWN:
        Navigate(h, tv, NextShown(tv, c));
        break;
    case VK_PRIOR:
        Navigate(h, tv, Step(tv, c, -std::max(1, page - 1)));
        break;
    case VK_NEXT:
        Navigate(h, tv, Step(tv, c, std::max(1, page - 1)));
        break;
    case VK_HOME:
        Navigate(h, tv, FirstRoot(tv));
        break;
    case VK_END:
        Navigate(h, tv, LastShown(tv));
        break;
    case VK_LEFT:
        if (c && (tv->nodes[c].state & TVIS_EXPANDED) && tv->nodes[c].first)
            Expand(h, tv, c, TVE_COLLAPSE);
        else if (c)
            Navigate(h, tv, tv->nodes[c].parent);
        break;
    case VK_RIGHT:
        if (c && !(tv->nodes[c].state & TVIS_EXPANDED))
            Expand(h, tv, c, TVE_EXPAND);
        else if (c && tv->nodes[c].first)
            Navigate(h, tv, tv->nodes[c].first);
        break;
    case VK_BACK:
        if (c) Navigate(h, tv, tv->nodes[c].parent);
        break;
    case VK_ADD:
        if (c) Expand(h, tv, c, TVE_EXPAND);
        break;
    case VK_SUBTRACT:
        if (c) Expand(h, tv, c, TVE_COLLAPSE);
        break;
    case VK_MULTIPLY:
        if (c) ExpandAll(h, tv, c);
        break;
    case VK_SPACE:
        if (c && (Style(h) & TVS_CHECKBOXES)) ToggleCheck(h, tv, c);
        break;
    default:
        break;
    }
}

void VerticalScroll(HWND h, Tree* tv, WORD code, WORD thumb) {
    const int page = std::max(1, PageRows(h, tv));
    const long long row = TopRow(tv);
    switch (code) {
    case SB_LINEUP:
        ScrollRowsTo(h, tv, row - 1);
        break;
    case SB_LINEDOWN:
        ScrollRowsTo(h, tv, row + 1);
        break;
    case SB_PAGEUP:
        ScrollRowsTo(h, tv, row - page);
        break;
    case SB_PAGEDOWN:
        ScrollRowsTo(h, tv, row + page);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        ScrollRowsTo(h, tv, thumb);
        break;
    case SB_TOP:
        ScrollRowsTo(h, tv, 0);
        break;
    case SB_BOTTOM:
        ScrollRowsTo(h, tv, tv->shownCount);
        break;
    default:
        break;
    }
}

void HorizontalScroll(HWND h, Tree* tv, WORD code, WORD thumb) {
    if (Style(h) & TVS_NOHSCROLL) return;
    RECT c;
    GetClientRect(h, &c);
    const long long x = tv->scrollX;
    switch (code) {
    case SB_LINELEFT:
        ScrollXTo(h, tv, x - kLineStep);
        break;
    case SB_LINERIGHT:
        ScrollXTo(h, tv, x + kLineStep);
        break;
    case SB_PAGELEFT:
        ScrollXTo(h, tv, x - std::max(1, (int)c.right));
        break;
    case SB_PAGERIGHT:
        ScrollXTo(h, tv, x + std::max(1, (int)c.right));
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        ScrollXTo(h, tv, thumb);
        break;
    case SB_LEFT:
        ScrollXTo(h, tv, 0);
        break;
    case SB_RIGHT:
        ScrollXTo(h, tv, tv->widest);
        break;
    default:
        break;
    }
}

void Wheel(HWND h, Tree* tv, int delta) {
    UINT lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    tv->wheel += delta;
    const int notches = tv->wheel / WHEEL_DELTA;
    if (!notches) return;
    tv->wheel -= notches * WHEEL_DELTA;
    const long long rows = lines == WHEEL_PAGESCROLL
                               ? (long long)std::max(1, PageRows(h, tv)) * notches
                               : (long long)lines * notches;
    ScrollRowsTo(h, tv, TopRow(tv) - rows);
}

uint32_t NextOf(Tree* tv, uint32_t s, bool root, UINT code) {
    switch (code) {
    case TVGN_ROOT:
        return FirstRoot(tv);
    case TVGN_NEXT:
        return s ? tv->nodes[s].next : 0;
    case TVGN_PREVIOUS:
        return s ? tv->nodes[s].prev : 0;
    case TVGN_PARENT:
        return s ? tv->nodes[s].parent : 0;
    case TVGN_CHILD:
        return s || root ? tv->nodes[s].first : 0;
    case TVGN_FIRSTVISIBLE:
        return tv->top ? tv->top : FirstRoot(tv);
    case TVGN_NEXTVISIBLE:
        return s && tv->nodes[s].shown ? NextShown(tv, s) : 0;
    case TVGN_PREVIOUSVISIBLE:
        return s && tv->nodes[s].shown ? PrevShown(tv, s) : 0;
    case TVGN_DROPHILITE:
        return tv->drop;
    case TVGN_CARET:
        return tv->caret;
    case TVGN_LASTVISIBLE:
        return LastShown(tv);
    default:
        return 0;
    }
}

void SetDrop(HWND h, Tree* tv, uint32_t s) {
    if (tv->drop && tv->nodes[tv->drop].used) tv->nodes[tv->drop].state &= ~(UINT)TVIS_DROPHILITED;
    tv->drop = s;
    if (s) tv->nodes[s].state |= TVIS_DROPHILITED;
    if (tv->redraw) InvalidateRect(h, nullptr, TRUE);
}

void NewFont(HWND h, Tree* tv, HFONT font) {
    tv->font = font;
    tv->widths.clear();
    if (tv->bold) DeleteObject(tv->bold);
    tv->bold = nullptr;
    tv->line = 0;
    tv->widest = 0;
    Refresh(h, tv);
}

LRESULT CALLBACK TreeViewProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    Tree* tv = Lifecycle<Tree>(h, msg);
    if (!tv) return DefWindowProcW(h, msg, wParam, lParam);
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg) {
    case WM_NCCREATE:
        tv->nodes.resize(1);
        tv->nodes[0].used = true;
        tv->nodes[0].shown = true;
        tv->nodes[0].state = TVIS_EXPANDED;
        tv->indent = GetSystemMetrics(SM_CXSMICON) + 3;
        if (Style(h) & TVS_CHECKBOXES) tv->own = MakeCheckBoxes();
        return DefWindowProcW(h, msg, wParam, lParam);
    case WM_CREATE:
        Refresh(h, tv);
        return 0;
    case WM_DESTROY:
        DeleteItem(h, tv, 0);
        if (!Alive(h, tv)) return 0;
        if (tv->own) ImageList_Destroy(tv->own);
        tv->own = nullptr;
        if (tv->bold) DeleteObject(tv->bold);
        tv->bold = nullptr;
        return 0;
    case WM_SIZE:
        tv->vKnown = tv->hKnown = false;
        Refresh(h, tv);
        return DefWindowProcW(h, msg, wParam, lParam);
    case WM_STYLECHANGED:
        tv->vKnown = tv->hKnown = false;
        if (wParam == (WPARAM)GWL_STYLE) {
            if ((Style(h) & TVS_CHECKBOXES) && !tv->own) tv->own = MakeCheckBoxes();
            tv->widest = 0;
            Refresh(h, tv);
        }
        return 0;
    case WM_SETREDRAW:
        tv->redraw = wParam != 0;
        tv->vKnown = tv->hKnown = false;
        DefWindowProcW(h, msg, wParam, lParam);
        if (tv->redraw) Refresh(h, tv);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
        const long long widest = tv->widest;
        PaintMessage(h, msg, wParam, [&](HDC dc, const RECT& area) { Paint(h, dc, tv, area); });
        if (Alive(h, tv) && tv->widest != widest) UpdateScroll(h, tv);
        return 0;
    }
    case WM_SETFONT:
        NewFont(h, tv, (HFONT)wParam);
        return 0;
    case WM_GETFONT:
        return (LRESULT)tv->font;
    case WM_ENABLE:
        if (tv->redraw) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        tv->focused = msg == WM_SETFOCUS;
        if (tv->redraw) InvalidateRect(h, nullptr, TRUE);
        Notify(h, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
        LeftPress(h, tv, pt, false);
        return 0;
    case WM_LBUTTONDBLCLK:
        LeftPress(h, tv, pt, true);
        return 0;
    case WM_MOUSEMOVE:
        if (tv->down && tv->downItem && !(Style(h) & TVS_DISABLEDRAGDROP) &&
            (std::abs(pt.x - tv->downAt.x) >= GetSystemMetrics(SM_CXDRAG) ||
             std::abs(pt.y - tv->downAt.y) >= GetSystemMetrics(SM_CYDRAG))) {
            const uint32_t s = LiveSlot(tv, tv->downItem);
            tv->down = false;
            if (GetCapture() == h) ReleaseCapture();
            if (s && Alive(h, tv)) BeginDrag(h, tv, s, tv->downAt, TVN_BEGINDRAGW);
        }
        return 0;
    case WM_LBUTTONUP:
        if (tv->down) {
            tv->down = false;
            if (GetCapture() == h) ReleaseCapture();
            if (Alive(h, tv)) Notify(h, NM_CLICK);
        }
        return 0;
    case WM_CAPTURECHANGED:
        if ((HWND)lParam != h) tv->down = false;
        return 0;
    case WM_RBUTTONDOWN:
        RightPress(h, tv, pt);
        return 0;
    case WM_RBUTTONUP:
        return 0;
    case WM_KEYDOWN:
        KeyDown(h, tv, wParam);
        return 0;
    case WM_CHAR:
        return 0;
    case WM_VSCROLL:
        if (!lParam) VerticalScroll(h, tv, LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_HSCROLL:
        if (!lParam) HorizontalScroll(h, tv, LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        Wheel(h, tv, (short)HIWORD(wParam));
        return 0;
    case TVM_INSERTITEMW: {
        const auto* in = (const TVINSERTSTRUCTW*)lParam;
        return in ? (LRESULT)Insert(h, tv, *in) : 0;
    }
    case TVM_DELETEITEM: {
        const HTREEITEM item = (HTREEITEM)lParam;
        if (item == TVI_ROOT || !item) return DeleteItem(h, tv, 0);
        const uint32_t s = LiveSlot(tv, item);
        return s ? DeleteItem(h, tv, s) : FALSE;
    }
    case TVM_EXPAND: {
        const uint32_t s = LiveSlot(tv, (HTREEITEM)lParam);
        return s ? Expand(h, tv, s, (UINT)wParam) : FALSE;
    }
    case TVM_GETNEXTITEM: {
        const HTREEITEM item = (HTREEITEM)lParam;
        const bool root = item == TVI_ROOT || !item;
        const uint32_t s = root ? 0 : SlotOf(tv, item);
        if (!root && !s) return 0;
        return (LRESULT)HandleOf(tv, NextOf(tv, s, root, (UINT)wParam));
    }
    case TVM_SELECTITEM: {
        const HTREEITEM item = (HTREEITEM)lParam;
        const uint32_t s = LiveSlot(tv, item);
        if (item && !s) return FALSE;
        switch (wParam & 0xFF) {
        case TVGN_CARET:
            return SelectCaret(h, tv, s, TVC_UNKNOWN);
        case TVGN_DROPHILITE:
            SetDrop(h, tv, s);
            return TRUE;
        case TVGN_FIRSTVISIBLE:
            if (!s || !ShowItem(h, tv, s, nullptr) || LiveSlot(tv, item) != s) return FALSE;
            if (!(Style(h) & TVS_NOSCROLL)) {
                Number(tv);
                ScrollRowsTo(h, tv, tv->nodes[s].row);
            }
            return Alive(h, tv);
        default:
            return FALSE;
        }
    }
    case TVM_ENSUREVISIBLE: {
        const uint32_t s = LiveSlot(tv, (HTREEITEM)lParam);
        return s ? EnsureVisible(h, tv, s) : FALSE;
    }
    case TVM_GETITEMRECT: {
        auto* r = (RECT*)lParam;
        if (!r) return FALSE;
        HTREEITEM item = nullptr;
        std::memcpy(&item, r, sizeof item);
        const uint32_t s = SlotOf(tv, item);
        return s ? ItemRect(h, tv, s, wParam != 0, r) : FALSE;
    }
    case TVM_HITTEST: {
        auto* info = (TVHITTESTINFO*)lParam;
        if (!info) return 0;
        const Hit hit = HitTest(h, tv, info->pt);
        if (!Alive(h, tv)) return 0;
        info->flags = hit.flags;
        info->hItem = HandleOf(tv, hit.item);
        return (LRESULT)info->hItem;
    }
    case TVM_GETITEMW: {
        auto* out = (TVITEMW*)lParam;
        return out ? GetItem(h, tv, *out) : FALSE;
    }
    case TVM_SETITEMW: {
        const auto* in = (const TVITEMW*)lParam;
        return in ? SetItem(h, tv, *in) : FALSE;
    }
    case TVM_GETITEMSTATE: {
        const uint32_t s = SlotOf(tv, (HTREEITEM)wParam);
        return s ? (LRESULT)(tv->nodes[s].state & (UINT)lParam) : 0;
    }
    case TVM_GETCOUNT:
        return (LRESULT)tv->count;
    case TVM_GETVISIBLECOUNT:
        return PageRows(h, tv);
    case TVM_GETIMAGELIST:
        return wParam == TVSIL_NORMAL  ? (LRESULT)tv->normal
               : wParam == TVSIL_STATE ? (LRESULT)tv->state
                                       : 0;
    case TVM_SETIMAGELIST: {
        HIMAGELIST* slot = wParam == TVSIL_NORMAL  ? &tv->normal
                           : wParam == TVSIL_STATE ? &tv->state
                                                   : nullptr;
        if (!slot) return 0;
        const HIMAGELIST old = *slot;
        *slot = (HIMAGELIST)lParam;
        tv->widest = 0;
        Refresh(h, tv);
        return (LRESULT)old;
    }
    case TVM_GETINDENT:
        return tv->indent;
    case TVM_SETINDENT:
        tv->indent = std::clamp((int)(INT_PTR)wParam, 0, kMostIndent);
        tv->widest = 0;
        Refresh(h, tv);
        return TRUE;
    case TVM_GETITEMHEIGHT:
        return RowHeight(h, tv);
    case TVM_SETITEMHEIGHT: {
        const int old = RowHeight(h, tv);
        const int ask = (int)(short)LOWORD(wParam);
        tv->height = ask == -1 ? 0 : MakeEven(h, std::clamp(ask, 1, kMostHeight));
        Refresh(h, tv);
        return old;
    }
    case TVM_GETBKCOLOR:
        return (LRESULT)tv->bk;
    case TVM_SETBKCOLOR: {
        const COLORREF old = tv->bk;
        tv->bk = (COLORREF)lParam;
        if (tv->redraw) InvalidateRect(h, nullptr, TRUE);
        return (LRESULT)old;
    }
    case TVM_GETTEXTCOLOR:
        return (LRESULT)tv->text;
    case TVM_SETTEXTCOLOR: {
        const COLORREF old = tv->text;
        tv->text = (COLORREF)lParam;
        if (tv->redraw) InvalidateRect(h, nullptr, TRUE);
        return (LRESULT)old;
    }
    case TVM_GETLINECOLOR:
        return (LRESULT)tv->lines;
    case TVM_SETLINECOLOR: {
        const COLORREF old = tv->lines;
        tv->lines = (COLORREF)lParam;
        if (tv->redraw) InvalidateRect(h, nullptr, TRUE);
        return (LRESULT)old;
    }
    default:
        return DefWindowProcW(h, msg, wParam, lParam);
    }
}

} // namespace

WNDPROC TreeViewProcedure() {
    return TreeViewProc;
}

} // namespace xeport::controls
