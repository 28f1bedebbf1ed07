// Xe_DateTimePickerCtrl: the calendar's window while MonthOnly is off, a bordered
// window holding the date-time edit and, at its right edge, a drop button or an
// up-down control. Declared here with the members its edit reads: the value text of
// the last commit, the drop-down flag and the open calendar; its operations are
// those of the calendar window interface.
//
// Ownership: the picker deletes itself on its final message (the template's rule);
// the edit it owns is let go then, and deleted once the message the edit is
// handling returns, so a script that destroys the component from one of the edit's
// events leaves the edit's handler a live object to return through.
#pragma once

#include <xeport/atlwin.h>

#include "Xe_CalendarExWin32.h"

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

    BEGIN_MSG_MAP(Xe_DateTimePickerCtrl)
    END_MSG_MAP()

    // The interface's, which lets the window delete the object.
    using Xe_CalendarExWin32<Xe_DateTimePickerCtrl>::DestroyWindow;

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
    CMonthCalendarCtrlEx* GetOpenCalendar() const { return calendar; }
    const Xe_WString& GetLastValueText() const { return lastValueText; }
    void SetLastValueText(const Xe_WString& text) { lastValueText = text; }

protected:
    Xe_WString lastValueText;                 // at the last commit or focus gain
    int changedWhileDropped = 0;              // the open calendar changed the value
    Xe_DateTimeButton* button = nullptr;      // frees itself with its window
    Xe_DateTimeEdit* edit = nullptr;          // owned
    Xe_DateTimeSpin* spin = nullptr;          // frees itself with its window
    int droppedDown = 0;                      // 1 while the calendar is open
    CMonthCalendarCtrlEx* calendar = nullptr; // the open drop-down calendar
};
