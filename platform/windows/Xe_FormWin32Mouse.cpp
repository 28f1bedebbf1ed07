// Mouse buttons, the pointer moving over the form window and leaving it: the form's
// script events, action recording, the focus a click restores, and the climb of what
// the script leaves unanswered to the form around this one (finally the application).
#include <xeport/userinput.h>

#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_FormWin32.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XeClassLib/Xe_Variant.h"

namespace {

// One bit of the platform global's m_nFocusState, set by OnLButtonDown while it hands the focus
// back. The field holds other bits too, so it is changed by mask only.
constexpr DWORD kClickRestores = 0x4;

const char kSource[] = "windows\\Xe_FormWin32Mouse";

// A null answer and one that converts to 0 both count as unanswered, so a script that returns
// nothing lets the event climb to the container.
bool Answered(const Xe_Variant& value) {
    return value.vt != XE_VAR_NULL && value.ToInteger() != 0;
}

Xe_Variant FormObject(Xe_Form* form) {
    Xe_Variant object;
    object.SetObject(form, form, form);
    return object;
}

void AddPoint(Xe_VariantList& args, POINT point) {
    args.Add(Xe_Variant((LONG)point.x));
    args.Add(Xe_Variant((LONG)point.y));
}

// Meant to be called straight after an event, with its code. The form may have died in the
// handler, so it is tested before the error event is raised.
void Report(Xe_Form* form, LONG code) {
    if (code >= 0 || !Xe_Object::IsValid(form)) return;
    Xe_Result report;
    report.AddMsg((int)code, kSource, __LINE__, (const WCHAR*)nullptr);
    form->FireOnError(report);
}

// The form must be valid on entry. Recording can run other code, so callers test the form again
// afterwards.
void Record(Xe_Form* form, const char16_t* action, POINT point) {
    if (!form->IsRecording()) return;
    Xe_VariantList args;
    AddPoint(args, point);
    form->Record(Xe_WString(action), &args);
}

} // namespace

// True if the owner container is another object than the form, or if the form is embedded. A
// standalone form that is its own container gives false, which keeps its events from being sent
// back to it. Callers rely on true meaning that GetOwnerContainer is not null.
bool Xe_FormWin32::PassesToContainer() const {
    Xe_Container* container = m_pForm ? m_pForm->GetOwnerContainer() : nullptr;
    if (!container) return false;
    return static_cast<Xe_Container*>(m_pForm) != container || m_pForm->IsEmbedded();
}

// Records first, then raises the event with the button as text ("0" left, "1" middle, "2" right)
// followed by x and y. The form can be gone on return, so callers check it before going on.
void Xe_FormWin32::RaiseButton(const char16_t* action, int eventId, const char16_t* button,
                               POINT point) {
    Xe_Form* form = m_pForm;
    Record(form, action, point);
    if (!Xe_Object::IsValid(form)) return;
    Xe_VariantList args;
    args.Add(Xe_Variant(Xe_WString(button)));
    AddPoint(args, point);
    Xe_Variant answer;
    Report(form, form->FireEvent(eventId, &args, &answer));
}

