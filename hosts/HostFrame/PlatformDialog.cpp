// The platform dialog's window.
#include "MainFrame.h"
#include "XeHostWindows.h"

BOOL Xe_PlatformDialog::OnInitDialog() {
    const BOOL focus = CDialog::OnInitDialog();
    // Other programs hand the dialog's form data through its window.
    XeExposeForCopyData(m_hWnd);
    return focus;
}
