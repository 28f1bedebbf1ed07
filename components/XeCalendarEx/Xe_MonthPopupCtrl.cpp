// The month list: placing, the tracking loop, scrolling and painting.
#include "components/XeCalendarEx/Xe_MonthPopupCtrl.h"

#include <xeport/clock.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>
#include <xeport/wingdi.h>

#include <cstdlib>
#include <mutex>

#include "components/XeCalendarEx/Xe_MonthCalendarCtrlEx.h"

namespace {

// Each main form may run its own user-interface thread: the area is filled once,
// and only read after that.
std::once_flag g_workAreaOnce;
RECT g_workArea{};

} // namespace

RECT XeMonthPopupWorkArea(HWND window) {
    std::call_once(g_workAreaOnce, [window] {
        RECT area{};
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        HMONITOR monitor = ::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
        // With no monitor, a failed query or an empty rectangle, the system's own work area is
        // taken instead.
        if (monitor && ::GetMonitorInfoW(monitor, &info) && !::IsRectEmpty(&info.rcWork))
            area = info.rcWork;
        else
            ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        g_workArea = area;
    });
    return g_workArea;
}

// Expects month in 1-12 and keeps it there. Division and remainder both truncate towards zero, so
// the remainder lies between -11 and 11 and a single correction by 12 is enough. March 2024 moved
// by -6: the year gains 0, the month becomes -3, then 9 of 2023.
void CMonthPopupCtrl::AddMonths(int& month, int& year, int n) {
    year += n / 12;
    month += n % 12;
    if (month < 1) {
        month += 12;
        --year;
    } else if (month > 12) {
        month -= 12;
        ++year;
    }
}

