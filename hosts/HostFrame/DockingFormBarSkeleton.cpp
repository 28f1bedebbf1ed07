// Placeholder bodies of the docking form bar until it is built.
#include "XeHostWindows.h"

XeKestrovaXBar::XeKestrovaXBar() {}
XeKestrovaXBar::~XeKestrovaXBar() {}
BOOL XeKestrovaXBar::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
void XeKestrovaXBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}
