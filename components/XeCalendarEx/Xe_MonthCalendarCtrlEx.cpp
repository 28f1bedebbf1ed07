// The month view's window: creation in its two modes, what the component asks of it,
// the mouse, the arrow repeat, the month list, notifications and the drop-down loop.
#include "components/XeCalendarEx/Xe_MonthCalendarCtrlEx.h"

#include <xeport/oleauto.h>
#include <xeport/sysparams.h>
#include <xeport/userinput.h>

#include <algorithm>
#include <utility>

#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "components/XeCalendarEx/Xe_MonthPopupCtrl.h"

namespace {

// The keyboard's repeat settings as the arrows use them; 250 ms when unreadable.
UINT FirstDelayMs() {
    // The setting runs from 0 to 3 in steps of about a quarter second, so 0 gives 250 ms and 3
    // gives 1000 ms before an arrow starts to repeat.
    int delay = 0;
    return ::SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &delay, 0) ? (UINT)(delay + 1) * 250
                                                                        : 250;
}

// The setting runs from 0 (slow) to 31 (fast): 0 gives 10000 / 25 = 400 ms between steps, 31 gives
// 10000 / 180 = 55 ms. The added 25 keeps the divisor above zero.
UINT RepeatMs() {
    DWORD speed = 0;
    return ::SystemParametersInfoW(SPI_GETKEYBOARDSPEED, 0, &speed, 0)
               ? 10000 / (UINT)(speed * 5 + 25)
               : 250;
}

// Months count from 1. The century rule matters for February: 1900 has 28 days, 2000 has 29.
int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[(month - 1) % 12];
}

// The date with the time of day of another, midnight when that is no date.
Xe_DateTime WithTimeOf(const Xe_DateTime& day, const Xe_DateTime& time) {
    const bool timed = XeCalendarIsValidDate(time);
    return Xe_DateTime(day.GetYear(), day.GetMonth(), day.GetDay(), timed ? time.GetHour() : 0,
                       timed ? time.GetMinute() : 0, timed ? time.GetSecond() : 0);
}

// Stands for "no date". The selection and the range anchor take this value when they are emptied,
// and the code relies on XeCalendarIsValidDate refusing it.
Xe_DateTime None() {
    return Xe_DateTime(-1.0);
}

} // namespace

CMonthCalendarCtrlEx::CMonthCalendarCtrlEx(Xe_CalendarEx* owner)
    : Xe_CalendarExWin32<CMonthCalendarCtrlEx>(owner, this) {
    if (owner) {
        daySpacingWidth = owner->GetDaySpacingWidth();
        daySpacingHeight = owner->GetDaySpacingHeight();
    }
}

CMonthCalendarCtrlEx::~CMonthCalendarCtrlEx() {
    dayRules = nullptr;
}

Xe_Component* CMonthCalendarCtrlEx::SharedComponent() const {
    return component;
}

// Runs the callback only with a component present, so the lambdas handed in may use their
// component pointer without a test of their own. While IsInit() holds nothing is fired unless
// evenInit is set. The event may end this window, so a caller that goes on afterwards must ask its
// Watch first.
template <class Fire> void CMonthCalendarCtrlEx::FireComponent(Fire fire, bool evenInit) {
    Xe_CalendarEx* c = component;
    if (!c || (!evenInit && c->IsInit())) return;
    c->FireNested(fire);
}

