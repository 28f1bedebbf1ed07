// The date picker: its windows and layout, what the component asks of it, and the
// messages it answers for itself and its parts.
#include "components/XeCalendarEx/Xe_DateTimePickerCtrl.h"

#include <xeport/commctrl.h>
#include <xeport/userdraw.h>

#include <utility>

#include "XeComCtl/Xe_ComWindow.h"
#include "XePlatformLib/Xe_Container.h"
#include "components/XeCalendarEx/Xe_DateTimeEdit.h"
#include "components/XeCalendarEx/Xe_DateTimePickerParts.h"
#include "XeComCtl/Xe_EditHelpers.h"
#include "components/XeCalendarEx/Xe_MonthCalendarCtrlEx.h"
#include "XePlatformLib/Xe_PlatformUtil.h"

// Holds the date field together: a child window with an edit, a drop-down button and a spin, of
// which the button or the spin is shown. Calls from the component go on to the edit, whose parts
// and shown text are the source of the value, while messages from the parts and the calendar
// become component events. Opening the calendar runs OpenDropDown, which stays inside the
// calendar's loop while its notifications arrive, and then AfterDropDown. The notification
// handlers share lastValueText and changedWhileDropped to tell a new pick from the date shown at
// opening. Events can end the component and this picker, so the life token is tested before
// members are used again.
Xe_DateTimePickerCtrl::Xe_DateTimePickerCtrl(Xe_CalendarEx* owner)
    : Xe_CalendarExWin32<Xe_DateTimePickerCtrl>(owner, this) {}

// The members are emptied before the parts are told to go, so a message that comes back meanwhile
// finds no edit to use.
Xe_DateTimePickerCtrl::~Xe_DateTimePickerCtrl() {
    LetPartsGo();
    // The edit may be inside one of its own handlers (a script ended the component).
    if (Xe_DateTimeEdit* e = std::exchange(edit, nullptr)) e->Release();
    dayRules = nullptr;
}

// Runs from DestroyWindow and again from the destructor. Each pointer is cleared before its window
// is destroyed, which makes a second or nested call find nothing left to do.
void Xe_DateTimePickerCtrl::LetPartsGo() {
    // A part may be inside one of its own handlers (its button opened the calendar
    // whose event ended the component): its final message comes after the picker is
    // gone, so it is told to forget the picker first. So is the open calendar.
    if (Xe_DateTimeButton* b = std::exchange(button, nullptr)) {
        b->owner = nullptr;
        if (b->m_hWnd) ::DestroyWindow(b->m_hWnd);
    }
    if (Xe_DateTimeSpin* s = std::exchange(spin, nullptr)) {
        s->owner = nullptr;
        if (s->m_hWnd) ::DestroyWindow(s->m_hWnd);
    }
    // The open calendar is owned by the form's top-level window, not by the picker:
    // it goes with the picker here, knowing nothing of the component any more.
    if (CMonthCalendarCtrlEx* open = GetOpenCalendar()) {
        // Cleared before the calendar's window goes, so messages sent during its destruction reach
        // neither the component nor its day rules.
        calendar = nullptr;
        open->component = nullptr;
        open->dayRules = nullptr;
        if (open->m_hWnd) ::DestroyWindow(open->m_hWnd);
    }
}

// ---- creation and layout

