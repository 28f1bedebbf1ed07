// Where keys go in a form window before the dialog manager sees them: Tab and arrows
// move the focus in tab order across sub-forms, Enter and Escape click the form's
// default and escape components, and windows of other programs' classes keep their
// own keys.
#include <xeport/commctrl.h>
#include <xeport/userinput.h>

#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_FormWin32.h"
#include "XeClassLib/Xe_Variant.h"

namespace {

// The class name (read to 30 characters) begins with prefix, ignoring case.
bool ClassBegins(HWND hwnd, const char16_t* prefix) {
    WCHAR name[31] = {};
    GetClassNameW(hwnd, name, 31);
    Xe_WString text(name);
    const Xe_WString want(prefix);
    return text.GetLength() >= want.GetLength() &&
           text.Left(want.GetLength()).CompareNoCase(want) == 0;
}

bool ClassIs(HWND hwnd, const char16_t* whole) {
    WCHAR name[31] = {};
    GetClassNameW(hwnd, name, 31);
    return Xe_WString(name).CompareNoCase(whole) == 0;
}

bool Down(int vk) {
    return GetKeyState(vk) < 0;
}

} // namespace

BOOL Xe_FormWin32::DialogPreTranslate(MSG* msg) {
    return CDialog::PreTranslateMessage(msg);
}

BOOL Xe_FormWin32::FocusTo(HWND hwnd) {
    ShowVisibleChildWindow(hwnd);
    FocusWindow(hwnd);
    return TRUE;
}

BOOL Xe_FormWin32::TabKey(MSG* msg, bool forward) {
    HWND target = msg->hwnd;
    // Recorded only for a direct child; deeper windows go straight to the tab step.
    const bool direct = ::GetParent(target) == m_hWnd;
    if (m_pForm && m_pForm->IsRecording() && !direct) return TabStep(msg, forward);
    if (m_pForm && m_pForm->IsRecording()) {
        Xe_VariantList args;
        args.Add(Xe_Variant((LONG)(msg->wParam == VK_TAB && !forward ? 0 : msg->wParam)));
        m_pForm->Record(Xe_WString(u"KeyDown"), &args);
        if (!m_hWnd) return TRUE;
    }
    if (m_pForm && m_pForm->GetComponentList().Count() == 1 && ClassBegins(target, u"RichT"))
        return FALSE;
    for (const char16_t* keeps : {u"Internet E", u"Hwp", u"NamoW", u"ThunderRT", u"Macromed"})
        if (ClassBegins(target, keeps)) return DialogPreTranslate(msg);
    // A window of a browser control, deeper inside it, keeps its Tab for the browser.
    if (!direct && target != m_hWnd && IsChild(m_hWnd, target) &&
        !CWnd::FromHandlePermanent(target))
        for (HWND up = ::GetParent(target); up && up != m_hWnd; up = ::GetParent(up))
            if (ClassBegins(up, u"Internet E")) return DialogPreTranslate(msg);
    // Nested windows of the runtime get the key first.
    if (target != m_hWnd && IsChild(m_hWnd, target)) {
        for (HWND up = target; up && up != m_hWnd; up = ::GetParent(up)) {
            CWnd* wnd = CWnd::FromHandlePermanent(up);
            if (wnd && wnd != this && wnd->PreTranslateMessage(msg)) return TRUE;
        }
    }
    return TabStep(msg, forward);
}

BOOL Xe_FormWin32::TabStep(MSG* msg, bool forward) {
    HWND target = msg->hwnd;
    if (!::GetWindow(m_hWnd, GW_CHILD)) return FALSE;
    if (!m_pForm) return FALSE;
    Xe_Component* edge = forward ? m_pForm->GetLastComponent(0) : m_pForm->GetFirstComponent(0);
    if (!edge) return FALSE;
    HWND edgeWnd = edge->GetHandle();
    if (edgeWnd && (target == edgeWnd || IsChild(edgeWnd, target))) {
        // A sub-form lets the form around it move on.
        if (m_pForm->IsEmbedded() && (GetStyle() & WS_CHILD)) return FALSE;
        Xe_Component* wrap = forward ? m_pForm->GetFirstComponent(0) : m_pForm->GetLastComponent(0);
        if (!wrap || !wrap->GetHandle()) return TRUE;
        return FocusTo(wrap->GetHandle());
    }
    HWND next = GetNextTabComponent(target, forward ? 1 : 0);
    if (!next || !IsWindow(next)) return IsDialogMessageW(m_hWnd, msg);
    return FocusTo(next);
}