// Paints before it returns instead of waiting for the next WM_PAINT, so a month turned by a held
// arrow is seen at each step.
void CMonthCalendarCtrlEx::RedrawNow() {
    if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// ---- creation

HWND CMonthCalendarCtrlEx::Create(const RECT* rect, HWND parent, UINT id) {
    // A second call while the window exists is refused, as is one without a component or a
    // rectangle.
    Xe_CalendarEx* c = component;
    if (!c || !rect || m_hWnd) return nullptr;
    // OnCreate passes this style to SetCalendarStyle, which keeps just the low four bits: 0x36
    // leaves 6, and the 9 added for "TIME" makes that 15.
    DWORD st = WS_CHILD | WS_CLIPSIBLINGS | 0x36;
    if (c->GetTabStop()) st |= WS_TABSTOP;
    if (c->GetSpinStyle()) st |= XECALS_BORDER;
    if (!c->IsMonthOnly() && c->GetAlign() == 2) st |= 0x20;
    if (!c->GetEnable()) st |= WS_DISABLED;
    const Xe_WString& format = c->GetDateFormat();
    if (format.CompareNoCase(u"LONGDATE") == 0) st |= 4;
    if (format.CompareNoCase(u"TIME") == 0) st |= 9;
    RECT at = *rect;
    if (!ATL::CWindowImpl<CMonthCalendarCtrlEx>::Create(parent, at, nullptr, st, 0, id))
        return nullptr;
    // Kept in a local because SetValue can run code that ends this window; after that no member
    // may be read.
    const HWND hwnd = m_hWnd;
    const Watch watch = Watched();
    // OnCreate has already run inside the call above and may have taken the value of a bound
    // column. The component's own text is set now without being handed back, since it came from
    // there.
    SetValue(c->GetValueText(), 1);
    return watch.Gone() ? nullptr : hwnd;
}

int CMonthCalendarCtrlEx::CreateDropDown(HWND owner, int flags) {
    if (m_hWnd || !owner) return 0;
    // Set before the window is made: OnCreate and UpdateWindowSize run inside Create and choose
    // their branch by it, and SendNotify picks its receiver by it.
    dropDown = 1;
    dayClicked = 0;
    ownerWindow = owner;
    RECT at{};
    ::GetWindowRect(owner, &at);
    // The rectangle starts at the owner's lower edge with no height; UpdateWindowSize gives it the
    // real size while the window is created.
    at.top = at.bottom;
    // The extended style also serves as memory: UpdateWindowSize reads it back to line up the
    // right edges instead of the left ones.
    const DWORD exStyle = (flags & 0x20) ? WS_EX_RIGHT : 0;
    if (!ATL::CWindowImpl<CMonthCalendarCtrlEx>::Create(owner, at, nullptr, WS_POPUP | 0x37,
                                                         exStyle, 0U))
        return 0;
    const Watch watch = Watched();
    ::ShowWindow(m_hWnd, SW_SHOWNA);
    // The owner learns of the opening once the window is visible. Its handler may close the
    // calendar again, in which case the result is 0.
    XE_NMCALENDAR record{};
    SendNotify(XECALN_DROPDOWN, &record.hdr);
    return watch.Gone() ? 0 : 1;
}

// Style, layout and size are settled before a value is set, because setting a value can already
// turn the month and repaint. Leaving handled false lets the default handling of the message run
// too.
LRESULT CMonthCalendarCtrlEx::OnCreate(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    handled = FALSE;
    const CREATESTRUCTW* cs = (const CREATESTRUCTW*)lParam;
    Xe_CalendarEx* c = component;
    if (!c) return 0;
    const Watch watch = Watched();
    SetCalendarStyle(cs ? (int)cs->style : style);
    RecalcLayout();
    UpdateWindowSize();
    bool shown = false;
    if (!dropDown) {
        Xe_Container* form = c->GetOwnerContainer();
        const Xe_WString column = c->GetBindColumn();
        Xe_DatasetComp* dataset = form && !c->GetDatasetID().IsEmpty()
                                      ? form->GetDatasetComp(c->GetDatasetID())
                                      : nullptr;
        // The column is read only when the dataset is found, a column is named and the dataset
        // knows it; otherwise the display month below decides what is shown.
        if (dataset && !column.IsEmpty() && dataset->IsColumn(column)) {
            Xe_Variant cell;
            dataset->GetColumn(column, cell, -1);
            // A null cell becomes an empty text, which clears the selection. The second argument
            // lets a real date go on to the component through ApplyValue, and that call may end
            // the window, hence the test that follows.
            SetValue(cell.vt == XE_VAR_NULL ? Xe_WString() : cell.ToString(), 0);
            if (watch.Gone()) return 0;
            // A row without a date selects nothing: the month is chosen below.
            shown = XeCalendarIsValidDate(selection);
        }
    }
    if (!shown) EnsureVisible(DisplayMonth(c->GetDisplayDateText()));
    // Comes last because the months asked about depend on the first month chosen above.
    UpdateDayStates();
    return 0;
}

// The month list hangs from the form's window, not from the calendar: a calendar
// ended while its list runs takes the list along, which ends the list's loop.
LRESULT CMonthCalendarCtrlEx::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    // The member is emptied before the list is destroyed, so that code run by the destruction
    // finds no list to close a second time.
    if (HWND list = std::exchange(popupWindow, nullptr))
        if (::IsWindow(list)) ::DestroyWindow(list);
    return 0;
}

// ---- what the component asks

void CMonthCalendarCtrlEx::SetValue(Xe_WString text, BOOL noNotify) {
    Xe_CalendarEx* c = component;
    // An empty text selects no day and hands nothing on (a bound row without a date
    // keeps its empty cell); a text that is no date changes nothing.
    Xe_WString given(text);
    given.Trim();
    if (given.IsEmpty()) {
        // With nothing selected and no range begun there is nothing to clear, so the repaint is
        // saved.
        if (!XeCalendarIsValidDate(selection) && !XeCalendarIsValidDate(rangeAnchor)) return;
        selection = rangeAnchor = None();
        if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
        return;
    }
    Xe_DateTime date;
    DATE parsed = 0;
    SYSTEMTIME parts{};
    // The user's locale gets the first try; a text goes to SetDateTime only when that fails and
    // IsNumber() accepts it. Going through SYSTEMTIME yields the separate date and time parts.
    if (SUCCEEDED(::VarDateFromStr(given, LOCALE_USER_DEFAULT, 0, &parsed)) &&
        ::VariantTimeToSystemTime(parsed, &parts)) {
        date = Xe_DateTime(parts.wYear, parts.wMonth, parts.wDay, parts.wHour, parts.wMinute,
                           parts.wSecond);
    } else if (!given.IsNumber() || !date.SetDateTime(given)) {
        return;
    }
    if (!XeCalendarIsValidDate(date)) return;
    // A date that is already selected ends here, so it is neither applied to the component again
    // nor repainted.
    if (date == selection) return;
    selection = date;
    EnsureVisible(date);
    if (noNotify || !c) return;
    Xe_WString value;
    // The length of the given text decides whether a time is written. "20240315" has 8 characters
    // and stays "20240315", while "2024-03-15" has 10 and is handed on as "20240315000000".
    if (given.GetLength() <= 8)
        value.Format(u"%04d%02d%02d", date.GetYear(), date.GetMonth(), date.GetDay());
    else
        value.Format(u"%04d%02d%02d%02d%02d%02d", date.GetYear(), date.GetMonth(), date.GetDay(),
                     date.GetHour(), date.GetMinute(), date.GetSecond());
    // Applying the value is the last step: it may run foreign code, and nothing of this object is
    // touched afterwards.
    c->ApplyValue(Xe_Variant(value));
}