HWND Xe_DateTimePickerCtrl::Create(const RECT* rect, HWND parent, UINT id) {
    Xe_CalendarEx* c = component;
    if (!c || !rect || m_hWnd) return nullptr;
    const bool disabled = !c->GetEnable();
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    // At design time the picker is not clipped around its children, so its own painting can reach
    // the area beneath them.
    if (!c->IsDesignTime()) style |= WS_CLIPCHILDREN;
    if (c->GetTabStop()) style |= WS_TABSTOP;
    if (disabled) style |= WS_DISABLED;
    DWORD exStyle = 0;
    switch (c->GetBorder()) {
    case 0:
        break;
    case 1:
        style |= WS_BORDER;
        break;
    case 2:
        exStyle |= WS_EX_DLGMODALFRAME;
        break;
    // Any border value other than 0, 1 and 2 gets the sunken client edge.
    default:
        exStyle |= WS_EX_CLIENTEDGE;
        break;
    }
    RECT at = *rect;
    // A failure here needs no clean-up, as the parts are made afterwards.
    if (!ATL::CWindowImpl<Xe_DateTimePickerCtrl>::Create(parent, at, nullptr, style, exStyle, id))
        return nullptr;
    button = new Xe_DateTimeButton(this);
    edit = new Xe_DateTimeEdit(this);
    spin = new Xe_DateTimeSpin(this);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int w = client.right, h = client.bottom;
    const DWORD off = disabled ? WS_DISABLED : 0;
    // The button takes the last 17 pixels: in a client area 120 wide it runs from 103 to 120. A
    // part without a window is deleted at once, and the picker goes on without it; later uses test
    // the pointer.
    if (!button->CreatePart(RECT{w - 17, 0, w, h}, m_hWnd, WS_CHILD | BS_OWNERDRAW | off,
                            kButtonId)) {
        delete std::exchange(button, nullptr);
    }
    if (!spin->CreatePart(RECT{w - 17, 0, w, h}, m_hWnd, WS_CHILD | off, kSpinId))
        delete std::exchange(spin, nullptr);
    const DWORD editStyle =
        WS_CHILD | ES_AUTOHSCROLL | (c->GetTabStop() ? WS_TABSTOP : 0) | off;
    // In the same 120 pixels the edit runs from 2 to 103. Unlike the button and the spin it cannot
    // be missing, because the value is read from it.
    if (!edit->Create(m_hWnd, RECT{2, 0, w - 17, h}, u"", editStyle, 0, kEditId)) {
        // Nothing of the picker is left behind: the component's creation fails.
        HWND self = m_hWnd;
        xeport::atl::BindRoute(self, nullptr);
        m_hWnd = nullptr;
        ::DestroyWindow(self);
        if (Xe_DateTimeButton* b = std::exchange(button, nullptr))
            b->m_hWnd ? (void)::DestroyWindow(b->m_hWnd) : (void)(delete b);
        if (Xe_DateTimeSpin* s = std::exchange(spin, nullptr))
            s->m_hWnd ? (void)::DestroyWindow(s->m_hWnd) : (void)(delete s);
        std::exchange(edit, nullptr)->Release();
        return nullptr;
    }
    const RECT& m = c->GetMargins();
    // SetRectNP sets the text area without repainting, which is enough while the edit is still
    // hidden.
    edit->SetRectNP(m.left, m.top, m.right, m.bottom);
    SetInputPanel(c->GetInputPanel());
    ::SendMessageW(edit->m_hWnd, WM_SETFONT, (WPARAM)c->GetFont(), 0);
    // The format must be in place before the next step, since the value is read back through the
    // pattern's fields.
    edit->SetDateFormat(c->GetDateFormat());
    // What the edit shows is the value from now on: an invalid or non-canonical
    // text is replaced by it.
    c->AdoptShownValue(edit->GetValueText());
    // The parts were created without WS_VISIBLE; which of the two is shown here can later be
    // switched by SetSpinStyle.
    if (c->GetSpinStyle()) {
        if (spin) ::ShowWindow(spin->m_hWnd, SW_SHOW);
    } else if (button) {
        ::ShowWindow(button->m_hWnd, SW_SHOW);
    }
    ::ShowWindow(edit->m_hWnd, SW_SHOW);
    return m_hWnd;
}

BOOL Xe_DateTimePickerCtrl::DestroyWindow() {
    // Only the edit's window goes here. The object stays in its member until the destructor
    // releases it.
    if (edit && edit->m_hWnd) ::DestroyWindow(edit->m_hWnd);
    LetPartsGo();
    // Tested again because destroying the parts can run handlers that have already ended this
    // window.
    if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    return TRUE;
}

BOOL Xe_DateTimePickerCtrl::MoveWindow(int x, int y, int width, int height) {
    if (!m_hWnd) return FALSE;
    if (HWND parent = ::GetParent(m_hWnd)) {
        // The position is given in the form's unscrolled coordinates: x 50 with the form scrolled
        // by 20 puts the window at 30.
        x -= ::GetScrollPos(parent, SB_HORZ);
        y -= ::GetScrollPos(parent, SB_VERT);
    }
    ::MoveWindow(m_hWnd, x, y, width, height, TRUE);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int w = client.right, h = client.bottom;
    // Laid out from the client area after the move. Position 2 and width w - 19 end the edit at w
    // - 17, the place Create gives it; with w = 120 that is 103.
    if (edit && edit->m_hWnd) ::MoveWindow(edit->m_hWnd, 2, 0, w - 19, h, TRUE);
    if (button && button->m_hWnd) ::MoveWindow(button->m_hWnd, w - 17, client.top, 17, h, TRUE);
    // The answer is that of the spin's move, and FALSE without a spin.
    return spin && spin->m_hWnd ? ::MoveWindow(spin->m_hWnd, w - 18, client.top, 18, h, TRUE)
                                : FALSE;
}

