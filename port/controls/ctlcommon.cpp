/*
 * Shared plumbing for window controls: sending notifications and colour queries to the parent or
 * owner, reading text and styles, and painting. The senders find their recipient through one
 * lookup and use SendMessageW, so the recipient has finished handling the message before they
 * return.
 */
#include "port/controls/ctlcommon.h"

#include <algorithm>

#include <xeport/userdraw.h>
#include <xeport/userinput.h>

namespace xeport::controls {

HWND NotifyTarget(HWND hwnd) {
    HWND p = GetParent(hwnd);
    // GetParent gives null for an overlapped window even when it has an owner, hence the second
    // lookup.
    if (!p) p = GetWindow(hwnd, GW_OWNER);
    return p;
}

void NotifyCommand(HWND hwnd, WORD code) {
    if (HWND p = NotifyTarget(hwnd))
        SendMessageW(p, WM_COMMAND, MAKEWPARAM((WORD)GetDlgCtrlID(hwnd), code), (LPARAM)hwnd);
}

LRESULT NotifyParent(HWND hwnd, NMHDR* header, UINT code) {
    header->hwndFrom = hwnd;
    header->idFrom = (UINT_PTR)GetDlgCtrlID(hwnd);
    header->code = code;
    HWND p = NotifyTarget(hwnd);
    // Zero also stands for "no recipient", so callers can't tell that from a handler returning 0.
    return p ? SendMessageW(p, WM_NOTIFY, header->idFrom, (LPARAM)header) : 0;
}

HBRUSH ControlColor(HWND hwnd, HDC dc, UINT message) {
    return ControlColorFrom(NotifyTarget(hwnd), hwnd, dc, message);
}

HBRUSH ControlColorFrom(HWND p, HWND hwnd, HDC dc, UINT message) {
    HBRUSH b = p ? (HBRUSH)SendMessageW(p, message, (WPARAM)dc, (LPARAM)hwnd) : nullptr;
    // A null brush means no recipient or no choice made; default processing then supplies the
    // system one.
    if (!b) b = (HBRUSH)DefWindowProcW(p ? p : hwnd, message, (WPARAM)dc, (LPARAM)hwnd);
    return b;
}

std::u16string WindowText(HWND hwnd) {
    const int n = GetWindowTextLengthW(hwnd);
    std::u16string s((size_t)(n > 0 ? n : 0) + 1, u'\0');
    const int got = GetWindowTextW(hwnd, s.data(), (int)s.size());
    // The reported length may exceed the real one: reported 5, copied 3 gives a 6-unit buffer cut
    // to 3, dropping the terminator too.
    s.resize((size_t)(got > 0 ? got : 0));
    return s;
}

bool HasStyle(HWND hwnd, DWORD bits) {
    // True if at least one of the bits is set, not necessarily all.
    return ((DWORD)GetWindowLongW(hwnd, GWL_STYLE) & bits) != 0;
}

PaintDC::PaintDC(HWND hwnd, HDC given, bool forPaint) : m_hwnd(hwnd) {
    GetClientRect(hwnd, &m_area);
    if (given) {
        m_dc = given;
    } else if (forPaint) {
        m_dc = BeginPaint(hwnd, &m_ps);
        m_paint = true;
        // Narrows the area from the whole client rectangle to the invalid part.
        m_area = m_ps.rcPaint;
    } else {
        m_dc = GetDC(hwnd);
        m_release = true;
    }
    if (m_dc && !m_paint) SaveDC(m_dc);
}

PaintDC::~PaintDC() {
    if (!m_dc) return;
    if (m_paint) {
        EndPaint(m_hwnd, &m_ps);
        return;
    }
    // Undoes the constructor's SaveDC, and must precede ReleaseDC while the handle is still ours.
    RestoreDC(m_dc, -1);
    if (m_release) ReleaseDC(m_hwnd, m_dc);
}

void FillColour(HDC dc, const RECT& r, COLORREF c) {
    if (c == CLR_NONE) return;
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void CopyText(const std::u16string& text, LPWSTR out, int max) {
    if (!out || max <= 0) return;
    // One slot is kept for the terminator: max 4 turns "hello" into "hel".
    const size_t n = std::min(text.size(), (size_t)max - 1);
    std::copy(text.begin(), text.begin() + (std::ptrdiff_t)n, out);
    out[n] = 0;
}

UINT OutsideFlags(HWND hwnd, POINT pt, UINT above, UINT below, UINT left, UINT right) {
    RECT c;
    GetClientRect(hwnd, &c);
    UINT f = 0;
    if (pt.y < 0) f |= above;
    // Right and bottom edges are exclusive: in a 100x50 client, (100, -1) yields above | right.
    if (pt.y >= c.bottom) f |= below;
    if (pt.x < 0) f |= left;
    if (pt.x >= c.right) f |= right;
    return f;
}

int LineHeight(HDC dc) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    return tm.tmHeight > 0 ? tm.tmHeight : 1;
}

} // namespace xeport::controls
