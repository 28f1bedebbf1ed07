// System metrics, colours, parameters and monitors of the headless screen.
#include <cstddef>
#include <cstring>

#include <xeport/codepage.h>
#include <xeport/lasterror.h>
#include <xeport/userframe.h>

#include "port/user/state.h"

namespace xeport::ui {

namespace {

// Answers the screen-metric, colour, system-parameter and monitor calls from the shared State,
// whose monitor list feeds most of the results. Entry 0 of that list is the primary monitor:
// screen size, work area and the TOPRIMARY fallback come from it, so the list must never be empty.
// SetDisplayMonitors replaces the list and moves on the generation number that is packed into each
// monitor handle, so handles given out earlier stop resolving. The helpers up here expect the
// state's lock to be held, while broadcasts and callbacks go out after it is released.
constexpr int kMaxMonitors = 8;

int W(const RECT& r) {
    return r.right - r.left;
}
int H(const RECT& r) {
    return r.bottom - r.top;
}

// Grows the primary monitor's rectangle to the bounding box of them all. With a 1024x768 primary
// and an 800x600 monitor to its left at x = -800, the result runs from -800 to 1024, 1824 wide.
RECT Virtual(const State& s) {
    RECT v = s.monitors[0].monitor;
    for (const DisplayMonitor& m : s.monitors) {
        v.left = m.monitor.left < v.left ? m.monitor.left : v.left;
        v.top = m.monitor.top < v.top ? m.monitor.top : v.top;
        v.right = m.monitor.right > v.right ? m.monitor.right : v.right;
        v.bottom = m.monitor.bottom > v.bottom ? m.monitor.bottom : v.bottom;
    }
    return v;
}

// The upper half is the configuration's generation and the lower half the index plus one: monitor
// 0 of generation 1 is 0x10001. The plus one keeps the lower half from being zero, which
// MonitorIndex rejects.
HMONITOR MonitorHandle(const State& s, size_t index) {
    return (HMONITOR)(uintptr_t)(((uint32_t)s.monitorGen << 16) | (uint32_t)(index + 1));
}

int MonitorIndex(const State& s, HMONITOR h) {
    const uintptr_t v = (uintptr_t)h;
    // A lower half of zero wraps round to a huge index here; the explicit zero test on the next
    // line turns it away, along with a stale generation and an index past the list.
    const size_t index = (v & 0xFFFF) - 1;
    if ((v >> 16) != s.monitorGen || (v & 0xFFFF) == 0 || index >= s.monitors.size()) return -1;
    return (int)index;
}

int64_t DistanceSquared(const RECT& r, POINT p) {
    // Right and bottom edges are exclusive, hence the plus one: with right = 1024, x = 1023 is
    // inside at distance 0 and x = 1024 is 1 away.
    const int64_t dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
    const int64_t dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
    return dx * dx + dy * dy;
}

// The largest overlap wins, and the strict comparison leaves a tie with the lower index. Only when
// nothing overlaps do the flags decide; any value but the two default flags then gives null.
HMONITOR FromRectLocked(const State& s, const RECT& r, DWORD flags) {
    int64_t best = 0;
    int bestIndex = -1;
    for (size_t i = 0; i < s.monitors.size(); ++i) {
        const RECT x = RectIntersection(r, s.monitors[i].monitor);
        // Widened before multiplying, so the area of a very large rectangle does not overflow an
        // int.
        const int64_t area = (int64_t)W(x) * H(x);
        if (area > best) {
            best = area;
            bestIndex = (int)i;
        }
    }
    // A zero-size rectangle, such as the one MonitorFromPoint builds, has no overlap area, so its
    // top-left corner is tested against each monitor instead.
    if (bestIndex < 0 && RectEmpty(r)) {
        for (size_t i = 0; i < s.monitors.size(); ++i) {
            const RECT& m = s.monitors[i].monitor;
            if (r.left >= m.left && r.left < m.right && r.top >= m.top && r.top < m.bottom)
                bestIndex = (int)i;
        }
    }
    if (bestIndex >= 0) return MonitorHandle(s, (size_t)bestIndex);
    if (flags == MONITOR_DEFAULTTOPRIMARY) return MonitorHandle(s, 0);
    if (flags == MONITOR_DEFAULTTONEAREST) {
        // Nearness is measured from the rectangle's centre: left 1100 and right 1300 give x =
        // 1200, which is 177 from a monitor whose right edge is 1024.
        const POINT c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        size_t nearest = 0;
        for (size_t i = 1; i < s.monitors.size(); ++i)
            if (DistanceSquared(s.monitors[i].monitor, c) <
                DistanceSquared(s.monitors[nearest].monitor, c))
                nearest = i;
        return MonitorHandle(s, nearest);
    }
    return nullptr;
}

} // namespace

} // namespace xeport::ui

