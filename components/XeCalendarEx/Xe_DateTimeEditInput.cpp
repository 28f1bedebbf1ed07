// The date-time edit's window: creation, keys, characters, the mouse, the clipboard,
// focus and its commits, colours and the cursor.
#include <xeport/clipboard.h>
#include <xeport/userinput.h>
#include <xeport/winmsg.h>

#include <algorithm>

#include "components/XeCalendarEx/Xe_CalendarEx.h"
#include "XeComCtl/Xe_ComWindow.h"
#include "XePlatformLib/Xe_Container.h"
#include "components/XeCalendarEx/Xe_DateTimeEdit.h"
#include "components/XeCalendarEx/Xe_DateTimePickerCtrl.h"
#include "XeComCtl/Xe_EditWindowParts.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

// Turns the edit's window messages into changes of the shown text, events of the component and
// commits of the value. A typed character or Delete changes the text first and then goes through
// CharEvents, where a script can have the old text put back. Tab, Enter and the focus loss meet in
// Commit, whose false answer tells the caller to touch nothing more. Handlers that run scripts
// take the component's life token beforehand and test it afterwards, because both the component
// and this window can end in between. Mouse moves and the right button are also passed on to the
// picker, which raises the matching events.
bool Down(int vk) {
    return GetKeyState(vk) < 0;
}

} // namespace

BEGIN_MESSAGE_MAP(Xe_DateTimeEdit, XeComHeldWindow<Xe_EditBase>)
ON_WM_DESTROY()
ON_WM_GETDLGCODE()
ON_WM_KEYDOWN()
ON_WM_SYSKEYDOWN()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_CHAR()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
ON_MESSAGE(WM_COPY, OnCopy)
ON_MESSAGE(WM_CUT, OnCut)
ON_MESSAGE(WM_CLEAR, OnClear)
ON_MESSAGE(WM_PASTE, OnPaste)
ON_MESSAGE(XEEM_CTLCOLOR, OnColorQuery)
END_MESSAGE_MAP()

// ---- creation and the picker's operations

HWND Xe_DateTimeEdit::Create(HWND parent, const RECT& rect, LPCWSTR name, DWORD style,
                             DWORD exStyle, UINT id, LPVOID param) {
    // A second call while the window exists is refused. The alignment has to be in the style
    // before CreateEx: EditAlign 1 centres, 2 aligns right, and other values add no bit.
    Xe_CalendarEx* c = Component();
    if (!c || m_hWnd) return nullptr;
    if (c->GetEditAlign() == 1) style |= ES_CENTER;
    if (c->GetEditAlign() == 2) style |= ES_RIGHT;
    if (!InitXe_EditBase()) return nullptr;
    if (!CreateEx(exStyle, name, style, rect, CWnd::FromHandle(parent), id, param)) return nullptr;
    // Dates are typed as digits: the input method stays closed here.
    m_ime.Attach(m_hWnd, Xe_WString(), 0);
    // With an empty name m_hCursor stays null, and OnSetCursor then leaves the cursor to the
    // default handling.
    if (!c->GetEditCursor().IsEmpty()) SetEditCursor(c->GetEditCursor());
    return m_hWnd;
}

void Xe_DateTimeEdit::SetEditCursor(Xe_WString name) {
    m_hCursor = XeComNamedCursor(name);
}

void Xe_DateTimeEdit::SetSelection(int start, int end) {
    if (!m_hWnd) return;
    // A selection set without the focus raises this flag, so the next click goes through SetFocus
    // instead of the edit control's own press. OnSetFocus lowers it at its end.
    if (::GetFocus() != m_hWnd) m_bSelectOnFocus = 1;
    // An edit control holds the capture while the mouse drags a selection. Giving it up ends that
    // drag, which could otherwise overwrite the selection set next.
    if (::GetCapture() == m_hWnd) ReleaseCapture();
    SetSel(start, end);
}

int Xe_DateTimeEdit::GetCaretCharPos() {
    // The caret belongs to the thread's focused window, so without the focus its position would
    // say nothing about this edit; -1 stands for that.
    if (!m_hWnd || ::GetFocus() != m_hWnd) return -1;
    POINT caret{0, 0};
    if (!::GetCaretPos(&caret)) return -1;
    // The low word of the CharFromPos answer is the character index, the high word the line. The
    // result is capped at the text length.
    const int at = (int)LOWORD((DWORD)CharFromPos(caret));
    return std::min(at, GetTextLength());
}

