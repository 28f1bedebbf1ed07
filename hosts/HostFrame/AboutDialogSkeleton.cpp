// Placeholder bodies of the About dialog until it is built.
#include "XeHostWindows.h"

CAboutDlg::CAboutDlg() : CDialog(100) {}
CAboutDlg::~CAboutDlg() {}
BOOL CAboutDlg::OnInitDialog() {
    return CDialog::OnInitDialog();
}
