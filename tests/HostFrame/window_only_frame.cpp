/*
 * Creates a bare frame window, then exposes it for copy data.
 */
#include "window_only_frame.h"

BEGIN_MESSAGE_MAP(WindowOnlyFrame, CMainFrame)
ON_WM_CREATE()
END_MESSAGE_MAP()

int WindowOnlyFrame::OnCreate(LPCREATESTRUCTW cs) {
    // Bypasses CMainFrame's start-up steps.
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    XeExposeForCopyData(m_hWnd);
    return 0;
}
