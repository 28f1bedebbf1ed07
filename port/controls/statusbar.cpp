// The status bar ("msctls_statusbar32"): parts side by side along the parent's
// bottom edge, each with a text, an icon, or the parent's own drawing.
//
// Geometry (Windows leaves it open; the tests draw the same):
// - The bar is 4 pixels higher than its drawing area, which is the larger of the
//   font's line height plus 2 and the minimum height (SB_SETMINHEIGHT, 0 until
//   set). Unless CCS_NORESIZE it spans the parent's client width at its bottom
//   (CCS_TOP: its top; CCS_NOMOVEY and CCS_NOPARENTALIGN keep its own y), placed
//   when made, on every WM_SIZE it is sent and when its height changes.
// - Part k runs from the end of part k - 1 plus 2 (0 for the first) to its right
//   edge given by SB_SETPARTS (-1: the client's right edge), from 2 below the top
//   to 2 above the bottom (SB_GETBORDERS: 0, 2, 2). In simple mode (SB_SIMPLE) one
//   part spans the client width.
// - Painting: the client area is filled with the background colour (SB_SETBKCOLOR;
//   CLR_DEFAULT is COLOR_3DFACE); each part gets DrawEdge(BDR_SUNKENOUTER, BF_RECT)
//   (BDR_RAISEDINNER with SBT_POPOUT, none with SBT_NOBORDERS); its icon stands 3
//   pixels in, centred; its text is drawn by DrawTextW into the part less 3 pixels
//   at either side (and after the icon and 2 more), one line, centred vertically, no
//   prefix, in COLOR_BTNTEXT: the pieces between tabs left, centred and right
//   (SBT_NOTABPARSING: all left). An SBT_OWNERDRAW part is the parent's
//   (WM_DRAWITEM, the part inside its edge, itemData the value given). With
//   SBARS_SIZEGRIP the bottom-right SM_CXVSCROLL × SM_CYHSCROLL square gets
//   DrawFrameControl(DFC_SCROLL, DFCS_SCROLLSIZEGRIP) last.
#include <algorithm>
#include <string>
#include <vector>

#include <xeport/commctrl.h>
#include <xeport/icon.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>

#include "port/controls/classes.h"
#include "port/controls/ctlcommon.h"

