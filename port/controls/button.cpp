// The button control: push, check, radio, group and owner-drawn buttons in the
// classic look.
//
// Geometry (Windows leaves it open; the controls' tests draw the same rectangles):
// - push-like buttons (push, default push, push box, user button, and check or
//   radio buttons with BS_PUSHLIKE): the client area C is filled with the
//   WM_CTLCOLORBTN brush; a default push button frames C in COLOR_WINDOWFRAME and
//   goes on with C inset by 1 (R); DrawFrameControl(R, DFC_BUTTON,
//   DFCS_BUTTONPUSH, plus DFCS_PUSHED while pushed, DFCS_CHECKED for a checked
//   push-like button, DFCS_FLAT with BS_FLAT); the caption is drawn by DrawTextW
//   into R inset by 2, moved 1 right and 1 down while pushed or checked, in
//   COLOR_BTNTEXT (COLOR_GRAYTEXT disabled); the focus rectangle is R inset by 3.
// - check and radio buttons: C is filled with the WM_CTLCOLORSTATIC brush; the
//   mark is a 13 x 13 box (smaller when C is), at the left (at the right with
//   BS_LEFTTEXT), at the top, bottom or vertical middle ((height - 13) / 2) as
//   BS_TOP, BS_BOTTOM or neither say, drawn by DrawFrameControl(DFCS_BUTTONCHECK
//   or DFCS_BUTTONRADIO, plus DFCS_CHECKED when checked, DFCS_BUTTON3STATE |
//   DFCS_CHECKED when indeterminate, DFCS_PUSHED, DFCS_INACTIVE when disabled,
//   DFCS_FLAT); the label room is C without the box and a gap of 4 on its side;
//   the label in the device context's text colour (COLOR_GRAYTEXT disabled); the
//   focus rectangle is the label's own rectangle (DT_CALCRECT, placed as drawn)
//   inset by -1, within C, when the label is not empty.
// - group boxes: C is filled with the WM_CTLCOLORSTATIC brush; the frame is C from
//   half a line height down, DrawEdge(EDGE_ETCHED, BF_RECT); the caption's room
//   starts 8 pixels in (from the right with BS_RIGHT, centred with BS_CENTER), is
//   as wide as the caption plus 4 and a line high, is filled with the brush, and
//   holds the caption 2 pixels in.
// - captions: DT_LEFT, DT_RIGHT or DT_CENTER from BS_LEFT, BS_RIGHT, BS_CENTER (push
//   buttons centre by default, the others start left), DT_TOP, DT_BOTTOM or
//   DT_VCENTER from BS_TOP, BS_BOTTOM, neither; one line (DT_SINGLELINE) unless
//   BS_MULTILINE, whose wrapped text (DT_WORDBREAK) is placed by its measured height.
// - BS_BITMAP with a bitmap (BM_SETIMAGE) draws the bitmap centred in the caption's
//   room instead of the text.
#include <algorithm>

#include <xeport/btnctl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>

#include "port/controls/ctlcommon.h"
#include "port/controls/classes.h"