using namespace xeport::ui;

// Sizes that depend on the monitors are worked out afresh on each call, so they follow
// SetDisplayMonitors and SPI_SETWORKAREA; the rest are constants. An unknown index gives 0 without
// setting an error.
int GetSystemMetrics(int index) {
    State& s = S();
    Lock lock(s.mu);
    const RECT primary = s.monitors[0].monitor;
    const RECT work = s.monitors[0].work;
    const RECT v = Virtual(s);
    switch (index) {
    case SM_CXSCREEN:
        return W(primary);
    case SM_CYSCREEN:
        return H(primary);
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYCAPTION:
    case SM_CYMENU:
        return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXFULLSCREEN:
        return W(work);
    case SM_CYFULLSCREEN:
        // The work area less the caption height that SM_CYCAPTION reports: 728 - 19 = 709 on the
        // default monitor.
        return H(work) - 19;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_SAMEDISPLAYFORMAT:
    case SM_IMMENABLED:
        return 1;
    case SM_CXMIN:
    case SM_CXMINTRACK:
        return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK:
        return 27;
    case SM_CXSIZE:
    case SM_CYSIZE:
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE:
        return 18;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
        return 75;
    case SM_DBCSENABLED: {
        const UINT acp = GetACP();
        // These are the double-byte ANSI code pages: Japanese, Simplified Chinese, Korean and
        // Traditional Chinese.
        return acp == 932 || acp == 936 || acp == 949 || acp == 950;
    }
    case SM_CMOUSEBUTTONS:
        return 3;
    case SM_CXMINSPACING:
    case SM_CXMINIMIZED:
        return 160;
    case SM_CYMINSPACING:
    case SM_CYMINIMIZED:
        return 24;
    case SM_CYSMCAPTION:
        return 15;
    case SM_CXSMSIZE:
        return 12;
    case SM_CYSMSIZE:
        return 14;
    case SM_ARRANGE:
        return 8;
    case SM_CXMAXTRACK:
        // Based on the whole virtual screen, so a window can be dragged out across all monitors:
        // 1024 + 12 = 1036 with the default one alone.
        return W(v) + 12;
    case SM_CYMAXTRACK:
        return H(v) + 12;
    case SM_CXMAXIMIZED:
        // Twice the 4 that SM_CXFRAME reports is added to the work area, one frame for each side:
        // 1024 + 8 = 1032.
        return W(work) + 8;
    case SM_CYMAXIMIZED:
        return H(work) + 8;
    case SM_NETWORK:
        return 3;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return 13;
    case SM_XVIRTUALSCREEN:
        return v.left;
    case SM_YVIRTUALSCREEN:
        return v.top;
    case SM_CXVIRTUALSCREEN:
        return W(v);
    case SM_CYVIRTUALSCREEN:
        return H(v);
    case SM_CMONITORS:
        return (int)s.monitors.size();
    default:
        return 0;
    }
}

DWORD GetSysColor(int index) {
    // An index out of range gives 0, which a caller cannot tell from black.
    if (index < 0 || index >= 31) return 0;
    Lock lock(S().mu);
    return S().colors[index];
}

// Indexes out of range are skipped without failing the call, and the valid entries beside them
// still take effect. The change is broadcast even when count is 0.
BOOL SetSysColors(int count, const int* indexes, const COLORREF* colors) {
    if (count < 0 || (count && (!indexes || !colors))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        // The lock covers only the writes and ends before the broadcast, so the window procedures
        // that handle it do not run under it. The mask drops the top byte: 0xFF112233 is stored as
        // 0x00112233.
        Lock lock(S().mu);
        for (int i = 0; i < count; ++i)
            if (indexes[i] >= 0 && indexes[i] < 31) S().colors[indexes[i]] = colors[i] & 0x00FFFFFF;
    }
    SendMessageW(HWND_BROADCAST, WM_SYSCOLORCHANGE, 0, 0);
    return TRUE;
}

