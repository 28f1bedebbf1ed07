// The progress bar ("msctls_progress32").
//
// Geometry (open on Windows; the tests draw the same): the client area C is filled
// with the background colour (PBM_SETBKCOLOR; CLR_DEFAULT is COLOR_3DFACE) and
// framed by DrawEdge(C, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST), which leaves the
// inner area I. The bar covers the share (position - minimum) / (maximum - minimum)
// of I's width from the left, or of its height from the bottom with PBS_VERTICAL,
// rounded down, in the bar colour (PBM_SETBARCOLOR; CLR_DEFAULT is COLOR_HIGHLIGHT):
// with PBS_SMOOTH as one rectangle, else in blocks two thirds of I's height wide
// (of its width high when vertical, at least 1), 2 pixels apart, the last one cut at
// the bar's end.
#include <algorithm>

#include <xeport/commctrl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>

#include "port/controls/classes.h"
#include "port/controls/ctlcommon.h"

namespace xeport::controls {

namespace {

struct Progress {
    int low = 0;
    int high = 100;
    int pos = 0;
    int step = 10;
    COLORREF bar = CLR_DEFAULT;
    COLORREF back = CLR_DEFAULT;
};

COLORREF Colour(COLORREF c, int standard) {
    return c == CLR_DEFAULT ? GetSysColor(standard) : c;
}

void Paint(HWND h, HDC dc, const Progress* p) {
    const DWORD s = (DWORD)GetWindowLongW(h, GWL_STYLE);
    RECT c;
    GetClientRect(h, &c);
    HBRUSH back = CreateSolidBrush(Colour(p->back, COLOR_3DFACE));
    FillRect(dc, &c, back);
    DeleteObject(back);
    RECT in = c;
    DrawEdge(dc, &in, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    const bool vertical = (s & PBS_VERTICAL) != 0;
    const long long span = (long long)p->high - p->low;
    const int room = vertical ? in.bottom - in.top : in.right - in.left;
    if (span <= 0 || room <= 0) return;
    const int length = (int)(((long long)p->pos - p->low) * room / span);
    if (length <= 0) return;
    HBRUSH bar = CreateSolidBrush(Colour(p->bar, COLOR_HIGHLIGHT));
    auto part = [&](int from, int to) { // along the bar, from its start
        RECT r = in;
        if (vertical) {
            r.bottom = in.bottom - from;
            r.top = in.bottom - to;
        } else {
            r.left = in.left + from;
            r.right = in.left + to;
        }
        FillRect(dc, &r, bar);
    };
    if (s & PBS_SMOOTH) {
        part(0, length);
    } else {
        const int across = vertical ? in.right - in.left : in.bottom - in.top;
        const int block = std::max(1, across * 2 / 3);
        for (int at = 0; at < length; at += block + 2) part(at, std::min(at + block, length));
    }
    DeleteObject(bar);
}

int Clamp(const Progress* p, long long v) {
    return (int)std::clamp<long long>(v, std::min(p->low, p->high), std::max(p->low, p->high));
}

LRESULT CALLBACK ProgressProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    Progress* p = Lifecycle<Progress>(h, msg);
    if (!p) return DefWindowProcW(h, msg, wParam, lParam);
    switch (msg) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintMessage(h, msg, wParam, [&](HDC dc, const RECT&) { Paint(h, dc, p); });
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
        const LRESULT old = MAKELRESULT((WORD)p->low, (WORD)p->high);
        if (msg == PBM_SETRANGE) {
            p->low = (short)LOWORD(lParam);
            p->high = (short)HIWORD(lParam);
        } else {
            p->low = (int)(INT_PTR)wParam;
            p->high = (int)(INT_PTR)lParam;
        }
        p->pos = Clamp(p, p->pos);
        InvalidateRect(h, nullptr, TRUE);
        return old;
    }
    case PBM_GETRANGE: {
        if (auto* r = (PBRANGE*)lParam) *r = PBRANGE{p->low, p->high};
        return wParam ? p->low : p->high;
    }
    case PBM_SETPOS:
    case PBM_DELTAPOS: {
        const int old = p->pos;
        const long long want = msg == PBM_SETPOS ? (long long)(int)(INT_PTR)wParam
                                                 : (long long)p->pos + (int)(INT_PTR)wParam;
        p->pos = Clamp(p, want);
        if (p->pos != old) InvalidateRect(h, nullptr, TRUE);
        return old;
    }
    case PBM_GETPOS:
        return p->pos;
    case PBM_SETSTEP: {
        const int old = p->step;
        p->step = (int)(INT_PTR)wParam;
        return old;
    }
    case PBM_GETSTEP:
        return p->step;
    case PBM_STEPIT: {
        const int old = p->pos;
        long long next = (long long)p->pos + p->step;
        const long long lo = std::min(p->low, p->high), hi = std::max(p->low, p->high);
        if (hi > lo && (next > hi || next < lo)) {
            // Past an end it starts over from the other.
            const long long span = hi - lo;
            next = lo + (((next - lo) % span) + span) % span;
        }
        p->pos = Clamp(p, next);
        if (p->pos != old) InvalidateRect(h, nullptr, TRUE);
        return old;
    }
    case PBM_SETBARCOLOR: {
        const COLORREF old = p->bar;
        p->bar = (COLORREF)lParam;
        InvalidateRect(h, nullptr, TRUE);
        return (LRESULT)old;
    }
    case PBM_GETBARCOLOR:
        return (LRESULT)p->bar;
    case PBM_SETBKCOLOR: {
        const COLORREF old = p->back;
        p->back = (COLORREF)lParam;
        InvalidateRect(h, nullptr, TRUE);
        return (LRESULT)old;
    }
    case PBM_GETBKCOLOR:
        return (LRESULT)p->back;
    case PBM_SETMARQUEE:
        return TRUE;
    default:
        return DefWindowProcW(h, msg, wParam, lParam);
    }
}

} // namespace

WNDPROC ProgressProcedure() {
    return ProgressProc;
}

} // namespace xeport::controls