namespace xeport::controls {

namespace {

struct Button {
    HFONT font = nullptr;
    HANDLE image = nullptr;
    WPARAM imageType = IMAGE_BITMAP;
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    bool focus = false;
    bool mouseDown = false; // pressed by the left button; holds the capture
    bool spaceDown = false;
};

const int kMark = 13;
const int kMarkGap = 4;

DWORD Style(HWND h) {
    return (DWORD)GetWindowLongW(h, GWL_STYLE);
}

UINT Type(DWORD style) {
    return style & BS_TYPEMASK;
}

bool IsCheck(UINT t) {
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}

bool IsRadio(UINT t) {
    return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

bool IsPushLike(DWORD style) {
    const UINT t = Type(style);
    if (t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_PUSHBOX || t == BS_USERBUTTON)
        return true;
    return (IsCheck(t) || IsRadio(t)) && (style & BS_PUSHLIKE);
}

bool Clickable(UINT t) {
    return t != BS_GROUPBOX;
}

LRESULT DialogCode(DWORD style) {
    switch (Type(style)) {
    case BS_DEFPUSHBUTTON:
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
    case BS_PUSHBOX:
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX:
        return DLGC_STATIC;
    default:
        return DLGC_BUTTON;
    }
}

UINT TextFormat(DWORD style, bool push) {
    UINT f = DT_NOCLIP;
    switch (style & BS_CENTER) {
    case BS_LEFT:
        f |= DT_LEFT;
        break;
    case BS_RIGHT:
        f |= DT_RIGHT;
        break;
    case BS_CENTER:
        f |= DT_CENTER;
        break;
    default:
        f |= push ? DT_CENTER : DT_LEFT;
        break;
    }
    if (style & BS_MULTILINE) return f | DT_WORDBREAK;
    switch (style & BS_VCENTER) {
    case BS_TOP:
        return f | DT_TOP | DT_SINGLELINE;
    case BS_BOTTOM:
        return f | DT_BOTTOM | DT_SINGLELINE;
    default:
        return f | DT_VCENTER | DT_SINGLELINE;
    }
}

// The rectangle the caption takes in room when drawn with format.
RECT CaptionBox(HDC dc, const std::u16string& text, const RECT& room, UINT format) {
    RECT m{0, 0, room.right - room.left, 0};
    DrawTextW(dc, text.c_str(), (int)text.size(), &m,
              (format & ~(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT);
    const int w = m.right - m.left, h = m.bottom - m.top;
    RECT r = room;
    if (format & DT_CENTER)
        r.left = room.left + (room.right - room.left - w) / 2;
    else if (format & DT_RIGHT)
        r.left = room.right - w;
    r.right = r.left + w;
    if (format & DT_VCENTER)
        r.top = room.top + (room.bottom - room.top - h) / 2;
    else if (format & DT_BOTTOM)
        r.top = room.bottom - h;
    r.bottom = r.top + h;
    return r;
}

void DrawCaption(HDC dc, const Button* b, DWORD style, const std::u16string& text, RECT room,
                 UINT format) {
    if ((style & BS_BITMAP) && b->image && b->imageType == IMAGE_BITMAP) {
        BITMAP bm{};
        if (GetObjectW(b->image, sizeof bm, &bm)) {
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, b->image);
            const int x = room.left + (room.right - room.left - bm.bmWidth) / 2;
            const int y = room.top + (room.bottom - room.top - bm.bmHeight) / 2;
            BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        return;
    }
    if (text.empty()) return;
    if (format & DT_WORDBREAK) {
        // Wrapped text is placed by its measured height.
        const RECT box = CaptionBox(dc, text, room, format);
        room.top = box.top;
        room.bottom = box.bottom;
    }
    DrawTextW(dc, text.c_str(), (int)text.size(), &room, format);
}

void PaintPush(HWND h, HDC dc, const Button* b, DWORD style, const RECT& client) {
    HBRUSH brush = ControlColor(h, dc, WM_CTLCOLORBTN);
    FillRect(dc, &client, brush);
    RECT r = client;
    if (Type(style) == BS_DEFPUSHBUTTON) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    const UINT t = Type(style);
    const bool checked = b->check != BST_UNCHECKED && (IsCheck(t) || IsRadio(t));
    UINT state = DFCS_BUTTONPUSH;
    if (b->pushed) state |= DFCS_PUSHED;
    if (checked) state |= DFCS_CHECKED;
    if (style & BS_FLAT) state |= DFCS_FLAT;
    RECT frame = r;
    DrawFrameControl(dc, &frame, DFC_BUTTON, state);
    RECT room = r;
    InflateRect(&room, -2, -2);
    if (b->pushed || checked) OffsetRect(&room, 1, 1);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(h) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawCaption(dc, b, style, WindowText(h), room, TextFormat(style, true));
    if (b->focus) {
        RECT f = r;
        InflateRect(&f, -3, -3);
        DrawFocusRect(dc, &f);
    }
}

void PaintMark(HWND h, HDC dc, const Button* b, DWORD style, const RECT& client) {
    HBRUSH brush = ControlColor(h, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &client, brush);
    const int w = client.right - client.left, height = client.bottom - client.top;
    const int n = std::min(kMark, std::min(w, height));
    RECT box;
    box.left = (style & BS_LEFTTEXT) ? client.right - n : client.left;
    switch (style & BS_VCENTER) {
    case BS_TOP:
        box.top = client.top;
        break;
    case BS_BOTTOM:
        box.top = client.bottom - n;
        break;
    default:
        box.top = client.top + (height - n) / 2;
        break;
    }
    box.right = box.left + n;
    box.bottom = box.top + n;
    UINT state = IsRadio(Type(style)) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
    if (b->check == BST_CHECKED) state |= DFCS_CHECKED;
    if (b->check == BST_INDETERMINATE) state |= DFCS_BUTTON3STATE | DFCS_CHECKED;
    if (b->pushed) state |= DFCS_PUSHED;
    const bool enabled = IsWindowEnabled(h);
    if (!enabled) state |= DFCS_INACTIVE;
    if (style & BS_FLAT) state |= DFCS_FLAT;
    DrawFrameControl(dc, &box, DFC_BUTTON, state);
    RECT room = client;
    if (style & BS_LEFTTEXT)
        room.right -= n + kMarkGap;
    else
        room.left += n + kMarkGap;
    SetBkMode(dc, TRANSPARENT);
    if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    const std::u16string text = WindowText(h);
    const UINT format = TextFormat(style, false);
    DrawCaption(dc, b, style, text, room, format);
    if (b->focus && !text.empty()) {
        RECT f = CaptionBox(dc, text, room, format);
        InflateRect(&f, 1, 1);
        IntersectRect(&f, &f, &client);
        DrawFocusRect(dc, &f);
    }
}

void PaintGroup(HWND h, HDC dc, DWORD style, const RECT& client) {
    HBRUSH brush = ControlColor(h, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &client, brush);
    const int line = LineHeight(dc);
    RECT frame = client;
    frame.top += line / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    const std::u16string text = WindowText(h);
    if (text.empty()) return;
    RECT m{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), (int)text.size(), &m, DT_SINGLELINE | DT_CALCRECT);
    const int width = m.right - m.left + 4;
    RECT room{client.left + 8, client.top, client.left + 8 + width, client.top + line};
    if ((style & BS_CENTER) == BS_RIGHT) {
        room.right = client.right - 8;
        room.left = room.right - width;
    } else if ((style & BS_CENTER) == BS_CENTER) {
        room.left = client.left + (client.right - client.left - width) / 2;
        room.right = room.left + width;
    }
    FillRect(dc, &room, brush);
    SetBkMode(dc, TRANSPARENT);
    if (!IsWindowEnabled(h)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    RECT t = room;
    InflateRect(&t, -2, 0);
    DrawTextW(dc, text.c_str(), (int)text.size(), &t, DT_SINGLELINE | DT_LEFT | DT_NOCLIP);
}

void PaintOwner(HWND h, HDC dc, const Button* b, UINT action, const RECT& client) {
    ControlColor(h, dc, WM_CTLCOLORBTN);
    DRAWITEMSTRUCT di{};
    di.CtlType = ODT_BUTTON;
    di.CtlID = (UINT)GetDlgCtrlID(h);
    di.itemAction = action;
    if (b->pushed) di.itemState |= ODS_SELECTED;
    if (b->focus) di.itemState |= ODS_FOCUS;
    if (!IsWindowEnabled(h)) di.itemState |= ODS_DISABLED;
    di.hwndItem = h;
    di.hDC = dc;
    di.rcItem = client;
    if (HWND p = NotifyTarget(h)) SendMessageW(p, WM_DRAWITEM, di.CtlID, (LPARAM)&di);
}

void Paint(HWND h, HDC dc, const Button* b, UINT action) {
    const DWORD style = Style(h);
    RECT client;
    GetClientRect(h, &client);
    FontIn font(dc, b->font);
    const UINT t = Type(style);
    if (t == BS_OWNERDRAW)
        PaintOwner(h, dc, b, action, client);
    else if (t == BS_GROUPBOX)
        PaintGroup(h, dc, style, client);
    else if (IsPushLike(style))
        PaintPush(h, dc, b, style, client);
    else
        PaintMark(h, dc, b, style, client);
}

void Redraw(HWND h, const Button* b, UINT action) {
    DrawNow(h, [&](HDC dc) { Paint(h, dc, b, action); });
}

void SetPushed(HWND h, Button* b, bool pushed) {
    if (b->pushed == pushed) return;
    b->pushed = pushed;
    Redraw(h, b, ODA_SELECT);
}

// The other automatic radio buttons of the group: from the first sibling of the
// group (the nearest one at or before this one with WS_GROUP) up to the next one
// with WS_GROUP.
void UncheckGroup(HWND h) {
    HWND first = h;
    while (!(Style(first) & WS_GROUP)) {
        HWND prev = GetWindow(first, GW_HWNDPREV);
        if (!prev) break;
        first = prev;
    }
    for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c != first && (Style(c) & WS_GROUP)) break;
        if (c == h) continue;
        if (Type(Style(c)) == BS_AUTORADIOBUTTON &&
            (SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            SendMessageW(c, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

void Click(HWND h, Button* b) {
    switch (Type(Style(h))) {
    case BS_AUTOCHECKBOX:
        SendMessageW(h, BM_SETCHECK, b->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        break;
    case BS_AUTO3STATE:
        SendMessageW(h, BM_SETCHECK, (b->check + 1) % 3, 0);
        break;
    case BS_AUTORADIOBUTTON:
        UncheckGroup(h);
        SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);
        break;
    default:
        break;
    }
    NotifyCommand(h, BN_CLICKED);
}

bool Inside(HWND h, LPARAM lParam) {
    RECT c;
    GetClientRect(h, &c);
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return PtInRect(&c, pt) != FALSE;
}

// Ends a press without a click (capture lost, focus lost).
void CancelPress(HWND h, Button* b) {
    const bool captured = b->mouseDown;
    b->mouseDown = false;
    b->spaceDown = false;
    if (captured && GetCapture() == h) ReleaseCapture();
    SetPushed(h, b, false);
}

LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    Button* b = Lifecycle<Button>(h, msg);
    if (!b) return DefWindowProcW(h, msg, wParam, lParam);
    const DWORD style = Style(h);
    const UINT type = Type(style);
    switch (msg) {
    case WM_GETDLGCODE:
        return DialogCode(style);
    case WM_NCHITTEST:
        if (type == BS_GROUPBOX) return HTTRANSPARENT;
        return DefWindowProcW(h, msg, wParam, lParam);
    case WM_SETFONT:
        b->font = (HFONT)wParam;
        if (LOWORD(lParam)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return (LRESULT)b->font;
    case WM_SETTEXT: {
        const LRESULT r = DefWindowProcW(h, msg, wParam, lParam);
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE:
        if (!wParam) CancelPress(h, b);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        return 1; // painting covers the whole client area
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintMessage(h, msg, wParam,
                            [&](HDC dc, const RECT&) { Paint(h, dc, b, ODA_DRAWENTIRE); });
    case WM_LBUTTONDBLCLK:
        if (type == BS_OWNERDRAW || IsRadio(type)) {
            NotifyCommand(h, BN_DOUBLECLICKED);
            return 0;
        }
        if (style & BS_NOTIFY) NotifyCommand(h, BN_DOUBLECLICKED);
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (!Clickable(type)) return 0;
        if (GetFocus() != h) SetFocus(h);
        if (!IsWindow(h)) return 0;
        b->mouseDown = true;
        SetCapture(h);
        SetPushed(h, b, true);
        return 0;
    case WM_MOUSEMOVE:
        if (b->mouseDown && GetCapture() == h) SetPushed(h, b, Inside(h, lParam));
        return 0;
    case WM_LBUTTONUP: {
        if (!b->mouseDown) return 0;
        const bool click = Inside(h, lParam) && b->pushed;
        b->mouseDown = false;
        if (GetCapture() == h) ReleaseCapture();
        SetPushed(h, b, false);
        if (click && IsWindowEnabled(h)) Click(h, b);
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (b->mouseDown && (HWND)lParam != h) {
            b->mouseDown = false;
            SetPushed(h, b, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && Clickable(type) && !b->mouseDown && !b->spaceDown) {
            b->spaceDown = true;
            SetPushed(h, b, true);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && b->spaceDown) {
            b->spaceDown = false;
            SetPushed(h, b, false);
            if (IsWindowEnabled(h)) Click(h, b);
        }
        return 0;
    case WM_SETFOCUS:
        b->focus = true;
        Redraw(h, b, ODA_FOCUS);
        if (style & BS_NOTIFY) NotifyCommand(h, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        b->focus = false;
        if (b->spaceDown || b->mouseDown) CancelPress(h, b);
        if (IsWindow(h)) Redraw(h, b, ODA_FOCUS);
        if (style & BS_NOTIFY) NotifyCommand(h, BN_KILLFOCUS);
        return 0;
    case BM_GETCHECK:
        return (IsCheck(type) || IsRadio(type)) ? b->check : BST_UNCHECKED;
    case BM_SETCHECK: {
        if (!IsCheck(type) && !IsRadio(type)) return 0;
        UINT c = (UINT)wParam;
        if (c > BST_INDETERMINATE ||
            (c == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE))
            c = BST_CHECKED;
        if (c != b->check) {
            b->check = c;
            Redraw(h, b, ODA_SELECT);
        }
        return 0;
    }
    case BM_GETSTATE: {
        LRESULT s = (IsCheck(type) || IsRadio(type)) ? b->check : 0;
        if (b->pushed) s |= BST_PUSHED;
        if (b->focus) s |= BST_FOCUS;
        return s;
    }
    case BM_SETSTATE:
        SetPushed(h, b, wParam != 0);
        return 0;
    case BM_SETSTYLE:
        // The button's own bits (the low word); the window's styles stay.
        SetWindowLongW(h, GWL_STYLE, (LONG)((style & 0xFFFF0000u) | LOWORD(wParam)));
        if (LOWORD(lParam)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case BM_CLICK:
        if (!IsWindowEnabled(h) || !Clickable(type)) return 0;
        SetPushed(h, b, true);
        SetPushed(h, b, false);
        Click(h, b);
        return 0;
    case BM_GETIMAGE:
        return wParam == b->imageType ? (LRESULT)b->image : 0;
    case BM_SETIMAGE: {
        if (wParam != IMAGE_BITMAP && wParam != IMAGE_ICON) return 0;
        HANDLE old = b->imageType == wParam ? b->image : nullptr;
        b->image = (HANDLE)lParam;
        b->imageType = wParam;
        InvalidateRect(h, nullptr, TRUE);
        return (LRESULT)old;
    }
    default:
        return DefWindowProcW(h, msg, wParam, lParam);
    }
}

} // namespace

WNDPROC ButtonProcedure() {
    return ButtonProc;
}

} // namespace xeport::controls

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND b = GetDlgItem(dialog, id);
    if (!b) return FALSE;
    SendMessageW(b, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND b = GetDlgItem(dialog, id);
    return b ? (UINT)SendMessageW(b, BM_GETCHECK, 0, 0) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    if (!dialog) return FALSE;
    for (int id = first; id <= last; ++id)
        if (HWND b = GetDlgItem(dialog, id))
            SendMessageW(b, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}
