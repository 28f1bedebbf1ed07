// The tool-tip control: a popup that shows a tool's text once the relayed mouse has
// rested on the tool for the hover time, and hides when the mouse leaves it, a button
// is pressed or the control is deactivated. Messages of any window may be relayed:
// those of windows that are no tools (or no longer windows) only hide the tip.
//
// Geometry: the tip is its text's size (DrawTextW, one line, or wrapped at the
// maximum width when one is set) plus the margins (TTM_SETMARGIN; 2 on every side
// until set) plus 1 on every side for its frame, 20 pixels below the mouse. It is
// filled with the background colour (TTM_SETTIPBKCOLOR; COLOR_INFOBK until set),
// framed (FrameRect) in the text colour (TTM_SETTIPTEXTCOLOR; COLOR_INFOTEXT), its
// text drawn inside the frame and the margins.
//
// A tracking tool (TTF_TRACK) is no hover tool: only TTM_TRACKACTIVATE shows and
// hides it, and relayed messages change nothing while it shows. Without
// TTF_ABSOLUTE its top-left goes to the track point, moved to the other side of the
// point where the tip would cross the right or bottom edge of the point's monitor
// work area, and never above or left of that area.
//
// While a TTF_TRANSPARENT tool shows, the tip answers WM_NCHITTEST with HTTRANSPARENT
// and the window manager's point lookups look past it, so the mouse over the tip is
// the window beneath's: its clicks, moves and tracking.
#include <xeport/commctrl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#include <xeportui/wm.h>

#include "port/controls/classes.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

const UINT_PTR kHoverTimer = 1;
// The tip stands this far below the mouse.
const int kBelowCursor = 20;
const int kMargin = 2;

struct Tool {
    UINT flags;
    HWND hwnd;
    UINT_PTR id;
    RECT rect;
    std::u16string text;
};

struct TipState {
    std::vector<Tool> tools;
    bool active = false;
    int maxWidth = -1;
    HFONT font = nullptr;
    int current = -1;  // the tool under the mouse, -1 when none
    int shown = -1;    // the tool whose text is showing
    int tracking = -1; // the tracking tool made active, -1 when none
    POINT at{0, 0};    // where the mouse rests, screen coordinates
    POINT trackAt{0, 0};
    RECT margin{kMargin, kMargin, kMargin, kMargin};
    int initial = -1; // the wait before a tip shows (TTM_SETDELAYTIME); -1: the hover time
    COLORREF back = CLR_DEFAULT;
    COLORREF text = CLR_DEFAULT;
};

COLORREF Back(const TipState* s) {
    return s->back == CLR_DEFAULT ? GetSysColor(COLOR_INFOBK) : s->back;
}

COLORREF Fore(const TipState* s) {
    return s->text == CLR_DEFAULT ? GetSysColor(COLOR_INFOTEXT) : s->text;
}

// The state of every tip window, kept here rather than in the window so that tips
// still open when the process ends go with the module.
std::mutex g_lock;
std::map<HWND, std::unique_ptr<TipState>> g_tips;

TipState* State(HWND hwnd) {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = g_tips.find(hwnd);
    return it == g_tips.end() ? nullptr : it->second.get();
}

bool Same(const Tool& tool, const TOOLINFOW* info) {
    return tool.hwnd == info->hwnd && tool.id == info->uId;
}

int Find(TipState* s, const TOOLINFOW* info) {
    for (size_t i = 0; i < s->tools.size(); ++i)
        if (Same(s->tools[i], info)) return (int)i;
    return -1;
}

std::u16string TextOf(const WCHAR* text) {
    // A "text" below 0x10000 is a resource id; no resources are read for tips here.
    if (!text || reinterpret_cast<UINT_PTR>(text) < 0x10000) return std::u16string();
    return std::u16string(text);
}