// Turns the edges into a size, so the scroll correction of MoveWindow applies here too. A null
// rectangle is ignored.
void Xe_DateTimePickerCtrl::SetRect(const RECT* rect, BOOL) {
    if (rect) MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
}

// Changes just the picker's window; the WM_ENABLE this causes brings OnEnable to pass the state on
// to the parts.
void Xe_DateTimePickerCtrl::EnableWindow(BOOL enable) {
    if (m_hWnd) ::EnableWindow(m_hWnd, enable);
}

// ---- what the component passes on to the edit

void Xe_DateTimePickerCtrl::SetValue(Xe_WString value, BOOL) {
    if (edit) edit->SetValueText(value);
}

void Xe_DateTimePickerCtrl::SetEditAlign(int oldAlign, int newAlign) {
    if (edit && edit->m_hWnd) xe_SetEditAlignStyle(edit, oldAlign, newAlign);
}

void Xe_DateTimePickerCtrl::SetEditVAlign(int align) {
    if (edit && edit->m_hWnd) xe_SetEditVAlign(edit, align);
}

void Xe_DateTimePickerCtrl::SetEditMargins(const RECT* margins) {
    // SetRect repaints at once, where Create uses the silent SetRectNP on an edit not yet visible.
    if (edit && edit->m_hWnd && margins)
        edit->SetRect(margins->left, margins->top, margins->right, margins->bottom);
}

// Both sit at the right end of the picker, so one is hidden as the other is shown.
void Xe_DateTimePickerCtrl::SetSpinStyle(BOOL on) {
    if (button && button->m_hWnd) ::ShowWindow(button->m_hWnd, on ? SW_HIDE : SW_SHOW);
    if (spin && spin->m_hWnd) ::ShowWindow(spin->m_hWnd, on ? SW_SHOW : SW_HIDE);
}

void Xe_DateTimePickerCtrl::SetDateFormat(Xe_WString format) {
    if (edit) edit->SetDateFormat(format);
}

void Xe_DateTimePickerCtrl::SetEditCursor(Xe_WString name) {
    if (edit) edit->SetEditCursor(name);
}

// The selection is the script's only while no field is chosen for the focus.
bool Xe_DateTimePickerCtrl::FocusFree() const {
    return edit && edit->m_hWnd && component && component->GetFocusIndex() == -1;
}

void Xe_DateTimePickerCtrl::SetSel(int start, int end) {
    if (FocusFree()) edit->SetSelection(start, end);
}

// -1 has two causes: a FocusIndex that names a field, or an edit without the focus.
int Xe_DateTimePickerCtrl::GetCaretPos() {
    return FocusFree() ? edit->GetCaretCharPos() : -1;
}

// An empty list means the selection is not the script's to read; otherwise the list has a start
// and an end, even when nothing is selected.
Xe_VariantList Xe_DateTimePickerCtrl::GetSel() {
    return FocusFree() ? edit->GetSelList() : Xe_VariantList();
}

Xe_WString Xe_DateTimePickerCtrl::GetSelText() {
    return FocusFree() ? edit->Xe_EditBase::GetSelText() : Xe_WString();
}

BOOL Xe_DateTimePickerCtrl::IsAboveSel(int x, int y) {
    return FocusFree() ? edit->Xe_EditBase::IsAboveSel(x, y) : FALSE;
}

Xe_WString Xe_DateTimePickerCtrl::GetValue() {
    return edit ? edit->GetValueText() : Xe_WString();
}

// The text as the user sees it, separators and mask included, where GetValue gives the component's
// value form.
Xe_WString Xe_DateTimePickerCtrl::GetText() {
    return edit ? edit->GetDisplayText() : Xe_WString();
}

void Xe_DateTimePickerCtrl::SetDisplayDate(Xe_WString date) {
    // Otherwise kept by the component and passed on when the calendar drops down.
    if (CMonthCalendarCtrlEx* open = droppedDown ? GetOpenCalendar() : nullptr)
        open->SetDisplayDate(date);
}

