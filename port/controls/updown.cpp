// The up-down control ("msctls_updown32"): two arrows that step a position within
// a range, optionally beside a buddy window.
//
// A press on an arrow (or an arrow key with UDS_ARROWKEYS) proposes a step: the
// parent gets UDN_DELTAPOS (WM_NOTIFY) with the position and the delta; a non-zero
// answer refuses it. An accepted step moves the position (wrapping with UDS_WRAP,
// else stopping at the ends), writes it into the buddy with UDS_SETBUDDYINT, and
// tells the parent WM_VSCROLL (WM_HSCROLL with UDS_HORZ) with SB_THUMBPOSITION and
// the position; the release sends SB_ENDSCROLL. The "up" arrow (the right one with
// UDS_HORZ) steps towards the range's upper bound, whichever way the range runs (the
// default range is 100 down to 0). While an arrow stays pressed the step repeats on
// the layer's clock: first 400 ms after the press, then every 100 ms, by the
// increment of the acceleration entry whose seconds have passed (1, after 2 s 5,
// after 5 s 20, unless UDM_SETACCEL gave others); the press itself steps by the
// first entry's increment, an arrow key by 1.
//
// Geometry (open on Windows; the tests draw the same): the client area C is filled
// with COLOR_3DFACE and split into the two arrows, h and w being its height and
// width halved with the remainder dropped: stacked, up = {0, 0, w, h/2} and down =
// {0, h - h/2, w, h}; side by side (UDS_HORZ), left = {0, 0, w/2, h} and right =
// {w - w/2, 0, w, h}. Each is DrawFrameControl(DFC_SCROLL, DFCS_SCROLLUP, DOWN, LEFT
// or RIGHT, plus DFCS_PUSHED while pressed and DFCS_INACTIVE when disabled). With
// UDS_ALIGNRIGHT or UDS_ALIGNLEFT the control takes its default width (SM_CXVSCROLL,
// whatever width it was made with) off the buddy's right or left side and stands
// there, as high as the buddy; setting another buddy, or the same again, places it
// anew.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include <xeport/clock.h>
#include <xeport/commctrl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>

#include "port/controls/classes.h"
#include "port/controls/ctlcommon.h"

