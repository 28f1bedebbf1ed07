// The main frame's window.
#include <xeport/processmsg.h>

#include "XeHostFrame/MainFrame.h"
#include "XeHostFrame/XeHostApp.h"

void XeExposeForCopyData(HWND hwnd) {
    xeport::ExposeWindow(hwnd, {(UINT)WM_COPYDATA});
}

// A handler's parameters must match what its row unpacks. Rows for bare message numbers pass
// wParam and lParam through as they are: OnDockBarClosed, for one, casts wParam to a bar pointer.
BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_NCDESTROY()
ON_MESSAGE(0x408, OnStartApplication)
ON_MESSAGE(0x410, OnCreateDockFormBarMessage)
ON_WM_TIMER()
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_ACTIVATE()
ON_WM_SYSCOMMAND()
XE_MSG_ROW(WM_NCACTIVATE, 0, 0, 0, return me_->OnNcActivate((BOOL)wParam_);)
ON_MESSAGE(0x406, OnDockBarClosed)
ON_WM_NCPAINT()
ON_WM_NCHITTEST()
ON_WM_LBUTTONUP()
XE_MSG_ROW(WM_NCLBUTTONDOWN, 0, 0, 0, return me_->OnNcLButtonDown(wParam_, lParam_);)
XE_MSG_ROW(WM_NCLBUTTONDBLCLK, 0, 0, 0, return me_->OnNcLButtonDblClk(wParam_, lParam_);)
ON_WM_COPYDATA()
ON_MESSAGE(0x407, OnCloseRequest)
ON_MESSAGE(0x464, OnDialogWindowGone)
ON_COMMAND(1012, OnExit)
ON_COMMAND(57650, OnWindowCascade)
ON_COMMAND(57651, OnWindowTileHorz)
ON_COMMAND(57652, OnWindowTileVert)
ON_COMMAND_RANGE(65280, 65290, OnWindowCommand)
ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

void CMainFrame::OnTimer(UINT_PTR id) {
    // Timer 1 drives the busy indicator, and its tick still goes on to the base class like that of
    // other timers.
    if (id == 1) TickBusyIndicator();
    CFrameWnd::OnTimer(id);
}

// This runs before the message map is searched. The test for a non-zero WM_INSTANCE_ACTIVATE
// matters because an unregistered value of 0 would otherwise match WM_NULL.
LRESULT CMainFrame::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The message is registered at run time, after the map's rows were fixed.
    if (WM_INSTANCE_ACTIVATE && msg == WM_INSTANCE_ACTIVATE)
        return OnInstanceActivate(wParam, lParam);
    // Ahead of the framework, which would measure with the popup's own font.
    if (msg == WM_MEASUREITEM && OnMeasureMenuItem((LPMEASUREITEMSTRUCT)lParam)) return TRUE;
    // Measure requests that OnMeasureMenuItem declines, such as those for controls, also end up
    // here.
    return CFrameWnd::WindowProc(msg, wParam, lParam);
}
