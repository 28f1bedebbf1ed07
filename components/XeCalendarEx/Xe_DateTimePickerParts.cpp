// The date picker's drop button and up-down control.
#include "components/XeCalendarEx/Xe_DateTimePickerParts.h"

#include <xeport/commctrl.h>
#include <xeport/userdraw.h>

#include "XeComCtl/Xe_ComWindow.h"
#include "XePlatformLib/Xe_Container.h"
#include "components/XeCalendarEx/Xe_DateTimeEdit.h"
#include "components/XeCalendarEx/Xe_DateTimePickerCtrl.h"

// Makes the drop button and the up-down control out of system window classes and feeds their mouse
// messages to the picker. Each part is created through one helper that subclasses the new window,
// and its mouse handler goes through one relay, which ends in the coordinate mapping here. A part
// lives as long as its window: the final message clears the picker's pointer to it, then deletes
// it. Handlers therefore copy what they need to locals and test the window again after calls that
// can destroy it. Without an owner, the relay to the picker does nothing.
void Xe_DateTimePartRelay::ToPicker(HWND self, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND picker = owner ? owner->GetPickerHwnd() : nullptr;
    if (!picker || !self) return;
    POINT at{(SHORT)LOWORD(lParam), (SHORT)HIWORD(lParam)};
    ::MapWindowPoints(self, picker, &at, 1);
    ::SendMessageW(picker, message, wParam, MAKELPARAM(at.x, at.y));
}

// Shifts x by the edit's client width, so the position counts from the edit's left edge: with an
// edit 120 wide, a release at x 5 is recorded as 125. Without an edit window the rectangle stays
// zero and x is unshifted.
void Xe_DateTimePartRelay::RecordRUp(LPARAM lParam) {
    Xe_DateTimeEdit* edit = owner ? owner->GetEdit() : nullptr;
    if (!owner || !owner->component) return;
    RECT client{};
    if (edit && edit->m_hWnd) ::GetClientRect(edit->m_hWnd, &client);
    XeComRecord(owner->component, u"RUp",
                {(LONG)(SHORT)LOWORD(lParam) + client.right, (LONG)(SHORT)HIWORD(lParam)});
}

// The control of the class, taken over by the part; null leaves no window behind.
template <class Part>
static HWND MakePart(Part* part, LPCWSTR className, const RECT& rect, HWND parent, DWORD style,
                     UINT id) {
    HWND hwnd = ::CreateWindowExW(0, className, u"", style, rect.left, rect.top,
                                  rect.right - rect.left, rect.bottom - rect.top, parent,
                                  (HMENU)(UINT_PTR)id, XeComModuleInstance(), nullptr);
    if (!hwnd) return nullptr;
    // Until this succeeds the window isn't tied to the part, so destroying it on failure doesn't
    // run the part's OnFinalMessage, and the part object outlives the null return.
    if (!part->SubclassWindow(hwnd)) {
        ::DestroyWindow(hwnd);
        return nullptr;
    }
    return hwnd;
}

// The relay of both parts: the default processing first, then the picker, which
// may be gone with the component by then (the part's window goes with it).
template <class Part>
static LRESULT RelayMouse(Part* part, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND self = part->m_hWnd;
    Xe_DateTimePickerCtrl* owner = part->owner;
    if (message == WM_RBUTTONUP) {
        // Expires if the component goes during RecordRUp. With no owner or component it is empty,
        // which also counts as expired, so the release ends there with 0.
        const std::weak_ptr<int> alive =
            owner && owner->component ? owner->component->Life() : std::weak_ptr<int>();
        part->RecordRUp(lParam);
        if (alive.expired() || !::IsWindow(self)) return 0;
    }
    const LRESULT result = part->DefWindowProc(message, wParam, lParam);
    if (!::IsWindow(self)) return result;
    if (message == WM_MOUSEMOVE && owner) owner->RestartLeaveTimer();
    // Comes last because the picker's handler runs inside this call and may destroy the part;
    // afterwards only the local result is used.
    part->ToPicker(self, message, wParam, lParam);
    return result;
}

HWND Xe_DateTimeButton::CreatePart(const RECT& rect, HWND parent, DWORD style, UINT id) {
    return MakePart(this, u"BUTTON", rect, parent, style, id);
}

void Xe_DateTimeButton::OnFinalMessage(HWND) {
    if (owner) owner->ForgetPart(this);
    delete this;
}

LRESULT Xe_DateTimeButton::OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    return owner ? owner->OpenDropDown(message, wParam, lParam)
                 : DefWindowProc(message, wParam, lParam);
}

LRESULT Xe_DateTimeButton::OnMouse(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    return RelayMouse(this, message, wParam, lParam);
}

LRESULT Xe_DateTimeButton::OnDrawItem(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const DRAWITEMSTRUCT* item = (const DRAWITEMSTRUCT*)lParam;
    RECT at = item->rcItem;
    UINT state = DFCS_SCROLLDOWN;
    // Disabled is tested first, so a button both disabled and selected is drawn inactive, not
    // pushed.
    if (item->itemState & ODS_DISABLED)
        state |= DFCS_INACTIVE;
    else if (item->itemState & ODS_SELECTED)
        state |= DFCS_PUSHED;
    ::DrawFrameControl(item->hDC, &at, DFC_SCROLL, state);
    return 1;
}

LRESULT Xe_DateTimeButton::OnSetFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    const HWND self = m_hWnd;
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    Xe_CalendarEx* c = owner ? owner->component : nullptr;
    if (!c || !::IsWindow(self)) return result;
    const Xe_ComFocusContext context = XeComFocusContext(c);
    if (!context.Complete()) return result;
    const HWND picker = owner->GetPickerHwnd();
    const HWND recorded = context.form->GetFocusedHwnd();
    // The focus moving on inside the field is no new focus for the component.
    if (recorded == picker || (recorded && ::IsChild(picker, recorded))) return result;
    // Recorded under the picker's window, not the button's, and before the event, whose script may
    // end the component.
    XeComRecordFocused(context, picker);
    c->FireCalendarEvent(XE_EVENT_ONFOCUS, nullptr, nullptr);
    return result;
}

HWND Xe_DateTimeSpin::CreatePart(const RECT& rect, HWND parent, DWORD style, UINT id) {
    return MakePart(this, UPDOWN_CLASSW, rect, parent, style, id);
}

void Xe_DateTimeSpin::OnFinalMessage(HWND) {
    // Must precede the delete, so that the picker's GetSpin gives null instead of a freed object.
    if (owner) owner->ForgetPart(this);
    delete this;
}

LRESULT Xe_DateTimeSpin::OnMouse(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    return RelayMouse(this, message, wParam, lParam);
}