namespace xeport::controls {

namespace {

const UINT_PTR kRepeatTimer = 1;
const UINT kFirstRepeat = 400;
const UINT kRepeat = 100;

struct UpDown {
    int lower = 100; // the default range runs from 100 down to 0
    int upper = 0;
    int pos = 0;
    HWND buddy = nullptr;
    WNDPROC buddyProc = nullptr; // the buddy's own procedure, under UDS_ARROWKEYS
    int base = 10;
    std::vector<UDACCEL> accel{{0, 1}, {2, 5}, {5, 20}};
    int pressed = 0; // 0 none, 1 the up (right) arrow, -1 the down (left) arrow
    bool inside = false;
    uint64_t pressedAt = 0;
};

DWORD Style(HWND h) {
    return (DWORD)GetWindowLongW(h, GWL_STYLE);
}

void Arrows(HWND h, RECT& up, RECT& down) {
    RECT c;
    GetClientRect(h, &c);
    const int w = c.right, hh = c.bottom;
    if (Style(h) & UDS_HORZ) {
        down = RECT{0, 0, w / 2, hh};      // left
        up = RECT{w - w / 2, 0, w, hh};    // right
    } else {
        up = RECT{0, 0, w, hh / 2};
        down = RECT{0, hh - hh / 2, w, hh};
    }
}

void Paint(HWND h, HDC dc, UpDown* u) {
    RECT c;
    GetClientRect(h, &c);
    FillRect(dc, &c, GetSysColorBrush(COLOR_3DFACE));
    RECT up, down;
    Arrows(h, up, down);
    const bool horz = (Style(h) & UDS_HORZ) != 0;
    const UINT off = IsWindowEnabled(h) ? 0 : DFCS_INACTIVE;
    UINT a = (horz ? DFCS_SCROLLRIGHT : DFCS_SCROLLUP) | off;
    UINT b = (horz ? DFCS_SCROLLLEFT : DFCS_SCROLLDOWN) | off;
    if (u->pressed > 0 && u->inside) a |= DFCS_PUSHED;
    if (u->pressed < 0 && u->inside) b |= DFCS_PUSHED;
    DrawFrameControl(dc, &up, DFC_SCROLL, a);
    DrawFrameControl(dc, &down, DFC_SCROLL, b);
}

bool Alive(HWND h, const UpDown* u) {
    return IsWindow(h) && StateOf<UpDown>(h) == u;
}

int Lowest(const UpDown* u) {
    return std::min(u->lower, u->upper);
}

int Highest(const UpDown* u) {
    return std::max(u->lower, u->upper);
}

// The position as the buddy's text, in the base, with thousands separators unless
// UDS_NOTHOUSANDS.
std::u16string Format(HWND h, const UpDown* u) {
    char b[32];
    if (u->base == 16) {
        std::snprintf(b, sizeof b, "0x%04X", (unsigned)u->pos);
    } else {
        std::snprintf(b, sizeof b, "%d", u->pos);
    }
    std::string s = b;
    if (u->base != 16 && !(Style(h) & UDS_NOTHOUSANDS)) {
        const size_t start = s[0] == '-' ? 1 : 0;
        for (int at = (int)s.size() - 3; at > (int)start; at -= 3) s.insert((size_t)at, ",");
    }
    return std::u16string(s.begin(), s.end());
}

void WriteBuddy(HWND h, const UpDown* u) {
    if (!(Style(h) & UDS_SETBUDDYINT) || !IsWindow(u->buddy)) return;
    const std::u16string t = Format(h, u);
    SetWindowTextW(u->buddy, t.c_str());
}

// The buddy's text as a position: false when it is no number in the range.
bool ReadBuddy(HWND h, UpDown* u) {
    if (!(Style(h) & UDS_SETBUDDYINT) || !IsWindow(u->buddy)) return true;
    const std::u16string t = WindowText(u->buddy);
    long long v = 0;
    bool digits = false, neg = false;
    size_t i = 0;
    while (i < t.size() && t[i] == u' ') ++i;
    if (u->base == 16 && i + 1 < t.size() && t[i] == u'0' && (t[i + 1] == u'x' || t[i + 1] == u'X'))
        i += 2;
    else if (i < t.size() && t[i] == u'-')
        neg = true, ++i;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i];
        int d = -1;
        if (c >= u'0' && c <= u'9') d = c - u'0';
        if (u->base == 16 && c >= u'a' && c <= u'f') d = c - u'a' + 10;
        if (u->base == 16 && c >= u'A' && c <= u'F') d = c - u'A' + 10;
        if (c == u',' && u->base != 16) continue;
        if (d < 0) return false;
        v = v * u->base + d;
        if (v > INT_MAX) return false;
        digits = true;
    }
    if (!digits) return false;
    if (neg) v = -v;
    if (v < Lowest(u) || v > Highest(u)) return false;
    u->pos = (int)v;
    return true;
}

