// The list box, and the drop-down list of a combo box ("ComboLBox").
//
// Items are kept in runs of at most a few hundred, so that inserting into a long
// sorted list moves a run, not the list. A sorted list (LBS_SORT) places a new
// string after the equal ones, comparing without regard to case in the run-time
// locale (xeport::CrtCollateNoCase), or by WM_COMPAREITEM for owner-drawn items
// without strings.
//
// Selection: a single-selection list has one current item (or none); LBS_MULTIPLESEL
// toggles an item per click or Space; LBS_EXTENDEDSEL selects one item per click,
// the range from the anchor with Shift, toggles with Ctrl. The caret item has the
// focus rectangle. LBN_SELCHANGE is sent only for what the user does (clicks, drags,
// keys); LB_SETCURSEL, LB_SETSEL and the like send nothing.
//
// Geometry (open on Windows; the tests draw the same): item i's rectangle spans the
// client width (or the horizontal extent, when wider) from y = (i - top index) ×
// the item height, moved left by the horizontal scroll position. The item height
// is the font's line height unless an owner-drawn list's WM_MEASUREITEM or
// LB_SETITEMHEIGHT gave another. Without LBS_NOINTEGRALHEIGHT the window is made
// as tall as the whole items that fit. Painting fills the client area below the
// items with the WM_CTLCOLORLISTBOX brush; an item is filled with the brush, or
// COLOR_HIGHLIGHT when selected (an owner-drawn one by its owner); the
// text is drawn by DrawTextW 2 pixels in from the item's left, one line, centred
// vertically (tabs expanded with LBS_USETABSTOPS), in the device context's text
// colour or COLOR_HIGHLIGHTTEXT; the caret item of a focused list gets
// DrawFocusRect on its rectangle. LB_ITEMFROMPOINT answers the nearest item, the
// high word 1 when the point lies on no item (below the items, or outside). The
// horizontal extent is kept below 32768.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <xeport/crtlocale.h>
#include <xeport/listctl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>

#include "port/controls/ctlcommon.h"
#include "port/controls/listbox.h"

namespace xeport::controls {

namespace {

// One item: its data, its selection and its text, in one block.
struct Item {
    ULONG_PTR data = 0;
    int length = 0;
    bool selected = false;
    const WCHAR* text() const { return reinterpret_cast<const WCHAR*>(this + 1); }

    static Item* Make(const WCHAR* s, size_t n, ULONG_PTR data) {
        void* block = ::operator new(sizeof(Item) + (n + 1) * sizeof(WCHAR));
        Item* it = new (block) Item;
        it->data = data;
        it->length = (int)n;
        auto* t = reinterpret_cast<WCHAR*>(it + 1);
        if (n) std::memcpy(t, s, n * sizeof(WCHAR));
        t[n] = 0;
        return it;
    }
    static void Free(Item* it) {
        it->~Item();
        ::operator delete(it);
    }
};

// The first four code units of a text, ASCII letters folded to lower case, as one
// number that orders as the texts do in the "C" locale (a shorter text is padded
// with zeros, which sort first as its end does).
uint64_t FoldedKey(const WCHAR* t) {
    uint64_t k = 0;
    for (int i = 0; i < 4; ++i) {
        WCHAR c = *t;
        if (c) ++t;
        if (c >= u'A' && c <= u'Z') c = (WCHAR)(c + 32);
        k = (k << 16) | c;
    }
    return k;
}

// An item of a run: its key beside it, so that a search reads the item only when
// the keys are equal.
struct Entry {
    uint64_t key;
    Item* item;
};

// The items in runs of at most 2 × kRun entries, so that an insertion moves a few
// kilobytes whatever the list's length.
class ItemList {
public:
    ItemList() = default;
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;
    ~ItemList() { clear(); }