// ---- the edit's date parts

Xe_WString Xe_DateTimePickerCtrl::GetYear() {
    Xe_WString out;
    // The parts count years from 1900, so 113 gives "2013". An unset year lies below -1900 and
    // gives an empty text.
    if (edit && edit->GetParts().tm_year >= -1900) out.Format(u"%d", edit->GetParts().tm_year + 1900);
    return out;
}

Xe_WString Xe_DateTimePickerCtrl::GetMonth() {
    Xe_WString out;
    // Months are stored from 0, so 9 gives "10". One-digit values get no leading zero: January is
    // "1".
    if (edit && edit->GetParts().tm_mon >= 0) out.Format(u"%d", edit->GetParts().tm_mon + 1);
    return out;
}

Xe_WString Xe_DateTimePickerCtrl::GetDay() {
    Xe_WString out;
    if (edit && edit->GetParts().tm_mday > 0) out.Format(u"%d", edit->GetParts().tm_mday);
    return out;
}

Xe_WString Xe_DateTimePickerCtrl::DateText(const Xe_DateTime& at) const {
    Xe_WString out;
    const XE_DATETIME_FORMATINFO* f = edit ? &edit->GetFields() : nullptr;
    // One time field in the pattern is enough for the long form. 5 October 2013, 09:30 gives
    // "20131005093000" then, and "20131005" with a pattern of date fields alone.
    const bool time = f && (f->nHourPos >= 0 || f->nMinutePos >= 0 || f->nSecondPos >= 0);
    if (time)
        out.Format(u"%04d%02d%02d%02d%02d%02d", at.GetYear(), at.GetMonth(), at.GetDay(),
                   at.GetHour(), at.GetMinute(), at.GetSecond());
    else
        out.Format(u"%04d%02d%02d", at.GetYear(), at.GetMonth(), at.GetDay());
    return out;
}

Xe_DateTime Xe_DateTimePickerCtrl::GetEditDateTime() const {
    if (!edit) return Xe_DateTime();
    const struct tm& at = edit->GetParts();
    // One missing date part makes the whole date unset. Hour, minute and second are handed over as
    // they are.
    if (at.tm_mday <= 0 || at.tm_mon < 0 || at.tm_year < -1900) return Xe_DateTime();
    return Xe_DateTime(at.tm_year + 1900, at.tm_mon + 1, at.tm_mday, at.tm_hour, at.tm_min,
                       at.tm_sec);
}

Xe_WString Xe_DateTimePickerCtrl::WeekEdge(bool end) {
    const Xe_DateTime at = GetEditDateTime();
    const int weekday = at.GetDayOfWeek(); // 1 Sunday to 7 Saturday
    if (!edit || edit->GetParts().tm_mday <= 0 || weekday < 1) return Xe_WString();
    // The distance to Sunday or Saturday. For Wednesday, 9 October 2013, the weekday is 4: 4 - 1 =
    // 3 days back give the 6th, 7 - 4 = 3 days on give the 12th.
    const Xe_DateTimeSpan days(end ? 7 - weekday : weekday - 1, 0, 0, 0);
    const Xe_DateTime edge = end ? at + days : at - days;
    // The first and last week of the calendar's years reach beyond them.
    return edge.GetYear() >= 0 ? DateText(edge) : Xe_WString();
}

Xe_WString Xe_DateTimePickerCtrl::GetStartOfWeek() {
    return WeekEdge(false);
}

Xe_WString Xe_DateTimePickerCtrl::GetEndOfWeek() {
    return WeekEdge(true);
}

// ---- messages

LRESULT Xe_DateTimePickerCtrl::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    // BeginPaint and EndPaint run even without a component: they validate the area, and without
    // them WM_PAINT would keep coming.
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (dc && component) {
        Xe_PlatformGlobal* global = XeComFocusContext(component).global;
        // The normal background needs both Enable and BindEditable; if either is off, the disabled
        // colour is used.
        const bool editable = component->GetEnable() && component->GetBindEditable();
        const DWORD color =
            editable ? component->GetRealEditColor() : component->GetRealDisableBKColor();
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        HBRUSH brush = ::CreateSolidBrush(GetRGBColor(color, global));
        ::FillRect(dc, &client, brush);
        ::DeleteObject(brush);
    }
    ::EndPaint(m_hWnd, &ps);
    return 0;
}