// Runs in a fixed order: mouse down, drag, click, default handling, focus. The first three can run
// script, so after each one the form must still be valid and still belong to this window. The
// click event is raised on the press, not on the release.
void Xe_FormWin32::OnLButtonDown(UINT, POINT point) {
    if (!m_pForm) {
        Default();
        return;
    }
    if (m_pForm->IsInit()) return;
    Xe_Form* form = m_pForm;
    RaiseButton(u"LButtonDown", XE_EVENT_ONMOUSEDOWN, u"0", point);
    if (!Xe_Object::IsValid(form) || m_pForm != form) return;
    // A result of 1 means the drag took the press: no click event, no default handling and no
    // change of focus follow.
    if (form->FireOnDragEvent(point) == 1) return;
    if (!Xe_Object::IsValid(form) || m_pForm != form) return;
    Xe_VariantList args;
    AddPoint(args, point);
    Xe_Variant answer;
    Report(form, form->FireEvent(XE_EVENT_ONCLICK, &args, &answer));
    if (!Xe_Object::IsValid(form) || m_pForm != form || !m_hWnd) return;
    Default();
    if (form->GetComponentList().Count() == 0) {
        ::SetFocus(m_hWnd);
        return;
    }
    HWND focused = form->GetFocusedHwnd();
    // The remembered window may have been destroyed or moved elsewhere since, so it gets the focus
    // only if it still lies inside this form; otherwise the form window takes it.
    if (focused && IsWindow(focused) && ::IsChild(m_hWnd, focused)) {
        // The window that had the focus keeps it: WM_SETFOCUS must not move it on.
        Xe_PlatformGlobal* global = form->GetPlatformGlobal();
        // Remembers whether an outer call had already set the bit. If a second click handler runs
        // inside SetFocus, it finds the bit set and leaves it, and only the outer call clears it.
        const bool held = global && (global->m_nFocusState & kClickRestores);
        if (global) global->m_nFocusState |= kClickRestores;
        ::SetFocus(focused);
        // SetFocus runs focus handlers before it returns, so the global is checked again before
        // its field is written.
        if (global && Xe_Object::IsValid(global) && !held)
            global->m_nFocusState &= ~kClickRestores;
    } else {
        ::SetFocus(m_hWnd);
    }
}

// The common path for buttons that raise a single event. A window without a form goes straight to
// default handling; a form still initialising swallows the message.
void Xe_FormWin32::PlainButton(const char16_t* action, int eventId, const char16_t* button,
                               POINT point) {
    if (m_pForm && m_pForm->IsInit()) return;
    if (Xe_Form* form = m_pForm) {
        RaiseButton(action, eventId, button, point);
        if (!Xe_Object::IsValid(form) || m_pForm != form) return;
    }
    if (m_hWnd) Default();
}

void Xe_FormWin32::OnLButtonUp(UINT, POINT point) {
    PlainButton(u"LButtonUp", XE_EVENT_ONMOUSEUP, u"0", point);
}

void Xe_FormWin32::OnMButtonDown(UINT, POINT point) {
    PlainButton(u"MButtonDown", XE_EVENT_ONMOUSEDOWN, u"1", point);
}

void Xe_FormWin32::OnMButtonUp(UINT, POINT point) {
    PlainButton(u"MButtonUp", XE_EVENT_ONMOUSEUP, u"1", point);
}

// Gives the press to the form's own handler, then to the general mouse event, then to the
// right-button event. Only the answer of the last one decides whether the container is offered the
// press. If it is unanswered and there is no container to pass to, the method ends without default
// handling.
void Xe_FormWin32::RightButton(bool down, UINT flags, POINT point) {
    if (!m_pForm) {
        Default();
        return;
    }
    if (m_pForm->IsInit()) return;
    Xe_Form* form = m_pForm;
    Record(form, down ? u"RButtonDown" : u"RButtonUp", point);
    if (!Xe_Object::IsValid(form)) return;
    if (down) form->RButtonDown(flags, point);
    else form->RButtonUp(flags, point);
    if (!Xe_Object::IsValid(form) || m_pForm != form) return;
    {
        Xe_VariantList args;
        args.Add(Xe_Variant(Xe_WString(u"2")));
        AddPoint(args, point);
        Xe_Variant answer;
        form->FireEvent(down ? XE_EVENT_ONMOUSEDOWN : XE_EVENT_ONMOUSEUP, &args, &answer);
    }
    if (!Xe_Object::IsValid(form) || m_pForm != form) return;
    const Xe_Variant object = FormObject(form);
    Xe_VariantList args;
    args.Add(object);
    AddPoint(args, point);
    Xe_Variant answer;
    form->FireEvent(down ? XE_EVENT_ONRBUTTONDOWN : XE_EVENT_ONRBUTTONUP, &args, &answer);
    if (!Xe_Object::IsValid(form) || m_pForm != form) return;
    if (!Answered(answer)) {
        if (!PassesToContainer()) return;
        // Not tested for null, as PassesToContainer has just found it.
        Xe_Container* container = form->GetOwnerContainer();
        if (down) container->FireDefaultRButtonDownEvent(object, point);
        else container->FireDefaultRButtonUpEvent(object, point);
        if (!Xe_Object::IsValid(form) || m_pForm != form) return;
    }
    if (m_hWnd) Default();
}