// One step of the arrow (dir 1 towards the upper bound, -1 away); answers whether
// the position moved.
bool Step(HWND h, UpDown* u, int dir, int increment) {
    ReadBuddy(h, u);
    const bool ascending = u->upper >= u->lower;
    const int delta = (ascending ? dir : -dir) * increment;
    NMUPDOWN nm{};
    nm.iPos = u->pos;
    nm.iDelta = delta;
    if (NotifyParent(h, &nm.hdr, UDN_DELTAPOS)) return false; // refused
    if (!Alive(h, u)) return false;
    long long next = (long long)u->pos + nm.iDelta;
    const int lo = Lowest(u), hi = Highest(u);
    if (next > hi || next < lo) {
        if (Style(h) & UDS_WRAP)
            next = next > hi ? lo : hi;
        else
            next = std::clamp<long long>(next, lo, hi);
    }
    if (next == u->pos) return false;
    u->pos = (int)next;
    WriteBuddy(h, u);
    if (!Alive(h, u)) return false;
    if (HWND p = NotifyTarget(h))
        SendMessageW(p, (Style(h) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                     MAKEWPARAM(SB_THUMBPOSITION, (WORD)(SHORT)u->pos), (LPARAM)h);
    return true;
}

int Increment(const UpDown* u) {
    const uint64_t held = (xeport::ClockTickMs() - u->pressedAt) / 1000;
    int inc = 1;
    for (const UDACCEL& a : u->accel)
        if (held >= a.nSec) inc = (int)a.nInc;
    return std::max(inc, 1);
}

void EndPress(HWND h, UpDown* u, bool notify) {
    if (!u->pressed) return;
    u->pressed = 0;
    KillTimer(h, kRepeatTimer);
    if (GetCapture() == h) ReleaseCapture();
    InvalidateRect(h, nullptr, FALSE);
    if (notify)
        if (HWND p = NotifyTarget(h))
            SendMessageW(p, (Style(h) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                         MAKEWPARAM(SB_ENDSCROLL, (WORD)(SHORT)u->pos), (LPARAM)h);
}

// Takes the control's width off the buddy's side and stands there.
void PlaceBesideBuddy(HWND h, UpDown* u) {
    const DWORD s = Style(h);
    if (!(s & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT)) || !IsWindow(u->buddy)) return;
    HWND parent = GetParent(h);
    RECT b;
    GetWindowRect(u->buddy, &b);
    MapWindowPoints(nullptr, parent, (LPPOINT)&b, 2);
    const int w = std::max(0, std::min(GetSystemMetrics(SM_CXVSCROLL), (int)(b.right - b.left)));
    if (s & UDS_ALIGNRIGHT) {
        SetWindowPos(u->buddy, nullptr, b.left, b.top, b.right - b.left - w, b.bottom - b.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(h, nullptr, b.right - w, b.top, w, b.bottom - b.top, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        SetWindowPos(u->buddy, nullptr, b.left + w, b.top, b.right - b.left - w, b.bottom - b.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(h, nullptr, b.left, b.top, w, b.bottom - b.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// The buddy's arrow keys step the control (UDS_ARROWKEYS).
LRESULT CALLBACK BuddyProc(HWND b, UINT msg, WPARAM wParam, LPARAM lParam);

// The buddies whose keys an up-down takes, of every user-interface thread.
struct BuddyLink {
    HWND buddy;
    HWND updown;
    WNDPROC proc;
};
std::mutex g_linksLock;
std::vector<BuddyLink>& Links() {
    static std::vector<BuddyLink> links;
    return links;
}

bool LinkOf(HWND buddy, BuddyLink* out) {
    std::lock_guard<std::mutex> hold(g_linksLock);
    for (BuddyLink& l : Links())
        if (l.buddy == buddy) {
            if (out) *out = l;
            return true;
        }
    return false;
}

// Forgets the link of buddy (of updown, when given); answers it.
bool DropLink(HWND buddy, HWND updown, BuddyLink* out) {
    std::lock_guard<std::mutex> hold(g_linksLock);
    auto& links = Links();
    for (size_t i = 0; i < links.size(); ++i) {
        if (links[i].buddy != buddy || (updown && links[i].updown != updown)) continue;
        *out = links[i];
        links.erase(links.begin() + (std::ptrdiff_t)i);
        return true;
    }
    return false;
}

void Unlink(HWND h, UpDown* u) {
    BuddyLink l{};
    if (!u->buddy || !DropLink(u->buddy, h, &l)) return;
    if (IsWindow(l.buddy) && (WNDPROC)GetWindowLongPtrW(l.buddy, GWLP_WNDPROC) == BuddyProc)
        SetWindowLongPtrW(l.buddy, GWLP_WNDPROC, (LONG_PTR)l.proc);
}

LRESULT CALLBACK BuddyProc(HWND b, UINT msg, WPARAM wParam, LPARAM lParam) {
    BuddyLink link{};
    if (!LinkOf(b, &link)) return DefWindowProcW(b, msg, wParam, lParam);
    const WNDPROC proc = link.proc;
    const HWND updown = link.updown;
    if (msg == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_LEFT ||
                              wParam == VK_RIGHT)) {
        UpDown* u = IsWindow(updown) ? StateOf<UpDown>(updown) : nullptr;
        const bool horz = u && (Style(updown) & UDS_HORZ);
        const bool mine = horz ? (wParam == VK_LEFT || wParam == VK_RIGHT)
                               : (wParam == VK_UP || wParam == VK_DOWN);
        if (u && mine && IsWindowEnabled(updown)) {
            Step(updown, u, wParam == VK_UP || wParam == VK_RIGHT ? 1 : -1, 1);
            return 0;
        }
    }
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(b, GWLP_WNDPROC, (LONG_PTR)proc);
        BuddyLink gone{};
        DropLink(b, nullptr, &gone);
        if (UpDown* u = IsWindow(updown) ? StateOf<UpDown>(updown) : nullptr)
            if (u->buddy == b) u->buddy = nullptr;
    }
    return CallWindowProcW(proc, b, msg, wParam, lParam);
}

HWND SetBuddy(HWND h, UpDown* u, HWND buddy) {
    const HWND old = u->buddy;
    Unlink(h, u);
    u->buddy = IsWindow(buddy) ? buddy : nullptr;
    if (u->buddy && (Style(h) & UDS_ARROWKEYS) && !LinkOf(u->buddy, nullptr)) {
        const WNDPROC proc = (WNDPROC)GetWindowLongPtrW(u->buddy, GWLP_WNDPROC);
        {
            std::lock_guard<std::mutex> hold(g_linksLock);
            Links().push_back(BuddyLink{u->buddy, h, proc});
        }
        SetWindowLongPtrW(u->buddy, GWLP_WNDPROC, (LONG_PTR)BuddyProc);
    }
    PlaceBesideBuddy(h, u);
    WriteBuddy(h, u);
    return old;
}

LRESULT CALLBACK UpDownProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    UpDown* u = Lifecycle<UpDown>(h, msg);
    if (!u) return DefWindowProcW(h, msg, wParam, lParam);
    const DWORD s = Style(h);
    switch (msg) {
    case WM_CREATE:
        if (s & UDS_AUTOBUDDY) SetBuddy(h, u, GetWindow(h, GW_HWNDPREV));
        return 0;
    case WM_DESTROY:
        EndPress(h, u, false);
        Unlink(h, u);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintMessage(h, msg, wParam, [&](HDC dc, const RECT&) { Paint(h, dc, u); });
    case WM_ENABLE:
        if (!wParam) EndPress(h, u, true);
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE:
        return (s & UDS_ARROWKEYS) ? DLGC_WANTARROWS : 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (u->pressed) return 0;
        RECT up, down;
        Arrows(h, up, down);
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const int dir = PtInRect(&up, pt) ? 1 : PtInRect(&down, pt) ? -1 : 0;
        if (!dir) return 0;
        if (IsWindow(u->buddy) && GetFocus() != u->buddy && (s & UDS_SETBUDDYINT)) SetFocus(u->buddy);
        if (!Alive(h, u)) return 0;
        u->pressed = dir;
        u->inside = true;
        u->pressedAt = xeport::ClockTickMs();
        SetCapture(h);
        InvalidateRect(h, nullptr, FALSE);
        Step(h, u, dir, Increment(u));
        if (Alive(h, u) && u->pressed) SetTimer(h, kRepeatTimer, kFirstRepeat, nullptr);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (u->pressed) {
            RECT up, down;
            Arrows(h, up, down);
            const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            const bool in = PtInRect(u->pressed > 0 ? &up : &down, pt) != FALSE;
            if (in != u->inside) {
                u->inside = in;
                InvalidateRect(h, nullptr, FALSE);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        EndPress(h, u, true);
        return 0;
    case WM_CAPTURECHANGED:
        if ((HWND)lParam != h && u->pressed) EndPress(h, u, true);
        return 0;
    case WM_TIMER:
        if (wParam == kRepeatTimer && u->pressed) {
            SetTimer(h, kRepeatTimer, kRepeat, nullptr);
            if (u->inside) Step(h, u, u->pressed, Increment(u));
            return 0;
        }
        return DefWindowProcW(h, msg, wParam, lParam);
    case WM_KEYDOWN:
        if (s & UDS_ARROWKEYS) {
            const bool horz = (s & UDS_HORZ) != 0;
            if ((!horz && (wParam == VK_UP || wParam == VK_DOWN)) ||
                (horz && (wParam == VK_LEFT || wParam == VK_RIGHT)))
                Step(h, u, wParam == VK_UP || wParam == VK_RIGHT ? 1 : -1, 1);
        }
        return 0;
    case UDM_SETRANGE:
        u->upper = (short)LOWORD(lParam);
        u->lower = (short)HIWORD(lParam);
        u->pos = std::clamp(u->pos, Lowest(u), Highest(u));
        return 0;
    case UDM_GETRANGE:
        return MAKELRESULT((WORD)(SHORT)u->upper, (WORD)(SHORT)u->lower);
    case UDM_SETRANGE32:
        u->lower = (int)(INT_PTR)wParam;
        u->upper = (int)(INT_PTR)lParam;
        u->pos = std::clamp(u->pos, Lowest(u), Highest(u));
        return 0;
    case UDM_GETRANGE32:
        if (wParam) *(int*)wParam = u->lower;
        if (lParam) *(int*)lParam = u->upper;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        const int old = u->pos;
        const int want = msg == UDM_SETPOS ? (short)LOWORD(lParam) : (int)(INT_PTR)lParam;
        u->pos = std::clamp(want, Lowest(u), Highest(u));
        WriteBuddy(h, u);
        return msg == UDM_SETPOS ? (LRESULT)(WORD)(SHORT)old : old;
    }
    case UDM_GETPOS: {
        const bool ok = ReadBuddy(h, u);
        return MAKELRESULT((WORD)(SHORT)u->pos, ok ? 0 : 1);
    }
    case UDM_GETPOS32: {
        const bool ok = ReadBuddy(h, u);
        if (lParam) *(BOOL*)lParam = ok ? FALSE : TRUE;
        return u->pos;
    }
    case UDM_SETBUDDY:
        return (LRESULT)SetBuddy(h, u, (HWND)wParam);
    case UDM_GETBUDDY:
        return (LRESULT)u->buddy;
    case UDM_SETBASE: {
        if (wParam != 10 && wParam != 16) return 0;
        const int old = u->base;
        u->base = (int)wParam;
        WriteBuddy(h, u);
        return old;
    }
    case UDM_GETBASE:
        return u->base;
    case UDM_SETACCEL: {
        const auto* a = (const UDACCEL*)lParam;
        if (!a || wParam == 0) return FALSE;
        u->accel.assign(a, a + std::min<WPARAM>(wParam, 64));
        return TRUE;
    }
    case UDM_GETACCEL: {
        auto* a = (UDACCEL*)lParam;
        const size_t n = std::min<size_t>((size_t)wParam, u->accel.size());
        for (size_t i = 0; a && i < n; ++i) a[i] = u->accel[i];
        return (LRESULT)u->accel.size();
    }
    default:
        return DefWindowProcW(h, msg, wParam, lParam);
    }
}

} // namespace

WNDPROC UpDownProcedure() {
    return UpDownProc;
}

} // namespace xeport::controls

HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id,
                         HINSTANCE instance, HWND buddy, int upper, int lower, int pos) {
    HWND h = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, style, x, y, cx, cy, parent,
                             (HMENU)(INT_PTR)id, instance, nullptr);
    if (!h) return nullptr;
    SendMessageW(h, UDM_SETBUDDY, (WPARAM)buddy, 0);
    SendMessageW(h, UDM_SETRANGE, 0, MAKELPARAM(upper, lower));
    SendMessageW(h, UDM_SETPOS, 0, MAKELPARAM(pos, 0));
    return h;
}
