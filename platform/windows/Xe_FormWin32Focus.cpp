// Keys that reach the form window itself, the keyboard focus arriving at and leaving the
// window, the focus the form gives on request, and the ActiveX control sites of the
// window, which take the system focus directly.
#include <algorithm>

#include <xeport/userinput.h>
#include <xeport/vkeys.h>

#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_FormWin32.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"

namespace {

// Bits of the application's focus-state word.
constexpr DWORD kNotifying = 0x1;     // a form's focus notification runs
constexpr DWORD kModal = 0x2;         // a modal dialog of the application runs
constexpr DWORD kClickRestores = 0x4; // a click in a form restores the focus
constexpr DWORD kScriptFocus = 0x400; // and above: a script focuses a component
// The form's own dialog state: it holds the keyboard focus.
constexpr int kFormHasFocus = 0x1;

// Gives the address of the application's own word, so a write through it is seen by every form.
// Null means there is no valid global; both focus handlers then work with 0.
DWORD* FocusState(Xe_Form* form) {
    Xe_PlatformGlobal* global = form ? form->GetPlatformGlobal() : nullptr;
    return global && Xe_Object::IsValid(global) ? &global->m_nFocusState : nullptr;
}

bool Exists(HWND hwnd) {
    return hwnd && IsWindow(hwnd);
}

// GetKeyState sets the high bit of its short for a pressed key, which makes it negative. It tells
// the state as of the message being handled, not of the keyboard at this instant.
bool Down(int vk) {
    return GetKeyState(vk) < 0;
}

} // namespace

// ---- ActiveX control sites

void Xe_FormWin32::AddControlSite(HWND site) {
    // Windows gone meanwhile leave the list, so a handle used again is no site.
    m_controlSites.erase(std::remove_if(m_controlSites.begin(), m_controlSites.end(),
                                        [](HWND h) { return !IsWindow(h); }),
                         m_controlSites.end());
    // A site already listed is not added twice, and a handle that is no window is ignored.
    if (site && IsWindow(site) && !IsControlSite(site)) m_controlSites.push_back(site);
}

void Xe_FormWin32::RemoveControlSite(HWND site) {
    m_controlSites.erase(std::remove(m_controlSites.begin(), m_controlSites.end(), site),
                         m_controlSites.end());
}

// The list is cleaned only when a site is added, so a listed handle may be dead by now and is
// tested first.
BOOL Xe_FormWin32::IsControlSite(HWND hwnd) const {
    return hwnd && IsWindow(hwnd) &&
           std::find(m_controlSites.begin(), m_controlSites.end(), hwnd) != m_controlSites.end();
}

// Climbs from the parent upwards and returns the nearest form window that lists the handle, which
// need not be the direct parent. FromHandlePermanent finds only windows that already have a CWnd
// object and makes no temporary ones.
Xe_FormWin32* Xe_FormWin32::SiteContainer(HWND hwnd) {
    for (HWND up = ::GetParent(hwnd); up; up = ::GetParent(up))
        if (auto* wnd = dynamic_cast<Xe_FormWin32*>(CWnd::FromHandlePermanent(up)))
            if (wnd->IsControlSite(hwnd)) return wnd;
    return nullptr;
}

// The form remembers the site so that later focus requests return to it. A site already remembered
// is left alone, without another call to the system.
void Xe_FormWin32::FocusSite(HWND site) {
    if (!m_pForm || m_pForm->GetFocusedHwnd() == site) return;
    ::SetFocus(site);
    m_pForm->SetFocuseHwnd(site);
}

void Xe_FormWin32::FocusWindow(HWND hwnd) {
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (!wnd) {
        ::SetFocus(hwnd);
        return;
    }
    // The plain SetFocus follows for a site as well, because FocusSite does nothing when the form
    // already remembers it.
    if (SiteContainer(hwnd)) FocusSite(hwnd);
    wnd->SetFocus();
}

// ---- keys reaching the window itself

Xe_Variant Xe_FormWin32::KeySender() {
    // The sender is the component that owns the key target window, or the form itself when there
    // is no target or no component for it. A wrapper without a context falls back to the
    // component's owner container.
    Xe_Variant sender;
    Xe_ComponentWrapper* wrapper = m_pForm && m_hKeyTarget ? FindWrapper(*m_pForm, m_hKeyTarget) : nullptr;
    Xe_Component* component = wrapper ? wrapper->GetComponent() : nullptr;
    if (component) {
        Xe_Object* context = wrapper->GetContext();
        if (!context) context = component->GetOwnerContainer();
        sender.SetObject(context, component, component);
    } else {
        sender.SetObject(m_pForm, m_pForm, m_pForm);
    }
    return sender;
}