// The list has two numbers even without a window: 0 and 0.
Xe_VariantList Xe_DateTimeEdit::GetSelList() {
    int start = 0, end = 0;
    if (m_hWnd) GetSel(start, end);
    Xe_VariantList pair;
    pair.Add(Xe_Variant((LONG)start));
    pair.Add(Xe_Variant((LONG)end));
    return pair;
}

// ---- what the handlers share

bool Xe_DateTimeEdit::Loading() const {
    // A missing component counts as loading, so callers that test this skip their events in that
    // case too.
    const Xe_CalendarEx* c = Component();
    return !c || c->IsInit();
}

void Xe_DateTimeEdit::Record(const WCHAR* action, std::initializer_list<LONG> args) {
    XeComRecord(Component(), action, args);
}

LONG Xe_DateTimeEdit::DefaultKeyDown(UINT message, UINT key, LPARAM data) {
    Xe_CalendarEx* c = Component();
    if (!c) return 0;
    return c->FireNested([&] { return c->FireDefaultKeyDownEvent(message, (WPARAM)key, data); });
}

bool Xe_DateTimeEdit::CharEvents(const Xe_WString& before, int oldStart, UINT ch, UINT repeat) {
    Xe_CalendarEx* c = Component();
    if (!c) return false;
    const std::weak_ptr<int> alive = c->Life();
    // Copied before the event because its script may set another value meanwhile; OnCharChanged
    // still reports the text this key produced.
    const Xe_WString after = m_strDisplay;
    Xe_VariantList args;
    args.Add(Xe_Variant(before));
    args.Add(Xe_Variant((LONG)ch));
    args.Add(Xe_Variant(after));
    args.Add(Xe_Variant((LONG)repeat));
    // The flag word shifted by 16: always 0.
    args.Add(Xe_Variant((LONG)0));
    Xe_Variant answer;
    const LONG fired = c->FireCalendarEvent(XE_EVENT_ONCHAR, &args, &answer);
    if (!Live(alive)) return false;
    // Only an answer that is not null and converts to 0 takes the change back; a negative result
    // of the call does not count as a veto. With before "2013-10-05" and after "2014-10-05", an
    // answer of 0 shows "2013-10-05" again, with the caret at the old selection start, and
    // OnCharChanged is not raised.
    if (fired >= 0 && answer.vt != XE_VAR_NULL && answer.ToInteger() == 0) {
        // The parts stay: only what the user sees goes back.
        m_strDisplay = before;
        ShowDisplay();
        SelectAt(oldStart);
        return true;
    }
    Xe_VariantList changed;
    changed.Add(Xe_Variant(before));
    changed.Add(Xe_Variant(after));
    c->FireCalendarEvent(XE_EVENT_ONCHARCHANGED, &changed, nullptr);
    return Live(alive);
}

bool Xe_DateTimeEdit::Commit() {
    Xe_CalendarEx* c = Component();
    if (!c) return false;
    const std::weak_ptr<int> alive = c->Life();
    // ApplyValue can run scripts, hence the test afterwards. The value text is read from the edit
    // before the component takes it.
    c->ApplyValue(Xe_Variant(GetValueText()));
    return Live(alive) && Component();
}

// ---- keys and characters

void Xe_DateTimeEdit::OnChar(UINT ch, UINT repeat, UINT) {
    // The base handler is deliberately left out: the edit control would insert the character
    // itself and change the text's length. ProcessChar makes the whole change, and CharEvents then
    // reports it against the text taken just before.
    Xe_CalendarEx* c = Component();
    if (!c) return;
    const std::weak_ptr<int> alive = c->Life();
    Record(u"Char", {(LONG)ch});
    if (!Live(alive)) return;
    int start = 0, end = 0;
    OrderedSel(start, end);
    const Xe_WString before = m_strDisplay;
    ProcessChar((WCHAR)ch);
    CharEvents(before, start, ch, repeat);
}

