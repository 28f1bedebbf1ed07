// Placeholder bodies of the child window until it is built.
#include "XeHostWindows.h"

Xe_ChildDialog::Xe_ChildDialog() {}
Xe_ChildDialog::~Xe_ChildDialog() {}
BOOL Xe_ChildDialog::OnInitDialog() {
    return CDialog::OnInitDialog();
}
void Xe_ChildDialog::OnOK() {}
void Xe_ChildDialog::OnCancel() {}
int Xe_ChildDialog::GetWindowState() const {
    const LONG style = m_hWnd ? GetWindowLongW(m_hWnd, GWL_STYLE) : 0;
    return (style & WS_MAXIMIZE) ? 1 : (style & WS_MINIMIZE) ? 0 : 2;
}
void Xe_ChildDialog::PostNcDestroy() {
    CDialog::PostNcDestroy();
}