void CMonthCalendarCtrlEx::Refresh(BOOL recalculate) {
    if (!m_hWnd) return;
    if (recalculate) {
        RecalcLayout();
        UpdateWindowSize();
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CMonthCalendarCtrlEx::EnableWindow(BOOL enable) {
    if (m_hWnd) ::EnableWindow(m_hWnd, enable);
}

void CMonthCalendarCtrlEx::SetRect(const RECT* rect, BOOL) {
    if (rect) MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
}

// The position is meant for the unscrolled parent, so the scroll offsets are taken off: x = 300 in
// a parent scrolled by 40 lands at 260. A parent without scroll bars reports 0 and leaves the
// position alone.
BOOL CMonthCalendarCtrlEx::MoveWindow(int x, int y, int width, int height) {
    if (!m_hWnd) return FALSE;
    if (HWND parent = ::GetParent(m_hWnd)) {
        x -= ::GetScrollPos(parent, SB_HORZ);
        y -= ::GetScrollPos(parent, SB_VERT);
    }
    return ::MoveWindow(m_hWnd, x, y, width, height, TRUE);
}

Xe_WString CMonthCalendarCtrlEx::GetYear() {
    Xe_WString out;
    if (XeCalendarIsValidDate(selection)) out.Format(u"%04d", selection.GetYear());
    return out;
}

Xe_WString CMonthCalendarCtrlEx::GetMonth() {
    Xe_WString out;
    if (XeCalendarIsValidDate(selection)) out.Format(u"%02d", selection.GetMonth());
    return out;
}

Xe_WString CMonthCalendarCtrlEx::GetDay() {
    Xe_WString out;
    if (XeCalendarIsValidDate(selection)) out.Format(u"%02d", selection.GetDay());
    return out;
}

// Weekdays count from 1 to 7, and the edges are the days numbered 1 and 7. With weekday 4 the
// start lies 1 - 4 = -3 days away and the end 7 - 4 = 3 days. Without a selection the text is
// empty.
Xe_WString CMonthCalendarCtrlEx::WeekEdge(bool end) const {
    Xe_WString out;
    if (!XeCalendarIsValidDate(selection)) return out;
    const int weekday = selection.GetDayOfWeek();
    // Working on the whole day number lets the edge cross a month or a year without further care.
    const Xe_DateTime edge((double)(selection.ToInteger() + (end ? 7 - weekday : 1 - weekday)));
    // A day that falls outside the dates the type can hold is left as an empty text.
    if (edge.GetYear() >= 0)
        out.Format(u"%04d%02d%02d", edge.GetYear(), edge.GetMonth(), edge.GetDay());
    return out;
}

Xe_WString CMonthCalendarCtrlEx::GetStartOfWeek() {
    return WeekEdge(false);
}

Xe_WString CMonthCalendarCtrlEx::GetEndOfWeek() {
    return WeekEdge(true);
}

Xe_WString CMonthCalendarCtrlEx::GetValue() {
    Xe_WString out;
    if (XeCalendarIsValidDate(selection))
        out.Format(u"%04d%02d%02d", selection.GetYear(), selection.GetMonth(), selection.GetDay());
    return out;
}

// Turns the view only: neither the selection nor the component's display text changes.
void CMonthCalendarCtrlEx::SetDisplayDate(Xe_WString date) {
    EnsureVisible(DisplayMonth(date));
}

// ---- navigation and selection

int CMonthCalendarCtrlEx::EnsureVisible(const Xe_DateTime& date) {
    if (!XeCalendarIsValidDate(date)) return 0;
    const Xe_DateTime topLeft = GetMonthStart(0, 0);
    const Xe_DateTime bottomRight = GetMonthStart(columns - 1, rows - 1);
    if (date > topLeft && date <= bottomRight) return 0;
    // The date's month becomes the first of the grid, at the top left. The result 1 tells the
    // caller that the view was set and has been repainted.
    firstMonth = date.GetMonth();
    firstYear = date.GetYear();
    RedrawNow();
    return 1;
}

void CMonthCalendarCtrlEx::ChangeMonth(int months) {
    Xe_CalendarEx* c = component;
    const Watch watch = Watched();
    // A step of zero leaves view and selection alone but still writes the shown month to the
    // component below.
    if (months != 0) {
        CMonthPopupCtrl::AddMonths(firstMonth, firstYear, months);
        // With "Auto" the selected day travels with the view. Other settings leave the selection
        // where it is, even when its month is no longer shown.
        if (c && c->GetDaySelect().Compare(u"Auto") == 0) {
            Xe_DateTime moved = None();
            if (XeCalendarIsValidDate(selection)) {
                // The day is cut to the length of the new month, since 31 January moved to
                // February 2024 would otherwise be no date: min(31, 29) gives the 29th.
                const int day = std::min(selection.GetDay(), DaysInMonth(firstYear, firstMonth));
                moved = Xe_DateTime(firstYear, firstMonth, day, selection.GetHour(),
                                    selection.GetMinute(), selection.GetSecond());
                if (!XeCalendarIsValidDate(moved)) moved = None();
            }
            // All three move together, so the notice reports one day and not a span from the old
            // month to the new one. Without a selection all three become "no date" and the notice
            // carries empty dates.
            previousSelection = moved;
            rangeAnchor = moved;
            selection = moved;
            NotifySelChange();
            if (watch.Gone()) return;
        }
        // The states are fetched for the new months before the repaint, so that the days are not
        // drawn with those of the months just left.
        UpdateDayStates();
        if (watch.Gone()) return;
        RedrawNow();
    }
    // The component is read again because the notices above may have changed it.
    if (Xe_CalendarEx* now = component) {
        Xe_WString shown;
        shown.Format(u"%04d%02d", firstYear, firstMonth);
        // Written as year and month, "202403" for March 2024. OnCreate reads this text back, so a
        // window made anew opens on the same month.
        now->SetDisplayDateText(shown);
    }
}

// The low two bits of a hit tell the arrow: 1 goes back, 2 goes forward, and back wins if both are
// set. Callers can therefore pass the hit flags as they are.
void CMonthCalendarCtrlEx::StepMonth(int flags) {
    if (flags & 1)
        ChangeMonth(-monthStep);
    else if (flags & 2)
        ChangeMonth(monthStep);
}

int CMonthCalendarCtrlEx::ClearRange() {
    const bool had = XeCalendarIsValidDate(rangeAnchor);
    // The anchor goes before the notice, otherwise Record() would still report a range.
    rangeAnchor = None();
    if (!had) return 0;
    const Watch watch = Watched();
    NotifySelChange();
    if (!watch.Gone() && m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 1;
}

void CMonthCalendarCtrlEx::SetCalendarStyle(int newStyle) {
    // Just the low four bits belong to the calendar; the rest are ordinary window styles.
    style = newStyle & 0xF;
    if (!(style & XECALS_RANGE)) {
        const Watch watch = Watched();
        // Without the range style a leftover anchor has no meaning. Clearing it sends a selection
        // notice, whose receiver may end the window.
        ClearRange();
        if (watch.Gone()) return;
    }
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

RECT CMonthCalendarCtrlEx::WorkArea() const {
    RECT area{};
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    HMONITOR monitor = ::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST);
    // The nearest monitor's work area leaves out the taskbar; the primary monitor's area serves
    // when that monitor cannot be read.
    if (monitor && ::GetMonitorInfoW(monitor, &info)) return info.rcWork;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

void CMonthCalendarCtrlEx::UpdateWindowSize() {
    if (!m_hWnd) return;
    const SIZE size = GetIdealSize();
    // A child window keeps its place and takes only the new size. A drop-down must also be fitted
    // to the screen, which the rest of the method does.
    if (!dropDown) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Xe_CalendarEx* c = component;
        // While the window is being made the component takes its size afterwards.
        if (c && c->GetWindow() == this && c->GetWindowHandle() == m_hWnd)
            c->MoveWindow(c->GetLeft(), c->GetTop(), size.cx, size.cy);
        return;
    }
    RECT now{};
    ::GetWindowRect(m_hWnd, &now);
    const bool right = (::GetWindowLongW(m_hWnd, GWL_EXSTYLE) & WS_EX_RIGHT) != 0;
    // For an owner from x = 100 to 300 and a calendar 180 wide, right alignment starts at 120 and
    // left alignment at 100.
    int x = right ? now.right - size.cx : now.left;
    int y = now.top;
    const RECT work = WorkArea();
    RECT owner{};
    if (ownerWindow) ::GetWindowRect(ownerWindow, &owner);
    if (x + size.cx > work.right) x = owner.right - size.cx - 17;
    // No room below puts the calendar above its owner: with the work area ending at 1000, an owner
    // from 900 to 920 and a height of 200, 920 + 200 is too far down and y becomes 700.
    if (y + size.cy > work.bottom) y = owner.top - size.cy;
    // No room above either: held at the top, the calendar could cover its owner, so it moves
    // beside it. With the owner's right edge at 500 and a width of 200, x = 300 exceeds 283 and
    // becomes 500 if the work area reaches 700.
    if (y < work.top) {
        y = work.top;
        if (x > owner.right - size.cx - 17)
            x = owner.right + size.cx <= work.right ? owner.right : owner.right - size.cx - 17;
    }
    // Checked last so that the left edge wins when the calendar fits nowhere in full.
    if (x < work.left) x = work.left;
    ::SetWindowPos(m_hWnd, nullptr, x, y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMonthCalendarCtrlEx::UpdateDayStates() {
    const Watch watch = Watched();
    // Only added entries start at 0. Earlier states are kept, because the loop compares against
    // them to repaint just the months that changed.
    dayStates.resize((size_t)(columns * rows), 0);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const Xe_DateTime first = GetMonthStart(column, row);
            XE_NMDAYSTATE record{};
            record.month = first.GetMonth();
            record.year = first.GetYear();
            const LRESULT answer = SendNotify(XECALN_GETDAYSTATE, &record.hdr);
            if (watch.Gone()) return;
            // An answer of zero means the receiver gave no states, so whatever stands in the
            // record is ignored.
            const int state = answer ? record.dayState : 0;
            // The reference is taken after the notice and not held across one, since the
            // receiver's code could lead to a resize of the vector.
            int& kept = dayStates[(size_t)(row * columns + column)];
            if (state == kept) continue;
            kept = state;
            RECT month{};
            if (m_hWnd && GetMonthRect(column, row, month)) ::InvalidateRect(m_hWnd, &month, FALSE);
        }
    }
}

// ---- notifications

LRESULT CMonthCalendarCtrlEx::SendNotify(int code, NMHDR* record) {
    // Sends synchronously: the receiver can fill the record before this returns, and it can also
    // end the window, so callers hold a Watch across the call. A child reports to its parent, a
    // drop-down to the window that opened it.
    if (!m_hWnd) return 0;
    const int id = ::GetDlgCtrlID(m_hWnd);
    record->hwndFrom = m_hWnd;
    record->idFrom = (UINT_PTR)id;
    record->code = (UINT)code;
    const HWND to = dropDown ? ownerWindow : ::GetParent(m_hWnd);
    return to ? ::SendMessageW(to, WM_NOTIFY, (WPARAM)id, (LPARAM)record) : 0;
}

XE_NMCALENDAR CMonthCalendarCtrlEx::Record(int code) const {
    XE_NMCALENDAR record{};
    // Without a selection both dates keep their default values, and readers must test them before
    // use.
    if (!XeCalendarIsValidDate(selection)) return record;
    if ((style & XECALS_RANGE) && XeCalendarIsValidDate(rangeAnchor)) {
        // A range is reported in calendar order whichever way it was made: anchor on the 20th and
        // selection on the 12th give first = 12th and second = 20th.
        if (rangeAnchor > selection) {
            record.first = selection;
            record.second = rangeAnchor;
        } else {
            record.first = rangeAnchor;
            record.second = selection;
        }
    } else if (code == XECALN_SELCHANGE) {
        // Outside a range a change carries the old day and the new one. Other notices carry the
        // selected day twice.
        record.first = XeCalendarIsValidDate(previousSelection) ? previousSelection : Xe_DateTime();
        record.second = selection;
    } else {
        record.first = record.second = selection;
    }
    return record;
}

void CMonthCalendarCtrlEx::NotifySelChange() {
    XE_NMCALENDAR record = Record(XECALN_SELCHANGE);
    SendNotify(XECALN_SELCHANGE, &record.hdr);
}

void CMonthCalendarCtrlEx::NotifyDayClick() {
    XE_NMCALENDAR record = Record(XECALN_DAYCLICK);
    SendNotify(XECALN_DAYCLICK, &record.hdr);
}

void CMonthCalendarCtrlEx::NotifyCloseUp() {
    XE_NMCALENDAR record = Record(XECALN_CLOSEUP);
    SendNotify(XECALN_CLOSEUP, &record.hdr);
}

// The calendar's own notices come back here when their receiver reflects them, and here they act
// on the component. Codes other than a change and a day click are left to others.
LRESULT CMonthCalendarCtrlEx::OnReflectNotify(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    const NMHDR* header = (const NMHDR*)lParam;
    Xe_CalendarEx* c = component;
    if (!header || !c || ((int)header->code != XECALN_SELCHANGE &&
                          (int)header->code != XECALN_DAYCLICK)) {
        handled = FALSE;
        return 0;
    }
    const XE_NMCALENDAR* record = (const XE_NMCALENDAR*)header;
    Xe_WString text;
    if (XeCalendarIsValidDate(record->second))
        text.Format(u"%04d%02d%02d", record->second.GetYear(), record->second.GetMonth(),
                    record->second.GetDay());
    if ((int)header->code == XECALN_SELCHANGE) {
        if (dropDown) {
            // Only a change caused by a press on a day closes the drop-down. One caused by turning
            // months leaves it open, because dayClicked is not set then.
            if (dayClicked) loopDone = 1;
        } else if (!text.IsEmpty()) {
            c->ApplyValue(Xe_Variant(text));
        }
        return 0;
    }
    if (!dropDown) {
        Xe_VariantList args;
        args.Add(Xe_Variant(text));
        c->FireCalendarEvent(XE_CALENDAR_EVENT_ONDAYCLICK, &args);
    }
    return 0;
}

// ---- painting messages

LRESULT CMonthCalendarCtrlEx::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&) {
    return XePaintMessage(*this, wParam);
}

LRESULT CMonthCalendarCtrlEx::OnSetRedraw(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    // The default handling goes first because it lifts the drawing lock; anything painted before
    // that would be lost. Turning drawing back on repaints nothing by itself, so the calendar
    // paints at once.
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    if (wParam && m_hWnd) {
        HDC dc = ::GetDC(m_hWnd);
        if (dc) {
            DoPaint(dc);
            ::ReleaseDC(m_hWnd, dc);
        }
    }
    return result;
}

LRESULT CMonthCalendarCtrlEx::OnRedrawNow(UINT, WPARAM, LPARAM, BOOL&) {
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return 0;
}

LRESULT CMonthCalendarCtrlEx::OnStyleChanged(UINT, WPARAM which, LPARAM styles, BOOL& handled) {
    handled = FALSE;
    // Follows style changes made from outside, so removing the range style also drops a range in
    // progress.
    if ((int)which == GWL_STYLE && styles) SetCalendarStyle((int)((const STYLESTRUCT*)styles)->styleNew);
    return 0;
}

// ---- keys and the mouse

LRESULT CMonthCalendarCtrlEx::OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    Xe_CalendarEx* c = component;
    return DefaultThen(message, wParam, lParam,
                       [&] { return c->FireDefaultKeyDownEvent(message, wParam, lParam); });
}

LRESULT CMonthCalendarCtrlEx::OnSysKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    Xe_CalendarEx* c = component;
    const Watch watch = Watched();
    LONG taken = 0;
    FireComponent([&] { return taken = c->FireDefaultKeyDownEvent(message, wParam, lParam); });
    // The event comes before the default handling here, and an answer of 1 suppresses that
    // handling. F10 is held back in any case, as it would otherwise start the menu.
    if (taken == 1 || watch.Gone() || wParam == VK_F10) return 0;
    return DefWindowProc(message, wParam, lParam);
}

