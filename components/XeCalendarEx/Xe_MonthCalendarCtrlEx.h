// CMonthCalendarCtrlEx: the calendar's own-drawn month view ("XeCalendarExCtrl"). It
// is the component's window while MonthOnly is set (stand-alone), and the month that
// drops down below the date picker (drop-down, a pop-up owned by the picker that runs
// a modal loop until it closes). A month cell is a title band with the month text, a
// row of week-day names and six rows of seven days; everything is painted here with
// the component's fonts, colours and style templates, through one memory bitmap per
// paint.
//
// The window's style keeps four calendar bits (XECALS_*): taken over at creation and
// on every style change. Notifications go to the owner (drop-down) or the parent as
// WM_NOTIFY with the XECALN_* codes of Xe_CalendarExNotify.h.
//
// Ownership: the object deletes itself on its window's final message; whatever runs
// script (notifications, events, the month list's loop) checks Life() afterwards.
#pragma once

#include <xeport/atlwin.h>
#include <xeport/sysparams.h>

#include <memory>
#include <vector>

#include "components/XeCalendarEx/Xe_CalendarExNotify.h"
#include "components/XeCalendarEx/Xe_CalendarExWin32.h"
#include "XeComCtl/Xe_ComWindow.h"

// The calendar's style bits (the window style's low four bits).
enum : int {
    XECALS_BORDER = 1,       // 4-pixel inset; a system frame in a default drop-down border
    XECALS_TRAILINGDAYS = 2, // the first and last month show their neighbours' days
    XECALS_TODAY = 4,        // today is marked
    XECALS_RANGE = 8,        // anchor to selection is selected
};

// What a painted day is.
enum : int {
    XECALD_SELECTED = 1,
    XECALD_TRAILING = 2,
    XECALD_RULE = 4,
    XECALD_TODAY = 8,
    XECALD_FIRSTCOL = 0x10,
    XECALD_LASTCOL = 0x20,
};

// What a point hits.
enum : int {
    XECALHT_TITLE = 0x100,
    XECALHT_TITLEBTNPREV = 0x101,
    XECALHT_TITLEBTNNEXT = 0x102,
    XECALHT_TITLEMONTH = 0x104,
    XECALHT_DAY = 0x200,
    XECALHT_DAYPREV = 0x201,
    XECALHT_DAYNEXT = 0x202,
};

struct XE_CALHITTEST {
    int x = 0, y = 0; // client coordinates, in
    int flags = 0;
    int column = -1, row = -1;
    Xe_DateTime date = Xe_DateTime(-1.0);
};

// The parts whose fonts and colours the view chooses.
enum Xe_CalendarPart : int { XECALP_TITLE, XECALP_WEEK, XECALP_DAY };

