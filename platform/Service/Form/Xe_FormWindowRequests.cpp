// The requests a form passes to its window: the focused child, timers, the container
// status and tool tips. Without a window each answers what the form answers alone.
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_FormWin32.h"

HWND Xe_Form::GetFocusedHwnd() {
    return m_pFormWnd ? m_pFormWnd->GetFocusedHwnd() : GetHandle();
}

void Xe_Form::SetTimer(const Xe_Variant& id, const Xe_Variant& elapse) {
    if (!m_pFormWnd) return;
    Xe_Variant timer(id), every(elapse);
    m_pFormWnd->SetTimer(timer, every);
}

void Xe_Form::KillTimer(const Xe_Variant& id) {
    if (!m_pFormWnd) return;
    Xe_Variant timer(id);
    m_pFormWnd->KillTimer(timer);
}

LONG Xe_Form::FireContainerStatus(XE_CONTAINERSTATUS status) {
    if (m_pFormWnd) m_pFormWnd->FireContainerStatus((int)status);
    return 0;
}

void Xe_Form::AddToolTip(CWnd* tool, const WCHAR* text, UINT toolId) {
    if (m_pFormWnd) m_pFormWnd->AddToolTip(tool, text, toolId);
}

void Xe_Form::DeleteToolTip(CWnd* tool, UINT toolId) {
    if (m_pFormWnd) m_pFormWnd->DeleteToolTip(tool, toolId);
}

void Xe_Form::UpdateToolTip(CWnd* tool, const WCHAR* text, UINT toolId) {
    if (m_pFormWnd) m_pFormWnd->UpdateToolTip(tool, text, toolId);
}
