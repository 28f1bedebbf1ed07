// The static control: text, rectangles, frames, etched lines, bitmaps and owner
// drawing.
//
// Geometry (open on Windows; the tests draw the same): every kind but the owner-
// drawn one first fills its client area C with the WM_CTLCOLORSTATIC brush. Text
// is drawn by DrawTextW into C with DT_LEFT, DT_CENTER or DT_RIGHT from the style,
// DT_WORDBREAK (not for SS_LEFTNOWORDWRAP and SS_SIMPLE, which keep one line),
// DT_EXPANDTABS, DT_NOPREFIX with SS_NOPREFIX, DT_EDITCONTROL with SS_EDITCONTROL,
// the ellipsis of SS_*ELLIPSIS, and SS_CENTERIMAGE as one line centred vertically.
// Black, grey and white rectangles fill C with COLOR_WINDOWFRAME, COLOR_3DSHADOW
// and COLOR_3DHIGHLIGHT; their frames are FrameRect(C) in the same colours. Etched
// lines are DrawEdge(C, EDGE_ETCHED) with BF_TOP (horizontal), BF_LEFT (vertical)
// or BF_RECT (frame). A bitmap stands at C's top left, or centred with
// SS_CENTERIMAGE; without SS_REALSIZECONTROL or SS_CENTERIMAGE the static takes
// the bitmap's size when it gets it.
#include <xeport/staticctl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>

#include "port/controls/classes.h"
#include "port/controls/ctlcommon.h"