namespace xeport::controls {

namespace {

const int kBorderY = 2;
const int kBetween = 2;
const int kTextInset = 3;
const int kMostParts = 256;
// Right edges stay far enough inside int for the gaps after them.
const int kMostRight = 0x3FFFFFFF;

struct Part {
    int right = -1;
    std::u16string text;
    UINT type = 0;
    LPARAM data = 0; // owner-drawn parts
    HICON icon = nullptr;
};

struct StatusBar {
    std::vector<Part> parts = std::vector<Part>(1);
    Part simple;
    bool isSimple = false;
    HFONT font = nullptr;
    int minHeight = 0;
    COLORREF bk = CLR_DEFAULT;
    bool placing = false;
};

DWORD Style(HWND h) {
    return (DWORD)GetWindowLongW(h, GWL_STYLE);
}

bool Alive(HWND h, const StatusBar* sb) {
    return IsWindow(h) && StateOf<StatusBar>(h) == sb;
}

int Height(HWND h, const StatusBar* sb) {
    HDC dc = GetDC(h);
    int line = 0;
    {
        FontIn font(dc, sb->font);
        line = LineHeight(dc);
    }
    ReleaseDC(h, dc);
    return std::max(line + 2, sb->minHeight) + 2 * kBorderY;
}

void Place(HWND h, StatusBar* sb) {
    const DWORD s = Style(h);
    if ((s & CCS_NORESIZE) || sb->placing) return;
    HWND parent = GetParent(h);
    if (!parent) return;
    sb->placing = true;
    RECT pc;
    GetClientRect(parent, &pc);
    RECT me;
    GetWindowRect(h, &me);
    MapWindowPoints(nullptr, parent, (LPPOINT)&me, 2);
    const int height = std::min(Height(h, sb), 0x7FFF);
    int y = pc.bottom - height;
    if ((s & CCS_BOTTOM) == CCS_TOP) y = 0;
    if (s & (CCS_NOPARENTALIGN | CCS_NOMOVEY)) y = me.top;
    SetWindowPos(h, nullptr, 0, y, pc.right, height, SWP_NOZORDER | SWP_NOACTIVATE);
    if (Alive(h, sb)) sb->placing = false;
}

int Count(const StatusBar* sb) {
    return sb->isSimple ? 1 : (int)sb->parts.size();
}

Part* PartOf(StatusBar* sb, int i) {
    if (sb->isSimple) return (i == SB_SIMPLEID || i == 0) ? &sb->simple : nullptr;
    if (i == SB_SIMPLEID) return &sb->simple;
    return i >= 0 && i < (int)sb->parts.size() ? &sb->parts[(size_t)i] : nullptr;
}

RECT PartRect(HWND h, const StatusBar* sb, int i) {
    RECT c;
    GetClientRect(h, &c);
    if (sb->isSimple) return RECT{0, kBorderY, c.right, std::max<LONG>(kBorderY, c.bottom - kBorderY)};
    int left = 0;
    for (int k = 0; k < (int)sb->parts.size(); ++k) {
        const int given = sb->parts[(size_t)k].right;
        const int right = given < 0 ? c.right : given;
        if (k == i) return RECT{left, kBorderY, std::max(left, right), std::max<LONG>(kBorderY, c.bottom - kBorderY)};
        left = std::max(left, right) + kBetween;
    }
    return RECT{0, 0, 0, 0};
}

void DrawPart(HWND h, HDC dc, StatusBar* sb, int i, const Part& p) {
    RECT r = PartRect(h, sb, i);
    if (!(p.type & SBT_NOBORDERS)) {
        RECT e = r;
        DrawEdge(dc, &e, (p.type & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
    }
    if (p.type & SBT_OWNERDRAW) {
        DRAWITEMSTRUCT di{};
        di.CtlID = (UINT)GetDlgCtrlID(h);
        di.itemID = sb->isSimple ? SB_SIMPLEID : (UINT)i;
        di.itemAction = ODA_DRAWENTIRE;
        di.hwndItem = h;
        di.hDC = dc;
        di.rcItem = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        di.itemData = (ULONG_PTR)p.data;
        SaveDC(dc);
        if (HWND parent = NotifyTarget(h)) SendMessageW(parent, WM_DRAWITEM, di.CtlID, (LPARAM)&di);
        RestoreDC(dc, -1);
        return;
    }
    RECT t{r.left + kTextInset, r.top, r.right - kTextInset, r.bottom};
    int iw = 0, ih = 0;
    if (p.icon && xeport::IconSize(p.icon, &iw, &ih)) {
        DrawIconEx(dc, t.left, r.top + (r.bottom - r.top - ih) / 2, p.icon, iw, ih, 0, nullptr, DI_NORMAL);
        t.left += iw + 2;
    }
    if (p.text.empty() || t.right <= t.left) return;
    const UINT base = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (p.type & SBT_NOTABPARSING) {
        DrawTextW(dc, p.text.c_str(), (int)p.text.size(), &t, base | DT_LEFT);
        return;
    }
    // Pieces between tabs: left, centred, right (a further tab stays in the last).
    std::u16string pieces[3];
    size_t k = 0;
    for (char16_t ch : p.text) {
        if (ch == u'\t' && k < 2)
            ++k;
        else
            pieces[k] += ch;
    }
    const UINT align[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
    for (int n = 0; n < 3; ++n)
        if (!pieces[n].empty()) {
            RECT pr = t;
            DrawTextW(dc, pieces[n].c_str(), (int)pieces[n].size(), &pr, base | align[n]);
        }
}

void Paint(HWND h, HDC dc, StatusBar* sb) {
    RECT c;
    GetClientRect(h, &c);
    HBRUSH back = CreateSolidBrush(sb->bk == CLR_DEFAULT ? GetSysColor(COLOR_3DFACE) : sb->bk);
    FillRect(dc, &c, back);
    DeleteObject(back);
    FontIn font(dc, sb->font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (int i = 0; i < Count(sb); ++i) {
        // Copies: owner drawing may hear of the parent.
        const Part p = sb->isSimple ? sb->simple : sb->parts[(size_t)i];
        DrawPart(h, dc, sb, i, p);
        if (!Alive(h, sb)) return;
    }
    if (Style(h) & SBARS_SIZEGRIP) {
        RECT g{c.right - GetSystemMetrics(SM_CXVSCROLL), c.bottom - GetSystemMetrics(SM_CYHSCROLL), c.right,
               c.bottom};
        DrawFrameControl(dc, &g, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    }
}

int PartAt(HWND h, const StatusBar* sb, POINT pt) {
    for (int i = 0; i < Count(sb); ++i) {
        const RECT r = PartRect(h, sb, i);
        if (pt.x >= r.left && pt.x < r.right) return sb->isSimple ? SB_SIMPLEID : i;
    }
    return -1;
}

LRESULT CALLBACK StatusProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    StatusBar* sb = Lifecycle<StatusBar>(h, msg);
    if (!sb) return DefWindowProcW(h, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        if (const auto* cs = (const CREATESTRUCTW*)lParam; cs && cs->lpszName && cs->lpszName[0])
            sb->parts[0].text = cs->lpszName;
        Place(h, sb);
        return 0;
    case WM_SIZE:
        Place(h, sb);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintMessage(h, msg, wParam, [&](HDC dc, const RECT&) { Paint(h, dc, sb); });
    case WM_SETFONT:
        sb->font = (HFONT)wParam;
        Place(h, sb);
        if (lParam) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return (LRESULT)sb->font;
    case WM_SETTEXT:
        sb->parts[0].text = lParam ? std::u16string((LPCWSTR)lParam) : std::u16string();
        InvalidateRect(h, nullptr, TRUE);
        return DefWindowProcW(h, msg, wParam, lParam);
    case WM_NCHITTEST:
        if (Style(h) & SBARS_SIZEGRIP) {
            POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(h, &pt);
            RECT c;
            GetClientRect(h, &c);
            if (pt.x >= c.right - GetSystemMetrics(SM_CXVSCROLL) && pt.y >= c.bottom - GetSystemMetrics(SM_CYHSCROLL))
                return HTBOTTOMRIGHT;
        }
        return DefWindowProcW(h, msg, wParam, lParam);
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONUP: {
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        NMMOUSE nm{};
        const int part = PartAt(h, sb, pt);
        nm.dwItemSpec = (DWORD_PTR)(INT_PTR)part;
        if (Part* p = PartOf(sb, part)) nm.dwItemData = (DWORD_PTR)p->data;
        nm.pt = pt;
        NotifyParent(h, &nm.hdr, msg == WM_LBUTTONUP ? NM_CLICK : msg == WM_RBUTTONUP ? NM_RCLICK : NM_DBLCLK);
        return msg == WM_RBUTTONUP && Alive(h, sb) ? DefWindowProcW(h, msg, wParam, lParam) : 0;
    }
    case SB_SETPARTS: {
        const auto* rights = (const int*)lParam;
        const int n = (int)(INT_PTR)wParam;
        if (!rights || n <= 0 || n > kMostParts) return FALSE;
        sb->parts.resize((size_t)n);
        for (int k = 0; k < n; ++k) sb->parts[(size_t)k].right = rights[k] < 0 ? -1 : std::min(rights[k], kMostRight);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETPARTS: {
        auto* out = (int*)lParam;
        const int n = std::min<int>((int)(INT_PTR)wParam, (int)sb->parts.size());
        for (int k = 0; out && k < n; ++k) out[k] = sb->parts[(size_t)k].right;
        return (LRESULT)sb->parts.size();
    }
    case SB_GETBORDERS: {
        auto* out = (int*)lParam;
        if (!out) return FALSE;
        out[0] = 0;
        out[1] = kBorderY;
        out[2] = kBetween;
        return TRUE;
    }
    case SB_SETMINHEIGHT:
        sb->minHeight = std::clamp((int)(INT_PTR)wParam, 0, 0x7FFF);
        Place(h, sb);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case SB_SIMPLE: {
        const bool was = sb->isSimple;
        sb->isSimple = wParam != 0;
        InvalidateRect(h, nullptr, TRUE);
        if (was != sb->isSimple) {
            NMHDR nm{};
            NotifyParent(h, &nm, SBN_SIMPLEMODECHANGE);
        }
        return 0;
    }
    case SB_ISSIMPLE:
        return sb->isSimple;
    case SB_GETRECT: {
        auto* r = (RECT*)lParam;
        const int i = (int)(INT_PTR)wParam;
        if (!r || i < 0 || i >= Count(sb)) return FALSE;
        *r = PartRect(h, sb, i);
        return TRUE;
    }
    case SB_SETTEXTW: {
        Part* p = PartOf(sb, LOBYTE(LOWORD(wParam)));
        if (!p) return FALSE;
        p->type = (UINT)(wParam & 0xFF00);
        if (p->type & SBT_OWNERDRAW) {
            p->data = lParam;
            p->text.clear();
        } else {
            p->data = 0;
            p->text = lParam ? std::u16string((LPCWSTR)lParam) : std::u16string();
        }
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETTEXTLENGTHW:
    case SB_GETTEXTW: {
        Part* p = PartOf(sb, (int)(INT_PTR)wParam);
        if (!p) return 0;
        if (p->type & SBT_OWNERDRAW) return msg == SB_GETTEXTW ? (LRESULT)p->data : MAKELRESULT(0, p->type);
        const WORD len = (WORD)std::min<size_t>(p->text.size(), 0xFFFF);
        if (msg == SB_GETTEXTW && lParam) {
            auto* out = (WCHAR*)lParam;
            std::copy(p->text.begin(), p->text.begin() + len, out);
            out[len] = 0;
        }
        return MAKELRESULT(len, p->type);
    }
    case SB_SETICON: {
        Part* p = PartOf(sb, (int)(INT_PTR)wParam);
        if (!p) return FALSE;
        p->icon = (HICON)lParam;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETICON: {
        Part* p = PartOf(sb, (int)(INT_PTR)wParam);
        return p ? (LRESULT)p->icon : 0;
    }
    case SB_SETBKCOLOR: {
        const COLORREF old = sb->bk;
        sb->bk = (COLORREF)lParam;
        InvalidateRect(h, nullptr, TRUE);
        return (LRESULT)old;
    }
    default:
        return DefWindowProcW(h, msg, wParam, lParam);
    }
}

} // namespace

WNDPROC StatusBarProcedure() {
    return StatusProc;
}

} // namespace xeport::controls

HWND CreateStatusWindowW(LONG style, LPCWSTR text, HWND parent, UINT id) {
    return CreateWindowExW(0, STATUSCLASSNAMEW, text, (DWORD)style, 0, 0, 0, 0, parent, (HMENU)(UINT_PTR)id,
                           nullptr, nullptr);
}