// The tool at a point of window hwnd (client coordinates), or -1.
int HitTool(TipState* s, HWND hwnd, POINT pt) {
    for (size_t i = 0; i < s->tools.size(); ++i) {
        const Tool& tool = s->tools[i];
        if (tool.flags & TTF_TRACK) continue;
        if (tool.flags & TTF_IDISHWND) {
            if ((HWND)tool.id == hwnd) return (int)i;
        } else if (tool.hwnd == hwnd && PtInRect(&tool.rect, pt)) {
            return (int)i;
        }
    }
    return -1;
}

void Hide(HWND tip, TipState* s) {
    KillTimer(tip, kHoverTimer);
    s->shown = -1;
    xeport::wm::SetPassesMouse(tip, false);
    if (IsWindowVisible(tip)) ShowWindow(tip, SW_HIDE);
}

// The tip's window size for a tool's text: wrapped at the maximum width when one is
// set, the margins and the frame around it.
SIZE Measure(HWND tip, TipState* s, const std::u16string& text) {
    HDC dc = GetDC(tip);
    HGDIOBJ old = s->font ? SelectObject(dc, s->font) : nullptr;
    RECT r{0, 0, s->maxWidth > 0 ? s->maxWidth : 0x7fff, 0};
    UINT format = DT_CALCRECT | DT_NOPREFIX | (s->maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
    DrawTextW(dc, text.c_str(), (int)text.size(), &r, format);
    if (old) SelectObject(dc, old);
    ReleaseDC(tip, dc);
    return SIZE{r.right - r.left + s->margin.left + s->margin.right + 2,
                r.bottom - r.top + s->margin.top + s->margin.bottom + 2};
}

// Where a tracking tip without TTF_ABSOLUTE goes for its point.
POINT Beside(POINT at, SIZE size) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &info)) return at;
    const RECT& work = info.rcWork;
    POINT p = at;
    if (p.x + size.cx > work.right) p.x = at.x - size.cx;
    if (p.y + size.cy > work.bottom) p.y = at.y - size.cy;
    if (p.x + size.cx > work.right) p.x = work.right - size.cx;
    if (p.y + size.cy > work.bottom) p.y = work.bottom - size.cy;
    if (p.x < work.left) p.x = work.left;
    if (p.y < work.top) p.y = work.top;
    return p;
}