namespace xeport::controls {

namespace {

struct Static {
    HFONT font = nullptr;
    HANDLE image = nullptr;
    WPARAM imageType = IMAGE_BITMAP;
};

UINT Kind(DWORD style) {
    return style & SS_TYPEMASK;
}

bool IsText(UINT kind) {
    return kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT || kind == SS_SIMPLE ||
           kind == SS_LEFTNOWORDWRAP;
}

UINT TextFormat(DWORD style) {
    const UINT kind = Kind(style);
    UINT f = DT_EXPANDTABS;
    if (kind == SS_CENTER) f |= DT_CENTER;
    if (kind == SS_RIGHT) f |= DT_RIGHT;
    if (kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP)
        f |= DT_SINGLELINE;
    else
        f |= DT_WORDBREAK;
    if (style & SS_CENTERIMAGE) f = (f & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    if (style & SS_NOPREFIX) f |= DT_NOPREFIX;
    if (style & SS_EDITCONTROL) f |= DT_EDITCONTROL;
    switch (style & SS_ELLIPSISMASK) {
    case SS_ENDELLIPSIS:
        f |= DT_END_ELLIPSIS;
        break;
    case SS_PATHELLIPSIS:
        f |= DT_PATH_ELLIPSIS;
        break;
    case SS_WORDELLIPSIS:
        f |= DT_WORD_ELLIPSIS;
        break;
    default:
        break;
    }
    return f;
}

int RectColour(UINT kind) {
    switch (kind) {
    case SS_BLACKRECT:
    case SS_BLACKFRAME:
        return COLOR_WINDOWFRAME;
    case SS_GRAYRECT:
    case SS_GRAYFRAME:
        return COLOR_3DSHADOW;
    default:
        return COLOR_3DHIGHLIGHT;
    }
}

void Paint(HWND h, HDC dc, const Static* s) {
    const DWORD style = (DWORD)GetWindowLongW(h, GWL_STYLE);
    const UINT kind = Kind(style);
    RECT c;
    GetClientRect(h, &c);
    FontIn font(dc, s->font);
    HBRUSH brush = ControlColor(h, dc, WM_CTLCOLORSTATIC);
    if (kind == SS_OWNERDRAW) {
        DRAWITEMSTRUCT di{};
        di.CtlType = ODT_STATIC;
        di.CtlID = (UINT)GetDlgCtrlID(h);
        di.itemAction = ODA_DRAWENTIRE;
        if (!IsWindowEnabled(h)) di.itemState = ODS_DISABLED;
        di.hwndItem = h;
        di.hDC = dc;
        di.rcItem = c;
        if (HWND p = NotifyTarget(h)) SendMessageW(p, WM_DRAWITEM, di.CtlID, (LPARAM)&di);
        return;
    }
    FillRect(dc, &c, brush);
    switch (kind) {
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
        FillRect(dc, &c, GetSysColorBrush(RectColour(kind)));
        return;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
        FrameRect(dc, &c, GetSysColorBrush(RectColour(kind)));
        return;
    case SS_ETCHEDHORZ:
        DrawEdge(dc, &c, EDGE_ETCHED, BF_TOP);
        return;
    case SS_ETCHEDVERT:
        DrawEdge(dc, &c, EDGE_ETCHED, BF_LEFT);
        return;
    case SS_ETCHEDFRAME:
        DrawEdge(dc, &c, EDGE_ETCHED, BF_RECT);
        return;
    case SS_BITMAP: {
        BITMAP bm{};
        if (!s->image || s->imageType != IMAGE_BITMAP || !GetObjectW(s->image, sizeof bm, &bm))
            return;
        int x = c.left, y = c.top;
        if (style & SS_CENTERIMAGE) {
            x += (c.right - c.left - bm.bmWidth) / 2;
            y += (c.bottom - c.top - bm.bmHeight) / 2;
        }
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, s->image);
        BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
        return;
    }
    default:
        break;
    }
    if (!IsText(kind)) return;
    const std::u16string text = WindowText(h);
    if (text.empty()) return;
    SetBkMode(dc, TRANSPARENT);
    if (!IsWindowEnabled(h)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(dc, text.c_str(), (int)text.size(), &c, TextFormat(style));
}

// A static without SS_NOTIFY lets the mouse through to the window beneath: its
// parent gets the message at the same point of the screen.
LRESULT PassMouse(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND p = GetParent(h);
    if (!p) return 0;
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    MapWindowPoints(h, p, &pt, 1);
    return SendMessageW(p, msg, wParam, MAKELPARAM((WORD)(SHORT)pt.x, (WORD)(SHORT)pt.y));
}

LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    Static* s = Lifecycle<Static>(h, msg);
    if (!s) return DefWindowProcW(h, msg, wParam, lParam);
    const DWORD style = (DWORD)GetWindowLongW(h, GWL_STYLE);
    const bool notify = (style & SS_NOTIFY) != 0;
    switch (msg) {
    case WM_NCCREATE:
        if (style & SS_SUNKEN)
            SetWindowLongW(h, GWL_EXSTYLE, GetWindowLongW(h, GWL_EXSTYLE) | WS_EX_STATICEDGE);
        return DefWindowProcW(h, msg, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCHITTEST:
        return notify ? HTCLIENT : HTTRANSPARENT;
    case WM_SETFONT:
        s->font = (HFONT)wParam;
        if (LOWORD(lParam)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return (LRESULT)s->font;
    case WM_SETTEXT: {
        const LRESULT r = DefWindowProcW(h, msg, wParam, lParam);
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE:
        if (notify) NotifyCommand(h, wParam ? STN_ENABLE : STN_DISABLE);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintMessage(h, msg, wParam, [&](HDC dc, const RECT&) { Paint(h, dc, s); });
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEMOVE:
        if (!notify) return PassMouse(h, msg, wParam, lParam);
        if (msg == WM_LBUTTONDOWN) NotifyCommand(h, STN_CLICKED);
        if (msg == WM_LBUTTONDBLCLK) NotifyCommand(h, STN_DBLCLK);
        return 0;
    case STM_GETIMAGE:
        return wParam == s->imageType ? (LRESULT)s->image : 0;
    case STM_GETICON:
        return s->imageType == IMAGE_ICON ? (LRESULT)s->image : 0;
    case STM_SETICON:
        lParam = (LPARAM)wParam;
        wParam = IMAGE_ICON;
        [[fallthrough]];
    case STM_SETIMAGE: {
        if (wParam > IMAGE_ENHMETAFILE) return 0;
        HANDLE old = s->imageType == wParam ? s->image : nullptr;
        s->image = (HANDLE)lParam;
        s->imageType = wParam;
        BITMAP bm{};
        if (Kind(style) == SS_BITMAP && !(style & (SS_REALSIZECONTROL | SS_CENTERIMAGE)) &&
            s->image && wParam == IMAGE_BITMAP && GetObjectW(s->image, sizeof bm, &bm)) {
            RECT w, c;
            GetWindowRect(h, &w);
            GetClientRect(h, &c);
            SetWindowPos(h, nullptr, 0, 0, bm.bmWidth + (w.right - w.left) - c.right,
                         bm.bmHeight + (w.bottom - w.top) - c.bottom,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        InvalidateRect(h, nullptr, TRUE);
        return (LRESULT)old;
    }
    default:
        return DefWindowProcW(h, msg, wParam, lParam);
    }
}

} // namespace

WNDPROC StaticProcedure() {
    return StaticProc;
}

} // namespace xeport::controls