// Expects previousSelection to be set already, as both the time of day and the "old day" of the
// notice come from it.
void CMonthCalendarCtrlEx::SelectDay(const XE_CALHITTEST& hit) {
    const Watch watch = Watched();
    // The time of day of the selection before the press (midnight without one).
    selection = WithTimeOf(hit.date, previousSelection);
    NotifySelChange();
    if (watch.Gone()) return;
    // A day of a neighbouring month also turns the view: 3 February clicked in January's grid is
    // selected and February comes up, given a step of one month. StepMonth repaints by itself, so
    // the other branch alone needs RedrawNow.
    if (hit.flags == XECALHT_DAYPREV || hit.flags == XECALHT_DAYNEXT)
        StepMonth(hit.flags == XECALHT_DAYPREV ? 1 : 2);
    else
        RedrawNow();
}

// Shared by OnLButtonDown and the drop-down loop. A press that hits nothing leaves pressFlags at 0
// and takes no capture. Each call that can run foreign code is followed by a Watch test.
void CMonthCalendarCtrlEx::PressAt(WPARAM keys, int x, int y) {
    Xe_CalendarEx* c = component;
    const Watch watch = Watched();
    pressFlags = 0;
    XE_CALHITTEST hit;
    hit.x = x;
    hit.y = y;
    if (!c || !HitTest(hit)) return;
    ::SetCapture(m_hWnd);
    buttonDown = 1;
    pressFlags = hit.flags;
    if (hit.flags == XECALHT_TITLEBTNPREV || hit.flags == XECALHT_TITLEBTNNEXT) {
        // The first step happens on the press itself; the timer set afterwards only covers the
        // pause before the repeat.
        StepMonth(hit.flags);
        if (watch.Gone()) return;
        if (c->IsMonthOnly())
            XeComRecord(c, hit.flags == XECALHT_TITLEBTNPREV ? u"PrevMonth" : u"NextMonth", {});
        if (watch.Gone()) return;
        ::SetTimer(m_hWnd, kDelayTimer, FirstDelayMs(), nullptr);
        return;
    }
    if (hit.flags == XECALHT_TITLEMONTH) {
        TrackMonthPopup(hit.column, hit.row);
        return;
    }
    if (!(hit.flags & XECALHT_DAY)) return;
    // Shift keeps an existing anchor, so the new day becomes the other end of the range. Without
    // Shift the pressed day starts afresh.
    if (!XeCalendarIsValidDate(rangeAnchor) || !(keys & MK_SHIFT)) rangeAnchor = hit.date;
    if (c->IsRecording()) {
        if (c->IsMonthOnly()) {
            const Xe_DateTime shown = GetMonthStart(hit.column, hit.row);
            // The distance in months from the clicked grid: with January 2025 shown and 31
            // December 2024 hit, (2024 - 2025) * 12 + 12 - 1 = -1. SetDay records no month, so the
            // month step must be recorded before it.
            const int delta = (hit.date.GetYear() - shown.GetYear()) * 12 + hit.date.GetMonth() -
                              shown.GetMonth();
            if (delta == -1) XeComRecord(c, u"PrevMonth", {});
            if (delta == 1) XeComRecord(c, u"NextMonth", {});
            if (watch.Gone()) return;
            XeComRecord(c, u"SetDay", {(LONG)hit.date.GetDay()});
        } else {
            XeComRecord(c, u"SetDate",
                        {(LONG)hit.date.GetYear(), (LONG)hit.date.GetMonth(), (LONG)hit.date.GetDay()});
        }
        if (watch.Gone()) return;
    }
    // Saved before the selection changes, for its time of day and for the change notice.
    previousSelection = selection;
    // Set already here so that the click notice carries the new day.
    selection = WithTimeOf(hit.date, previousSelection);
    NotifyDayClick();
    if (watch.Gone()) return;
    // Must be set before SelectDay, whose change notice ends a drop-down only when this flag is
    // up.
    dayClicked = 1;
    SelectDay(hit);
}