// Tab, Enter, Shift with an arrow and keys without a case go on to the base handler. Up, Down,
// Delete and the plain arrows are finished here, since the control's own caret movement or
// deletion would break the fixed field positions.
void Xe_DateTimeEdit::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    Xe_CalendarEx* c = Component();
    if (!c) {
        Xe_EditBase::OnKeyDown(key, repeat, flags);
        return;
    }
    const std::weak_ptr<int> alive = c->Life();
    // Puts the message's lParam together again for the event: the repeat count in the low word,
    // the key flags in the high word.
    const LPARAM data = MAKELPARAM(repeat, flags);
    // The second number adds 1 for Alt, 2 for Ctrl and 4 for Shift, so Ctrl with Shift records 6.
    Record(u"OnKeyDown",
           {(LONG)key, (LONG)(((flags & KF_ALTDOWN) ? 1 : 0) + (Down(VK_CONTROL) ? 2 : 0) +
                              (Down(VK_SHIFT) ? 4 : 0))});
    if (!Live(alive)) return;
    const bool shift = Down(VK_SHIFT);
    switch (key) {
    case VK_TAB:
        if (!Commit()) return;
        break;
    case VK_RETURN: {
        if (!Commit()) return;
        // Showing the text just read tidies the edit: an incomplete date reads as empty, so its
        // leftover digits give way to the empty date.
        const Xe_WString text = GetValueText();
        SetValueText(text);
        if (m_pOwner && xe_strcmp2W(m_pOwner->GetLastValueText(), text) != 0)
            m_pOwner->SetLastValueText(text);
        break;
    }
    case VK_UP:
    case VK_DOWN:
        // The step comes before the event, so a script that reads the picker sees the new value.
        // AutoIncrement decides whether a wrap carries into the next larger field.
        StepField(key == VK_UP, c->GetAutoIncrement() != 0);
        if (!Loading()) DefaultKeyDown(WM_KEYDOWN, key, data);
        return;
    case VK_DELETE: {
        int start = 0, end = 0;
        OrderedSel(start, end);
        const Xe_WString before = m_strDisplay;
        // An end of -1 blanks just the character at the caret; with a selection its whole range is
        // blanked.
        ClearRange(start, start == end ? -1 : end);
        SelectAt(start);
        if (!Loading()) DefaultKeyDown(WM_KEYDOWN, key, data);
        if (!Live(alive)) return;
        // 46 is the code of VK_DELETE, passed where typing passes its character. The key-down
        // event has run by now, so its script may already have ended the window; that is why the
        // test stands before this call.
        CharEvents(before, start, 46, repeat);
        return;
    }
    case VK_LEFT:
    case VK_RIGHT:
        // With Shift the edit control extends the selection itself.
        if (shift) break;
        {
            int start = 0, end = 0;
            OrderedSel(start, end);
            // Left searches from the selection's start and Right from its end, so a month name
            // selected whole is left in one step. With 5 to 7 selected, Right looks for a field
            // from position 8 on.
            SelectAt(key == VK_LEFT ? NextFieldPos(start, -1) : NextFieldPos(end, 1));
        }
        if (!Loading()) DefaultKeyDown(WM_KEYDOWN, key, data);
        return;
    default:
        break;
    }
    Xe_EditBase::OnKeyDown(key, repeat, flags);
    if (!Live(alive) || Loading()) return;
    DefaultKeyDown(WM_KEYDOWN, key, data);
}

// The event comes before the system handling, and an answer of 1 ends the key here. While the
// component loads no event is raised, but the key is still handled.
void Xe_DateTimeEdit::OnSysKeyDown(UINT key, UINT repeat, UINT flags) {
    Xe_CalendarEx* c = Component();
    if (c && !c->IsInit()) {
        const std::weak_ptr<int> alive = c->Life();
        const LONG taken = DefaultKeyDown(WM_SYSKEYDOWN, key, MAKELPARAM(repeat, flags));
        if (!Live(alive) || taken == 1) return;
    }
    // F10 would open the frame's menu.
    if (key == VK_F10) return;
    Default();
}

// A dialog's keyboard handling would otherwise keep Tab, Enter and the arrows for moving between
// controls, and OnKeyDown would not get to commit or change fields.
UINT Xe_DateTimeEdit::OnGetDlgCode() {
    return Xe_EditBase::OnGetDlgCode() | DLGC_WANTALLKEYS;
}

void Xe_DateTimeEdit::OnDestroy() {
    m_ime.Detach();
    Xe_EditBase::OnDestroy();
}

