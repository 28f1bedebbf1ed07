// CMonthPopupCtrl: the list of thirteen months that opens while the left button is
// held on a month title of the calendar. It follows the mouse, scrolls while the
// mouse is above or below it, and reports the row under the mouse when the button
// is released (Track answers 1) or nothing on Escape, a lost capture or a quit (0).
// The calendar keeps the object on its stack and destroys the window itself.
#pragma once

#include <xeport/atlwin.h>
#include <xeport/userpaint.h>

#include "components/XeCalendarEx/Xe_CalendarEx.h"

// WM_PAINT of a window that paints itself whole: on the device context the message
// gives, else on a paint context.
template <class T> LRESULT XePaintMessage(T& window, WPARAM given) {
    if (given) {
        window.DoPaint((HDC)given);
        return 0;
    }
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(window.m_hWnd, &ps);
    if (dc) window.DoPaint(dc);
    ::EndPaint(window.m_hWnd, &ps);
    return 0;
}

struct Xe_MonthPopupParams {
    HFONT font = nullptr; // the rows' font, not owned; null: the device context's
    POINT centre{};       // screen point the list is centred on
    int width = 0;        // list width
    int month = 1;        // the pressed month, 1-12
    int year = 2000;
};

class CMonthPopupCtrl : public ATL::CWindowImpl<CMonthPopupCtrl> {
public:
    DECLARE_WND_CLASS_EX(u"MonthPopupCtrl", CS_HREDRAW | CS_VREDRAW, -1)

    explicit CMonthPopupCtrl(Xe_CalendarEx* owner) : component(owner) {}

    BEGIN_MSG_MAP(CMonthPopupCtrl)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ACTIVATE, OnActivate)
    END_MSG_MAP()

    LRESULT OnPaint(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnActivate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);

    // Made hidden over the owner, centred on the parameters' point; 0 when no
    // window could be made.
    int Create(HWND owner, const Xe_MonthPopupParams& params);
    // Shows the list and follows the mouse until the button is released (1) or the
    // list is cancelled (0).
    int Track();
    int GetItemHeight();
    void TrackMouse();
    void DoPaint(HDC dc);

    // A month and year moved by n months (n may be negative).
    static void AddMonths(int& month, int& year, int n);

    HFONT font = nullptr;
    int itemHeight = 0;
    int itemCount = 13;
    int selectedIndex = -1;
    int firstMonth = 1;
    int firstYear = 2000;
    DWORD nextScrollTick = 0;
    Xe_CalendarEx* component; // not owned
};

// The work area the month lists of the process are kept inside: read once, from the
// monitor of the first list that asks, on whichever thread that is.
RECT XeMonthPopupWorkArea(HWND window);
// Posts WM_NCACTIVATE FALSE, then TRUE, to the top-level window above the window
// (parents of child windows, owners of others), so that its caption stays active.
void XeKeepCaptionActive(HWND window);
