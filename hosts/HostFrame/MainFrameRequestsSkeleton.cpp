// Placeholder bodies of the main frame's child-window requests, until they are
// built.
#include "MainFrame.h"

int CMainFrame::NewWindow(const WCHAR*, const WCHAR*, const WCHAR*, const WCHAR*, int, int, int,
                          int) {
    return -1;
}
int CMainFrame::NewWindowEx(const WCHAR*, const WCHAR*, const WCHAR*, const WCHAR*, const WCHAR*,
                            const WCHAR*, int, int, int, int) {
    return -1;
}