    int size() const { return m_count; }
    Item& at(int i) {
        size_t c, k;
        Locate(i, c, k);
        return *m_runs[c][k].item;
    }
    void insert(int i, Item* item) {
        if (m_runs.empty()) {
            m_runs.emplace_back();
            m_starts.push_back(0);
        }
        size_t c, k;
        if (i >= m_count) {
            c = m_runs.size() - 1;
            k = m_runs[c].size();
        } else {
            Locate(i, c, k);
        }
        auto& run = m_runs[c];
        run.insert(run.begin() + (std::ptrdiff_t)k, Entry{FoldedKey(item->text()), item});
        ++m_count;
        for (size_t j = c + 1; j < m_starts.size(); ++j) ++m_starts[j];
        if (run.size() > 2 * kRun) {
            std::vector<Entry> tail(run.begin() + kRun, run.end());
            run.resize(kRun);
            m_runs.insert(m_runs.begin() + (std::ptrdiff_t)c + 1, std::move(tail));
            m_starts.insert(m_starts.begin() + (std::ptrdiff_t)c + 1, m_starts[c] + (int)kRun);
        }
    }
    // Takes the item out (the caller frees it).
    Item* take(int i) {
        size_t c, k;
        Locate(i, c, k);
        auto& run = m_runs[c];
        Item* it = run[k].item;
        run.erase(run.begin() + (std::ptrdiff_t)k);
        --m_count;
        for (size_t j = c + 1; j < m_starts.size(); ++j) --m_starts[j];
        if (run.empty()) {
            m_runs.erase(m_runs.begin() + (std::ptrdiff_t)c);
            m_starts.erase(m_starts.begin() + (std::ptrdiff_t)c);
        }
        return it;
    }
    void clear() {
        for (auto& run : m_runs)
            for (Entry& e : run) Item::Free(e.item);
        m_runs.clear();
        m_starts.clear();
        m_count = 0;
    }
    void reserve(int items) {
        if (m_runs.empty() && items > 0) {
            m_runs.emplace_back();
            m_starts.push_back(0);
            m_runs[0].reserve((size_t)std::min(items, (int)(2 * kRun + 1)));
        }
    }
    template <class F> void each(F f) {
        int i = 0;
        for (auto& run : m_runs)
            for (Entry& e : run) f(i++, *e.item);
    }
    // The first place whose entry goes after the new one (goesBefore(entry) true
    // when the new item goes before it): after the equal ones.
    template <class Less> int upperBound(Less goesBefore) {
        // Storage reserved before the first item leaves one empty run.
        if (m_count == 0) return 0;
        size_t lo = 0, hi = m_runs.size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (goesBefore(m_runs[mid].front()))
                hi = mid;
            else
                lo = mid + 1;
        }
        if (lo == 0) return 0;
        const auto& run = m_runs[lo - 1];
        size_t a = 0, b = run.size();
        while (a < b) {
            const size_t mid = (a + b) / 2;
            if (goesBefore(run[mid]))
                b = mid;
            else
                a = mid + 1;
        }
        return m_starts[lo - 1] + (int)a;
    }

private:
    static constexpr size_t kRun = 128;
    void Locate(int i, size_t& c, size_t& k) const {
        const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), i);
        c = (size_t)(it - m_starts.begin()) - 1;
        k = (size_t)(i - m_starts[c]);
    }
    std::vector<std::vector<Entry>> m_runs;
    std::vector<int> m_starts; // index of each run's first item
    int m_count = 0;
};