int CMonthPopupCtrl::GetItemHeight() {
    HDC dc = ::GetDC(m_hWnd);
    // A height of 1 instead of 0 keeps the list from collapsing when no device context is to be
    // had.
    if (!dc) return 1;
    const HGDIOBJ before = font ? ::SelectObject(dc, font) : nullptr;
    static const WCHAR kSample[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    SIZE size{};
    ::GetTextExtentPoint32W(dc, kSample, (int)(sizeof(kSample) / sizeof(WCHAR)) - 1, &size);
    // The font belongs to the caller, so it must not stay selected in a device context that is
    // given back.
    if (before) ::SelectObject(dc, before);
    ::ReleaseDC(m_hWnd, dc);
    return size.cy + 1;
}

int CMonthPopupCtrl::Create(HWND owner, const Xe_MonthPopupParams& params) {
    // The window is made empty first, because GetItemHeight needs its handle to measure the font;
    // the real size follows below.
    RECT none{0, 0, 0, 0};
    if (!ATL::CWindowImpl<CMonthPopupCtrl>::Create(owner, none, nullptr, WS_POPUP | WS_BORDER, 0))
        return 0;
    font = params.font;
    itemHeight = GetItemHeight();
    // The pressed month sits in the middle row. With 13 rows that is index 6, so for March 2024
    // the first row is September 2023.
    selectedIndex = itemCount / 2;
    firstMonth = params.month;
    firstYear = params.year;
    AddMonths(firstMonth, firstYear, -(itemCount / 2));
    const int width = params.width + 2 * 4 * ::GetSystemMetrics(SM_CXBORDER);
    // The two borders are added so that the client area holds exactly itemCount rows; TrackMouse
    // relies on this to get a row below itemCount.
    const int height = itemHeight * itemCount + 2 * ::GetSystemMetrics(SM_CYBORDER);
    ::SetWindowPos(m_hWnd, nullptr, params.centre.x - width / 2, params.centre.y - height / 2,
                   width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    return 1;
}

int CMonthPopupCtrl::Track() {
    // A copy is kept because m_hWnd is cleared once the window is destroyed, and the loop must
    // still compare against the old handle.
    const HWND hwnd = m_hWnd;
    ::ShowWindow(hwnd, SW_SHOW);
    // Pending paints are drained first, so the list is on screen before the tracking starts.
    MSG msg{};
    while (::PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) ::DispatchMessageW(&msg);
    // The 100 ms timer keeps TrackMouse running while the mouse rests outside the list, where no
    // move messages come.
    const UINT_PTR timer = (UINT_PTR)hwnd;
    ::SetTimer(hwnd, timer, 100, nullptr);
    ::SetCapture(hwnd);
    int answer = 0;
    bool chosen = false;
    while (::GetCapture() == hwnd) {
        // WM_QUIT has been taken from the queue here, so it is posted again for the outer message
        // loop.
        if (!::GetMessageW(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage((int)msg.wParam);
            break;
        }
        if (msg.message == WM_KEYDOWN) {
            if (msg.wParam == VK_ESCAPE) break;
            continue;
        }
        if (msg.message == WM_TIMER || msg.message == WM_MOUSEMOVE) {
            TrackMouse();
            continue;
        }
        if (msg.message == WM_LBUTTONUP) {
            ::ReleaseCapture();
            ::KillTimer(hwnd, timer);
            // The choice itself stays in selectedIndex, counted in months from firstMonth and
            // firstYear.
            answer = 1;
            chosen = true;
            break;
        }
        if (msg.message == WM_CAPTURECHANGED) break;
        ::DispatchMessageW(&msg);
        // A dispatched message may have destroyed the window, and its timer and capture went with
        // it.
        if (!::IsWindow(hwnd)) return 0;
    }
    if (!chosen && ::IsWindow(hwnd)) {
        if (::GetCapture() == hwnd) ::ReleaseCapture();
        ::KillTimer(hwnd, timer);
    }
    return answer;
}

void CMonthPopupCtrl::TrackMouse() {
    const DWORD pos = ::GetMessagePos();
    // The cast to short keeps the sign: on a monitor above the primary one, y is negative.
    const int y = (short)HIWORD(pos);
    const RECT work = XeMonthPopupWorkArea(m_hWnd);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    ::MapWindowPoints(m_hWnd, nullptr, (POINT*)&client, 2);
    int step = 0;
    // Above the work area counts as above the list, even if the list reaches that far. Less than
    // 15 pixels away scrolls by 2 months, farther by 5.
    if (y < client.top || y < work.top) {
        selectedIndex = 0;
        step = client.top - y < 15 ? -2 : -5;
    } else if (y >= client.bottom) {
        selectedIndex = itemCount - 1;
        step = y - client.bottom < 15 ? 2 : 5;
    } else {
        // Only the height counts; a mouse left or right of the list still picks the row level with
        // it.
        const int row = itemHeight > 0 ? (y - client.top) / itemHeight : 0;
        if (row != selectedIndex) {
            selectedIndex = row;
            ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        }
        return;
    }
    const DWORD now = ::GetTickCount();
    if ((LONG)(now - nextScrollTick) < 0) return;
    AddMonths(firstMonth, firstYear, step);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // The wait shrinks as the step grows: 200 ms for 2 months, 80 ms for 5.
    nextScrollTick = now + 400 / (DWORD)std::abs(step);
}

void CMonthPopupCtrl::DoPaint(HDC dc) {
    const HGDIOBJ before = font ? ::SelectObject(dc, font) : nullptr;
    RECT row{};
    ::GetClientRect(m_hWnd, &row);
    row.bottom = row.top + itemHeight;
    // Working copies, since AddMonths changes its arguments and the first row must stay where it
    // is.
    int month = firstMonth, year = firstYear;
    for (int i = 0; i < itemCount; ++i) {
        const bool lit = i == selectedIndex;
        ::SetBkColor(dc, ::GetSysColor(lit ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        ::SetTextColor(dc, ::GetSysColor(lit ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
        ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &row, u"", 0, nullptr);
        const Xe_WString text = XeCalendarFormatMonth(component, year, month);
        RECT at = row;
        ::DrawTextW(dc, text, text.GetLength(), &at, DT_SINGLELINE | DT_CENTER);
        row.top += itemHeight;
        row.bottom += itemHeight;
        AddMonths(month, year, 1);
    }
    if (before) ::SelectObject(dc, before);
}

LRESULT CMonthPopupCtrl::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&) {
    return XePaintMessage(*this, wParam);
}

// The window the list hangs from keeps its caption active while the list runs.
void XeKeepCaptionActive(HWND window) {
    HWND top = window;
    for (;;) {
        const bool child = (::GetWindowLongW(top, GWL_STYLE) & WS_CHILD) != 0;
        HWND up = child ? ::GetParent(top) : ::GetWindow(top, GW_OWNER);
        if (!up) break;
        top = up;
    }
    // With nothing above the window there is no caption to keep.
    if (top == window) return;
    ::PostMessageW(top, WM_NCACTIVATE, FALSE, 0);
    ::PostMessageW(top, WM_NCACTIVATE, TRUE, 0);
}

// The message ends here, so the default handling, which would give the list the keyboard focus,
// does not run.
LRESULT CMonthPopupCtrl::OnActivate(UINT, WPARAM, LPARAM, BOOL&) {
    XeKeepCaptionActive(m_hWnd);
    return 0;
}