LRESULT Xe_DateTimePickerCtrl::OnNcPaint(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    const HWND hwnd = m_hWnd;
    // The default frame is drawn first, so the component's border ends up on top of it.
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    if (component) XeComPaintBorder(hwnd, component, component->GetBorder());
    return result;
}

LRESULT Xe_DateTimePickerCtrl::OnEnable(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    const BOOL on = (BOOL)wParam;
    if (edit && edit->m_hWnd) ::EnableWindow(edit->m_hWnd, on);
    if (spin && spin->m_hWnd) ::EnableWindow(spin->m_hWnd, on);
    if (button && button->m_hWnd) ::EnableWindow(button->m_hWnd, on);
    // The background colour depends on the enabled state, so it has to be painted anew.
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return result;
}

LRESULT Xe_DateTimePickerCtrl::OnSetFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    // Kept in a local because the edit's focus handler runs scripts that may destroy this window;
    // the default handling follows only if it still exists.
    const HWND hwnd = m_hWnd;
    if (edit && edit->m_hWnd) ::SetFocus(edit->m_hWnd);
    return ::IsWindow(hwnd) ? DefWindowProc(message, wParam, lParam) : 0;
}

LRESULT Xe_DateTimePickerCtrl::OnSetFont(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    if (edit && edit->m_hWnd) ::SendMessageW(edit->m_hWnd, message, wParam, lParam);
    return 0;
}

// A real press carries MK_LBUTTON in wParam, so the test for 0 lets through just the posted one.
// In spin style the button is hidden and the press has no effect.
LRESULT Xe_DateTimePickerCtrl::OnLButtonDown(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    // A press on the picker itself (DropDown posts one) is the button's, while it shows.
    if (wParam == 0 && button && button->m_hWnd && ::IsWindowVisible(button->m_hWnd))
        ::SendMessageW(button->m_hWnd, WM_LBUTTONDOWN, 0, lParam);
    return 0;
}

void Xe_DateTimePickerCtrl::RestartLeaveTimer() {
    // Setting a running timer starts its time anew, so it runs out only when no move has come for
    // kLeaveTimerMs.
    if (m_hWnd) ::SetTimer(m_hWnd, kLeaveTimer, kLeaveTimerMs, nullptr);
}

// Also serves moves over the edit, which sends them here in the picker's coordinates. The
// component is looked up after the default handling, and while it loads no event is raised.
LRESULT Xe_DateTimePickerCtrl::OnMouseMove(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    const HWND hwnd = m_hWnd;
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    RestartLeaveTimer();
    Xe_CalendarEx* c = component;
    if (!c || c->IsInit()) return result;
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, 0};
    ::TrackMouseEvent(&track);
    c->FireNested([&] { return c->FireDefaultMouseMoveEvent(message, wParam, lParam); });
    return result;
}

// Serves press and release alike; the message decides which event is raised. The edit forwards
// both of its own here.
LRESULT Xe_DateTimePickerCtrl::OnRButton(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    Xe_CalendarEx* c = component;
    if (!c || c->IsInit()) return result;
    c->FireNested([&] {
        return message == WM_RBUTTONDOWN ? c->FireDefaultRButtonDownEvent(message, wParam, lParam)
                                         : c->FireDefaultRButtonUpEvent(message, wParam, lParam);
    });
    return result;
}

LRESULT Xe_DateTimePickerCtrl::OnTimer(UINT, WPARAM id, LPARAM, BOOL& handled) {
    if (id != kLeaveTimer) {
        handled = FALSE;
        return 0;
    }
    const HWND hwnd = m_hWnd;
    ::KillTimer(hwnd, kLeaveTimer);
    POINT at{};
    ::GetCursorPos(&at);
    ::ScreenToClient(hwnd, &at);
    RECT client{};
    ::GetClientRect(hwnd, &client);
    Xe_CalendarEx* c = component;
    // The cursor's position decides, because moving from the picker onto its edit is no leave for
    // the user. In a client area 120 wide, x from 0 to 120 counts as inside.
    if (c && (at.x < 0 || at.y < 0 || at.x > client.right || at.y > client.bottom))
        c->FireNested([&] { return c->FireDefaultMouseLeaveEvent(WM_MOUSELEAVE, 0, 0); });
    return 0;
}

