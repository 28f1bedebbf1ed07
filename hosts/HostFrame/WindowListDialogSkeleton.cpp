// Placeholder bodies of the window list dialog until it is built.
#include "XeHostWindows.h"

Xe_SelectWindowDialog::Xe_SelectWindowDialog(CWnd* parent) : CDialog(134, parent) {}
Xe_SelectWindowDialog::~Xe_SelectWindowDialog() {}
BOOL Xe_SelectWindowDialog::OnInitDialog() {
    return CDialog::OnInitDialog();
}
void Xe_SelectWindowDialog::OnOK() {
    CDialog::OnOK();
}