// ---- the mouse

void Xe_DateTimeEdit::ToPicker(UINT message, UINT flags, POINT pt) {
    // The point arrives in the edit's client coordinates and has to be mapped, since the picker's
    // handlers read it as their own.
    const HWND picker = m_pOwner ? m_pOwner->GetPickerHwnd() : nullptr;
    if (!picker || !m_hWnd) return;
    ::MapWindowPoints(m_hWnd, picker, &pt, 1);
    ::SendMessageW(picker, message, (WPARAM)flags, MAKELPARAM(pt.x, pt.y));
}

void Xe_DateTimeEdit::OnLButtonDown(UINT flags, POINT pt) {
    Xe_CalendarEx* c = Component();
    if (!c) {
        Xe_EditBase::OnLButtonDown(flags, pt);
        return;
    }
    const std::weak_ptr<int> alive = c->Life();
    Record(u"LDown", {pt.x, pt.y});
    if (!Live(alive)) return;
    // An answer of 1 means that a drag took the press: neither the caret moves nor is OnClick
    // raised.
    const LONG dragged = c->FireNested([&] { return (LONG)c->FireOnDragEvent(pt); });
    if (!Live(alive) || dragged == 1) return;
    // With a FocusIndex other than -1, the first click must not place the caret under the mouse,
    // because OnSetFocus selects the configured field. With -1 and no pending selection the
    // control handles the press as usual.
    if ((::GetFocus() != m_hWnd && c->GetFocusIndex() != -1) || m_bSelectOnFocus)
        SetFocus(); // the focus gain chooses the selection
    else
        Xe_EditBase::OnLButtonDown(flags, pt);
    if (!Live(alive)) return;
    c->FireCalendarEvent(XE_EVENT_ONCLICK, nullptr, nullptr);
}

void Xe_DateTimeEdit::OnLButtonUp(UINT flags, POINT pt) {
    Xe_CalendarEx* c = Component();
    if (c) {
        const std::weak_ptr<int> alive = c->Life();
        Record(u"LUp", {pt.x, pt.y});
        if (!Live(alive)) return;
    }
    Xe_EditBase::OnLButtonUp(flags, pt);
    if (!m_hWnd) return;
    int start = 0, end = 0;
    GetSel(start, end);
    // A plain click leaves an empty selection, and SelectAt widens it when it lies in a month or
    // AM/PM name. A range the user dragged stays as it is.
    if (start == end) SelectAt(start);
}

// The base handler goes first, so dragging a selection keeps working. SetTimer on the same window
// and id starts the 50 ms anew with each move, so the timer runs out once the mouse rests or
// leaves.
void Xe_DateTimeEdit::OnMouseMove(UINT flags, POINT pt) {
    Xe_EditBase::OnMouseMove(flags, pt);
    const HWND picker = m_pOwner ? m_pOwner->GetPickerHwnd() : nullptr;
    if (!picker) return;
    ::SetTimer(picker, 200, 50, nullptr);
    ToPicker(WM_MOUSEMOVE, flags, pt);
}

void Xe_DateTimeEdit::OnRButtonDown(UINT flags, POINT pt) {
    Default();
    ToPicker(WM_RBUTTONDOWN, flags, pt);
}

void Xe_DateTimeEdit::OnRButtonUp(UINT flags, POINT pt) {
    if (Xe_CalendarEx* c = Component()) {
        const std::weak_ptr<int> alive = c->Life();
        Record(u"RUp", {pt.x, pt.y});
        if (!Live(alive)) return;
    }
    Xe_EditBase::OnRButtonUp(flags, pt);
    ToPicker(WM_RBUTTONUP, flags, pt);
}

BOOL Xe_DateTimeEdit::OnSetCursor(HWND, UINT, UINT) {
    // Answering TRUE stops further cursor handling; otherwise the default would set its own cursor
    // over this one.
    if (m_hCursor) {
        ::SetCursor(m_hCursor);
        return TRUE;
    }
    return (BOOL)Default();
}

// ---- the clipboard