LONG Xe_FormWin32::RaiseKeyDown(const Xe_Variant& sender, UINT key, UINT repeat, UINT flags,
                                Xe_Variant& answer) {
    Xe_VariantList args;
    args.Add(sender);
    // The script receives sender, key, shift, control, alt, repeat count and flags, in this order.
    // Alt is taken from the flags of the message, the other two from the key state. Ctrl+S arrives
    // as 83, 0, 1, 0, then the repeat count and flags.
    const LONG values[] = {(LONG)key,      Down(VK_SHIFT) ? 1 : 0, Down(VK_CONTROL) ? 1 : 0,
                           (flags & KF_ALTDOWN) ? 1 : 0, (LONG)repeat, (LONG)flags};
    for (LONG v : values) args.Add(Xe_Variant(v));
    return m_pForm->FireEvent(XE_EVENT_ONKEYDOWN, &args, &answer);
}

void Xe_FormWin32::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    if (!m_pForm) {
        Default();
        return;
    }
    const Xe_Variant sender = KeySender();
    // Recorded before the script sees the key, so the record does not depend on what the script
    // answers.
    if (m_pForm->IsRecording()) {
        // One modifier is kept, Shift before Ctrl before Alt: Ctrl+Shift is recorded as 4, not 6.
        const LONG modifier = Down(VK_SHIFT)     ? 4
                              : Down(VK_CONTROL) ? 2
                              : (flags & KF_ALTDOWN) ? 1
                                                     : 0;
        Xe_VariantList args;
        args.Add(Xe_Variant((LONG)key));
        args.Add(Xe_Variant(modifier));
        m_pForm->Record(Xe_WString(u"KeyDown"), &args);
    }
    Xe_Variant answer;
    RaiseKeyDown(sender, key, repeat, flags, answer);
    // An unanswered key ends here: the dialog's own handling never sees it.
    if (answer.vt != XE_VAR_NULL && answer.ToInteger() != 0 && m_hWnd) Default();
}

// The form's script is asked first, then the default key event of the container. A result of 1
// from whichever was called last ends the key; otherwise the system's own handling follows.
void Xe_FormWin32::OnSysKeyDown(UINT key, UINT repeat, UINT flags) {
    LONG r = 0;
    if (m_pForm && !m_pForm->IsInit()) {
        Xe_Form* form = m_pForm;
        const Xe_Variant sender = KeySender();
        Xe_Variant answer;
        r = RaiseKeyDown(sender, key, repeat, flags, answer);
        // The script may have ended the form and this window with it, so nothing of either is
        // touched after this.
        if (!Xe_Object::IsValid(form)) return;
        if (answer.vt == XE_VAR_NULL || answer.ToInteger() == 0) {
            Xe_Container* container = form->GetOwnerContainer();
            const int alt = (flags & KF_ALTDOWN) ? 1 : 0;
            // Unanswered, a key without Alt stops here. Plain F10 is such a key, as Windows sends
            // it as a system key.
            if (!container || !alt) return;
            // A top form that is its own container is not asked a second time.
            if (static_cast<Xe_Container*>(form) == container && !form->IsEmbedded()) return;
            r = container->FireDefaultKeyDownEvent(sender, (int)key, Down(VK_SHIFT) ? 1 : 0,
                                                   Down(VK_CONTROL) ? 1 : 0, alt, (int)repeat,
                                                   (int)flags);
        }
    }
    if (r == 1) return;
    // F10 would open the system menu of the frame: the form swallows it.
    if (key == VK_F10) return;
    if (m_hWnd) Default();
}

// ---- focus