LRESULT Xe_DateTimePickerCtrl::OnSpinDelta(int, LPNMHDR header, BOOL& handled) {
    Xe_CalendarEx* c = component;
    // Notifications from other senders, or without an edit to step, are marked unhandled and
    // passed on.
    if (!c || !edit || !edit->m_hWnd || !spin || header->hwndFrom != spin->m_hWnd) {
        handled = FALSE;
        return 0;
    }
    const std::weak_ptr<int> alive = c->Life();
    const Xe_WString before = GetText();
    // Gaining the focus may select the field FocusIndex names, and StepField works on the field at
    // the selection. It also runs scripts, hence the test that follows.
    if (::GetFocus() != edit->m_hWnd) ::SetFocus(edit->m_hWnd);
    if (alive.expired() || !edit || !edit->m_hWnd) return 0;
    // The up-down control reports its planned change: -1 is taken as up, 1 as down.
    const bool up = ((LPNMUPDOWN)header)->iDelta < 1;
    XeComRecord(c, up ? u"SpinUp" : u"SpinDown", {});
    if (alive.expired() || !edit || !edit->m_hWnd) return 0;
    edit->StepField(up, c->GetAutoIncrement() != 0);
    Xe_VariantList args;
    args.Add(Xe_Variant(before));
    args.Add(Xe_Variant(GetText()));
    c->FireCalendarEvent(XE_CALENDAR_EVENT_ONCLICKUPDOWN, &args);
    return 0;
}

// ---- the drop-down

namespace {

// A value of zero or a negative year stands for no date; callers turn that into an empty text.
bool IsDate(const Xe_DateTime& at) {
    return at.ToDouble() != 0.0 && at.GetYear() >= 0;
}

} // namespace

LRESULT Xe_DateTimePickerCtrl::OnCalendarDropDown(int, LPNMHDR, BOOL&) {
    Xe_CalendarEx* c = component;
    if (!c) return 0;
    const std::weak_ptr<int> alive = c->Life();
    // Only the exact name moves the value with the shown month; a cancel takes it back.
    if (c->GetDaySelect().Compare(u"Auto") == 0) {
        c->m_bCancelled = 0;
        c->m_strSavedValue = GetValue();
    }
    const Xe_DateTime at = GetEditDateTime();
    // The starting point for this opening: OnCalendarSelChange compares picks with it, and
    // OnCalendarCloseUp reports it as the old value.
    lastValueText = IsDate(at) ? DateText(at) : Xe_WString();
    c->FireCalendarEvent(XE_CALENDAR_EVENT_ONDROPDOWN, nullptr);
    // Cleared after the event, so nothing its script does counts as a pick. The member may be
    // touched only if the component is still there.
    if (!alive.expired()) changedWhileDropped = 0;
    return 0;
}

LRESULT Xe_DateTimePickerCtrl::OnCalendarSelChange(int id, LPNMHDR header, BOOL&) {
    Xe_CalendarEx* c = component;
    if (!c) return 0;
    const std::weak_ptr<int> alive = c->Life();
    const HWND from = header->hwndFrom;
    // Copied because applying the value runs scripts that may end the calendar, and the
    // notification's memory with it.
    const XE_NMCALENDAR record = *(const XE_NMCALENDAR*)header;
    if (c->m_bCancelled == 1 && c->GetDaySelect().Compare(u"Auto") == 0) {
        // A cancelled "Auto" selection returns to the value saved at opening.
        c->ApplyValue(Xe_Variant(c->m_strSavedValue));
    } else {
        const Xe_WString text = IsDate(record.second) ? DateText(record.second) : Xe_WString();
        // Picking the date already shown applies nothing. With lastValueText "20131005", a pick of
        // the 5th leaves changedWhileDropped at 0, while the 6th applies "20131006" and sets it to
        // 1.
        if (text.Compare(lastValueText) != 0) {
            c->ApplyValue(Xe_Variant(text));
            if (alive.expired()) return 0;
            changedWhileDropped = 1;
        }
    }
    if (alive.expired()) return 0;
    // The calendar ends its loop on this after a day was clicked.
    if (from && ::IsWindow(from)) {
        XE_NMCALENDAR back = record;
        ::SendMessageW(from, OCM__BASE + WM_NOTIFY, (WPARAM)id, (LPARAM)&back);
    }
    return 0;
}