LRESULT CMonthCalendarCtrlEx::OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    const Watch watch = Watched();
    const HWND hwnd = m_hWnd;
    // Read as signed values: with the mouse captured, a point left of or above the window is
    // negative.
    PressAt(wParam, (short)LOWORD(lParam), (short)HIWORD(lParam));
    if (watch.Gone()) return 0;
    // Only the month-only calendar takes the focus on a press. The handle comes from the local,
    // since the press may have replaced or ended the window.
    if (component && component->IsMonthOnly() && ::GetFocus() != hwnd) ::SetFocus(hwnd);
    if (watch.Gone()) return 0;
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CMonthCalendarCtrlEx::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&) {
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    // With buttonDown at 0 the repeat timer stops itself at its next tick.
    pressFlags = dayClicked = buttonDown = 0;
    return 0;
}

LRESULT CMonthCalendarCtrlEx::OnCaptureChanged(UINT, WPARAM, LPARAM, BOOL&) {
    // Whoever takes the capture ends the press, so the timer stops turning months even if no
    // button-up arrives here.
    pressFlags = 0;
    return 0;
}

LRESULT CMonthCalendarCtrlEx::OnMouseMove(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    const Watch watch = Watched();
    if (::GetCapture() == m_hWnd) {
        const int pressed = pressFlags;
        // Off the arrow the repeat must pause. Only the title bits go; the arrow bits stay, which
        // lets the code below recognise the same arrow when the pointer returns.
        pressFlags &= ~XECALHT_TITLE;
        XE_CALHITTEST hit;
        hit.x = (short)LOWORD(lParam);
        hit.y = (short)HIWORD(lParam);
        if (HitTest(hit) && !dayClicked && (pressed & XECALHT_DAY) &&
            (hit.flags & XECALHT_DAY) && hit.date.ToInteger() != selection.ToInteger()) {
            SelectDay(hit);
            if (watch.Gone()) return 0;
        }
        // Back on the arrow that was pressed, the repeat goes on.
        const int arrow = pressed & 3;
        if (!(pressed & XECALHT_DAY) && arrow && hit.flags == (XECALHT_TITLE | arrow))
            pressFlags = hit.flags;
    }
    // Windows reports a leave once per request, so it is asked for again with each move.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, HOVER_DEFAULT};
    ::TrackMouseEvent(&track);
    Xe_CalendarEx* c = component;
    // The move is fired even while IsInit() holds, unlike the other events of this window.
    FireComponent([&] { return c->FireDefaultMouseMoveEvent(message, wParam, lParam); }, true);
    return 0;
}

