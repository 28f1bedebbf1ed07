// Placeholder bodies of the main frame's window requests, caption and status
// text, until they are built.
#include "MainFrame.h"

int CMainFrame::NewWindow(const WCHAR*, const WCHAR*, const WCHAR*, const WCHAR*, int, int, int,
                          int) {
    return -1;
}
int CMainFrame::NewWindowEx(const WCHAR*, const WCHAR*, const WCHAR*, const WCHAR*, const WCHAR*,
                            const WCHAR*, int, int, int, int) {
    return -1;
}
int CMainFrame::AddFrame(const WCHAR*, const WCHAR*, int, int, int, int, const WCHAR*, int, int,
                         const WCHAR*) {
    return -1;
}
int CMainFrame::AddFrameEx(const WCHAR*, const WCHAR*, const WCHAR*, const WCHAR*, int, int, int,
                           int, const WCHAR*, int, int, const WCHAR*) {
    return -1;
}
void CMainFrame::ArrangeWindow(const WCHAR*) {}
void CMainFrame::ComposeTitle(const WCHAR*, int) {}
void CMainFrame::SetStatusText(const WCHAR*) {}