class CMonthCalendarCtrlEx : public ATL::CWindowImpl<CMonthCalendarCtrlEx>,
                             public Xe_CalendarExWin32<CMonthCalendarCtrlEx>,
                             public Xe_ComWndHandlers<CMonthCalendarCtrlEx> {
public:
    DECLARE_WND_CLASS_EX(u"XeCalendarExCtrl", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    explicit CMonthCalendarCtrlEx(Xe_CalendarEx* owner);
    ~CMonthCalendarCtrlEx() override;
    void OnFinalMessage(HWND) override { delete this; }
    Xe_Component* SharedComponent() const;

    // The arrow repeat: the first delay, then the repeat rate.
    enum : UINT { kDelayTimer = 0xDEAD, kRepeatTimer = 0xC0DE };
    // Ends the drop-down loop when posted with itself as wParam.
    enum : UINT { kCloseMessage = 0x432 };
    // A frame's query whether a window floats with it (WM_FLOATSTATUS): it does.
    enum : UINT { kFloatStatus = 0x036D };

    BEGIN_MSG_MAP(CMonthCalendarCtrlEx)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_ACTIVATE, OnActivate)
    MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
    MESSAGE_HANDLER(WM_SETREDRAW, OnSetRedraw)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseNothing)
    MESSAGE_HANDLER(WM_SYSCOLORCHANGE, OnRedrawNow)
    MESSAGE_HANDLER(WM_DEVMODECHANGE, OnRedrawNow)
    MESSAGE_HANDLER(WM_FONTCHANGE, OnRedrawNow)
    MESSAGE_HANDLER(WM_TIMECHANGE, OnRedrawNow)
    MESSAGE_HANDLER(WM_STYLECHANGED, OnStyleChanged)
    MESSAGE_HANDLER(WM_GETDLGCODE, OnGetDlgCodeAllKeys)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_SYSKEYDOWN, OnSysKeyDown)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_RBUTTONDOWN, OnRButtonDown)
    MESSAGE_HANDLER(WM_RBUTTONUP, OnRButtonUp)
    MESSAGE_HANDLER(WM_CAPTURECHANGED, OnCaptureChanged)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_HANDLER(kFloatStatus, OnFloatStatus)
    MESSAGE_HANDLER(OCM__BASE + WM_NOTIFY, OnReflectNotify)
    END_MSG_MAP()

    LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnActivate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSetFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSetRedraw(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnPaint(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnRedrawNow(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnStyleChanged(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSysKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnTimer(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnMouseMove(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnLButtonUp(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnRButtonDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnRButtonUp(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnCaptureChanged(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnMouseLeave(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnFloatStatus(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnReflectNotify(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);

    // ---- the interface's operations
    HWND Create(const RECT* rect, HWND parent, UINT id) override;
    void SetValue(Xe_WString value, BOOL noNotify) override;
    void Refresh(BOOL recalculate) override;
    void EnableWindow(BOOL enable) override;
    void Enable(BOOL enable) override { EnableWindow(enable); }
    void SetRect(const RECT* rect, BOOL repaint) override;
    BOOL MoveWindow(int x, int y, int width, int height) override;
    void SetSel(int, int) override {}
    int GetCaretPos() override { return -1; }
    Xe_VariantList GetSel() override { return Xe_VariantList(); }
    Xe_WString GetSelText() override { return Xe_WString(); }
    BOOL IsAboveSel(int, int) override { return FALSE; }
    Xe_WString GetYear() override;
    Xe_WString GetMonth() override;
    Xe_WString GetDay() override;
    Xe_WString GetStartOfWeek() override;
    Xe_WString GetEndOfWeek() override;
    Xe_WString GetValue() override;
    void SetDisplayDate(Xe_WString date) override;
    void RecalcLayout() override;

    // ---- drop-down
    // Opens below the owner's window (flags 0x20: aligned to its right edge), shown
    // without activation, and tells XECALN_DROPDOWN; 0 when no window was made.
    int CreateDropDown(HWND owner, int flags);
    // The modal loop; 1 when a click destroyed the calendar's window, else 0. The
    // object may be gone when this returns 1.
    int RunDropDown();

    // ---- layout, painting and hit testing
    SIZE GetSizeForGrid(int cols, int rowCount) const;
    SIZE GetIdealSize() const { return GetSizeForGrid(columns, rows); }
    void DoPaint(HDC dc);
    void DrawBorder(HDC dc, RECT& rect);
    int DrawTitle(HDC dc, int x, int y, int column, int row);
    int DrawWeekHeader(HDC dc, int x, int y, int column, int row);
    void DrawDays(HDC dc, int x, int y, int column, int row);
    int HitTest(XE_CALHITTEST& hit) const;
    Xe_DateTime GetMonthStart(int column, int row) const;
    Xe_DateTime GetGridStart(int column, int row) const;
    int GetMonthRect(int column, int row, RECT& rect) const;
    int GetTitleRect(int column, int row, RECT& rect) const;
    int IsDateSelected(const Xe_DateTime& date) const;
    Xe_WString GetDayName(int day) const;
    HFONT GetPartFont(int part, int flags) const;
    COLORREF GetPartTextColor(int part, int flags) const;
    COLORREF GetPartBkColor(int part, int flags) const;

    // ---- navigation and selection
    int EnsureVisible(const Xe_DateTime& date);
    void ChangeMonth(int months);
    void StepMonth(int flags);
    int ClearRange();
    void SetCalendarStyle(int newStyle);
    void UpdateWindowSize();
    void UpdateDayStates();
    void TrackMonthPopup(int column, int row);
    void SetGridSize(int cols, int rowCount);

    // ---- notifications; the SendMessage result
    LRESULT SendNotify(int code, NMHDR* record);
    void NotifySelChange();
    void NotifyDayClick();
    void NotifyCloseUp();

    std::weak_ptr<int> Life() const { return m_life; }
    // What a handler checks after a notification or an event, without reading the
    // object again: the object and its component, either of which a script may end.
    struct Watch {
        std::weak_ptr<int> self, owner;
        bool Gone() const { return self.expired() || owner.expired(); }
    };
    Watch Watched() const {
        return Watch{m_life, component ? component->Life() : std::weak_ptr<int>()};
    }

    // The window's state, in the order the view keeps it.
    int columns = 1;
    int rows = 1;
    int firstDayOfWeek = 1; // 1 Sunday
    int firstMonth = 1;
    int firstYear = 1970;
    int monthStep = 1;
    std::vector<int> dayStates = std::vector<int>(1, 0);
    int style = 0xF;
    int cellWidth = 0, cellHeight = 0;
    int daySpacingWidth = 4, daySpacingHeight = 4;
    int dayNumberWidth = 0, dayNumberHeight = 0;
    int titleTextWidth = 0;
    int titleHeight = 0;
    int weekHeaderTextHeight = 0;
    int gridInset = 0;
    int loopDone = 0;
    int pressFlags = 0;
    Xe_DateTime rangeAnchor = Xe_DateTime(-1.0);
    Xe_DateTime selection = Xe_DateTime(-1.0);
    Xe_DateTime previousSelection = Xe_DateTime(-1.0);
    int dayClicked = 0;
    HWND ownerWindow = nullptr;
    HWND popupWindow = nullptr;
    int popupOpen = 0;
    int buttonDown = 0;

private:
    // The press handling shared by the window's own button message and the loop's.
    void PressAt(WPARAM keys, int x, int y);
    // A day under the pressed button became the selection.
    void SelectDay(const XE_CALHITTEST& hit);
    // The record of a notification with its dates filled.
    XE_NMCALENDAR Record(int code) const;
    // The component's key or mouse event with its nesting raised, unless it
    // initialises (the mouse move fires then too).
    template <class Fire> void FireComponent(Fire fire, bool evenInit = false);
    // Default processing, then the component's event unless the window went with it.
    template <class Fire> LRESULT DefaultThen(UINT message, WPARAM wParam, LPARAM lParam, Fire fire);
    // Redraws at once.
    void RedrawNow();
    // The week's edge of the selection: Sunday before or Saturday after.
    Xe_WString WeekEdge(bool end) const;
    // The work area of the window's monitor, else the system's.
    RECT WorkArea() const;
    // The DisplayDate text as the month to show.
    Xe_DateTime DisplayMonth(const Xe_WString& text) const;

    std::shared_ptr<int> m_life = std::make_shared<int>(1);
};

// A date-time the calendar accepts: a day count above 0 and below 3652425.
bool XeCalendarIsValidDate(const Xe_DateTime& at);
// The first day of the month in the component's MonthPickerFormat, under its locale.
Xe_WString XeCalendarFormatMonth(Xe_CalendarEx* component, int year, int month);
// The component's four style templates looked up again by their names, so that a
// template edited in design mode shows at once.
void XeCalendarLookUpTemplates(Xe_CalendarEx* component);