LRESULT Xe_DateTimePickerCtrl::OnCalendarCloseUp(int, LPNMHDR header, BOOL&) {
    Xe_CalendarEx* c = component;
    if (!c) return 0;
    const XE_NMCALENDAR* record = (const XE_NMCALENDAR*)header;
    const Xe_WString text = IsDate(record->second) ? DateText(record->second) : Xe_WString();
    Xe_VariantList args;
    args.Add(Xe_Variant(lastValueText));
    // The picked date is reported only if the value changed and a click closed the calendar;
    // otherwise the component's current value is.
    args.Add(Xe_Variant(changedWhileDropped == 1 && c->m_bClosedByClick == 1 ? text
                                                                             : c->GetValueText()));
    c->FireCalendarEvent(XE_CALENDAR_EVENT_ONCLOSEUP, &args);
    return 0;
}

LRESULT Xe_DateTimePickerCtrl::OnCalendarDayClick(int, LPNMHDR header, BOOL&) {
    Xe_CalendarEx* c = component;
    // A calendar that picks months has no day to report.
    if (!c || c->IsMonthOnly()) return 0;
    const XE_NMCALENDAR* record = (const XE_NMCALENDAR*)header;
    Xe_VariantList args;
    args.Add(Xe_Variant(IsDate(record->second) ? DateText(record->second) : Xe_WString()));
    c->FireCalendarEvent(XE_CALENDAR_EVENT_ONDAYCLICK, &args);
    return 0;
}

LRESULT Xe_DateTimePickerCtrl::OpenDropDown(UINT message, WPARAM wParam, LPARAM lParam) {
    Xe_CalendarEx* c = component;
    Xe_Container* form = c ? c->GetOwnerContainer() : nullptr;
    // Remembered so that AfterDropDown can restore the form's own setting instead of simply
    // switching the events on.
    const int activateEvents = form ? form->IsActivateEventEnabled() : 0;
    const std::weak_ptr<int> alive = c ? c->Life() : std::weak_ptr<int>();
    // The button's default handling comes first, and its result is returned on every path. It may
    // run handlers itself, so the token is tested before the calendar is made.
    const LRESULT result = button ? button->DefWindowProc(message, wParam, lParam) : 0;
    if (!c || alive.expired()) return result;
    if (form) form->EnableActivateEvent(0);
    droppedDown = 1;
    CMonthCalendarCtrlEx* open = new CMonthCalendarCtrlEx(c);
    calendar = open;
    calendarLife = open->Life();
    const int flags = c->GetAlign() == 2 ? 0x20 : 0;
    // What was typed but not committed is shown as the date it makes.
    if (edit) edit->SetValueText(edit->GetValueText());
    // The calendar has a life of its own, apart from the component's: it may be gone after any of
    // the calls below while the component remains, so both tokens are tested.
    const std::weak_ptr<int> calendarAlive = open->Life();
    if (open->CreateDropDown(m_hWnd, flags)) {
        if (alive.expired()) return result;
        if (!calendarAlive.expired()) {
            const Xe_DateTime at = GetEditDateTime();
            // Both start equal, from the edit's date; -1.0 is passed when the edit has none.
            open->selection = open->previousSelection = IsDate(at) ? at : Xe_DateTime(-1.0);
            open->SetDisplayDate(c->GetDisplayDateText());
            XeComRecord(c, u"DropDown", {});
            // Returns when the calendar's loop ends. Its selection and close notifications reach
            // this picker during the call, so the component may be gone afterwards.
            if (!alive.expired() && !calendarAlive.expired()) open->RunDropDown();
        }
    } else if (!calendarAlive.expired() && !open->m_hWnd) {
        // It never got a window: nothing else frees it.
        delete open;
    }
    if (alive.expired()) return result;
    AfterDropDown(activateEvents);
    return result;
}

void Xe_DateTimePickerCtrl::AfterDropDown(int activateEvents) {
    // Reset before the rest, because SetDisplayDate and the edit's focus handlers take this flag
    // for an open calendar.
    droppedDown = 0;
    calendar = nullptr;
    calendarLife.reset();
    Xe_CalendarEx* c = component;
    if (!c) return;
    if (Xe_Container* form = c->GetOwnerContainer()) form->EnableActivateEvent(activateEvents);
    const Xe_WString value = GetValue();
    // The next opening starts at the date now shown, for example "20131006", or at today when the
    // edit is empty.
    c->SetDisplayDateText(value.IsEmpty() ? Xe_WString(u"TODAY") : value);
}