LRESULT CMonthCalendarCtrlEx::OnTimer(UINT, WPARAM id, LPARAM, BOOL& handled) {
    // The delay runs once, then hands over to the repeat timer, provided the press still rests on
    // an arrow.
    if (id == kDelayTimer) {
        ::KillTimer(m_hWnd, kDelayTimer);
        if (pressFlags & XECALHT_TITLE) ::SetTimer(m_hWnd, kRepeatTimer, RepeatMs(), nullptr);
        return 0;
    }
    if (id == kRepeatTimer) {
        // Three cases: on the arrow with the button down the month turns; with the button up or
        // the capture lost the timer ends; with the button held but the pointer elsewhere it ticks
        // on idly, ready for the return.
        if ((pressFlags & XECALHT_TITLE) && (pressFlags & 3) && buttonDown == 1)
            StepMonth(pressFlags);
        else if (::GetCapture() != m_hWnd || buttonDown == 0)
            ::KillTimer(m_hWnd, kRepeatTimer);
        return 0;
    }
    handled = FALSE;
    return 0;
}

// Default handling first, event second. The result lives in a local, so it can be returned even if
// the event ended the window.
template <class Fire>
LRESULT CMonthCalendarCtrlEx::DefaultThen(UINT message, WPARAM wParam, LPARAM lParam, Fire fire) {
    const Watch watch = Watched();
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    if (!watch.Gone()) FireComponent(fire);
    return result;
}