LRESULT Xe_DateTimeEdit::OnCopy(WPARAM, LPARAM) {
    int start = 0, end = 0;
    OrderedSel(start, end);
    const WCHAR mask = MaskChar();
    Xe_WString taken;
    for (int i = start; i < end; ++i) {
        const WCHAR ch = m_strDisplay.GetAt(i);
        // Separators and mask characters are left out. With "_" as the mask, "2013-10-05" is
        // copied as "20131005" and "2013-__-05" as "201305".
        if (FieldAt(i) != XE_DTFIELD_NONE && ch != mask) taken += ch;
    }
    return xeedit::PutClipboardText(m_hWnd, taken) ? 1 : 0;
}

LRESULT Xe_DateTimeEdit::OnCut(WPARAM, LPARAM) {
    OnCopy(0, 0);
    // Clearing goes through the message, so a cut raises the same key and character events as
    // Delete does.
    return m_hWnd ? ::SendMessageW(m_hWnd, WM_CLEAR, 0, 0) : 0;
}

LRESULT Xe_DateTimeEdit::OnClear(WPARAM, LPARAM) {
    int start = 0, end = 0;
    // The range is read once, ahead of the loop, because the first Delete already moves the
    // selection to its start.
    OrderedSel(start, end);
    const HWND self = m_hWnd;
    // One Delete per selected character, each with its own events.
    for (int i = start; i < end && ::IsWindow(self) && m_hWnd == self; ++i)
        ::SendMessageW(self, WM_KEYDOWN, VK_DELETE, 1);
    return 0;
}

LRESULT Xe_DateTimeEdit::OnPaste(WPARAM, LPARAM) {
    Xe_WString text;
    if (!m_hWnd || !xeedit::ClipboardText(m_hWnd, text)) return 0;
    // A blank where a field of one letter begins is its padding (" 4/30/1919", or
    // " 4301919" as a copy gives it), unless the pattern writes a blank of its own
    // just before that field and no single digit follows: then it is that blank
    // ("2013년 10월"). Other blanks, like every character but digits and
    // Backspace, do nothing here.
    const auto digit = [&](int i) {
        // An index past the end answers false, so the look-ahead by two below needs no bounds test
        // of its own.
        return i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9';
    };
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text[i] == u' ') {
            int start = 0, end = 0;
            // Read anew for each blank, since the characters before it may have moved the caret.
            OrderedSel(start, end);
            if (!OneLetterField(start)) continue;
            const bool ownBlank = start > 0 && m_strDisplay.GetAt(start - 1) == u' ' &&
                                  FieldAt(start - 1) == XE_DTFIELD_NONE;
            // Before "10" both look-aheads are digits, so the blank is the pattern's own and is
            // skipped. Before a "4" followed by "월" the second is not, so the blank goes to
            // ProcessChar as the padding of a one-digit month.
            if (ownBlank && !(digit(i + 1) && !digit(i + 2))) continue;
        }
        ProcessChar(text[i]);
    }
    return 0;
}

// ---- colours

LRESULT Xe_DateTimeEdit::OnColorQuery(WPARAM code, LPARAM) {
    Xe_CalendarEx* c = Component();
    if (!c) return 0;
    Xe_PlatformGlobal* global = XeComFocusContext(c).global;
    DWORD color;
    switch ((int)code) {
    case 17:
    case 18:
        color = c->GetRealColor();
        break;
    case 20:
        color = c->GetRealDisableColor();
        break;
    case 24:
        color = c->GetRealHilightTextColor();
        break;
    case 33:
    case 34:
        color = c->GetRealEditColor();
        break;
    case 36:
        color = c->GetRealDisableBKColor();
        break;
    case 40:
        color = c->GetRealHilightColor();
        break;
    case 49:
    case 50:
    case 51:
    case 52:
    case 53:
        // This group alone follows Enable; the codes above each name one fixed colour of the
        // component.
        color = c->GetEnable() ? c->GetRealEditColor() : c->GetRealDisableBKColor();
        break;
    default: // 48 (the border style) and every other code
        return 0;
    }
    return (LRESULT)GetRGBColor(color, global);
}

// ---- focus