// The control site a window lies in, up to the first window holding controls.
HWND Xe_FormWin32::SiteOf(HWND hwnd) {
    for (HWND up = hwnd; up; up = ::GetParent(up)) {
        if (IsControlSite(up)) return up;
        auto* wnd = dynamic_cast<Xe_FormWin32*>(CWnd::FromHandlePermanent(up));
        if (wnd && wnd->HasControlSites()) return nullptr;
    }
    return nullptr;
}

// A browser control inside a site: the site takes the focus on a click, and keys the
// control translates itself leave the focus where the target had it.
BOOL Xe_FormWin32::SiteKeys(MSG* msg, HWND site) {
    HWND target = msg->hwnd;
    if (msg->message == WM_LBUTTONDOWN) FocusSite(site);
    HWND before = ::GetFocus();
    BOOL done = FALSE;
    if (msg->message == WM_CHAR) done = CWnd::PreTranslateMessage(msg);
    else if (IsWindow(target)) done = DialogPreTranslate(msg);
    if (done && IsWindow(target) && ::GetFocus() != before) ::SetFocus(target);
    return done;
}

BOOL Xe_FormWin32::PreTranslateMessage(MSG* msg) {
    // The tool tips see every message, so they know where the mouse rests.
    if (m_hToolTip && ::IsWindow(m_hToolTip)) ::SendMessageW(m_hToolTip, TTM_RELAYEVENT, 0, (LPARAM)msg);
    const UINT message = msg->message;
    const bool key = message >= 0x100 && message <= 0x108;
    const bool mouse = message >= 0x200 && message <= 0x20d;
    if (!key && !mouse) return FALSE;
    HWND target = msg->hwnd;
    const WPARAM vk = msg->wParam;
    if (message == WM_KEYDOWN) {
        if (vk != VK_TAB) {
            if (ClassBegins(target, u"RichT")) return FALSE;
            for (const char16_t* keeps : {u"Internet E", u"NamoW", u"Hwp"})
                if (ClassBegins(target, keeps))
                    return IsDialogMessageW(m_hWnd, msg) ? TRUE : DialogPreTranslate(msg);
        }
        if (Down(VK_CONTROL) && vk != VK_TAB && vk != 'C' && vk != 'V' && vk != 'X' && vk != 'Z')
            return FALSE;
        if (vk == VK_TAB) return TabKey(msg, !Down(VK_SHIFT));
        if ((vk == VK_LEFT || vk == VK_UP || vk == VK_RIGHT || vk == VK_DOWN) &&
            ClassIs(target, u"button"))
            return TabKey(msg, vk == VK_RIGHT || vk == VK_DOWN);

        m_hKeyTarget = target;
        const LRESULT code = ::SendMessageW(target, WM_GETDLGCODE, vk, (LPARAM)msg);
        if (vk == VK_RETURN && m_pForm) {
            if (code & DLGC_WANTALLKEYS) return FALSE;
            ::SendMessageW(target, WM_KEYDOWN, 13, msg->lParam);
            if (m_pForm) m_pForm->ClickDefaultComponent(target);
            return TRUE;
        }
        if (vk == VK_ESCAPE) {
            if (code & DLGC_WANTALLKEYS) return FALSE;
            if (m_pForm && m_pForm->ClickEscapeComponent(target) == 0) return TRUE;
            if (target != m_hWnd) return FALSE;
        } else if (vk >= 0x15 && vk <= 0x2f) {
            return DialogPreTranslate(msg);
        }
    } else if (message == WM_KEYUP) {
        m_hKeyTarget = target;
    } else if (message == WM_SYSKEYDOWN) {
        return FALSE;
    }
    if (target != m_hWnd && message != WM_MOUSEMOVE && HasControlSites() &&
        ClassBegins(target, u"Internet E"))
        if (HWND site = SiteOf(target)) return SiteKeys(msg, site);
    if (message == WM_CHAR) return CWnd::PreTranslateMessage(msg);
    if (!target || !IsWindow(target)) return FALSE;
    return DialogPreTranslate(msg);
}
