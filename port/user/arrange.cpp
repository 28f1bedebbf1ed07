// Cascading and tiling a window's children.
#include <algorithm>
#include <cmath>
#include <vector>

#include <xeport/sysparams.h>
#include <xeport/userframe.h>

namespace {

// The windows to arrange, topmost first.
std::vector<HWND> Arrangeable(HWND parent, UINT how, UINT count, const HWND* kids) {
    // Collects candidates in z-order and then filters them once, so hidden, minimised and, on
    // request, disabled windows are left out whether the caller passed a list or not. Both
    // arrangers count and place only what comes back.
    std::vector<HWND> all;
    HWND first = parent ? GetWindow(parent, GW_CHILD) : GetTopWindow(nullptr);
    for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) all.push_back(w);
    if (kids && count) {
        // The windows given, still in z-order; any of another parent after them.
        const std::vector<HWND> given(kids, kids + count);
        std::vector<HWND> chosen;
        for (HWND w : all)
            if (std::find(given.begin(), given.end(), w) != given.end()) chosen.push_back(w);
        for (HWND w : given)
            if (std::find(chosen.begin(), chosen.end(), w) == chosen.end()) chosen.push_back(w);
        // A caller's list narrows the set but does not set the order: windows found in the sibling
        // walk keep their z-order, and only the others follow in the caller's order.
        all = chosen;
    }
    std::vector<HWND> out;
    for (HWND w : all) {
        if (!IsWindow(w) || !IsWindowVisible(w) || IsIconic(w)) continue;
        if ((how & MDITILE_SKIPDISABLED) && !IsWindowEnabled(w)) continue;
        if (std::find(out.begin(), out.end(), w) != out.end()) continue;
        out.push_back(w);
    }
    return out;
}

// A caller's rectangle is taken as it is. Without one the area is the parent's client area, or the
// desktop window's when there is no parent.
RECT Area(HWND parent, const RECT* rect) {
    RECT r{0, 0, 0, 0};
    if (rect)
        r = *rect;
    else
        GetClientRect(parent ? parent : GetDesktopWindow(), &r);
    return r;
}

void RestoreIfMaximised(HWND w) {
    if (IsZoomed(w)) ShowWindow(w, SW_RESTORE);
}

bool Sizable(HWND w) {
    return (GetWindowLongW(w, GWL_STYLE) & WS_THICKFRAME) != 0;
}

} // namespace

WORD CascadeWindows(HWND parent, UINT how, const RECT* rect, UINT count, const HWND* kids) {
    const std::vector<HWND> windows = Arrangeable(parent, how, count, kids);
    const RECT area = Area(parent, rect);
    // One caption plus one frame, so each title bar stays visible under the next window in the
    // pile.
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    const int areaW = area.right - area.left, areaH = area.bottom - area.top;
    int x = area.left, y = area.top;
    // The bottom window first, so that the topmost ends on top of the pile.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        HWND w = *it;
        RestoreIfMaximised(w);
        int cx = areaW * 3 / 4, cy = areaH * 3 / 4;
        UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
        if (!Sizable(w)) {
            RECT now{};
            GetWindowRect(w, &now);
            cx = now.right - now.left;
            cy = now.bottom - now.top;
            // The size is kept here, so cx and cy serve only the fit test below.
            flags |= SWP_NOSIZE;
        }
        // With an 800 by 600 area at 0,0 and a step of 30, sizable windows are 600 by 450. The
        // sixth sits at 150,150 and just fits; the seventh would end at 630, so it returns to the
        // corner. A window too large even for the corner stays there, because the first test skips
        // it.
        if (x != area.left && (x + cx > area.right || y + cy > area.bottom)) {
            x = area.left;
            y = area.top;
        }
        SetWindowPos(w, nullptr, x, y, cx, cy, flags);
        x += step;
        y += step;
    }
    return (WORD)windows.size();
}

WORD TileWindows(HWND parent, UINT how, const RECT* rect, UINT count, const HWND* kids) {
    const std::vector<HWND> windows = Arrangeable(parent, how, count, kids);
    const int n = (int)windows.size();
    // Must come before the lane sums: no windows would mean no lanes and a division by zero.
    if (n == 0) return 0;
    const RECT area = Area(parent, rect);
    const bool rows = (how & MDITILE_HORIZONTAL) != 0;
    // Up to three windows get a lane each; beyond that the grid is roughly square. Five windows
    // give three lanes, with perLane 1 and longer 2, so the last two lanes take the extra windows:
    // 1, 2, 2.
    const int lanes = n <= 3 ? n : (int)std::ceil(std::sqrt((double)n));
    const int perLane = n / lanes, longer = n % lanes;
    // Lanes are columns side by side (vertical tiling) or rows one under the other.
    const int along = rows ? area.bottom - area.top : area.right - area.left;
    const int across = rows ? area.right - area.left : area.bottom - area.top;
    int index = 0;
    for (int lane = 0; lane < lanes; ++lane) {
        const int inLane = perLane + (lane >= lanes - longer ? 1 : 0);
        // Multiplying before dividing makes each lane end exactly where the next starts, and the
        // last one end at the edge. A length of 100 in three lanes splits at 0, 33, 66 and 100.
        const int laneStart = along * lane / lanes, laneEnd = along * (lane + 1) / lanes;
        for (int k = 0; k < inLane; ++k, ++index) {
            const int cellStart = across * k / inLane, cellEnd = across * (k + 1) / inLane;
            HWND w = windows[(size_t)index];
            RestoreIfMaximised(w);
            RECT cell = rows ? RECT{area.left + cellStart, area.top + laneStart,
                                    area.left + cellEnd, area.top + laneEnd}
                             : RECT{area.left + laneStart, area.top + cellStart,
                                    area.left + laneEnd, area.top + cellEnd};
            SetWindowPos(w, nullptr, cell.left, cell.top, cell.right - cell.left,
                         cell.bottom - cell.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    return (WORD)n;
}
