// The standard controls of the layer driven by random input: a control of a kind
// and style the bytes choose, then messages of its own with random arguments
// (buffers where a message writes), keys, characters, clicks and drags, pastes of
// any text and new window texts. After every step the control's answers stay in
// range: selections and carets within the text, lines that start in order,
// positions within their ranges, selected buttons and items among those there are.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <xeport/btnctl.h>
#include <xeport/clipboard.h>
#include <xeport/clock.h>
#include <xeport/commctrl.h>
#include <xeport/editctl.h>
#include <xeport/gditools.h>
#include <xeport/listctl.h>
#include <xeport/staticctl.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>

#include "fuzz_input.h"

namespace {

struct Reader : FuzzReader {
    uint32_t dword() { return word() | ((uint32_t)word() << 16); }
    // Mostly small numbers, sometimes the edges.
    int32_t number() {
        switch (byte() % 8) {
        case 0:
            return -1;
        case 1:
            return -2;
        case 2:
            return 0x7FFFFFFF;
        case 3:
            return (int32_t)dword();
        default:
            return small();
        }
    }
    std::u16string text(size_t max) {
        const size_t len = std::min<size_t>(byte() % (max + 1), (n - at) / 2);
        std::u16string s(len, u'\0');
        // Letters, blanks and line breaks are the interesting part; any unit may come.
        static const char16_t common[] = u"ab \t\r\n\xD83D\xDE00\x00E9-.";
        for (size_t i = 0; i < len; ++i) {
            const uint16_t w = word();
            s[i] = (w & 0x8000) ? common[w % (sizeof common / 2 - 1)] : (char16_t)(w ? w : 1);
        }
        return s;
    }
};

HWND Parent() {
    static HWND h = [] {
        xeport::SetFixedTestFont(true);
        xeport::ClockPin(100000, 1797426309250);
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"XeFuzzControlParent";
        RegisterClassW(&wc);
        return CreateWindowExW(0, u"XeFuzzControlParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400,
                               300, nullptr, nullptr, nullptr, nullptr);
    }();
    return h;
}

void Pump() {
    MSG m;
    for (int i = 0; i < 4096 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

void Fail() {
    std::abort();
}

int TextLength(HWND h) {
    return (int)SendMessageW(h, WM_GETTEXTLENGTH, 0, 0);
}

void CheckEdit(HWND h) {
    const int len = TextLength(h);
    DWORD a = 0, b = 0;
    SendMessageW(h, EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
    if (a > b || (int)b > len) Fail();
    const int lines = (int)SendMessageW(h, EM_GETLINECOUNT, 0, 0);
    if (lines < 1 || lines > len + 1) Fail();
    int before = -1;
    for (int i = 0; i < lines && i < 64; ++i) {
        const int start = (int)SendMessageW(h, EM_LINEINDEX, (WPARAM)i, 0);
        if (start <= before || start > len) Fail();
        before = start;
    }
    const LRESULT first = SendMessageW(h, EM_GETFIRSTVISIBLELINE, 0, 0);
    if (first < 0 || first > len) Fail();
    std::u16string t((size_t)len + 1, u'\0');
    if ((int)SendMessageW(h, WM_GETTEXT, t.size(), (LPARAM)t.data()) != len) Fail();
}

void CheckButton(HWND h) {
    const LRESULT s = SendMessageW(h, BM_GETSTATE, 0, 0);
    if (s & ~(LRESULT)(BST_CHECKED | BST_INDETERMINATE | BST_PUSHED | BST_FOCUS)) Fail();
    if (SendMessageW(h, BM_GETCHECK, 0, 0) > BST_INDETERMINATE) Fail();
}

void CheckList(HWND h) {
    const LRESULT n = SendMessageW(h, LB_GETCOUNT, 0, 0);
    if (n < 0) Fail();
    const LRESULT cur = SendMessageW(h, LB_GETCURSEL, 0, 0);
    if (cur < -1 || cur >= (n ? n : 1)) Fail();
    const LRESULT caret = SendMessageW(h, LB_GETCARETINDEX, 0, 0);
    if (caret < 0 || caret >= (n ? n : 1)) Fail();
    const LRESULT top = SendMessageW(h, LB_GETTOPINDEX, 0, 0);
    if (top < 0 || top > n) Fail();
    const LRESULT sel = SendMessageW(h, LB_GETSELCOUNT, 0, 0);
    if (sel != LB_ERR && (sel < 0 || sel > n)) Fail();
    for (LRESULT i = 0; i < n && i < 16; ++i)
        if (SendMessageW(h, LB_GETTEXTLEN, (WPARAM)i, 0) < 0) Fail();
}

void CheckCombo(HWND h) {
    const LRESULT n = SendMessageW(h, CB_GETCOUNT, 0, 0);
    if (n < 0) Fail();
    const LRESULT cur = SendMessageW(h, CB_GETCURSEL, 0, 0);
    if (cur < -1 || cur >= (n ? n : 1)) Fail();
    COMBOBOXINFO info{sizeof info, {}, {}, 0, nullptr, nullptr, nullptr};
    if (!GetComboBoxInfo(h, &info) || !IsWindow(info.hwndList)) Fail();
    if (info.hwndItem) CheckEdit(info.hwndItem);
    const bool dropped = SendMessageW(h, CB_GETDROPPEDSTATE, 0, 0) != 0;
    if (dropped && !IsWindowVisible(info.hwndList)) Fail();
    CheckList(info.hwndList);
}

void CheckUpDown(HWND h) {
    int lo = 0, hi = 0;
    SendMessageW(h, UDM_GETRANGE32, (WPARAM)&lo, (LPARAM)&hi);
    const int pos = (int)SendMessageW(h, UDM_GETPOS32, 0, 0);
    if (pos < std::min(lo, hi) || pos > std::max(lo, hi)) Fail();
    const HWND buddy = (HWND)SendMessageW(h, UDM_GETBUDDY, 0, 0);
    if (buddy && !IsWindow(buddy)) Fail();
}

void CheckProgress(HWND h) {
    const int lo = (int)SendMessageW(h, PBM_GETRANGE, TRUE, 0);
    const int hi = (int)SendMessageW(h, PBM_GETRANGE, FALSE, 0);
    const int pos = (int)SendMessageW(h, PBM_GETPOS, 0, 0);
    if (pos < std::min(lo, hi) || pos > std::max(lo, hi)) Fail();
}

void CheckTab(HWND h) {
    const LRESULT n = SendMessageW(h, TCM_GETITEMCOUNT, 0, 0);
    if (n < 0) Fail();
    for (UINT q : {TCM_GETCURSEL, TCM_GETCURFOCUS}) {
        const LRESULT i = SendMessageW(h, q, 0, 0);
        if (i < -1 || i >= n) Fail();
    }
    if (SendMessageW(h, TCM_GETROWCOUNT, 0, 0) < 1) Fail();
    for (LRESULT i = 0; i < n && i < 16; ++i) {
        RECT r;
        if (!SendMessageW(h, TCM_GETITEMRECT, (WPARAM)i, (LPARAM)&r) || r.right < r.left || r.bottom < r.top)
            Fail();
    }
}

struct Kind {
    const char16_t* cls;
    std::vector<DWORD> styles; // chosen from, and or-ed together
    std::vector<UINT> messages;
    void (*check)(HWND);
};

const Kind kKinds[] = {
    {u"Button",
     {BS_PUSHBUTTON, BS_DEFPUSHBUTTON, BS_AUTOCHECKBOX, BS_AUTO3STATE, BS_AUTORADIOBUTTON,
      BS_GROUPBOX, BS_OWNERDRAW, BS_PUSHLIKE, BS_MULTILINE, BS_NOTIFY, BS_FLAT, BS_LEFTTEXT,
      BS_BITMAP},
     {BM_GETCHECK, BM_SETCHECK, BM_GETSTATE, BM_SETSTATE, BM_SETSTYLE, BM_CLICK, BM_GETIMAGE,
      WM_ENABLE, WM_GETDLGCODE, WM_KILLFOCUS, WM_CAPTURECHANGED},
     CheckButton},
    {u"Static",
     {SS_LEFT, SS_CENTER, SS_RIGHT, SS_SIMPLE, SS_ETCHEDFRAME, SS_GRAYRECT, SS_OWNERDRAW, SS_BITMAP,
      SS_NOTIFY, SS_NOPREFIX, SS_CENTERIMAGE, SS_ENDELLIPSIS, SS_SUNKEN},
     {STM_GETIMAGE, WM_ENABLE, WM_GETDLGCODE, WM_NCHITTEST},
     nullptr},
    {u"Edit",
     {ES_MULTILINE, ES_AUTOHSCROLL, ES_AUTOVSCROLL, ES_WANTRETURN, ES_READONLY, ES_CENTER, ES_RIGHT,
      ES_UPPERCASE, ES_LOWERCASE, ES_PASSWORD, ES_NUMBER, ES_NOHIDESEL, WS_HSCROLL, WS_VSCROLL},
     {EM_SETSEL,
      EM_GETSEL,
      EM_SCROLL,
      EM_LINESCROLL,
      EM_SCROLLCARET,
      EM_GETMODIFY,
      EM_SETMODIFY,
      EM_GETLINECOUNT,
      EM_LINEINDEX,
      EM_LINELENGTH,
      EM_REPLACESEL,
      EM_GETLINE,
      EM_LIMITTEXT,
      EM_CANUNDO,
      EM_UNDO,
      EM_LINEFROMCHAR,
      EM_SETTABSTOPS,
      EM_SETPASSWORDCHAR,
      EM_EMPTYUNDOBUFFER,
      EM_GETFIRSTVISIBLELINE,
      EM_SETREADONLY,
      EM_SETMARGINS,
      EM_GETMARGINS,
      EM_POSFROMCHAR,
      EM_CHARFROMPOS,
      EM_GETRECT,
      EM_SETRECT,
      EM_SETRECTNP,
      WM_CUT,
      WM_COPY,
      WM_PASTE,
      WM_CLEAR,
      WM_UNDO,
      WM_VSCROLL,
      WM_HSCROLL,
      WM_MOUSEWHEEL,
      WM_SETFOCUS,
      WM_KILLFOCUS,
      WM_GETDLGCODE},
     CheckEdit},
    {u"ListBox",
     {LBS_NOTIFY, LBS_SORT, LBS_MULTIPLESEL, LBS_EXTENDEDSEL, LBS_OWNERDRAWFIXED, LBS_HASSTRINGS,
      LBS_NOINTEGRALHEIGHT, LBS_USETABSTOPS, LBS_WANTKEYBOARDINPUT, LBS_DISABLENOSCROLL, LBS_NOSEL,
      WS_VSCROLL, WS_HSCROLL},
     {LB_ADDSTRING,
      LB_INSERTSTRING,
      LB_DELETESTRING,
      LB_RESETCONTENT,
      LB_SETSEL,
      LB_SETCURSEL,
      LB_GETSEL,
      LB_GETCURSEL,
      LB_GETTEXT,
      LB_GETTEXTLEN,
      LB_SELECTSTRING,
      LB_GETTOPINDEX,
      LB_FINDSTRING,
      LB_GETSELCOUNT,
      LB_GETSELITEMS,
      LB_SETTABSTOPS,
      LB_SETHORIZONTALEXTENT,
      LB_SETTOPINDEX,
      LB_GETITEMRECT,
      LB_GETITEMDATA,
      LB_SETITEMDATA,
      LB_SELITEMRANGE,
      LB_SETANCHORINDEX,
      LB_SETCARETINDEX,
      LB_SETITEMHEIGHT,
      LB_FINDSTRINGEXACT,
      LB_ITEMFROMPOINT,
      LB_SELITEMRANGEEX,
      LB_INITSTORAGE,
      WM_VSCROLL,
      WM_HSCROLL,
      WM_MOUSEWHEEL,
      WM_CHAR},
     CheckList},
    {u"ComboBox",
     {CBS_SIMPLE, CBS_DROPDOWN, CBS_DROPDOWNLIST, CBS_OWNERDRAWFIXED, CBS_AUTOHSCROLL, CBS_SORT,
      CBS_HASSTRINGS, CBS_UPPERCASE, CBS_DISABLENOSCROLL, WS_VSCROLL},
     {CB_ADDSTRING,       CB_INSERTSTRING,    CB_DELETESTRING,
      CB_RESETCONTENT,    CB_GETCOUNT,        CB_GETCURSEL,
      CB_SETCURSEL,       CB_GETLBTEXT,       CB_GETLBTEXTLEN,
      CB_FINDSTRING,      CB_SELECTSTRING,    CB_SHOWDROPDOWN,
      CB_GETITEMDATA,     CB_SETITEMDATA,     CB_GETDROPPEDCONTROLRECT,
      CB_SETITEMHEIGHT,   CB_GETITEMHEIGHT,   CB_SETEXTENDEDUI,
      CB_GETDROPPEDSTATE, CB_FINDSTRINGEXACT, CB_SETTOPINDEX,
      CB_SETDROPPEDWIDTH, CB_LIMITTEXT,       CB_GETEDITSEL,
      CB_SETEDITSEL,      CB_GETCOMBOBOXINFO, WM_CHAR,
      WM_KILLFOCUS},
     CheckCombo},
    {UPDOWN_CLASSW,
     {UDS_WRAP, UDS_SETBUDDYINT, UDS_ALIGNRIGHT, UDS_ALIGNLEFT, UDS_AUTOBUDDY, UDS_ARROWKEYS, UDS_HORZ,
      UDS_NOTHOUSANDS},
     {UDM_SETRANGE, UDM_GETRANGE, UDM_SETPOS, UDM_GETPOS, UDM_SETBUDDY, UDM_GETBUDDY, UDM_SETACCEL,
      UDM_GETACCEL, UDM_SETBASE, UDM_GETBASE, UDM_SETRANGE32, UDM_GETRANGE32, UDM_SETPOS32,
      UDM_GETPOS32, WM_ENABLE, WM_CAPTURECHANGED, WM_TIMER},
     CheckUpDown},
    {PROGRESS_CLASSW,
     {PBS_SMOOTH, PBS_VERTICAL, PBS_MARQUEE},
     {PBM_SETRANGE, PBM_SETPOS, PBM_DELTAPOS, PBM_SETSTEP, PBM_STEPIT, PBM_SETRANGE32, PBM_GETRANGE,
      PBM_GETPOS, PBM_SETBARCOLOR, PBM_SETMARQUEE, PBM_GETSTEP, PBM_GETBKCOLOR, PBM_GETBARCOLOR,
      PBM_SETBKCOLOR},
     CheckProgress},
    {WC_TABCONTROLW,
     {TCS_BOTTOM, TCS_VERTICAL, TCS_MULTILINE, TCS_FIXEDWIDTH, TCS_RAGGEDRIGHT, TCS_FOCUSONBUTTONDOWN,
      TCS_OWNERDRAWFIXED, TCS_BUTTONS, TCS_FLATBUTTONS, TCS_FOCUSNEVER, TCS_HOTTRACK},
     {TCM_INSERTITEMW, TCM_INSERTITEMW, TCM_SETITEMW,       TCM_GETITEMW,       TCM_DELETEITEM,
      TCM_DELETEALLITEMS, TCM_GETITEMRECT, TCM_GETCURSEL,      TCM_SETCURSEL,      TCM_HITTEST,
      TCM_SETITEMEXTRA, TCM_ADJUSTRECT,  TCM_SETITEMSIZE,    TCM_REMOVEIMAGE,    TCM_SETPADDING,
      TCM_GETROWCOUNT,  TCM_GETCURFOCUS, TCM_SETCURFOCUS,    TCM_SETMINTABWIDTH, TCM_DESELECTALL,
      TCM_HIGHLIGHTITEM, TCM_SETEXTENDEDSTYLE, TCM_GETITEMCOUNT, WM_HSCROLL, WM_SETFONT},
     CheckTab},
};

// A sibling made before the control, for an up-down control to take as its buddy,
// away from the clicks.
HWND g_buddy = nullptr;

// Sends msg with arguments from the bytes; buffers stand where the message writes.
void Send(HWND h, UINT msg, Reader& r) {
    WPARAM w = (WPARAM)(INT_PTR)r.number();
    LPARAM l = (LPARAM)(INT_PTR)r.number();
    std::u16string buf(300, u'\0');
    RECT rect{r.small(), r.small(), r.small() + 100, r.small() + 60};
    int stops[4] = {r.small(), r.small(), r.small(), r.small()};
    DWORD a = 0, b = 0;
    std::u16string text;
    switch (msg) {
    case EM_GETSEL:
    case CB_GETEDITSEL:
        w = (WPARAM)&a;
        l = (LPARAM)&b;
        break;
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING:
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING:
        if (msg == LB_INSERTSTRING || msg == CB_INSERTSTRING) w = (WPARAM)(INT_PTR)r.small();
        text = r.text(40);
        l = (r.byte() & 7) ? (LPARAM)text.c_str() : 0;
        break;
    case LB_GETTEXT:
    case CB_GETLBTEXT:
        l = (LPARAM)buf.data();
        break;
    case LB_GETITEMRECT:
    case CB_GETDROPPEDCONTROLRECT:
        l = (LPARAM)&rect;
        break;
    case LB_GETSELITEMS:
    case LB_SETTABSTOPS:
        w = r.byte() % 5;
        l = (LPARAM)stops;
        break;
    case CB_GETCOMBOBOXINFO: {
        static COMBOBOXINFO info;
        info.cbSize = sizeof info;
        l = (LPARAM)&info;
        break;
    }
    case LB_ITEMFROMPOINT:
        l = MAKELPARAM(r.small(), r.small() * 2);
        break;
    case EM_REPLACESEL:
        text = r.text(40);
        l = (LPARAM)text.c_str();
        break;
    case EM_GETLINE:
        *(WORD*)buf.data() = (WORD)(r.byte() % 200);
        l = (LPARAM)buf.data();
        break;
    case EM_GETRECT:
        l = (LPARAM)&rect;
        break;
    case EM_SETRECT:
    case EM_SETRECTNP:
        l = (r.byte() & 1) ? (LPARAM)&rect : 0;
        break;
    case EM_SETTABSTOPS:
        w = r.byte() % 5;
        l = (LPARAM)stops;
        break;
    case EM_CHARFROMPOS:
    case WM_NCHITTEST:
        l = MAKELPARAM(r.small() * 3, r.small());
        break;
    case BM_SETIMAGE:
    case STM_SETIMAGE:
        l = 0;
        break;
    case WM_GETDLGCODE: {
        static MSG asked{};
        asked.message = (r.byte() & 1) ? WM_KEYDOWN : WM_CHAR;
        asked.wParam = r.byte();
        l = (r.byte() & 1) ? (LPARAM)&asked : 0;
        break;
    }
    case WM_CAPTURECHANGED:
    case WM_KILLFOCUS:
    case WM_SETFOCUS:
    case WM_SETFONT:
        w = l = 0;
        break;
    case UDM_SETBUDDY:
        w = (r.byte() & 1) ? (WPARAM)g_buddy : 0;
        break;
    case UDM_SETACCEL:
    case UDM_GETACCEL: {
        static UDACCEL accel[4];
        for (UDACCEL& a : accel) a = UDACCEL{(UINT)(r.byte() % 8), (UINT)r.small()};
        w = r.byte() % 5;
        l = (r.byte() & 7) ? (LPARAM)accel : 0;
        break;
    }
    case UDM_GETRANGE32:
        w = (WPARAM)&a;
        l = (LPARAM)&b;
        break;
    case UDM_GETPOS32:
    case PBM_GETRANGE: {
        static PBRANGE range;
        l = (r.byte() & 1) ? (LPARAM)&range : 0;
        break;
    }
    case TCM_INSERTITEMW:
    case TCM_SETITEMW:
    case TCM_GETITEMW: {
        // The item's application bytes may be many (TCM_SETITEMEXTRA): room for them.
        static std::vector<unsigned char> room(sizeof(TCITEMW) + 0x10000);
        auto* item = (TCITEMW*)room.data();
        *item = TCITEMW{};
        item->mask = r.byte();
        item->dwState = r.byte() & 3;
        item->dwStateMask = r.byte() & 3;
        item->iImage = r.small();
        item->lParam = r.number();
        if (msg == TCM_GETITEMW) {
            item->pszText = buf.data();
            item->cchTextMax = r.small() % (int)buf.size();
        } else {
            text = r.text(40);
            item->pszText = (r.byte() & 7) ? text.data() : nullptr;
        }
        if (msg != TCM_SETITEMW || (r.byte() & 1)) w = (WPARAM)(INT_PTR)r.small();
        l = (LPARAM)item;
        break;
    }
    case TCM_GETITEMRECT:
    case TCM_ADJUSTRECT:
        l = (r.byte() & 7) ? (LPARAM)&rect : 0;
        break;
    case TCM_HITTEST: {
        static TCHITTESTINFO info;
        info.pt = POINT{r.small() * 2, r.small()};
        l = (r.byte() & 7) ? (LPARAM)&info : 0;
        break;
    }
    case TCM_SETITEMSIZE:
    case TCM_SETPADDING:
        l = MAKELPARAM(r.byte(), r.byte() % 64);
        break;
    default:
        break;
    }
    SendMessageW(h, msg, w, l);
}

void Input(HWND h, Reader& r) {
    RECT c;
    GetClientRect(h, &c);
    POINT pt{r.small() % 200, r.small() % 60};
    ClientToScreen(h, &pt);
    switch (r.byte() % 8) {
    case 0: { // a key, maybe with a modifier held
        static const WORD keys[] = {VK_LEFT,  VK_RIGHT,  VK_UP,   VK_DOWN,   VK_HOME,
                                    VK_END,   VK_PRIOR,  VK_NEXT, VK_DELETE, VK_BACK,
                                    VK_SPACE, VK_RETURN, VK_TAB,  VK_INSERT, 'A',
                                    'C',      'V',       'X',     'Z'};
        static const WORD mods[] = {0, VK_SHIFT, VK_CONTROL};
        const WORD mod = mods[r.byte() % 3];
        const WORD key = keys[r.byte() % (sizeof keys / sizeof keys[0])];
        SetFocus(h);
        if (mod) xeport::InputKey(mod, false);
        xeport::InputKey(key, false);
        xeport::InputKey(key, true);
        if (mod) xeport::InputKey(mod, true);
        break;
    }
    case 1: // a character as typed
        SendMessageW(h, WM_CHAR, r.word(), 1);
        break;
    case 2: // a click
        xeport::InputMouseMove(pt.x, pt.y);
        xeport::InputMouseButton(VK_LBUTTON, false);
        xeport::InputMouseButton(VK_LBUTTON, true);
        break;
    case 3: { // a drag
        xeport::InputMouseMove(pt.x, pt.y);
        xeport::InputMouseButton(VK_LBUTTON, false);
        Pump();
        xeport::InputMouseMove(pt.x + r.small(), pt.y + r.small());
        Pump();
        xeport::InputMouseButton(VK_LBUTTON, true);
        break;
    }
    case 4: { // a paste
        const std::u16string t = r.text(60);
        FuzzSetClipboard(CF_UNICODETEXT, t.c_str(), (t.size() + 1) * 2);
        SendMessageW(h, WM_PASTE, 0, 0);
        break;
    }
    case 5: {
        const std::u16string t = r.text(80);
        SetWindowTextW(h, t.c_str());
        break;
    }
    case 6: // a resize
        SetWindowPos(h, nullptr, 0, 0, 1 + r.byte(), 1 + r.byte() / 2, SWP_NOMOVE | SWP_NOZORDER);
        break;
    default:
        xeport::ClockAdvance(r.byte() * 10);
        break;
    }
    Pump();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader r{{data, size}};
    const HWND parent = Parent();
    const Kind& kind = kKinds[r.byte() % (sizeof kKinds / sizeof kKinds[0])];
    DWORD style = WS_CHILD | WS_VISIBLE;
    for (int i = r.byte() % 5; i > 0; --i) style |= kind.styles[r.byte() % kind.styles.size()];
    g_buddy = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 300, 250, 60, 20, parent,
                              (HMENU)(INT_PTR)2, nullptr, nullptr);
    const std::u16string first = r.text(30);
    HWND h = CreateWindowExW(0, kind.cls, first.c_str(), style, 10, 10, 20 + r.byte(),
                             10 + r.byte() / 2, parent, (HMENU)(INT_PTR)1, nullptr, nullptr);
    if (!h) Fail();
    int steps = 0;
    while (r.more() && steps++ < 200) {
        if (r.byte() & 1)
            Send(h, kind.messages[r.byte() % kind.messages.size()], r);
        else
            Input(h, r);
        if (!IsWindow(h)) Fail();
        if (kind.check) kind.check(h);
        // Painting too, now and then.
        if ((steps & 7) == 0)
            RedrawWindow(parent, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    ReleaseCapture();
    DestroyWindow(h);
    DestroyWindow(g_buddy);
    Pump();
    return 0;
}