LRESULT CMonthCalendarCtrlEx::OnRButtonDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    Xe_CalendarEx* c = component;
    return DefaultThen(message, wParam, lParam,
                       [&] { return c->FireDefaultRButtonDownEvent(message, wParam, lParam); });
}

LRESULT CMonthCalendarCtrlEx::OnRButtonUp(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    const Watch watch = Watched();
    Xe_CalendarEx* c = component;
    if (c && c->IsRecording()) {
        int y = (short)HIWORD(lParam);
        // The drop-down hangs below its owner: the point in the owner's terms.
        if (!c->IsMonthOnly() && ownerWindow) {
            RECT owner{};
            ::GetClientRect(ownerWindow, &owner);
            // With an owner 22 pixels high, a point at y = 10 in the calendar is recorded as 32.
            y += owner.bottom;
        }
        XeComRecord(c, u"RUp", {(LONG)(short)LOWORD(lParam), (LONG)y});
        if (watch.Gone()) return 0;
    }
    return DefaultThen(message, wParam, lParam,
                       [&] { return c->FireDefaultRButtonUpEvent(message, wParam, lParam); });
}

LRESULT CMonthCalendarCtrlEx::OnMouseLeave(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    Xe_CalendarEx* c = component;
    return DefaultThen(message, wParam, lParam,
                       [&] { return c->FireDefaultMouseLeaveEvent(message, wParam, lParam); });
}

// ---- the month list

void CMonthCalendarCtrlEx::TrackMonthPopup(int column, int row) {
    Xe_CalendarEx* c = component;
    if (!c) return;
    const Watch watch = Watched();
    const HWND hwnd = m_hWnd;
    XeCalendarLookUpTemplates(c);
    RECT band{};
    if (!GetTitleRect(column, row, band)) return;
    ::MapWindowPoints(hwnd, nullptr, (POINT*)&band, 2);
    // The month of the clicked title, which in a grid of several need not be the first. The step
    // worked out below is relative to it.
    const Xe_DateTime shown = GetMonthStart(column, row);
    Xe_MonthPopupParams params;
    params.font = c->GetHeaderFontHandle();
    params.centre = POINT{(band.left + band.right) / 2, (band.top + band.bottom) / 2};
    params.width = titleTextWidth;
    params.month = shown.GetMonth();
    params.year = shown.GetYear();
    Xe_Container* form = c->GetOwnerContainer();
    // The list runs its own message loop, during which the component can go as well as the window,
    // so each has its own guard.
    const std::weak_ptr<int> componentAlive = c->Life();
    // Activation events are off while the list is open, and the earlier setting is restored rather
    // than simply switched on.
    const int activateEvents = form ? form->IsActivateEventEnabled() : 0;
    if (form) form->EnableActivateEvent(0);
    // While this is set the focus handlers treat focus changes as internal, and a drop-down does
    // not close because the list took the focus.
    popupOpen = 1;
    {
        CMonthPopupCtrl popup(c);
        if (popup.Create(hwnd, params)) {
            // Lets OnDestroy close the list and OnActivate recognise it as belonging to the
            // calendar.
            popupWindow = popup.m_hWnd;
            const int chose = popup.Track();
            if (chose && !watch.Gone()) {
                int month = popup.firstMonth, year = popup.firstYear;
                // The choice is an offset from the list's first month: first November 2024 and
                // index 3 give February 2025. Choosing April on a title showing February then
                // moves the whole grid by two months.
                CMonthPopupCtrl::AddMonths(month, year, popup.selectedIndex);
                if (c->IsMonthOnly()) XeComRecord(c, u"SetMonth", {(LONG)year, (LONG)month});
                if (!watch.Gone())
                    ChangeMonth((year - shown.GetYear()) * 12 + month - shown.GetMonth());
            }
            // The focus returns while popupOpen is still set, so OnSetFocus does not report it as
            // a new arrival.
            if (!watch.Gone()) {
                ::SetFocus(hwnd);
                popupWindow = nullptr;
            }
            // The list object lives on the stack, so its window has to be gone before the block
            // ends.
            if (popup.m_hWnd) ::DestroyWindow(popup.m_hWnd);
        }
    }
    if (watch.Gone()) return;
    popupOpen = 0;
    if (form && !componentAlive.expired()) form->EnableActivateEvent(activateEvents);
}

// ---- focus and activation

LRESULT CMonthCalendarCtrlEx::OnSetFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    if (dropDown || !component) return DefWindowProc(message, wParam, lParam);
    const Watch watch = Watched();
    const Xe_ComFocusContext context = XeComFocusContext(component);
    // The arrival is reported only if the form does not already record this window as focused and
    // no month list is open.
    if (context.Complete() && !popupOpen && context.form->GetFocusedHwnd() != m_hWnd) {
        FocusArrived(0, false);
        if (watch.Gone()) return 0;
    }
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CMonthCalendarCtrlEx::OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    if (dropDown) {
        // A loop that is already ending, or a month list that took the focus, needs no further
        // steps; any other loss of focus closes the drop-down.
        if (loopDone == 1 || popupOpen) return DefWindowProc(message, wParam, lParam);
        loopDone = 1;
    }
    const Watch watch = Watched();
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    Xe_CalendarEx* c = component;
    if (watch.Gone() || !c) return result;
    // Dropped down, the field the focus leaves is the picker's.
    const HWND own = dropDown ? c->GetWindowHandle() : m_hWnd;
    const HWND next = (HWND)wParam;
    // Focus that moves to the field itself or to one of its children has not left it.
    if (!own || popupOpen || (next && (next == own || ::IsChild(own, next)))) return result;
    if (!dropDown) return FocusLeft(result, next, false);
    const Xe_ComFocusContext context = XeComFocusContext(c);
    if (!context.Complete() || XeComFocusLossMuted(context, own)) return result;
    const Xe_ComFocusLoss loss = XeComFocusLossOf(context, next);
    const std::weak_ptr<int> componentAlive = c->Life();
    if (!loss.toForm) {
        XeComRaiseKillFocus(c, context.global, loss.inside);
        // The event may have destroyed the component, and the recorded focus is then left
        // untouched.
        if (componentAlive.expired()) return result;
    }
    if (!loss.inside) XeComRecordFocused(context, next);
    return result;
}