namespace {

// Outside the state's lock: the metrics and the stock font take it themselves.
BOOL NonClientMetrics(NONCLIENTMETRICSW* m) {
    // Everything before iPaddedBorderWidth makes up the shorter structure, so its offset is that
    // structure's size. The assertion stops the build if the layout shifts.
    constexpr UINT kWithoutPadding = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
    static_assert(kWithoutPadding == 500, "the structure's size older programs give");
    if (!m || (m->cbSize != kWithoutPadding && m->cbSize != sizeof(NONCLIENTMETRICSW))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Kept to limit the final copy: a caller with the 500-byte structure gets just 500 bytes
    // written and its own cbSize back.
    const UINT size = m->cbSize;
    NONCLIENTMETRICSW out{};
    out.cbSize = size;
    out.iBorderWidth = GetSystemMetrics(SM_CXBORDER);
    out.iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
    out.iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
    out.iCaptionWidth = out.iCaptionHeight = GetSystemMetrics(SM_CYCAPTION);
    out.iSmCaptionWidth = out.iSmCaptionHeight = GetSystemMetrics(SM_CYSMCAPTION);
    out.iMenuWidth = out.iMenuHeight = GetSystemMetrics(SM_CYMENU);
    LOGFONTW font{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    // All five fonts start as the same stock font. The bold weight is set after this copy, so only
    // the main caption gets it.
    out.lfCaptionFont = out.lfSmCaptionFont = out.lfMenuFont = out.lfStatusFont = out.lfMessageFont = font;
    out.lfCaptionFont.lfWeight = FW_BOLD;
    std::memcpy(m, &out, size);
    return TRUE;
}

} // namespace

// Getters write through pvParam; setters take uiParam, except the work area, which comes through
// pvParam. The last argument is ignored and no change message is sent.
BOOL SystemParametersInfoW(UINT action, UINT uiParam, PVOID pvParam, UINT) {
    // Handled before the lock is taken, because the metrics it gathers lock the state themselves.
    if (action == SPI_GETNONCLIENTMETRICS) return NonClientMetrics((NONCLIENTMETRICSW*)pvParam);
    State& s = S();
    Lock lock(s.mu);
    // Writes a getter's result as a UINT. A null pvParam fails the call but leaves the last error
    // as it was.
    auto put = [&](UINT v) {
        if (!pvParam) return FALSE;
        *(UINT*)pvParam = v;
        return TRUE;
    };
    switch (action) {
    case SPI_GETWORKAREA:
        if (!pvParam) return FALSE;
        *(RECT*)pvParam = s.monitors[0].work;
        return TRUE;
    case SPI_SETWORKAREA: {
        const RECT* r = (const RECT*)pvParam;
        const RECT& m = s.monitors[0].monitor;
        // The new work area must be non-empty and lie within the primary monitor. Other monitors
        // keep theirs.
        if (!r || RectEmpty(*r) || r->left < m.left || r->top < m.top || r->right > m.right ||
            r->bottom > m.bottom) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        s.monitors[0].work = *r;
        return TRUE;
    }
    case SPI_GETWHEELSCROLLLINES:
        return put(s.wheelLines);
    case SPI_SETWHEELSCROLLLINES:
        s.wheelLines = uiParam;
        return TRUE;
    case SPI_GETWHEELSCROLLCHARS:
        return put(s.wheelChars);
    case SPI_SETWHEELSCROLLCHARS:
        s.wheelChars = uiParam;
        return TRUE;
    case SPI_GETMOUSEHOVERTIME:
        return put(s.hoverTime);
    case SPI_SETMOUSEHOVERTIME:
        // Shorter times, 0 included, are raised to the smallest timer period.
        s.hoverTime = uiParam < USER_TIMER_MINIMUM ? USER_TIMER_MINIMUM : uiParam;
        return TRUE;
    case SPI_GETMOUSEHOVERWIDTH:
        return put(s.hoverWidth);
    case SPI_SETMOUSEHOVERWIDTH:
        s.hoverWidth = uiParam;
        return TRUE;
    case SPI_GETMOUSEHOVERHEIGHT:
        return put(s.hoverHeight);
    case SPI_SETMOUSEHOVERHEIGHT:
        s.hoverHeight = uiParam;
        return TRUE;
    case SPI_GETKEYBOARDDELAY:
        return put(1);
    case SPI_GETKEYBOARDSPEED:
        return put(31);
    case SPI_GETDRAGFULLWINDOWS:
        return put(s.dragFullWindows ? TRUE : FALSE);
    case SPI_SETDRAGFULLWINDOWS:
        s.dragFullWindows = uiParam != 0;
        return TRUE;
    case SPI_GETFLATMENU:
        return put(FALSE);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}

HMONITOR MonitorFromPoint(POINT pt, DWORD flags) {
    Lock lock(S().mu);
    return FromRectLocked(S(), RECT{pt.x, pt.y, pt.x, pt.y}, flags);
}

HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags) {
    if (!rect) return nullptr;
    Lock lock(S().mu);
    return FromRectLocked(S(), *rect, flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    Lock lock(S().mu);
    Window* w = Win(hwnd);
    // For a window that does not exist, the nearest-monitor flag also falls back to the primary,
    // as there is no rectangle to measure from.
    if (!w) {
        if (flags == MONITOR_DEFAULTTONULL) return nullptr;
        return MonitorHandle(S(), 0);
    }
    return FromRectLocked(S(), WindowRectOnScreen(w), flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
    // cbSize tells which of the two structures the caller passed, and so whether there is room for
    // the device name below.
    if (!info || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXW))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Lock lock(S().mu);
    const State& s = S();
    const int i = MonitorIndex(s, monitor);
    if (i < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    info->rcMonitor = s.monitors[(size_t)i].monitor;
    info->rcWork = s.monitors[(size_t)i].work;
    info->dwFlags = i == 0 ? MONITORINFOF_PRIMARY : 0;
    if (info->cbSize == sizeof(MONITORINFOEXW)) {
        auto* ex = (MONITORINFOEXW*)info;
        const char name[] = "\\\\.\\DISPLAY";
        size_t n = 0;
        for (; name[n]; ++n) ex->szDevice[n] = (WCHAR)name[n];
        // Monitor 0 becomes \\.\DISPLAY1. The limit of kMaxMonitors keeps the number to one digit.
        ex->szDevice[n++] = (WCHAR)(u'1' + i);
        ex->szDevice[n] = 0;
    }
    return TRUE;
}

BOOL EnumDisplayMonitors(HDC, LPCRECT clip, MONITORENUMPROC proc, LPARAM data) {
    if (!proc) return FALSE;
    // Handles and rectangles are copied under the lock and the callback runs without it, so the
    // callback may use the other monitor calls or even change the monitors without disturbing this
    // loop.
    std::vector<std::pair<HMONITOR, RECT>> list;
    {
        Lock lock(S().mu);
        const State& s = S();
        for (size_t i = 0; i < s.monitors.size(); ++i) {
            RECT r = s.monitors[i].monitor;
            if (clip) {
                // With a clip the callback gets the overlap, not the whole monitor: a clip from x
                // = 1000 to 1100 on a 1024-wide monitor reports 1000 to 1024. Monitors outside the
                // clip are skipped.
                r = RectIntersection(r, *clip);
                if (RectEmpty(r)) continue;
            }
            list.emplace_back(MonitorHandle(s, i), r);
        }
    }
    for (auto& [h, r] : list)
        if (!proc(h, nullptr, &r, data)) return FALSE;
    return TRUE;
}

namespace xeport {

// The new list is checked in full before the state is touched, so one bad entry leaves the old
// monitors in place.
BOOL SetDisplayMonitors(const DisplayMonitor* monitors, int count) {
    if (count < 0 || count > kMaxMonitors || (count && !monitors)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<DisplayMonitor> list;
    // A count of 0 restores the default: one 1024x768 monitor with the bottom 40 rows kept out of
    // its work area.
    if (count == 0) list.push_back(DisplayMonitor{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 728}});
    for (int i = 0; i < count; ++i) {
        const DisplayMonitor& m = monitors[i];
        const bool workInside = m.work.left >= m.monitor.left && m.work.top >= m.monitor.top &&
                                m.work.right <= m.monitor.right &&
                                m.work.bottom <= m.monitor.bottom;
        // The primary monitor is the one at the origin of the screen's coordinates.
        if (RectEmpty(m.monitor) || RectEmpty(m.work) || !workInside ||
            (i == 0 && (m.monitor.left != 0 || m.monitor.top != 0))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        list.push_back(m);
    }
    State& s = S();
    Lock lock(s.mu);
    s.monitors = list;
    // Runs from 1 to 0x7FFF and then starts again at 1. It is never 0, and the top bit of a 32-bit
    // handle stays clear.
    s.monitorGen = (uint16_t)(s.monitorGen >= 0x7FFF ? 1 : s.monitorGen + 1);
    // The desktop window covers the primary monitor only, not the whole virtual screen.
    s.desktop->rect = s.desktop->client = s.monitors[0].monitor;
    return TRUE;
}

} // namespace xeport
