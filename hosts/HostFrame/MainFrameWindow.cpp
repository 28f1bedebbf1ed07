// The main frame's window.
#include <xeport/processmsg.h>

#include "MainFrame.h"

void XeExposeForCopyData(HWND hwnd) {
    xeport::ExposeWindow(hwnd, {(UINT)WM_COPYDATA});
}

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

int CMainFrame::OnCreate(LPCREATESTRUCTW cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    // Other programs hand the application data through the frame.
    XeExposeForCopyData(m_hWnd);
    return 0;
}
