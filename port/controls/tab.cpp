// The tab control ("SysTabControl32"): a strip of buttons along one side of the
// control over a framed display area; one button is selected.
//
// Layout (Windows leaves it open; the tests measure and draw the same). Lengths run
// along the strip and depths across it from the control's edge, whichever side the
// strip is on: the top, the bottom (TCS_BOTTOM), the left (TCS_VERTICAL) or the
// right (TCS_VERTICAL | TCS_RIGHT); vertical strips run from top to bottom.
// - A button's length is its text's width (DrawTextW, DT_CALCRECT, one line, no
//   prefix) plus the horizontal padding (TCM_SETPADDING, 6) on both ends, and its
//   picture's width plus the padding when it has one of the image list; instead
//   TCM_SETITEMSIZE's width when it is not 0 with TCS_FIXEDWIDTH or
//   TCS_OWNERDRAWFIXED (TCS_FIXEDWIDTH without one: the longest button's length);
//   never below TCM_SETMINTABWIDTH (no minimum until one is set; -1 removes it).
//   Every button is t deep: TCM_SETITEMSIZE's height when it is not 0, else the
//   font's line height (or the pictures' height when greater) plus the vertical
//   padding (3) on both sides. The picture stands the padding in from the
//   button's start, centred across it, upright on vertical strips too; the text
//   has the rest.
// - Rows start 2 pixels in. TCS_MULTILINE (always so when vertical) breaks a row
//   before a button that would pass 2 pixels before the end, a button alone in a
//   row staying; with more than one row each row is stretched to that end (the
//   extra pixels shared evenly, the remainder one each to its first buttons) unless
//   TCS_RAGGEDRIGHT or TCS_FIXEDWIDTH. The row holding the selected button stands
//   next to the display area, the rows after it outwards in turn (wrapping round),
//   so R rows make a strip S = 2 + R·t deep (R at least 1).
// - The frame F is the client area less the strip's S; the display area
//   (TCM_ADJUSTRECT) is F inset by 2.
// - One row that does not fit gets an up-down control (UDS_HORZ, id 1) as a child:
//   2·SM_CXHSCROLL wide, SM_CYHSCROLL deep, at the row's end, its outer side on the
//   row's inner side less its own depth (never past the control's edge). Its
//   position p is the first button in view and its range runs from 0 to the least p
//   from which the rest fit before it; button p starts 2 pixels in, each button
//   before it ending where the next starts, the one before p at 0. Selecting a
//   button out of view scrolls it into view.
//
// Painting (client area C):
// - C is filled with COLOR_3DFACE; F gets DrawEdge(EDGE_RAISED, BF_RECT).
// - Each button B, the selected one last, is filled with COLOR_3DFACE
//   (COLOR_HIGHLIGHT when highlighted) and gets DrawEdge(B, EDGE_RAISED) on its
//   three sides away from the display area; the selected one is first grown by 2
//   at both ends, 2 outwards and 2 into the frame, which opens it to the display.
// - The text, transparent, in COLOR_BTNTEXT (COLOR_HIGHLIGHTTEXT highlighted,
//   COLOR_GRAYTEXT disabled), is drawn by DrawTextW into the button's item
//   rectangle (the ungrown one), one line, centred, no prefix; vertical strips draw
//   it by TextOutW in the font turned by 90° (left: read upwards) or 270° (right),
//   centred by its unturned extent.
// - While the control has the focus (never with TCS_FOCUSNEVER), the focus
//   rectangle is the selected button's drawn rectangle inset by 3.
// - TCS_BUTTONS: no frame, buttons 3 pixels apart along a row, each with
//   DrawEdge(BF_RECT) EDGE_RAISED, the selected one EDGE_SUNKEN and not grown;
//   TCS_FLATBUTTONS draws the selected one's edge only and, with
//   TCS_EX_FLATSEPARATORS, DrawEdge(EDGE_ETCHED, BF_LEFT) on each gap after a
//   button but the last (BF_TOP on vertical strips).
// - TCS_OWNERDRAWFIXED: the fill and edges as above; the inside (the drawn
//   rectangle inset by 2) is the parent's, through WM_DRAWITEM (ODT_TAB,
//   ODS_SELECTED, ODS_FOCUS, ODS_DISABLED; itemData the item's lParam).
// - The up-down's rectangle is left to the up-down.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <xeport/commctrl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>

#include "port/controls/classes.h"
#include "port/controls/ctlcommon.h"

