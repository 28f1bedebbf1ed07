// Xe_DateTimePickerCtrl: the calendar's window while MonthOnly is off, a bordered
// window holding the date-time edit and, at its right edge, a drop button or an
// up-down control (SpinStyle chooses). The parts' mouse moves and right buttons come
// to the picker, which raises the component's default mouse events for all of them;
// a 50 ms timer restarted by every move notices the mouse leaving the component.
//
// Ownership: the picker deletes itself on its final message (the template's rule);
// the edit it owns is let go then, and deleted once the message the edit is
// handling returns, so a script that destroys the component from one of the edit's
// events leaves the edit's handler a live object to return through.
#pragma once

#include <xeport/atlctrls.h>
#include <xeport/atlwin.h>

#include <memory>

#include "components/XeCalendarEx/Xe_CalendarExNotify.h"
#include "components/XeCalendarEx/Xe_CalendarExWin32.h"
#include "XeComCtl/Xe_ComWindow.h"

class CMonthCalendarCtrlEx;
class Xe_DateTimeEdit;
class Xe_DateTimeButton;
class Xe_DateTimeSpin;

class Xe_DateTimePickerCtrl : public ATL::CWindowImpl<Xe_DateTimePickerCtrl>,
                              public Xe_CalendarExWin32<Xe_DateTimePickerCtrl> {
public:
    explicit Xe_DateTimePickerCtrl(Xe_CalendarEx* owner);
    ~Xe_DateTimePickerCtrl() override;
    void OnFinalMessage(HWND) override { delete this; }

    // Part window ids.
    enum : UINT { kButtonId = 1, kSpinId = 2, kEditId = 3 };
    // The mouse-leave check restarted by every move over the picker or a part.
    enum : UINT { kLeaveTimer = 200, kLeaveTimerMs = 50 };

    BEGIN_MSG_MAP(Xe_DateTimePickerCtrl)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_NCPAINT, OnNcPaint)
    MESSAGE_HANDLER(WM_ENABLE, OnEnable)
    MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
    MESSAGE_HANDLER(WM_SETFONT, OnSetFont)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_RBUTTONDOWN, OnRButton)
    MESSAGE_HANDLER(WM_RBUTTONUP, OnRButton)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    NOTIFY_CODE_HANDLER(UDN_DELTAPOS, OnSpinDelta)
    NOTIFY_CODE_HANDLER(XECALN_DROPDOWN, OnCalendarDropDown)
    NOTIFY_CODE_HANDLER(XECALN_SELCHANGE, OnCalendarSelChange)
    NOTIFY_CODE_HANDLER(XECALN_CLOSEUP, OnCalendarCloseUp)
    NOTIFY_CODE_HANDLER(XECALN_DAYCLICK, OnCalendarDayClick)
    REFLECT_NOTIFICATIONS()
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    LRESULT OnPaint(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnNcPaint(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnEnable(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSetFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSetFont(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnMouseMove(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnRButton(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnTimer(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSpinDelta(int id, LPNMHDR header, BOOL& handled);
    LRESULT OnCalendarDropDown(int id, LPNMHDR header, BOOL& handled);
    LRESULT OnCalendarSelChange(int id, LPNMHDR header, BOOL& handled);
    LRESULT OnCalendarCloseUp(int id, LPNMHDR header, BOOL& handled);
    LRESULT OnCalendarDayClick(int id, LPNMHDR header, BOOL& handled);

    // ---- the interface's operations
    HWND Create(const RECT* rect, HWND parent, UINT id) override;
    // The object may be gone when this returns (its final message deletes it).
    BOOL DestroyWindow() override;
    void SetValue(Xe_WString value, BOOL noNotify) override;
    void SetEditAlign(int oldAlign, int newAlign) override;
    void SetEditVAlign(int align) override;
    void SetEditMargins(const RECT* margins) override;
    void SetSpinStyle(BOOL spin) override;
    void SetDateFormat(Xe_WString format) override;
    void SetEditCursor(Xe_WString name) override;
    void SetInputPanel(BOOL) override {}
    Xe_WString GetYear() override;
    Xe_WString GetMonth() override;
    Xe_WString GetDay() override;
    Xe_WString GetStartOfWeek() override;
    Xe_WString GetEndOfWeek() override;
    Xe_WString GetText() override;

    // ---- the interface's operations the template leaves to the window
    void EnableWindow(BOOL enable) override;
    void SetRect(const RECT* rect, BOOL repaint) override;
    BOOL MoveWindow(int x, int y, int width, int height) override;
    void SetSel(int start, int end) override;
    int GetCaretPos() override;
    Xe_VariantList GetSel() override;
    Xe_WString GetSelText() override;
    BOOL IsAboveSel(int x, int y) override;
    Xe_WString GetValue() override;
    void SetDisplayDate(Xe_WString date) override;

    // ---- what the edit reads and writes
    Xe_DateTimeEdit* GetEdit() const { return edit; }
    HWND GetPickerHwnd() const { return m_hWnd; }
    int IsDroppedDown() const { return droppedDown; }
    // The open drop-down calendar, null when none is open or it is gone already.
    CMonthCalendarCtrlEx* GetOpenCalendar() const {
        return calendarLife.expired() ? nullptr : calendar;
    }
    const Xe_WString& GetLastValueText() const { return lastValueText; }
    void SetLastValueText(const Xe_WString& text) { lastValueText = text; }
    Xe_DateTimeButton* GetButton() const { return button; }
    Xe_DateTimeSpin* GetSpin() const { return spin; }
    // A part's window is gone, and the part with it.
    void ForgetPart(const void* part) {
        if (part == button) button = nullptr;
        if (part == spin) spin = nullptr;
    }
    // The mouse moved over a part: the leave check starts again.
    void RestartLeaveTimer();
    // The button was pressed: the calendar drops down below the picker and its modal
    // loop runs until it closes; the button's default processing pushes it first.
    LRESULT OpenDropDown(UINT message, WPARAM wParam, LPARAM lParam);
    // The edit's shown date-time, 0 when its date is incomplete.
    Xe_DateTime GetEditDateTime() const;
    // A date-time as the value text the edit's pattern calls for.
    Xe_WString DateText(const Xe_DateTime& at) const;

protected:
    // The edit's date moved by days, as a value text; empty without a day.
    Xe_WString WeekEdge(bool end);
    bool FocusFree() const;
    // After the drop-down's calendar has closed, or could not open.
    void AfterDropDown(int activateEvents);
    // Destroys the button's, the spin's and the open calendar's windows, each told to
    // forget the picker or the component first.
    void LetPartsGo();

    Xe_WString lastValueText;                 // at the last commit or focus gain
    int changedWhileDropped = 0;              // the open calendar changed the value
    Xe_DateTimeButton* button = nullptr;      // frees itself with its window
    Xe_DateTimeEdit* edit = nullptr;          // owned
    Xe_DateTimeSpin* spin = nullptr;          // frees itself with its window
    int droppedDown = 0;                      // 1 while the calendar is open
    CMonthCalendarCtrlEx* calendar = nullptr; // the open drop-down calendar
    // Expires with the calendar, which may go first: it hangs from the form's window.
    std::weak_ptr<int> calendarLife;
};