// Shows a tool's text: the tracking tool at its track point, a hover tool below the
// resting mouse. Nothing shows for an empty text.
void Show(HWND tip, TipState* s, int tool) {
    if (tool < 0 || tool >= (int)s->tools.size()) return;
    const Tool& t = s->tools[tool];
    if (t.text.empty()) return;
    const SIZE size = Measure(tip, s, t.text);
    POINT p{s->at.x, s->at.y + kBelowCursor};
    if (tool == s->tracking) p = (t.flags & TTF_ABSOLUTE) ? s->trackAt : Beside(s->trackAt, size);
    s->shown = tool;
    // A transparent tool's tip is no target of the mouse: moves over it stay the
    // tool window's (its tracking included), clicks go through.
    xeport::wm::SetPassesMouse(tip, (t.flags & TTF_TRANSPARENT) != 0);
    SetWindowPos(tip, HWND_TOPMOST, p.x, p.y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(tip, nullptr, TRUE);
}

void Show(HWND tip, TipState* s) {
    Show(tip, s, s->current);
}

// Shows again what shows (or the active tracking tool that had nothing to show),
// after its text, margins or place changed.
void Refresh(HWND tip, TipState* s) {
    if (s->shown >= 0)
        Show(tip, s, s->shown);
    else if (s->tracking >= 0)
        Show(tip, s, s->tracking);
}

// Hides a hover tip; a tracking tip stays.
void Pop(HWND tip, TipState* s) {
    KillTimer(tip, kHoverTimer);
    if (s->shown >= 0 && s->shown != s->tracking) Hide(tip, s);
}

void Relay(HWND tip, TipState* s, const MSG* msg) {
    if (!msg || s->tracking >= 0) return;
    switch (msg->message) {
    case WM_MOUSEMOVE: {
        if (!IsWindow(msg->hwnd)) {
            Hide(tip, s);
            s->current = -1;
            break;
        }
        POINT pt{(short)LOWORD(msg->lParam), (short)HIWORD(msg->lParam)};
        const int hit = HitTool(s, msg->hwnd, pt);
        POINT screen = pt;
        ClientToScreen(msg->hwnd, &screen);
        if (hit != s->current || hit < 0) {
            Hide(tip, s);
            s->current = hit;
        }
        if (hit >= 0 && s->active && s->shown < 0) {
            // Each move restarts the wait: the tip comes when the mouse rests.
            s->at = screen;
            UINT hover = 400;
            SystemParametersInfoW(SPI_GETMOUSEHOVERTIME, 0, &hover, 0);
            if (s->initial >= 0) hover = (UINT)s->initial;
            SetTimer(tip, kHoverTimer, hover, nullptr);
        }
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_MOUSELEAVE:
    case WM_NCMOUSEMOVE:
    case WM_MOUSEWHEEL:
        Hide(tip, s);
        if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) s->current = -1;
        break;
    default:
        break;
    }
}

void Paint(HWND tip, TipState* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(tip, &ps);
    RECT client;
    GetClientRect(tip, &client);
    HBRUSH back = CreateSolidBrush(Back(s));
    FillRect(dc, &client, back);
    DeleteObject(back);
    HBRUSH frame = CreateSolidBrush(Fore(s));
    FrameRect(dc, &client, frame);
    DeleteObject(frame);
    if (s->shown >= 0 && s->shown < (int)s->tools.size()) {
        const std::u16string& text = s->tools[s->shown].text;
        HGDIOBJ old = s->font ? SelectObject(dc, s->font) : nullptr;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, Fore(s));
        RECT r{client.left + 1 + s->margin.left, client.top + 1 + s->margin.top,
               client.right - 1 - s->margin.right, client.bottom - 1 - s->margin.bottom};
        DrawTextW(dc, text.c_str(), (int)text.size(), &r,
                  DT_NOPREFIX | (s->maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
        if (old) SelectObject(dc, old);
    }
    EndPaint(tip, &ps);
}

LRESULT CALLBACK ToolTipProc(HWND tip, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        {
            std::lock_guard<std::mutex> hold(g_lock);
            g_tips[tip] = std::make_unique<TipState>();
        }
        return DefWindowProcW(tip, message, wParam, lParam);
    }
    TipState* s = State(tip);
    if (!s) return DefWindowProcW(tip, message, wParam, lParam);
    auto* info = reinterpret_cast<TOOLINFOW*>(lParam);
    switch (message) {
    case WM_NCDESTROY: {
        std::unique_ptr<TipState> gone;
        {
            std::lock_guard<std::mutex> hold(g_lock);
            auto it = g_tips.find(tip);
            if (it != g_tips.end()) {
                gone = std::move(it->second);
                g_tips.erase(it);
            }
        }
        return DefWindowProcW(tip, message, wParam, lParam);
    }
    case TTM_ADDTOOLW: {
        if (!info || Find(s, info) >= 0) return FALSE;
        s->tools.push_back(
            Tool{info->uFlags, info->hwnd, info->uId, info->rect, TextOf(info->lpszText)});
        return TRUE;
    }
    case TTM_DELTOOLW: {
        const int at = info ? Find(s, info) : -1;
        if (at < 0) return 0;
        if (s->shown == at || s->current == at || s->tracking == at) {
            Hide(tip, s);
            s->current = -1;
            if (s->tracking == at) s->tracking = -1;
        }
        s->tools.erase(s->tools.begin() + at);
        if (s->current > at) --s->current;
        if (s->tracking > at) --s->tracking;
        return 0;
    }
    case TTM_UPDATETIPTEXTW: {
        const int at = info ? Find(s, info) : -1;
        if (at >= 0) {
            s->tools[at].text = TextOf(info->lpszText);
            if (s->shown == at || s->tracking == at) Show(tip, s, at);
        }
        return 0;
    }
    case TTM_GETTEXTW: {
        const int at = info ? Find(s, info) : -1;
        if (info && info->lpszText) {
            const std::u16string text = at >= 0 ? s->tools[at].text : std::u16string();
            const size_t n = text.size() < 79 ? text.size() : 79;
            text.copy(info->lpszText, n);
            info->lpszText[n] = 0;
        }
        return 0;
    }
    case TTM_GETTOOLCOUNT:
        return (LRESULT)s->tools.size();
    case TTM_SETMAXTIPWIDTH: {
        const int before = s->maxWidth;
        s->maxWidth = (int)lParam;
        return before;
    }
    case TTM_GETMAXTIPWIDTH:
        return s->maxWidth;
    case TTM_SETDELAYTIME:
        if (wParam == TTDT_INITIAL || wParam == TTDT_AUTOMATIC) {
            const int ms = (short)LOWORD(lParam);
            s->initial = ms < 0 ? -1 : ms;
        }
        return 0;
    case TTM_SETMARGIN:
        if (const auto* m = reinterpret_cast<const RECT*>(lParam)) {
            s->margin = *m;
            Refresh(tip, s);
        }
        return 0;
    case TTM_GETMARGIN:
        if (auto* m = reinterpret_cast<RECT*>(lParam)) *m = s->margin;
        return 0;
    case TTM_SETTIPBKCOLOR:
    case TTM_SETTIPTEXTCOLOR:
        (message == TTM_SETTIPBKCOLOR ? s->back : s->text) = (COLORREF)wParam;
        InvalidateRect(tip, nullptr, TRUE);
        return 0;
    case TTM_GETTIPBKCOLOR:
        return (LRESULT)Back(s);
    case TTM_GETTIPTEXTCOLOR:
        return (LRESULT)Fore(s);
    case TTM_UPDATE:
        Refresh(tip, s);
        return 0;
    case TTM_ACTIVATE:
        s->active = wParam != 0;
        if (!s->active) Pop(tip, s);
        return 0;
    case TTM_POP:
        Pop(tip, s);
        return 0;
    case TTM_TRACKACTIVATE: {
        const int at = info ? Find(s, info) : -1;
        if (at < 0) return 0;
        if (wParam) {
            KillTimer(tip, kHoverTimer);
            s->tracking = at;
            Show(tip, s, at);
        } else if (s->tracking == at) {
            s->tracking = -1;
            Hide(tip, s);
        }
        return 0;
    }
    case TTM_TRACKPOSITION:
        s->trackAt = POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)};
        if (s->tracking >= 0) Show(tip, s, s->tracking);
        return 0;
    case TTM_ADJUSTRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r) return FALSE;
        const int sign = wParam ? 1 : -1;
        r->left -= sign * (s->margin.left + 1);
        r->top -= sign * (s->margin.top + 1);
        r->right += sign * (s->margin.right + 1);
        r->bottom += sign * (s->margin.bottom + 1);
        return TRUE;
    }
    case WM_NCHITTEST:
        if (s->shown >= 0 && s->shown < (int)s->tools.size() &&
            (s->tools[s->shown].flags & TTF_TRANSPARENT))
            return HTTRANSPARENT;
        return DefWindowProcW(tip, message, wParam, lParam);
    case TTM_RELAYEVENT:
        Relay(tip, s, reinterpret_cast<const MSG*>(lParam));
        return 0;
    case WM_SETFONT:
        s->font = (HFONT)wParam;
        if (LOWORD(lParam) && IsWindowVisible(tip)) InvalidateRect(tip, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return (LRESULT)s->font;
    case WM_TIMER:
        if (wParam == kHoverTimer) {
            KillTimer(tip, kHoverTimer);
            if (s->active) Show(tip, s);
        }
        return 0;
    case WM_PAINT:
        Paint(tip, s);
        return 0;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    default:
        return DefWindowProcW(tip, message, wParam, lParam);
    }
}

} // namespace

// The classes are the window manager's from its start.
void InitCommonControls() {}

WNDPROC xeport::controls::ToolTipProcedure() {
    return ToolTipProc;
}