namespace xeport::controls {

namespace {

const int kMargin = 2;
const int kGrow = 2;
const int kFrame = 2;
const int kButtonGap = 3;
const int kUpDownId = 1;
// Lengths and depths stay far inside int, however many rows or large sizes come.
const long long kMost = 0x3FFFFFFF;

struct TabItem {
    std::u16string text;
    int image = -1;
    DWORD state = 0;
    std::vector<unsigned char> extra; // the application's bytes, from lParam on
    int length = 0;                   // measured along the strip
    int natural = -1;                 // the text's length with padding; -1 to measure
    int row = 0;
    long long offset = 0; // from its row's start, before any scrolling
    long long along = 0;  // from the strip's start
    RECT rect{};
    RECT icon{};  // empty without a picture
    RECT label{}; // where the text is centred
};

struct Tab {
    std::vector<TabItem> items;
    int sel = -1;
    int focus = -1;
    HFONT font = nullptr;
    HFONT turned = nullptr; // the font turned for a vertical strip
    HFONT turnedFrom = nullptr;
    int turnedAngle = 0;
    HIMAGELIST images = nullptr;
    HWND tips = nullptr;
    int padX = 6;
    int padY = 3;
    int itemCx = 0;
    int itemCy = 0;
    int minWidth = 0;
    DWORD exStyle = 0;
    size_t extraBytes = sizeof(LPARAM);
    int rows = 1;
    int depth = 0; // t
    int first = 0; // the first button in view of an overflowing row
    int lastFirst = 0;
    bool overflow = false;
    HWND updown = nullptr;
    bool focused = false;
    ~Tab() {
        if (turned) DeleteObject(turned);
    }
};

enum class Side { Top, Bottom, Left, Right };

DWORD Style(HWND h) {
    return (DWORD)GetWindowLongW(h, GWL_STYLE);
}

Side SideOf(DWORD s) {
    if (s & TCS_VERTICAL) return (s & TCS_RIGHT) ? Side::Right : Side::Left;
    return (s & TCS_BOTTOM) ? Side::Bottom : Side::Top;
}

bool Vertical(Side side) {
    return side == Side::Left || side == Side::Right;
}

int Clamp(long long v) {
    return (int)std::clamp(v, -kMost, kMost);
}

bool Alive(HWND h, const Tab* t) {
    return IsWindow(h) && StateOf<Tab>(h) == t;
}

// A rectangle given by its extent along the strip (a0..a1) and across it from the
// control's edge (d0..d1), in client coordinates.
RECT Place(Side side, const RECT& client, long long a0, long long a1, long long d0, long long d1) {
    const long long w = client.right, hgt = client.bottom;
    switch (side) {
    case Side::Top:
        return RECT{Clamp(a0), Clamp(d0), Clamp(a1), Clamp(d1)};
    case Side::Bottom:
        return RECT{Clamp(a0), Clamp(hgt - d1), Clamp(a1), Clamp(hgt - d0)};
    case Side::Left:
        return RECT{Clamp(d0), Clamp(a0), Clamp(d1), Clamp(a1)};
    case Side::Right:
    default:
        return RECT{Clamp(w - d1), Clamp(a0), Clamp(w - d0), Clamp(a1)};
    }
}

long long StripDepth(const Tab* t) {
    return kMargin + (long long)std::max(t->rows, 1) * t->depth;
}

RECT Frame(HWND h, const Tab* t) {
    RECT c;
    GetClientRect(h, &c);
    const long long s = StripDepth(t);
    RECT f = c;
    switch (SideOf(Style(h))) {
    case Side::Top:
        f.top = Clamp(s);
        break;
    case Side::Bottom:
        f.bottom = Clamp(c.bottom - s);
        break;
    case Side::Left:
        f.left = Clamp(s);
        break;
    case Side::Right:
        f.right = Clamp(c.right - s);
        break;
    }
    return f;
}

// The pictures' size along the strip and across it (upright on every side).
void PictureSize(HWND h, const Tab* t, int* along, int* across) {
    int w = 0, hgt = 0;
    if (t->images) ImageList_GetIconSize(t->images, &w, &hgt);
    const bool vertical = Vertical(SideOf(Style(h)));
    *along = vertical ? hgt : w;
    *across = vertical ? w : hgt;
}

bool HasPicture(const Tab* t, const TabItem& it) {
    return t->images && it.image >= 0 && it.image < ImageList_GetImageCount(t->images);
}

void Measure(HWND h, Tab* t) {
    HDC dc = GetDC(h);
    if (!dc) return;
    int pa = 0, pd = 0;
    PictureSize(h, t, &pa, &pd);
    {
        FontIn font(dc, t->font);
        t->depth = t->itemCy > 0 ? t->itemCy : std::max(LineHeight(dc), pd) + 2 * t->padY;
        for (TabItem& it : t->items) {
            if (it.natural >= 0) continue;
            RECT r{0, 0, 0, 0};
            if (!it.text.empty())
                DrawTextW(dc, it.text.c_str(), (int)it.text.size(), &r,
                          DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
            long long n = (long long)(r.right - r.left) + 2LL * t->padX;
            if (HasPicture(t, it)) n += pa + (long long)t->padX;
            it.natural = Clamp(n);
        }
    }
    ReleaseDC(h, dc);
}

void ForgetMeasures(Tab* t) {
    for (TabItem& it : t->items) it.natural = -1;
}

// Where the row positions go: rows[r] is row r's distance from the display area.
int RowPlace(const Tab* t, int row) {
    const int selRow = t->sel >= 0 && t->sel < (int)t->items.size() ? t->items[(size_t)t->sel].row : 0;
    return ((row - selRow) % t->rows + t->rows) % t->rows;
}

void ShowUpDown(HWND h, Tab* t, Side side, const RECT& c) {
    if (!t->overflow) {
        if (IsWindow(t->updown) && IsWindowVisible(t->updown)) ShowWindow(t->updown, SW_HIDE);
        return;
    }
    const int w = 2 * GetSystemMetrics(SM_CXHSCROLL);
    const int d = GetSystemMetrics(SM_CYHSCROLL);
    long long d1 = kMargin + (long long)t->depth;
    long long d0 = d1 - d;
    if (d0 < 0) {
        d0 = 0;
        d1 = d;
    }
    const RECT r = Place(side, c, (long long)c.right - w, c.right, d0, d1);
    if (!IsWindow(t->updown)) {
        t->updown = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, WS_CHILD | UDS_HORZ, r.left, r.top,
                                    r.right - r.left, r.bottom - r.top, h,
                                    (HMENU)(INT_PTR)kUpDownId, nullptr, nullptr);
        if (!t->updown) return;
    } else {
        SetWindowPos(t->updown, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SendMessageW(t->updown, UDM_SETRANGE32, 0, t->lastFirst);
    SendMessageW(t->updown, UDM_SETPOS32, 0, t->first);
    if (!IsWindowVisible(t->updown)) ShowWindow(t->updown, SW_SHOWNA);
}

// Places every button from the measures, the style and the selection.
void Layout(HWND h, Tab* t) {
    Measure(h, t);
    const DWORD s = Style(h);
    const Side side = SideOf(s);
    const bool vertical = Vertical(side);
    const bool multi = (s & TCS_MULTILINE) || vertical;
    const long long gap = (s & TCS_BUTTONS) ? kButtonGap : 0;
    RECT c;
    GetClientRect(h, &c);
    const long long length = vertical ? c.bottom : c.right;
    const long long end = length - kMargin; // rows stop 2 pixels before the end

    int fixed = 0;
    if ((s & (TCS_FIXEDWIDTH | TCS_OWNERDRAWFIXED)) && t->itemCx > 0) {
        fixed = t->itemCx;
    } else if (s & TCS_FIXEDWIDTH) {
        for (const TabItem& it : t->items) fixed = std::max(fixed, it.natural);
    }
    for (TabItem& it : t->items) it.length = std::max(fixed ? fixed : it.natural, t->minWidth);

    // Rows.
    t->rows = 1;
    long long x = 0;
    for (TabItem& it : t->items) {
        if (multi && x > 0 && kMargin + x + it.length > end) {
            ++t->rows;
            x = 0;
        }
        it.row = t->rows - 1;
        it.offset = x;
        x += it.length + gap;
    }
    if (t->rows > 1 && !(s & (TCS_RAGGEDRIGHT | TCS_FIXEDWIDTH))) {
        size_t i = 0;
        while (i < t->items.size()) {
            size_t j = i;
            long long used = -gap;
            for (; j < t->items.size() && t->items[j].row == t->items[i].row; ++j)
                used += t->items[j].length + gap;
            const long long extra = end - kMargin - used;
            if (extra > 0) {
                const long long n = (long long)(j - i);
                long long at = 0;
                for (size_t k = i; k < j; ++k) {
                    TabItem& it = t->items[k];
                    it.length = Clamp(it.length + extra / n + ((long long)(k - i) < extra % n ? 1 : 0));
                    it.offset = at;
                    at += it.length + gap;
                }
            }
            i = j;
        }
    }

    for (TabItem& it : t->items) it.along = it.offset;

    // One row that does not fit scrolls.
    const bool wasOverflow = t->overflow;
    t->overflow = !multi && !t->items.empty() && kMargin + x - gap > end;
    if (t->overflow) {
        const long long room = length - 2LL * GetSystemMetrics(SM_CXHSCROLL);
        long long tail = 0;
        t->lastFirst = (int)t->items.size() - 1;
        for (int i = (int)t->items.size() - 1; i >= 0; --i) {
            tail += t->items[(size_t)i].length + (tail ? gap : 0);
            if (kMargin + tail > room) break;
            t->lastFirst = i;
        }
        t->first = std::clamp(t->first, 0, t->lastFirst);
        const long long shift = t->items[(size_t)t->first].offset;
        for (TabItem& it : t->items) it.along = it.offset - shift;
        for (int i = t->first - 1; i >= 0; --i) {
            TabItem& it = t->items[(size_t)i];
            it.along = (i + 1 == t->first ? -kMargin : t->items[(size_t)i + 1].along - gap) - it.length;
        }
    } else {
        t->first = 0;
        t->lastFirst = 0;
    }

    int pa = 0, pd = 0;
    PictureSize(h, t, &pa, &pd);
    for (TabItem& it : t->items) {
        const long long d0 = kMargin + (long long)(t->rows - 1 - RowPlace(t, it.row)) * t->depth;
        const long long a0 = kMargin + it.along, a1 = a0 + it.length;
        it.rect = Place(side, c, a0, a1, d0, d0 + t->depth);
        it.icon = RECT{};
        it.label = it.rect;
        if (HasPicture(t, it)) {
            const long long p0 = a0 + t->padX, q0 = d0 + (t->depth - pd) / 2;
            it.icon = Place(side, c, p0, p0 + pa, q0, q0 + pd);
            it.label = Place(side, c, p0 + pa, a1, d0, d0 + t->depth);
        }
    }
    if (t->overflow || wasOverflow || IsWindow(t->updown)) ShowUpDown(h, t, side, c);
}

void Relayout(HWND h, Tab* t) {
    Layout(h, t);
    InvalidateRect(h, nullptr, TRUE);
}

// Scrolls an overflowing row so that button i is in view.
void ScrollTo(HWND h, Tab* t, int i) {
    if (!t->overflow || i < 0 || i >= (int)t->items.size()) return;
    RECT c;
    GetClientRect(h, &c);
    const long long room = (long long)c.right - 2LL * GetSystemMetrics(SM_CXHSCROLL);
    const TabItem& it = t->items[(size_t)i];
    if (i < t->first) t->first = i;
    while (t->first < std::min(i, t->lastFirst) &&
           kMargin + it.offset + it.length - t->items[(size_t)t->first].offset > room)
        ++t->first;
    Layout(h, t);
}

bool Valid(const Tab* t, INT_PTR i) {
    return i >= 0 && i < (INT_PTR)t->items.size();
}

// A click or a key asks the parent before changing the selection, and tells it after.
void UserSelect(HWND h, Tab* t, int i) {
    if (!Valid(t, i) || i == t->sel) return;
    NMHDR nm{};
    if (NotifyParent(h, &nm, TCN_SELCHANGING)) return; // refused
    if (!Alive(h, t) || !Valid(t, i)) return;
    t->sel = i;
    t->focus = i;
    Layout(h, t);
    ScrollTo(h, t, i);
    InvalidateRect(h, nullptr, TRUE);
    NMHDR done{};
    NotifyParent(h, &done, TCN_SELCHANGE);
}

int HitTest(HWND h, const Tab* t, POINT pt, UINT* flags) {
    if (flags) *flags = TCHT_NOWHERE;
    if (IsWindow(t->updown) && IsWindowVisible(t->updown)) {
        RECT u;
        GetWindowRect(t->updown, &u);
        MapWindowPoints(nullptr, h, (LPPOINT)&u, 2);
        if (PtInRect(&u, pt)) return -1;
    }
    for (size_t i = 0; i < t->items.size(); ++i) {
        if (!PtInRect(&t->items[i].rect, pt)) continue;
        if (flags) *flags = PtInRect(&t->items[i].icon, pt) ? TCHT_ONITEMICON : TCHT_ONITEMLABEL;
        return (int)i;
    }
    return -1;
}

UINT EdgeSides(Side side) {
    switch (side) {
    case Side::Top:
        return BF_LEFT | BF_TOP | BF_RIGHT;
    case Side::Bottom:
        return BF_LEFT | BF_BOTTOM | BF_RIGHT;
    case Side::Left:
        return BF_LEFT | BF_TOP | BF_BOTTOM;
    case Side::Right:
    default:
        return BF_TOP | BF_RIGHT | BF_BOTTOM;
    }
}

RECT Grown(RECT r) {
    return RECT{r.left - kGrow, r.top - kGrow, r.right + kGrow, r.bottom + kGrow};
}

HFONT TurnedFont(HDC dc, Tab* t, int angle) {
    HFONT from = t->font ? t->font : (HFONT)GetCurrentObject(dc, OBJ_FONT);
    if (t->turned && t->turnedFrom == from && t->turnedAngle == angle) return t->turned;
    if (t->turned) DeleteObject(t->turned);
    t->turned = nullptr;
    LOGFONTW lf{};
    if (!from || !GetObjectW(from, sizeof lf, &lf)) return nullptr;
    lf.lfEscapement = angle;
    lf.lfOrientation = angle;
    t->turned = CreateFontIndirectW(&lf);
    t->turnedFrom = from;
    t->turnedAngle = angle;
    return t->turned;
}

void DrawLabel(HDC dc, Tab* t, Side side, const TabItem& it) {
    if (HasPicture(t, it)) ImageList_Draw(t->images, it.image, dc, it.icon.left, it.icon.top, ILD_TRANSPARENT);
    if (it.text.empty()) return;
    RECT r = it.label;
    if (!Vertical(side)) {
        DrawTextW(dc, it.text.c_str(), (int)it.text.size(), &r,
                  DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
        return;
    }
    SIZE ext{};
    GetTextExtentPoint32W(dc, it.text.c_str(), (int)it.text.size(), &ext);
    const int angle = side == Side::Left ? 900 : 2700;
    HFONT turned = TurnedFont(dc, t, angle);
    if (!turned) return;
    HGDIOBJ old = SelectObject(dc, turned);
    const long long w = r.right - r.left, hgt = r.bottom - r.top;
    if (side == Side::Left)
        TextOutW(dc, Clamp(r.left + (w - ext.cy) / 2), Clamp(r.top + (hgt + ext.cx) / 2),
                 it.text.c_str(), (int)it.text.size());
    else
        TextOutW(dc, Clamp(r.left + (w + ext.cy) / 2), Clamp(r.top + (hgt - ext.cx) / 2),
                 it.text.c_str(), (int)it.text.size());
    SelectObject(dc, old);
}

void Paint(HWND h, HDC dc, Tab* t) {
    const DWORD s = Style(h);
    const Side side = SideOf(s);
    const bool buttons = (s & TCS_BUTTONS) != 0;
    const bool enabled = IsWindowEnabled(h) != FALSE;
    RECT c;
    GetClientRect(h, &c);
    if (IsWindow(t->updown) && IsWindowVisible(t->updown)) {
        RECT u;
        GetWindowRect(t->updown, &u);
        MapWindowPoints(nullptr, h, (LPPOINT)&u, 2);
        ExcludeClipRect(dc, u.left, u.top, u.right, u.bottom);
    }
    FillRect(dc, &c, GetSysColorBrush(COLOR_3DFACE));
    if (!buttons) {
        RECT f = Frame(h, t);
        DrawEdge(dc, &f, EDGE_RAISED, BF_RECT);
    }
    FontIn font(dc, t->font);
    SetBkMode(dc, TRANSPARENT);
    const bool focusShown = t->focused && !(s & TCS_FOCUSNEVER);
    // Answers false once the control is gone (owner drawing goes to the parent).
    auto draw = [&](size_t i) -> bool {
        const TabItem& it = t->items[i];
        const bool selected = (int)i == t->sel;
        const bool lit = (it.state & TCIS_HIGHLIGHTED) != 0;
        RECT b = it.rect;
        if (selected && !buttons) b = Grown(b);
        FillRect(dc, &b, GetSysColorBrush(lit ? COLOR_HIGHLIGHT : COLOR_3DFACE));
        if (!buttons)
            DrawEdge(dc, &b, EDGE_RAISED, EdgeSides(side));
        else if (selected || (it.state & TCIS_BUTTONPRESSED))
            DrawEdge(dc, &b, EDGE_SUNKEN, BF_RECT);
        else if (!(s & TCS_FLATBUTTONS))
            DrawEdge(dc, &b, EDGE_RAISED, BF_RECT);
        if (buttons && (s & TCS_FLATBUTTONS) && (t->exStyle & TCS_EX_FLATSEPARATORS) &&
            i + 1 < t->items.size()) {
            RECT g = Vertical(side) ? RECT{b.left, b.bottom, b.right, b.bottom + kButtonGap}
                                    : RECT{b.right, b.top, b.right + kButtonGap, b.bottom};
            DrawEdge(dc, &g, EDGE_ETCHED, Vertical(side) ? BF_TOP : BF_LEFT);
        }
        const bool focusHere = focusShown && selected;
        if (s & TCS_OWNERDRAWFIXED) {
            DRAWITEMSTRUCT di{};
            di.CtlType = ODT_TAB;
            di.CtlID = (UINT)GetDlgCtrlID(h);
            di.itemID = (UINT)i;
            di.itemAction = ODA_DRAWENTIRE;
            di.itemState = (selected ? ODS_SELECTED : 0) | (focusHere ? ODS_FOCUS : 0) |
                           (enabled ? 0 : ODS_DISABLED);
            di.hwndItem = h;
            di.hDC = dc;
            di.rcItem = RECT{b.left + 2, b.top + 2, b.right - 2, b.bottom - 2};
            LPARAM data = 0;
            if (!it.extra.empty()) std::memcpy(&data, it.extra.data(), std::min(it.extra.size(), sizeof data));
            di.itemData = (ULONG_PTR)data;
            if (HWND p = NotifyTarget(h)) SendMessageW(p, WM_DRAWITEM, di.CtlID, (LPARAM)&di);
            return Alive(h, t);
        }
        SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : lit ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
        DrawLabel(dc, t, side, it);
        if (focusHere) {
            RECT fr{b.left + 3, b.top + 3, b.right - 3, b.bottom - 3};
            DrawFocusRect(dc, &fr);
        }
        return true;
    };
    // The parent may change the items while it draws one.
    for (size_t i = 0; i < t->items.size(); ++i)
        if ((int)i != t->sel && !draw(i)) return;
    if (Valid(t, t->sel)) draw((size_t)t->sel);
}

TabItem* Item(Tab* t, WPARAM i) {
    return Valid(t, (INT_PTR)i) ? &t->items[(size_t)i] : nullptr;
}

// Takes the parts of an item the mask names.
void Take(Tab* t, TabItem& it, const TCITEMW& in) {
    if (in.mask & TCIF_TEXT) {
        it.text = in.pszText && in.pszText != (LPWSTR)-1 ? std::u16string(in.pszText) : std::u16string();
        it.natural = -1;
    }
    if (in.mask & TCIF_IMAGE) {
        it.image = in.iImage;
        it.natural = -1;
    }
    if (in.mask & TCIF_PARAM) {
        it.extra.assign(t->extraBytes, 0);
        if (t->extraBytes) std::memcpy(it.extra.data(), &in.lParam, t->extraBytes);
    }
    if (in.mask & TCIF_STATE) it.state = (it.state & ~in.dwStateMask) | (in.dwState & in.dwStateMask);
}

void Give(const Tab* t, const TabItem& it, TCITEMW& out) {
    if (out.mask & TCIF_TEXT) CopyText(it.text, out.pszText, out.cchTextMax);
    if (out.mask & TCIF_IMAGE) out.iImage = it.image;
    if (out.mask & TCIF_PARAM) {
        std::memset(&out.lParam, 0, std::min(t->extraBytes, sizeof out.lParam));
        if (!it.extra.empty())
            std::memcpy(&out.lParam, it.extra.data(), std::min(it.extra.size(), t->extraBytes));
    }
    if (out.mask & TCIF_STATE) out.dwState = it.state & out.dwStateMask;
}

void AdjustRect(HWND h, const Tab* t, bool larger, RECT* r) {
    const long long s = StripDepth(t) + kFrame;
    const int k = larger ? -1 : 1;
    r->left = Clamp(r->left + (long long)k * kFrame);
    r->top = Clamp(r->top + (long long)k * kFrame);
    r->right = Clamp(r->right - (long long)k * kFrame);
    r->bottom = Clamp(r->bottom - (long long)k * kFrame);
    const long long more = (s - kFrame) * k;
    switch (SideOf(Style(h))) {
    case Side::Top:
        r->top = Clamp(r->top + more);
        break;
    case Side::Bottom:
        r->bottom = Clamp(r->bottom - more);
        break;
    case Side::Left:
        r->left = Clamp(r->left + more);
        break;
    case Side::Right:
        r->right = Clamp(r->right - more);
        break;
    }
}

LRESULT KeyDown(HWND h, Tab* t, WPARAM key, LPARAM data) {
    NMTCKEYDOWN nm{};
    nm.wVKey = (WORD)key;
    nm.flags = (UINT)data;
    NotifyParent(h, &nm.hdr, TCN_KEYDOWN);
    if (!Alive(h, t) || t->items.empty()) return 0;
    const int last = (int)t->items.size() - 1;
    const bool any = Valid(t, t->sel);
    const int at = any ? t->sel : 0;
    int to = at;
    switch (key) {
    case VK_LEFT:
    case VK_UP:
        to = std::max(at - 1, 0);
        break;
    case VK_RIGHT:
    case VK_DOWN:
        to = std::min(at + 1, last);
        break;
    case VK_HOME:
        to = 0;
        break;
    case VK_END:
        to = last;
        break;
    default:
        return 0;
    }
    UserSelect(h, t, any ? to : 0); // with none selected any key picks the first
    return 0;
}

LRESULT CALLBACK TabProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    Tab* t = Lifecycle<Tab>(h, msg);
    if (!t) return DefWindowProcW(h, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        Layout(h, t);
        return 0;
    case WM_SIZE:
    case WM_STYLECHANGED:
        if (msg == WM_STYLECHANGED) ForgetMeasures(t);
        Relayout(h, t);
        return msg == WM_SIZE ? DefWindowProcW(h, msg, wParam, lParam) : 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintMessage(h, msg, wParam, [&](HDC dc, const RECT&) { Paint(h, dc, t); });
    case WM_SETFONT:
        t->font = (HFONT)wParam;
        ForgetMeasures(t);
        Layout(h, t);
        if (lParam) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return (LRESULT)t->font;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        t->focused = msg == WM_SETFOCUS;
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_ENABLE:
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const int i = HitTest(h, t, pt, nullptr);
        if (i < 0) return 0;
        UserSelect(h, t, i);
        if (!Alive(h, t)) return 0;
        const DWORD s = Style(h);
        if ((s & TCS_FOCUSONBUTTONDOWN) && !(s & TCS_FOCUSNEVER) && GetFocus() != h) SetFocus(h);
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT c;
        GetClientRect(h, &c);
        if (PtInRect(&c, pt)) {
            NMHDR nm{};
            NotifyParent(h, &nm, msg == WM_LBUTTONUP ? NM_CLICK : NM_RCLICK);
        }
        return msg == WM_RBUTTONUP ? DefWindowProcW(h, msg, wParam, lParam) : 0;
    }
    case WM_KEYDOWN:
        return KeyDown(h, t, wParam, lParam);
    case WM_HSCROLL:
        if ((HWND)lParam == t->updown && t->updown && LOWORD(wParam) == SB_THUMBPOSITION) {
            t->first = std::clamp((int)(short)HIWORD(wParam), 0, t->lastFirst);
            Relayout(h, t);
        }
        return 0;
    case TCM_GETITEMCOUNT:
        return (LRESULT)t->items.size();
    case TCM_INSERTITEMW: {
        const auto* in = (const TCITEMW*)lParam;
        if (!in || (INT_PTR)wParam < 0) return -1;
        const size_t at = std::min((size_t)wParam, t->items.size());
        TabItem it;
        it.extra.assign(t->extraBytes, 0);
        Take(t, it, *in);
        t->items.insert(t->items.begin() + (std::ptrdiff_t)at, std::move(it));
        if (t->items.size() == 1) {
            t->sel = 0;
            t->focus = 0;
        } else {
            if (t->sel >= (int)at) ++t->sel;
            if (t->focus >= (int)at) ++t->focus;
        }
        Relayout(h, t);
        return (LRESULT)at;
    }
    case TCM_SETITEMW: {
        TabItem* it = Item(t, wParam);
        const auto* in = (const TCITEMW*)lParam;
        if (!it || !in) return FALSE;
        Take(t, *it, *in);
        Relayout(h, t);
        return TRUE;
    }
    case TCM_GETITEMW: {
        TabItem* it = Item(t, wParam);
        auto* out = (TCITEMW*)lParam;
        if (!it || !out) return FALSE;
        Give(t, *it, *out);
        return TRUE;
    }
    case TCM_DELETEITEM: {
        if (!Item(t, wParam)) return FALSE;
        const int i = (int)wParam;
        t->items.erase(t->items.begin() + i);
        for (int* k : {&t->sel, &t->focus}) {
            if (*k == i)
                *k = -1;
            else if (*k > i)
                --*k;
        }
        Relayout(h, t);
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        t->items.clear();
        t->sel = t->focus = -1;
        t->first = 0;
        Relayout(h, t);
        return TRUE;
    case TCM_GETITEMRECT: {
        TabItem* it = Item(t, wParam);
        if (!it) return FALSE;
        if (auto* r = (RECT*)lParam) *r = it->rect;
        return TRUE;
    }
    case TCM_GETCURSEL:
        return t->sel;
    case TCM_SETCURSEL: {
        const int old = t->sel;
        const INT_PTR i = (INT_PTR)wParam;
        if (i != -1 && !Valid(t, i)) return -1;
        t->sel = (int)i;
        if (i >= 0) t->focus = (int)i;
        Layout(h, t);
        ScrollTo(h, t, (int)i);
        InvalidateRect(h, nullptr, TRUE);
        return old;
    }
    case TCM_GETCURFOCUS:
        return t->focus;
    case TCM_SETCURFOCUS: {
        const INT_PTR i = (INT_PTR)wParam;
        if (!Valid(t, i)) return 0;
        if (Style(h) & TCS_BUTTONS) {
            t->focus = (int)i;
            InvalidateRect(h, nullptr, FALSE);
        } else {
            UserSelect(h, t, (int)i);
        }
        return 0;
    }
    case TCM_HITTEST: {
        auto* info = (TCHITTESTINFO*)lParam;
        if (!info) return -1;
        return HitTest(h, t, info->pt, &info->flags);
    }
    case TCM_SETITEMEXTRA:
        if (!t->items.empty() || (INT_PTR)wParam < 0 || wParam > 0x10000) return FALSE;
        t->extraBytes = (size_t)wParam;
        return TRUE;
    case TCM_ADJUSTRECT:
        if (auto* r = (RECT*)lParam) AdjustRect(h, t, wParam != 0, r);
        return 0;
    case TCM_SETITEMSIZE: {
        const LRESULT old = MAKELRESULT((WORD)t->itemCx, (WORD)t->depth);
        t->itemCx = LOWORD(lParam);
        t->itemCy = HIWORD(lParam);
        Relayout(h, t);
        return old;
    }
    case TCM_SETPADDING:
        t->padX = LOWORD(lParam);
        t->padY = HIWORD(lParam);
        ForgetMeasures(t);
        Relayout(h, t);
        return 0;
    case TCM_SETMINTABWIDTH: {
        const int old = t->minWidth;
        t->minWidth = std::clamp((int)(INT_PTR)lParam, 0, (int)kMost);
        Relayout(h, t);
        return old;
    }
    case TCM_GETROWCOUNT:
        return t->rows;
    case TCM_GETIMAGELIST:
        return (LRESULT)t->images;
    case TCM_SETIMAGELIST: {
        const HIMAGELIST old = t->images;
        t->images = (HIMAGELIST)lParam;
        ForgetMeasures(t);
        Relayout(h, t);
        return (LRESULT)old;
    }
    case TCM_REMOVEIMAGE:
        // The picture leaves the image list too; the buttons after it follow.
        if (t->images) ImageList_Remove(t->images, (int)(INT_PTR)wParam);
        ForgetMeasures(t);
        for (TabItem& it : t->items) {
            if (it.image == (int)(INT_PTR)wParam)
                it.image = -1;
            else if (it.image > (int)(INT_PTR)wParam)
                --it.image;
        }
        Relayout(h, t);
        return 0;
    case TCM_GETTOOLTIPS:
        return (LRESULT)t->tips;
    case TCM_SETTOOLTIPS:
        t->tips = (HWND)wParam;
        return 0;
    case TCM_DESELECTALL:
        for (size_t i = 0; i < t->items.size(); ++i)
            if (!wParam || (int)i != t->sel) t->items[i].state &= ~(DWORD)TCIS_BUTTONPRESSED;
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case TCM_HIGHLIGHTITEM: {
        TabItem* it = Item(t, wParam);
        if (!it) return FALSE;
        if (LOWORD(lParam))
            it->state |= TCIS_HIGHLIGHTED;
        else
            it->state &= ~(DWORD)TCIS_HIGHLIGHTED;
        InvalidateRect(h, nullptr, FALSE);
        return TRUE;
    }
    case TCM_SETEXTENDEDSTYLE: {
        const DWORD old = t->exStyle;
        const DWORD mask = wParam ? (DWORD)wParam : ~(DWORD)0;
        t->exStyle = (old & ~mask) | ((DWORD)lParam & mask);
        InvalidateRect(h, nullptr, TRUE);
        return (LRESULT)old;
    }
    case TCM_GETEXTENDEDSTYLE:
        return (LRESULT)t->exStyle;
    default:
        return DefWindowProcW(h, msg, wParam, lParam);
    }
}

} // namespace

WNDPROC TabProcedure() {
    return TabProc;
}

} // namespace xeport::controls