// Two item texts in the list's order: without regard to case in the run-time
// locale. The "C" locale's order (code units, ASCII letters folded to lower case)
// is compared here directly, as the run-time compares it, since a sorted insertion
// compares as often as the list is long in bits.
int CompareTexts(const WCHAR* a, const WCHAR* b, bool cLocale) {
    if (!cLocale) return xeport::CrtCollateNoCase(a, -1, b, -1);
    for (;; ++a, ++b) {
        WCHAR x = *a, y = *b;
        if (x >= u'A' && x <= u'Z') x = (WCHAR)(x + 32);
        if (y >= u'A' && y <= u'Z') y = (WCHAR)(y + 32);
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
}

// Scroll ranges and item rectangles stay within 16 bits, as the scroll bars' own.
const int kMostExtent = 0x7FFF;

struct List {
    ItemList items;
    HFONT font = nullptr;
    int cur = -1;    // single selection
    int caret = 0;   // the item with the focus rectangle
    int anchor = -1; // where Shift ranges start
    int top = 0;
    int itemHeight = 16;
    bool heightSet = false; // by WM_MEASUREITEM or LB_SETITEMHEIGHT
    int extent = 0;         // horizontal extent
    int xOffset = 0;
    int columnWidth = 0;
    std::vector<int> tabStops;
    LCID locale = 0;
    bool focus = false;
    bool tracking = false; // the left button drags the selection
    int wheelRest = 0;
    HWND combo = nullptr; // the combo box this is the drop-down list of
    bool sizing = false;
    DWORD bars = 0;  // WS_HSCROLL and WS_VSCROLL as made: a bar not needed hides, not goes
    DWORD style = 0; // the style as last set (WM_STYLECHANGED), the bars added
    RECT client{};   // as of the last WM_SIZE
};

thread_local HWND t_comboCreating = nullptr;

// The style, with the scroll bars the list was made with; kept from its changes, so
// that each message does not ask the window manager again.
DWORD StyleOf(const List* l) {
    return l->style | l->bars;
}

bool OwnerDrawn(DWORD s) {
    return (s & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}

bool HasStrings(DWORD s) {
    return !OwnerDrawn(s) || (s & LBS_HASSTRINGS);
}

bool Multiple(DWORD s) {
    return (s & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

bool Notifies(HWND, const List* l) {
    return l->combo || (StyleOf(l) & LBS_NOTIFY);
}

bool Alive(HWND h, const List* l) {
    return IsWindow(h) && StateOf<List>(h) == l;
}

void Notify(HWND h, List* l, WORD code) {
    if (!Notifies(h, l)) return;
    if (l->combo) {
        // The combo box hears of its list's events by itself.
        SendMessageW(l->combo, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), (LPARAM)h);
        return;
    }
    NotifyCommand(h, code);
}

int FullyVisible(HWND, const List* l) {
    return std::max(1, (int)(l->client.bottom - l->client.top) / l->itemHeight);
}

int MaxTop(HWND h, const List* l) {
    return std::max(0, l->items.size() - FullyVisible(h, l));
}

void UpdateScrollBars(HWND h, List* l) {
    const DWORD s = StyleOf(l);
    const UINT keep = (s & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0;
    if (s & WS_VSCROLL) {
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | keep, 0, 0, 0, 0, 0};
        si.nMax = std::max(0, l->items.size() - 1);
        si.nPage = (UINT)FullyVisible(h, l);
        si.nPos = l->top;
        SetScrollInfo(h, SB_VERT, &si, TRUE);
    }
    if (s & WS_HSCROLL) {
        const RECT& c = l->client;
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | keep, 0, 0, 0, 0, 0};
        si.nMax = std::max(0, l->extent - 1);
        si.nPage = (UINT)std::max(0, (int)c.right);
        si.nPos = l->xOffset;
        SetScrollInfo(h, SB_HORZ, &si, TRUE);
    }
}

// After a change from item from on (0: all of it): the scroll bars follow and what
// shows of it is painted again.
void Redraw(HWND h, List* l, int from = 0) {
    const int top = std::clamp(l->top, 0, MaxTop(h, l));
    if (top != l->top) from = 0;
    l->top = top;
    UpdateScrollBars(h, l);
    if (from <= l->top) {
        InvalidateRect(h, nullptr, TRUE);
    } else if (from <= l->top + FullyVisible(h, l)) {
        RECT r = l->client;
        r.top = (from - l->top) * l->itemHeight;
        InvalidateRect(h, &r, TRUE);
    }
}

// The items paint themselves: only the client area below them is filled.
void FillBelowItems(const List* l, HDC dc, HBRUSH brush) {
    RECT below = l->client;
    const long long top = (long long)(l->items.size() - l->top) * l->itemHeight;
    if (top > below.top) below.top = top > below.bottom ? below.bottom : (LONG)top;
    if (below.top < below.bottom) FillRect(dc, &below, brush);
}

HBRUSH Colours(HWND h, const List* l, HDC dc) {
    return ControlColorFrom(l->combo ? l->combo : NotifyTarget(h), h, dc, WM_CTLCOLORLISTBOX);
}

RECT ItemRect(HWND, const List* l, int i) {
    const RECT& c = l->client;
    const int width = std::max((int)c.right, l->extent);
    RECT r{-l->xOffset, (i - l->top) * l->itemHeight, width - l->xOffset,
           (i - l->top + 1) * l->itemHeight};
    return r;
}

void ShowItem(HWND h, List* l, int i) {
    if (i < 0 || i >= l->items.size()) return;
    const int visible = FullyVisible(h, l);
    if (i < l->top) l->top = i;
    if (i >= l->top + visible) l->top = i - visible + 1;
}

bool IsSelected(HWND, List* l, int i) {
    if (i < 0 || i >= l->items.size()) return false;
    return Multiple(StyleOf(l)) ? l->items.at(i).selected : l->cur == i;
}

// Who draws, measures, compares and forgets owner-drawn items: the parent of the
// list, or of its combo box, which the items are told to be of.
struct Owner {
    HWND target;
    UINT type;
    UINT id;
    HWND item;
};

Owner OwnerOf(HWND h, const List* l) {
    if (l->combo)
        return Owner{GetParent(l->combo), ODT_COMBOBOX, (UINT)GetDlgCtrlID(l->combo), l->combo};
    return Owner{NotifyTarget(h), ODT_LISTBOX, (UINT)GetDlgCtrlID(h), h};
}

int CompareOwner(HWND h, List* l, ULONG_PTR a, int ia, ULONG_PTR b, int ib) {
    const Owner o = OwnerOf(h, l);
    COMPAREITEMSTRUCT ci{};
    ci.CtlType = o.type;
    ci.CtlID = o.id;
    ci.hwndItem = o.item;
    ci.itemID1 = (UINT)ia;
    ci.itemData1 = a;
    ci.itemID2 = (UINT)ib;
    ci.itemData2 = b;
    ci.dwLocaleId = l->locale;
    return o.target ? (int)SendMessageW(o.target, WM_COMPAREITEM, ci.CtlID, (LPARAM)&ci) : 0;
}

// Inserts at i (-1: the end); answers the index or LB_ERR.
LRESULT Insert(HWND h, List* l, int i, LPARAM lParam, bool sorted) {
    const DWORD s = StyleOf(l);
    const WCHAR* text = HasStrings(s) && lParam ? (LPCWSTR)lParam : u"";
    const ULONG_PTR data = HasStrings(s) ? 0 : (ULONG_PTR)lParam;
    const int n = l->items.size();
    if (sorted && (s & LBS_SORT)) {
        if (HasStrings(s)) {
            const bool c = xeport::CrtIsCLocale();
            const uint64_t key = FoldedKey(text);
            i = l->items.upperBound([text, key, c](const Entry& other) {
                if (c && key != other.key) return key < other.key;
                return CompareTexts(text, other.item->text(), c) < 0;
            });
        } else {
            i = l->items.upperBound([&](const Entry& other) {
                return CompareOwner(h, l, data, -1, other.item->data, 0) < 0;
            });
        }
    } else if (i == -1) {
        i = n;
    } else if (i < 0 || i > n) {
        return LB_ERR;
    }
    l->items.insert(i, Item::Make(text, std::char_traits<WCHAR>::length(text), data));
    if (l->cur >= i) ++l->cur;
    if (l->caret >= i && n > 0) ++l->caret;
    if (l->anchor >= i) ++l->anchor;
    Redraw(h, l, i);
    return i;
}

void DeleteNotice(HWND h, List* l, int i, ULONG_PTR data) {
    if (!OwnerDrawn(StyleOf(l))) return;
    const Owner o = OwnerOf(h, l);
    DELETEITEMSTRUCT di{};
    di.CtlType = o.type;
    di.CtlID = o.id;
    di.itemID = (UINT)i;
    di.hwndItem = o.item;
    di.itemData = data;
    if (o.target) SendMessageW(o.target, WM_DELETEITEM, di.CtlID, (LPARAM)&di);
}

LRESULT Delete(HWND h, List* l, int i) {
    if (i < 0 || i >= l->items.size()) return LB_ERR;
    Item* gone = l->items.take(i);
    const ULONG_PTR data = gone->data;
    Item::Free(gone);
    if (l->cur == i)
        l->cur = -1;
    else if (l->cur > i)
        --l->cur;
    if (l->caret > i || (l->caret == i && l->caret >= l->items.size())) --l->caret;
    if (l->caret < 0) l->caret = 0;
    if (l->anchor > i) --l->anchor;
    if (l->anchor >= l->items.size()) l->anchor = -1;
    DeleteNotice(h, l, i, data);
    if (!Alive(h, l)) return 0;
    Redraw(h, l, i);
    return l->items.size();
}

void Reset(HWND h, List* l) {
    std::vector<ULONG_PTR> datas;
    if (OwnerDrawn(StyleOf(l))) l->items.each([&](int, Item& it) { datas.push_back(it.data); });
    l->items.clear();
    l->cur = -1;
    l->caret = 0;
    l->anchor = -1;
    l->top = 0;
    for (size_t i = 0; i < datas.size(); ++i) {
        DeleteNotice(h, l, (int)i, datas[i]);
        if (!Alive(h, l)) return;
    }
    Redraw(h, l);
}

// Sets the selection of the items from a to b (either order) and answers whether
// anything changed.
bool SelectRange(List* l, int a, int b, bool on) {
    if (a > b) std::swap(a, b);
    a = std::max(a, 0);
    b = std::min(b, l->items.size() - 1);
    bool changed = false;
    for (int i = a; i <= b; ++i) {
        Item& it = l->items.at(i);
        if (it.selected != on) {
            it.selected = on;
            changed = true;
        }
    }
    return changed;
}

bool SelectOnly(List* l, int i) {
    bool changed = false;
    l->items.each([&](int k, Item& it) {
        const bool on = k == i;
        if (it.selected != on) {
            it.selected = on;
            changed = true;
        }
    });
    return changed;
}

// What a click or a key does to the selection at item i; answers whether it
// changed. toggle: Ctrl or Space; range: Shift.
bool Choose(HWND h, List* l, int i, bool toggle, bool range, bool moveOnly) {
    const DWORD s = StyleOf(l);
    if (i < 0 || i >= l->items.size() || (s & LBS_NOSEL)) return false;
    bool changed = false;
    if (!Multiple(s)) {
        changed = l->cur != i;
        l->cur = i;
    } else if (s & LBS_EXTENDEDSEL) {
        if (moveOnly) {
        } else if (range) {
            if (l->anchor < 0) l->anchor = l->caret;
            if (!toggle) changed = SelectOnly(l, -1);
            changed = SelectRange(l, l->anchor, i, true) || changed;
        } else if (toggle) {
            Item& it = l->items.at(i);
            it.selected = !it.selected;
            changed = true;
            l->anchor = i;
        } else {
            changed = SelectOnly(l, i);
            l->anchor = i;
        }
    } else if (toggle) { // LBS_MULTIPLESEL
        Item& it = l->items.at(i);
        it.selected = !it.selected;
        changed = true;
        l->anchor = i;
    }
    l->caret = i;
    ShowItem(h, l, i);
    Redraw(h, l);
    return changed;
}

int ItemAt(HWND h, List* l, POINT pt, bool* outside) {
    RECT c;
    GetClientRect(h, &c);
    const int n = l->items.size();
    int i = l->top + (pt.y >= 0 ? pt.y / l->itemHeight : -1 - (-pt.y - 1) / l->itemHeight);
    const bool in = PtInRect(&c, pt) && i >= l->top && i < n;
    if (outside) *outside = !in;
    if (n == 0) return 0;
    return std::clamp(i, 0, n - 1);
}

void DrawItem(HWND h, HDC dc, List* l, int i, HBRUSH brush, UINT action) {
    const DWORD s = StyleOf(l);
    Item& it = l->items.at(i);
    const RECT r = ItemRect(h, l, i);
    const bool selected = IsSelected(h, l, i);
    const bool hasFocus = l->focus && i == l->caret;
    if (OwnerDrawn(s)) {
        const Owner o = OwnerOf(h, l);
        DRAWITEMSTRUCT di{};
        di.CtlType = o.type;
        di.CtlID = o.id;
        di.itemID = (UINT)i;
        di.itemAction = action;
        if (selected) di.itemState |= ODS_SELECTED;
        if (hasFocus) di.itemState |= ODS_FOCUS;
        if (!IsWindowEnabled(h)) di.itemState |= ODS_DISABLED;
        di.hwndItem = o.item;
        di.hDC = dc;
        di.rcItem = r;
        di.itemData = it.data;
        if (o.target) SendMessageW(o.target, WM_DRAWITEM, di.CtlID, (LPARAM)&di);
        return;
    }
    const COLORREF text = GetTextColor(dc);
    FillRect(dc, &r, selected ? GetSysColorBrush(COLOR_HIGHLIGHT) : brush);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, !IsWindowEnabled(h) ? GetSysColor(COLOR_GRAYTEXT)
                     : selected          ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                         : text);
    RECT t = r;
    t.left += 2;
    UINT format = DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP;
    if (s & LBS_USETABSTOPS) format |= DT_EXPANDTABS;
    DrawTextW(dc, it.text(), it.length, &t, format);
    SetTextColor(dc, text);
    if (hasFocus) {
        RECT f = r;
        DrawFocusRect(dc, &f);
    }
}

void Paint(HWND h, HDC dc, List* l, const RECT& area) {
    RECT c;
    GetClientRect(h, &c);
    FontIn font(dc, l->font);
    HBRUSH brush = Colours(h, l, dc);
    if (!Alive(h, l)) return;
    FillBelowItems(l, dc, brush);
    const int n = l->items.size();
    for (int i = l->top; i < n; ++i) {
        const RECT r = ItemRect(h, l, i);
        if (r.top >= c.bottom) break;
        RECT x;
        if (!IntersectRect(&x, &r, &area)) continue;
        DrawItem(h, dc, l, i, brush, ODA_DRAWENTIRE);
        if (!Alive(h, l)) return;
    }
    // An empty owner-drawn list still shows where the focus is.
    if (n == 0 && l->focus && OwnerDrawn(StyleOf(l))) {
        RECT f{0, 0, c.right, l->itemHeight};
        DrawFocusRect(dc, &f);
    }
}

int MeasureOwner(HWND h, List* l, int item) {
    const Owner o = OwnerOf(h, l);
    MEASUREITEMSTRUCT mi{};
    mi.CtlType = o.type;
    mi.CtlID = o.id;
    mi.itemID = (UINT)item;
    mi.itemHeight = (UINT)l->itemHeight;
    if (o.target) SendMessageW(o.target, WM_MEASUREITEM, mi.CtlID, (LPARAM)&mi);
    return mi.itemHeight > 0 && mi.itemHeight < 256 ? (int)mi.itemHeight : l->itemHeight;
}

void FontMetrics(HWND h, List* l) {
    if (l->heightSet) return;
    HDC dc = GetDC(h);
    {
        FontIn font(dc, l->font);
        l->itemHeight = LineHeight(dc);
    }
    ReleaseDC(h, dc);
}

// Without LBS_NOINTEGRALHEIGHT the list shows whole items only.
void FitHeight(HWND h, List* l) {
    if ((StyleOf(l) & LBS_NOINTEGRALHEIGHT) || l->sizing || l->combo) return;
    RECT c, w;
    GetClientRect(h, &c);
    const int rest = (int)c.bottom % l->itemHeight;
    if (c.bottom <= l->itemHeight || rest == 0) return;
    GetWindowRect(h, &w);
    l->sizing = true;
    SetWindowPos(h, nullptr, 0, 0, w.right - w.left, w.bottom - w.top - rest,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    l->sizing = false;
}

int Find(List* l, DWORD s, int start, LPCWSTR text, ULONG_PTR data, bool exact) {
    const int n = l->items.size();
    if (n == 0) return LB_ERR;
    if (start < -1 || start >= n) start = -1;
    const std::u16string want = text && HasStrings(s) ? text : u"";
    for (int k = 1; k <= n; ++k) {
        const int i = (start + k) % n;
        const Item& it = l->items.at(i);
        if (!HasStrings(s)) {
            if (it.data == data) return i;
            continue;
        }
        if (exact) {
            if (xeport::CrtCollateNoCase(it.text(), -1, want.c_str(), -1) == 0) return i;
        } else if ((size_t)it.length >= want.size() &&
                   xeport::CrtCollateNoCase(it.text(), (int)want.size(), want.c_str(),
                                            (int)want.size()) == 0) {
            return i;
        }
    }
    return LB_ERR;
}

void KeyDown(HWND h, List* l, WPARAM vk) {
    const DWORD s = StyleOf(l);
    if ((s & LBS_WANTKEYBOARDINPUT) && !l->combo) {
        const LRESULT r = SendMessageW(NotifyTarget(h), WM_VKEYTOITEM,
                                       MAKEWPARAM((WORD)vk, (WORD)l->caret), (LPARAM)h);
        if (!Alive(h, l) || r == -2) return;
        if (r >= 0) {
            if (Choose(h, l, (int)r, false, false, false)) Notify(h, l, LBN_SELCHANGE);
            return;
        }
    }
    const int n = l->items.size();
    if (n == 0) return;
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    const int page = std::max(1, FullyVisible(h, l) - 1);
    const int from = Multiple(s) ? l->caret : (l->cur < 0 ? -1 : l->cur);
    int to;
    switch (vk) {
    case VK_UP:
    case VK_LEFT:
        to = from - 1;
        break;
    case VK_DOWN:
    case VK_RIGHT:
        to = from + 1;
        break;
    case VK_PRIOR:
        to = from - page;
        break;
    case VK_NEXT:
        to = from + page;
        break;
    case VK_HOME:
        to = 0;
        break;
    case VK_END:
        to = n - 1;
        break;
    case VK_SPACE:
        if (!Multiple(s)) return;
        if (Choose(h, l, l->caret, true, shift && (s & LBS_EXTENDEDSEL), false))
            Notify(h, l, LBN_SELCHANGE);
        return;
    default:
        return;
    }
    to = std::clamp(to, 0, n - 1);
    const bool multiple = (s & LBS_MULTIPLESEL) != 0;
    const bool moveOnly = multiple || ((s & LBS_EXTENDEDSEL) && ctrl && !shift);
    if (Choose(h, l, to, false, shift && (s & LBS_EXTENDEDSEL), moveOnly))
        Notify(h, l, LBN_SELCHANGE);
}

void CharKey(HWND h, List* l, WCHAR ch) {
    const DWORD s = StyleOf(l);
    if (!HasStrings(s)) {
        if (l->combo) return;
        const LRESULT r =
            SendMessageW(NotifyTarget(h), WM_CHARTOITEM, MAKEWPARAM(ch, (WORD)l->caret), (LPARAM)h);
        if (!Alive(h, l) || r < 0) return;
        if (Choose(h, l, (int)r, false, false, false)) Notify(h, l, LBN_SELCHANGE);
        return;
    }
    if (ch < 0x20) return;
    const WCHAR one[2] = {ch, 0};
    const int start = Multiple(s) ? l->caret : l->cur;
    const int i = Find(l, s, start, one, 0, false);
    if (i != LB_ERR && Choose(h, l, i, false, false, false)) Notify(h, l, LBN_SELCHANGE);
}

void Press(HWND h, List* l, UINT msg, WPARAM wParam, LPARAM lParam) {
    const DWORD s = StyleOf(l);
    if (!l->combo && GetFocus() != h) {
        SetFocus(h);
        if (!Alive(h, l)) return;
    }
    bool outside = false;
    const int i = ItemAt(h, l, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &outside);
    if (!outside) {
        const bool ctrl = (wParam & MK_CONTROL) != 0, shift = (wParam & MK_SHIFT) != 0;
        const bool toggle = (s & LBS_MULTIPLESEL) || ((s & LBS_EXTENDEDSEL) && ctrl);
        if (Choose(h, l, i, toggle, shift && (s & LBS_EXTENDEDSEL), false)) {
            Notify(h, l, LBN_SELCHANGE);
            if (!Alive(h, l)) return;
        }
        if (msg == WM_LBUTTONDBLCLK) {
            Notify(h, l, LBN_DBLCLK);
            return;
        }
    }
    if (!(s & LBS_MULTIPLESEL) && !outside) {
        l->tracking = true;
        SetCapture(h);
    }
}

void Drag(HWND h, List* l, LPARAM lParam) {
    const DWORD s = StyleOf(l);
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    RECT c;
    GetClientRect(h, &c);
    // Dragging past the top or bottom scrolls one item.
    if (pt.y < 0 && l->top > 0) --l->top;
    if (pt.y >= c.bottom && l->top < MaxTop(h, l)) ++l->top;
    pt.y = std::clamp((int)pt.y, 0, std::max(0, (int)c.bottom - 1));
    const int i = ItemAt(h, l, pt, nullptr);
    if (i >= l->items.size()) return;
    if (Choose(h, l, i, false, (s & LBS_EXTENDEDSEL) != 0, false)) Notify(h, l, LBN_SELCHANGE);
}

LRESULT GetText(List* l, DWORD s, int i, LPARAM lParam) {
    if (i < 0 || i >= l->items.size()) return LB_ERR;
    const Item& it = l->items.at(i);
    if (!HasStrings(s)) {
        if (lParam) std::memcpy((void*)lParam, &it.data, sizeof it.data);
        return sizeof it.data;
    }
    if (lParam) {
        std::memcpy((void*)lParam, it.text(), ((size_t)it.length + 1) * sizeof(WCHAR));
    }
    return (LRESULT)it.length;
}

LRESULT CALLBACK ListProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    List* l = Lifecycle<List>(h, msg);
    if (!l) return DefWindowProcW(h, msg, wParam, lParam);
    const DWORD s = StyleOf(l);
    const int n = l->items.size();
    const int index = (int)(INT_PTR)wParam;
    switch (msg) {
    case WM_NCCREATE:
        l->style = (DWORD)GetWindowLongW(h, GWL_STYLE);
        l->bars = l->style & (WS_HSCROLL | WS_VSCROLL);
        l->combo = t_comboCreating;
        t_comboCreating = nullptr;
        return DefWindowProcW(h, msg, wParam, lParam);
    case WM_CREATE:
        GetClientRect(h, &l->client);
        FontMetrics(h, l);
        if (OwnerDrawn(s) && !l->combo) {
            l->itemHeight = MeasureOwner(h, l, 0);
            l->heightSet = true;
        }
        FitHeight(h, l);
        Redraw(h, l);
        return 0;
    case WM_SIZE:
        GetClientRect(h, &l->client);
        FitHeight(h, l);
        Redraw(h, l);
        return 0;
    case WM_STYLECHANGED:
        if (wParam == (WPARAM)GWL_STYLE && lParam) {
            l->style = ((const STYLESTRUCT*)lParam)->styleNew;
            l->bars |= l->style & (WS_HSCROLL | WS_VSCROLL);
        }
        Redraw(h, l);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        l->font = (HFONT)wParam;
        FontMetrics(h, l);
        FitHeight(h, l);
        Redraw(h, l);
        if (!LOWORD(lParam)) ValidateRect(h, nullptr);
        return 0;
    case WM_GETFONT:
        return (LRESULT)l->font;
    case WM_ERASEBKGND:
        FillBelowItems(l, (HDC)wParam, Colours(h, l, (HDC)wParam));
        return 1;
    case WM_PAINT: {
        PaintDC p(h, nullptr, true);
        if (p.dc()) Paint(h, p.dc(), l, p.area());
        return 0;
    }
    case WM_PRINTCLIENT:
        if (wParam) {
            PaintDC p(h, (HDC)wParam, false);
            Paint(h, p.dc(), l, p.area());
        }
        return 0;
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        l->focus = true;
        InvalidateRect(h, nullptr, TRUE);
        Notify(h, l, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        l->focus = false;
        InvalidateRect(h, nullptr, TRUE);
        Notify(h, l, LBN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN:
        KeyDown(h, l, wParam);
        return 0;
    case WM_CHAR:
        CharKey(h, l, (WCHAR)wParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        if (l->combo && IsWindowVisible(h) &&
            ComboListMouse(l->combo, h, msg, wParam,
                           POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}))
            return 0;
        if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
            Press(h, l, msg, wParam, lParam);
        } else if (msg == WM_MOUSEMOVE) {
            if (l->tracking && GetCapture() == h) Drag(h, l, lParam);
        } else if (msg == WM_LBUTTONUP && l->tracking) {
            l->tracking = false;
            if (GetCapture() == h) ReleaseCapture();
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        if ((HWND)lParam != h) l->tracking = false;
        return 0;
    case WM_MOUSEWHEEL: {
        UINT per = 3;
        SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &per, 0);
        l->wheelRest += GET_WHEEL_DELTA_WPARAM(wParam);
        const int notches = l->wheelRest / WHEEL_DELTA;
        l->wheelRest -= notches * WHEEL_DELTA;
        const int lines = per == WHEEL_PAGESCROLL ? FullyVisible(h, l) : (int)per;
        l->top = (int)std::clamp<long long>((long long)l->top - (long long)notches * lines, 0,
                                            MaxTop(h, l));
        Redraw(h, l);
        return 0;
    }
    case WM_VSCROLL: {
        const int page = FullyVisible(h, l);
        switch (LOWORD(wParam)) {
        case SB_LINEUP:
            --l->top;
            break;
        case SB_LINEDOWN:
            ++l->top;
            break;
        case SB_PAGEUP:
            l->top -= page;
            break;
        case SB_PAGEDOWN:
            l->top += page;
            break;
        case SB_TOP:
            l->top = 0;
            break;
        case SB_BOTTOM:
            l->top = MaxTop(h, l);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            l->top = (short)HIWORD(wParam);
            break;
        default:
            break;
        }
        Redraw(h, l);
        return 0;
    }
    case WM_HSCROLL: {
        RECT c;
        GetClientRect(h, &c);
        int x = l->xOffset;
        switch (LOWORD(wParam)) {
        case SB_LINELEFT:
            x -= 8;
            break;
        case SB_LINERIGHT:
            x += 8;
            break;
        case SB_PAGELEFT:
            x -= (int)c.right;
            break;
        case SB_PAGERIGHT:
            x += (int)c.right;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            x = (short)HIWORD(wParam);
            break;
        case SB_LEFT:
            x = 0;
            break;
        case SB_RIGHT:
            x = l->extent;
            break;
        default:
            break;
        }
        l->xOffset = std::clamp(x, 0, std::max(0, l->extent - (int)c.right));
        Redraw(h, l);
        return 0;
    }
    case LB_ADDSTRING:
        return Insert(h, l, -1, lParam, true);
    case LB_INSERTSTRING:
        return Insert(h, l, index, lParam, false);
    case LB_DELETESTRING:
        return Delete(h, l, index);
    case LB_RESETCONTENT:
        Reset(h, l);
        return 0;
    case LB_INITSTORAGE:
        if (index > 0) l->items.reserve(index);
        return (LRESULT)n + (LRESULT)std::max(index, 0);
    case LB_GETCOUNT:
        return n;
    case LB_SETCOUNT:
        return LB_ERR;
    case LB_GETTEXT:
        return GetText(l, s, index, lParam);
    case LB_GETTEXTLEN:
        if (index < 0 || index >= n) return LB_ERR;
        return HasStrings(s) ? (LRESULT)l->items.at(index).length : (LRESULT)sizeof(ULONG_PTR);
    case LB_GETITEMDATA:
        if (index < 0 || index >= n) return LB_ERR;
        return (LRESULT)l->items.at(index).data;
    case LB_SETITEMDATA:
        if (index < 0 || index >= n) return LB_ERR;
        l->items.at(index).data = (ULONG_PTR)lParam;
        return TRUE;
    case LB_SETCURSEL:
        if (Multiple(s)) return LB_ERR;
        if (index < 0 || index >= n) {
            l->cur = -1;
            Redraw(h, l);
            return LB_ERR;
        }
        l->cur = l->caret = index;
        ShowItem(h, l, index);
        Redraw(h, l);
        return index;
    case LB_GETCURSEL:
        if (Multiple(s)) return n ? l->caret : LB_ERR;
        return l->cur;
    case LB_SETSEL: {
        if (!Multiple(s)) return LB_ERR;
        const int i = (int)(INT_PTR)lParam;
        if (i == -1) {
            SelectRange(l, 0, n - 1, wParam != 0);
        } else {
            if (i < 0 || i >= n) return LB_ERR;
            l->items.at(i).selected = wParam != 0;
            if (wParam) l->caret = i;
        }
        Redraw(h, l);
        return 0;
    }
    case LB_GETSEL:
        if (index < 0 || index >= n) return LB_ERR;
        return IsSelected(h, l, index) ? 1 : 0;
    case LB_GETSELCOUNT: {
        if (!Multiple(s)) return LB_ERR;
        int count = 0;
        l->items.each([&](int, Item& it) { count += it.selected; });
        return count;
    }
    case LB_GETSELITEMS: {
        if (!Multiple(s)) return LB_ERR;
        auto* out = (int*)lParam;
        int count = 0;
        if (!out) return 0;
        l->items.each([&](int i, Item& it) {
            if (it.selected && count < index) out[count++] = i;
        });
        return count;
    }
    case LB_SELITEMRANGE:
        if (!Multiple(s)) return LB_ERR;
        SelectRange(l, LOWORD(lParam), HIWORD(lParam), wParam != 0);
        Redraw(h, l);
        return 0;
    case LB_SELITEMRANGEEX: {
        if (!Multiple(s)) return LB_ERR;
        const int a = index, b = (int)(INT_PTR)lParam;
        if (a <= b)
            SelectRange(l, a, b, true);
        else
            SelectRange(l, b, a, false);
        Redraw(h, l);
        return 0;
    }
    case LB_SETANCHORINDEX:
        if (index < 0 || index >= n) return LB_ERR;
        l->anchor = index;
        return 0;
    case LB_GETANCHORINDEX:
        return l->anchor < 0 ? 0 : l->anchor;
    case LB_SETCARETINDEX:
        if (index < 0 || index >= n) return LB_ERR;
        l->caret = index;
        ShowItem(h, l, index);
        Redraw(h, l);
        return 0;
    case LB_GETCARETINDEX:
        return Multiple(s) ? l->caret : (l->cur >= 0 ? l->cur : l->caret);
    case LB_GETTOPINDEX:
        return l->top;
    case LB_SETTOPINDEX:
        if (index < 0 || (index >= n && n > 0)) return LB_ERR;
        l->top = index;
        Redraw(h, l);
        return 0;
    case LB_SELECTSTRING: {
        const int i = Find(l, s, index, (LPCWSTR)lParam, (ULONG_PTR)lParam, false);
        if (i == LB_ERR) return LB_ERR;
        if (Multiple(s)) {
            l->items.at(i).selected = true;
            l->caret = i;
        } else {
            l->cur = l->caret = i;
        }
        ShowItem(h, l, i);
        Redraw(h, l);
        return i;
    }
    case LB_FINDSTRING:
        return Find(l, s, index, (LPCWSTR)lParam, (ULONG_PTR)lParam, false);
    case LB_FINDSTRINGEXACT:
        return Find(l, s, index, (LPCWSTR)lParam, (ULONG_PTR)lParam, true);
    case LB_GETITEMRECT:
        if (index < 0 || index >= std::max(n, 1) || !lParam) return LB_ERR;
        *(RECT*)lParam = ItemRect(h, l, index);
        return 1;
    case LB_SETITEMHEIGHT: {
        const UINT height = LOWORD(lParam);
        if (height == 0 || height > 255) return LB_ERR;
        l->itemHeight = (int)height;
        l->heightSet = true;
        FitHeight(h, l);
        Redraw(h, l);
        return 0;
    }
    case LB_GETITEMHEIGHT:
        if (n && (index < 0 || index >= n)) return LB_ERR;
        return l->itemHeight;
    case LB_ITEMFROMPOINT: {
        bool outside = false;
        const int i = ItemAt(h, l, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &outside);
        return MAKELRESULT((WORD)i, outside ? 1 : 0);
    }
    case LB_SETHORIZONTALEXTENT: {
        l->extent = std::clamp(index, 0, kMostExtent);
        RECT c;
        GetClientRect(h, &c);
        l->xOffset = std::clamp(l->xOffset, 0, std::max(0, l->extent - (int)c.right));
        Redraw(h, l);
        return 0;
    }
    case LB_GETHORIZONTALEXTENT:
        return l->extent;
    case LB_SETCOLUMNWIDTH:
        l->columnWidth = index;
        return 0;
    case LB_SETTABSTOPS: {
        l->tabStops.clear();
        const auto* stops = (const int*)lParam;
        for (WPARAM i = 0; stops && i < wParam && i < 1024; ++i) l->tabStops.push_back(stops[i]);
        return (s & LBS_USETABSTOPS) ? TRUE : FALSE;
    }
    case LB_SETLOCALE: {
        const LCID old = l->locale;
        l->locale = (LCID)wParam;
        return (LRESULT)old;
    }
    case LB_GETLOCALE:
        return (LRESULT)l->locale;
    case LB_GETLISTBOXINFO:
        return FullyVisible(h, l);
    case LB_DIR:
    case LB_ADDFILE:
        return LB_ERR;
    default:
        return DefWindowProcW(h, msg, wParam, lParam);
    }
}

} // namespace

WNDPROC ListBoxProcedure() {
    return ListProc;
}

void ExpectComboList(HWND combo) {
    t_comboCreating = combo;
}

} // namespace xeport::controls