LRESULT CMonthCalendarCtrlEx::OnActivate(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    const HWND other = (HWND)lParam;
    // Activation lost to the calendar itself, a child or its month list does not count. Otherwise
    // the drop-down is shrunk to nothing and disabled at once, while the loop in RunDropDown ends
    // and destroys the window later.
    if (LOWORD(wParam) == WA_INACTIVE && component && !component->IsMonthOnly() &&
        other != m_hWnd && !(other && ::IsChild(m_hWnd, other)) && other != popupWindow) {
        loopDone = 1;
        ::MoveWindow(m_hWnd, 0, 0, 0, 0, FALSE);
        ::EnableWindow(m_hWnd, FALSE);
    }
    XeKeepCaptionActive(m_hWnd);
    return 0;
}

// ---- the drop-down loop

int CMonthCalendarCtrlEx::RunDropDown() {
    // Blocks until the drop-down closes. Once the loop has run, 0 means that this method destroyed
    // the window itself, and 1 that the window had already gone or went during the closing steps.
    Xe_CalendarEx* c = component;
    if (!c || !m_hWnd) return 0;
    const Watch watch = Watched();
    const std::weak_ptr<int> componentAlive = c->Life();
    const HWND hwnd = m_hWnd;
    // Waiting paint messages are handled first, so that the screen is up to date before the
    // calendar takes over the input.
    MSG msg{};
    while (::PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) ::DispatchMessageW(&msg);
    if (watch.Gone()) return 0;
    ::SetCapture(hwnd);
    ::SetFocus(hwnd);
    if (watch.Gone()) return 0;
    // Reset only after the focus has moved, so that a flag raised before this point does not end
    // the loop at once.
    loopDone = 0;
    c->m_bClosedByClick = 0;
    bool escaped = false;
    // Holding the capture is a condition of the loop: a window that takes it away closes the
    // calendar.
    while (!watch.Gone() && loopDone == 0 && ::IsWindow(hwnd) && ::GetCapture() == hwnd) {
        // The quit message is posted again so that the outer message loop sees it too.
        if (!::GetMessageW(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage((int)msg.wParam);
            break;
        }
        switch (msg.message) {
        case WM_NCACTIVATE:
            continue;
        // Keys are swallowed here and never reach a window. Escape closes and marks the component
        // as cancelled.
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE) {
                c->m_bCancelled = 1;
                loopDone = 1;
                escaped = true;
            }
            continue;
        case WM_CAPTURECHANGED:
            loopDone = 1;
            continue;
        // Not dispatched, so OnLButtonUp does not run and the press is ended here; the capture
        // stays, as the loop needs it.
        case WM_LBUTTONUP:
            buttonDown = 0;
            pressFlags = 0;
            continue;
        case kCloseMessage:
            if (msg.wParam == kCloseMessage) loopDone = 1;
            continue;
        case WM_LBUTTONDOWN: {
            // The screen point is used because the message may be addressed to another window,
            // whose own coordinates would be of no use here.
            POINT at = msg.pt;
            ::ScreenToClient(hwnd, &at);
            RECT client{};
            ::GetClientRect(hwnd, &client);
            // A click outside closes the calendar and is not passed on, so it does not also press
            // what lies beneath.
            if (!::PtInRect(&client, at)) {
                loopDone = 1;
                if (!componentAlive.expired() && c->GetWindowHandle())
                    ::SetFocus(c->GetWindowHandle());
                continue;
            }
            ::ReleaseCapture();
            if (watch.Gone()) return 0;
            PressAt(msg.wParam, at.x, at.y);
            if (watch.Gone() || !::IsWindow(hwnd)) {
                if (!componentAlive.expired()) c->m_bClosedByClick = 1;
                return 1;
            }
            // A miss or the month list can leave the window without the capture, which would end
            // the loop, so it is taken back. An arrow press keeps the capture PressAt took.
            if (!(pressFlags & XECALHT_TITLE) || !(pressFlags & 3)) ::SetCapture(hwnd);
            // A click on a day that ended the loop leaves the capture as it is.
            continue;
        }
        default:
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
            continue;
        }
    }
    if (watch.Gone() || !::IsWindow(hwnd)) {
        if (!componentAlive.expired()) c->m_bClosedByClick = 1;
        return 1;
    }
    if (::GetCapture() == hwnd) ::ReleaseCapture();
    if (watch.Gone()) return 1;
    // A day that followed the months ("Auto") was applied as it moved: told of the
    // cancel, the owner takes back the value it saved when the calendar opened.
    if (escaped && c->GetDaySelect().Compare(u"Auto") == 0) {
        NotifySelChange();
        if (watch.Gone()) return 1;
    }
    XeComRecord(c, u"CloseUp", {});
    if (watch.Gone()) return 1;
    // Sent while the window still exists, because SendNotify does nothing without one.
    NotifyCloseUp();
    if (watch.Gone()) return 1;
    // The focus goes back before the window is destroyed, so the choice of the next focus is not
    // left to Windows.
    if (::GetFocus() == hwnd && !componentAlive.expired() && c->GetWindowHandle())
        ::SetFocus(c->GetWindowHandle());
    if (watch.Gone()) return 1;
    ::MoveWindow(hwnd, 0, 0, 0, 0, FALSE);
    ::DestroyWindow(hwnd);
    return 0;
}
