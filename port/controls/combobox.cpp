// The combo box: a selection field or an edit field ("Edit", id 1001) with a drop
// button, and a list of class "ComboLBox" (id 1000): a top-level popup owned by the
// combo that drops down below it (or stays a child below the field for
// CBS_SIMPLE).
//
// Geometry (open on Windows; the tests draw the same): the field is as high as the
// font's line (WM_MEASUREITEM item -1 for an owner-drawn combo, or
// CB_SETITEMHEIGHT -1); the closed combo is the field plus 2 × SM_CYEDGE high, and
// the height given at creation (or by a later resize) is the height of the dropped
// rectangle, the closed combo included. The client area C is filled with the
// WM_CTLCOLOREDIT brush (WM_CTLCOLORSTATIC when disabled) and framed by
// DrawEdge(C, EDGE_SUNKEN, BF_RECT); the button is DrawFrameControl(DFC_SCROLL,
// DFCS_SCROLLCOMBOBOX, plus DFCS_PUSHED while pressed, DFCS_INACTIVE when disabled)
// at {C.right - 2 - SM_CXVSCROLL, 2, C.right - 2, C.bottom - 2}; the field is
// {2, 2, button left, C.bottom - 2} and its item (the edit field, the owner-drawn
// item -1 with ODS_COMBOBOXEDIT, or the chosen text) the field inset by 1. A
// focused closed drop-down list fills the item with COLOR_HIGHLIGHT and draws the
// focus rectangle on it; the text is drawn by DrawTextW 2 pixels in, one line,
// centred vertically. The dropped list stands below the combo (above it when it
// would leave the work area), as wide as the combo or CB_SETDROPPEDWIDTH, and as
// tall as its items (plus its 1-pixel border) up to the dropped rectangle, one item
// at least, and inside the work area.
//
// While the list is down it holds the capture: moving over it highlights an item
// (the current selection follows), a release over an item chooses it, a press
// outside the list and the combo cancels. Choosing (a click, Enter, F4 or Alt+Up
// or Down while dropped) sends CBN_SELCHANGE when the selection differs from the one
// the list dropped with, then CBN_SELENDOK, closes the list and sends CBN_CLOSEUP;
// cancelling (Escape, an outside click, the focus leaving) sends CBN_SELENDCANCEL,
// puts the earlier selection back, closes and sends CBN_CLOSEUP. Arrow keys choose
// at once (CBN_SELCHANGE), down or not. CB_SETCURSEL and the like notify nothing;
// CBN_EDITUPDATE and CBN_EDITCHANGE follow what the user types only.
#include <algorithm>
#include <string>

#include <xeport/editctl.h>
#include <xeport/listctl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>

#include "port/controls/classes.h"
#include "port/controls/ctlcommon.h"
#include "port/controls/listbox.h"