void Xe_FormWin32::OnRButtonDown(UINT flags, POINT point) {
    RightButton(true, flags, point);
}

void Xe_FormWin32::OnRButtonUp(UINT flags, POINT point) {
    RightButton(false, flags, point);
}

void Xe_FormWin32::OnMouseMove(UINT, POINT point) {
    if (!m_pForm) {
        Default();
        return;
    }
    if (m_pForm->IsInit()) return;
    Xe_Form* form = m_pForm;
    if (!IsRealMode())
        if (Xe_Container* window = form->GetWindowContext()) window->SetPoint(point.x, point.y);
    // The sender: the first windowless component under the pointer, where painting put
    // it (its rectangle less the scroll positions), else the form.
    Xe_Variant sender = FormObject(form);
    const int x = m_bHScroll ? GetScrollPos(m_hWnd, SB_HORZ) : 0;
    const int y = m_bVScroll ? GetScrollPos(m_hWnd, SB_VERT) : 0;
    // Component rectangles do not move with scrolling, so the pointer is moved into their
    // coordinates: x 50 with the bar at 200 is 250, which hits a component spanning 240 to 300.
    const POINT content{point.x + x, point.y + y};
    Xe_ComponentWrapperList& list = form->GetComponentList();
    for (int i = 0; i < list.Count(); ++i) {
        Xe_ComponentWrapper* wrapper = list.GetItem(i);
        Xe_Component* component = wrapper ? wrapper->GetComponent() : nullptr;
        // Components with a window of their own are skipped, since Windows sends the mouse
        // messages over them to that window.
        if (!component || component->GetComponentStyle() != XE_COMSTYLE_WINDOWLESS) continue;
        const RECT r = wrapper->GetRect();
        // The first hit in list order wins where components overlap. PtInRect leaves out the right
        // and bottom edges, so components that touch do not both match.
        if (PtInRect(&r, content)) {
            Xe_Object* context = wrapper->GetContext();
            sender.SetObject(context ? context : form, component, component);
            break;
        }
    }
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = m_hWnd;
    // One request yields one WM_MOUSELEAVE and is then spent, so it is renewed on each move.
    // Without it OnMouseLeave would not be called.
    TrackMouseEvent(&track);
    Xe_VariantList args;
    args.Add(sender);
    AddPoint(args, point);
    Xe_Variant answer;
    form->FireEvent(XE_EVENT_ONMOUSEOVER, &args, &answer);
    if (!Xe_Object::IsValid(form) || m_pForm != form) return;
    if (!Answered(answer)) {
        if (!PassesToContainer()) return;
        Xe_Container* container = form->GetOwnerContainer();
        // The script has just run and may have destroyed the container as well, so that is checked
        // before the call.
        if (Xe_Object::IsValid(container)) container->FireDefaultMouseMoveEvent(sender, point);
        if (!Xe_Object::IsValid(form) || m_pForm != form) return;
    }
    if (m_hWnd) Default();
}

// WM_MOUSELEAVE carries no position, so the event has the form as its only argument, even if a
// windowless component was the sender of the last move.
void Xe_FormWin32::OnMouseLeave() {
    Xe_Form* form = m_pForm;
    if (!form || form->IsInit()) return;
    const Xe_Variant object = FormObject(form);
    Xe_VariantList args;
    args.Add(object);
    Xe_Variant answer;
    form->FireEvent(XE_EVENT_ONMOUSEOUT, &args, &answer);
    if (!Xe_Object::IsValid(form) || m_pForm != form || Answered(answer)) return;
    if (PassesToContainer()) form->GetOwnerContainer()->FireDefaultMouseLeaveEvent(object);
}
