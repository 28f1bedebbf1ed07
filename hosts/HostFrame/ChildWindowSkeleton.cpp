// Placeholder bodies of the child window until it is built.
#include "XeHostWindows.h"

Xe_ChildDialog::Xe_ChildDialog() {}
Xe_ChildDialog::~Xe_ChildDialog() {}
BOOL Xe_ChildDialog::OnInitDialog() {
    return CDialog::OnInitDialog();
}
// OnOK and OnCancel are left empty because the CDialog versions would end the dialog on Enter or
// Escape.
void Xe_ChildDialog::OnOK() {}
void Xe_ChildDialog::OnCancel() {}
int Xe_ChildDialog::GetWindowState() const {
    // With no window the style counts as 0, which gives 2. Maximized is tested first and gives 1,
    // minimized gives 0.
    const LONG style = m_hWnd ? GetWindowLongW(m_hWnd, GWL_STYLE) : 0;
    return (style & WS_MAXIMIZE) ? 1 : (style & WS_MINIMIZE) ? 0 : 2;
}
void Xe_ChildDialog::PostNcDestroy() {
    CDialog::PostNcDestroy();
    // The object frees itself after its window is gone, so it must come from new and nothing may
    // touch a member afterwards.
    delete this;
}
int Xe_ChildDialog::SetFixedFrame(int fixed) {
    // Only 1 fixes the frame; with another value the full overlapped style returns, caption
    // included.
    if (fixed == 1)
        ModifyStyle(WS_THICKFRAME | WS_MAXIMIZEBOX, 0);
    else
        ModifyStyle(0, WS_OVERLAPPEDWINDOW);
    return 1;
}
void Xe_ChildDialog::OpenForm(XeICon* shortcut, XeForm* form) {
    m_pShortcut = shortcut;
    if (form) m_form.Copy(*form);
}
void Xe_ChildDialog::ShowCaption(int show) {
    const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
    if (show)
        ModifyStyle(0, WS_CAPTION | WS_SYSMENU, flags);
    else
        ModifyStyle(WS_CAPTION | WS_SYSMENU, 0, flags);
}
void Xe_ChildDialog::UpdateWindowState() {}
void Xe_ChildDialog::RefreshFrameTitle() {}
XeICon* Xe_ChildDialog::GetShortcut() const {
    return m_pShortcut;
}
BOOL Xe_ChildDialog::CanCloseDialogs() {
    return TRUE;
}