namespace xeport::controls {

namespace {

const int kEditId = 1001;
const int kListId = 1000;

struct Combo {
    HWND list = nullptr;
    HWND edit = nullptr;
    HFONT font = nullptr;
    int fieldHeight = 16;
    bool fieldSet = false;
    int droppedHeight = 0; // the dropped rectangle, closed combo included
    int droppedWidth = 0;
    bool dropped = false;
    int selBefore = -1;   // the selection the list dropped with
    bool pressed = false; // the button is down (the press that dropped the list)
    bool extendedUI = false;
    bool focus = false;
    bool ownText = false; // the combo sets its edit's text: no CBN_EDIT*
    bool sizing = false;
    DWORD bars = 0; // WS_VSCROLL and WS_HSCROLL asked for: the list's, not the combo's
};

DWORD Style(HWND h) {
    return (DWORD)GetWindowLongW(h, GWL_STYLE);
}

UINT Kind(DWORD s) {
    return s & 3;
}

bool HasEdit(DWORD s) {
    return Kind(s) == CBS_DROPDOWN || Kind(s) == CBS_SIMPLE;
}

bool OwnerDrawn(DWORD s) {
    return (s & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
}

bool HasStrings(DWORD s) {
    return !OwnerDrawn(s) || (s & CBS_HASSTRINGS);
}

bool Alive(HWND h, const Combo* c) {
    return IsWindow(h) && StateOf<Combo>(h) == c;
}

Combo* ComboOf(HWND h) {
    WCHAR cls[16] = {};
    if (!GetClassNameW(h, cls, 16) || std::u16string(cls) != u"ComboBox") return nullptr;
    return StateOf<Combo>(h);
}

int ClosedHeight(const Combo* c) {
    return c->fieldHeight + 2 * GetSystemMetrics(SM_CYEDGE);
}

RECT ButtonRect(HWND h) {
    RECT c;
    GetClientRect(h, &c);
    return RECT{c.right - 2 - GetSystemMetrics(SM_CXVSCROLL), 2, c.right - 2, c.bottom - 2};
}

RECT ItemRect(HWND h, const Combo* c) {
    RECT r;
    GetClientRect(h, &r);
    if (Kind(Style(h)) == CBS_SIMPLE) {
        r.bottom = ClosedHeight(c);
        r.right -= 2;
    } else {
        r.right = ButtonRect(h).left;
    }
    r.left += 2;
    r.top += 2;
    r.bottom = r.top + c->fieldHeight;
    InflateRect(&r, -1, -1);
    return r;
}

LRESULT List(const Combo* c, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return c->list ? SendMessageW(c->list, msg, wParam, lParam) : CB_ERR;
}

int Count(const Combo* c) {
    return (int)List(c, LB_GETCOUNT);
}

int Cur(const Combo* c) {
    return (int)List(c, LB_GETCURSEL);
}

std::u16string ItemText(const Combo* c, int i) {
    const int n = (int)List(c, LB_GETTEXTLEN, (WPARAM)i);
    if (n < 0) return std::u16string();
    std::u16string s((size_t)n + 1, u'\0');
    List(c, LB_GETTEXT, (WPARAM)i, (LPARAM)s.data());
    s.resize((size_t)n);
    return s;
}

void Notify(HWND h, WORD code) {
    NotifyCommand(h, code);
}

// Shows the chosen item in the edit field (selected whole), or repaints the field.
void ShowChoice(HWND h, Combo* c) {
    const DWORD s = Style(h);
    if (c->edit) {
        if (HasStrings(s)) {
            const int cur = Cur(c);
            const std::u16string t = cur >= 0 ? ItemText(c, cur) : std::u16string();
            c->ownText = true;
            SetWindowTextW(c->edit, t.c_str());
            c->ownText = false;
            if (!Alive(h, c)) return;
            SendMessageW(c->edit, EM_SETSEL, 0, -1);
        }
    }
    InvalidateRect(h, nullptr, TRUE);
}

void Measure(HWND h, Combo* c) {
    const DWORD s = Style(h);
    if (!c->fieldSet) {
        HDC dc = GetDC(h);
        {
            FontIn font(dc, c->font);
            c->fieldHeight = LineHeight(dc);
        }
        ReleaseDC(h, dc);
    }
    int itemHeight = c->fieldHeight;
    if (OwnerDrawn(s)) {
        HWND p = GetParent(h);
        for (int item : {-1, 0}) {
            MEASUREITEMSTRUCT mi{};
            mi.CtlType = ODT_COMBOBOX;
            mi.CtlID = (UINT)GetDlgCtrlID(h);
            mi.itemID = (UINT)item;
            mi.itemHeight = (UINT)c->fieldHeight;
            if (p) SendMessageW(p, WM_MEASUREITEM, mi.CtlID, (LPARAM)&mi);
            if (mi.itemHeight == 0 || mi.itemHeight > 255) continue;
            if (item == -1 && !c->fieldSet) c->fieldHeight = (int)mi.itemHeight;
            if (item == 0) itemHeight = (int)mi.itemHeight;
        }
    }
    List(c, LB_SETITEMHEIGHT, 0, MAKELPARAM(itemHeight, 0));
}

// Sizes the window to the closed combo (a simple combo keeps its height) and
// places its edit and, for a simple combo, its list.
void Place(HWND h, Combo* c) {
    const DWORD s = Style(h);
    RECT w;
    GetWindowRect(h, &w);
    if (Kind(s) != CBS_SIMPLE && (int)(w.bottom - w.top) != ClosedHeight(c) && !c->sizing) {
        c->sizing = true;
        SetWindowPos(h, nullptr, 0, 0, w.right - w.left, ClosedHeight(c),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        c->sizing = false;
    }
    const RECT item = ItemRect(h, c);
    if (c->edit)
        SetWindowPos(c->edit, nullptr, item.left, item.top, item.right - item.left,
                     item.bottom - item.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (Kind(s) == CBS_SIMPLE && c->list) {
        RECT cl;
        GetClientRect(h, &cl);
        const int top = ClosedHeight(c);
        SetWindowPos(c->list, nullptr, 0, top, cl.right, std::max(0, (int)cl.bottom - top),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(h, nullptr, TRUE);
}

RECT DroppedRect(HWND h, const Combo* c) {
    RECT w;
    GetWindowRect(h, &w);
    const long long width = std::max<long long>(w.right - w.left, c->droppedWidth);
    const long long height = std::max<long long>(c->droppedHeight, w.bottom - w.top);
    const long long most = 0x3FFFFFFF;
    return RECT{w.left, w.top, (LONG)std::min(w.left + width, most),
                (LONG)std::min(w.top + height, most)};
}

void Drop(HWND h, Combo* c) {
    if (c->dropped || Kind(Style(h)) == CBS_SIMPLE || !c->list) return;
    Notify(h, CBN_DROPDOWN);
    if (!Alive(h, c) || c->dropped) return;
    RECT w;
    GetWindowRect(h, &w);
    const RECT d = DroppedRect(h, c);
    const int itemH = std::max(1, (int)List(c, LB_GETITEMHEIGHT, 0));
    const int space = std::max(0, (int)(d.bottom - d.top) - (int)(w.bottom - w.top));
    const int items = Count(c) * itemH + 2;
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The list never leaves the work area: as wide and as tall as it at most.
    const int height = std::min(std::max(itemH + 2, std::min(space, items)),
                                std::max(1, (int)(work.bottom - work.top)));
    const int width = std::min((int)(d.right - d.left), std::max(1, (int)(work.right - work.left)));
    int left = std::min((int)d.left, (int)work.right - width);
    left = std::max(left, (int)work.left);
    int top = w.bottom;
    if (top + height > work.bottom && w.top - height >= work.top) top = w.top - height;
    c->selBefore = Cur(c);
    c->dropped = true;
    const int cur = Cur(c);
    if (cur >= 0) List(c, LB_SETTOPINDEX, (WPARAM)cur);
    SetWindowPos(c->list, HWND_TOPMOST, left, top, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SetCapture(c->list);
    InvalidateRect(h, nullptr, TRUE);
}

// Closes the list: choose (true) or cancel; notify false for CB_SHOWDROPDOWN.
void Close(HWND h, Combo* c, bool choose, bool notify = true) {
    if (!c->dropped) return;
    if (notify) {
        if (choose) {
            if (Cur(c) != c->selBefore) {
                ShowChoice(h, c);
                if (!Alive(h, c)) return;
                Notify(h, CBN_SELCHANGE);
                if (!Alive(h, c)) return;
            }
            Notify(h, CBN_SELENDOK);
        } else {
            Notify(h, CBN_SELENDCANCEL);
            if (!Alive(h, c)) return;
            if (Cur(c) != c->selBefore) List(c, LB_SETCURSEL, (WPARAM)c->selBefore);
        }
        if (!Alive(h, c) || !c->dropped) return;
    }
    c->dropped = false;
    c->pressed = false;
    if (GetCapture() == c->list) ReleaseCapture();
    ShowWindow(c->list, SW_HIDE);
    InvalidateRect(h, nullptr, TRUE);
    if (notify) Notify(h, CBN_CLOSEUP);
}

// Moves the selection by a key: at once, with CBN_SELCHANGE.
void Step(HWND h, Combo* c, int to) {
    const int n = Count(c);
    if (n <= 0) return;
    to = std::clamp(to, 0, n - 1);
    if (to == Cur(c)) return;
    List(c, LB_SETCURSEL, (WPARAM)to);
    if (c->dropped) c->selBefore = to;
    ShowChoice(h, c);
    if (Alive(h, c)) Notify(h, CBN_SELCHANGE);
}

// Keys the combo takes from itself or its edit field; true when taken.
bool Key(HWND h, Combo* c, UINT msg, WPARAM vk) {
    const DWORD s = Style(h);
    const bool alt = msg == WM_SYSKEYDOWN;
    const int cur = Cur(c);
    const int page = std::max(1, (int)(DroppedRect(h, c).bottom - DroppedRect(h, c).top) /
                                         std::max(1, (int)List(c, LB_GETITEMHEIGHT, 0)) -
                                     2);
    if ((vk == VK_F4 && !alt) || (alt && (vk == VK_DOWN || vk == VK_UP))) {
        if (Kind(s) == CBS_SIMPLE) return true;
        if (c->dropped)
            Close(h, c, true);
        else
            Drop(h, c);
        return true;
    }
    if (alt) return false;
    switch (vk) {
    case VK_RETURN:
        if (!c->dropped) return false;
        Close(h, c, true);
        return true;
    case VK_ESCAPE:
        if (!c->dropped) return false;
        Close(h, c, false);
        return true;
    case VK_DOWN:
        if (c->extendedUI && !c->dropped && Kind(s) != CBS_SIMPLE) {
            Drop(h, c);
            return true;
        }
        Step(h, c, cur + 1);
        return true;
    case VK_UP:
        Step(h, c, cur < 0 ? 0 : cur - 1);
        return true;
    case VK_NEXT:
        Step(h, c, cur + page);
        return true;
    case VK_PRIOR:
        Step(h, c, cur - page);
        return true;
    case VK_HOME:
    case VK_END:
        if (c->edit && !c->dropped) return false; // the edit's caret moves
        Step(h, c, vk == VK_HOME ? 0 : Count(c) - 1);
        return true;
    default:
        return false;
    }
}

bool Wanted(const Combo* c, const MSG* m) {
    return c->dropped && m && m->message == WM_KEYDOWN &&
           (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE);
}

// The edit field: the combo takes its drop keys, its dialog code and its changes.
LRESULT CALLBACK ComboEditProc(HWND e, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND h = GetParent(e);
    Combo* c = h ? ComboOf(h) : nullptr;
    const WNDPROC edit = EditProcedure();
    if (!c) return CallWindowProcW(edit, e, msg, wParam, lParam);
    switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (Key(h, c, msg, wParam)) return 0;
        break;
    case WM_CHAR:
        // Enter and Escape belong to the list, never to the text.
        if (wParam == VK_RETURN || wParam == VK_ESCAPE) return 0;
        break;
    case WM_GETDLGCODE: {
        LRESULT code = CallWindowProcW(edit, e, msg, wParam, lParam) | DLGC_WANTARROWS;
        if (Wanted(c, (const MSG*)lParam)) code |= DLGC_WANTMESSAGE;
        return code;
    }
    default:
        break;
    }
    return CallWindowProcW(edit, e, msg, wParam, lParam);
}

bool FromInside(HWND h, const Combo* c, HWND other) {
    return other && (other == h || other == c->edit || other == c->list);
}

void PaintField(HWND h, HDC dc, Combo* c, HBRUSH brush) {
    const DWORD s = Style(h);
    if (c->edit) return;
    RECT item = ItemRect(h, c);
    const bool enabled = IsWindowEnabled(h);
    const bool focused = c->focus && !c->dropped;
    const int cur = Cur(c);
    if (OwnerDrawn(s)) {
        DRAWITEMSTRUCT di{};
        di.CtlType = ODT_COMBOBOX;
        di.CtlID = (UINT)GetDlgCtrlID(h);
        di.itemID = (UINT)cur;
        di.itemAction = ODA_DRAWENTIRE;
        di.itemState = ODS_COMBOBOXEDIT;
        if (focused) di.itemState |= ODS_SELECTED | ODS_FOCUS;
        if (!enabled) di.itemState |= ODS_DISABLED;
        di.hwndItem = h;
        di.hDC = dc;
        di.rcItem = item;
        di.itemData = cur >= 0 ? (ULONG_PTR)List(c, LB_GETITEMDATA, (WPARAM)cur) : 0;
        if (HWND p = GetParent(h)) SendMessageW(p, WM_DRAWITEM, di.CtlID, (LPARAM)&di);
        return;
    }
    FillRect(dc, &item, focused ? GetSysColorBrush(COLOR_HIGHLIGHT) : brush);
    SetBkMode(dc, TRANSPARENT);
    if (!enabled)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    else if (focused)
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    if (cur >= 0) {
        const std::u16string t = ItemText(c, cur);
        RECT r = item;
        r.left += 2;
        DrawTextW(dc, t.c_str(), (int)t.size(), &r,
                  DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
    }
    if (focused) DrawFocusRect(dc, &item);
}

void Paint(HWND h, HDC dc, Combo* c) {
    const DWORD s = Style(h);
    RECT r;
    GetClientRect(h, &r);
    if (Kind(s) == CBS_SIMPLE) r.bottom = ClosedHeight(c);
    FontIn font(dc, c->font);
    const bool enabled = IsWindowEnabled(h);
    HBRUSH brush = ControlColor(h, dc, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
    if (!Alive(h, c)) return;
    FillRect(dc, &r, brush);
    RECT edge = r;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    if (Kind(s) != CBS_SIMPLE) {
        RECT b = ButtonRect(h);
        UINT state = DFCS_SCROLLCOMBOBOX;
        if (c->pressed) state |= DFCS_PUSHED;
        if (!enabled) state |= DFCS_INACTIVE;
        DrawFrameControl(dc, &b, DFC_SCROLL, state);
    }
    PaintField(h, dc, c, brush);
}

void Create(HWND h, Combo* c, const CREATESTRUCTW* cs) {
    const DWORD s = Style(h);
    c->droppedHeight = cs ? cs->cy : 0;
    DWORD ls = WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_COMBOBOX;
    if (s & CBS_OWNERDRAWFIXED) ls |= LBS_OWNERDRAWFIXED;
    if (s & CBS_OWNERDRAWVARIABLE) ls |= LBS_OWNERDRAWVARIABLE;
    if (s & CBS_HASSTRINGS) ls |= LBS_HASSTRINGS;
    if (s & CBS_SORT) ls |= LBS_SORT;
    if (s & CBS_DISABLENOSCROLL) ls |= LBS_DISABLENOSCROLL;
    ls |= c->bars & WS_HSCROLL;
    ExpectComboList(h);
    if (Kind(s) == CBS_SIMPLE)
        c->list = CreateWindowExW(WS_EX_CLIENTEDGE, u"ComboLBox", u"", ls | WS_CHILD | WS_VISIBLE,
                                  0, 0, 0, 0, h, (HMENU)(INT_PTR)kListId, nullptr, nullptr);
    else
        c->list = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, u"ComboLBox", u"",
                                  ls | WS_POPUP | WS_BORDER, 0, 0, 0, 0, h, (HMENU)(INT_PTR)kListId,
                                  nullptr, nullptr);
    ExpectComboList(nullptr);
    if (HasEdit(s)) {
        DWORD es = WS_CHILD | WS_VISIBLE | ES_LEFT;
        if (s & CBS_AUTOHSCROLL) es |= ES_AUTOHSCROLL;
        if (s & CBS_UPPERCASE) es |= ES_UPPERCASE;
        if (s & CBS_LOWERCASE) es |= ES_LOWERCASE;
        if (s & WS_DISABLED) es |= WS_DISABLED;
        c->edit = CreateWindowExW(0, u"Edit", u"", es, 0, 0, 0, 0, h, (HMENU)(INT_PTR)kEditId,
                                  nullptr, nullptr);
        if (c->edit) SetWindowLongPtrW(c->edit, GWLP_WNDPROC, (LONG_PTR)ComboEditProc);
    }
    Measure(h, c);
    Place(h, c);
}

LRESULT Text(HWND h, Combo* c, UINT msg, WPARAM wParam, LPARAM lParam) {
    const DWORD s = Style(h);
    if (c->edit) {
        if (msg == WM_SETTEXT) {
            DefWindowProcW(h, msg, wParam, lParam);
            c->ownText = true;
            const LRESULT r = SendMessageW(c->edit, msg, wParam, lParam);
            c->ownText = false;
            return r;
        }
        return SendMessageW(c->edit, msg, wParam, lParam);
    }
    const int cur = Cur(c);
    const std::u16string t = cur >= 0 && HasStrings(s) ? ItemText(c, cur) : std::u16string();
    switch (msg) {
    case WM_SETTEXT: {
        // A drop-down list shows only its items: the text chooses one.
        const int i = lParam ? (int)List(c, LB_FINDSTRINGEXACT, (WPARAM)-1, lParam) : -1;
        if (i < 0) return CB_ERR;
        List(c, LB_SETCURSEL, (WPARAM)i);
        DefWindowProcW(h, msg, wParam, lParam);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case WM_GETTEXTLENGTH:
        return (LRESULT)t.size();
    default: { // WM_GETTEXT
        auto* buf = (LPWSTR)lParam;
        if (!buf || wParam == 0) return 0;
        const size_t n = std::min(t.size(), (size_t)wParam - 1);
        std::copy(t.begin(), t.begin() + (std::ptrdiff_t)n, buf);
        buf[n] = 0;
        return (LRESULT)n;
    }
    }
}

LRESULT CALLBACK ComboProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    Combo* c = Lifecycle<Combo>(h, msg);
    if (!c) return DefWindowProcW(h, msg, wParam, lParam);
    const DWORD s = Style(h);
    switch (msg) {
    case WM_NCCREATE:
        // Scroll bars asked of a combo box are its list's.
        c->bars = s & (WS_VSCROLL | WS_HSCROLL);
        if (c->bars) SetWindowLongW(h, GWL_STYLE, (LONG)(s & ~c->bars));
        return DefWindowProcW(h, msg, wParam, lParam);
    case WM_CREATE:
        Create(h, c, (const CREATESTRUCTW*)lParam);
        return c->list ? 0 : -1;
    case WM_DESTROY:
        if (c->dropped) Close(h, c, false, false);
        if (c->list) DestroyWindow(c->list);
        c->list = nullptr;
        return 0;
    case WM_WINDOWPOSCHANGING: {
        // A new height is the dropped rectangle's; the closed combo keeps its own.
        auto* wp = (WINDOWPOS*)lParam;
        if (wp && !(wp->flags & SWP_NOSIZE) && Kind(s) != CBS_SIMPLE && !c->sizing &&
            wp->cy != ClosedHeight(c)) {
            c->droppedHeight = wp->cy;
            wp->cy = ClosedHeight(c);
        }
        return DefWindowProcW(h, msg, wParam, lParam);
    }
    case WM_SIZE:
        Place(h, c);
        return 0;
    case WM_SETFONT:
        c->font = (HFONT)wParam;
        if (c->edit) SendMessageW(c->edit, WM_SETFONT, wParam, lParam);
        if (c->list) SendMessageW(c->list, WM_SETFONT, wParam, lParam);
        Measure(h, c);
        Place(h, c);
        return 0;
    case WM_GETFONT:
        return (LRESULT)c->font;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        return Text(h, c, msg, wParam, lParam);
    case WM_ENABLE:
        if (c->edit) EnableWindow(c->edit, (BOOL)wParam);
        if (!wParam && c->dropped) Close(h, c, false);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintMessage(h, msg, wParam, [&](HDC dc, const RECT&) { Paint(h, dc, c); });
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS;
        if (Wanted(c, (const MSG*)lParam)) code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_SETFOCUS:
        if (c->edit) {
            SetFocus(c->edit);
            if (Alive(h, c) && c->edit) SendMessageW(c->edit, EM_SETSEL, 0, -1);
            return 0;
        }
        c->focus = true;
        InvalidateRect(h, nullptr, TRUE);
        if (!FromInside(h, c, (HWND)wParam)) Notify(h, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (c->edit) return 0;
        c->focus = false;
        InvalidateRect(h, nullptr, TRUE);
        if (!FromInside(h, c, (HWND)wParam)) {
            if (c->dropped) Close(h, c, false);
            if (Alive(h, c)) Notify(h, CBN_KILLFOCUS);
        }
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (Key(h, c, msg, wParam)) return 0;
        return DefWindowProcW(h, msg, wParam, lParam);
    case WM_CHAR:
        if (!c->edit && wParam >= 0x20) {
            const WCHAR one[2] = {(WCHAR)wParam, 0};
            const int i = (int)List(c, LB_FINDSTRING, (WPARAM)Cur(c), (LPARAM)one);
            if (i >= 0) Step(h, c, i);
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const RECT b = ButtonRect(h);
        HWND want = c->edit ? c->edit : h;
        if (GetFocus() != want) SetFocus(want);
        if (!Alive(h, c)) return 0;
        if (Kind(s) == CBS_SIMPLE) return 0;
        if (!c->edit || PtInRect(&b, pt)) {
            if (c->dropped) {
                Close(h, c, false);
            } else {
                c->pressed = true;
                Drop(h, c);
            }
        }
        return 0;
    }
    case WM_COMMAND: {
        const HWND from = (HWND)lParam;
        const WORD code = HIWORD(wParam);
        if (from && from == c->edit) {
            switch (code) {
            case EN_UPDATE:
                if (!c->ownText) Notify(h, CBN_EDITUPDATE);
                break;
            case EN_CHANGE:
                if (c->ownText) break;
                if (c->dropped && HasStrings(s)) {
                    // Typing into a dropped list highlights the first item it begins.
                    const std::u16string t = WindowText(c->edit);
                    const int i =
                        t.empty() ? -1 : (int)List(c, LB_FINDSTRING, (WPARAM)-1, (LPARAM)t.c_str());
                    if (i >= 0) {
                        List(c, LB_SETCURSEL, (WPARAM)i);
                        List(c, LB_SETTOPINDEX, (WPARAM)i);
                    }
                }
                Notify(h, CBN_EDITCHANGE);
                break;
            case EN_SETFOCUS:
                if (!c->focus) {
                    c->focus = true;
                    Notify(h, CBN_SETFOCUS);
                }
                break;
            case EN_KILLFOCUS: {
                HWND now = GetFocus();
                if (!FromInside(h, c, now)) {
                    c->focus = false;
                    if (c->dropped) Close(h, c, false);
                    if (Alive(h, c)) Notify(h, CBN_KILLFOCUS);
                }
                break;
            }
            default:
                break;
            }
            return 0;
        }
        if (from && from == c->list) {
            // A simple combo's list works as a list box.
            if (code == LBN_SELCHANGE) {
                ShowChoice(h, c);
                if (Alive(h, c)) Notify(h, CBN_SELCHANGE);
            } else if (code == LBN_DBLCLK) {
                Notify(h, CBN_DBLCLK);
            }
            return 0;
        }
        return 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        // The parent colours the combo's edit and list as it colours the combo.
        return (LRESULT)ControlColorFrom(GetParent(h), (HWND)lParam, (HDC)wParam, msg);
    // The items are the list's.
    case CB_ADDSTRING:
        return List(c, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING:
        return List(c, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
        const int cur = Cur(c);
        const LRESULT r = List(c, LB_DELETESTRING, wParam, lParam);
        if (Alive(h, c) && r != CB_ERR && (int)(INT_PTR)wParam == cur)
            InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case CB_RESETCONTENT:
        List(c, LB_RESETCONTENT);
        if (!Alive(h, c)) return 0;
        if (c->edit) {
            c->ownText = true;
            SetWindowTextW(c->edit, u"");
            c->ownText = false;
        }
        InvalidateRect(h, nullptr, TRUE);
        return CB_OKAY;
    case CB_GETCOUNT:
        return List(c, LB_GETCOUNT);
    case CB_GETCURSEL:
        return List(c, LB_GETCURSEL);
    case CB_SETCURSEL: {
        const LRESULT r = List(c, LB_SETCURSEL, wParam);
        if (c->dropped) c->selBefore = Cur(c);
        ShowChoice(h, c);
        return r;
    }
    case CB_SELECTSTRING: {
        const LRESULT r = List(c, LB_SELECTSTRING, wParam, lParam);
        if (r != CB_ERR) ShowChoice(h, c);
        return r;
    }
    case CB_GETLBTEXT:
        return List(c, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN:
        return List(c, LB_GETTEXTLEN, wParam, lParam);
    case CB_FINDSTRING:
        return List(c, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT:
        return List(c, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_GETITEMDATA:
        return List(c, LB_GETITEMDATA, wParam, lParam);
    case CB_SETITEMDATA:
        return List(c, LB_SETITEMDATA, wParam, lParam);
    case CB_GETTOPINDEX:
        return List(c, LB_GETTOPINDEX);
    case CB_SETTOPINDEX:
        return List(c, LB_SETTOPINDEX, wParam) == LB_ERR ? CB_ERR : 0;
    case CB_GETHORIZONTALEXTENT:
        return List(c, LB_GETHORIZONTALEXTENT);
    case CB_SETHORIZONTALEXTENT:
        return List(c, LB_SETHORIZONTALEXTENT, wParam);
    case CB_INITSTORAGE:
        return List(c, LB_INITSTORAGE, wParam, lParam);
    case CB_SETLOCALE:
        return List(c, LB_SETLOCALE, wParam);
    case CB_GETLOCALE:
        return List(c, LB_GETLOCALE);
    case CB_DIR:
        return CB_ERR;
    // The field and the list's geometry.
    case CB_SETITEMHEIGHT: {
        const int height = LOWORD(lParam);
        if (height <= 0 || height > 255) return CB_ERR;
        if ((int)(INT_PTR)wParam == -1) {
            c->fieldHeight = height;
            c->fieldSet = true;
            Place(h, c);
        } else {
            List(c, LB_SETITEMHEIGHT, 0, MAKELPARAM(height, 0));
        }
        return 0;
    }
    case CB_GETITEMHEIGHT:
        if ((int)(INT_PTR)wParam == -1) return c->fieldHeight;
        return List(c, LB_GETITEMHEIGHT, 0);
    case CB_SHOWDROPDOWN:
        if (wParam)
            Drop(h, c);
        else
            Close(h, c, true, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return c->dropped;
    case CB_GETDROPPEDCONTROLRECT:
        if (lParam) *(RECT*)lParam = DroppedRect(h, c);
        return TRUE;
    case CB_SETDROPPEDWIDTH: {
        if ((int)(INT_PTR)wParam < 0) return CB_ERR;
        c->droppedWidth = (int)(INT_PTR)wParam;
        const RECT d = DroppedRect(h, c);
        return d.right - d.left;
    }
    case CB_GETDROPPEDWIDTH: {
        const RECT d = DroppedRect(h, c);
        return d.right - d.left;
    }
    case CB_SETEXTENDEDUI:
        c->extendedUI = wParam != 0;
        return CB_OKAY;
    case CB_GETEXTENDEDUI:
        return c->extendedUI;
    // The edit field's.
    case CB_LIMITTEXT:
        if (!c->edit) return CB_ERR;
        SendMessageW(c->edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_GETEDITSEL:
        if (!c->edit) return CB_ERR;
        return SendMessageW(c->edit, EM_GETSEL, wParam, lParam);
    case CB_SETEDITSEL:
        if (!c->edit) return CB_ERR;
        SendMessageW(c->edit, EM_SETSEL, (WPARAM)(INT_PTR)(SHORT)LOWORD(lParam),
                     (LPARAM)(SHORT)HIWORD(lParam));
        return TRUE;
    case CB_GETCOMBOBOXINFO: {
        auto* info = (COMBOBOXINFO*)lParam;
        if (!info) return FALSE;
        info->rcItem = ItemRect(h, c);
        info->rcButton = Kind(s) == CBS_SIMPLE ? RECT{0, 0, 0, 0} : ButtonRect(h);
        info->stateButton = Kind(s) == CBS_SIMPLE ? STATE_SYSTEM_INVISIBLE
                            : c->pressed          ? STATE_SYSTEM_PRESSED
                                                  : 0;
        info->hwndCombo = h;
        info->hwndItem = c->edit;
        info->hwndList = c->list;
        return TRUE;
    }
    default:
        return DefWindowProcW(h, msg, wParam, lParam);
    }
}

} // namespace

bool ComboListMouse(HWND combo, HWND list, UINT msg, WPARAM wParam, POINT pt) {
    Combo* c = ComboOf(combo);
    if (!c || !c->dropped || c->list != list) return false;
    (void)wParam;
    RECT client;
    GetClientRect(list, &client);
    const bool inList = PtInRect(&client, pt) != FALSE;
    POINT screen = pt;
    ClientToScreen(list, &screen);
    RECT self, frame;
    GetWindowRect(combo, &self);
    GetWindowRect(list, &frame);
    const bool onCombo = PtInRect(&self, screen) != FALSE;
    const bool onFrame = PtInRect(&frame, screen) != FALSE;
    auto hover = [&] {
        const LRESULT r = SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
        if (HIWORD(r)) return -1;
        const int i = LOWORD(r);
        if (i != (int)SendMessageW(list, LB_GETCURSEL, 0, 0))
            SendMessageW(list, LB_SETCURSEL, (WPARAM)i, 0);
        return i;
    };
    switch (msg) {
    case WM_MOUSEMOVE:
        if (inList) hover();
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (inList) {
            hover();
        } else if (!onFrame) {
            // A press on the combo closes the list as a second press of the button
            // would; anywhere else it cancels.
            Close(combo, c, false);
            (void)onCombo;
        }
        return true;
    case WM_LBUTTONUP:
        if (inList && hover() >= 0) {
            Close(combo, c, true);
        } else if (c->pressed) {
            // The release of the press that dropped the list leaves it down.
            c->pressed = false;
            InvalidateRect(combo, nullptr, TRUE);
        }
        return true;
    default:
        return false;
    }
}

WNDPROC ComboBoxProcedure() {
    return ComboProc;
}

} // namespace xeport::controls

BOOL GetComboBoxInfo(HWND combo, PCOMBOBOXINFO info) {
    return (BOOL)SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, (LPARAM)info);
}