void Xe_DateTimeEdit::OnSetFocus(HWND old) {
    Xe_CalendarEx* c = Component();
    if (!c || !c->GetOwnerContainer() || c->IsInit()) return;
    // Runs ahead of the mute test, so a muted gain still gets the base handling and skips just the
    // selection, the record and the event.
    Xe_EditBase::OnSetFocus(old);
    const Xe_ComFocusContext context = XeComFocusContext(c);
    if (!context.Complete() || XeComFocusGainMuted(context)) return;
    const std::weak_ptr<int> alive = c->Life();
    m_ime.OnSetFocus();
    // A month digit still waiting for its second one belongs to earlier typing and must not join
    // what is typed now.
    m_nPendingMonth = -1;
    int start = 0, end = 0;
    // Reformat writes the window text anew and leaves the caret to its caller, so the selection is
    // saved here for FocusIndex -1.
    GetSel(start, end);
    Reformat();
    if (m_pOwner) m_pOwner->SetLastValueText(GetValueText());
    const XE_DATETIME_FORMATINFO& f = m_fields;
    // FocusIndex 0 to 5 name the fields from the year to the second.
    const int fieldStarts[6] = {f.nYearPos, f.nMonthPos,  f.nDayPos,
                                f.nHourPos, f.nMinutePos, f.nSecondPos};
    const int focusIndex = c->GetFocusIndex();
    if (focusIndex >= 0 && focusIndex <= 5) {
        // A field the pattern lacks has a negative position, and the selection is then left alone.
        // FocusIndex 1, for example, selects at the month if there is one.
        if (fieldStarts[focusIndex] >= 0) SelectAt(fieldStarts[focusIndex]);
    } else if (focusIndex == 90) {
        if (f.nAmPmPos >= 0) SelectAt(f.nAmPmPos);
    } else if (focusIndex == 99) {
        SetSel(0, -1);
    } else if (focusIndex == -1) {
        SetSel(start, end);
    }
    XeComRecordFocused(context, m_hWnd);
    if (!Live(alive)) return;
    const HWND picker = m_pOwner ? m_pOwner->GetPickerHwnd() : nullptr;
    // Focus that returns from the picker's own button or spin, or arrives while the calendar is
    // open, is no new entry for the script, so OnFocus stays out.
    const bool fromInside = old && picker && (old == picker || ::IsChild(picker, old));
    const bool open = m_pOwner && (m_pOwner->IsDroppedDown() || m_pOwner->GetOpenCalendar());
    if (!open && !fromInside) {
        c->FireCalendarEvent(XE_EVENT_ONFOCUS, nullptr, nullptr);
        if (!Live(alive)) return;
    }
    m_bSelectOnFocus = 0;
}

void Xe_DateTimeEdit::OnKillFocus(HWND next) {
    Xe_CalendarEx* c = Component();
    if (!c || !c->GetOwnerContainer() || c->IsInit()) return;
    const std::weak_ptr<int> alive = c->Life();
    Xe_EditBase::OnKillFocus(next);
    if (!Live(alive)) return;
    const Xe_ComFocusContext context = XeComFocusContext(c);
    if (!context.Complete()) return;
    // Classified before Commit, whose scripts may move the focus again or destroy the next window.
    const Xe_ComFocusLoss loss = XeComFocusLossOf(context, next);
    // A muted loss closes the input method but commits nothing and raises no event.
    if (XeComFocusLossMuted(context, m_hWnd)) {
        m_ime.OnKillFocus();
        return;
    }
    int start = 0, end = 0;
    // Saved because SetValueText rewrites the text; it is put back just for FocusIndex -1, where
    // the selection belongs to the script.
    GetSel(start, end);
    m_ime.OnKillFocus();
    if (!Commit()) return;
    const Xe_WString text = GetValueText();
    SetValueText(text);
    if (c->GetFocusIndex() == -1) SetSel(start, end);
    if (m_pOwner && xe_strcmp2W(m_pOwner->GetLastValueText(), text) != 0)
        m_pOwner->SetLastValueText(text);
    const HWND picker = m_pOwner ? m_pOwner->GetPickerHwnd() : nullptr;
    const bool open = m_pOwner && (m_pOwner->IsDroppedDown() || m_pOwner->GetOpenCalendar());
    if (!open) {
        const bool toInside = next && picker && (next == picker || ::IsChild(picker, next));
        // The focus stays within the picker, so neither the kill-focus event nor the record of a
        // newly focused window applies. The value has been committed all the same.
        if (toInside) return;
        if (!loss.toForm) {
            XeComRaiseKillFocus(c, context.global, loss.inside);
            if (!Live(alive)) return;
        }
    }
    if (!loss.inside) XeComRecordFocused(context, next);
}