void Xe_FormWin32::SetFocus() {
    Xe_FormWin32* at = this;
    // Each round goes one embedded form deeper, until something takes the focus or nothing is left
    // to try. The limit of 64 ends the walk even if forms led back to one another.
    for (int depth = 0; at && at->m_pForm && !at->m_pForm->IsDesignTime() && depth < 64; ++depth) {
        HWND remembered = at->m_pForm->GetFocusedHwnd();
        // The window's own handle is no target: a form without components remembers itself in
        // OnSetFocus, and following that would lead straight back here.
        if (Exists(remembered) && remembered != at->m_hWnd) {
            at->FocusWindow(remembered);
            return;
        }
        if (Xe_Component* current = at->GetFirstComponent(1)) {
            if (HWND hwnd = current->GetHandle(); Exists(hwnd)) {
                at->FocusWindow(hwnd);
                return;
            }
        }
        Xe_Component* first = at->GetFirstComponent(0);
        // With no component to go to, the form window takes the focus itself, unless it already
        // has it.
        if (!first) {
            if (at->m_hWnd && ::GetFocus() != at->m_hWnd) ::SetFocus(at->m_hWnd);
            return;
        }
        // The first component is remembered before its kind is looked at. The walk goes on only
        // into a container that is a form; for another component the call ends with the handle
        // noted and the system focus unmoved.
        at->m_pForm->SetFocuseHwnd(first->GetHandle());
        if (first->GetComponentStyle() != XE_COMSTYLE_CONTAINER) return;
        auto* sub = dynamic_cast<Xe_Form*>(first);
        at = sub ? sub->GetFormWnd() : nullptr;
    }
}

void Xe_FormWin32::OnSetFocus(HWND) {
    Xe_Form* form = m_pForm;
    if (!form || form->IsInit() || form->IsDesignTime()) {
        Default();
        return;
    }
    // Stands in when there is no focus-state word: it reads as no flags, and what is written to it
    // below is lost.
    DWORD none = 0;
    DWORD* state = FocusState(form);
    DWORD& s = state ? *state : none;
    // While a modal dialog runs, a top form does not hand the focus on to its components.
    if ((s & kModal) && !form->IsEmbedded()) return;
    if (form->GetComponentList().Count() == 0) {
        // Compares the whole word, not one bit: the handle is withheld when the notification bit
        // is set alone, and stored for any other combination.
        if (s != kNotifying) form->SetFocuseHwnd(m_hWnd);
        return;
    }
    HWND target = form->GetFocusedHwnd();
    // The remembered component is kept only if it still exists below this window and a click is to
    // restore the focus. Otherwise the focus enters at an edge, the last component with Shift
    // down, as for Shift+Tab, or else the first.
    const bool keep = Exists(target) && target != m_hWnd && ::IsChild(m_hWnd, target) &&
                      (s & kClickRestores);
    if (!keep) {
        Xe_Component* edge = Down(VK_SHIFT) ? form->GetLastComponent(0) : form->GetFirstComponent(0);
        target = edge ? edge->GetHandle() : m_hWnd;
        // All flags but the modal one are spent here: 0x406 becomes 0x2. The scrolling for a
        // script's focus further down therefore happens only when the remembered component was
        // kept.
        s &= kModal;
    }
    // A target that is gone or hidden cannot take the focus, which then stays with the form
    // window.
    if (!Exists(target) || !::IsWindowVisible(target)) return;
    if (s >= kScriptFocus) ShowVisibleChildWindow(target);
    // A target with a CWnd object gets the focus through it, any other through the system. This
    // window is left out of both, as it has the focus already.
    if (CWnd* wnd = CWnd::FromHandlePermanent(target); wnd && wnd != this) wnd->SetFocus();
    else if (target != m_hWnd) ::SetFocus(target);
}

void Xe_FormWin32::OnKillFocus(HWND next) {
    Default();
    Xe_Form* form = m_pForm;
    if (!form || form->IsInit() || form->IsDesignTime()) return;
    DWORD* state = FocusState(form);
    const DWORD s = state ? *state : 0;
    if (s & kModal) return;
    if (form->GetComponentList().Count() == 0) {
        // A form without components remembers the window the focus goes to, or nothing if that
        // window does not exist.
        if (s != kNotifying) form->SetFocuseHwnd(Exists(next) ? next : nullptr);
        return;
    }
    // Focus going to a window below this one is no departure, and what the form remembers stays.
    // Going elsewhere, or nowhere, counts as outside.
    const bool outside = !next || (next != m_hWnd && !::IsChild(m_hWnd, next));
    // The new window is noted only if the form held the keyboard focus and the notification bit is
    // not the sole flag set. With no next window this clears what was remembered.
    if (outside && s != kNotifying && (form->m_nDialogState & kFormHasFocus))
        form->SetFocuseHwnd(next);
}
